// The measured operations and their raw baselines.
//
// Every operation starts from a fresh copy of its scenario pool (or, for the ones that only read,
// from fresh in-memory lists) and only the operation itself is timed. Each baseline does, with
// plain prepared statements in one transaction on a copy of the same pool, the reads and writes
// of the same rows as its operation (a report also writes its bytes to a file the safe way): the
// cost of the rows themselves. On the pool file it is raw
// sqlite3, on the server raw libpq. The two run in turns within one benchmark, so that both meet
// the same load.

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Bench.h"
#include "Server.h"
#include "admin/CorrectionForm.h"
#include "admin/LockWeek.h"
#include "admin/SheetForm.h"
#include "app/WeekData.h"
#include "base/GavError.h"
#include "engine/WeekRanking.h"
#include "model/Pool.h"
#include "reports/ListReports.h"
#include "reports/RankForm.h"
#include "reports/RecordingPrinter.h"
#include "reports/TextReport.h"

#ifdef GAV_BENCH_GUI
#include "ui/FRank.h"
#include "ui/TabList.h"
#endif

namespace Bench {

namespace {

using Scenario::SheetRow;
using Scenario::State;
using Scenario::YearSheetRow;

// One iteration of an operation: sets up (untimed), times the operation and checks it; gives its
// seconds, or nothing once it has ended the benchmark with an error. `first` is set on the first
// iteration, which checks the result more closely.
using Step = std::function<std::optional<double>(bool first)>;
// One iteration of the baseline: gives its seconds.
using BaselineStep = std::function<double()>;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs the operation and its baseline side by side, one of each per iteration (in turns, the
// baseline first and then the operation first), so that both meet the same load of a shared
// machine. The medians go to the counters "seconds" and "baseline_seconds": other work shows up
// as single slow iterations, which the median leaves out. An exception ends the benchmark with
// its text.
void measure(benchmark::State& state, const Step& op, const BaselineStep& baseline) {
    try {
        Quiet().clear();
        std::vector<double> ops, baselines;
        for (auto _ : state) {
            const bool baselineFirst = ops.size() % 2 == 0;
            if (baselineFirst)
                baselines.push_back(baseline());
            const std::optional<double> seconds = op(ops.empty());
            if (!seconds)
                return;
            if (!baselineFirst)
                baselines.push_back(baseline());
            ops.push_back(*seconds);
            state.SetIterationTime(*seconds);
        }
        if (!ops.empty()) {
            state.counters["seconds"] = median(ops);
            state.counters["baseline_seconds"] = median(baselines);
        }
    } catch (const GavError& e) {
        state.SkipWithError(
            ("error " + std::to_string(e.number()) + ": " + e.description().toStdString()).c_str());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

qint64 countOf(Pool& pool, const QString& sql) {
    CRecordset rs = pool.Database.OpenRecordset(sql);
    return rs.Eof() ? -1 : rs.Value(0).toLongLong();
}

bool expect(benchmark::State& state, qint64 got, qint64 wanted, const char* what) {
    if (got == wanted)
        return true;
    state.SkipWithError(
        (std::string(what) + ": " + std::to_string(got) + " instead of " + std::to_string(wanted))
            .c_str());
    return false;
}

CWeek& weekOf(Pool& pool, int weekId) {
    const CWeekList::Ptr week = pool.WeekList.ItemById(weekId);
    if (!week)
        throw std::runtime_error("week missing");
    return *week;
}

// ---------------------------------------------------------------------------------------------
// Raw SQLite

// Loads the schema, as the program's open connection already has, before the clock starts.
const char* const kWarmUp = "SELECT count(*) FROM sqlite_master";

const char* const kUpdateSheet =
    "UPDATE Sheet SET Picks = ?3, CRatings = ?4, TouchedBase = ?5, TieBreakerPoints = ?6, "
    "TieBreakerDiff = ?7, Rank = ?8, RatingPoints = ?9, CorrectCount = ?10, "
    "WrongCount = ?11, ChancesAre = ?12 WHERE PlayerId = ?1 AND WeekId = ?2";
const char* const kInsertSheet =
    "INSERT INTO Sheet (PlayerId, WeekId, Picks, CRatings, TouchedBase, TieBreakerPoints, "
    "TieBreakerDiff, Rank, RatingPoints, CorrectCount, WrongCount, ChancesAre) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)";
const char* const kUpdateYear =
    "UPDATE YearSheet SET TieBreakerDiff = ?3, Rank = ?4, Account = ?5, RatingPoints = ?6, "
    "CorrectCount = ?7, WrongCount = ?8, WeeksPlayed = ?9 WHERE PlayerId = ?1 AND WeekId = ?2";
const char* const kInsertYear =
    "INSERT INTO YearSheet (PlayerId, WeekId, TieBreakerDiff, Rank, Account, RatingPoints, "
    "CorrectCount, WrongCount, WeeksPlayed) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";

// The server's spelling of a statement: ?N becomes $N, and each bare ? the next $N.
QByteArray serverSql(const char* sql) {
    QByteArray out;
    int next = 0;
    for (const char* c = sql; *c; ++c) {
        if (*c != '?') {
            out += *c;
            continue;
        }
        out += '$';
        if (c[1] >= '0' && c[1] <= '9')
            continue;
        out += QByteArray::number(++next);
    }
    return out;
}

std::vector<Server::Raw::Value> sheetValues(const SheetRow& s) {
    return {qint64{s.playerId},
            qint64{s.weekId},
            s.picks,
            s.ratings,
            qint64{s.touchedBase},
            qint64{s.tieBreakerPoints},
            qint64{s.tieBreakerDiff},
            qint64{s.rank},
            qint64{s.ratingPoints},
            qint64{s.correct},
            qint64{s.wrong},
            s.chancesAre};
}

std::vector<Server::Raw::Value> yearSheetValues(const YearSheetRow& y) {
    return {qint64{y.playerId}, qint64{y.weekId}, qint64{y.tieBreakerDiff},
            qint64{y.rank},     y.account,        qint64{y.ratingPoints},
            qint64{y.correct},  qint64{y.wrong},  qint64{y.weeksPlayed}};
}

// What a writing operation's baseline does in one transaction: reads the rows the operation has
// to read (every column of every row of each query, its week bound to the parameter when it has
// one), then writes the rows the operation writes.
using Queries = std::vector<std::pair<const char*, int>>;
struct Writes {
    std::vector<SheetRow> sheetUpdates, sheetInserts;
    std::vector<YearSheetRow> yearUpdates, yearInserts;
    Queries reads;
};

// The same on the server through raw libpq, into the database of that name: the reads, then
// every row sent in one pipeline.
double rawServerWrite(const QString& database, const Writes& w) {
    // Prepared before the clock starts, as the file's baseline has its schema loaded: only the
    // rows are timed.
    Server::Raw db(database);
    const int updateSheet = db.prepare(serverSql(kUpdateSheet).constData());
    const int insertSheet = db.prepare(serverSql(kInsertSheet).constData());
    const int updateYear = db.prepare(serverSql(kUpdateYear).constData());
    const int insertYear = db.prepare(serverSql(kInsertYear).constData());
    std::vector<std::pair<int, std::vector<Server::Raw::Value>>> reads;
    for (const auto& [sql, weekId] : w.reads) {
        const QByteArray text = serverSql(sql);
        reads.emplace_back(db.prepare(text.constData()), std::vector<Server::Raw::Value>());
        if (text.contains("$1"))
            reads.back().second.push_back(qint64{weekId});
    }
    const Stopwatch watch;
    db.exec("BEGIN");
    qint64 checksum = 0;
    for (const auto& [st, values] : reads)
        checksum += db.read(st, values);
    benchmark::DoNotOptimize(checksum);
    // Every row in one pipeline: one round trip for the lot, not one a row.
    db.beginPipeline();
    for (const SheetRow& s : w.sheetUpdates)
        db.send(updateSheet, sheetValues(s));
    for (const SheetRow& s : w.sheetInserts)
        db.send(insertSheet, sheetValues(s));
    for (const YearSheetRow& y : w.yearUpdates)
        db.send(updateYear, yearSheetValues(y));
    for (const YearSheetRow& y : w.yearInserts)
        db.send(insertYear, yearSheetValues(y));
    db.endPipeline();
    db.exec("COMMIT");
    return watch.seconds();
}

// Reads every column of every row of the queries on the server, through raw libpq. Warm: the
// queries prepared and run once before the clock starts, as the program's open pool has run them
// before, so that the timed run reads the rows on a warm connection; cold: prepared and run once
// on a new connection, as a pool that has just been opened does.
double rawServerRead(const QString& database, const Queries& queries, bool warm) {
    Server::Raw db(database);
    std::optional<Stopwatch> watch;
    if (!warm)
        watch.emplace();
    std::vector<std::pair<int, std::vector<Server::Raw::Value>>> prepared;
    for (const auto& [sql, weekId] : queries) {
        const QByteArray text = serverSql(sql);
        std::vector<Server::Raw::Value> values;
        if (text.contains("$1"))
            values.push_back(qint64{weekId});
        prepared.emplace_back(db.prepare(text.constData()), values);
        if (warm)
            db.read(prepared.back().first, values);
    }
    if (!warm) {
        qint64 checksum = 0;
        for (const auto& [st, values] : prepared)
            checksum += db.read(st, values);
        benchmark::DoNotOptimize(checksum);
        return watch->seconds();
    }
    watch.emplace();
    qint64 checksum = 0;
    for (const auto& [st, values] : prepared)
        checksum += db.read(st, values);
    benchmark::DoNotOptimize(checksum);
    return watch->seconds();
}

// Reads every column of every row of a query (its week bound to parameter 1 when it has one);
// gives a checksum of the cells.
qint64 readRows(Scenario::Db& db, const char* sql, int weekId) {
    sqlite3_stmt* st = db.prepare(sql);
    if (sqlite3_bind_parameter_count(st) > 0)
        sqlite3_bind_int(st, 1, weekId);
    qint64 checksum = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(st);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER:
                    checksum += sqlite3_column_int64(st, c);
                    break;
                case SQLITE_FLOAT:
                    checksum += static_cast<qint64>(sqlite3_column_double(st, c));
                    break;
                case SQLITE_TEXT:
                    checksum += sqlite3_column_bytes(st, c) + *sqlite3_column_text(st, c);
                    break;
                default:
                    break;
            }
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db.handle()));
    return checksum;
}

// Reads every row of the queries (readRows); gives the seconds it took.
double rawRead(const QString& path, const Queries& queries) {
    Scenario::Db db(path);
    db.exec(kWarmUp);
    const Stopwatch watch;
    qint64 checksum = 0;
    for (const auto& [sql, weekId] : queries)
        checksum += readRows(db, sql, weekId);
    benchmark::DoNotOptimize(checksum);
    return watch.seconds();
}

// Reads and writes the rows in one transaction with prepared statements; gives the seconds it
// took.
double rawWrite(const QString& path, const Writes& w) {
    Scenario::Db db(path);
    sqlite3* h = db.handle();
    db.exec(kWarmUp);
    const Stopwatch watch;
    db.exec("BEGIN IMMEDIATE");
    qint64 checksum = 0;
    for (const auto& [sql, weekId] : w.reads)
        checksum += readRows(db, sql, weekId);
    benchmark::DoNotOptimize(checksum);
    sqlite3_stmt* updateSheet = db.prepare(kUpdateSheet);
    sqlite3_stmt* insertSheet = db.prepare(kInsertSheet);
    sqlite3_stmt* updateYear = db.prepare(kUpdateYear);
    sqlite3_stmt* insertYear = db.prepare(kInsertYear);
    for (const SheetRow& s : w.sheetUpdates) {
        Scenario::BindSheet(updateSheet, s);
        Scenario::StepDone(h, updateSheet);
    }
    for (const SheetRow& s : w.sheetInserts) {
        Scenario::BindSheet(insertSheet, s);
        Scenario::StepDone(h, insertSheet);
    }
    for (const YearSheetRow& y : w.yearUpdates) {
        Scenario::BindYearSheet(updateYear, y);
        Scenario::StepDone(h, updateYear);
    }
    for (const YearSheetRow& y : w.yearInserts) {
        Scenario::BindYearSheet(insertYear, y);
        Scenario::StepDone(h, insertYear);
    }
    for (sqlite3_stmt* st : {updateSheet, insertSheet, updateYear, insertYear})
        sqlite3_finalize(st);
    db.exec("COMMIT");
    return watch.seconds();
}

const char* const kSheetsOfWeek =
    "SELECT PlayerId, WeekId, Picks, CRatings, TouchedBase, TieBreakerPoints, TieBreakerDiff, "
    "Rank, RatingPoints, CorrectCount, WrongCount, ChancesAre FROM Sheet WHERE WeekId = ? "
    "ORDER BY Rank, PlayerId";
// A week's results as the yearly totals read them (the picks left out).
const char* const kResultsOfWeek =
    "SELECT PlayerId, TieBreakerDiff, Rank, RatingPoints, CorrectCount, WrongCount FROM Sheet "
    "WHERE WeekId = ?";
const char* const kYearSheetsOfWeek =
    "SELECT PlayerId, WeekId, TieBreakerDiff, Rank, Account, RatingPoints, CorrectCount, "
    "WrongCount, WeeksPlayed FROM YearSheet WHERE WeekId = ? ORDER BY PlayerId";

std::vector<SheetRow> randomSheets(int players, int weekId, bool quikPik, bool others) {
    std::mt19937 gen(static_cast<unsigned>(99 + weekId));
    std::vector<SheetRow> rows;
    for (int p = 1; p <= players; ++p) {
        const bool isQuikPik = p % Scenario::kQuikPikEvery == 0;
        if ((isQuikPik && quikPik) || (!isQuikPik && others)) {
            SheetRow s = Scenario::RandomSheet(p, weekId, gen);
            s.rank = p;
            s.correct = 9;
            s.wrong = 5;
            s.ratingPoints = 70;
            s.tieBreakerDiff = 7;
            rows.push_back(std::move(s));
        }
    }
    return rows;
}

std::vector<YearSheetRow> yearSheets(int players, int firstWeek, int lastWeek) {
    std::vector<YearSheetRow> rows;
    for (int w = firstWeek; w <= lastWeek; ++w)
        for (int p = 1; p <= players; ++p)
            rows.push_back({p, w, 40, p, 12.5, 500, 80, 40, w - 4});
    return rows;
}

// A baseline that reads and writes rows (made once, outside the clock) in a fresh copy of a
// scenario pool.
BaselineStep writeBaseline(int players, State scenario, const std::function<Writes()>& writes) {
    auto made = std::make_shared<Writes>(writes());
    return [=] {
        const QString pool = Workspace::instance().freshPool(players, scenario);
        return OnServer() ? rawServerWrite(pool, *made) : rawWrite(Pool::PoolFilePath(pool), *made);
    };
}

// warm: on the server, the queries have run on the connection before (see rawServerRead).
BaselineStep readBaseline(int players, State scenario, Queries queries, bool warm = true) {
    return [=] {
        const QString pool = Workspace::instance().scenarioPool(players, scenario);
        return OnServer() ? rawServerRead(pool, queries, warm) : rawRead(pool, queries);
    };
}

// Writes bytes as a report's whole file the safe way, raw: into a file beside the target, every
// write checked, flushed to disk, renamed over the target, the folder flushed. Gives the seconds.
double rawSafeWrite(const QString& target, const QByteArray& bytes) {
    const Stopwatch watch;
    const QByteArray path = QFile::encodeName(target);
    const QByteArray temporary = path + ".new";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create the baseline's report file");
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0) {
            ::close(fd);
            throw std::runtime_error("cannot write the baseline's report file");
        }
        done += n;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0 ||
        ::rename(temporary.constData(), path.constData()) != 0)
        throw std::runtime_error("cannot write the baseline's report file");
    const int dir = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return watch.seconds();
}

