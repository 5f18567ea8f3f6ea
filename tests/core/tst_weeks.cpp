/*
 * Tests the team, game and week lists and the week object, mostly against a small pool database
 * that PoolFixture fills row by row. Rows are often added or changed through the fixture after a
 * Fetch, which tells values held in memory from those read again. What Save wrote is checked
 * through a newly fetched list or plain SQL, not through the object that was saved. Each
 * VERIFY_PROMPTS compares the messages shown with those announced beforehand; where none was
 * announced, the call has to stay silent.
 */
#include <QtTest>

#include "model/CGameList.h"
#include "model/CRules.h"
#include "model/CTeamList.h"
#include "model/CWeekList.h"
#include "model/Picks.h"
#include "support/PoolFixture.h"
#include "support/Raised.h"
#include "support/ScriptedPrompts.h"

namespace {

// The week list of the fixture's pool, read with rules whose weekly contribution is dPoolPoints.
CWeekList FetchWeeks(PoolFixture& f, double dPoolPoints = 0) {
    CRules rules;
    rules.WeekPoolPoints(dPoolPoints);
    CWeekList weeks;
    // The contribution has to be in the rules before this call, because Fetch works out pots that
    // are not stored.
    weeks.Fetch(f.db(), rules);
    return weeks;
}

// Builds a week without any database row; whatever is not set here keeps the default of CWeek.
std::shared_ptr<CWeek> MakeWeek(qint16 id, qint16 status) {
    auto week = std::make_shared<CWeek>();
    week->WeekId(id);
    week->WeekStatus(status);
    return week;
}

}  // namespace

// QtTest pairs a slot with the _data slot of the same name and runs it once per row, so the two
// have to be renamed together.
class TstWeeks : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Teams
    void teamsFetchInRowOrder();
    void teamsFetchAddsToWhatIsThere();
    void teamsFetchPassesEngineErrorOn();
    void itemAndAdd();

    // Games
    void gamesFetchInGameIdOrder();
    void gamesFetchShowsError();

    // Weeks
    void weekName_data();
    void weekName();
    void weekAbbrev_data();
    void weekAbbrev();
    void locked_data();
    void locked();
    void pots_data();
    void pots();
    void correctionSheetLoadedPastLocked_data();
    void correctionSheetLoadedPastLocked();
    void sheetCountCache_data();
    void sheetCountCache();
    void countOfUnfinishedWeekNotKept();
    void calcWeekPot();
    void fetchWeekStatus();
    void saveRoundTrip();
    void saveAddsMissingRow();
    void saveFailureShownAndRowKept();

    // Week list
    void weekListFetchPassesEngineErrorOn();
    void comboLoadListsWeeksInIdOrder();
    void comboLoadStopsAtMissingWeek();
};

void TstWeeks::teamsFetchInRowOrder() {
    PoolFixture f;
    // The ids 9, 3 and 27 are added out of order, so the list below can only start with 3 if Fetch
    // sorts by id.
    f.addTeam(9, QStringLiteral("Miami"), QStringLiteral("Dolphins"), QStringLiteral("MIA"), 1, 1);
    f.addTeam(3, QStringLiteral("Buffalo"), QStringLiteral("Bills"), QStringLiteral("BUF"), 1, 1);
    f.addTeam(27, QStringLiteral("Dallas"), QStringLiteral("Cowboys"), QStringLiteral("DAL"), 4, 2);
    ScriptedPrompts p;
    CTeamList teams;
    teams.Fetch(f.db());
    VERIFY_PROMPTS(p);
    QCOMPARE(teams.count(), 3);
    // Positions count from 1. An integer argument is a position, while a string is the key, which
    // is the team's id as text.
    QCOMPARE(teams.Item(1)->TeamId(), qint16(3));
    QCOMPARE(teams.Item(3)->TeamId(), qint16(27));
    // With three teams, 27 cannot be a position, so this finds the team by key alone.
    const auto dallas = teams.Item(QStringLiteral("27"));
    QVERIFY(dallas);
    QCOMPARE(dallas->TeamCity(), QStringLiteral("Dallas"));
    QCOMPARE(dallas->TeamName(), QStringLiteral("Cowboys"));
    QCOMPARE(dallas->TeamAbbrev(), QStringLiteral("DAL"));
    QCOMPARE(dallas->DivisionId(), qint16(4));
    QCOMPARE(dallas->ConferenceId(), qint16(2));
}

