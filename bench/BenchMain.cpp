// gav_bench: the season benchmarks. Usage:
//   gav_bench [--engine sqlite|postgresql] [--players N,N,...] [--season 1996|current]
//             [--iterations=K] [Google Benchmark flags]
//   gav_bench --savers N[,N...] [--players P] [--saves K]
// Prints one tab-separated line per operation and size (operation, players, seconds,
// baseline_seconds, ratio) after a header; progress goes to stderr. The scenario files are built
// in a temporary folder, or kept in $GAV_BENCH_DIR when it is set. With --engine postgresql the
// pools are databases on the server libpq's environment names (PGHOST, PGPORT, PGUSER), which
// the benchmarks create and drop (gavbench_*), and the baselines are raw libpq. --savers runs
// N processes saving sheets at once on each engine and prints their saves per second.
// --season current plays the scenario on today's league (16 game rows, a 16-game week locked)
// instead of the 1996 season.

#include <QCoreApplication>
#ifdef GAV_BENCH_GUI
#include <QApplication>
#endif
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

#include "Bench.h"
#include "Server.h"
#include "model/Pool.h"
#include "store/PgConnection.h"
#include "store/PgSchema.h"
#include "store/Season.h"

namespace Bench {

namespace {
Engine g_engine = Engine::File;
}

Engine CurrentEngine() {
    return g_engine;
}

void SetEngine(Engine engine) {
    g_engine = engine;
}

Workspace& Workspace::instance() {
    static Workspace workspace;
    return workspace;
}

Workspace::Workspace() {
    // GAV_BENCH_DIR keeps the scenario files for later runs (profiling); remove the folder after
    // a change to the scenario.
    const QString kept = qEnvironmentVariable("GAV_BENCH_DIR");
    if (!kept.isEmpty()) {
        if (!QDir().mkpath(kept))
            throw std::runtime_error("cannot create GAV_BENCH_DIR");
        m_root = QDir(kept).absolutePath();
        return;
    }
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/gav_bench-XXXXXX"));
    if (!dir.isValid())
        throw std::runtime_error("no scratch folder");
    m_root = dir.path();
}

// "" for the 1996 season, "-current" for today's league: the scenario files and databases of
// the two seasons are apart.
QString SeasonSuffix(QChar separator) {
    return Scenario::SeasonName() == QLatin1String("1996") ? QString()
                                                           : separator + Scenario::SeasonName();
}

QString Workspace::scenario(int players, Scenario::State state) {
    const QString path = QStringLiteral("%1/scenario-%2-%3%4.mdb")
                             .arg(m_root)
                             .arg(players)
                             .arg(static_cast<int>(state))
                             .arg(SeasonSuffix(QLatin1Char('-')));
    if (!QFile::exists(path)) {
        std::fprintf(stderr, "gav_bench: building the season for %d players (state %d)\n", players,
                     static_cast<int>(state));
        const QString building = path + QStringLiteral(".tmp");
        Scenario::Build(building, players, state);
        QFile::rename(building, path);
    }
    return path;
}

QString Workspace::scenarioPool(int players, Scenario::State state) {
    const QString file = scenario(players, state);
    if (!OnServer())
        return file;
    const QString name = QStringLiteral("gavbench_%1_%2%3")
                             .arg(players)
                             .arg(static_cast<int>(state))
                             .arg(SeasonSuffix(QLatin1Char('_')));
    if (m_serverPools.contains(name) || m_keptServerPools.contains(name))
        return name;
    // With GAV_BENCH_DIR the scenario databases are kept on the server for later runs, like
    // the files (a database is only named so once it is loaded whole).
    const bool keep = !qEnvironmentVariableIsEmpty("GAV_BENCH_DIR");
    if (keep &&
        Server::Raw(QStringLiteral("postgres"))
                .value(("SELECT count(*) FROM pg_database WHERE datname = '" + name.toUtf8() + "'")
                           .constData()) == "1") {
        m_keptServerPools << name;
        return name;
    }
    std::fprintf(stderr, "gav_bench: loading the season for %d players (state %d) into %s\n",
                 players, static_cast<int>(state), qPrintable(name));
    const QString loading = name + QStringLiteral("_loading");
    m_serverPools << loading;
    Server::Recreate(loading);
    {
        PgConnection db;
        db.Open(Server::ConnInfo(loading));
        db.SetStatementRollback(false);
        PgSchema::Install(db);
        CDatabase source;
        source.Open(file);
        PgSchema::CopyFromFile(source, db);
    }
    // Statistics and the visibility of every row settled, as on a server that has run a while:
    // both the program and the raw baseline read the same settled tables.
    Server::Raw(loading).exec("VACUUM ANALYZE");
    Server::Raw(QStringLiteral("postgres"))
        .exec(("ALTER DATABASE \"" + loading.toUtf8() + "\" RENAME TO \"" + name.toUtf8() + "\"")
                  .constData());
    m_serverPools.removeAll(loading);
    (keep ? m_keptServerPools : m_serverPools) << name;
    return name;
}

void Workspace::dropServerPools() {
    if (m_serverPools.isEmpty())
        return;
    Server::Raw admin(QStringLiteral("postgres"));
    for (const QString& name : m_serverPools)
        admin.exec(("DROP DATABASE IF EXISTS \"" + name.toUtf8() + "\" WITH (FORCE)").constData());
    m_serverPools.clear();
}

QString Workspace::freshPool(int players, Scenario::State state) {
    if (OnServer()) {
        const QString source = scenarioPool(players, state);
        const QString name = QStringLiteral("gavbench_pool");
        if (!m_serverPools.contains(name))
            m_serverPools << name;
        Server::Recreate(name, source);
        return name;
    }
    const QString source = scenario(players, state);
    const QString folder = m_root + QStringLiteral("/pool");
    QDir().mkpath(folder);
    const QString target = Pool::PoolFilePath(folder);
    QFile::remove(target);
    QFile::remove(target + QStringLiteral("-journal"));
    if (!QFile::copy(source, target))
        throw std::runtime_error("cannot copy the scenario file");
    QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return folder;
}

QString Workspace::scratchFile(const QString& name) const {
    return m_root + QLatin1Char('/') + name;
}

Prompts::Answer QuietPrompts::Message(const QString& text, Buttons buttons, Icon, Answer,
                                      const QString&) {
    m_messages << text;
    switch (buttons) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::YesNo:
            return Answer::No;
        default:
            return Answer::Cancel;
    }
}