// A report's baseline: the rows it reads, read raw, and then the report's own bytes (made once,
// outside the clock, by `bytes`) written to a file of that name the safe way, raw.
BaselineStep reportBaseline(int players, Queries queries, const QString& fileName,
                            std::function<QByteArray()> bytes) {
    auto made = std::make_shared<std::optional<QByteArray>>();
    BaselineStep read = readBaseline(players, State::SeasonFinished, std::move(queries));
    return [=] {
        if (!*made)
            *made = bytes();
        return read() + rawSafeWrite(Workspace::instance().scratchFile(fileName), **made);
    };
}

// ---------------------------------------------------------------------------------------------
// Operations

// The result of a step that checked what it did: its seconds, or nothing after an error.
std::optional<double> checked(bool ok, double seconds) {
    return ok ? std::optional<double>(seconds) : std::nullopt;
}

Step lockWeek(benchmark::State& state, int players) {
    return [&state, players](bool first) -> std::optional<double> {
        auto pool = OpenPool(Workspace::instance().freshPool(players, State::LockWeekOpen));
        CWeek& week = weekOf(*pool, Scenario::LockWeek());
        CLockWeek lock(*pool);
        if (!Check(state, lock.Load(week), "CLockWeek::Load"))
            return std::nullopt;
        const Stopwatch watch;
        const bool locked = lock.Lock().done();
        const double seconds = watch.seconds();
        if (!Check(state, locked, "CLockWeek::Lock"))
            return std::nullopt;
        return checked(!first || expect(state,
                                        countOf(*pool, QStringLiteral("select count(*) from Sheet "
                                                                      "where WeekId = %1")
                                                           .arg(Scenario::LockWeek())),
                                        players, "sheets after the lock"),
                       seconds);
    };
}

