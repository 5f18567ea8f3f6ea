#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <memory>

#include "store/CDatabase.h"
#include "tst_rel_support.h"

// A lock or a correction killed with SIGKILL at a random moment of its work, in a separate
// process (gav_testhelper running the program's own workflow). Afterwards the file passes the
// integrity check and holds either exactly what it held before or exactly what a complete run
// gives, never a mixture; and the interrupted workflow can be run again to the same end.
//
// Every trial prints its seed; GAV_REL_SEED=<first seed> replays a run of trials.
class TestRelCrash : public QObject {
    Q_OBJECT

    static constexpr int kTrials = 24;
    static constexpr int kLockSeed = 1996;  // the lock's quick picks, so that runs agree

    QTemporaryDir m_dir;
    QString m_base;  // weeks 5 and 6 finished, week 7 open with sheets and quick-pick players
    QStringList m_recorrection;  // new results for week 5
    QStringList m_results7;      // results for week 7

    QString file(const QString& name) const { return m_dir.filePath(name); }

    // A helper command line on a pool file: "@" stands for the file.
    static QStringList onFile(QStringList args, const QString& pool) {
        args.replaceInStrings(QRegularExpression(QStringLiteral("^@$")), pool);
        return args;
    }

  private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_base = file(QStringLiteral("base.mdb"));
        rel::createPool(m_base, 300, 261);
        QRandomGenerator gen(1234);
        QStringList results5;
        QStringList results6;
        {
            CDatabase db;
            db.Open(m_base);
            rel::addRandomSheets(db, 5, 2, 220, gen);
            rel::addRandomSheets(db, 6, 2, 230, gen);
            rel::addRandomSheets(db, 7, 2, 240, gen);
            results5 = rel::randomResults(db, 5, gen);
            results6 = rel::randomResults(db, 6, gen);
            m_recorrection = rel::randomResults(db, 5, gen);
            m_results7 = rel::randomResults(db, 7, gen);
        }
        const QList<QStringList> setup = {
            {QStringLiteral("lock"), m_base, QStringLiteral("5"), QStringLiteral("1")},
            QStringList{QStringLiteral("correct"), m_base, QStringLiteral("5"),
                        QStringLiteral("2000")} +
                results5,
            {QStringLiteral("lock"), m_base, QStringLiteral("6"), QStringLiteral("2")},
            QStringList{QStringLiteral("correct"), m_base, QStringLiteral("6"),
                        QStringLiteral("2000")} +
                results6,
        };
        for (const QStringList& args : setup) {
            const rel::HelperRun run = rel::runHelper(args);
            QVERIFY2(rel::succeeded(run), qPrintable(rel::describe(run)));
        }
        CDatabase db;
        db.Open(m_base);
        QCOMPARE(db.OpenRecordset(QStringLiteral("select WeekStatus from Week where WeekId = 6"))
                     .Int16(0),
                 qint16(4));
    }

    void killedAtRandom_data() {
        QTest::addColumn<QStringList>("prepare");   // run on the start file first
        QTest::addColumn<QStringList>("workflow");  // the run that is killed
        QTest::addColumn<QStringList>("changes");   // tables a complete run must change
        const QStringList lock7 = {QStringLiteral("lock"), QStringLiteral("@"), QStringLiteral("7"),
                                   QString::number(kLockSeed)};
        QTest::newRow("lock week 7")
            << QStringList() << lock7
            << QStringList{QStringLiteral("Week"), QStringLiteral("Sheet")};
        QTest::newRow("correct week 7")
            << lock7
            << QStringList{QStringLiteral("correct"), QStringLiteral("@"), QStringLiteral("7"),
                           QStringLiteral("2000")} +
                   m_results7
            << QStringList{QStringLiteral("Week"), QStringLiteral("Sheet"),
                           QStringLiteral("CorrectionSheet"), QStringLiteral("YearSheet"),
                           QStringLiteral("TeamStandings")};
        QTest::newRow("correct week 5 again (recomputes weeks 5 and 6)")
            << QStringList()
            << QStringList{QStringLiteral("correct"), QStringLiteral("@"), QStringLiteral("5"),
                           QStringLiteral("2000")} +
                   m_recorrection
            << QStringList{QStringLiteral("Sheet"), QStringLiteral("CorrectionSheet"),
                           QStringLiteral("YearSheet")};
    }
    void killedAtRandom() {
        QFETCH(QStringList, prepare);
        QFETCH(QStringList, workflow);
        QFETCH(QStringList, changes);
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        const QString start = file(QStringLiteral("start.mdb"));
        QVERIFY(rel::copyPool(m_base, start));
        if (!prepare.isEmpty()) {
            const rel::HelperRun run = rel::runHelper(onFile(prepare, start));
            QVERIFY2(rel::succeeded(run), qPrintable(rel::describe(run)));
        }
        const QMap<QString, QByteArray> before = rel::digest(start);

        // What a complete run gives, twice: the comparison rests on the workflow giving the same
        // file from the same start.
        const QString full = file(QStringLiteral("full.mdb"));
        QVERIFY(rel::copyPool(start, full));
        rel::HelperRun run = rel::runHelper(onFile(workflow, full));
        QVERIFY2(rel::succeeded(run), qPrintable(rel::describe(run)));
        const qint64 workMs = qMax<qint64>(run.msAfterStart, 1);
        const QMap<QString, QByteArray> after = rel::digest(full);
        QVERIFY(rel::copyPool(start, full));
        run = rel::runHelper(onFile(workflow, full));
        QVERIFY2(rel::succeeded(run), qPrintable(rel::describe(run)));
        QCOMPARE(rel::digest(full), after);
        const QStringList changed = rel::differingTables(before, after);
        for (const QString& table : changes)
            QVERIFY2(changed.contains(table),
                     qPrintable(QStringLiteral("a complete run changes only %1")
                                    .arg(changed.join(QLatin1Char(' ')))));
        qInfo("%s: a complete run takes about %lld ms and changes %s", qPrintable(name), workMs,
              qPrintable(changed.join(QLatin1Char(' '))));

        const quint32 firstSeed = rel::trialSeed();
        qInfo("first seed %u (GAV_REL_SEED=%u replays these trials)", firstSeed, firstSeed);
        const QString trial = file(QStringLiteral("trial.mdb"));
        int untouched = 0;
        int done = 0;
        int inTransaction = 0;
        for (int i = 0; i < kTrials; ++i) {
            const quint32 seed = firstSeed + static_cast<quint32>(i);
            // Anywhere from the start of the work to a little after its usual end.
            const qint64 delayUs = QRandomGenerator(seed).bounded(workMs * 1100);
            QVERIFY(rel::copyPool(start, trial));

            QProcess p;
            p.start(QStringLiteral(GAV_HELPER_PATH), onFile(workflow, trial));
            QVERIFY(p.waitForStarted(10000));
            QByteArray out;
            while (!out.contains("start\n") && p.state() == QProcess::Running) {
                p.waitForReadyRead(20);
                out += p.readAllStandardOutput();
            }
            QVERIFY2(out.contains("start\n"), p.readAllStandardError().constData());
            QThread::usleep(static_cast<unsigned long>(delayUs));
            p.kill();
            QVERIFY(p.waitForFinished(10000));
            const bool killed = p.exitStatus() == QProcess::CrashExit;
            const bool hotJournal = QFile::exists(trial + QStringLiteral("-journal"));

            CDatabase db;
            db.Open(trial);  // rolls an interrupted transaction back
            const QString integrity = db.IntegrityCheck();
            const QMap<QString, QByteArray> now = rel::digest(db);
            db.Close();
            const QString outcome = now == before  ? QStringLiteral("as before")
                                    : now == after ? QStringLiteral("fully done")
                                                   : QStringLiteral("HALF DONE");
            qInfo("%s, trial %d, seed %u: killed %s after %lld us%s: %s", qPrintable(name), i, seed,
                  killed ? "while running" : "(already ended)", delayUs,
                  hotJournal ? ", inside its transaction" : "", qPrintable(outcome));
            QVERIFY2(integrity == QLatin1String("ok"),
                     qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(integrity)));
            QVERIFY2(now == before || now == after,
                     qPrintable(QStringLiteral("seed %1: half done; differs from before in %2, "
                                               "from a complete run in %3")
                                    .arg(seed)
                                    .arg(rel::differingTables(before, now).join(' '),
                                         rel::differingTables(after, now).join(' '))));
            inTransaction += hotJournal ? 1 : 0;
            if (now == after) {
                ++done;
                continue;
            }
            ++untouched;
            // The interrupted work can simply be done again.
            run = rel::runHelper(onFile(workflow, trial));
            QVERIFY2(rel::succeeded(run),
                     qPrintable(QStringLiteral("seed %1: ").arg(seed) + rel::describe(run)));
            QVERIFY2(
                rel::digest(trial) == after,
                qPrintable(
                    QStringLiteral("seed %1: running it again gives another result").arg(seed)));
        }
        qInfo("%s: %d trials as before, %d fully done, %d killed inside the transaction",
              qPrintable(name), untouched, done, inTransaction);
        // The trials are only worth something when kills land in the middle of the writing.
        QVERIFY2(inTransaction > 0, "no kill landed inside the workflow's transaction");
    }
};

QTEST_GUILESS_MAIN(TestRelCrash)
#include "tst_rel_crash.moc"
