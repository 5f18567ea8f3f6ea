#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <vector>

#include "app/SheetSave.h"
#include "app/WeekData.h"
#include "model/CSheet.h"
#include "model/CWeek.h"
#include "model/Picks.h"
#include "model/Pool.h"
#include "store/CDatabase.h"
#include "support/Ended.h"
#include "support/ScriptedPrompts.h"
#include "tst_rel_support.h"

// Copies of the program save pick sheets on one pool through the pick sheet's save path (with
// its retries on a locked row), while a manager's copy locks the week and later corrects it:
// eight copies on a pool file, fifty on a pool on a server (GAV_TEST_ENGINE=postgresql), where
// sheet saves run side by side. Nothing reported as stored may go missing, nothing reported as
// refused may land, and the money must match the sheets that were charged.
//
// The copies' random sheets come from seeds printed at the start; GAV_REL_SEED replays them.
class TestRelContention : public QObject {
    Q_OBJECT

    rel::Pools m_pools;
    const int kSavers = m_pools.server() ? 50 : 8;
    const int kSaves = m_pools.server() ? 100 : 250;  // per copy
    static constexpr int kPlayersPerSaver = 10;  // each copy saves the sheets of its own players
    static constexpr int kWeek = 5;
    static constexpr int kBusyMs = CDatabase::kDefaultBusyTimeoutMs;
    // Each copy's pause between two saves: on a server, long enough that the saves go on
    // through the lock and the correction.
    const int kThinkMs = m_pools.server() ? 10 : 2;
    // Another copy's long write, longer than the savers wait for a lock: their saves meet a
    // locked row and go through their own retries.
    static constexpr int kLongWriteMs = kBusyMs + 500;

    // What the file should hold for a player after the saves reported so far.
    struct Report {
        bool stored = false;  // a row
        QString picks;        // its picks text (blank: completed by the lock)
        int tieBreaker = 255;
    };

    // A running copy and the lines it printed so far.
    struct Copy {
        std::unique_ptr<QProcess> process;
        QByteArray pending;
        QStringList lines;
        int saves = 0;