// Enters the scenario's scores of every game of the week in the correction window.
void enterScores(CCorrectionForm& form, int weekId) {
    const Scenario::WeekResult r = Scenario::ResultOf(weekId);
    for (const Scenario::Game& g : Scenario::Games()[static_cast<size_t>(weekId)]) {
        form.SetScore(g.gameId, CCorrectionForm::Side::Away,
                      QString::number(r.awayScore[static_cast<size_t>(g.gameId)]));
        form.SetScore(g.gameId, CCorrectionForm::Side::Home,
                      QString::number(r.homeScore[static_cast<size_t>(g.gameId)]));
        form.LeaveScore(g.gameId);
    }
}

Step correctWeek(benchmark::State& state, int players) {
    return [&state, players](bool first) -> std::optional<double> {
        auto pool = OpenPool(Workspace::instance().freshPool(players, State::LockWeekLocked));
        CWeek& week = weekOf(*pool, Scenario::LockWeek());
        CCorrectionForm form(*pool);
        if (!Check(state, form.Load(week), "CCorrectionForm::Load"))
            return std::nullopt;
        enterScores(form, Scenario::LockWeek());
        const Stopwatch watch;
        const bool corrected = form.CorrectWeek().done();
        const double seconds = watch.seconds();
        if (!Check(state, corrected, "CCorrectionForm::CorrectWeek"))
            return std::nullopt;
        return checked(
            !first || expect(state,
                             countOf(*pool, QStringLiteral("select count(*) from YearSheet where "
                                                           "WeekId = %1 and WeeksPlayed > 0")
                                                .arg(Scenario::LockWeek())),
                             players, "year sheets after the correction"),
            seconds);
    };
}

