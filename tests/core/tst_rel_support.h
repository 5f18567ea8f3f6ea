#pragma once

// Shared pieces of the reliability tests: a pool on the bundled season with many players, a
// digest of every table, runs of the helper process (gav_testhelper) on a pool, and the named
// pools of a test on either engine (Pools: files, or databases of a throw-away server).

#include <signal.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "app/Login.h"
#include "base/GavError.h"
#include "model/Picks.h"
#include "store/CDatabase.h"
#include "store/PgConnection.h"
#include "store/PgSchema.h"
#include "store/Schema.h"
#include "store/Season.h"
#include "support/PgCluster.h"

namespace rel {

// What one run of the helper printed.
struct HelperRun {
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QStringList lines;        // standard output
    QString errors;           // standard error
    qint64 msAfterStart = 0;  // from the "start" line to the end (the whole run without one)
};

// Runs gav_testhelper with args to its end.
inline HelperRun runHelper(const QStringList& args, int timeoutMs = 120000) {
    HelperRun run;
    QProcess p;
    p.start(QStringLiteral(GAV_HELPER_PATH), args);
    if (!p.waitForStarted(10000)) {
        run.errors = p.errorString();
        return run;
    }
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    bool started = false;
    while (p.state() != QProcess::NotRunning && clock.elapsed() < timeoutMs) {
        p.waitForReadyRead(50);
        out += p.readAllStandardOutput();
        if (!started && out.contains("start\n")) {
            started = true;
            clock.restart();
        }
    }
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
        run.errors = QStringLiteral("timed out; ");
    }
    run.msAfterStart = clock.elapsed();
    out += p.readAllStandardOutput();
    run.exitCode = p.exitCode();
    run.exitStatus = p.exitStatus();
    run.lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.errors += QString::fromUtf8(p.readAllStandardError());
    return run;
}

inline bool succeeded(const HelperRun& run) {
    return run.exitStatus == QProcess::NormalExit && run.exitCode == 0;
}

// A description of a run for failure messages.
inline QString describe(const HelperRun& run) {
    return QStringLiteral("exit %1 (%2)\nstdout:\n%3\nstderr:\n%4")
        .arg(run.exitCode)
        .arg(run.exitStatus == QProcess::NormalExit ? "normal" : "crashed")
        .arg(run.lines.join(QLatin1Char('\n')), run.errors);
}

// A pool file at path on the bundled season with the default rules: player 1 is the manager
// "Pat Manager", players 2..players are "First<n> Last<n>"; those from quikPikFrom on (0: none)
// asked for quick picks. The default master password is stored, as in every new pool.
inline void createPool(const QString& path, int players, int quikPikFrom = 0) {
    Schema::CreatePool(path, BundledSeason(), &MasterPassword::Install);
    CDatabase db;
    db.Open(path);
    CTransaction t(db);
    for (int id = 1; id <= players; ++id)
        db.Execute(QStringLiteral("INSERT INTO Player (PlayerId, FirstName, LastName, Password, "
                                  "PhoneExt, QuikPik, Manager) VALUES (:pId, :pFirst, :pLast, "
                                  "'', '', :pQuik, :pManager)"),
                   {Param::I32(QStringLiteral("pId"), id),
                    Param::T(QStringLiteral("pFirst"),
                             id == 1 ? QStringLiteral("Pat") : QStringLiteral("First%1").arg(id)),
                    Param::T(QStringLiteral("pLast"), id == 1 ? QStringLiteral("Manager")
                                                              : QStringLiteral("Last%1").arg(id)),
                    Param::B(QStringLiteral("pQuik"), quikPikFrom > 0 && id >= quikPikFrom),
                    Param::B(QStringLiteral("pManager"), id == 1)});
    t.Commit();
}