QuietPrompts& Quiet() {
    static QuietPrompts prompts;
    return prompts;
}

void OpenDatabase(Pool& pool, const QString& location) {
    if (!OnServer()) {
        pool.Open(location);
        return;
    }
    pool.Database.OpenServer(Server::ConnInfo(location));
    // Reports and backups that write beside the pool go to the scratch folder.
    pool.Folder = Workspace::instance().scratchFile(QStringLiteral("server"));
    QDir().mkpath(pool.Folder);
}

std::unique_ptr<Pool> OpenPool(const QString& location) {
    auto pool = std::make_unique<Pool>();
    OpenDatabase(*pool, location);
    pool->Load();
    pool->Player = pool->PlayerList.ItemById(Scenario::kManagerId);
    return pool;
}

bool Check(benchmark::State& state, bool ok, const char* what) {
    if (ok && Quiet().messages().isEmpty())
        return true;
    const std::string why =
        std::string(what) + (Quiet().messages().isEmpty()
                                 ? std::string(" failed")
                                 : ": " + Quiet().messages().first().toStdString());
    state.SkipWithError(why.c_str());
    Quiet().clear();
    return false;
}

}  // namespace Bench

namespace {

// Collects the runs and prints the table at the end: operation, players, the median seconds of
// the operation and of its baseline, and their ratio.
class TableReporter : public benchmark::BenchmarkReporter {
  public:
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Names are "<operation>/<players>".
            std::string name = run.run_name.function_name;
            const auto slash = name.rfind('/');
            const int players = std::stoi(name.substr(slash + 1));
            name = name.substr(0, slash);
            Row& row = m_rows[{orderOf(name), players}];
            row.name = name;
            const auto seconds = run.counters.find("seconds");
            const auto baseline = run.counters.find("baseline_seconds");
            if (run.error_occurred || seconds == run.counters.end() ||
                baseline == run.counters.end()) {
                std::fprintf(stderr, "gav_bench: %s/%d: %s\n", name.c_str(), players,
                             run.error_occurred ? run.error_message.c_str() : "no result");
                row.seconds = row.baseline = kError;
                continue;
            }
            row.seconds = seconds->second.value;
            row.baseline = baseline->second.value;
            std::fprintf(stderr, "gav_bench: %-18s %6d  %.4f s  (baseline %.4f s)\n", name.c_str(),
                         players, row.seconds, row.baseline);
        }
    }

    void Finalize() override {
        std::printf("operation\tplayers\tseconds\tbaseline_seconds\tratio\n");
        for (const auto& [key, row] : m_rows) {
            auto text = [](double v) {
                return v == kError ? std::string("error") : format("%.4f", v);
            };
            const std::string ratio = row.seconds > 0 && row.baseline > 0
                                          ? format("%.1f", row.seconds / row.baseline)
                                          : std::string("-");
            std::printf("%s\t%d\t%s\t%s\t%s\n", row.name.c_str(), key.second,
                        text(row.seconds).c_str(), text(row.baseline).c_str(), ratio.c_str());
        }
        std::fflush(stdout);
    }

  private:
    // Seconds; kError when the run failed.
    static constexpr double kError = -1;
    struct Row {
        std::string name;
        double seconds = kError;
        double baseline = kError;
    };

    static std::string format(const char* f, double v) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, f, v);
        return buffer;
    }

    int orderOf(const std::string& name) {
        const auto it = m_order.find(name);
        if (it != m_order.end())
            return it->second;
        const int order = static_cast<int>(m_order.size());
        m_order.emplace(name, order);
        return order;
    }

    std::map<std::string, int> m_order;
    std::map<std::pair<int, int>, Row> m_rows;
};

