/*
 * Tests how the year sheets, the year winners and the team standings travel between their model
 * classes and the pool database. The tests put rows in with the SQL helpers or with a Save, fetch
 * them through a list, and compare fields, order and row counts. init builds a new pool before
 * each test function and before each data row, and cleanup drops it, so rows never carry over. A
 * function ending in _data fills the table that Qt Test feeds, row by row, to the test of the same
 * name. Where prompts are checked, the ScriptedPrompts object is created before the call that
 * could show one.
 */
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "base/GavError.h"
#include "model/CPlayerList.h"
#include "model/CTeamStandingsList.h"
#include "model/CYearSheet.h"
#include "model/CYearSheetList.h"
#include "model/CYearWinnerList.h"
#include "store/CDatabase.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"

namespace {

// Week statuses handed to the year sheet list's Fetch. They decide whether a second Fetch reads
// the database again (kOpen) or keeps what is loaded (kFinished); yearSheetListLoadedFlag pins
// this down.
constexpr qint16 kOpen = 1;
constexpr qint16 kFinished = 4;

}  // namespace

class TestYearSheets : public QObject {
    Q_OBJECT

    std::unique_ptr<PoolFixture> m_pool;
    // Valid only between init and cleanup, since it dereferences m_pool; do not keep the reference
    // beyond one test.
    CDatabase& db() { return m_pool->db(); }

    // An SQL parameter cannot stand for a table name, so the name is joined into the statement;
    // pass a literal one.
    int count(const QString& table) {
        CRecordset rs = db().OpenRecordset(QStringLiteral("select count(*) from ") + table);
        // An aggregate without GROUP BY yields exactly one row, even for an empty table, so the
        // first record can be read without an end check.
        return rs.Int32(0);
    }
    // Stores a year sheet past the model classes, so that a test of Fetch does not depend on Save.
    // Rank is fixed at 1 and RatingPoints at 40000, which is above the qint16 maximum of 32767: a
    // reader that narrowed it to 16 bits would fail in computedFields.
    void insertYearSheet(qint32 player, qint16 week, int diff, int correct, int wrong, int weeks,
                         double account) {
        db().Execute(
            QStringLiteral("INSERT INTO YearSheet (PlayerId, WeekId, TieBreakerDiff, Rank, "
                           "Account, RatingPoints, CorrectCount, WrongCount, WeeksPlayed) "
                           "VALUES (:p, :w, :d, 1, :a, 40000, :c, :x, :n)"),
            {Param::I32("p", player), Param::I16("w", week), Param::I16("d", diff),
             Param::D("a", account), Param::I16("c", correct), Param::I16("x", wrong),
             Param::I16("n", weeks)});
    }
    // Team team's game of week: points for and against, and the result flags.
    void insertStanding(qint16 week, qint16 team, int pf, int pa) {
        // The flags follow from the score, so exactly one of them is 1: 10 to 3 gives a win, 3 to
        // 10 a loss, 0 to 0 a tie. One call writes one team's side; the opponent needs its own
        // call with the points swapped. The conference rank is simply the team number, which gives
        // the tests a known value to look for.
        db().Execute(QStringLiteral("INSERT INTO TeamStandings (WeekId, TeamId, GamePF, GamePA, "
                                    "GameW, GameL, GameT, ConferenceRank) "
                                    "VALUES (:w, :t, :pf, :pa, :gw, :gl, :gt, :r)"),
                     {Param::I16("w", week), Param::I16("t", team), Param::I16("pf", pf),
                      Param::I16("pa", pa), Param::I16("gw", pf > pa ? 1 : 0),
                      Param::I16("gl", pf < pa ? 1 : 0), Param::I16("gt", pf == pa ? 1 : 0),
                      Param::I16("r", team)});
    }

  private Q_SLOTS:
    // Teams 1 to 3 are the ones the standings tests count on: a standings list holds an entry for
    // each of them, with or without a game. No year sheets or standings exist yet.
    void init() {
        m_pool = std::make_unique<PoolFixture>();
        m_pool->addTeam(1, QStringLiteral("Buffalo"), QStringLiteral("Bills"),
                        QStringLiteral("BUF"), 1, 1);
        m_pool->addTeam(2, QStringLiteral("Miami"), QStringLiteral("Dolphins"),
                        QStringLiteral("MIA"), 1, 1);
        m_pool->addTeam(3, QStringLiteral("Dallas"), QStringLiteral("Cowboys"),
                        QStringLiteral("DAL"), 4, 2);
    }
    // Qt Test calls this even when a QCOMPARE or QVERIFY has left the test early. The test's local
    // lists are already gone by then, so none outlives the database.
    void cleanup() { m_pool.reset(); }