void TstWeeks::teamsFetchAddsToWhatIsThere() {
    PoolFixture f;
    f.addTeams(2);
    CTeamList teams;
    teams.Fetch(f.db());
    // A second fetch does not empty the list: the teams are refused as duplicates (457).
    ScriptedPrompts p;
    // The error reaches the caller as an exception and no message is shown. The count of 2 below
    // shows that the first fetch's teams survive.
    QCOMPARE(RaisedError([&] { teams.Fetch(f.db()); }), Err::DuplicateKey);
    VERIFY_PROMPTS(p);
    QCOMPARE(teams.count(), 2);
}

void TstWeeks::teamsFetchPassesEngineErrorOn() {
    PoolFixture f;
    f.addTeams(2);
    // Dropping the table makes the query itself fail, which is a simple way to provoke an engine
    // error.
    f.exec(QStringLiteral("DROP TABLE Team"));
    ScriptedPrompts p;
    CTeamList teams;
    // Fetch neither swallows nor shows the error; reporting it is left to the caller, and the list
    // stays empty.
    QVERIFY_THROWS_EXCEPTION(GavError, teams.Fetch(f.db()));
    VERIFY_PROMPTS(p);
    QCOMPARE(teams.count(), 0);
}

void TstWeeks::itemAndAdd() {
    PoolFixture f;
    f.addTeams(3);
    CTeamList teams;
    teams.Fetch(f.db());

    ScriptedPrompts p;
    // An unknown key gives a null pointer, not an error, so callers have to test the result.
    QVERIFY(!teams.Item(QStringLiteral("4")));
    QVERIFY(!teams.Item(QStringLiteral("")));
    QVERIFY(!teams.Item(QStringLiteral("02")));  // a key is the id's own text
    QVERIFY(!teams.Item(QStringLiteral(" 2")));
    // Positions 0 and 4 lie just outside the range 1 to 3 and give null like an unknown key.
    QVERIFY(!teams.Item(0));
    QVERIFY(!teams.Item(4));
    VERIFY_PROMPTS(p);

    auto again = std::make_shared<CTeam>();
    again->TeamId(2);
    again->TeamName(QStringLiteral("Impostors"));
    // The refused Add must leave the team already stored under that key in place, as the name
    // check below confirms.
    QCOMPARE(RaisedError([&] { teams.Add(again); }), Err::DuplicateKey);
    VERIFY_PROMPTS(p);
    QCOMPARE(teams.count(), 3);
    QCOMPARE(teams.Item(QStringLiteral("2"))->TeamName(), QStringLiteral("Team 2"));

    // Keys follow their items when positions change.
    teams.Swap(1, 3);
    // The order is now 3, 2, 1, so team 1 is found by id at position 3.
    QCOMPARE(teams.Item(1)->TeamId(), 3);
    QCOMPARE(teams.ItemById(1), teams.Item(3));
    // Removing the middle team leaves 3, 1. Team 1 moves up to position 2, and the key lookup has
    // to follow it.
    QVERIFY(teams.Remove(QStringLiteral("2")));
    QCOMPARE(teams.count(), 2);
    QVERIFY(!teams.Contains(2));
    QCOMPARE(teams.ItemById(1), teams.Item(2));
    QCOMPARE(teams.KeyAt(1), QStringLiteral("3"));
    // The key 2 is free again after the removal, so the team refused earlier is now accepted and
    // goes to the end, at position 3.
    QVERIFY(teams.Add(again));
    QCOMPARE(teams.ItemById(2), teams.Item(3));
}

