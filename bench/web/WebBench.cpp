// gav_web_bench: P players log in and save a sheet through gavweb over loopback, C at a time,
// bounded by count and time; then the same saves through the core directly (the login and the
// sheet form, each worker with its own connection). Prints p50/p99 latencies, errors, whether
// every sheet is stored exactly, and the server's peak memory.
//
//   gav_web_bench --gavweb PATH [--engine sqlite|postgresql] [--players 500] [--clients 16]
//                 [--workers 32] [--seconds 60]
//
// On postgresql the server is the one libpq's environment names (bench/web/run starts one).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "Scenario.h"
#include "Server.h"
#include "admin/SheetForm.h"
#include "app/Login.h"
#include "app/WeekData.h"
#include "base/GavError.h"
#include "model/CGame.h"
#include "model/CSheet.h"
#include "model/CWeek.h"
#include "model/Password.h"
#include "model/Picks.h"
#include "model/Pool.h"
#include "store/PgConnection.h"
#include "store/PgSchema.h"
#include "web/WebPrompts.h"

#include <sqlite3.h>

namespace {

using Clock = std::chrono::steady_clock;
// Both rounds enter sheets for this one week, and Mismatches reads the same week back; the pool is
// built with it in the LockWeekOpen state.
constexpr int kWeek = Scenario::kLockWeek;
const QString kPassword = QStringLiteral("pw");

// The three vectors run in parallel: index i means the same game in each of them.
struct Entry {                // what player p enters
    std::vector<int> games;   // game ids of the week
    std::vector<bool> home;   // picked side per game
    std::vector<int> rating;  // 0: none
    int tie = 0;
};

// Computes a player's entry from p and the week alone, so the web client, the core client and the
// comparison work from the same data without passing anything between them. Neighbouring players
// pick opposite sides. With q = 3 and p = 4 the first three games are rated 2, 3 and 1, later
// games get 0, and the sides run home, away, home and so on.
Entry EntryOf(int p, const CWeek& week) {
    Entry e;
    for (const auto& g : week.m_GameList)
        e.games.push_back(g->GameId());
    const int q = week.ConRatingRequired();
    for (size_t i = 0; i < e.games.size(); ++i) {
        e.home.push_back((p + static_cast<int>(i)) % 2 == 0);
        // The rotation gives the first q games each rating from 1 to q once. With q = 0 the test i
        // < q fails first, so the modulo by zero is not reached.
        e.rating.push_back(static_cast<int>(i) < q ? (static_cast<int>(i) + p) % q + 1 : 0);
    }
    e.tie = p % 100;
    return e;
}

// One Result is shared by the client threads of a round and is written under the mutex of
// RunPlayers. A player adds to the three latency lists together and only after a successful save,
// so playerMs.size() is also the number of saved sheets.
struct Result {
    std::vector<double> loginMs, saveMs, playerMs;
    int errors = 0;     // players whose login or save failed
    int unreached = 0;  // players not reached before the time was up
    double seconds = 0;
    QStringList firstErrors;
};

// Takes its own copy because it sorts. The index is p times the size, rounded down: 200 values at
// .5 give index 100, and 10 values at .99 give index 9, the largest. The min keeps p = 1 inside
// the vector, and an empty list gives 0.
double Percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// A keep-alive HTTP/1.1 connection to the server, blocking.
class Http {
  public:
    // Opens nothing yet; the first Send connects.
    explicit Http(int port) : m_port(port) {}
    ~Http() { Close(); }
    struct Reply {
        int status = 0;
        QByteArray head, body;
    };
    // Sends one request and waits for its reply. A status of 0 means that no full reply came,
    // either because the connect failed or because both attempts did; callers see it as an
    // unexpected status.
    Reply Send(const QByteArray& method, const QByteArray& target, const QByteArray& cookie,
               const QByteArray& body = {}) {
        QByteArray req = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        if (!cookie.isEmpty())
            req += "Cookie: " + cookie + "\r\n";
        // The connection stays open after the request, so the server can tell where the body ends
        // only from Content-Length.
        if (method == "POST")
            req += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                   QByteArray::number(body.size()) + "\r\n";
        req += "\r\n" + body;
        // The second attempt is for a kept connection that has gone stale between two requests. A
        // refused connect is not tried again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (m_fd < 0 && !Connect())
                return {};
            if (WriteAll(req)) {
                Reply r = Read();
                if (r.status)
                    return r;
            }
            Close();  // the server closed a kept connection: once more on a new one
        }
        return {};
    }