    // The average is diff / weeks and the percentage is correct / (correct + wrong), a fraction
    // and not a value up to 100. Either divisor may be zero, and the result must then be 0.0.
    void computedFields_data() {
        QTest::addColumn<int>("diff");
        QTest::addColumn<int>("weeks");
        QTest::addColumn<int>("correct");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<double>("average");
        QTest::addColumn<double>("percentage");
        // Weeks is 0 although diff is 12, so the average is 0.0 and not a division by zero; the
        // percentage is 7 / 10.
        QTest::newRow("7 right, 3 wrong, no weeks") << 12 << 0 << 7 << 3 << 0.0 << 0.7;
        QTest::newRow("no games") << 12 << 4 << 0 << 0 << 3.0 << 0.0;
        QTest::newRow("nothing yet") << 0 << 0 << 0 << 0 << 0.0 << 0.0;
        // Both divisors are set: 7 / 2 = 3.5 and 1 / (1 + 3) = 0.25. An integer division would
        // give 3 and 0.
        QTest::newRow("both") << 7 << 2 << 1 << 3 << 3.5 << 0.25;
        QTest::newRow("all wrong") << 5 << 5 << 0 << 9 << 1.0 << 0.0;
    }
    void computedFields() {
        QFETCH(int, diff);
        QFETCH(int, weeks);
        QFETCH(int, correct);
        QFETCH(int, wrong);
        QFETCH(double, average);
        QFETCH(double, percentage);
        insertYearSheet(2, 6, diff, correct, wrong, weeks, 12.5);
        CYearSheetList list;
        list.Fetch(db(), 6, kOpen);
        QCOMPARE(list.count(), 1);
        // A string selects by player id, a number by position counted from 1. An unknown key gives
        // an empty pointer, hence the check before the first use.
        auto ys = list.Item(QStringLiteral("2"));
        QVERIFY(ys);
        // QCOMPARE compares doubles with a relative tolerance, so quotients need not match to the
        // last bit; an expected 0.0 still has to be met exactly.
        QCOMPARE(ys->TieBreakerAvg(), average);
        QCOMPARE(ys->CorrectPercentage(), percentage);
        QCOMPARE(ys->Account(), 12.5);
        QCOMPARE(ys->RatingPoints(), 40000);
        QCOMPARE(ys->WeeksPlayed(), qint16(weeks));
    }

    void nullColumnsKeepDefaults() {
        // Only the two key columns are given. The fetch has to cope with the others having no
        // value and leave the sheet's fields at zero.
        db().Execute(QStringLiteral("INSERT INTO YearSheet (PlayerId, WeekId) VALUES (3, 6)"));
        CYearSheetList list;
        ScriptedPrompts prompts;
        list.Fetch(db(), 6, kOpen);
        VERIFY_PROMPTS(prompts);
        auto ys = list.Item(1);
        QCOMPARE(ys->PlayerId(), 3);
        QCOMPARE(ys->Rank(), qint16(0));
        QCOMPARE(ys->Account(), 0.0);
        QCOMPARE(ys->WeeksPlayed(), qint16(0));
        QCOMPARE(ys->TieBreakerAvg(), 0.0);
        QCOMPARE(ys->CorrectPercentage(), 0.0);
    }