void TstWeeks::gamesFetchInGameIdOrder() {
    PoolFixture f;
    f.addTeams(6);
    // After week and game id come the home team, the away team, the spread, the away odds, the
    // home odds and the time, as the checks further down show.
    f.addGame(5, 15, 1, 2, 3.5, 40, 60, QStringLiteral("1996-09-02 21:00"));
    // No spread is given here, and the game must come back with kNoSpread, not with 0, which would
    // be a real spread.
    f.addGame(5, 2, 3, 4);
    f.addGame(5, 1, 5, 6, -7, 25, 75);
    // It repeats game id 1 of week 5, so a Fetch that ignored the week would pick up a fourth game
    // with a key already in use.
    f.addGame(6, 1, 2, 1);  // another week
    ScriptedPrompts p;
    CGameList games;
    games.Fetch(f.db(), 5);
    VERIFY_PROMPTS(p);
    QCOMPARE(games.count(), 3);
    // The games were added as 15, 2, 1 and come back by number; sorted as text, 15 would stand
    // before 2.
    QCOMPARE(games.Item(1)->GameId(), qint16(1));
    QCOMPARE(games.Item(2)->GameId(), qint16(2));
    QCOMPARE(games.Item(3)->GameId(), qint16(15));

    const auto monday = games.Item(QStringLiteral("15"));
    QCOMPARE(monday->GameDay(), QStringLiteral("1996-09-02 21:00"));
    QCOMPARE(monday->HomeId(), qint16(1));
    QCOMPARE(monday->AwayId(), qint16(2));
    QCOMPARE(monday->Spread(), 3.5);
    QCOMPARE(monday->AwayOdds(), qint16(40));
    QCOMPARE(monday->HomeOdds(), qint16(60));
    QCOMPARE(games.Item(QStringLiteral("2"))->Spread(), kNoSpread);
    QCOMPARE(games.Item(QStringLiteral("1"))->Spread(), -7.0);
}

void TstWeeks::gamesFetchShowsError() {
    PoolFixture f;
    f.exec(QStringLiteral("DROP TABLE Game"));
    ScriptedPrompts p;
    // Only part of the message is given, so the test does not depend on the engine's own wording
    // of the reason.
    p.expect(QStringLiteral("occurred for reason"));
    CGameList games;
    // ShownOnError runs the call and shows an error it raises; false tells that there was one.
    QVERIFY(!ShownOnError([&] { games.Fetch(f.db(), 5); }));
    VERIFY_PROMPTS(p);
}

void TstWeeks::weekName_data() {
    QTest::addColumn<qint16>("type");
    QTest::addColumn<qint16>("id");
    QTest::addColumn<QString>("name");
    // Preseason weeks have the ids 1 to 4 and carry their id as number.
    QTest::newRow("preseason 1") << qint16(1) << qint16(1) << QStringLiteral("Preseason 1");
    QTest::newRow("preseason 4") << qint16(1) << qint16(4) << QStringLiteral("Preseason 4");
    // Regular weeks are numbered from id 5 on, so the number is the id less 4: 5 gives 1, 14 gives
    // 10 and 21 gives 17.
    QTest::newRow("regular first") << qint16(2) << qint16(5) << QStringLiteral("Week 1");
    QTest::newRow("regular 10") << qint16(2) << qint16(14) << QStringLiteral("Week 10");
    QTest::newRow("regular last") << qint16(2) << qint16(21) << QStringLiteral("Week 17");
    // The playoffs have a single name without a number, and the type alone decides it, as the odd
    // id 2 in the next row proves.
    QTest::newRow("playoffs late") << qint16(3) << qint16(20) << QStringLiteral("Playoffs");
    QTest::newRow("playoffs any id") << qint16(3) << qint16(2) << QStringLiteral("Playoffs");
    // Types outside 1 to 3 give an empty name and no error.
    QTest::newRow("type 0") << qint16(0) << qint16(6) << QString();
    QTest::newRow("type 4") << qint16(4) << qint16(6) << QString();
}