Step recorrectWeek(benchmark::State& state, int players) {
    return [&state, players](bool first) -> std::optional<double> {
        auto pool = OpenPool(Workspace::instance().freshPool(players, State::SeasonFinished));
        CWeek& week = weekOf(*pool, Scenario::kRecorrectWeek);
        CCorrectionForm form(*pool);
        if (!Check(state, form.Load(week), "CCorrectionForm::Load"))
            return std::nullopt;
        // The manager changes the result of the first game.
        form.ClickTeam(
            1, form.row(1).AwayMarked ? CCorrectionForm::Side::Home : CCorrectionForm::Side::Away);
        const Stopwatch watch;
        const bool corrected = form.CorrectWeek().done();
        const double seconds = watch.seconds();
        if (!Check(state, corrected, "CCorrectionForm::CorrectWeek"))
            return std::nullopt;
        return checked(
            !first ||
                expect(state, countOf(*pool, QStringLiteral("select count(*) from YearWinner")) > 0,
                       true, "year winners after the correction"),
            seconds);
    };
}

// The pool of the finished season, for the operations that only read it: opened once per
// benchmark, on its own copy of the scenario file.
class ReadPool {
  public:
    explicit ReadPool(int players) : m_players(players) {}
    Pool& get() {
        if (!m_pool)
            m_pool = OpenPool(Workspace::instance().freshPool(m_players, State::SeasonFinished));
        return *m_pool;
    }

