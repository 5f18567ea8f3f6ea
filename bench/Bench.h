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

// One line of the table: an operation and its raw-SQLite baseline, run in turns for a number of
// players; the medians go to the counters "seconds" and "baseline_seconds".
struct Operation {
    const char* name;
    std::function<void(benchmark::State&, int players)> run;
};

// The operations in table order.
std::vector<Operation> Operations();

// The scenario files of every size, built once per run in a scratch folder, and fresh copies of
// them for the operations that write.
class Workspace {
  public:
    static Workspace& instance();
    // The scenario file (built on first use); never written by the operations.
    QString scenario(int players, Scenario::State state);
    // A fresh copy of the scenario file as the pool file of a folder; gives that folder.
    QString freshPool(int players, Scenario::State state);
    // A scratch file path (report output).
    QString scratchFile(const QString& name) const;

  private:
    Workspace();
    QString m_root;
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

// A pool opened on folder and loaded, with the manager logged in. Throws std::runtime_error.
std::unique_ptr<Pool> OpenPool(const QString& folder);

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

// Ends the benchmark with an error when the last step failed or showed a message; true when it
// may go on.
bool Check(benchmark::State& state, bool ok, const char* what);

}  // namespace Bench
