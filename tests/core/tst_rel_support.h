#pragma once

// Shared pieces of the reliability tests: a pool on the bundled season with many players, a
// digest of every table, and runs of the helper process (gav_testhelper) on a pool file.

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <QtTest>

#include "model/Picks.h"
#include "store/CDatabase.h"
#include "store/Schema.h"
#include "store/Season.h"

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
// asked for quick picks.
inline void createPool(const QString& path, int players, int quikPikFrom = 0) {
    Schema::CreatePool(path, BundledSeason());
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

// Per table a digest of every row (rowid included), from an open connection.
inline QMap<QString, QByteArray> digest(CDatabase& db) {
    QMap<QString, QByteArray> out;
    for (const QString& table : Schema::Tables()) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        CRecordset rs =
            db.OpenRecordset(QStringLiteral("select rowid, * from %1 order by rowid").arg(table));
        for (; !rs.Eof(); rs.MoveNext()) {
            for (int i = 0; i < rs.FieldCount(); ++i) {
                const QVariant v = rs.Value(i);
                hash.addData(v.isNull() ? QByteArray("\x01N")
                                        : QByteArray(v.typeName()) + ':' + v.toString().toUtf8());
                hash.addData(QByteArray("\x1f", 1));
            }
            hash.addData(QByteArray("\x1e", 1));
        }
        out.insert(table, hash.result().toHex());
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

// A seed for random trials: GAV_REL_SEED when set (to replay a failure), else a fresh one.
inline quint32 trialSeed() {
    bool ok = false;
    const quint32 given = qEnvironmentVariable("GAV_REL_SEED").toUInt(&ok);
    return ok ? given : QRandomGenerator::global()->generate();
}

}  // namespace rel