// The games of a week: GameId -> (AwayId, HomeId).
inline QMap<int, QPair<int, int>> weekGames(CDatabase& db, int weekId) {
    QMap<int, QPair<int, int>> games;
    CRecordset rs = db.OpenRecordset(
        QStringLiteral("select GameId, AwayId, HomeId from Game where WeekId = :pWeekId"),
        dbOpenSnapshot, {Param::I16(QStringLiteral("pWeekId"), weekId)});
    for (; !rs.Eof(); rs.MoveNext())
        games.insert(rs.Int16(0), {rs.Int16(1), rs.Int16(2)});
    return games;
}

// Stores sheets of week weekId for players from..to with random picks drawn from gen: all games
// picked with a Monday night guess, except every fourth player, whose sheet lacks two picks and
// the guess (locking completes such sheets).
inline void addRandomSheets(CDatabase& db, int weekId, int from, int to, QRandomGenerator& gen) {
    const auto games = weekGames(db, weekId);
    CTransaction t(db);
    for (int player = from; player <= to; ++player) {
        QString picks = Picks::Blank();
        const bool partial = player % 4 == 0;
        int skipped = 0;
        for (auto it = games.cbegin(); it != games.cend(); ++it) {
            if (partial && skipped < 2 && it.key() != 15) {
                ++skipped;
                continue;
            }
            Picks::SetCode(picks, it.key(), gen.bounded(2) ? it->first : it->second);
        }
        db.Execute(
            QStringLiteral("INSERT INTO Sheet (PlayerId, WeekId, Picks, CRatings, "
                           "TieBreakerPoints) VALUES (:pPlayer, :pWeek, :pPicks, "
                           ":pRatings, :pPoints)"),
            {Param::I32(QStringLiteral("pPlayer"), player),
             Param::I16(QStringLiteral("pWeek"), weekId), Param::T(QStringLiteral("pPicks"), picks),
             Param::T(QStringLiteral("pRatings"), Picks::Blank()),
             Param::I16(QStringLiteral("pPoints"), partial ? 255 : gen.bounded(20, 70))});
    }
    t.Commit();
}

// Results for the correction window of a week: random scores for every game, each entered in
// its score boxes (row 15's also sets the Monday night total).
inline QStringList randomResults(CDatabase& db, int weekId, QRandomGenerator& gen) {
    QStringList results;
    const auto games = weekGames(db, weekId);
    for (auto it = games.cbegin(); it != games.cend(); ++it) {
        int away = gen.bounded(0, 45);
        int home = gen.bounded(0, 45);
        if (away == home)
            ++home;
        results << QStringLiteral("%1=%2-%3").arg(it.key()).arg(away).arg(home);
    }
    return results;
}

// The digest of one table's rows, each given as its text; sorted first when the rows' order
// (their identities) does not count.
inline QByteArray rowsDigest(QList<QByteArray> rows, bool sorted) {
    if (sorted)
        std::sort(rows.begin(), rows.end());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QByteArray& row : std::as_const(rows)) {
        hash.addData(row);
        hash.addData(QByteArray("\x1e", 1));
    }
    return hash.result().toHex();
}

inline QByteArray cellText(const QVariant& v) {
    return (v.isNull() ? QByteArray("\x01N")
                       : QByteArray(v.typeName()) + ':' + v.toString().toUtf8()) +
           QByteArray("\x1f", 1);
}

// Per table a digest of every row (with its rowid unless rowIds is false: then only the rows'
// contents count, whatever identities they got), from an open connection.
inline QMap<QString, QByteArray> digest(CDatabase& db, bool rowIds = true) {
    QMap<QString, QByteArray> out;
    for (const QString& table : Schema::Tables()) {
        QList<QByteArray> rows;
        CRecordset rs =
            db.OpenRecordset(QStringLiteral("select rowid, * from %1 order by rowid").arg(table));
        for (; !rs.Eof(); rs.MoveNext()) {
            QByteArray row;
            for (int i = rowIds ? 0 : 1; i < rs.FieldCount(); ++i)
                row += cellText(rs.Value(i));
            rows << row;
        }
        out.insert(table, rowsDigest(rows, !rowIds));
    }
    return out;
}