  private:
    int m_players;
    std::unique_ptr<Pool> m_pool;
};

Step loadSortSheets(benchmark::State& state, int players) {
    auto shared = std::make_shared<ReadPool>(players);
    return [&state, players, shared](bool first) -> std::optional<double> {
        Pool& pool = shared->get();
        CWeek& week = weekOf(pool, Scenario::LockWeek());
        week.m_SheetList = CSheetList();
        week.m_SheetList.Rows(week.GameRows());
        const Stopwatch watch;
        const bool fetched = ShownOnError(
            [&] { week.m_SheetList.Fetch(pool.Database, week.WeekId(), week.WeekStatus()); });
        Sort(week.m_SheetList, 1, week.m_SheetList.count(), {SheetField::Rank}, &pool.PlayerList);
        const double seconds = watch.seconds();
        if (!Check(state, fetched, "CSheetList::Fetch"))
            return std::nullopt;
        return checked(!first || expect(state, week.m_SheetList.count(), players, "sheets loaded"),
                       seconds);
    };
}

// A text report to a scratch file, with the printer side a report call takes.
// Without a name the report stays in memory.
struct ReportFile {
    ReportFile() = default;
    explicit ReportFile(const QString& name) { file.open(Workspace::instance().scratchFile(name)); }
    RecordingPrinter printer;
    ReportState state;
    ReportOutput out{printer, state};
    TextReport file;
};

