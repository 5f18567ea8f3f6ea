#include <QProcess>
#include <QtTest>
#include <memory>

#include "app/SheetSave.h"
#include "base/GavError.h"
#include "base/Random.h"
#include "model/CSheet.h"
#include "model/Picks.h"
#include "store/CDatabase.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"

// A sheet save that meets the lock of another process retries silently five times, then asks
// Retry or Cancel. gav_testhelper hold-lock holds the write lock, so the save waits before its
// transaction begins; hold-read keeps a reader open, so the save's commit has to wait. Every
// pause comes after the save's transaction was rolled back, and the question is asked outside
// it.
class TestSheetLock : public QObject {
    Q_OBJECT

    std::unique_ptr<PoolFixture> m_pool;
    // Null until startHolder runs; releaseHolder accepts that state, so cleanup works even for a
    // test that stopped before starting the helper.
    std::unique_ptr<QProcess> m_holder;
    // The pause step is static in CSheet and outlives a test, so the value found at the start is
    // kept here and put back by cleanup.
    int m_defaultStep = 0;

    void startHolder(const QString& command = QStringLiteral("hold-lock")) {
        m_holder = std::make_unique<QProcess>();
        m_holder->start(QStringLiteral(GAV_HELPER_PATH), QStringList{command}
                                                             << m_pool->processArguments()
                                                             << QStringLiteral("120000"));
        QVERIFY2(m_holder->waitForStarted(10000), qPrintable(m_holder->errorString()));
        // A started process does not yet hold the lock. Waiting for its "locked" line keeps the
        // save from running ahead of it and succeeding without a single retry.
        QVERIFY(m_holder->waitForReadyRead(10000));
        QCOMPARE(m_holder->readLine().trimmed(), QByteArray("locked"));
    }
    // Makes the holder commit and waits until its lock is gone.
    bool releaseHolder() {
        // A helper that has already gone counts as released, so cleanup can call this again after
        // the test or its observer has done so.
        if (!m_holder || m_holder->state() == QProcess::NotRunning)
            return true;
        m_holder->write("release\n");
        // Closing the channel gives the helper end of input after the release line; the wait below
        // also lets QProcess deliver the pending bytes.
        m_holder->closeWriteChannel();
        if (!m_holder->waitForFinished(10000))
            return false;
        return m_holder->exitCode() == 0 && m_holder->readAll().contains("released");
    }

    int sheetRows() { return m_pool->scalar(QStringLiteral("select count(*) from Sheet")).toInt(); }

  private Q_SLOTS:
    void initTestCase() { m_defaultStep = CSheet::RetryPauseStepUs(); }
    void init() {
        m_pool = std::make_unique<PoolFixture>();
        // The smallest step keeps the pauses short, as some rows go through ten of them.
        CSheet::RetryPauseStepUs(1);
        Rng().Seed(7);
    }
    void cleanup() {
        // The observers capture locals of the test function by reference, so the static hook is
        // emptied before anything else can call it. The helper is then finished before the pool it
        // has open is destroyed.
        CSheet::SetRetryObserver({});
        QVERIFY(releaseHolder());
        m_holder.reset();
        m_pool.reset();
        CSheet::RetryPauseStepUs(m_defaultStep);
    }