    // Save finds the row by player and week: the first call adds week 8, the second changes that
    // row, the third adds week 9. That makes two rows, where a Save that only added would leave
    // three.
    void saveEditsOrAdds() {
        CYearSheet ys;
        ys.PlayerId(5);
        ys.TieBreakerDiff(20);
        // A large rank that still fits qint16. It is replaced by 2 before the second Save, so
        // reading back 2 proves that the row was updated.
        ys.Rank(32000);
        ys.Account(7.25);
        ys.RatingPoints(123);
        ys.CorrectCount(9);
        ys.WrongCount(1);
        ys.WeeksPlayed(4);
        QVERIFY(ys.Save(db(), 8));
        ys.Rank(2);
        QVERIFY(ys.Save(db(), 8));
        QVERIFY(ys.Save(db(), 9));
        QCOMPARE(count(QStringLiteral("YearSheet")), 2);
        CYearSheetList list;
        list.Fetch(db(), 8, kOpen);
        auto back = list.Item(QStringLiteral("5"));
        QCOMPARE(back->Rank(), qint16(2));
        QCOMPARE(back->Account(), 7.25);
        // Both values are derived on reading: 20 / 4 = 5.0, and 9 / (9 + 1) = 0.9 below.
        QCOMPARE(back->TieBreakerAvg(), 5.0);
        QCOMPARE(back->CorrectPercentage(), 0.9);
    }

    void yearSheetListLoadedFlag_data() {
        QTest::addColumn<qint16>("status");
        QTest::addColumn<int>("countAfterSecondFetch");
        QTest::newRow("open week") << kOpen << 2;
        QTest::newRow("finished week") << kFinished << 1;
    }
    // The second sheet goes in behind the list's back. An open week is read again and shows 2
    // sheets; a finished week, once loaded, stays at 1.
    void yearSheetListLoadedFlag() {
        QFETCH(qint16, status);
        QFETCH(int, countAfterSecondFetch);
        insertYearSheet(1, 6, 0, 1, 1, 1, 0);
        CYearSheetList list;
        list.Fetch(db(), 6, status);
        insertYearSheet(2, 6, 0, 1, 1, 1, 0);
        list.Fetch(db(), 6, status);
        QCOMPARE(list.count(), countAfterSecondFetch);
    }

    // One sheet per player, in the player list's order: his latest earlier totals, or zeros.
    void fetchByPlayer() {
        insertYearSheet(1, 5, 3, 4, 1, 1, 10);
        insertYearSheet(1, 6, 8, 9, 1, 2, 25);
        insertYearSheet(3, 8, 2, 1, 1, 3, 99);  // later than the week asked for
        CPlayerList players;
        // Deliberately not in ascending order, so the position checks below can tell the player
        // list's order from an order by id.
        for (qint32 id : {3, 1, 2}) {
            auto p = std::make_shared<CPlayer>();
            p->PlayerId(id);
            players.Add(p);
        }
        CYearSheetList list;
        list.Add(std::make_shared<CYearSheet>());  // replaced, not kept
        // For week 7, player 1 has rows in weeks 5 and 6, and the later one counts. Player 3 has
        // only week 8, which is too late, and player 2 has nothing, so both get zeros.
        list.FetchByPlayer(db(), 7, players);
        QCOMPARE(list.count(), 3);
        QCOMPARE(list.Item(1)->PlayerId(), 3);
        QCOMPARE(list.Item(2)->PlayerId(), 1);
        QCOMPARE(list.Item(3)->PlayerId(), 2);
        for (int pos : {1, 3}) {
            auto zero = list.Item(pos);
            QCOMPARE(zero->TieBreakerDiff(), qint16(0));
            QCOMPARE(zero->Account(), 0.0);
            QCOMPARE(zero->RatingPoints(), 0);
            QCOMPARE(zero->CorrectCount(), qint16(0));
            QCOMPARE(zero->WrongCount(), qint16(0));
            QCOMPARE(zero->WeeksPlayed(), qint16(0));
            QCOMPARE(zero->Rank(), qint16(0));
        }
        auto carried = list.Item(QStringLiteral("1"));
        QCOMPARE(carried->Account(), 25.0);
        QCOMPARE(carried->WeeksPlayed(), qint16(2));
        // From the week 6 row: 8 / 2 = 4.0, and 9 / (9 + 1) = 0.9 below.
        QCOMPARE(carried->TieBreakerAvg(), 4.0);
        QCOMPARE(carried->CorrectPercentage(), 0.9);
        // The sheets hold totals carried from earlier weeks, not the stored rows of week 7, so the
        // list must not count as loaded.
        QVERIFY(!list.Loaded());

        // Only weeks before the given one are used: asking for week 6 skips the week 6 row (25)
        // and takes week 5's account of 10. It also shows that a second call replaces the first
        // call's sheets.
        list.FetchByPlayer(db(), 6, players);
        QCOMPARE(list.Item(QStringLiteral("1"))->Account(), 10.0);
    }

