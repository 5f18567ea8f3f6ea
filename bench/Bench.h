#pragma once

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "Scenario.h"
#include "base/Prompts.h"

class Pool;

namespace Bench {

// The engine the pool is on: the pool file (the default) or a database on a PostgreSQL server.
enum class Engine { File, Server };
Engine CurrentEngine();
void SetEngine(Engine engine);
inline bool OnServer() {
    return CurrentEngine() == Engine::Server;
}

// One line of the table: an operation and its raw baseline (raw SQLite on the pool file, raw
// libpq on the server), run in turns for a number of players; the medians go to the counters
// "seconds" and "baseline_seconds".
struct Operation {
    const char* name;
    std::function<void(benchmark::State&, int players)> run;
};

// The operations in table order.
std::vector<Operation> Operations();

// The scenario files of every size, built once per run in a scratch folder, and fresh copies of
// them for the operations that write. On the server each scenario is also a database, loaded
// from its file once and copied for every fresh pool.
class Workspace {
  public:
    static Workspace& instance();
    // The scenario file (built on first use); never written by the operations.
    QString scenario(int players, Scenario::State state);
    // Where the scenario's pool is on the current engine: the scenario file, or the name of the
    // server database that holds it (built on first use). Never written by the operations.
    QString scenarioPool(int players, Scenario::State state);
    // A fresh copy of the scenario's pool: on the file engine the pool file of a folder (gives
    // that folder), on the server a database (gives its name).
    QString freshPool(int players, Scenario::State state);
    // A scratch file path (report output).
    QString scratchFile(const QString& name) const;
    // Drops the server databases the run made (but those kept for later runs, with
    // GAV_BENCH_DIR).
    void dropServerPools();

  private:
    Workspace();
    QString m_root;
    QStringList m_serverPools;
    QStringList m_keptServerPools;
};

// Answers every question the way the workflows' defaults expect and remembers every message, so
// that a workflow that showed an error is reported as failed rather than timed.
class QuietPrompts final : public Prompts {
  public:
    Answer Message(const QString& text, Buttons buttons, Icon, Answer, const QString&) override;
    std::optional<QString> ChooseFile(const FileDialog&) override { return std::nullopt; }
    std::optional<PrintSetup> ChoosePrinter(const PrintSetup&) override { return std::nullopt; }
    void WaitShow(const QString&, const QString&, const QString&) override {}
    void WaitUpdate(int, const QString&) override {}
    void WaitClose() override {}

    const QStringList& messages() const { return m_messages; }
    void clear() { m_messages.clear(); }

  private:
    QStringList m_messages;
};
QuietPrompts& Quiet();

// Opens the pool a freshPool() gave (a folder, or a server database) on the current engine.
void OpenDatabase(Pool& pool, const QString& location);
// A pool opened on a freshPool() location and loaded, with the manager logged in. Throws
// std::runtime_error.
std::unique_ptr<Pool> OpenPool(const QString& location);

// Wall-clock stopwatch for manual timing.
class Stopwatch {
  public:
    Stopwatch() : m_start(std::chrono::steady_clock::now()) {}
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

  private:
    std::chrono::steady_clock::time_point m_start;
};

// For each number of savers, runs that many processes at once, each with its own connection,
// saving `saves` sheets of its own players of open week 10 through SaveSheet, on the pool file
// and on the server (as started, and with the server's flush to disk at commit on); prints a
// table of their saves per second. Gives the exit status.
int RunSavers(const std::vector<int>& savers, int saves, int players);
// One saver process (gav_bench --saver-child ...); gives the exit status.
int SaverChild(const QStringList& args);

// Ends the benchmark with an error when the last step failed or showed a message; true when it
// may go on.
bool Check(benchmark::State& state, bool ok, const char* what);

}  // namespace Bench
