// gav_testhelper: a second process for tests that need another copy of the program working on
// the same pool. Usage: gav_testhelper <command> [--server CONNINFO | <poolfile>] <arguments...>
//
// Every command that takes a <poolfile> works on a pool on a PostgreSQL server too: "--server
// CONNINFO" (a libpq connection string without a password) takes the place of the file, and the
// command runs the same workflow through the same code on the server pool. There, hold-lock
// holds the pool's writer lock (a transaction of the program's own, as a lock or a correction
// takes it); hold-read, write-sheets and repair belong to the file engine and are refused.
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
//       Writes Sheet rows of week 1 for players 1, 2, 3, ... (each with 1000 characters of
//       ChancesAre, and with a page cache so small that a transaction's pages go into the file
//       before it commits), each transaction adding <rows> rows (with a short pause after each
//       row and a longer one after each transaction, in which readers get their turn);
//       prints "writing" after the first commit and "done <total rows>" at the end; exits 0.
//
// Commands that run the program's own workflows (questions are answered Yes, a lock conflict's
// Retry/Cancel with Retry; every message goes to standard error as "message: <text>"):
//   save-sheets <poolfile> <week> <first-player> <players> <saves> <seed> <busy-ms> [pause-ms]
//       Saves <saves> pick sheets through the pick sheet's save path, each as the player whose
//       sheet it is, cycling through players <first-player> .. <first-player>+<players>-1. Every
//       sheet picks a team in every game and guesses the Monday night total, except about one
//       in twenty, which is blank (removing the stored sheet). The database waits <busy-ms> for
//       another copy's lock before the save's own retries take over; <pause-ms> (default 0) is
//       the user's pause between two saves. One line per save:
//       "stored <player> <picks as hex> <tie-breaker>", "refused <player>" or
//       "failed <player> <last message>"; at the end "retries <pauses> <questions>" and
//       "done"; exits 0.
//   lock <poolfile> <week> <seed> [busy-ms]
//       Logs in as player 1 (a manager), seeds the random source, prints "start" and locks the
//       week as the lock window does; prints "locked <players> <quick picks>" and exits 0, or
//       "not locked" and exits 3.
//   correct <poolfile> <week> <busy-ms> <result>...
//       Logs in as player 1, opens the correction window's state for the week, enters the
//       results and presses OK. A result is "G=away", "G=home", "G=tie", "G=none" (no result),
//       "G=<away score>-<home score>" (the scores box by box, then leaving the box) or
//       "total=N". Prints "start" before OK, then "corrected <status>" and exits 0, or
//       "not corrected" and exits 3.
//
// Workflows for the crash tests: each prints "start" right before the work and one success line
// after it (exit 0), or a failure line (exit 3). The manager is player 1.
//   save-sheet <poolfile> <week> <player> <seed>
//       Saves one full sheet of random picks as that player: "stored" or "not stored".
//   spreads <poolfile> <week> <seed>
//       Enters a random spread for every game in the spreads window and presses OK:
//       "spreads stored" or "spreads not stored".
//   rules <poolfile> <weekly contribution>
//       Changes the weekly contribution and clicks the preseason check box (the yearly totals are
//       recomputed from week 1), then OK: "rules stored" or "rules not stored".
//   unlock <poolfile> <week>
//       Unlocks the week: "unlocked" or "not unlocked".
//   backup <poolfile> <target>
//       File > Backup to target (an existing one is replaced): "backed up" or "not backed up".
//   restore <poolfile> <backup>
//       File > Restore from backup: "restored" or "not restored".
//   repair <poolfile>
//       Repairs the file: "repaired" or "not repaired <reason>".
//   new-season <poolfile>
//       Starts the next season with the bundled schedule (both questions answered Yes):
//       "season started" or "season not started".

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

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <memory>
#include <random>