    void yearWinnersSaveReplacesRows() {
        CYearWinnerList winners;
        for (auto [id, prize] : {std::pair{4, 50.0}, {2, 30.0}, {9, 20.0}}) {
            auto w = std::make_shared<CYearWinner>();
            w->PlayerId(id);
            w->Account(prize);
            winners.Add(w);
        }
        ScriptedPrompts prompts;
        winners.Save(db());
        QCOMPARE(count(QStringLiteral("YearWinner")), 3);
        // The second Save must also delete. Adding only would give 3 + 2 = 5 rows, and updating by
        // player would leave 3 with player 2 still stored.
        winners.Remove(QStringLiteral("2"));
        winners.Save(db());
        QCOMPARE(count(QStringLiteral("YearWinner")), 2);
        VERIFY_PROMPTS(prompts);

        CYearWinnerList back;
        back.Fetch(db());
        QCOMPARE(back.count(), 2);
        QCOMPARE(back.Item(1)->PlayerId(), 4);
        QCOMPARE(back.Item(QStringLiteral("9"))->Account(), 20.0);
    }

    // The winners are read once per run; a second Fetch keeps the list in memory.
    void yearWinnersReadOnce() {
        db().Execute(QStringLiteral("INSERT INTO YearWinner (PlayerId, Account) VALUES (1, 10)"));
        CYearWinnerList winners;
        winners.Fetch(db());
        QCOMPARE(winners.count(), 1);
        db().Execute(QStringLiteral("INSERT INTO YearWinner (PlayerId, Account) VALUES (2, 5)"));
        auto added = std::make_shared<CYearWinner>();
        added->PlayerId(7);
        winners.Add(added);  // a change made in memory
        winners.Fetch(db());
        // Players 1 and 7: the one read first and the one added in memory. A new read would have
        // lost 7 and brought in 2.
        QCOMPARE(winners.count(), 2);
        QVERIFY(winners.Item(QStringLiteral("7")));
        QVERIFY(!winners.Item(QStringLiteral("2")));
    }

    // Season totals: preseason weeks from week 1, regular weeks from week 5.
    void standingsTotals_data() {
        // Values streamed into a row must have exactly the column's type, which is why the week
        // numbers below are written as qint16(3) and so on.
        QTest::addColumn<qint16>("week");
        QTest::addColumn<int>("pointsFor");
        QTest::addColumn<int>("wins");
        QTest::addColumn<int>("losses");
        QTest::addColumn<int>("gamePF");
        QTest::newRow("week 3: weeks 1 to 3") << qint16(3) << 1 + 2 + 3 << 3 << 0 << 3;
        QTest::newRow("week 4: weeks 1 to 4") << qint16(4) << 1 + 2 + 3 + 40 << 4 << 0 << 40;
        QTest::newRow("week 5: only week 5") << qint16(5) << 5 << 0 << 1 << 5;
        // Weeks 5, 6 and 7 give 72 points, with one win (week 6) and two losses; the 46 points of
        // weeks 1 to 4 stay out.
        QTest::newRow("week 7: weeks 5 to 7") << qint16(7) << 5 + 60 + 7 << 1 << 2 << 7;
        QTest::newRow("week 6") << qint16(6) << 5 + 60 << 1 << 1 << 60;
    }
    void standingsTotals() {
        QFETCH(qint16, week);
        QFETCH(int, pointsFor);
        QFETCH(int, wins);
        QFETCH(int, losses);
        QFETCH(int, gamePF);
        // Team 1 beats team 2 in weeks 1 to 4 and 6, loses in weeks 5 and 7; team 3 never plays.
        const int pf[] = {0, 1, 2, 3, 40, 5, 60, 7};
        // All seven weeks are stored whichever week is asked for, so the test also catches totals
        // that run past that week. The unused pf[0] lets the week number serve as the index. Where
        // team 1 loses, the opponent's 50 is above its 5 or 7 points.
        for (qint16 w = 1; w <= 7; ++w) {
            const bool win = w <= 4 || w == 6;
            insertStanding(w, 1, pf[w], win ? 0 : 50);
            insertStanding(w, 2, win ? 0 : 50, pf[w]);
        }
        ScriptedPrompts prompts;
        CTeamStandingsList list;
        list.Fetch(db(), week);
        VERIFY_PROMPTS(prompts);
        // Three entries although only two teams have rows: team 3 is listed too.
        QCOMPARE(list.count(), 3);
        auto t1 = list.Item(QStringLiteral("1"));
        QCOMPARE(t1->PointsFor(), qint16(pointsFor));
        QCOMPARE(t1->Win(), qint16(wins));
        QCOMPARE(t1->Loss(), qint16(losses));
        QCOMPARE(t1->Tie(), qint16(0));
        QCOMPARE(t1->GamePF(), qint16(gamePF));
        QCOMPARE(t1->ConferenceRank(), qint16(1));
        auto t2 = list.Item(QStringLiteral("2"));
        // Team 2 is the mirror image of team 1, so its wins are team 1's losses and its points
        // against are team 1's points for.
        QCOMPARE(t2->Win(), qint16(losses));
        QCOMPARE(t2->PointsAgainst(), qint16(pointsFor));
        // A team without a game keeps zeros in its game fields and its totals.
        auto t3 = list.Item(QStringLiteral("3"));
        QCOMPARE(t3->PointsFor(), qint16(0));
        QCOMPARE(t3->GamePF(), qint16(0));
        QCOMPARE(t3->GameW(), qint16(0));
        QCOMPARE(t3->GameL(), qint16(0));
        QCOMPARE(t3->GameT(), qint16(0));
        QCOMPARE(t3->ConferenceRank(), qint16(0));
    }

