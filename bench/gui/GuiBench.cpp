// gav_gui_bench: the correction window's own work (filling its rows, taking the results from its
// widgets, redisplaying after the correction) against the core correction alone, on the
// offscreen platform. Usage:
//   gav_gui_bench [--players N,N,...] [Google Benchmark flags]
// Prints one tab-separated line per operation and size (operation, players, seconds with the
// window, baseline_seconds of the core alone, ratio) after a header.

#include <benchmark/benchmark.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "Scenario.h"
#include "admin/CorrectionForm.h"
#include "base/Prompts.h"
#include "model/Pool.h"
#include "ui/FCorrect.h"

namespace {

using Scenario::State;
using Side = CCorrectionForm::Side;

// Answers every question with its default refusal and remembers every message: a message means
// the step failed.
class QuietPrompts final : public Prompts {
  public:
    // The text is kept whichever buttons are asked for. A question with Ok alone gets Ok, Yes/No
    // gets No, and the other button sets get Cancel, so a step that asks something is refused and
    // measure() then finds its text.
    Answer Message(const QString& text, Buttons buttons, Icon, Answer, const QString&) override {
        messages << text;
        return buttons == Buttons::Ok ? Answer::Ok
                                      : (buttons == Buttons::YesNo ? Answer::No : Answer::Cancel);
    }
    std::optional<QString> ChooseFile(const FileDialog&) override { return std::nullopt; }
    std::optional<PrintSetup> ChoosePrinter(const PrintSetup&) override { return std::nullopt; }
    void WaitShow(const QString&, const QString&, const QString&) override {}
    void WaitUpdate(int, const QString&) override {}
    void WaitClose() override {}
    QStringList messages;
};
// At namespace scope because main hands its address to SetPrompts and measure() reads the messages
// after each iteration.
QuietPrompts g_prompts;

// The folder of the scenario files and of the pool under test. main sets it before the benchmarks
// run.
QString g_root;

// Gives the path of a season file and builds it on first use. The name holds just the player count
// and the state's number, so 1000 players in a state numbered 2 give scenario-1000-2.mdb. In a
// folder kept between runs, an old file goes on being used after Scenario::Build changes, until it
// is deleted.
QString scenario(int players, State state) {
    const QString path =
        QStringLiteral("%1/scenario-%2-%3.mdb").arg(g_root).arg(players).arg(int(state));
    if (!QFile::exists(path)) {
        std::fprintf(stderr, "gav_gui_bench: building the season for %d players\n", players);
        // Built under another name and renamed when complete: a build that is interrupted leaves
        // no file under the final name, which the exists() test above would accept as a finished
        // season.
        Scenario::Build(path + QStringLiteral(".tmp"), players, state);
        QFile::rename(path + QStringLiteral(".tmp"), path);
    }
    return path;
}

// A pool on a fresh copy of the scenario file, loaded, with the manager logged in.
std::unique_ptr<Pool> freshPool(int players, State state) {
    // One fixed folder serves each call, so the pool of the previous step must be gone by now.
    // coreStep and windowStep see to that by holding theirs in a local.
    const QString folder = g_root + QStringLiteral("/pool");
    QDir().mkpath(folder);
    const QString target = Pool::PoolFilePath(folder);
    // QFile::copy does not overwrite, so the last step's pool file has to go first.
    QFile::remove(target);
    // SQLite would take a journal left beside the file for an unfinished transaction of the new
    // copy and roll it back into it.
    QFile::remove(target + QStringLiteral("-journal"));
    if (!QFile::copy(scenario(players, state), target))
        throw std::runtime_error("cannot copy the scenario file");
    // The copy takes over the scenario file's permissions; the pool has to be writable even when
    // that file is read-only.
    QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    auto pool = std::make_unique<Pool>();
    pool->Open(folder);
    pool->Load();
    pool->Player = pool->PlayerList.ItemById(Scenario::kManagerId);
    return pool;
}

// The reference does not own the week: callers keep the pool in a local for as long as they use
// it.
CWeek& weekOf(Pool& pool, int weekId) {
    const CWeekList::Ptr week = pool.WeekList.ItemById(weekId);
    if (!week)
        throw std::runtime_error("week missing");
    return *week;
}

// The steady clock is not moved by adjustments of the system time.
double seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The manager's part of a correction: the scores of every game (a complete week), or the result
// of game 1 turned round (the week corrected again).
struct Entry {
    // True enters both scores of each game of the week; false turns game 1 and leaves the rest
    // alone.
    bool scores;
    // Also the index into Scenario::Games(), so it must be a week the scenario has games for.
    int weekId;
};

// The core alone: the form loaded, the results entered, the week corrected.
double coreStep(int players, State state, const Entry& entry) {
    auto pool = freshPool(players, state);
    CWeek& week = weekOf(*pool, entry.weekId);
    // The clock starts after the copy and load of the pool, and before the form is constructed, as
    // windowStep does with its window.
    const auto start = std::chrono::steady_clock::now();
    CCorrectionForm form(*pool);
    if (!form.Load(week))
        throw std::runtime_error("CCorrectionForm::Load failed");
    if (entry.scores) {
        const Scenario::WeekResult r = Scenario::ResultOf(entry.weekId);
        // Games are indexed by week id and the scores by game id, both directly, without an
        // offset.
        for (const Scenario::Game& g : Scenario::Games()[size_t(entry.weekId)]) {
            form.SetScore(g.gameId, Side::Away, QString::number(r.awayScore[size_t(g.gameId)]));
            form.SetScore(g.gameId, Side::Home, QString::number(r.homeScore[size_t(g.gameId)]));
            form.LeaveScore(g.gameId);
        }
    } else {
        // Clicks the side that is not marked, so the result really changes: with Away marked, Home
        // is clicked.
        form.ClickTeam(1, form.row(1).AwayMarked ? Side::Home : Side::Away);
    }
    if (!form.CorrectWeek())
        throw std::runtime_error("CCorrectionForm::CorrectWeek failed");
    // The time is taken before the form and the pool are destroyed, so their destruction is not
    // counted.
    return seconds(start);
}

// Types text into a score box as its signals and the leaving of the box report it.
void typeAndLeave(QLineEdit* box, const QString& text) {
    // QLineEdit emits textEdited for a user's typing but not for setText, so the signal is emitted
    // by hand here.
    box->setText(text);
    Q_EMIT box->textEdited(text);
    // sendEvent delivers the event before it returns, so the box has handled the leaving when the
    // next one is typed into.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

// The same through the window: built, filled and shown, the results taken from its widgets, OK,
// the rows redisplayed and the window closed.
double windowStep(int players, State state, const Entry& entry) {
    auto pool = freshPool(players, state);
    CWeek& week = weekOf(*pool, entry.weekId);
    const auto start = std::chrono::steady_clock::now();
    bool corrected = false;
    {
        FCorrect window(*pool);
        // Queued before FormLoad and run by the event loop, so these steps work on the window
        // while FormLoad is still waiting for it. With the window as context, the call is dropped
        // if the window is destroyed first, and the captured references are not used too late.
        QTimer::singleShot(0, &window, [&window, &entry] {
            if (entry.scores) {
                const Scenario::WeekResult r = Scenario::ResultOf(entry.weekId);
                for (const Scenario::Game& g : Scenario::Games()[size_t(entry.weekId)]) {
                    // The boxes are found by object name, for game 3 txtAwayScore_3 and
                    // txtHomeScore_3, so these names must stay in step with the ones FCorrect
                    // gives its widgets.
                    typeAndLeave(window.findChild<QLineEdit*>(
                                     QStringLiteral("txtAwayScore_%1").arg(g.gameId)),
                                 QString::number(r.awayScore[size_t(g.gameId)]));
                    typeAndLeave(window.findChild<QLineEdit*>(
                                     QStringLiteral("txtHomeScore_%1").arg(g.gameId)),
                                 QString::number(r.homeScore[size_t(g.gameId)]));
                }
            } else {
                // The same choice as coreStep makes, read from the buttons: the side not checked
                // is clicked.
                auto* away = window.findChild<QAbstractButton*>(QStringLiteral("imgAwayFrame_1"));
                auto* home = window.findChild<QAbstractButton*>(QStringLiteral("imgHomeFrame_1"));
                (away->isChecked() ? home : away)->click();
            }
            window.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            // A window still open after OK is closed here; otherwise its event loop would go on
            // waiting for a user and the benchmark would hang.
            if (window.isVisible())
                window.done(QDialog::Rejected);
        });
        corrected = window.FormLoad(week);
    }
    // Read after the block, so the window's destruction is counted while the pool's is not.
    const double s = seconds(start);
    if (!corrected)
        throw std::runtime_error("the correction window did not correct the week");
    return s;
}

// Takes a copy because sorting reorders it. An even count gives the mean of the middle two: 4, 1,
// 3, 2 gives 2.5. The list must not be empty; the fixed iteration counts set in main see to that.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The window and the core alone in turns, so that both meet the same load of a shared machine.
void measure(benchmark::State& state, int players, State scenarioState, Entry entry) {
    try {
        std::vector<double> window, core;
        for (auto _ : state) {
            // Even iterations run the core first, odd ones the window. Of 11 iterations the core
            // goes first in 6.
            const bool coreFirst = window.size() % 2 == 0;
            if (coreFirst)
                core.push_back(coreStep(players, scenarioState, entry));
            window.push_back(windowStep(players, scenarioState, entry));
            if (!coreFirst)
                core.push_back(coreStep(players, scenarioState, entry));
            // UseManualTime makes this the iteration's time, so the library's own figure covers
            // the window step alone, without the pool's preparation or the core.
            state.SetIterationTime(window.back());
            // A message fails the benchmark even when the step itself reported success.
            if (!g_prompts.messages.isEmpty())
                throw std::runtime_error(g_prompts.messages.first().toStdString());
        }
        // TableReporter looks the counters up by these names. They hold medians, so one disturbed
        // iteration barely moves the table.
        state.counters["seconds"] = median(window);
        state.counters["baseline_seconds"] = median(core);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// Gathers a row per run and prints the table in one piece at the end.
class TableReporter : public benchmark::BenchmarkReporter {
  public:
    // Returning false would keep the benchmarks from running.
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // The name main registered, such as correct_week_window/1000, is split at its last
            // slash into the operation and 1000. The part after the slash must be a number, or
            // std::stoi throws.
            const std::string name = run.run_name.function_name;
            const auto slash = name.rfind('/');
            // The -1 marks a row without a measurement, which Finalize prints as error.
            Row row{name.substr(0, slash), std::stoi(name.substr(slash + 1)), -1, -1};
            if (!run.error_occurred && run.counters.count("seconds")) {
                row.seconds = run.counters.at("seconds").value;
                row.baseline = run.counters.at("baseline_seconds").value;
            } else {
                std::fprintf(stderr, "gav_gui_bench: %s: %s\n", name.c_str(),
                             run.error_message.c_str());
            }
            m_rows.push_back(row);
        }
    }
    void Finalize() override {
        std::printf("operation\tplayers\tseconds\tbaseline_seconds\tratio\n");
        for (const Row& r : m_rows) {
            if (r.seconds < 0) {
                std::printf("%s\t%d\terror\terror\t-\n", r.name.c_str(), r.players);
                continue;
            }
            std::printf("%s\t%d\t%.4f\t%.4f\t%.2f\n", r.name.c_str(), r.players, r.seconds,
                        r.baseline, r.seconds / r.baseline);
        }
        std::fflush(stdout);
    }

  private:
    struct Row {
        std::string name;
        int players;
        double seconds, baseline;
    };
    std::vector<Row> m_rows;
};

}  // namespace

// The platform is chosen when QApplication is constructed, so the variable must be set before
// that. A value already set is kept.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> sizes{1000, 10000};
    // What is left for Google Benchmark, with the program name still first, as Initialize expects.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string list;
        if (arg == "--players" && i + 1 < argc)
            list = argv[++i];
        else if (arg.rfind("--players=", 0) == 0)
            list = arg.substr(std::strlen("--players="));
        else {
            args.push_back(argv[i]);
            continue;
        }
        // A list replaces the default sizes, and a later --players replaces an earlier one.
        sizes.clear();
        // Sizes below 10 are raised to 10. Text that is no number counts as 0 and so becomes 10
        // too.
        for (const QString& n : QString::fromStdString(list).split(QLatin1Char(',')))
            sizes.push_back(std::max(10, n.toInt()));
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    // Deleted with its contents when main returns. Season files in a GAV_BENCH_DIR folder outside
    // it stay and spare the next run their building.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/gav_gui_bench-XXXXXX"));
    g_root = qEnvironmentVariable("GAV_BENCH_DIR", dir.path());
    QDir().mkpath(g_root);
    SetPrompts(&g_prompts);
    for (const int n : sizes) {
        const struct {
            const char* name;
            State state;
            Entry entry;
        } ops[] = {
            {"correct_week_window", State::LockWeekLocked, {true, Scenario::kLockWeek}},
            {"recorrect_week5_window", State::SeasonFinished, {false, Scenario::kRecorrectWeek}}};
        for (const auto& op : ops) {
            // The lambda captures copies, since ops and n are gone by the time the benchmarks run.
            // The iteration counts, 11 up to 1000 players and 7 above, are odd, so each median is
            // a time really measured.
            benchmark::RegisterBenchmark((std::string(op.name) + "/" + std::to_string(n)).c_str(),
                                         [n, state = op.state, entry = op.entry](
                                             benchmark::State& s) { measure(s, n, state, entry); })
                ->UseManualTime()
                ->Iterations(n <= 1000 ? 11 : 7)
                ->Unit(benchmark::kMillisecond);
        }
    }
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