void TstWeeks::weekName() {
    QFETCH(qint16, type);
    QFETCH(qint16, id);
    QFETCH(QString, name);
    PoolFixture f;
    f.addWeek(id, type);
    ScriptedPrompts p;
    CWeekList weeks = FetchWeeks(f);
    VERIFY_PROMPTS(p);
    QCOMPARE(weeks.count(), 1);
    QCOMPARE(weeks.Item(1)->WeekType(), type);
    QCOMPARE(weeks.Item(1)->WeekName(), name);
}

void TstWeeks::weekAbbrev_data() {
    QTest::addColumn<qint16>("id");
    QTest::addColumn<QString>("abbrev");
    // Ids 1 to 4 become P and the id; later ones become the id less 4 in two digits, so 13 gives
    // 09 and 14 gives 10.
    QTest::newRow("1") << qint16(1) << QStringLiteral("P1");
    QTest::newRow("4") << qint16(4) << QStringLiteral("P4");
    QTest::newRow("5") << qint16(5) << QStringLiteral("01");
    QTest::newRow("13") << qint16(13) << QStringLiteral("09");
    QTest::newRow("14") << qint16(14) << QStringLiteral("10");
    QTest::newRow("21") << qint16(21) << QStringLiteral("17");
}

void TstWeeks::weekAbbrev() {
    QFETCH(qint16, id);
    QFETCH(QString, abbrev);
    // No type is set, so unlike the name the abbreviation has to come from the id alone.
    CWeek week;
    week.WeekId(id);
    QCOMPARE(week.WeekAbbrev(), abbrev);
}

void TstWeeks::locked_data() {
    QTest::addColumn<qint16>("status");
    QTest::addColumn<bool>("manager");
    QTest::addColumn<bool>("locked");
    for (bool manager : {false, true}) {
        const char* who = manager ? "manager" : "player";
        // Open is the one status in which a player may still change picks.
        QTest::addRow("open, %s", who) << WeekStatusCode::Open << manager << false;
        QTest::addRow("locked, %s", who) << WeekStatusCode::Locked << manager << true;
        QTest::addRow("correcting, %s", who) << WeekStatusCode::Correcting << manager << true;
        QTest::addRow("finished, %s", who) << WeekStatusCode::Finished << manager << true;
        // An unlocked week is open to the manager only, so the expected value is the opposite of
        // the manager flag.
        QTest::addRow("unlocked, %s", who) << WeekStatusCode::Unlocked << manager << !manager;
    }
}

void TstWeeks::locked() {
    QFETCH(qint16, status);
    QFETCH(bool, manager);
    QFETCH(bool, locked);
    CWeek week;
    week.WeekStatus(status);
    QCOMPARE(week.Locked(manager), locked);
}

void TstWeeks::pots_data() {
    // QVariant columns can carry a database Null, which a double could not tell from 0.
    QTest::addColumn<QVariant>("weekPot");
    QTest::addColumn<QVariant>("yearPot");
    QTest::addColumn<QVariant>("weekPool");
    QTest::addColumn<QVariant>("yearPool");
    QTest::addColumn<double>("expectedWeekPot");
    QTest::addColumn<double>("expectedYearPot");
    QTest::addColumn<double>("expectedWeekPool");
    QTest::addColumn<double>("expectedYearPool");
    // Three sheets are saved, the rules' weekly contribution is 2.5.
    const QVariant null;
    // Nothing is stored, so the pot is worked out from the sheets: 3 times 2.5 is 7.5. The other
    // three amounts have nothing to be worked out from and read as 0.
    QTest::newRow("all Null: pot so far")
        << null << null << null << null << 7.5 << 0.0 << 0.0 << 0.0;
    // A stored week pot of 0 counts as not yet set and is worked out as well, while the other
    // stored amounts are kept.
    QTest::newRow("stored 0: pot so far") << QVariant(0.0) << QVariant(12.0) << QVariant(2.0)
                                          << QVariant(1.0) << 7.5 << 12.0 << 2.0 << 1.0;
    // A week pot other than 0 is taken as it stands, although the sheets would give 7.5.
    QTest::newRow("stored pot kept") << QVariant(40.0) << QVariant(96.5) << QVariant(4.0)
                                     << QVariant(1.5) << 40.0 << 96.5 << 4.0 << 1.5;
    QTest::newRow("only pot stored")
        << QVariant(30.0) << null << null << null << 30.0 << 0.0 << 0.0 << 0.0;
}

