/*
 * Checks opening and loading a pool against a pool folder that a fixture builds. In the loading
 * tests FillPool writes the rows, the pool opens the folder and Load reads players, weeks and
 * teams into the pool's lists; a test does its damage before the open, or after it when a whole
 * table goes. ScriptedPrompts is set up before Load with the error texts the test expects. The
 * counts then tell how far the loading got: a damaged row or missing rules let it go on, a missing
 * table ends it.
 */
#include <QtTest>

#include "model/Pool.h"
#include "support/PoolFixture.h"
#include "support/Raised.h"
#include "support/ScriptedPrompts.h"

namespace {

// A small pool: two players, rules with 4 a week into the weekly pot, the season's weeks with
// two sheets in week 3, and six teams.
void FillPool(PoolFixture& f) {
    f.addPlayer(1, QStringLiteral("Ann"), QStringLiteral("Archer"), true);
    f.addPlayer(2, QStringLiteral("Bob"), QStringLiteral("Baker"));
    // The two values add up to the 5 that TotalPoints gives, and the 4 is what one sheet brings
    // into the week's pot.
    f.setRules({{QStringLiteral("WeekPoolPoints"), 4.0}, {QStringLiteral("YearPoolPoints"), 1.0}});
    f.addSeasonWeeks();
    f.addSheet(3, 1);
    f.addSheet(3, 2);
    f.addTeams(6);
}

}  // namespace

class TstPool : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void poolFilePath_data();
    void poolFilePath();
    void openMissingFile();
    void loadReadsEverything();
    void loadGoesOnWithoutRules();
    void loadGoesOnPastADamagedRow_data();
    void loadGoesOnPastADamagedRow();
    void loadFails_data();
    void loadFails();
};

void TstPool::poolFilePath_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");
    QTest::newRow("absolute") << QStringLiteral("/srv/pool") << QStringLiteral("/srv/pool/GAV.MDB");
    QTest::newRow("relative") << QStringLiteral("pool") << QStringLiteral("pool/GAV.MDB");
}

void TstPool::poolFilePath() {
    QFETCH(QString, folder);
    QTEST(Pool::PoolFilePath(folder), "path");
}

void TstPool::openMissingFile() {
    QTemporaryDir empty;
    Pool pool;
    try {
        pool.Open(empty.path());
        // Reached when Open raises nothing, so an open that fails silently does not pass.
        QFAIL("a folder without a pool file opened");
    } catch (const GavError& e) {
        QCOMPARE(e.number(), Err::FileNotFound);
    }
    // A failed open leaves the pool as it was made: no open database and no folder remembered.
    QVERIFY(!pool.Database.IsOpen());
    QVERIFY(pool.Folder.isEmpty());
}

void TstPool::loadReadsEverything() {
    PoolFixture f;
    FillPool(f);
    ScriptedPrompts p;
    Pool pool;
    f.openPool(pool);
    QCOMPARE(pool.Folder, f.folder());
    pool.Load();
    VERIFY_PROMPTS(p);
    QCOMPARE(pool.PlayerList.count(), 2);
    QCOMPARE(pool.Rules.TotalPoints(), 5.0);
    QCOMPARE(pool.WeekList.count(), 21);
    QCOMPARE(pool.TeamList.count(), 6);
    QVERIFY(!pool.Player);
    QCOMPARE(pool.YearWinnerList.count(), 0);
    // The rules were there when the weeks were read: week 3's pot so far is 2 sheets x 4.
    QCOMPARE(pool.WeekList.Item(QStringLiteral("3"))->WeekPot(), 8.0);
    QCOMPARE(pool.WeekList.Item(QStringLiteral("4"))->WeekPot(), 0.0);
}