// The All Picks report of week 10 as the Reports window runs it (it reloads the week's sheets
// and sorts them by name), to `file`.
bool runAllPicks(Pool& pool, ReportFile& report) {
    CWeek& week = weekOf(pool, Scenario::LockWeek());
    week.m_SheetList = CSheetList();
    week.m_SheetList.Rows(week.GameRows());
    return AllPicksReport(report.out, ReportInputs::Of(pool), week, &report.file, 1);
}

// The ranking report of week 10 as the Reports window prepares it: the week's sheets and year
// sheets fetched, the sheets in weekly rank order, the report to `file`.
bool runRanking(Pool& pool, ReportFile& report) {
    CWeek& week = weekOf(pool, Scenario::LockWeek());
    week.m_SheetList = CSheetList();
    week.m_SheetList.Rows(week.GameRows());
    week.m_YearSheetList = CYearSheetList();
    const bool fetched = ShownOnError([&] {
        week.m_SheetList.Fetch(pool.Database, week.WeekId(), week.WeekStatus());
        week.m_YearSheetList.Fetch(pool.Database, week.WeekId(), week.WeekStatus());
    });
    Sort(week.m_SheetList, 1, week.m_SheetList.count(), {SheetField::Rank}, &pool.PlayerList);
    return fetched && RankReport(report.out, ReportInputs::Of(pool), week, &report.file, 1);
}

using ReportRun = bool (*)(Pool&, ReportFile&);

// A report to a scratch file of that name, timed.
Step reportStep(benchmark::State& state, int players, std::shared_ptr<ReadPool> shared,
                ReportRun run, const char* what, const QString& fileName) {
    return [&state, players, shared, run, what, fileName](bool first) -> std::optional<double> {
        Pool& pool = shared->get();
        CWeek& week = weekOf(pool, Scenario::LockWeek());
        if (!Check(state, EnsureWeekGames(pool, week), "EnsureWeekGames"))
            return std::nullopt;
        ReportFile report(fileName);
        const Stopwatch watch;
        const bool written = run(pool, report);
        const double seconds = watch.seconds();
        if (!Check(state, written, what))
            return std::nullopt;
        return checked(
            !first || expect(state, week.m_SheetList.count(), players, "sheets reported"), seconds);
    };
}

// The bytes of the report, made in memory, for its baseline to write.
std::function<QByteArray()> reportBytes(std::shared_ptr<ReadPool> shared, ReportRun run) {
    return [shared, run] {
        Pool& pool = shared->get();
        ReportFile report;
        if (!EnsureWeekGames(pool, weekOf(pool, Scenario::LockWeek())) || !run(pool, report))
            throw std::runtime_error("the report for the baseline failed");
        return report.file.data();
    };
}

// The ranking windows' rows as they open on week 10: the week's sheets (or year sheets) read,
// sorted by rank and made into the list's rows and totals.
Step rankWindowRows(benchmark::State& state, int players, CRankForm::Kind kind) {
    auto shared = std::make_shared<ReadPool>(players);
    return [&state, players, shared, kind](bool first) -> std::optional<double> {
        Pool& pool = shared->get();
        CWeek& week = weekOf(pool, Scenario::LockWeek());
        week.m_SheetList = CSheetList();
        week.m_SheetList.Rows(week.GameRows());
        week.m_YearSheetList = CYearSheetList();
        CRankForm form(kind, pool);
        const Stopwatch watch;
        form.Load(week, 30);
        const double seconds = watch.seconds();
        if (!Check(state, form.TotalPlayers() > 0, "CRankForm::Load"))
            return std::nullopt;
        return checked(!first || expect(state, form.TotalPlayers(), players, "ranking rows"),
                       seconds);
    };
}