void TstWeeks::pots() {
    QFETCH(QVariant, weekPot);
    QFETCH(QVariant, yearPot);
    QFETCH(QVariant, weekPool);
    QFETCH(QVariant, yearPool);
    PoolFixture f;
    f.addWeek(6, 2, WeekStatusCode::Open, weekPot, yearPot, weekPool, yearPool);
    for (qint32 player = 1; player <= 3; ++player)
        f.addSheet(6, player);
    // If this sheet were counted too, the pot would be 4 times 2.5, that is 10, and not 7.5.
    f.addSheet(7, 1);  // another week's sheet does not count
    ScriptedPrompts p;
    CWeekList weeks = FetchWeeks(f, 2.5);
    VERIFY_PROMPTS(p);
    const auto week = weeks.Item(QStringLiteral("6"));
    QVERIFY(week);
    // QTEST compares with the named data column directly, which is why the expected amounts are
    // not fetched above.
    QTEST(week->WeekPot(), "expectedWeekPot");
    QTEST(week->YearPot(), "expectedYearPot");
    QTEST(week->WeekPoolPoints(), "expectedWeekPool");
    QTEST(week->YearPoolPoints(), "expectedYearPool");
}

// The sheet with the results is loaded only once a week has gone past Locked; the rows take each
// status in turn.
void TstWeeks::correctionSheetLoadedPastLocked_data() {
    QTest::addColumn<qint16>("status");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("open") << WeekStatusCode::Open << false;
    QTest::newRow("locked") << WeekStatusCode::Locked << false;
    QTest::newRow("correcting") << WeekStatusCode::Correcting << true;
    QTest::newRow("finished") << WeekStatusCode::Finished << true;
    QTest::newRow("unlocked") << WeekStatusCode::Unlocked << true;
}

void TstWeeks::correctionSheetLoadedPastLocked() {
    QFETCH(qint16, status);
    QFETCH(bool, loaded);
    PoolFixture f;
    f.addWeek(8, 2, status, 20.0);
    const QString results = Picks::FromCodes({3, 254, 7});
    // The row is in the database whatever the status, so a sheet that stays empty was held back by
    // Fetch and is not simply absent.
    f.addCorrectionSheet(8, results, 41);
    ScriptedPrompts p;
    CWeekList weeks = FetchWeeks(f);
    VERIFY_PROMPTS(p);
    // The reference stays valid because the list keeps its week alive until the end of the test.
    const CSheet& sheet = weeks.Item(1)->m_CorrectionSheet;
    // The sheet is marked as the correction sheet even when its picks are not loaded.
    QVERIFY(sheet.CorrectSheet());
    QCOMPARE(sheet.picks() == results, loaded);
    // 41 comes from the row; 255 is what the points hold while nothing has been loaded.
    QCOMPARE(sheet.TieBreakerPoints(), loaded ? qint16(41) : qint16(255));
}

void TstWeeks::sheetCountCache_data() {
    QTest::addColumn<qint16>("status");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QList<int>>("counts");  // first call, then one more sheet before each call
    // The count of a finished week is kept: it stays 2 although the table holds 4 sheets by the
    // third call.
    QTest::newRow("finished: asked once") << WeekStatusCode::Finished << 2 << QList<int>{2, 2, 2};
    // A count of 0 is not kept. The second call finds one sheet and keeps 1, so the third still
    // gives 1 with two sheets stored.
    QTest::newRow("finished, none yet: asked until not 0")
        << WeekStatusCode::Finished << 0 << QList<int>{0, 1, 1};
    QTest::newRow("open: asked every time") << WeekStatusCode::Open << 2 << QList<int>{2, 3, 4};
    QTest::newRow("correcting: asked every time")
        << WeekStatusCode::Correcting << 1 << QList<int>{1, 2, 3};
    QTest::newRow("unlocked: asked every time")
        << WeekStatusCode::Unlocked << 0 << QList<int>{0, 1, 2};
}