void TstPool::loadGoesOnWithoutRules() {
    PoolFixture f;
    FillPool(f);
    f.exec(QStringLiteral("DELETE FROM Rules"));
    ScriptedPrompts p;
    p.expect(QStringLiteral("Error 3021 occurred"));
    Pool pool;
    f.openPool(pool);
    pool.Load(ShowError);
    VERIFY_PROMPTS(p);
    QCOMPARE(pool.PlayerList.count(), 2);
    QCOMPARE(pool.WeekList.count(), 21);
    // The two sheets are still in week 3, but with no rules they bring nothing into the pot: 0
    // instead of 8.
    QCOMPARE(pool.WeekList.Item(QStringLiteral("3"))->WeekPot(), 0.0);
    QCOMPARE(pool.TeamList.count(), 6);
}

// A row that cannot be read in full: loaded as the windows load it (ShowError), the error is
// shown and the loading goes on with the next row; without a handler (gavctl) it is raised.
void TstPool::loadGoesOnPastADamagedRow_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("players");
    QTest::addColumn<int>("weeks");
    QTest::addColumn<int>("teams");
    // The damaged team and the damaged week still count, so these lists keep their full 6 and 21.
    QTest::newRow("a team") << "UPDATE Team SET ConferenceId = 'x' WHERE TeamId = 2" << 2 << 21
                            << 6;
    QTest::newRow("a week") << "UPDATE Week SET WeekPot = 'x' WHERE WeekId = 5" << 2 << 21 << 6;
    // The first player's row fails and the list stays empty although player 2 is intact; weeks and
    // teams are read all the same.
    QTest::newRow("a player, the players after it not read")
        << "UPDATE Player SET QuikPik = 'x' WHERE PlayerId = 1" << 0 << 21 << 6;
}

void TstPool::loadGoesOnPastADamagedRow() {
    QFETCH(QString, damage);
    if (PoolFixture::ServerEngine())
        QSKIP("a server column holds only its own type");
    PoolFixture f;
    FillPool(f);
    f.exec(damage);
    {
        ScriptedPrompts p;
        p.expect(QStringLiteral("Error 13 occurred for reason"));
        Pool pool;
        f.openPool(pool);
        pool.Load(ShowError);
        VERIFY_PROMPTS(p);
        QTEST(static_cast<int>(pool.PlayerList.count()), "players");
        QTEST(static_cast<int>(pool.WeekList.count()), "weeks");
        QTEST(static_cast<int>(pool.TeamList.count()), "teams");
    }
    // The same damaged data without a handler: no prompt is scripted, so the error has to reach
    // the caller. The block above has ended, so the first pool and its prompts are gone before
    // these are made.
    ScriptedPrompts p;
    Pool pool;
    f.openPool(pool);
    QCOMPARE(RaisedError([&] { pool.Load(); }), Err::TypeMismatch);
    VERIFY_PROMPTS(p);
}

void TstPool::loadFails_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("weeks");
    // Weeks are read before teams: without Week both lists stay empty, without Team the 21 weeks
    // are already in.
    QTest::newRow("weeks unreadable") << QStringLiteral("Week") << 0;
    QTest::newRow("teams unreadable") << QStringLiteral("Team") << 21;
}

void TstPool::loadFails() {
    QFETCH(QString, table);
    QFETCH(int, weeks);
    PoolFixture f;
    FillPool(f);
    Pool pool;
    f.openPool(pool);
    f.exec(QStringLiteral("DROP TABLE ") + table);  // after the open, which checks the tables
    ScriptedPrompts p;
    // The text leaves out the error number, so it fits the error of either dropped table.
    p.expect(QStringLiteral("occurred for reason"));
    QVERIFY(!ShownOnError([&] { pool.Load(ShowError); }));
    VERIFY_PROMPTS(p);
    QCOMPARE(pool.PlayerList.count(), 2);
    QCOMPARE(pool.WeekList.count(), weeks);
    QCOMPARE(pool.TeamList.count(), 0);
}

QTEST_GUILESS_MAIN(TstPool)
#include "tst_pool.moc"