// The same digest of a pool on a server, read straight through its connection (the row's
// identity there is its _rowid_ column).
inline QMap<QString, QByteArray> digest(PgConnection& db, bool rowIds = true) {
    QMap<QString, QByteArray> out;
    for (const QString& table : PgSchema::Tables()) {
        QList<QByteArray> rows;
        PgRows rs = db.Query(QStringLiteral("select * from %1 order by _rowid_").arg(table));
        for (; !rs.Eof(); rs.MoveNext()) {
            QByteArray row = rowIds ? cellText(rs.RowId()) : QByteArray();
            for (int i = 0; i < rs.FieldCount(); ++i)
                row += cellText(rs.Value(i));
            rows << row;
        }
        out.insert(table, rowsDigest(rows, !rowIds));
    }
    return out;
}

inline QMap<QString, QByteArray> digest(const QString& path) {
    CDatabase db;
    db.Open(path);
    return digest(db);
}

// The tables whose digests differ.
inline QStringList differingTables(const QMap<QString, QByteArray>& a,
                                   const QMap<QString, QByteArray>& b) {
    QStringList tables;
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        if (b.value(it.key()) != it.value())
            tables << it.key();
    return tables;
}

// Replaces target by a copy of source (without any journal).
inline bool copyPool(const QString& source, const QString& target) {
    QFile::remove(target);
    QFile::remove(target + QStringLiteral("-journal"));
    return QFile::copy(source, target);
}

// The picks text of a save-sheets report line (its picks as hex).
inline QString picksFromHex(const QString& hex) {
    QString picks;
    for (int i = 0; i + 1 < hex.size(); i += 2)
        picks += QChar(static_cast<char16_t>(hex.mid(i, 2).toUShort(nullptr, 16)));
    return picks;
}

// A seed for random trials: GAV_REL_SEED when set (to replay a failure), else a fresh one.
inline quint32 trialSeed() {
    bool ok = false;
    const quint32 given = qEnvironmentVariable("GAV_REL_SEED").toUInt(&ok);
    return ok ? given : QRandomGenerator::global()->generate();
}

// The engine the reliability tests run on: the pool file, or with GAV_TEST_ENGINE=postgresql a
// pool on a PostgreSQL server.
inline bool onServer() {
    return qEnvironmentVariable("GAV_TEST_ENGINE")
               .compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
}

// The named pools of a test on the engine in use: files NAME.mdb in a temporary folder, or
// databases NAME of a throw-away cluster that this object starts and stops (with the server
// programs missing, start() says why and the test skips). A name is a lower-case word.
class Pools {
  public:
    Pools() = default;
    Pools(const Pools&) = delete;
    Pools& operator=(const Pools&) = delete;

    bool server() const { return m_server; }

    // Makes the pools' home ready; false with why when the engine is not available.
    bool start(QString* why) {
        if (!m_dir.isValid()) {
            *why = QStringLiteral("no temporary folder");
            return false;
        }
        if (!m_server)
            return true;
        if (!PgCluster::Available(why))
            return false;
        m_cluster = std::make_unique<PgCluster>();
        return m_cluster->Start(why);
    }

    // The pool file of name (file engine), or its connection string (server).
    QString location(const QString& name) const {
        check(name);
        return m_server ? m_cluster->ConnInfo(name) : m_dir.filePath(name + QStringLiteral(".mdb"));
    }
    // The pool argument of a gav_testhelper command line.
    QStringList at(const QString& name) const {
        if (m_server)
            return {QStringLiteral("--server"), location(name)};
        return {location(name)};
    }
    // A helper command line: command, the pool, then the rest.
    QStringList args(const QString& command, const QString& name,
                     const QStringList& rest = {}) const {
        return QStringList{command} + at(name) + rest;
    }

    void open(CDatabase& db, const QString& name,
              int busyMs = CDatabase::kDefaultBusyTimeoutMs) const {
        if (m_server)
            db.OpenServer(location(name), busyMs);
        else
            db.Open(location(name), busyMs);
    }

