#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <memory>

#include "base/GavError.h"
#include "store/CDatabase.h"
#include "tst_rel_support.h"

// A workflow (lock, correction, sheet save, spreads, rules, unlock, backup, restore, repair,
// new season)
// killed with SIGKILL at a random moment of its work, in a separate process (gav_testhelper
// running the program's own workflow). Afterwards the file passes the integrity check and holds
// either exactly what it held before or exactly what a complete run gives, never a mixture; a
// success was reported only when the work was done; and the interrupted workflow can be run
// again to the same end.
//
// On a pool on a server (GAV_TEST_ENGINE=postgresql) the server itself is stopped hard (as
// pg_ctl stop -m immediate does) at a random moment of the workflow, then started again: the
// same checks hold, and the program, having lost its connection, ends reporting the failure.
// The lock and the corrections are also killed as on the file, with the server going on. The
// file-engine workflows (backup, restore, repair of a file) are not run there; a copy saving
// sheets across a restart of the server is.
//
// Every trial prints its seed and its delay; GAV_REL_SEED=<first seed> replays a run of trials
// (the delays as long as the same trials find their work over before their kill).
class TestRelCrash : public QObject {
    Q_OBJECT

    static constexpr int kTrials = 24;
    static constexpr int kShortTrials = 12;
    // A trial on the server also restarts it (crash recovery) and copies the pool anew.
    static constexpr int kServerTrials = 12;
    static constexpr int kServerShortTrials = 10;
    static constexpr int kLockSeed = 1996;  // the lock's quick picks, so that runs agree

    QTemporaryDir m_dir;
    // The pools: "base" (weeks 5 and 6 finished, week 7 open with sheets and quick-pick
    // players), "locked" (the base with week 7 locked), and the trials' "start", "full", "trial".
    rel::Pools m_pools;
    QStringList m_recorrection;  // new results for week 5
    QStringList m_results7;      // results for week 7

    QString file(const QString& name) const { return m_dir.filePath(name); }

    // A helper command line on a pool: "@" stands for the pool.
    QStringList onPool(const QStringList& args, const QString& pool) const {
        QStringList out;
        for (const QString& a : args) {
            if (a == QLatin1String("@"))
                out << m_pools.at(pool);
            else
                out << a;
        }
        return out;
    }