#ifdef GAV_BENCH_GUI
// The weekly ranking window filled on week 10 and painted once, on the offscreen platform: the
// rows built, put into the list, its tab stops set and the visible rows drawn. The window is made
// before the clock starts.
Step rankWindowFill(benchmark::State& state, int players) {
    auto shared = std::make_shared<ReadPool>(players);
    return [&state, players, shared](bool first) -> std::optional<double> {
        Pool& pool = shared->get();
        CWeek& week = weekOf(pool, Scenario::LockWeek());
        week.m_SheetList = CSheetList();
        week.m_SheetList.Rows(week.GameRows());
        ReportState reports;
        FRank window(pool, reports);
        const Stopwatch watch;
        window.LoadRankWindow(week);
        const QPixmap painted = window.grab();
        const double seconds = watch.seconds();
        benchmark::DoNotOptimize(painted.cacheKey());
        const auto* list = window.findChild<TabList*>(QStringLiteral("lstRank"));
        if (!Check(state, list && list->count() > 0, "FRank::LoadRankWindow"))
            return std::nullopt;
        return checked(!first || expect(state, list->count(), players, "rows in the list"),
                       seconds);
    };
}
#endif

Step openPool(benchmark::State& state, int players) {
    return [&state, players](bool first) -> std::optional<double> {
        const QString location = Workspace::instance().freshPool(players, State::SeasonFinished);
        Pool pool;
        OpenDatabase(pool, location);
        const Stopwatch watch;
        const bool loaded = ShownOnError([&] { pool.Load(); });
        const double seconds = watch.seconds();
        if (!Check(state, loaded, "Pool::Load"))
            return std::nullopt;
        return checked(!first || expect(state, pool.PlayerList.count(), players, "players loaded"),
                       seconds);
    };
}

// The pick sheet switching from week 9 (finished) to week 10 (open) with the picked percentages
// shown, through its form state (the window's fill of its widgets is not part of it): the week's
// games and NFL standings, the percentages of every game, the sheet count and the player's sheet.
Step switchWeek(benchmark::State& state, int players) {
    return [&state, players](bool first) -> std::optional<double> {
        auto pool = OpenPool(Workspace::instance().freshPool(players, State::LockWeekOpen));
        pool->Rules.DisplayPercentage(true);
        CSheetForm form(*pool);
        form.LoadWindow(Scenario::LockWeek() - 1, Scenario::kManagerId);
        if (!Check(state, form.ShownWeekId() == Scenario::LockWeek() - 1, "LoadWindow"))
            return std::nullopt;
        const Stopwatch watch;
        form.SelectWeek(Scenario::LockWeek());
        const double seconds = watch.seconds();
        if (!Check(state, form.ShownWeekId() == Scenario::LockWeek(), "SelectWeek"))
            return std::nullopt;
        // Every player but the quick-pick players has saved a sheet.
        const int sheets = players - players / Scenario::kQuikPikEvery;
        return checked(!first || (expect(state, form.SheetCount().toInt(), sheets, "sheet count") &&
                                  expect(state, form.row(1).PercentVisible, true, "percentages")),
                       seconds);
    };
}

}  // namespace

