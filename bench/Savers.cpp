// Many copies of the program saving sheets at once: each saver is a process of its own (gav_bench
// --saver-child) with its own connection, saving its players' sheets of open week 10 through
// SaveSheet, the pick sheet's save. The parent starts them all, lets them go at once when every
// one has opened and loaded the pool, and times them from that moment until the last has ended.

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Bench.h"
#include "Server.h"
#include "app/SheetSave.h"
#include "app/WeekData.h"
#include "model/CSheet.h"
#include "model/Pool.h"

namespace Bench {

namespace {

constexpr int kWeek = Scenario::kLockWeek;
constexpr int kReadyTimeoutMs = 300000;

// The server settings of a server that flushes every commit to disk, which the throw-away
// cluster turns off.
const char* const kDurable[] = {"fsync", "synchronous_commit", "full_page_writes"};

void setDurable(bool on) {
    Server::Raw admin(QStringLiteral("postgres"));
    for (const char* setting : kDurable)
        admin.exec((on ? std::string("ALTER SYSTEM SET ") + setting + " = on"
                       : std::string("ALTER SYSTEM RESET ") + setting)
                       .c_str());
    admin.exec("SELECT pg_reload_conf()");
    // The reload reaches the server processes a moment later; a new connection must see it.
    for (int tries = 0;; ++tries) {
        Server::Raw probe(QStringLiteral("postgres"));
        if ((probe.value("SHOW fsync") == "on") == on &&
            (probe.value("SHOW synchronous_commit") == "on") == on)
            break;
        if (tries == 50)
            throw std::runtime_error("the server did not take its new flush settings");
        QThread::msleep(100);
    }
}

struct Outcome {
    int saved = 0;
    int failed = 0;
    double seconds = 0;
};

// Runs the savers on a fresh pool of the current engine.
Outcome runOnce(int savers, int saves, int players) {
    if (static_cast<qint64>(savers) * saves > players)
        throw std::runtime_error("more sheets to save than players");
    const QString location =
        Workspace::instance().freshPool(players, Scenario::State::LockWeekOpen);
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < savers; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--saver-child"),
                  OnServer() ? QStringLiteral("postgresql") : QStringLiteral("sqlite"), location,
                  QString::number(i + 1), QString::number(savers), QString::number(saves)});
        children.push_back(std::move(p));
    }
    for (auto& p : children) {
        if (!p->waitForStarted(30000))
            throw std::runtime_error("a saver did not start: " + p->errorString().toStdString());
        while (!p->canReadLine())
            if (!p->waitForReadyRead(kReadyTimeoutMs))
                throw std::runtime_error("a saver did not open the pool");
        if (p->readLine().trimmed() != "ready")
            throw std::runtime_error("a saver did not open the pool");
    }
    // Each "go" is pushed through its pipe at once: a QProcess writes only while one waits on
    // it, so a buffered write would start the savers one after the other.
    const Stopwatch watch;
    for (auto& p : children) {
        p->write("go\n");
        if (!p->waitForBytesWritten(30000))
            throw std::runtime_error("a saver could not be started");
    }
    Outcome outcome;
    for (auto& p : children) {
        if (!p->waitForFinished(kReadyTimeoutMs))
            throw std::runtime_error("a saver did not end");
    }
    outcome.seconds = watch.seconds();
    for (auto& p : children) {
        const QList<QByteArray> counts = p->readAll().trimmed().split(' ');
        if (p->exitStatus() != QProcess::NormalExit || counts.size() != 2)
            throw std::runtime_error("a saver ended without its counts");
        outcome.saved += counts[0].toInt();
        outcome.failed += counts[1].toInt();
    }
    return outcome;
}

}  // namespace

int RunSavers(const std::vector<int>& counts, int saves, int players) {
    struct Row {
        const char* engine;
        Engine kind;
        bool durable;
    };
    const Row rows[] = {
        {"sqlite_file", Engine::File, false},
        {"postgresql", Engine::Server, false},
        {"postgresql_fsync", Engine::Server, true},
    };
    bool serverReachable = true;
    // The flush is turned on for a row only on a server that runs without it (the throw-away
    // cluster); a server that flushes already is measured as it is, its settings left alone.
    bool serverFlushes = false;
    try {
        Server::Raw probe(QStringLiteral("postgres"));
        serverFlushes = probe.value("SHOW fsync") == "on";
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gav_bench: no server, the server rows are left out: %s\n", e.what());
        serverReachable = false;
    }
    std::printf("engine\tsavers\tplayers\tsaved\tfailed\tseconds\tsaves_per_second\n");
    std::fflush(stdout);
    int status = 0;
    for (const int savers : counts)
        for (const Row& row : rows) {
            if ((row.kind == Engine::Server && !serverReachable) || (row.durable && serverFlushes))
                continue;
            SetEngine(row.kind);
            if (row.durable)
                setDurable(true);
            try {
                std::fprintf(stderr, "gav_bench: %d savers, %d sheets each, on %s\n", savers, saves,
                             row.engine);
                const Outcome o = runOnce(savers, saves, players);
                std::printf("%s\t%d\t%d\t%d\t%d\t%.3f\t%.1f\n", row.engine, savers, players,
                            o.saved, o.failed, o.seconds,
                            o.seconds > 0 ? o.saved / o.seconds : 0.0);
                std::fflush(stdout);
                if (o.failed > 0)
                    status = 1;
            } catch (...) {
                if (row.durable)
                    setDurable(false);
                throw;
            }
            if (row.durable)
                setDurable(false);
        }
    return status;
}

int SaverChild(const QStringList& args) {
    if (args.size() != 5) {
        std::fprintf(stderr, "gav_bench --saver-child: ENGINE POOL FIRST STEP SAVES\n");
        return 2;
    }
    SetEngine(args[0] == QLatin1String("postgresql") ? Engine::Server : Engine::File);
    const int first = args[2].toInt(), step = args[3].toInt(), saves = args[4].toInt();
    int saved = 0, failed = 0;
    try {
        Pool pool;
        OpenDatabase(pool, args[1]);
        pool.Load();
        const CWeekList::Ptr week = pool.WeekList.ItemById(kWeek);
        if (!week || !EnsureWeekGames(pool, *week))
            throw std::runtime_error("week 10 did not load");
        std::printf("ready\n");
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return 1;
        std::mt19937 gen(static_cast<unsigned>(first));
        for (int k = 0; k < saves; ++k) {
            const int playerId = first + k * step;
            pool.Player = pool.PlayerList.ItemById(playerId);
            const Scenario::SheetRow row = Scenario::RandomSheet(playerId, kWeek, gen);
            CSheet entered;
            entered.picks(row.picks);
            entered.CRatings(row.ratings);
            entered.TieBreakerPoints(static_cast<qint16>(row.tieBreakerPoints));
            Quiet().clear();
            if (pool.Player && SaveSheet(pool, *week, playerId, entered).done() &&
                Quiet().messages().isEmpty()) {
                ++saved;
            } else {
                ++failed;
                std::fprintf(stderr, "gav_bench: the sheet of player %d was not saved: %s\n",
                             playerId,
                             Quiet().messages().isEmpty() ? "no message"
                                                          : qPrintable(Quiet().messages().first()));
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gav_bench: saver %d: %s\n", first, e.what());
        return 1;
    }
    std::printf("%d %d\n", saved, failed);
    std::fflush(stdout);
    return 0;
}

}  // namespace Bench