        void read() {
            pending += process->readAllStandardOutput();
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QString line = QString::fromUtf8(pending.left(end));
                pending.remove(0, end + 1);
                lines << line;
                if (line.startsWith(QLatin1String("stored ")) ||
                    line.startsWith(QLatin1String("refused ")) ||
                    line.startsWith(QLatin1String("failed ")))
                    ++saves;
            }
        }
    };

  private Q_SLOTS:
    void initTestCase() {
        QString why;
        if (!m_pools.start(&why))
            QSKIP(qPrintable(why));
    }

    void savesWhileTheWeekIsLockedAndCorrected() {
        const QString pool = QStringLiteral("contention");
        const int players = 1 + kSavers * kPlayersPerSaver;
        m_pools.create(pool, players);
        QStringList results;
        {
            CDatabase db;
            m_pools.open(db, pool);
            QRandomGenerator gen(5);
            results = rel::randomResults(db, kWeek, gen);
        }
        QElapsedTimer clock;
        clock.start();

        const quint32 seed = rel::trialSeed();
        qInfo("seeds %u to %u (GAV_REL_SEED=%u replays them)", seed, seed + kSavers - 1, seed);
        std::vector<Copy> copies(kSavers);
        for (int i = 0; i < kSavers; ++i) {
            Copy& c = copies[static_cast<size_t>(i)];
            c.process = std::make_unique<QProcess>();
            QProcess* p = c.process.get();
            connect(p, &QProcess::readyReadStandardOutput, this, [&c] { c.read(); });
            p->start(
                QStringLiteral(GAV_HELPER_PATH),
                m_pools.args(QStringLiteral("save-sheets"), pool,
                             {QString::number(kWeek), QString::number(2 + i * kPlayersPerSaver),
                              QString::number(kPlayersPerSaver), QString::number(kSaves),
                              QString::number(seed + static_cast<quint32>(i)),
                              QString::number(kBusyMs), QString::number(kThinkMs)}));
        }
        for (Copy& c : copies)
            QVERIFY2(c.process->waitForStarted(10000), qPrintable(c.process->errorString()));
        const auto savesSoFar = [&copies] {
            int n = 0;
            for (const Copy& c : copies)
                n += c.saves;
            return n;
        };
        const auto allEnded = [&copies] {
            for (const Copy& c : copies)
                if (c.process->state() != QProcess::NotRunning)
                    return false;
            return true;
        };
        // Runs a manager's workflow in its own process while the savers go on.
        const auto manager = [&](const QStringList& args) {
            QProcess p;
            p.start(QStringLiteral(GAV_HELPER_PATH), args);
            if (!p.waitForStarted(10000))
                return QStringLiteral("not started: ") + p.errorString();
            if (!QTest::qWaitFor([&p] { return p.state() == QProcess::NotRunning; }, 120000)) {
                p.kill();
                p.waitForFinished();
                return QStringLiteral("timed out");
            }
            const QString out = QString::fromUtf8(p.readAllStandardOutput());
            if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
                return QStringLiteral("failed: ") + out +
                       QString::fromUtf8(p.readAllStandardError());
            return out;
        };

        // A long write of another copy comes once an eighth of the saves are in, the lock once
        // a quarter are, the correction a while after the lock.
        const int total = kSavers * kSaves;
        QVERIFY(QTest::qWaitFor([&] { return savesSoFar() >= total / 8 || allEnded(); }, 120000));
        const QString held = manager(
            m_pools.args(QStringLiteral("hold-lock"), pool, {QString::number(kLongWriteMs)}));
        QVERIFY2(held.contains(QLatin1String("released")), qPrintable(held));
        QVERIFY(QTest::qWaitFor([&] { return savesSoFar() >= total / 4 || allEnded(); }, 120000));
        const int savesBeforeLock = savesSoFar();
        const QString locked = manager(m_pools.args(
            QStringLiteral("lock"), pool, {QString::number(kWeek), QStringLiteral("96")}));
        QVERIFY2(locked.startsWith(QLatin1String("start\nlocked")), qPrintable(locked));
        const int savesAtLock = savesSoFar();
        QVERIFY(QTest::qWaitFor(
            [&] { return savesSoFar() >= savesAtLock + total / 8 || allEnded(); }, 120000));
        const QString corrected = manager(
            m_pools.args(QStringLiteral("correct"), pool,
                         QStringList{QString::number(kWeek), QStringLiteral("2000")} + results));
        QVERIFY2(corrected.contains(QLatin1String("corrected 4")), qPrintable(corrected));
        const int savesAtCorrection = savesSoFar();
        QVERIFY(QTest::qWaitFor(allEnded, 180000));
        qInfo(
            "%d copies; saves reported: %d before the lock began, %d when it had ended, %d when "
            "the correction had ended, %d in all, in %lld ms",
            kSavers, savesBeforeLock, savesAtLock, savesAtCorrection, savesSoFar(),
            clock.elapsed());

        // What the copies reported: the last report of each player decides his stored sheet.
        QHash<int, Report> last;
        int stored = 0;
        int refused = 0;
        long pauses = 0;
        long questions = 0;
        QStringList failures;
        for (int i = 0; i < kSavers; ++i) {
            Copy& c = copies[static_cast<size_t>(i)];
            c.read();
            const QString errors = QString::fromUtf8(c.process->readAllStandardError());
            QVERIFY2(c.process->exitStatus() == QProcess::NormalExit &&
                         c.process->exitCode() == 0 && c.lines.contains(QLatin1String("done")),
                     qPrintable(QStringLiteral("copy %1: %2").arg(i).arg(errors)));
            QCOMPARE(c.saves, kSaves);
            bool refusedBefore = false;
            for (const QString& line : std::as_const(c.lines)) {
                const QStringList f = line.split(QLatin1Char(' '));
                if (f.first() == QLatin1String("stored")) {
                    // Once the week is locked, it stays locked: nothing after a refusal lands.
                    QVERIFY2(!refusedBefore,
                             qPrintable(QStringLiteral("copy %1 stored a sheet after a refusal: %2")
                                            .arg(i)
                                            .arg(line)));
                    // A blank sheet removes a stored one; with none stored it is stored as a
                    // blank row, which the lock then completes at random.
                    Report& r = last[f.at(1).toInt()];
                    const QString picks = rel::picksFromHex(f.at(2));
                    if (picks != Picks::Blank())
                        r = {true, picks, f.at(3).toInt()};
                    else
                        r = r.stored ? Report{} : Report{true, picks, 255};
                    ++stored;
                } else if (f.first() == QLatin1String("refused")) {
                    refusedBefore = true;
                    ++refused;
                } else if (f.first() == QLatin1String("failed")) {
                    failures << QStringLiteral("copy %1: %2").arg(i).arg(line);
                } else if (f.first() == QLatin1String("retries")) {
                    pauses += f.at(1).toLong();
                    questions += f.at(2).toLong();
                }
            }
        }
        qInfo("%d saves stored, %d refused; %ld pauses for a locked row, %ld Retry questions",
              stored, refused, pauses, questions);
        // With every lock conflict answered Retry, no save may fail.
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        QVERIFY2(stored > 0 && refused > 0, "the lock did not fall among the saves");

        CDatabase db;
        m_pools.open(db, pool);
        QCOMPARE(db.IntegrityCheck(), QStringLiteral("ok"));
        const qint16 games = static_cast<qint16>(rel::weekGames(db, kWeek).size());
        QHash<int, Report> inFile;
        CRecordset rs = db.OpenRecordset(
            QStringLiteral("select PlayerId, Picks, TieBreakerPoints, CorrectCount, WrongCount "
                           "from Sheet where WeekId = :pWeekId"),
            dbOpenSnapshot, {Param::I16(QStringLiteral("pWeekId"), kWeek)});
        QStringList uncorrected;
        for (; !rs.Eof(); rs.MoveNext()) {
            inFile[rs.Int32(0)] = {true, rs.Text(1), rs.Int16(2)};
            if (rs.Int16(3) + rs.Int16(4) != games)
                uncorrected << QString::number(rs.Int32(0));
        }
        int expectedRows = 0;
        for (int player = 2; player <= players; ++player) {
            const Report want = last.value(player);
            const bool wantRow = want.stored;
            expectedRows += wantRow ? 1 : 0;
            QVERIFY2(inFile.contains(player) == wantRow,
                     qPrintable(QStringLiteral("player %1: reported %2, the file has %3")
                                    .arg(player)
                                    .arg(wantRow ? "a stored sheet" : "no sheet",
                                         inFile.contains(player) ? "one" : "none")));
            if (wantRow && want.picks == Picks::Blank()) {
                QVERIFY2(
                    Picks::Count(inFile.value(player).picks) == games &&
                        inFile.value(player).tieBreaker != 255,
                    qPrintable(QStringLiteral("player %1: blank sheet not completed").arg(player)));
            } else if (wantRow) {
                QVERIFY2(
                    inFile.value(player).picks == want.picks,
                    qPrintable(QStringLiteral("player %1: other picks in the file").arg(player)));
                QCOMPARE(inFile.value(player).tieBreaker, want.tieBreaker);
            }
        }
        QCOMPARE(inFile.size(), expectedRows);

        // Every sheet in the file was there when the week was locked and corrected: none came
        // in behind the lock.
        QVERIFY2(uncorrected.isEmpty(),
                 qPrintable(QStringLiteral("%1 sheets were stored in the locked week after the "
                                           "lock (neither completed, charged nor corrected): "
                                           "players %2")
                                .arg(uncorrected.size())
                                .arg(uncorrected.join(QLatin1Char(' ')))));
        // The week's pot is the contributions of exactly the sheets it holds.
        CRecordset week = db.OpenRecordset(
            QStringLiteral("select WeekStatus, WeekPot, YearPot, WeekPoolPoints, YearPoolPoints "
                           "from Week where WeekId = :pWeekId"),
            dbOpenSnapshot, {Param::I16(QStringLiteral("pWeekId"), kWeek)});
        QCOMPARE(week.Int16(0), qint16(4));
        QCOMPARE(week.Double(1), week.Double(3) * expectedRows);
        QCOMPARE(week.Double(2), week.Double(4) * expectedRows);
        QVERIFY2(pauses > 0, "no save met another copy's lock: the retries were not exercised");
    }

    // The same race, step by step: a player's save checks the week's status (Open), then has to
    // wait for the write lock while another copy locks the week. When the lock is gone the save
    // must be refused, not land in the locked week behind the pot and the quick picks.
    void saveWaitingBehindTheLock() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = QStringLiteral("behind");
        m_pools.create(file, 3);
        {
            CDatabase db;
            m_pools.open(db, file);
            QRandomGenerator gen(8);
            rel::addRandomSheets(db, kWeek, 3, 3, gen);  // somebody has played
        }
        Pool pool;
        m_pools.open(pool.Database, file, 50);
        pool.Folder = dir.path();
        pool.Load();
        pool.Player = pool.PlayerList.ItemById(2);
        CWeek* week = pool.WeekList.ItemById(kWeek).get();
        QVERIFY(week && EnsureWeekGames(pool, *week));
        CSheet entered;
        for (const CGameList::Ptr& game : week->m_GameList)
            entered.PicksTeamIdSet(game->GameId(), game->HomeId());
        entered.TieBreakerPoints(40);

        // Another copy is writing when the save begins.
        QProcess holder;
        holder.start(QStringLiteral(GAV_HELPER_PATH),
                     m_pools.args(QStringLiteral("hold-lock"), file, {QStringLiteral("60000")}));
        QVERIFY(holder.waitForStarted(10000) && holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
        // While the save waits, that copy finishes and the manager's copy locks the week.
        QString lockRun;
        CSheet::SetRetryObserver([&](int n) {
            if (n != 1 || !lockRun.isEmpty())
                return;
            holder.write("release\n");
            holder.closeWriteChannel();
            holder.waitForFinished(10000);
            const rel::HelperRun run = rel::runHelper(m_pools.args(
                QStringLiteral("lock"), file, {QString::number(kWeek), QStringLiteral("1")}));
            lockRun = rel::succeeded(run) ? QStringLiteral("locked") : rel::describe(run);
        });
        ScriptedPrompts p;
        p.expect(QStringLiteral("This week has been locked.  It is too late to save picks."));
        const Outcome result = SaveSheet(pool, *week, 2, entered);
        CSheet::SetRetryObserver({});
        QCOMPARE(lockRun, QStringLiteral("locked"));
        VERIFY_PROMPTS(p);
        QCOMPARE(Ended(result), QStringLiteral("refused"));

        CDatabase db;
        m_pools.open(db, file);
        QCOMPARE(db.OpenRecordset(QStringLiteral("select count(*) from Sheet where PlayerId = 2"))
                     .Int32(0),
                 0);
        CRecordset w = db.OpenRecordset(
            QStringLiteral("select WeekPot, WeekPoolPoints, (select count(*) from Sheet s "
                           "where s.WeekId = Week.WeekId) from Week where WeekId = :pWeekId"),
            dbOpenSnapshot, {Param::I16(QStringLiteral("pWeekId"), kWeek)});
        QCOMPARE(w.Double(0), w.Double(1) * w.Int32(2));
    }
};

QTEST_GUILESS_MAIN(TestRelContention)
#include "tst_rel_contention.moc"
