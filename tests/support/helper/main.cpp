// gav_testhelper: a second process for tests that need another copy of the program working on
// the same pool file. Usage: gav_testhelper <command> <arguments...>
//
// Commands:
//   hold-lock <poolfile> <milliseconds>
//       Opens the file with sqlite3, runs BEGIN IMMEDIATE (the write lock), prints "locked",
//       then holds the lock for the given time, or until a line "release" arrives on standard
//       input, whichever comes first; then commits, prints "released" and exits 0.
//   hold-read <poolfile> <milliseconds>
//       The same with a read transaction (BEGIN, then a read): other copies may write rows, but
//       their COMMIT has to wait until this reader is gone.
//   write-sheets <poolfile> <transactions> <rows>
//       Writes Sheet rows of week 1 for players 1, 2, 3, ..., each transaction adding <rows>
//       rows (with a short pause after each row, so that other copies meet open transactions);
//       prints "writing" after the first commit and "done <total rows>" at the end; exits 0.

#include <poll.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

int fail(const std::string& message) {
    std::fprintf(stderr, "gav_testhelper: %s\n", message.c_str());
    return 2;
}

// Waits up to ms milliseconds for a "release" line on standard input.
void waitForRelease(long ms) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    std::string line;
    bool inputOpen = true;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return;
        if (!inputOpen) {
            poll(nullptr, 0, static_cast<int>(left));
            return;
        }
        pollfd pfd{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&pfd, 1, static_cast<int>(left));
        if (ready <= 0)
            continue;
        char c = 0;
        const ssize_t got = read(STDIN_FILENO, &c, 1);
        if (got <= 0) {
            inputOpen = false;  // stdin closed: only the time counts now
            continue;
        }
        if (c == '\n') {
            if (line == "release" || line == "release\r")
                return;
            line.clear();
        } else {
            line += c;
        }
    }
}

// Opens the file, starts a transaction with beginSql (plus a read when read is set), prints
// "locked", waits, commits and prints "released".
int holdTransaction(const Args& args, const char* usage, const char* beginSql, bool read) {
    if (args.size() != 2)
        return fail(usage);
    const long ms = std::strtol(args[1].c_str(), nullptr, 10);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(args[0].c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return fail("cannot open " + args[0] + ": " + why);
    }
    sqlite3_busy_timeout(db, 10000);
    auto run = [db](const char* sql) -> std::string {
        char* error = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK)
            return {};
        std::string why = std::string(sql) + " failed: " + (error ? error : "unknown error");
        sqlite3_free(error);
        return why;
    };
    std::string why = run(beginSql);
    if (why.empty() && read)
        why = run("SELECT count(*) FROM sqlite_master");
    if (!why.empty()) {
        sqlite3_close(db);
        return fail(why);
    }
    std::printf("locked\n");
    std::fflush(stdout);
    waitForRelease(ms);
    why = run("COMMIT");
    sqlite3_close(db);
    if (!why.empty())
        return fail(why);
    std::printf("released\n");
    std::fflush(stdout);
    return 0;
}

int holdLock(const Args& args) {
    return holdTransaction(args, "usage: hold-lock <poolfile> <milliseconds>", "BEGIN IMMEDIATE",
                           false);
}

int holdRead(const Args& args) {
    return holdTransaction(args, "usage: hold-read <poolfile> <milliseconds>", "BEGIN", true);
}

int writeSheets(const Args& args) {
    if (args.size() != 3)
        return fail("usage: write-sheets <poolfile> <transactions> <rows>");
    const long transactions = std::strtol(args[1].c_str(), nullptr, 10);
    const long rows = std::strtol(args[2].c_str(), nullptr, 10);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(args[0].c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return fail("cannot open " + args[0] + ": " + why);
    }
    sqlite3_busy_timeout(db, 30000);
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO Sheet (PlayerId, WeekId, Picks, CRatings) "
                           "VALUES (?, 1, '---------------', '---------------')",
                           -1, &insert, nullptr) != SQLITE_OK) {
        const std::string why = sqlite3_errmsg(db);
        sqlite3_close(db);
        return fail("cannot prepare the insert: " + why);
    }
    long written = 0;
    std::string error;
    for (long t = 0; t < transactions && error.empty(); ++t) {
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            error = std::string("BEGIN IMMEDIATE failed: ") + sqlite3_errmsg(db);
            break;
        }
        for (long r = 0; r < rows; ++r) {
            sqlite3_reset(insert);
            sqlite3_bind_int64(insert, 1, written + r + 1);
            if (sqlite3_step(insert) != SQLITE_DONE) {
                error = std::string("insert failed: ") + sqlite3_errmsg(db);
                break;
            }
            usleep(200);
        }
        if (!error.empty()) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            break;
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            error = std::string("COMMIT failed: ") + sqlite3_errmsg(db);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            break;
        }
        written += rows;
        if (t == 0) {
            std::printf("writing\n");
            std::fflush(stdout);
        }
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    if (!error.empty())
        return fail(error);
    std::printf("done %ld\n", written);
    std::fflush(stdout);
    return 0;
}

const std::map<std::string, std::function<int(const Args&)>>& commands() {
    static const std::map<std::string, std::function<int(const Args&)>> table = {
        {"hold-lock", holdLock},
        {"hold-read", holdRead},
        {"write-sheets", writeSheets},
    };
    return table;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return fail("usage: gav_testhelper <command> <arguments...>");
    const auto it = commands().find(argv[1]);
    if (it == commands().end())
        return fail(std::string("unknown command: ") + argv[1]);
    return it->second(Args(argv + 2, argv + argc));
}