#include "admin/CorrectionForm.h"
#include "admin/LockWeek.h"
#include "admin/RulesForm.h"
#include "admin/SpreadsForm.h"
#include "admin/UnlockWeek.h"
#include "app/DBUtil.h"
#include "app/NewSeason.h"
#include "app/SheetSave.h"
#include "app/WeekData.h"
#include "base/GavError.h"
#include "base/Prompts.h"
#include "base/Random.h"
#include "model/CSheet.h"
#include "model/CWeek.h"
#include "model/Picks.h"
#include "model/Pool.h"
#include "store/CDatabase.h"
#include "store/Season.h"

namespace {

using Args = std::vector<std::string>;

// Set by --server: the pool argument of the command is a server's connection string.
bool g_server = false;

int fail(const std::string& message) {
    std::fprintf(stderr, "gav_testhelper: %s\n", message.c_str());
    return 2;
}

// Refuses a command that works on the file itself when the pool is on a server.
int fileOnly(const char* command) {
    return fail(std::string(command) + " works on a pool file only, not with --server");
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

// hold-lock on a server pool: the program's own writer transaction, held open.
int holdServerLock(const Args& args) {
    if (args.size() != 2)
        return fail("usage: hold-lock --server <conninfo> <milliseconds>");
    const long ms = std::strtol(args[1].c_str(), nullptr, 10);
    int argc = 1;
    char name[] = "gav_testhelper";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    CDatabase db;
    try {
        db.OpenServer(QString::fromStdString(args[0]), 10000);
        db.BeginTrans();
    } catch (const GavError& e) {
        return fail("cannot take the writer lock: " + e.description().toStdString());
    }
    std::printf("locked\n");
    std::fflush(stdout);
    waitForRelease(ms);
    try {
        db.CommitTrans();
    } catch (const GavError& e) {
        return fail("cannot commit: " + e.description().toStdString());
    }
    std::printf("released\n");
    std::fflush(stdout);
    return 0;
}

int holdLock(const Args& args) {
    if (g_server)
        return holdServerLock(args);
    return holdTransaction(args, "usage: hold-lock <poolfile> <milliseconds>", "BEGIN IMMEDIATE",
                           false);
}

int holdRead(const Args& args) {
    if (g_server)
        return fileOnly("hold-read");
    return holdTransaction(args, "usage: hold-read <poolfile> <milliseconds>", "BEGIN", true);
}

int writeSheets(const Args& args) {
    if (args.size() != 3)
        return fail("usage: write-sheets <poolfile> <transactions> <rows>");
    if (g_server)
        return fileOnly("write-sheets");
    const long transactions = std::strtol(args[1].c_str(), nullptr, 10);
    const long rows = std::strtol(args[2].c_str(), nullptr, 10);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(args[0].c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return fail("cannot open " + args[0] + ": " + why);
    }
    sqlite3_busy_timeout(db, 30000);
    // A small page cache spills a transaction's pages into the file before it commits: the file
    // then holds uncommitted pages for a while, as with any large transaction.
    sqlite3_exec(db, "PRAGMA cache_size = 8", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO Sheet (PlayerId, WeekId, Picks, CRatings, ChancesAre) "
                           "VALUES (?, 1, '---------------', '---------------', "
                           "printf('%.1000c', '*'))",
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
        usleep(5000);  // a breath between transactions, in which readers get their turn
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    if (!error.empty())
        return fail(error);
    std::printf("done %ld\n", written);
    std::fflush(stdout);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The program's own workflows on a pool file.

// Answers like a user who wants the work done: Yes to questions, Retry to a lock conflict.
class HelperPrompts final : public Prompts {
  public:
    Answer Message(const QString& text, Buttons buttons, Icon, Answer, const QString&) override {
        last = text;
        std::fprintf(stderr, "message: %s\n", qPrintable(QString(text).replace('\n', ' ')));
        std::fflush(stderr);
        switch (buttons) {
            case Buttons::Ok:
                return Answer::Ok;
            case Buttons::YesNo:
            case Buttons::YesNoCancel:
                return Answer::Yes;
            case Buttons::RetryCancel:
                ++retryQuestions;
                return Answer::Retry;
        }
        return Answer::None;
    }
    std::optional<QString> ChooseFile(const FileDialog&) override { return file; }
    std::optional<PrintSetup> ChoosePrinter(const PrintSetup&) override { return std::nullopt; }
    void WaitShow(const QString&, const QString&, const QString&) override {}
    void WaitUpdate(int, const QString&) override {}
    void WaitClose() override {}

    QString last;
    int retryQuestions = 0;
    std::optional<QString> file;  // what the file dialog answers
};

// One copy of the program on a pool file, logged in as a player.
struct ProgramCopy {
    int argc = 1;
    char name[16] = "gav_testhelper";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    HelperPrompts answers;
    Pool pool;
    CWeek* week = nullptr;

    ProgramCopy() { SetPrompts(&answers); }
    ~ProgramCopy() { SetPrompts(nullptr); }
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    // Opens the pool (the file at location, or with --server the server pool location names),
    // loads it, logs in as playerId and finds the week; an empty text when done.
    std::string open(const std::string& location, long busyMs, qint32 playerId, long weekId) {
        const QString where = QString::fromStdString(location);
        try {
            if (g_server)
                pool.Database.OpenServer(where, static_cast<int>(busyMs));
            else
                pool.Database.Open(where, static_cast<int>(busyMs));
        } catch (const GavError& e) {
            return "cannot open " + location + ": " + e.description().toStdString();
        }
        pool.Folder = g_server ? QDir::currentPath() : QFileInfo(where).absolutePath();
        try {
            pool.Load();
        } catch (const GavError& e) {
            return "cannot load the pool: " + e.description().toStdString();
        }
        pool.Player = pool.PlayerList.ItemById(playerId);
        if (!pool.Player)
            return "no player " + std::to_string(playerId);
        week = pool.WeekList.ItemById(weekId).get();
        if (!week)
            return "no week " + std::to_string(weekId);
        return {};
    }
};

std::string hexOf(const QString& codes) {
    std::string out;
    char buf[3];
    for (const QChar c : codes) {
        std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned>(c.unicode()) & 0xff);
        out += buf;
    }
    return out;
}

int saveSheets(const Args& args) {
    if (args.size() != 7 && args.size() != 8)
        return fail(
            "usage: save-sheets <poolfile> <week> <first-player> <players> <saves> "
            "<seed> <busy-ms> [pause-ms]");
    const long weekId = std::strtol(args[1].c_str(), nullptr, 10);
    const long first = std::strtol(args[2].c_str(), nullptr, 10);
    const long players = std::strtol(args[3].c_str(), nullptr, 10);
    const long saves = std::strtol(args[4].c_str(), nullptr, 10);
    const unsigned long seed = std::strtoul(args[5].c_str(), nullptr, 10);
    const long busyMs = std::strtol(args[6].c_str(), nullptr, 10);
    const long pauseMs = args.size() == 8 ? std::strtol(args[7].c_str(), nullptr, 10) : 0;
    if (players <= 0)
        return fail("save-sheets needs at least one player");

    ProgramCopy copy;
    const std::string why = copy.open(args[0], busyMs, static_cast<qint32>(first), weekId);
    if (!why.empty())
        return fail(why);
    if (!EnsureWeekGames(copy.pool, *copy.week))
        return fail("cannot load the games: " + copy.answers.last.toStdString());
    Rng().Seed(static_cast<quint32>(seed));
    std::mt19937 gen(static_cast<std::mt19937::result_type>(seed));
    long pauses = 0;
    CSheet::SetRetryObserver([&pauses](int) { ++pauses; });

    for (long i = 0; i < saves; ++i) {
        const qint32 playerId = static_cast<qint32>(first + i % players);
        copy.pool.Player = copy.pool.PlayerList.ItemById(playerId);
        if (!copy.pool.Player)
            return fail("no player " + std::to_string(playerId));
        CSheet entered;
        if (gen() % 20 != 0) {
            for (const CGameList::Ptr& game : copy.week->m_GameList)
                entered.PicksTeamIdSet(game->GameId(), gen() % 2 ? game->HomeId() : game->AwayId());
            entered.TieBreakerPoints(static_cast<qint16>(gen() % 100));
        }
        copy.answers.last.clear();
        const Outcome save = SaveSheet(copy.pool, *copy.week, playerId, entered);
        if (save)
            std::printf("stored %d %s %d\n", playerId, hexOf(entered.picks()).c_str(),
                        entered.TieBreakerPoints());
        else if (save.refused() && !save.declined())
            std::printf("refused %d\n", playerId);
        else
            std::printf("failed %d %s\n", playerId,
                        qPrintable(copy.answers.last.replace('\n', ' ')));
        std::fflush(stdout);
        if (pauseMs > 0)
            poll(nullptr, 0, static_cast<int>(pauseMs));
    }
    CSheet::SetRetryObserver({});
    std::printf("retries %ld %d\ndone\n", pauses, copy.answers.retryQuestions);
    std::fflush(stdout);
    return 0;
}

int lockWeek(const Args& args) {
    if (args.size() != 3 && args.size() != 4)
        return fail("usage: lock <poolfile> <week> <seed> [busy-ms]");
    const long weekId = std::strtol(args[1].c_str(), nullptr, 10);
    const unsigned long seed = std::strtoul(args[2].c_str(), nullptr, 10);
    const long busyMs = args.size() == 4 ? std::strtol(args[3].c_str(), nullptr, 10)
                                         : CDatabase::kDefaultBusyTimeoutMs;
    ProgramCopy copy;
    const std::string why = copy.open(args[0], busyMs, 1, weekId);
    if (!why.empty())
        return fail(why);
    Rng().Seed(static_cast<quint32>(seed));
    std::printf("start\n");
    std::fflush(stdout);
    CLockWeek form(copy.pool);
    if (!form.Load(*copy.week) || !form.Lock()) {
        std::printf("not locked\n");
        std::fflush(stdout);
        return 3;
    }
    std::printf("locked %d %d\n", form.PlayerCount(), form.QuikPickCount());
    std::fflush(stdout);
    return 0;
}

int correctWeek(const Args& args) {
    if (args.size() < 3)
        return fail("usage: correct <poolfile> <week> <busy-ms> <result>...");
    const long weekId = std::strtol(args[1].c_str(), nullptr, 10);
    const long busyMs = std::strtol(args[2].c_str(), nullptr, 10);
    ProgramCopy copy;
    const std::string why = copy.open(args[0], busyMs, 1, weekId);
    if (!why.empty())
        return fail(why);
    CCorrectionForm form(copy.pool);
    if (!form.Load(*copy.week))
        return fail("cannot load the correction sheet: " + copy.answers.last.toStdString());
    using Side = CCorrectionForm::Side;
    for (size_t i = 3; i < args.size(); ++i) {
        const QString result = QString::fromStdString(args[i]);
        const QString key = result.section(QLatin1Char('='), 0, 0);
        const QString value = result.section(QLatin1Char('='), 1);
        if (key == QLatin1String("total")) {
            form.SetTotal(value);
            continue;
        }
        bool ok = false;
        const int row = key.toInt(&ok);
        if (!ok || row < 1 || row > form.Rows() || value.isEmpty())
            return fail("bad result: " + args[i]);
        const auto& r = form.row(row);
        if (value == QLatin1String("away")) {
            if (!r.AwayMarked)
                form.ClickTeam(row, Side::Away);
        } else if (value == QLatin1String("home")) {
            if (!r.HomeMarked)
                form.ClickTeam(row, Side::Home);
        } else if (value == QLatin1String("tie")) {
            form.SetTie(row, true);
        } else if (value == QLatin1String("none")) {
            if (r.AwayMarked)
                form.ClickTeam(row, Side::Away);
            if (r.HomeMarked)
                form.ClickTeam(row, Side::Home);
            form.SetTie(row, false);
        } else if (value.contains(QLatin1Char('-'))) {
            form.SetScore(row, Side::Away, value.section(QLatin1Char('-'), 0, 0));
            form.SetScore(row, Side::Home, value.section(QLatin1Char('-'), 1));
            form.LeaveScore(row);
        } else {
            return fail("bad result: " + args[i]);
        }
    }
    std::printf("start\n");
    std::fflush(stdout);
    if (!form.Ok()) {
        std::printf("not corrected\n");
        std::fflush(stdout);
        return 3;
    }
    std::printf("corrected %d\n", copy.week->WeekStatus());
    std::fflush(stdout);
    return 0;
}

// Prints the line and gives the exit status: 0 when done, 3 when not.
int outcome(bool done, const char* yes, const char* no) {
    std::printf("%s\n", done ? yes : no);
    std::fflush(stdout);
    return done ? 0 : 3;
}
int outcome(const Outcome& result, const char* yes, const char* no) {
    return outcome(result.done(), yes, no);
}

void started() {
    std::printf("start\n");
    std::fflush(stdout);
}

int saveSheet(const Args& args) {
    if (args.size() != 4)
        return fail("usage: save-sheet <poolfile> <week> <player> <seed>");
    const long weekId = std::strtol(args[1].c_str(), nullptr, 10);
    const auto playerId = static_cast<qint32>(std::strtol(args[2].c_str(), nullptr, 10));
    std::mt19937 gen(
        static_cast<std::mt19937::result_type>(std::strtoul(args[3].c_str(), nullptr, 10)));
    ProgramCopy copy;
    const std::string why = copy.open(args[0], CDatabase::kDefaultBusyTimeoutMs, playerId, weekId);
    if (!why.empty())
        return fail(why);
    if (!EnsureWeekGames(copy.pool, *copy.week))
        return fail("cannot load the games: " + copy.answers.last.toStdString());
    CSheet entered;
    for (const CGameList::Ptr& game : copy.week->m_GameList)
        entered.PicksTeamIdSet(game->GameId(), gen() % 2 ? game->HomeId() : game->AwayId());
    entered.TieBreakerPoints(static_cast<qint16>(gen() % 100));
    started();
    return outcome(SaveSheet(copy.pool, *copy.week, playerId, entered), "stored", "not stored");
}

int enterSpreads(const Args& args) {
    if (args.size() != 3)
        return fail("usage: spreads <poolfile> <week> <seed>");
    const long weekId = std::strtol(args[1].c_str(), nullptr, 10);
    std::mt19937 gen(
        static_cast<std::mt19937::result_type>(std::strtoul(args[2].c_str(), nullptr, 10)));
    ProgramCopy copy;
    const std::string why = copy.open(args[0], CDatabase::kDefaultBusyTimeoutMs, 1, weekId);
    if (!why.empty())
        return fail(why);
    CSpreadsForm form(copy.pool);
    if (!form.Load(*copy.week))
        return fail("cannot load the spreads: " + copy.answers.last.toStdString());
    for (int row = 1; row <= form.Rows(); ++row)
        if (form.row(row).Visible)
            form.SetText(row,
                         QString::number(static_cast<int>(gen() % 29) - 14) + QStringLiteral(".5"));
    started();
    return outcome(form.Ok(), "spreads stored", "spreads not stored");
}

int changeRules(const Args& args) {
    if (args.size() != 2)
        return fail("usage: rules <poolfile> <weekly contribution>");
    ProgramCopy copy;
    const std::string why = copy.open(args[0], CDatabase::kDefaultBusyTimeoutMs, 1, 1);
    if (!why.empty())
        return fail(why);
    CRulesForm form(copy.pool);
    form.Load();
    form.SetText(CRulesForm::Box::PPW, QString::fromStdString(args[1]));
    form.LostFocus(CRulesForm::Box::PPW);
    form.Click(CRulesForm::Check::Preseason);
    form.PreseasonLostFocus();
    started();
    return outcome(form.Ok(), "rules stored", "rules not stored");
}

int unlockWeek(const Args& args) {
    if (args.size() != 2)
        return fail("usage: unlock <poolfile> <week>");
    const long weekId = std::strtol(args[1].c_str(), nullptr, 10);
    ProgramCopy copy;
    const std::string why = copy.open(args[0], CDatabase::kDefaultBusyTimeoutMs, 1, weekId);
    if (!why.empty())
        return fail(why);
    started();
    return outcome(UnlockWeek(copy.pool, *copy.week), "unlocked", "not unlocked");
}

int newSeason(const Args& args) {
    if (args.size() != 1)
        return fail("usage: new-season <poolfile>");
    ProgramCopy copy;
    const std::string why = copy.open(args[0], CDatabase::kDefaultBusyTimeoutMs, 1, 1);
    if (!why.empty())
        return fail(why);
    const Season season = BundledSeason();
    started();
    return outcome(NewSeason::Start(copy.pool, season).result == NewSeason::Result::Done,
                   "season started", "season not started");
}

// File > Backup or File > Restore with file chosen in the dialog.
int fileMenu(const Args& args, qint16 action) {
    if (args.size() != 2)
        return fail(action == CDBUtil::Backup ? "usage: backup <poolfile> <target>"
                                              : "usage: restore <poolfile> <backup>");
    ProgramCopy copy;
    const std::string why = copy.open(args[0], CDatabase::kDefaultBusyTimeoutMs, 1, 1);
    if (!why.empty())
        return fail(why);
    copy.answers.file = QString::fromStdString(args[1]);
    CDBUtil util(copy.pool);
    util.Action = action;
    started();
    const bool done = util.FormLoad().done();
    if (action == CDBUtil::Backup)
        return outcome(done, "backed up", "not backed up");
    return outcome(done && util.Restored(), "restored", "not restored");
}

int repairFile(const Args& args) {
    if (args.size() != 1)
        return fail("usage: repair <poolfile>");
    if (g_server)
        return fileOnly("repair");
    int argc = 1;
    char name[] = "gav_testhelper";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    started();
    try {
        CDatabase::Repair(QString::fromStdString(args[0]));
    } catch (const GavError& e) {
        std::printf("not repaired %s\n", qPrintable(e.description()));
        std::fflush(stdout);
        return 3;
    }
    return outcome(true, "repaired", "");
}

const std::map<std::string, std::function<int(const Args&)>>& commands() {
    static const std::map<std::string, std::function<int(const Args&)>> table = {
        {"hold-lock", holdLock},
        {"hold-read", holdRead},
        {"write-sheets", writeSheets},
        // The program's own workflows.
        {"save-sheets", saveSheets},
        {"lock", lockWeek},
        {"correct", correctWeek},
        {"save-sheet", saveSheet},
        {"spreads", enterSpreads},
        {"rules", changeRules},
        {"unlock", unlockWeek},
        {"backup", [](const Args& a) { return fileMenu(a, CDBUtil::Backup); }},
        {"restore", [](const Args& a) { return fileMenu(a, CDBUtil::Restore); }},
        {"repair", repairFile},
        {"new-season", newSeason},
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
    Args args(argv + 2, argv + argc);
    if (!args.empty() && args.front() == "--server") {
        args.erase(args.begin());
        if (args.empty() || args.front().empty())
            return fail("--server needs a connection string");
        g_server = true;  // the connection string now stands where the pool file would
    }
    return it->second(args);
}
