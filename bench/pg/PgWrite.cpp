// gav_pgbench: writing N sheet rows into a pool on a PostgreSQL server, inside one transaction,
// and reading a week of N sheets back, through raw libpq, through Qt's QPSQL driver and through
// the program's PgConnection, with the pool file (SQLite) alongside the writes for scale. Usage:
//   gav_pgbench [Google Benchmark flags]
// Starts a throw-away cluster in a temporary folder (scripts/pg-cluster) unless GAV_PG_CONNINFO
// names a server database to use (its Sheet table is dropped and created again). The QPSQL
// cases are built only where Qt SQL is installed (GAV_BENCH_QPSQL); the program does not use it.

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#ifdef GAV_BENCH_QPSQL
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#endif
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "store/CDatabase.h"
#include "store/PgConnection.h"
#include "store/PgSchema.h"
#include "support/PgCluster.h"

namespace {

// Set by main before the benchmarks run; they open their own connections from it.
QString g_conninfo;
// The same server database as QPSQL connection options.
QString g_host, g_port, g_user, g_database;

// Fifteen characters U+00FF. Each takes two bytes in UTF-8, so libpq is given 30 bytes for a value
// that reads back as 15 characters.
const QString kPicks = QString(15, QChar(0xFF));

// The order of the columns fixes the order of the types, values, lengths and formats arrays in
// BM_Libpq; a change here has to be made in all four.
const char* const kInsert =
    "INSERT INTO Sheet (PlayerId, WeekId, Picks, CRatings, TouchedBase, TieBreakerPoints, "
    "TieBreakerDiff, Rank, RatingPoints, CorrectCount, WrongCount, ChancesAre) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12)";

// CPU seconds a process has used (user and system), from /proc: the server process's share of
// the work, which the client's CPU time leaves out and which a busy machine does not inflate the
// way it inflates the elapsed time.
double cpuSeconds(int pid) {
    // Without such a file, as on a system without /proc, the result is 0 and so the counter shows
    // no server time.
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = f.readAll();
    // The second field is the command name in parentheses, which may itself hold spaces and
    // parentheses. The split therefore starts behind the last one, skipping the space, and
    // fields[0] is the file's third field. Its 14th and 15th, user and system time, become
    // fields[11] and fields[12].
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    // The times are in clock ticks: at 100 ticks a second, 150 user and 50 system ticks make 2
    // seconds.
    return static_cast<double>(fields[11].toLongLong() + fields[12].toLongLong()) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Adds the server's CPU time of the timed part of each iteration as the counter server_ms.
class ServerCpu {
  public:
    // PostgreSQL serves each connection with a process of its own, so pid must come from the
    // connection under test. Work done through another connection, such as emptySheets, is then
    // not counted.
    explicit ServerCpu(int pid) : m_pid(pid) {}
    // Calls to start and stop must alternate: stop adds what was used since the last start. The
    // readings are whole clock ticks, so a short iteration alone is coarse and the total over many
    // says more.
    void start() { m_start = cpuSeconds(m_pid); }
    void stop() { m_total += cpuSeconds(m_pid) - m_start; }
    void report(benchmark::State& state) const {
        // The library divides the total by the iterations: 0.6 seconds over 3 iterations is
        // reported as 200 ms.
        state.counters["server_ms"] =
            benchmark::Counter(m_total * 1000.0, benchmark::Counter::kAvgIterations);
    }

  private:
    int m_pid;
    double m_start = 0;
    double m_total = 0;
};

// Works through a connection of its own. TRUNCATE needs the table to itself, so it has to run
// while the measured connection has no transaction open on Sheet; the write cases call it before
// they begin theirs.
void emptySheets() {
    PgConnection db;
    db.Open(g_conninfo);
    db.Execute(QStringLiteral("TRUNCATE Sheet"));
}

// The message is copied into the exception, so it stays readable after the connection is closed.
void fail(PGconn* c, const char* what) {
    throw std::runtime_error(std::string(what) + ": " + PQerrorMessage(c));
}

// Takes over the result and frees it on success and failure alike, so callers can pass a libpq
// call directly. It suits statements whose rows are not wanted.
void checked(PGconn* c, PGresult* r, const char* what) {
    // The status is read before the result is freed. The error text that fail() reports belongs to
    // the connection and outlives it. A null result counts as a fatal error in libpq, and clearing
    // it does nothing.
    const ExecStatusType s = PQresultStatus(r);
    PQclear(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        fail(c, what);
}

// Raw libpq: one prepared statement, values bound in binary (whole numbers) and text.
void BM_Libpq(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    PGconn* c = PQconnectdb(g_conninfo.toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK)
        fail(c, "connect");
    // PostgreSQL's type numbers, in $n order: 23 goes with the four-byte integers below, 21 with
    // the two-byte ones and 25 with text. The server decodes a binary value by its declared type,
    // so type and length must agree.
    Oid types[12] = {23, 21, 25, 25, 21, 21, 21, 21, 23, 21, 21, 25};
    checked(c, PQprepare(c, "ins", kInsert, 12, types), "prepare");
    // Kept outside the loop because the values array points into it for each row.
    const QByteArray picks = kPicks.toUtf8();
    ServerCpu server(PQbackendPID(c));
    for (auto _ : state) {
        // Emptying the table is kept out of both measures: the timer is paused, and the server's
        // CPU reading starts only afterwards.
        state.PauseTiming();
        emptySheets();
        state.ResumeTiming();
        server.start();
        checked(c, PQexec(c, "BEGIN"), "begin");
        for (int p = 1; p <= rows; ++p) {
            // Binary parameters travel in network byte order, hence the conversion of each number.
            // The variables must stay alive until PQexecPrepared returns, since the array below
            // holds only their addresses.
            const qint32 player = qToBigEndian<qint32>(p);
            // The rank runs from 1 to 1000 and starts again: row 999 gets 1000, row 1000 gets 1.
            // That keeps it within two bytes for any number of rows.
            const qint16 week = qToBigEndian<qint16>(5), zero = qToBigEndian<qint16>(0),
                         tb = qToBigEndian<qint16>(42), diff = qToBigEndian<qint16>(255),
                         rank = qToBigEndian<qint16>(static_cast<qint16>(p % 1000 + 1)),
                         correct = qToBigEndian<qint16>(9), wrong = qToBigEndian<qint16>(6);
            const qint32 points = qToBigEndian<qint32>(p % 120);
            // The last value is an empty string and not a null pointer, which libpq would send as
            // SQL NULL.
            const char* values[12] = {reinterpret_cast<const char*>(&player),
                                      reinterpret_cast<const char*>(&week),
                                      picks.constData(),
                                      picks.constData(),
                                      reinterpret_cast<const char*>(&zero),
                                      reinterpret_cast<const char*>(&tb),
                                      reinterpret_cast<const char*>(&diff),
                                      reinterpret_cast<const char*>(&rank),
                                      reinterpret_cast<const char*>(&points),
                                      reinterpret_cast<const char*>(&correct),
                                      reinterpret_cast<const char*>(&wrong),
                                      ""};
            // libpq needs the lengths for the binary values; for the text ones it goes by the
            // terminating zero.
            const int lengths[12] = {4,
                                     2,
                                     static_cast<int>(picks.size()),
                                     static_cast<int>(picks.size()),
                                     2,
                                     2,
                                     2,
                                     2,
                                     4,
                                     2,
                                     2,
                                     0};
            // 1 marks a binary value and 0 a text one, and must match how values was filled. The
            // single 0 at the end of the call below asks for results in text.
            const int formats[12] = {1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0};
            // The call waits for the server's answer, so each row costs a round trip.
            checked(c, PQexecPrepared(c, "ins", 12, values, lengths, formats, 0), "insert");
        }
        // The commit belongs to the measured work, in the elapsed time as well as in the server's.
        checked(c, PQexec(c, "COMMIT"), "commit");
        server.stop();
    }
    PQfinish(c);
    server.report(state);
    // Lets the library report rows per second: 3 iterations of 1000 rows count as 3000 items.
    state.SetItemsProcessed(state.iterations() * rows);
}

#ifdef GAV_BENCH_QPSQL
// Qt's PostgreSQL driver: a prepared QSqlQuery with values bound by name.
void BM_Qpsql(benchmark::State& state) {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        state.SkipWithError("Qt's QPSQL driver (libqt6sql6-psql) is not installed");
        return;
    }
    const int rows = static_cast<int>(state.range(0));
    {
        // The connection is registered under a name and must be removed by it at the end. The
        // enclosing block makes sure that db and the queries are gone by then.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("b"));
        db.setHostName(g_host);
        db.setPort(g_port.toInt());
        db.setUserName(g_user);
        db.setDatabaseName(g_database);
        if (!db.open())
            throw std::runtime_error("QPSQL: " + db.lastError().text().toStdString());
        // Asked over the measured connection itself, so the answer is the process that will do the
        // inserts.
        QSqlQuery pid(QStringLiteral("SELECT pg_backend_pid()"), db);
        pid.next();
        ServerCpu server(pid.value(0).toInt());
        QSqlQuery q(db);
        if (!q.prepare(QStringLiteral(
                "INSERT INTO Sheet (PlayerId, WeekId, Picks, CRatings, TouchedBase, "
                "TieBreakerPoints, TieBreakerDiff, Rank, RatingPoints, CorrectCount, WrongCount, "
                "ChancesAre) VALUES (:pPlayerId, :pWeekId, :pPicks, :pRatings, :pTouched, :pTb, "
                ":pDiff, :pRank, :pPoints, :pCorrect, :pWrong, :pChances)")))
            throw std::runtime_error("QPSQL prepare: " + q.lastError().text().toStdString());
        for (auto _ : state) {
            state.PauseTiming();
            emptySheets();
            state.ResumeTiming();
            server.start();
            db.transaction();
            // Binds the same values as the other write cases, so that the times differ by the
            // client library and not by the data.
            for (int p = 1; p <= rows; ++p) {
                q.bindValue(QStringLiteral(":pPlayerId"), p);
                q.bindValue(QStringLiteral(":pWeekId"), 5);
                q.bindValue(QStringLiteral(":pPicks"), kPicks);
                q.bindValue(QStringLiteral(":pRatings"), kPicks);
                q.bindValue(QStringLiteral(":pTouched"), 0);
                q.bindValue(QStringLiteral(":pTb"), 42);
                q.bindValue(QStringLiteral(":pDiff"), 255);
                q.bindValue(QStringLiteral(":pRank"), p % 1000 + 1);
                q.bindValue(QStringLiteral(":pPoints"), p % 120);
                q.bindValue(QStringLiteral(":pCorrect"), 9);
                q.bindValue(QStringLiteral(":pWrong"), 6);
                q.bindValue(QStringLiteral(":pChances"), QStringLiteral(""));
                if (!q.exec())
                    throw std::runtime_error("QPSQL insert: " + q.lastError().text().toStdString());
            }
            if (!db.commit())
                throw std::runtime_error("QPSQL commit: " + db.lastError().text().toStdString());
            server.stop();
        }
        server.report(state);
        // Assigning empty queries releases the old ones while the connection is still open; they
        // must not outlive it.
        q = QSqlQuery();
        pid = QSqlQuery();
        db.close();
    }
    // Outside the block on purpose: Qt warns that a connection is still in use when a QSqlDatabase
    // or query for it exists at removal.
    QSqlDatabase::removeDatabase(QStringLiteral("b"));
    state.SetItemsProcessed(state.iterations() * rows);
}
#endif

// One row's values, under the names kNamedInsert uses without their colon. Player 1000 gets rank 1
// (1000 % 1000 + 1) and 40 points (1000 % 120), as in the libpq and QPSQL cases.
Params sheetParams(int p) {
    return {Param::I32(QStringLiteral("pPlayerId"), p),
            Param::I16(QStringLiteral("pWeekId"), 5),
            Param::T(QStringLiteral("pPicks"), kPicks),
            Param::T(QStringLiteral("pRatings"), kPicks),
            Param::B(QStringLiteral("pTouched"), false),
            Param::I16(QStringLiteral("pTb"), 42),
            Param::I16(QStringLiteral("pDiff"), 255),
            Param::I16(QStringLiteral("pRank"), p % 1000 + 1),
            Param::I32(QStringLiteral("pPoints"), p % 120),
            Param::I16(QStringLiteral("pCorrect"), 9),
            Param::I16(QStringLiteral("pWrong"), 6),
            Param::T(QStringLiteral("pChances"), QStringLiteral(""))};
}

// PgConnection and the pool file are given this same text, so both stores run one statement with
// one set of parameters.
const QString kNamedInsert = QStringLiteral(
    "INSERT INTO Sheet (PlayerId, WeekId, Picks, CRatings, TouchedBase, TieBreakerPoints, "
    "TieBreakerDiff, Rank, RatingPoints, CorrectCount, WrongCount, ChancesAre) VALUES "
    "(:pPlayerId, :pWeekId, :pPicks, :pRatings, :pTouched, :pTb, :pDiff, :pRank, :pPoints, "
    ":pCorrect, :pWrong, :pChances)");

// The program's server connection; range 1 turns the per-statement savepoint on.
void BM_PgConnection(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    PgConnection db;
    db.Open(g_conninfo);
    // Set once before the loop, so it holds for the inserts of each iteration.
    db.SetStatementRollback(state.range(1) != 0);
    ServerCpu server(db.ServerPid());
    for (auto _ : state) {
        state.PauseTiming();
        emptySheets();
        state.ResumeTiming();
        server.start();
        db.BeginTrans();
        // The parameter list is built anew for each row inside the timed part, so its cost is part
        // of the result, here and in the pool file's case.
        for (int p = 1; p <= rows; ++p)
            db.Execute(kNamedInsert, sheetParams(p));
        db.CommitTrans();
        server.stop();
    }
    server.report(state);
    state.SetItemsProcessed(state.iterations() * rows);
}

// The same rows into a pool file, for scale.
void BM_SqliteFile(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    // Declared before the database, so it is destroyed after it and the folder is deleted once the
    // database object is gone.
    QTemporaryDir dir;
    CDatabase db;
    db.Create(dir.filePath(QStringLiteral("GAV.MDB")));
    for (auto _ : state) {
        state.PauseTiming();
        // SQLite has no TRUNCATE statement. The rows are deleted before the transaction begins and
        // with the timer paused.
        db.Execute(QStringLiteral("DELETE FROM Sheet"));
        state.ResumeTiming();
        CTransaction t(db);
        for (int p = 1; p <= rows; ++p)
            db.Execute(kNamedInsert, sheetParams(p));
        t.Commit();
    }
    // There is no server_ms here: SQLite runs inside this process.
    state.SetItemsProcessed(state.iterations() * rows);
}

// ---------------------------------------------------------------------------------------------
// Reading a week's sheets: every column of every row made into the value the program uses (a
// number or a string), as a sheet list's fetch does.

const char* const kWeekSheets =
    "SELECT PlayerId, WeekId, Picks, CRatings, TouchedBase, TieBreakerPoints, TieBreakerDiff, "
    "Rank, RatingPoints, CorrectCount, WrongCount, ChancesAre FROM Sheet WHERE WeekId = $1 "
    "ORDER BY Rank, PlayerId";

// Fills the Sheet table with rows sheets of week 5 (unless it holds them already).
void weekOfSheets(int rows) {
    // Both counts must match: the first alone would let sheets of other weeks stay in the table.
    // Only the numbers are compared, not the contents, so rows left by a write case of the same
    // size are accepted as well.
    PgConnection db;
    db.Open(g_conninfo);
    if (db.Query(QStringLiteral("SELECT count(*) FROM Sheet WHERE WeekId = 5")).Int32(0) == rows &&
        db.Query(QStringLiteral("SELECT count(*) FROM Sheet")).Int32(0) == rows)
        return;
    db.Execute(QStringLiteral("TRUNCATE Sheet"));
    // The server makes the rows itself in one statement, with g as the player's id. Ranks and
    // points follow the same formulas as in the write cases, and pPicks is given once though it
    // fills two columns.
    db.Execute(
        QStringLiteral("INSERT INTO Sheet (PlayerId, WeekId, Picks, CRatings, TouchedBase, "
                       "TieBreakerPoints, TieBreakerDiff, Rank, RatingPoints, CorrectCount, "
                       "WrongCount, ChancesAre) SELECT g, 5, :pPicks, :pPicks, 0, 42, 7, "
                       "g % 1000 + 1, g % 120, 9, 6, '' FROM generate_series(1, :pRows) g"),
        {Param::T(QStringLiteral("pPicks"), kPicks), Param::I32(QStringLiteral("pRows"), rows)});
    // Gives the planner fresh statistics after the refill, so that its plan for the week's query
    // does not rest on the table's former contents.
    db.Execute(QStringLiteral("ANALYZE Sheet"));
}

void BM_ReadLibpq(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    weekOfSheets(rows);
    PGconn* c = PQconnectdb(g_conninfo.toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK)
        fail(c, "connect");
    // The one parameter, the week, is a two-byte integer; the value and length bound in the loop
    // have to match.
    const Oid types[1] = {21};
    checked(c, PQprepare(c, "week", kWeekSheets, 1, types), "prepare");
    ServerCpu server(PQbackendPID(c));
    for (auto _ : state) {
        server.start();
        const qint16 week = qToBigEndian<qint16>(5);
        const char* values[1] = {reinterpret_cast<const char*>(&week)};
        const int lengths[1] = {2}, formats[1] = {1};
        // The whole result is in memory when this returns. Its cells come as text, which is why
        // the numbers are parsed below.
        PGresult* r = PQexecPrepared(c, "week", 1, values, lengths, formats, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            fail(c, "read");
        // Adds up string lengths and numbers. It uses each converted cell, and DoNotOptimize keeps
        // the compiler from dropping the work.
        qint64 sum = 0;
        for (int row = 0; row < PQntuples(r); ++row)
            for (int col = 0; col < PQnfields(r); ++col) {
                const char* v = PQgetvalue(r, row, col);
                // 25 and 1043 are PostgreSQL's text and varchar, which become a QString; the other
                // columns are read as whole numbers.
                if (PQftype(r, col) == 25 || PQftype(r, col) == 1043)
                    sum += QString::fromUtf8(v, PQgetlength(r, row, col)).size();
                else
                    sum += std::strtol(v, nullptr, 10);
            }
        // The cell pointers lead into the result, so it is freed only after the last one is read.
        PQclear(r);
        benchmark::DoNotOptimize(sum);
        server.stop();
    }
    PQfinish(c);
    server.report(state);
    state.SetItemsProcessed(state.iterations() * rows);
}

#ifdef GAV_BENCH_QPSQL
void BM_ReadQpsql(benchmark::State& state) {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        state.SkipWithError("Qt's QPSQL driver (libqt6sql6-psql) is not installed");
        return;
    }
    const int rows = static_cast<int>(state.range(0));
    weekOfSheets(rows);
    {
        // Has its own connection name, so it does not replace the one the write case registers.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("r"));
        db.setHostName(g_host);
        db.setPort(g_port.toInt());
        db.setUserName(g_user);
        db.setDatabaseName(g_database);
        if (!db.open())
            throw std::runtime_error("QPSQL: " + db.lastError().text().toStdString());
        QSqlQuery pid(QStringLiteral("SELECT pg_backend_pid()"), db);
        pid.next();
        ServerCpu server(pid.value(0).toInt());
        QSqlQuery q(db);
        // Has to be set before the query is prepared and run. The rows are read once from first to
        // last, so Qt need not keep them for going back.
        q.setForwardOnly(true);
        // The shared query has libpq's $1; Qt binds by name, so the placeholder is exchanged.
        if (!q.prepare(QString::fromLatin1(kWeekSheets)
                           .replace(QStringLiteral("$1"), QStringLiteral(":pWeekId"))))
            throw std::runtime_error("QPSQL prepare: " + q.lastError().text().toStdString());
        for (auto _ : state) {
            server.start();
            q.bindValue(QStringLiteral(":pWeekId"), 5);
            if (!q.exec())
                throw std::runtime_error("QPSQL read: " + q.lastError().text().toStdString());
            qint64 sum = 0;
            // Taken after exec, when the result's columns are known, and once for all rows.
            const int columns = q.record().count();
            while (q.next())
                for (int col = 0; col < columns; ++col) {
                    const QVariant v = q.value(col);
                    sum += v.typeId() == QMetaType::QString ? v.toString().size() : v.toLongLong();
                }
            benchmark::DoNotOptimize(sum);
            server.stop();
        }
        server.report(state);
        // As in the write case, the queries are released before the close, and the connection is
        // removed after the block.
        q = QSqlQuery();
        pid = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("r"));
    state.SetItemsProcessed(state.iterations() * rows);
}
#endif

// The program's server connection: range 1 set reads row by row (ForEachRow), else the whole
// result (Query).
void BM_ReadPgConnection(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const bool byRow = state.range(1) != 0;
    weekOfSheets(rows);
    PgConnection db;
    db.Open(g_conninfo);
    ServerCpu server(db.ServerPid());
    const QString sql =
        QString::fromLatin1(kWeekSheets).replace(QStringLiteral("$1"), QStringLiteral(":pWeekId"));
    const Params week{Param::I16(QStringLiteral("pWeekId"), 5)};
    // Shared by both ways of reading, so their times differ by how the rows are fetched and not by
    // how the cells are converted.
    auto add = [](const PgRows& r, qint64& sum) {
        for (int col = 0; col < r.FieldCount(); ++col) {
            const QVariant v = r.Value(col);
            sum += v.typeId() == QMetaType::QString ? v.toString().size() : v.toLongLong();
        }
    };
    for (auto _ : state) {
        server.start();
        qint64 sum = 0;
        if (byRow) {
            db.ForEachRow(sql, week, [&](const PgRows& r) { add(r, sum); });
        } else {
            // The result stays in r while the loop steps through it; Eof is tested first, so an
            // empty result adds nothing.
            PgRows r = db.Query(sql, week);
            for (; !r.Eof(); r.MoveNext())
                add(r, sum);
        }
        benchmark::DoNotOptimize(sum);
        server.stop();
    }
    server.report(state);
    state.SetItemsProcessed(state.iterations() * rows);
}

}  // namespace

// Much of the work is done in the server's process, so the client's CPU time would mislead:
// UseRealTime makes the elapsed time decide the number of iterations and the rates, here and in
// the cases below.
BENCHMARK(BM_ReadLibpq)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef GAV_BENCH_QPSQL
BENCHMARK(BM_ReadQpsql)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
// The first number reaches the function as range(0), the rows, and the second as range(1), the way
// of reading.
BENCHMARK(BM_ReadPgConnection)
    ->ArgNames({"rows", "by_row"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Libpq)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef GAV_BENCH_QPSQL
BENCHMARK(BM_Qpsql)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
// Both sizes run without and with the savepoint, so its price per row can be read off at each.
BENCHMARK(BM_PgConnection)
    ->ArgNames({"rows", "savepoint"})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SqliteFile)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Declared outside the try block so that the cluster lives on while the benchmarks run; it is
    // destroyed when main returns.
    std::unique_ptr<PgCluster> cluster;
    g_conninfo = qEnvironmentVariable("GAV_PG_CONNINFO");
    try {
        if (g_conninfo.isEmpty()) {
            QString why;
            // Exit code 2 says that no cluster can be run here, as opposed to 1 for a start or a
            // setup that failed.
            if (!PgCluster::Available(&why)) {
                std::fprintf(stderr, "gav_pgbench: %s\n", qPrintable(why));
                return 2;
            }
            cluster = std::make_unique<PgCluster>();
            if (!cluster->Start(&why)) {
                std::fprintf(stderr, "gav_pgbench: the cluster did not start: %s\n",
                             qPrintable(why));
                return 1;
            }
            // A database has to be created from a connection to another one, so this goes through
            // the cluster's default connection string, and g_conninfo names the new database only
            // afterwards.
            PgConnection admin;
            admin.Open(cluster->ConnInfo());
            admin.Execute(QStringLiteral("CREATE DATABASE gavbench"));
            g_conninfo = cluster->ConnInfo(QStringLiteral("gavbench"));
        }
        PgConnection db;
        db.Open(g_conninfo);
        db.Execute(QStringLiteral("DROP TABLE IF EXISTS Sheet"));
        // Takes the table's definition from the program's own schema. The space after Sheet keeps
        // out tables whose names merely begin with that word.
        db.Execute(PgSchema::Ddl().filter(QStringLiteral("CREATE TABLE Sheet ")).value(0));
        // The inserts into the server table have to maintain this index too, so its upkeep is part
        // of the write times.
        db.Execute(QStringLiteral("CREATE INDEX SheetPlayer ON Sheet (PlayerId)"));
        // The host, port, user and database are read back from the open connection, so the QPSQL
        // cases reach the same server whichever way g_conninfo was found. The strings belong to
        // the connection and are copied while it is open.
        PGconn* c = db.Handle();
        g_host = QString::fromUtf8(PQhost(c));
        g_port = QString::fromUtf8(PQport(c));
        g_user = QString::fromUtf8(PQuser(c));
        g_database = QString::fromUtf8(PQdb(c));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gav_pgbench: %s\n", e.what());
        return 1;
    }
    // Takes out the flags the library knows; an argument left over ends the program with 2 before
    // anything is measured.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