void TstWeeks::sheetCountCache() {
    QFETCH(qint16, status);
    QFETCH(int, stored);
    QFETCH(QList<int>, counts);
    PoolFixture f;
    f.addWeek(9, 2, status, 10.0);
    qint32 nextPlayer = 1;
    // nextPlayer runs on past the loop, so every sheet added later belongs to a player who has
    // none yet.
    for (; nextPlayer <= stored; ++nextPlayer)
        f.addSheet(9, nextPlayer);
    ScriptedPrompts p;
    CWeekList weeks = FetchWeeks(f);
    const auto week = weeks.Item(QStringLiteral("9"));
    for (int i = 0; i < counts.size(); ++i) {
        // Nothing is added before the first call, which therefore gives the stored number.
        if (i > 0)
            f.addSheet(9, nextPlayer++);  // behind the week's back
        QCOMPARE(week->FetchSheetCount(f.db()), qint16(counts[i]));
    }
    VERIFY_PROMPTS(p);
}

void TstWeeks::countOfUnfinishedWeekNotKept() {
    PoolFixture f;
    f.addWeek(9, 2, WeekStatusCode::Correcting, 10.0);
    f.addSheet(9, 1);
    f.addSheet(9, 2);
    ScriptedPrompts p;
    CWeekList weeks = FetchWeeks(f);
    const auto week = weeks.Item(1);
    // Asked while the week is still being corrected, so this 2 may not be remembered for later.
    QCOMPARE(week->FetchSheetCount(f.db()), qint16(2));
    f.addSheet(9, 3);
    week->WeekStatus(WeekStatusCode::Finished);  // corrected with every result in
    // The first call after finishing asks again and finds 3. This count is kept, so the fourth
    // sheet added next no longer shows.
    QCOMPARE(week->FetchSheetCount(f.db()), qint16(3));
    f.addSheet(9, 4);
    QCOMPARE(week->FetchSheetCount(f.db()), qint16(3));
    VERIFY_PROMPTS(p);
}

void TstWeeks::calcWeekPot() {
    PoolFixture f;
    f.addWeek(10, 2, WeekStatusCode::Open);
    f.addSheet(10, 1);
    ScriptedPrompts p;
    CWeekList weeks = FetchWeeks(f, 5);
    const auto week = weeks.Item(QStringLiteral("10"));
    // One sheet at the fetched contribution of 5.
    QCOMPARE(week->WeekPot(), 5.0);
    for (qint32 player = 2; player <= 4; ++player)
        f.addSheet(10, player);
    // Four sheets at 2.5 make 10. The contribution passed here counts, not the 5 used at Fetch,
    // and the pot already held is replaced.
    week->CalcWeekPot(f.db(), 2.5);
    QCOMPARE(week->WeekPot(), 10.0);
    f.exec(QStringLiteral("DELETE FROM Sheet"));
    // With no sheets left the pot goes back to 0, so the earlier amount is not kept as a fallback.
    week->CalcWeekPot(f.db(), 2.5);
    QCOMPARE(week->WeekPot(), 0.0);
    VERIFY_PROMPTS(p);
}