    // A new pool name on the bundled season with players (see createPool).
    void create(const QString& name, int players, int quikPikFrom = 0) {
        if (!m_server) {
            createPool(location(name), players, quikPikFrom);
            return;
        }
        // Built as a file, then moved into a new server database the way a pool is moved.
        const QString file = m_dir.filePath(name + QStringLiteral(".source.mdb"));
        QFile::remove(file);
        createPool(file, players, quikPikFrom);
        remove(name);
        admin(QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
        CDatabase server;
        server.CreateServer(location(name));
        CDatabase source;
        source.Open(file);
        PgSchema::CopyFromFile(source, *server.ServerConnection());
    }

    // Replaces the pool to by a copy of the pool from (nobody may have from open).
    bool copy(const QString& from, const QString& to) {
        if (!m_server)
            return copyPool(location(from), location(to));
        remove(to);
        admin(QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"%2\"").arg(to, from));
        return true;
    }

    void remove(const QString& name) {
        if (!m_server) {
            QFile::remove(location(name));
            QFile::remove(location(name) + QStringLiteral("-journal"));
            return;
        }
        check(name);
        admin(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
    }

    // What the pool holds, table by table (see digest), and what its integrity check says; a
    // single entry "unreadable" (with the error number) when it cannot be opened.
    QMap<QString, QByteArray> state(const QString& name, QString* integrity = nullptr,
                                    bool rowIds = true) const {
        try {
            CDatabase db;
            open(db, name);  // a pool file's interrupted transaction is rolled back here
            if (integrity)
                *integrity = db.IntegrityCheck();
            if (!m_server)
                return digest(db, rowIds);
            db.Close();
            PgConnection direct;
            direct.Open(location(name));
            return digest(direct, rowIds);
        } catch (const GavError& e) {
            if (integrity)
                *integrity = QStringLiteral("ok");
            return {{QStringLiteral("unreadable"), QByteArray::number(e.number())}};
        }
    }

    // Stops the server hard, at once: the server's main process gets the signal that
    // pg_ctl stop -m immediate sends (every server process quits without a checkpoint, as in a
    // power cut of the server), then the script's crash waits until it is gone. restart starts
    // it again, through its crash recovery. False with the script's output when it fails.
    bool crash(QString* out) {
        const QString pidPath = m_cluster->Folder() + QStringLiteral("/data/postmaster.pid");
        QFile pidFile(pidPath);
        if (pidFile.open(QIODevice::ReadOnly)) {
            const pid_t pid = static_cast<pid_t>(pidFile.readLine().trimmed().toLong());
            pidFile.close();
            // The server removes its pid file once all its processes are gone; the script's
            // crash finishes the work should it still be there.
            if (pid > 1 && ::kill(pid, SIGQUIT) == 0 &&
                QTest::qWaitFor([&pidPath] { return !QFile::exists(pidPath); }, 30000))
                return true;
        }
        return cluster({QStringLiteral("crash")}, out);
    }
    bool restart(QString* out) {
        return cluster({QStringLiteral("restart"), QStringLiteral("--owner"),
                        QString::number(QCoreApplication::applicationPid())},
                       out);
    }

  private:
    static void check(const QString& name) {
        static const QRegularExpression word(QStringLiteral("^[a-z][a-z0-9_]*$"));
        if (!word.match(name).hasMatch())
            qFatal("rel::Pools: not a pool name: %s", qPrintable(name));
    }

    // A statement on the cluster's maintenance database, from a connection of its own.
    void admin(const QString& sql) const {
        PgConnection db;
        db.Open(m_cluster->ConnInfo());
        db.Execute(sql);
    }

    bool cluster(const QStringList& command, QString* out) const {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        QStringList args = command;
        args.insert(1, m_cluster->Folder());
        p.start(PgCluster::Script(), args);
        if (!p.waitForStarted(10000) || !p.waitForFinished(120000)) {
            *out = p.errorString();
            return false;
        }
        *out = QString::fromLocal8Bit(p.readAll());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    bool m_server = onServer();
    QTemporaryDir m_dir;
    std::unique_ptr<PgCluster> m_cluster;
};

}  // namespace rel