    void standingsSaveReplacesWeek() {
        insertStanding(6, 1, 10, 3);
        insertStanding(6, 2, 3, 10);
        // A 0 to 0 game stores GameT = 1, which lets the check on team 3 below tell a deleted row
        // from a kept one.
        insertStanding(6, 3, 0, 0);
        CTeamStandingsList list;
        list.Fetch(db(), 6);
        list.Item(QStringLiteral("1"))->GamePF(21);
        list.Item(QStringLiteral("1"))->ConferenceRank(2);
        list.Remove(QStringLiteral("3"));
        QVERIFY(list.Save(db(), 6));
        // Saving twice must still leave two rows, so Save has to clear the week's rows, including
        // the removed team's, before or while writing.
        QVERIFY(list.Save(db(), 6));
        QCOMPARE(count(QStringLiteral("TeamStandings")), 2);

        CTeamStandingsList back;
        back.Fetch(db(), 6);
        QCOMPARE(back.Item(QStringLiteral("1"))->GamePF(), qint16(21));
        // The season total is summed from the stored games, and week 6 is the only one in the
        // regular season here, so the edited 21 shows up in it as well.
        QCOMPARE(back.Item(QStringLiteral("1"))->PointsFor(), qint16(21));
        QCOMPARE(back.Item(QStringLiteral("1"))->ConferenceRank(), qint16(2));
        QCOMPARE(back.Item(QStringLiteral("2"))->GameL(), qint16(1));
        QCOMPARE(back.Item(QStringLiteral("3"))->GameT(), qint16(0));

        // Another week's rows are left alone.
        insertStanding(7, 1, 1, 0);
        QVERIFY(back.Save(db(), 6));
        // Fetch listed team 3 again with zeros, so this Save writes three rows for week 6; the
        // untouched week 7 row makes four.
        QCOMPARE(count(QStringLiteral("TeamStandings")), 4);
    }

    // A week row for a team the sum query does not know ends the fetch with a shown error.
    void standingsUnknownTeamIsShown() {
        insertStanding(6, 1, 10, 3);
        insertStanding(6, 77, 3, 10);
        ScriptedPrompts prompts;
        // The expected prompt has to be scripted before the fetch runs. ShownOnError then returns
        // false, because the error was raised and shown.
        prompts.expect(QStringLiteral("Error 3265 occurred"));
        CTeamStandingsList list;
        QVERIFY(!ShownOnError([&] { list.Fetch(db(), 6); }));
        VERIFY_PROMPTS(prompts);
    }
};

QTEST_GUILESS_MAIN(TestYearSheets)
#include "tst_yearsheets.moc"