  private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QString why;
        if (!m_pools.start(&why))
            QSKIP(qPrintable(why));
        const QString base = QStringLiteral("base");
        m_pools.create(base, 300, 261);
        QRandomGenerator gen(1234);
        QStringList results5;
        QStringList results6;
        {
            CDatabase db;
            m_pools.open(db, base);
            rel::addRandomSheets(db, 5, 2, 220, gen);
            rel::addRandomSheets(db, 6, 2, 230, gen);
            rel::addRandomSheets(db, 7, 2, 240, gen);
            results5 = rel::randomResults(db, 5, gen);
            results6 = rel::randomResults(db, 6, gen);
            m_recorrection = rel::randomResults(db, 5, gen);
            m_results7 = rel::randomResults(db, 7, gen);
        }
        const QList<QStringList> setup = {
            {QStringLiteral("lock"), QStringLiteral("@"), QStringLiteral("5"), QStringLiteral("1")},
            QStringList{QStringLiteral("correct"), QStringLiteral("@"), QStringLiteral("5"),
                        QStringLiteral("2000")} +
                results5,
            {QStringLiteral("lock"), QStringLiteral("@"), QStringLiteral("6"), QStringLiteral("2")},
            QStringList{QStringLiteral("correct"), QStringLiteral("@"), QStringLiteral("6"),
                        QStringLiteral("2000")} +
                results6,
        };
        for (const QStringList& args : setup) {
            const rel::HelperRun run = rel::runHelper(onPool(args, base));
            QVERIFY2(rel::succeeded(run), qPrintable(rel::describe(run)));
        }
        {
            CDatabase db;
            m_pools.open(db, base);
            QCOMPARE(
                db.OpenRecordset(QStringLiteral("select WeekStatus from Week where WeekId = 6"))
                    .Int16(0),
                qint16(4));
        }
        QVERIFY(m_pools.copy(base, QStringLiteral("locked")));
        const rel::HelperRun run =
            rel::runHelper(onPool({QStringLiteral("lock"), QStringLiteral("@"), QStringLiteral("7"),
                                   QString::number(kLockSeed)},
                                  QStringLiteral("locked")));
        QVERIFY2(rel::succeeded(run), qPrintable(rel::describe(run)));
    }

    // What a pool file holds: its digest, or a single entry "unreadable" when it cannot be
    // opened (a damaged file), with what the integrity check says.
    static QMap<QString, QByteArray> state(const QString& path, QString* integrity = nullptr) {
        CDatabase db;
        try {
            db.Open(path);  // rolls an interrupted transaction back
        } catch (const GavError& e) {
            if (integrity)
                *integrity = QStringLiteral("ok");
            return {{QStringLiteral("unreadable"), QByteArray::number(e.number())}};
        }
        if (integrity)
            *integrity = db.IntegrityCheck();
        return rel::digest(db);
    }

    // Whether the output has a line that starts with the workflow's success line.
    static bool reports(const QByteArray& out, const QByteArray& success) {
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith(success))
                return true;
        return false;
    }

    // Removes what earlier runs left beside a pool file (kept copies, temporary files).
    void removeLeftovers(const QString& pool) const {
        if (m_pools.server())
            return;
        const QString path = m_pools.location(pool);
        const QFileInfo info(path);
        for (const QString& name :
             info.dir().entryList({info.fileName() + QStringLiteral(".*")}, QDir::Files))
            QFile::remove(info.dir().filePath(name));
        QFile::remove(path + QStringLiteral("-journal"));
    }

    // Kills the workflow (on a server: stops the server) at random moments and checks each time
    // that the pool holds what it held before or what a complete run gives (checked, for a
    // backup, on the backup's target), and that a success line was printed only for work that
    // was done.
    //   kind: "pool" (the pool changes), "backup" (the target changes), "restore", "repair"
    void killAtRandom(const QString& name, const QStringList& prepare, const QStringList& workflow,
                      const QStringList& changes, const QString& kind, const QByteArray& success,
                      int trials, bool mustHitTransaction, bool stopServer) {
        const bool server = m_pools.server();
        const QString start = QStringLiteral("start");
        QVERIFY(m_pools.copy(QStringLiteral("base"), start));
        if (!prepare.isEmpty()) {
            const rel::HelperRun run = rel::runHelper(onPool(prepare, start));
            QVERIFY2(rel::succeeded(run), qPrintable(rel::describe(run)));
        }
        if (kind == QLatin1String("repair"))
            damageSheetPage(m_pools.location(start));
        const QString target = file(QStringLiteral("target.mdb"));  // a backup's target
        // What the checks look at: the pool, or the backup's target.
        const auto checked = [&](const QString& pool, QString* integrity = nullptr,
                                 bool rowIds = true) {
            return kind == QLatin1String("backup") ? state(target, integrity)
                                                   : m_pools.state(pool, integrity, rowIds);
        };
        const QMap<QString, QByteArray> poolBefore = m_pools.state(start);
        // Before a backup its target does not exist; a half-written one would not open either,
        // but with another error than a missing file.
        QFile::remove(target);
        const QMap<QString, QByteArray> before =
            kind == QLatin1String("backup") ? state(target) : poolBefore;

        // What a complete run gives, twice: the comparison rests on the workflow giving the same
        // pool from the same start.
        const QString full = QStringLiteral("full");
        QMap<QString, QByteArray> after;
        qint64 workMs = 1;
        for (int round = 0; round < 2; ++round) {
            removeLeftovers(full);
            QFile::remove(target);
            QVERIFY(m_pools.copy(start, full));
            const rel::HelperRun run = rel::runHelper(onPool(workflow, full));
            QVERIFY2(rel::succeeded(run) && reports(run.lines.join('\n').toUtf8(), success),
                     qPrintable(rel::describe(run)));
            workMs = qMax<qint64>(run.msAfterStart, 1);
            const QMap<QString, QByteArray> now = checked(full);
            if (round == 1)
                QCOMPARE(now, after);
            after = now;
        }
        QVERIFY(!after.contains(QStringLiteral("unreadable")));
        // A server hands out row identities that a rolled-back transaction does not give back:
        // a run after an interrupted one may store the same rows under other identities.
        const bool sameIds = !server;
        const QMap<QString, QByteArray> afterRows = checked(full, nullptr, sameIds);
        // Against a missing target or an unreadable file, every table counts.
        QStringList changed = rel::differingTables(after, before);
        if (!before.contains(QStringLiteral("Sheet")))
            changed = after.keys();
        for (const QString& table : changes)
            QVERIFY2(changed.contains(table),
                     qPrintable(QStringLiteral("a complete run changes only %1")
                                    .arg(changed.join(QLatin1Char(' ')))));
        qInfo("%s: a complete run takes about %lld ms and changes %s", qPrintable(name), workMs,
              qPrintable(changed.join(QLatin1Char(' '))));

        const quint32 firstSeed = rel::trialSeed();
        qInfo("first seed %u (GAV_REL_SEED=%u replays these trials)", firstSeed, firstSeed);
        const QString trial = QStringLiteral("trial");
        int untouched = 0;
        int done = 0;
        int inTransaction = 0;
        QElapsedTimer clock;
        clock.start();
        // Kills fall anywhere from the start of the work to a little after its usual end. A
        // complete run timed on a busy machine can take several times a trial's run: once a
        // trial's work was over before its kill, later kills come no later than that one.
        qint64 latestUs = workMs * 1100;
        for (int i = 0; i < trials; ++i) {
            const quint32 seed = firstSeed + static_cast<quint32>(i);
            const qint64 delayUs = QRandomGenerator(seed).bounded(latestUs);
            removeLeftovers(trial);
            QFile::remove(target);
            QVERIFY(m_pools.copy(start, trial));

            QProcess p;
            p.start(QStringLiteral(GAV_HELPER_PATH), onPool(workflow, trial));
            QVERIFY(p.waitForStarted(10000));
            QByteArray out;
            while (!out.contains("start\n") && p.state() == QProcess::Running) {
                p.waitForReadyRead(20);
                out += p.readAllStandardOutput();
            }
            QVERIFY2(out.contains("start\n"), p.readAllStandardError().constData());
            QThread::usleep(static_cast<unsigned long>(delayUs));
            bool killed = false;
            bool hotJournal = false;
            QString errors;
            if (!stopServer) {
                p.kill();
                QVERIFY(p.waitForFinished(10000));
                out += p.readAllStandardOutput();
                killed = p.exitStatus() == QProcess::CrashExit;
                if (!server)
                    hotJournal =
                        QFile::exists(m_pools.location(trial) + QStringLiteral("-journal"));
                else if (killed && !reports(out, success))
                    ++inTransaction;  // killed in the middle of its work
            } else {
                killed = !p.waitForFinished(0);  // not ended yet
                QString why;
                QVERIFY2(m_pools.crash(&why), qPrintable(why));
                // The program notices the lost connection and ends on its own.
                const bool ended = p.state() == QProcess::NotRunning || p.waitForFinished(60000);
                out += p.readAllStandardOutput();
                errors = QString::fromUtf8(p.readAllStandardError());
                if (!ended)
                    p.kill();
                QVERIFY2(m_pools.restart(&why), qPrintable(why));
                QVERIFY2(ended, qPrintable(QStringLiteral("seed %1: the program did not end "
                                                          "after the server stopped")
                                               .arg(seed)));
                QVERIFY2(p.exitStatus() == QProcess::NormalExit,
                         qPrintable(QStringLiteral("seed %1: the program crashed when the server "
                                                   "stopped: %2")
                                        .arg(seed)
                                        .arg(errors)));
            }
            const bool reported = reports(out, success);

            QString integrity;
            const QMap<QString, QByteArray> now = checked(trial, &integrity);
            const QString outcome = now == before  ? QStringLiteral("as before")
                                    : now == after ? QStringLiteral("fully done")
                                                   : QStringLiteral("HALF DONE");
            const char* stopped = stopServer ? "server stopped" : "killed";
            qInfo("%s, trial %d, seed %u: %s %s after %lld us%s%s: %s", qPrintable(name), i, seed,
                  stopped, killed ? "while running" : "(already ended)", delayUs,
                  hotJournal ? ", inside its transaction" : "",
                  reported ? ", success reported" : "", qPrintable(outcome));
            QVERIFY2(integrity == QLatin1String("ok"),
                     qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(integrity)));
            QVERIFY2(now == before || now == after,
                     qPrintable(QStringLiteral("seed %1: half done; differs from before in %2, "
                                               "from a complete run in %3")
                                    .arg(seed)
                                    .arg(rel::differingTables(before, now).join(' '),
                                         rel::differingTables(after, now).join(' '))));
            QVERIFY2(!reported || now == after,
                     qPrintable(QStringLiteral("seed %1: success reported, but not done: %2%3")
                                    .arg(seed)
                                    .arg(QString::fromUtf8(out), errors)));
            if (stopServer && !reported) {
                // Cut off from the server, the program says so and ends with a failure.
                QVERIFY2(p.exitCode() != 0 && !errors.trimmed().isEmpty(),
                         qPrintable(QStringLiteral("seed %1: no failure reported (exit %2): %3")
                                        .arg(seed)
                                        .arg(p.exitCode())
                                        .arg(QString::fromUtf8(out) + errors)));
                if (now == after)
                    qInfo(
                        "  done, but cut off before it could say so; it said: %s",
                        qPrintable(errors.trimmed().replace(QLatin1Char('\n'), QLatin1Char(' '))));
                // Nor may it say that nothing was stored when the work was done after all.
                QVERIFY2(
                    now != after || !errors.contains(QLatin1String("nothing of them was stored")),
                    qPrintable(QStringLiteral("seed %1: done, but the program says nothing "
                                              "was stored: %2")
                                   .arg(seed)
                                   .arg(errors)));
                if (killed)
                    inTransaction += 1;
            }
            if (kind == QLatin1String("backup"))
                QVERIFY2(m_pools.state(trial) == poolBefore,
                         qPrintable(QStringLiteral("seed %1: the pool changed").arg(seed)));
            inTransaction += hotJournal ? 1 : 0;
            if (!killed)
                latestUs = std::max<qint64>(delayUs, 1000);
            if (now == after) {
                ++done;
                continue;
            }
            ++untouched;
            // The interrupted work can simply be done again.
            const rel::HelperRun run = rel::runHelper(onPool(workflow, trial));
            QVERIFY2(rel::succeeded(run),
                     qPrintable(QStringLiteral("seed %1: ").arg(seed) + rel::describe(run)));
            QVERIFY2(
                checked(trial, nullptr, sameIds) == afterRows,
                qPrintable(
                    QStringLiteral("seed %1: running it again gives another result").arg(seed)));
        }
        removeLeftovers(trial);
        QFile::remove(target);
        qInfo("%s: %d trials as before, %d fully done, %d %s inside the work, in %lld ms",
              qPrintable(name), untouched, done, inTransaction,
              stopServer ? "with the server stopped" : "killed", clock.elapsed());
        // The trials are only worth something when kills land in the middle of the writing.
        if (mustHitTransaction)
            QVERIFY2(inTransaction > 0, "no kill landed inside the workflow's transaction");
    }

    // Overwrites a leaf page of the Sheet table in the middle of the file: the file is then
    // damaged, and a repair loses that page's rows only.
    void damageSheetPage(const QString& path) {
        qint64 page = 0;
        int pageSize = 0;
        {
            CDatabase db;
            db.Open(path);
            CRecordset pages = db.OpenRecordset(QStringLiteral(
                "select pageno from dbstat where name = 'Sheet' and pagetype = 'leaf' "
                "order by pageno"));
            QVERIFY(pages.RecordCount() > 4);
            for (int i = 0; i < pages.RecordCount() / 2; ++i)
                pages.MoveNext();
            page = pages.Value(0).toLongLong();
            pageSize = db.OpenRecordset(QStringLiteral("select * from pragma_page_size")).Int32(0);
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek((page - 1) * pageSize));
        QCOMPARE(f.write(QByteArray(pageSize, '\xA5')), qint64(pageSize));
    }

    void killedAtRandom_data() {
        QTest::addColumn<QStringList>("prepare");   // run on the start file first
        QTest::addColumn<QStringList>("workflow");  // the run that is killed
        QTest::addColumn<QStringList>("changes");   // tables a complete run must change
        QTest::addColumn<bool>("stopServer");       // the server stopped, not the program killed
        const QStringList lock7 = {QStringLiteral("lock"), QStringLiteral("@"), QStringLiteral("7"),
                                   QString::number(kLockSeed)};
        struct Row {
            const char* name;
            QStringList prepare;
            QStringList workflow;
            QStringList changes;
        };
        const Row rows[] = {
            {"lock week 7", {}, lock7, {QStringLiteral("Week"), QStringLiteral("Sheet")}},
            {"correct week 7",
             lock7,
             QStringList{QStringLiteral("correct"), QStringLiteral("@"), QStringLiteral("7"),
                         QStringLiteral("2000")} +
                 m_results7,
             {QStringLiteral("Week"), QStringLiteral("Sheet"), QStringLiteral("CorrectionSheet"),
              QStringLiteral("YearSheet"), QStringLiteral("TeamStandings")}},
            {"correct week 5 again (recomputes weeks 5 and 6)",
             {},
             QStringList{QStringLiteral("correct"), QStringLiteral("@"), QStringLiteral("5"),
                         QStringLiteral("2000")} +
                 m_recorrection,
             {QStringLiteral("Sheet"), QStringLiteral("CorrectionSheet"),
              QStringLiteral("YearSheet")}},
        };
        // On a server both: the server stopped under the program, and the program killed while
        // the server goes on (the server rolls the orphaned transaction back and frees its locks).
        for (const Row& row : rows) {
            QTest::newRow(row.name)
                << row.prepare << row.workflow << row.changes << m_pools.server();
            if (m_pools.server())
                QTest::addRow("%s, program killed", row.name)
                    << row.prepare << row.workflow << row.changes << false;
        }
    }
    void killedAtRandom() {
        QFETCH(QStringList, prepare);
        QFETCH(QStringList, workflow);
        QFETCH(QStringList, changes);
        QFETCH(bool, stopServer);
        const QByteArray success =
            workflow.first() == QLatin1String("lock") ? "locked " : "corrected ";
        killAtRandom(QString::fromLatin1(QTest::currentDataTag()), prepare, workflow, changes,
                     QStringLiteral("pool"), success, m_pools.server() ? kServerTrials : kTrials,
                     true, stopServer);
    }

    // A copy saving one sheet after another while the server stops hard and starts again: the
    // saves meanwhile fail and say so, the copy connects again by itself and saves on, and the
    // pool holds exactly the sheets reported stored (a save cut off in its commit may be either).
    void savesAcrossAServerRestart() {
        if (!m_pools.server())
            QSKIP("a pool on a server");
        const QString pool = QStringLiteral("restart");
        constexpr int kPlayers = 200;
        constexpr int kWeek = 5;
        m_pools.create(pool, 1 + kPlayers);
        const quint32 seed = rel::trialSeed();
        qInfo("seed %u (GAV_REL_SEED=%u replays it)", seed, seed);
        QProcess p;
        p.start(
            QStringLiteral(GAV_HELPER_PATH),
            m_pools.args(QStringLiteral("save-sheets"), pool,
                         {QString::number(kWeek), QStringLiteral("2"), QString::number(kPlayers),
                          QString::number(kPlayers), QString::number(seed), QStringLiteral("2000"),
                          QStringLiteral("15")}));
        QVERIFY(p.waitForStarted(10000));
        QByteArray out;
        const auto reports = [&] {
            out += p.readAllStandardOutput();
            return out.count("\nstored ") + out.count("\nfailed ") + out.count("\nrefused ") +
                   (out.startsWith("stored ") ? 1 : 0);
        };
        // Stopped after a quarter of the saves, started again half a second later.
        QVERIFY(QTest::qWaitFor([&] { return reports() >= kPlayers / 4; }, 60000));
        QString why;
        QVERIFY2(m_pools.crash(&why), qPrintable(why));
        const int atStop = reports();
        QTest::qWait(500);
        QVERIFY2(m_pools.restart(&why), qPrintable(why));
        const int atRestart = reports();
        QVERIFY(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 120000));
        out += p.readAllStandardOutput();
        const QString errors = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(
            p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && out.contains("\ndone\n"),
            qPrintable(QString::fromUtf8(out) + errors));

        struct Report {
            bool stored = false;
            bool unknown = false;  // cut off in its commit: stored or not
            QString picks;
            int tieBreaker = 255;
        };
        QHash<int, Report> reported;
        int stored = 0;
        int failed = 0;
        int storedAfterFailure = 0;
        QString firstFailure;
        for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n'))) {
            const QStringList f = line.split(QLatin1Char(' '));
            if (f.first() == QLatin1String("stored")) {
                reported[f.at(1).toInt()] = {true, false, rel::picksFromHex(f.at(2)),
                                             f.at(3).toInt()};
                ++stored;
                storedAfterFailure += failed > 0 ? 1 : 0;
            } else if (f.first() == QLatin1String("failed")) {
                // The copy was told the connection was lost, not some other error.
                QVERIFY2(line.contains(QLatin1String("Error 3043 ")),
                         qPrintable(QStringLiteral("a failure that is not 3043: ") + line));
                reported[f.at(1).toInt()].unknown = line.contains(QLatin1String("is not known"));
                if (failed++ == 0)
                    firstFailure = line;
            } else if (f.first() == QLatin1String("refused")) {
                QFAIL(qPrintable(QStringLiteral("a save was refused: ") + line));
            }
        }
        qInfo(
            "%d saves reported when the server stopped, %d when it was started again; %d stored, "
            "%d failed, %d stored after the first failure",
            atStop, atRestart, stored, failed, storedAfterFailure);
        QCOMPARE(stored + failed, kPlayers);
        QVERIFY2(failed > 0, "no save met the stopped server");
        qInfo("the first failure: %s", qPrintable(firstFailure));
        QVERIFY2(storedAfterFailure > 0, "the copy did not save again once the server was back");

        CDatabase db;
        m_pools.open(db, pool);
        QHash<int, Report> inPool;
        CRecordset rs = db.OpenRecordset(
            QStringLiteral(
                "select PlayerId, Picks, TieBreakerPoints from Sheet where WeekId = :pWeekId"),
            dbOpenSnapshot, {Param::I16(QStringLiteral("pWeekId"), kWeek)});
        for (; !rs.Eof(); rs.MoveNext())
            inPool[rs.Int32(0)] = {true, false, rs.Text(1), rs.Int16(2)};
        for (int player = 2; player <= kPlayers + 1; ++player) {
            const Report want = reported.value(player);
            const Report got = inPool.value(player);
            if (want.unknown)
                continue;
            QVERIFY2(got.stored == want.stored,
                     qPrintable(QStringLiteral("player %1: reported %2, the pool has %3")
                                    .arg(player)
                                    .arg(want.stored ? "stored" : "not stored",
                                         got.stored ? "his sheet" : "none")));
            if (want.stored) {
                QVERIFY2(got.picks == want.picks,
                         qPrintable(QStringLiteral("player %1: other picks").arg(player)));
                QCOMPARE(got.tieBreaker, want.tieBreaker);
            }
        }
    }

    // The shorter workflows: each killed at random points too.
    void otherWorkflowsKilledAtRandom_data() {
        QTest::addColumn<QStringList>("prepare");
        QTest::addColumn<QStringList>("workflow");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("success");
        const QString at = QStringLiteral("@");
        QTest::newRow("sheet save")
            << QStringList()
            << QStringList{QStringLiteral("save-sheet"), at, QStringLiteral("7"),
                           QStringLiteral("250"), QStringLiteral("77")}
            << QStringList{QStringLiteral("Sheet")} << QStringLiteral("pool")
            << QByteArray("stored");
        QTest::newRow("spreads") << QStringList()
                                 << QStringList{QStringLiteral("spreads"), at, QStringLiteral("7"),
                                                QStringLiteral("5")}
                                 << QStringList{QStringLiteral("Game")} << QStringLiteral("pool")
                                 << QByteArray("spreads stored");
        QTest::newRow("rules (recomputes the yearly totals)")
            << QStringList() << QStringList{QStringLiteral("rules"), at, QStringLiteral("6")}
            << QStringList{QStringLiteral("Rules")} << QStringLiteral("pool")
            << QByteArray("rules stored");
        QTest::newRow("unlock week 6")
            << QStringList() << QStringList{QStringLiteral("unlock"), at, QStringLiteral("6")}
            << QStringList{QStringLiteral("Week")} << QStringLiteral("pool")
            << QByteArray("unlocked");
        QTest::newRow("backup") << QStringList()
                                << QStringList{QStringLiteral("backup"), at,
                                               file(QStringLiteral("target.mdb"))}
                                << QStringList{QStringLiteral("Sheet")} << QStringLiteral("backup")
                                << QByteArray("backed up");
        QTest::newRow("restore") << QStringList()
                                 << QStringList{QStringLiteral("restore"), at,
                                                m_pools.location(QStringLiteral("locked"))}
                                 << QStringList{QStringLiteral("Week"), QStringLiteral("Sheet")}
                                 << QStringLiteral("restore") << QByteArray("restored");
        QTest::newRow("repair") << QStringList() << QStringList{QStringLiteral("repair"), at}
                                << QStringList{QStringLiteral("Sheet")} << QStringLiteral("repair")
                                << QByteArray("repaired");
        // Week 21 is not finished: the helper answers the second question Yes as well.
        QTest::newRow("new season")
            << QStringList() << QStringList{QStringLiteral("new-season"), at}
            << QStringList{QStringLiteral("Sheet"), QStringLiteral("Week"),
                           QStringLiteral("YearSheet"), QStringLiteral("PoolSetting")}
            << QStringLiteral("pool") << QByteArray("season started");
    }
    void otherWorkflowsKilledAtRandom() {
        QFETCH(QStringList, prepare);
        QFETCH(QStringList, workflow);
        QFETCH(QStringList, changes);
        QFETCH(QString, kind);
        QFETCH(QByteArray, success);
        if (m_pools.server() && kind != QLatin1String("pool"))
            QSKIP("works on a pool file");
        // The pool file's kept copy and the pool's list of kept seasons are named after the pool
        // file, which differs from trial to trial; tst_newseason kills it on the file.
        if (!m_pools.server() && workflow.first() == QLatin1String("new-season"))
            QSKIP("the new season on a pool file is killed in tst_newseason");
        killAtRandom(QString::fromLatin1(QTest::currentDataTag()), prepare, workflow, changes, kind,
                     success, m_pools.server() ? kServerShortTrials : kShortTrials, false,
                     m_pools.server());
    }
};

QTEST_GUILESS_MAIN(TestRelCrash)
#include "tst_rel_crash.moc"