  private:
    bool Connect() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(m_port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Turns off Nagle's algorithm, so that a small segment is not held back waiting for an
        // acknowledgement, which would show up in the measured latencies.
        int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            Close();
            return false;
        }
        // Bytes left from the previous connection would otherwise be read as the start of the next
        // reply.
        m_buf.clear();
        return true;
    }
    // May be called repeatedly: -1 marks the object as unconnected, which is what Send tests
    // before it connects again.
    void Close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    bool WriteAll(const QByteArray& data) {
        qsizetype done = 0;
        while (done < data.size()) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
            // closed by the peer into an error return; without it SIGPIPE would end the whole
            // bench.
            const ssize_t n = ::send(m_fd, data.constData() + done,
                                     static_cast<size_t>(data.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }
    // Collects bytes in m_buf until one whole reply is there, then removes exactly that reply, so
    // anything after it stays for the next call. The body length comes from Content-Length alone;
    // a reply without that header counts as having an empty body.
    Reply Read() {
        Reply r;
        char chunk[16384];
        qsizetype headEnd = -1, length = -1;
        while (true) {
            // The head is searched for only until it is found; from then on length is set and only
            // the body is awaited.
            if (headEnd < 0) {
                headEnd = m_buf.indexOf("\r\n\r\n");
                if (headEnd >= 0) {
                    r.head = m_buf.left(headEnd);
                    const auto m = QRegularExpression(QStringLiteral("Content-Length: (\\d+)"),
                                                      QRegularExpression::CaseInsensitiveOption)
                                       .match(QString::fromLatin1(r.head));
                    length = m.hasMatch() ? m.captured(1).toLongLong() : 0;
                }
            }
            // The 4 is the blank line that ends the head. With headEnd = 120 and length = 30 the
            // reply is complete at 154 bytes.
            if (headEnd >= 0 && m_buf.size() >= headEnd + 4 + length) {
                r.body = m_buf.mid(headEnd + 4, length);
                m_buf.remove(0, headEnd + 4 + length);
                // The code follows the nine characters of "HTTP/1.1 ", so "HTTP/1.1 303 See Other"
                // gives 303.
                r.status = r.head.mid(9, 3).toInt();
                return r;
            }
            // 0 means that the peer closed the connection, a negative value an error. Either way a
            // half-received reply is dropped and its status 0 makes Send try again.
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return {};
            m_buf.append(chunk, n);
        }
    }
    int m_port;
    int m_fd = -1;
    QByteArray m_buf;
};

// Gives the value of a cookie set in a reply head, up to the semicolon before its attributes, or
// an empty array when that cookie is not set. The header name is matched with exactly this
// spelling.
QByteArray CookieOf(const QByteArray& head, const QByteArray& name) {
    const qsizetype at = head.indexOf("Set-Cookie: " + name + '=');
    if (at < 0)
        return {};
    // 12 is the length of "Set-Cookie: ". For gav_login found at 0 the value starts at 12 + 9 + 1
    // = 22.
    const qsizetype start = at + 12 + name.size() + 1;  // the value after "name="
    return head.mid(start, head.indexOf(';', start) - start);
}

// Reads a form field's value out of the page text. It depends on the value attribute following the
// name attribute directly; with another order or an attribute between them it finds nothing and
// returns an empty array.
QByteArray FieldOf(const QByteArray& html, const QByteArray& name) {
    const QByteArray key = "name=\"" + name + "\" value=\"";
    const qsizetype at = html.indexOf(key);
    if (at < 0)
        return {};
    const qsizetype start = at + key.size();
    return html.mid(start, html.indexOf('"', start) - start);
}

// One player through the web: log in, open the week, save.
bool WebPlayer(Http& http, int p, const Entry& e, Result& out, std::mutex& mx, QString& why) {
    // Three spans are measured: the login POST alone (t1 to t2), the save POST alone (t3 to t4),
    // and the whole visit with both page fetches (t0 to t4).
    const auto t0 = Clock::now();
    auto page = http.Send("GET", "/login", {});
    // The login token goes back twice, as the cookie and as the token field of the form.
    const QByteArray token = CookieOf(page.head, "gav_login");
    const QByteArray body =
        "token=" + token + "&player=" + QByteArray::number(p) + "&password=" + kPassword.toUtf8();
    const auto t1 = Clock::now();
    auto login = http.Send("POST", "/login", "gav_login=" + token, body);
    const auto t2 = Clock::now();
    const QByteArray session = CookieOf(login.head, "gav_session");
    // A successful login is recognised by a redirect that also sets a session cookie; both are
    // required because the session is needed for the requests that follow.
    if (login.status != 303 || session.isEmpty()) {
        why = QStringLiteral("login %1").arg(login.status);
        return false;
    }
    const QByteArray cookie = "gav_session=" + session;
    auto sheet = http.Send("GET", "/sheet?week=" + QByteArray::number(kWeek), cookie);
    const QByteArray csrf = FieldOf(sheet.body, "csrf");
    // Here t0 is the name of the tie-break form field, not the start time above. Each game adds p
    // and its id with the side, and a rated game also r and its id: game 7 picked at home and
    // rated 3 adds "&p7=home&r7=3". An unrated game sends no r field.
    QByteArray form = "csrf=" + csrf + "&action=save&t0=" + QByteArray::number(e.tie);
    for (size_t i = 0; i < e.games.size(); ++i) {
        const QByteArray g = QByteArray::number(e.games[i]);
        form += "&p" + g + (e.home[i] ? "=home" : "=away");
        if (e.rating[i])
            form += "&r" + g + '=' + QByteArray::number(e.rating[i]);
    }
    const auto t3 = Clock::now();
    auto saved = http.Send("POST", "/sheet?week=" + QByteArray::number(kWeek), cookie, form);
    const auto t4 = Clock::now();
    // The status alone is not enough: the page must also carry the confirmation text, so changing
    // that message in the server means changing it here.
    if (saved.status != 200 || !saved.body.contains("Your sheet has been saved.")) {
        why = QStringLiteral("save %1").arg(saved.status);
        return false;
    }
    const auto ms = [](auto a, auto b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    // Held only while the numbers are stored. Holding it during the requests would make the
    // clients wait for one another and spoil the measurement.
    const std::lock_guard lock(mx);
    out.loginMs.push_back(ms(t1, t2));
    out.saveMs.push_back(ms(t3, t4));
    out.playerMs.push_back(ms(t0, t4));
    return true;
}

// The same player through the core directly, on a worker's own pool connection.
bool CorePlayer(Pool& pool, int p, const Entry& e, Result& out, std::mutex& mx) {
    const auto t0 = Clock::now();
    WebPrompts prompts;
    // A worker keeps one Pool for all its players, so the previous player and the loaded lists are
    // dropped before the next login loads them again.
    pool.Player.reset();
    pool.PlayerList.RemoveAll();
    pool.WeekList.RemoveAll();
    pool.TeamList.RemoveAll();
    pool.YearWinnerList.RemoveAll();
    if (!ShownOnError([&] { pool.Load(); }))
        return false;
    CLogin login(pool);
    login.RememberPlayer(false);
    login.LoadPlayerNames();
    if (!login.Ok(p, kPassword))
        return false;
    // Login time here covers loading the pool, the player names and the password check, whereas
    // the web figure covers only the POST; keep that in mind when comparing the two lines.
    const auto t1 = Clock::now();
    CSheetForm form(pool);
    form.LoadWindow(kWeek, p);
    CSheet sheet;
    sheet.PlayerId(p);
    // An Entry stores the side, a sheet stores the team, so the form's row translates one into the
    // other. A game with rating 0 gets the empty marker, which is also what Mismatches expects.
    for (size_t i = 0; i < e.games.size(); ++i) {
        const auto& row = form.row(e.games[i]);
        sheet.PicksTeamIdSet(static_cast<qint16>(e.games[i]),
                             e.home[i] ? row.Home.TeamId : row.Away.TeamId);
        sheet.CRatingsRatingSet(static_cast<qint16>(e.games[i]),
                                e.rating[i] ? static_cast<qint16>(e.rating[i]) : kEmptyMarker);
    }
    sheet.TieBreakerPoints(static_cast<qint16>(e.tie));
    form.DisplaySheet(sheet);
    if (!form.SaveSheet())
        return false;
    const auto t2 = Clock::now();
    const auto ms = [](auto a, auto b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    const std::lock_guard lock(mx);
    out.loginMs.push_back(ms(t0, t1));
    out.saveMs.push_back(ms(t1, t2));
    out.playerMs.push_back(ms(t0, t2));
    return true;
}

template <typename F>
Result RunPlayers(int players, int clients, int seconds, F&& perClient) {
    Result r;
    std::mutex mx;
    // Hands each player number to exactly one client. It starts at 1, as player ids do.
    std::atomic<int> next{1};
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&] {
            // perClient runs once on each thread and receives the loop as a function. This lets it
            // create its connection or Pool first, on its own thread, and keep it for all the
            // players that the loop then gives to its callback.
            perClient([&](auto&& one) {
                // The time is checked before a player is taken, not during his visit, so a run can
                // last longer than the given seconds by the visits still in progress.
                while (Clock::now() < deadline) {
                    const int p = next.fetch_add(1);
                    if (p > players)
                        return;
                    QString why;
                    if (!one(p, r, mx, why)) {
                        // The callback has released mx by the time it returns; calling it with the
                        // lock held would deadlock, as std::mutex is not recursive.
                        const std::lock_guard lock(mx);
                        ++r.errors;
                        if (r.firstErrors.size() < 5)
                            r.firstErrors << QStringLiteral("player %1: %2").arg(p).arg(why);
                    }
                }
            });
        });
    for (auto& t : threads)
        t.join();
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // With 500 players, 430 saved and 3 errors, 67 were not reached. The counter cannot be used
    // for this, because each client that runs out of players moves it past the end.
    r.unreached = std::max(0, players - static_cast<int>(r.playerMs.size()) - r.errors);
    return r;
}

// Every player's stored sheet against what he entered; the number that differ.
int Mismatches(Pool& pool, int players, const std::vector<Entry>& entries) {
    int bad = 0;
    // The week's games must already be loaded in this pool, which main does with EnsureWeekGames;
    // the team ids behind each side come from them.
    const auto week = pool.WeekList.ItemById(kWeek);
    for (int p = 1; p <= players; ++p) {
        CSheet s;
        s.PlayerId(p);
        // A sheet that cannot be fetched counts as differing.
        if (!s.Fetch(pool.Database, kWeek)) {
            ++bad;
            continue;
        }
        const Entry& e = entries[static_cast<size_t>(p)];
        bool same = s.TieBreakerPoints() == e.tie;
        // Stops at the first difference, since a sheet counts once however many games differ.
        for (size_t i = 0; i < e.games.size() && same; ++i) {
            const auto game = week->m_GameList.ItemById(e.games[i]);
            same =
                Picks::Code(s.picks(), e.games[i]) ==
                    (e.home[i] ? game->HomeId() : game->AwayId()) &&
                Picks::Code(s.CRatings(), e.games[i]) == (e.rating[i] ? e.rating[i] : kEmptyMarker);
        }
        bad += same ? 0 : 1;
    }
    return bad;
}

// A loopback port nobody listens on now.
int FreePort() {
    // The port in the address stays 0, which makes the system choose a free one; getsockname then
    // tells which it was.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Gives the peak resident memory that Linux reports in kB, or -1 when the status file or its line
// is absent. The process must still be running, as its /proc entry goes away with it. In "VmHWM:
// 2048 kB" the first six characters are the label and the first word after them is the number.
long PeakKb(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Failed players are subtracted as well as unreached ones: 70 mismatches with 67 unreached and 3
// errors leave 0, printed as "yes". A negative peakKb leaves out the memory figure.
void Print(const char* what, const Result& r, int players, int mismatches, long peakKb) {
    // The players not reached still hold the sheets they had: those differ by design.
    const int wrong = mismatches - r.unreached - r.errors;
    std::printf(
        "%-5s players=%d saved=%zu errors=%d not-reached=%d in %.1f s  login p50 %.0f ms "
        "p99 %.0f ms  save p50 %.0f ms p99 %.0f ms  player p50 %.0f ms p99 %.0f ms  "
        "saved-sheets-stored-exactly=%s",
        what, players, r.playerMs.size(), r.errors, r.unreached, r.seconds,
        Percentile(r.loginMs, .5), Percentile(r.loginMs, .99), Percentile(r.saveMs, .5),
        Percentile(r.saveMs, .99), Percentile(r.playerMs, .5), Percentile(r.playerMs, .99),
        wrong == 0 ? "yes" : qPrintable(QString::number(wrong) + " differ"));
    if (peakKb >= 0)
        std::printf("  server peak %.0f MiB", static_cast<double>(peakKb) / 1024.0);
    std::printf("\n");
    for (const QString& e : r.firstErrors)
        std::printf("      %s\n", qPrintable(e));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString gavweb, engine = QStringLiteral("sqlite");
    int players = 500, clients = 16, workers = 32, seconds = 60;
    const QStringList a = app.arguments();
    // Options are read as name and value pairs. An unknown name is passed over together with its
    // value, and a last option without a value is ignored.
    for (int i = 1; i + 1 < a.size(); i += 2) {
        if (a[i] == QLatin1String("--gavweb"))
            gavweb = a[i + 1];
        else if (a[i] == QLatin1String("--engine"))
            engine = a[i + 1];
        else if (a[i] == QLatin1String("--players"))
            players = a[i + 1].toInt();
        else if (a[i] == QLatin1String("--clients"))
            clients = a[i + 1].toInt();
        else if (a[i] == QLatin1String("--workers"))
            workers = a[i + 1].toInt();
        else if (a[i] == QLatin1String("--seconds"))
            seconds = a[i + 1].toInt();
    }
    // toInt gives 0 for text that is no number, so "--players abc" ends here too.
    if (gavweb.isEmpty() || players < 1 || clients < 1 || seconds < 1) {
        std::fprintf(stderr,
                     "usage: gav_web_bench --gavweb PATH [--engine sqlite|postgresql] "
                     "[--players N] [--clients N] [--workers N] [--seconds N]\n");
        return 2;
    }
    // Any other engine name runs on the pool file.
    const bool server = engine == QLatin1String("postgresql");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("GAV.MDB"));
    std::fprintf(stderr, "gav_web_bench: a pool of %d players (%s)\n", players, qPrintable(engine));
    Scenario::Build(file, players, Scenario::State::LockWeekOpen);
    // Hashed once and stored for every player, so preparing the pool does not cost one hash per
    // player.
    const QString hash = HashPassword(kPassword);
    {
        CDatabase db;
        db.Open(file);
    }
    QString conninfo;
    const QString database = QStringLiteral("gavbench_web");
    for (int round = 0; round < 2; ++round) {
        // Round 0 through gavweb, round 1 through the core; each on a fresh copy of the pool.
        const QString roundFile = dir.filePath(QStringLiteral("r%1/GAV.MDB").arg(round));
        QDir().mkpath(QFileInfo(roundFile).path());
        QFile::copy(file, roundFile);
        {
            // This has to come before the copy to the server below, which takes the passwords from
            // this file.
            Scenario::Db raw(roundFile);
            sqlite3_stmt* st = raw.prepare("UPDATE Player SET Password = ?");
            Scenario::BindText(st, 1, hash);
            Scenario::StepDone(raw.handle(), st);
        }
        if (server) {
            // The server database is made anew in each round, so the second round does not find
            // the sheets saved by the first.
            Server::Recreate(database);
            conninfo = Server::ConnInfo(database);
            PgConnection pg;
            pg.Open(conninfo);
            pg.SetStatementRollback(false);
            PgSchema::Install(pg);
            CDatabase source;
            source.Open(roundFile);
            PgSchema::CopyFromFile(source, pg);
        }
        // This pool belongs to main: it supplies the games for the entries and later reads the
        // stored sheets. The core workers open their own.
        Pool pool;
        if (server)
            pool.Database.OpenServer(conninfo);
        else
            pool.Database.Open(roundFile);
        pool.Load();
        const auto week = pool.WeekList.ItemById(kWeek);
        EnsureWeekGames(pool, *week);
        // One element more than there are players, so that a player id is the index; element 0
        // stays blank.
        std::vector<Entry> entries(static_cast<size_t>(players) + 1);
        for (int p = 1; p <= players; ++p)
            entries[static_cast<size_t>(p)] = EntryOf(p, *week);

        if (round == 0) {
            QProcess web;
            const int port = FreePort();
            QStringList args =
                server ? QStringList{QStringLiteral("--server"), conninfo}
                       : QStringList{QStringLiteral("--pool"), QFileInfo(roundFile).path()};
            args << QStringLiteral("--listen") << QStringLiteral("127.0.0.1:%1").arg(port)
                 << QStringLiteral("--workers") << QString::number(workers);
            web.start(gavweb, args);
            // The first output on gavweb's standard output is taken as the sign that it is ready.
            // A server that prints nothing there within 30 seconds is reported as not started.
            if (!web.waitForReadyRead(30000)) {
                std::fprintf(stderr, "gavweb did not start: %s\n",
                             web.readAllStandardError().constData());
                return 1;
            }
            Result r = RunPlayers(players, clients, seconds, [&](auto&& loop) {
                // Each client thread keeps one connection for all its players, so most visits do
                // not pay for a new connect.
                Http http(port);
                loop([&](int p, Result& out, std::mutex& mx, QString& why) {
                    return WebPlayer(http, p, entries[static_cast<size_t>(p)], out, mx, why);
                });
            });
            // Read before terminate, while the process still has its /proc entry.
            const long peak = PeakKb(web.processId());
            web.terminate();
            web.waitForFinished(30000);
            if (r.errors)
                std::fprintf(stderr, "gavweb said: %s%s\n", web.readAllStandardOutput().constData(),
                             web.readAllStandardError().constData());
            Print("web", r, players, Mismatches(pool, players, entries), peak);
        } else {
            Result r = RunPlayers(players, clients, seconds, [&](auto&& loop) {
                // Created inside the thread's own function, so no two workers share a Pool or its
                // database connection.
                Pool own;
                if (server)
                    own.Database.OpenServer(conninfo);
                else
                    own.Database.Open(roundFile);
                loop([&](int p, Result& out, std::mutex& mx, QString& why) {
                    // CorePlayer reports only success or failure, so the reason is filled in
                    // beforehand; it is used only when the player fails.
                    why = QStringLiteral("core save");
                    return CorePlayer(own, p, entries[static_cast<size_t>(p)], out, mx);
                });
            });
            Print("core", r, players, Mismatches(pool, players, entries), -1);
        }
    }
    return 0;
}