// Iterations per size: enough that the median stands against other work on a shared machine,
// few enough that the whole table takes about two minutes.
benchmark::IterationCount iterationsFor(int players) {
    if (players <= 1000)
        return 15;
    // A round trip per statement makes the server's long writes take seconds each.
    return Bench::OnServer() ? 5 : 9;
}

}  // namespace

int main(int argc, char** argv) {
    // A saver process of --savers: its own arguments, nothing else, and no windows.
    if (argc > 1 && std::strcmp(argv[1], "--saver-child") == 0) {
        QCoreApplication app(argc, argv);
        SetPrompts(&Bench::Quiet());
        return Bench::SaverChild(QCoreApplication::arguments().mid(2));
    }
#ifdef GAV_BENCH_GUI
    // The window benchmarks draw on the offscreen platform unless another one is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    std::vector<int> sizes{100, 1000, 10000};
    benchmark::IterationCount iterations = 0;  // 0: by size
    std::vector<int> savers;
    int saves = 20;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string list;
        std::string engine;
        if (arg == "--engine" && i + 1 < argc)
            engine = argv[++i];
        else if (arg.rfind("--engine=", 0) == 0)
            engine = arg.substr(std::strlen("--engine="));
        if (!engine.empty() || arg == "--engine") {
            if (engine == "sqlite") {
                Bench::SetEngine(Bench::Engine::File);
            } else if (engine == "postgresql") {
                Bench::SetEngine(Bench::Engine::Server);
            } else {
                std::fprintf(stderr, "gav_bench: --engine takes sqlite or postgresql\n");
                return 2;
            }
            continue;
        }
        if ((arg == "--savers" || arg == "--saves") && i + 1 < argc) {
            const QStringList values = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(','));
            for (const QString& v : values) {
                bool ok = false;
                const int value = v.trimmed().toInt(&ok);
                if (!ok || value < 1 || value > 100 || (arg == "--saves" && values.size() > 1)) {
                    std::fprintf(stderr, "gav_bench: %s takes a number from 1 to 100%s\n",
                                 arg.c_str(), arg == "--savers" ? " (or several, 1,50)" : "");
                    return 2;
                }
                if (arg == "--savers")
                    savers.push_back(value);
                else
                    saves = value;
            }
            continue;
        }
        if (arg == "--season" && i + 1 < argc) {
            const QString name = QString::fromLocal8Bit(argv[++i]);
            if (!BundledSeasonNames().contains(name)) {
                std::fprintf(stderr, "gav_bench: --season takes %s\n",
                             qPrintable(BundledSeasonNames().join(QStringLiteral(" or "))));
                return 2;
            }
            Scenario::SetSeason(name);
            continue;
        }
        if (arg.rfind("--iterations=", 0) == 0) {
            // For profiling runs: this many iterations of every benchmark.
            iterations = std::max(1, std::atoi(arg.c_str() + std::strlen("--iterations=")));
            continue;
        }
        if (arg == "--players" && i + 1 < argc)
            list = argv[++i];
        else if (arg.rfind("--players=", 0) == 0)
            list = arg.substr(std::strlen("--players="));
        else {
            args.push_back(argv[i]);
            continue;
        }
        sizes.clear();
        for (const QString& n : QString::fromStdString(list).split(QLatin1Char(','))) {
            bool ok = false;
            const int value = n.trimmed().toInt(&ok);
            // Ranks and counts of players are 16-bit numbers in a pool: 30,000 is the largest
            // size a season can be ranked at.
            if (!ok || value < 10 || value > 30000) {
                std::fprintf(stderr, "gav_bench: --players takes sizes from 10 to 30000: %s\n",
                             list.c_str());
                return 2;
            }
            sizes.push_back(value);
        }
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;

    SetPrompts(&Bench::Quiet());
    if (!savers.empty() && Scenario::SeasonName() != QLatin1String("1996")) {
        std::fprintf(stderr, "gav_bench: --savers runs on the 1996 season only\n");
        return 2;
    }
    if (!savers.empty()) {
        int status = 1;
        try {
            status = Bench::RunSavers(savers, saves, sizes.back());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "gav_bench: %s\n", e.what());
        }
        Bench::Workspace::instance().dropServerPools();
        return status;
    }
    std::fprintf(stderr, "gav_bench: the pool on %s, the %s season (week %d locked)\n",
                 Bench::OnServer() ? "the PostgreSQL server" : "the pool file (SQLite)",
                 qPrintable(Scenario::SeasonName()), Scenario::LockWeek());
    const std::vector<Bench::Operation> operations = Bench::Operations();
    for (const int n : sizes) {
        for (const Bench::Operation& op : operations) {
            const QString name = QStringLiteral("%1/%2").arg(QLatin1String(op.name)).arg(n);
            benchmark::RegisterBenchmark(name.toStdString().c_str(),
                                         [run = op.run, n](benchmark::State& s) { run(s, n); })
                ->UseManualTime()
                ->Iterations(iterations ? iterations : iterationsFor(n))
                ->Unit(benchmark::kMillisecond);
        }
    }
    TableReporter reporter;
    int status = 0;
    try {
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gav_bench: %s\n", e.what());
        status = 1;
    }
    try {
        Bench::Workspace::instance().dropServerPools();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gav_bench: %s\n", e.what());
    }
    benchmark::Shutdown();
    return status;
}