void TstWeeks::fetchWeekStatus() {
    PoolFixture f;
    f.addWeek(11, 2, WeekStatusCode::Open);
    ScriptedPrompts p;
    CWeekList weeks = FetchWeeks(f);
    const auto week = weeks.Item(QStringLiteral("11"));
    QCOMPARE(week->WeekStatus(), WeekStatusCode::Open);
    // This changes the row only; the week in memory goes on saying Open until it asks again.
    f.setWeekStatus(11, WeekStatusCode::Locked);  // another copy locked the week
    week->FetchWeekStatus(f.db());
    QCOMPARE(week->WeekStatus(), WeekStatusCode::Locked);
    // Locked answers from the refreshed status, with no second call needed.
    QVERIFY(week->Locked(false));

    // A week without a row keeps its status.
    CWeek missing;
    // This week was never added, so the query finds no row, and the status set by hand must
    // survive without an error or a message.
    missing.WeekId(12);
    missing.WeekStatus(WeekStatusCode::Unlocked);
    missing.FetchWeekStatus(f.db());
    QCOMPARE(missing.WeekStatus(), WeekStatusCode::Unlocked);
    VERIFY_PROMPTS(p);
}

void TstWeeks::saveRoundTrip() {
    PoolFixture f;
    f.addSeasonWeeks();
    ScriptedPrompts p;
    CWeekList weeks = FetchWeeks(f);
    const auto week = weeks.Item(QStringLiteral("7"));
    week->WeekStatus(WeekStatusCode::Finished);
    week->WeekPot(42.5);
    week->YearPot(17.25);
    week->WeekPoolPoints(2.5);
    week->YearPoolPoints(0.5);
    week->Save(f.db());
    // A depth of 0 shows that Save leaves no transaction open on the shared connection.
    QCOMPARE(f.db().TransactionDepth(), 0);

    // The contribution of 100 matches none of the saved amounts, so a value taken from the rules
    // instead of the row would stand out.
    CWeekList again = FetchWeeks(f, 100);
    const auto read = again.Item(QStringLiteral("7"));
    // The test never sets the type, so this checks that Save writes back what Fetch had read.
    QCOMPARE(read->WeekType(), qint16(2));
    QCOMPARE(read->WeekStatus(), WeekStatusCode::Finished);
    QCOMPARE(read->WeekPot(), 42.5);
    QCOMPARE(read->YearPot(), 17.25);
    QCOMPARE(read->WeekPoolPoints(), 2.5);
    QCOMPARE(read->YearPoolPoints(), 0.5);
    // The other weeks are untouched.
    QCOMPARE(again.Item(QStringLiteral("8"))->WeekStatus(), WeekStatusCode::Open);
    // Still 21 rows: saving a week that exists updates its row and adds none.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM Week")).toInt(), 21);
    VERIFY_PROMPTS(p);
}

void TstWeeks::saveAddsMissingRow() {
    PoolFixture f;
    ScriptedPrompts p;
    CWeek week;
    week.WeekId(7);
    week.WeekType(WeekTypeCode::Regular);
    week.WeekStatus(WeekStatusCode::Locked);
    week.WeekPot(30);
    // There is no row for week 7 yet, so Save has to insert one where it would otherwise update.
    week.Save(f.db());
    CWeekList weeks = FetchWeeks(f);
    QCOMPARE(weeks.count(), 1);
    const auto read = weeks.Item(QStringLiteral("7"));
    QVERIFY(read);
    // The name follows from the saved type and id: regular week 7 is number 7 less 4, that is 3.
    QCOMPARE(read->WeekName(), QStringLiteral("Week 3"));
    QCOMPARE(read->WeekStatus(), WeekStatusCode::Locked);
    QCOMPARE(read->WeekPot(), 30.0);
    VERIFY_PROMPTS(p);
}