    void lockRetries_data() {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QList<int>>("answers");   // Prompts::Answer for each question
        QTest::addColumn<int>("releaseAtPause");   // the pause during which the lock goes; 0: never
        QTest::addColumn<QList<int>>("attempts");  // n at each pause
        QTest::addColumn<bool>("saved");
        QTest::newRow("five silent retries, then stored")
            << QStringLiteral("hold-lock") << QList<int>{} << 5 << QList<int>{1, 2, 3, 4, 5}
            << true;
        QTest::newRow("sixth failure asks; Cancel")
            << QStringLiteral("hold-lock") << QList<int>{int(Prompts::Answer::Cancel)} << 0
            << QList<int>{1, 2, 3, 4, 5} << false;
        QTest::newRow("Retry counts again from 1, then stored")
            << QStringLiteral("hold-lock") << QList<int>{int(Prompts::Answer::Retry)} << 7
            << QList<int>{1, 2, 3, 4, 5, 1, 2} << true;
        QTest::newRow("Retry gives five more silent attempts, then asks again")
            << QStringLiteral("hold-lock")
            << QList<int>{int(Prompts::Answer::Retry), int(Prompts::Answer::Cancel)} << 0
            << QList<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5} << false;
        QTest::newRow("commit waits for a reader, then stored")
            << QStringLiteral("hold-read") << QList<int>{} << 3 << QList<int>{1, 2, 3} << true;
        QTest::newRow("commit waits for a reader; Cancel rolls back")
            << QStringLiteral("hold-read") << QList<int>{int(Prompts::Answer::Cancel)} << 0
            << QList<int>{1, 2, 3, 4, 5} << false;
    }
    void lockRetries() {
        QFETCH(QString, holder);
        QFETCH(QList<int>, answers);
        QFETCH(int, releaseAtPause);
        QFETCH(QList<int>, attempts);
        QFETCH(bool, saved);
        if (m_pool->server() && holder == QStringLiteral("hold-read"))
            QSKIP("a reader holding up a commit is the pool file's locking: file engine only");

        // This copy of the program waits only briefly for the lock before it reports 3186.
        CDatabase db;
        m_pool->openDatabase(db, 50);
        startHolder(holder);

        QList<int> seen;
        QList<int> depths;  // open transactions during each pause
        bool released = true;
        CSheet::SetRetryObserver([&](int n) {
            seen << n;
            depths << db.TransactionDepth();
            if (seen.size() == releaseAtPause)
                released = releaseHolder();
        });
        ScriptedPrompts prompts;
        for (int a : answers)
            prompts.expect(ErrorDescription(Err::RowLocked), static_cast<Prompts::Answer>(a));

        CSheet sheet;
        sheet.PlayerId(3);
        sheet.PicksTeamIdSet(15, 2);
        sheet.TieBreakerPoints(44);
        QCOMPARE(SaveSheetAsking(sheet, db, 5).done(), saved);
        QVERIFY(released);
        VERIFY_PROMPTS(prompts);
        QCOMPARE(seen, attempts);
        for (int d : depths)
            QCOMPARE(d, 0);
        for (const ScriptedPrompts::Record& r : prompts.records()) {
            QCOMPARE(r.buttons, Prompts::Buttons::RetryCancel);
            QCOMPARE(r.icon, Prompts::Icon::Critical);
            QCOMPARE(r.title, QStringLiteral("GAV 96"));
        }
        // Cancel leaves no transaction behind.
        QCOMPARE(db.TransactionDepth(), 0);

        QVERIFY(releaseHolder());
        QCOMPARE(sheetRows(), saved ? 1 : 0);
        if (saved) {
            CSheet back;
            back.PlayerId(3);
            QVERIFY(back.Fetch(db, 5));
            QCOMPARE(back.picks(), sheet.picks());
            QCOMPARE(back.TieBreakerPoints(), qint16(44));
        } else {
            // The copy can save again once the lock is gone.
            CSheet::SetRetryObserver({});
            QVERIFY(sheet.Save(db, 5));
            QCOMPARE(sheetRows(), 1);
        }
    }

    // The retry policy is the caller's: without any prompts, a save under a lock that stays
    // makes exactly the tries it was given, each after a pause outside any transaction, then
    // raises the lock error with nothing left open or stored.
    void retryPolicyWithoutPrompts_data() {
        QTest::addColumn<int>("tries");
        QTest::newRow("no retry") << 0;
        QTest::newRow("two tries") << 2;
        QTest::newRow("seven tries") << 7;
    }
    void retryPolicyWithoutPrompts() {
        QFETCH(int, tries);
        CDatabase db;
        m_pool->openDatabase(db, 50);
        startHolder();
        QList<int> seen;
        QList<int> depths;
        CSheet::SetRetryObserver([&](int n) {
            seen << n;
            depths << db.TransactionDepth();
        });
        ScriptedPrompts prompts;  // any question fails the test
        CSheet sheet;
        sheet.PlayerId(3);
        sheet.PicksTeamIdSet(15, 2);
        CSheet::RetryPolicy policy;
        policy.tries = tries;
        policy.pauseStepUs = 0;
        int raised = 0;
        try {
            sheet.Save(db, 5, {}, policy);
        } catch (const GavError& e) {
            raised = e.number();
        }
        QCOMPARE(raised, Err::RowLocked);
        VERIFY_PROMPTS(prompts);
        QList<int> expected;
        for (int n = 1; n <= tries; ++n)
            expected << n;
        QCOMPARE(seen, expected);
        QCOMPARE(depths, QList<int>(tries, 0));
        QCOMPARE(db.TransactionDepth(), 0);
        QVERIFY(releaseHolder());
        QCOMPARE(sheetRows(), 0);
    }

    // Removing a blank sheet under another copy's lock goes through the same retries.
    void deleteWaitsForLock() {
        // The stored row has one pick while the sheet saved below is still blank, which makes Save
        // remove the row instead of editing it.
        m_pool->addSheet(5, 3, Picks::FromCodes({1}));
        CDatabase db;
        m_pool->openDatabase(db, 50);
        startHolder();
        int pauses = 0;
        bool released = true;
        CSheet::SetRetryObserver([&](int) {
            // Attempts one and two meet the lock; the release during the second pause lets the
            // third succeed, so exactly two pauses are expected and no question.
            if (++pauses == 2)
                released = releaseHolder();
        });
        ScriptedPrompts prompts;
        CSheet sheet;
        sheet.PlayerId(3);
        QVERIFY(sheet.Save(db, 5));
        QVERIFY(released);
        VERIFY_PROMPTS(prompts);
        QCOMPARE(pauses, 2);
        QCOMPARE(sheetRows(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSheetLock)
#include "tst_sheetlock.moc"