std::vector<Operation> Operations() {
    using Scenario::kRecorrectWeek;
    return {
        {"lock_week",
         [](benchmark::State& s, int n) {
             // The week's sheets read, the quick-pick players' sheets added (the saved sheets
             // are complete and stay as they are).
             measure(s, lockWeek(s, n), writeBaseline(n, State::LockWeekOpen, [n] {
                         return Writes{{},
                                       randomSheets(n, Scenario::LockWeek(), true, false),
                                       {},
                                       {},
                                       {{kSheetsOfWeek, Scenario::LockWeek()}}};
                     }));
         }},
        {"correct_week",
         [](benchmark::State& s, int n) {
             // The week's sheets and the year before it read; every sheet of the week written
             // again, a year sheet added per player.
             measure(s, correctWeek(s, n), writeBaseline(n, State::LockWeekLocked, [n] {
                         return Writes{randomSheets(n, Scenario::LockWeek(), true, true),
                                       {},
                                       {},
                                       yearSheets(n, Scenario::LockWeek(), Scenario::LockWeek()),
                                       {{kSheetsOfWeek, Scenario::LockWeek()},
                                        {kYearSheetsOfWeek, Scenario::LockWeek() - 1}}};
                     }));
         }},
        {"recorrect_week5",
         [](benchmark::State& s, int n) {
             // Week 5's sheets, the year before it and the later weeks' results read; week 5's
             // sheets and the year sheets of weeks 5 to 21 written again.
             measure(s, recorrectWeek(s, n), writeBaseline(n, State::SeasonFinished, [n] {
                         Queries reads{{kSheetsOfWeek, kRecorrectWeek},
                                       {kYearSheetsOfWeek, kRecorrectWeek - 1}};
                         for (int w = kRecorrectWeek + 1; w <= kWeekCount; ++w)
                             reads.emplace_back(kResultsOfWeek, w);
                         return Writes{randomSheets(n, kRecorrectWeek, true, true),
                                       {},
                                       yearSheets(n, kRecorrectWeek, kWeekCount),
                                       {},
                                       reads};
                     }));
         }},
        {"load_sort_sheets",
         [](benchmark::State& s, int n) {
             measure(
                 s, loadSortSheets(s, n),
                 readBaseline(n, State::SeasonFinished, {{kSheetsOfWeek, Scenario::LockWeek()}}));
         }},
        {"all_picks_report",
         [](benchmark::State& s, int n) {
             auto pool = std::make_shared<ReadPool>(n);
             measure(
                 s,
                 reportStep(s, n, pool, runAllPicks, "AllPicksReport",
                            QStringLiteral("ALLPIX.TXT")),
                 reportBaseline(n, {{kSheetsOfWeek, Scenario::LockWeek()}},
                                QStringLiteral("ALLPIX-raw.TXT"), reportBytes(pool, runAllPicks)));
         }},
        {"ranking_report",
         [](benchmark::State& s, int n) {
             auto pool = std::make_shared<ReadPool>(n);
             measure(s,
                     reportStep(s, n, pool, runRanking, "RankReport", QStringLiteral("RANK.TXT")),
                     reportBaseline(n,
                                    {{kSheetsOfWeek, Scenario::LockWeek()},
                                     {kYearSheetsOfWeek, Scenario::LockWeek()}},
                                    QStringLiteral("RANK-raw.TXT"), reportBytes(pool, runRanking)));
         }},
        {"rank_window_rows",
         [](benchmark::State& s, int n) {
             measure(s, rankWindowRows(s, n, CRankForm::Kind::Weekly),
                     readBaseline(n, State::SeasonFinished,
                                  {{kSheetsOfWeek, Scenario::LockWeek()},
                                   {kYearSheetsOfWeek, Scenario::LockWeek()}}));
         }},
        {"year_rank_window_rows",
         [](benchmark::State& s, int n) {
             measure(s, rankWindowRows(s, n, CRankForm::Kind::Yearly),
                     readBaseline(n, State::SeasonFinished,
                                  {{kSheetsOfWeek, Scenario::LockWeek()},
                                   {kYearSheetsOfWeek, Scenario::LockWeek()}}));
         }},
#ifdef GAV_BENCH_GUI
        {"rank_window_fill",
         [](benchmark::State& s, int n) {
             measure(s, rankWindowFill(s, n),
                     readBaseline(n, State::SeasonFinished,
                                  {{kSheetsOfWeek, Scenario::LockWeek()},
                                   {kYearSheetsOfWeek, Scenario::LockWeek()}}));
         }},
#endif
        {"switch_week",
         [](benchmark::State& s, int n) {
             // The week's sheets, games and NFL standings, read once.
             measure(s, switchWeek(s, n),
                     readBaseline(n, State::LockWeekOpen,
                                  {{kSheetsOfWeek, Scenario::LockWeek()},
                                   {"SELECT * FROM Game WHERE WeekId = ? ORDER BY GameId",
                                    Scenario::LockWeek()},
                                   {"SELECT * FROM TeamStandings WHERE WeekId <= ? ORDER BY TeamId",
                                    Scenario::LockWeek()}}));
         }},
        {"open_pool",
         [](benchmark::State& s, int n) {
             // Players, rules, weeks (with their correction sheets) and teams.
             measure(s, openPool(s, n),
                     readBaseline(n, State::SeasonFinished,
                                  {{"SELECT * FROM Player ORDER BY PlayerId", 0},
                                   {"SELECT * FROM Rules", 0},
                                   {"SELECT * FROM Week ORDER BY WeekId", 0},
                                   {"SELECT * FROM CorrectionSheet ORDER BY WeekId", 0},
                                   {"SELECT * FROM Team ORDER BY TeamId", 0}},
                                  false));
         }},
    };
}

}  // namespace Bench