void TstWeeks::saveFailureShownAndRowKept() {
    PoolFixture f;
    f.addWeek(5, 2, WeekStatusCode::Open, 12.0);
    // Makes the database refuse every update of Week while reading still works, so the fetch below
    // succeeds and only Save fails.
    f.refuseWrites(QStringLiteral("UPDATE"), QStringLiteral("Week"));
    CWeekList weeks = FetchWeeks(f);
    const auto week = weeks.Item(1);
    week->WeekStatus(WeekStatusCode::Locked);
    week->WeekPot(99);
    ScriptedPrompts p;
    p.expect(QStringLiteral("occurred for reason"));
    QVERIFY(!ShownOnError([&] { week->Save(f.db()); }));
    VERIFY_PROMPTS(p);
    // The failed Save must also end its transaction, or later work on this connection would run
    // inside it.
    QCOMPARE(f.db().TransactionDepth(), 0);
    // The values are read straight from the table, since the week in memory already holds the new
    // ones. The row still has its first status and its pot of 12.
    QCOMPARE(f.scalar(QStringLiteral("SELECT WeekStatus FROM Week")).toInt(), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT WeekPot FROM Week")).toDouble(), 12.0);
}

void TstWeeks::weekListFetchPassesEngineErrorOn() {
    PoolFixture f;
    f.addSeasonWeeks();
    f.exec(QStringLiteral("DROP TABLE Week"));
    ScriptedPrompts p;
    CRules rules;
    CWeekList weeks;
    // Even with the table gone, the list throws as the team list does and leaves it to the caller
    // to show the error.
    QVERIFY_THROWS_EXCEPTION(GavError, weeks.Fetch(f.db(), rules));
    VERIFY_PROMPTS(p);
}

void TstWeeks::comboLoadListsWeeksInIdOrder() {
    // Added out of order, with a week beyond the season that the list must not show.
    CWeekList weeks;
    // Week 22 is put first, so a list that merely followed the order of adding would begin with
    // it.
    const QList<qint16> order{22, 12, 1,  21, 5,  4,  2,  3,  20, 6,  7,
                              8,  9,  10, 11, 13, 14, 15, 16, 17, 18, 19};
    for (qint16 id : order) {
        auto week = MakeWeek(id, WeekStatusCode::Open);
        // A name that contains the id lets the loop below check that text and item data belong to
        // the same week.
        week->WeekName(QStringLiteral("W%1").arg(id));
        weeks.Add(week);
    }
    ScriptedPrompts p;
    const ComboEntries entries = weeks.ComboLoad();
    VERIFY_PROMPTS(p);
    QCOMPARE(entries.size(), 21);
    // Entry i has to be week i + 1, so the ids run from 1 to 21 without a gap and week 22 is left
    // out.
    for (int i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i].itemData, i + 1);
        QCOMPARE(entries[i].text, QStringLiteral("W%1").arg(i + 1));
    }

    // From the database, with the names the weeks build.
    PoolFixture f;
    f.addSeasonWeeks();
    const ComboEntries season = FetchWeeks(f).ComboLoad();
    QCOMPARE(season.size(), 21);
    QCOMPARE(season.first(), (ComboEntry{QStringLiteral("Preseason 1"), 1}));
    // Index 4 is the fifth entry, where the preseason ends and the regular weeks begin: id 5 with
    // the name Week 1.
    QCOMPARE(season[4], (ComboEntry{QStringLiteral("Week 1"), 5}));
    QCOMPARE(season.last(), (ComboEntry{QStringLiteral("Week 17"), 21}));
}

void TstWeeks::comboLoadStopsAtMissingWeek() {
    CWeekList weeks;
    for (qint16 id = 1; id <= 21; ++id)
        if (id != 10)
            weeks.Add(MakeWeek(id, WeekStatusCode::Open));
    ScriptedPrompts p;
    // Starts at 0, which is no week's id, so the 10 checked below can only come from ComboLoad.
    qint16 missing = 0;
    // The pointer is optional, as the calls in the test above show. When given, it receives the id
    // at which the list broke off.
    const ComboEntries entries = weeks.ComboLoad(&missing);
    VERIFY_PROMPTS(p);
    QCOMPARE(missing, qint16(10));
    // Weeks 11 to 21 are present but not listed: the result ends before the gap and does not skip
    // over it.
    QCOMPARE(entries.size(), 9);
    QCOMPARE(entries.last().itemData, 9);
}

// The guiless main starts a QCoreApplication, so the tests also run where there is no display.
QTEST_GUILESS_MAIN(TstWeeks)
#include "tst_weeks.moc"
