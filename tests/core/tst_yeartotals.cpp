#include <QtTest>
#include <map>
#include <memory>

#include "engine/Odds.h"
#include "engine/SheetScoring.h"
#include "engine/WeekRanking.h"
#include "engine/YearTotals.h"
#include "model/CPlayerList.h"
#include "model/CRules.h"
#include "model/CSheetList.h"
#include "model/CWeekList.h"
#include "model/CYearSheetList.h"
#include "model/CYearWinnerList.h"
#include "model/Picks.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"

namespace {

constexpr int E = kEmptyMarker;
constexpr int T = kTieMarker;

// Picks or results of a three-game week: games 1, 2 and the Monday night game 15.
QString three(int g1, int g2, int g15) {
    QString s = Picks::Blank();
    Picks::SetCode(s, 1, g1);
    Picks::SetCode(s, 2, g2);
    Picks::SetCode(s, 15, g15);
    return s;
}

CYearSheetList::Ptr yearSheet(qint32 player, int correct, int wrong = 0, int weeks = 1,
                              double account = 0) {
    auto s = std::make_shared<CYearSheet>();
    s->PlayerId(player);
    s->CorrectCount(static_cast<qint16>(correct));
    s->WrongCount(static_cast<qint16>(wrong));
    s->WeeksPlayed(static_cast<qint16>(weeks));
    s->Account(account);
    if (correct + wrong != 0)
        s->CorrectPercentage(static_cast<double>(correct) / (correct + wrong));
    return s;
}

CSheetList::Ptr weekSheet(qint32 player, int correct, int wrong, int diff, int rank = 0,
                          int points = 0) {
    auto s = std::make_shared<CSheet>();
    s->PlayerId(player);
    s->CorrectCount(static_cast<qint16>(correct));
    s->WrongCount(static_cast<qint16>(wrong));
    s->TieBreakerDiff(static_cast<qint16>(diff));
    s->Rank(static_cast<qint16>(rank));
    s->RatingPoints(points);
    return s;
}

CRules yearRules(qint16 minWeeks = 0, bool yearPot = true) {
    CRules r;
    r.RankBySet(1, 1);  // total correct
    r.YearlyDist1st(50);
    r.YearlyDist2nd(30);
    r.YearlyDist3rd(20);
    r.MinWeeksRequired(minWeeks);
    r.YearPot(yearPot);
    return r;
}

// A pool of four players over a season of three-game weeks, with a correction driver that does
// what the correction of a week does with the engine: score, rank, finish the week, recompute the
// yearly standings and save the sheets.
class Season {
  public:
    // One sheet: picks of games 1, 2, 15 and the Monday night guess.
    struct Entry {
        int g1, g2, g15, guess;
    };
    using WeekSheets = std::map<qint32, Entry>;

    explicit Season(const QVariantHash& ruleChanges, const QList<qint16>& lockedWeeks,
                    const std::map<qint16, WeekSheets>& sheets) {
        fx.addTeams(6);
        fx.setRules(ruleChanges);
        for (qint16 w = 1; w <= 21; ++w) {
            const bool locked = lockedWeeks.contains(w);
            fx.addWeek(w, w <= 4 ? 1 : 2, locked ? 2 : 1, 20.0, 5.0 * w, 5.0, 1.0);
            if (!locked)
                continue;
            fx.addGame(w, 1, 1, 2);
            fx.addGame(w, 2, 3, 4);
            fx.addGame(w, 15, 5, 6);
        }
        fx.addPlayer(1, QStringLiteral("Al"), QStringLiteral("Adams"));
        fx.addPlayer(2, QStringLiteral("Bo"), QStringLiteral("Baker"));
        fx.addPlayer(3, QStringLiteral("Cy"), QStringLiteral("Cole"));
        fx.addPlayer(4, QStringLiteral("Di"), QStringLiteral("Dunn"));
        for (const auto& [w, players] : sheets)
            for (const auto& [p, e] : players)
                fx.addSheet(w, p, three(e.g1, e.g2, e.g15), Picks::Blank(),
                            {{QStringLiteral("TieBreakerPoints"), e.guess}});
        rules.Fetch(db());
        players.Fetch(db());
        weeks.Fetch(db(), rules);
    }

    CDatabase& db() { return fx.db(); }
    CWeek& week(qint16 w) { return *weeks.ItemById(w); }

    // Enters the results and corrects week w completely.
    bool correct(qint16 w, int g1, int g2, int g15, int total) {
        CWeek& wk = week(w);
        wk.m_CorrectionSheet.picks(three(g1, g2, g15));
        wk.m_CorrectionSheet.TieBreakerPoints(static_cast<qint16>(total));
        if (!wk.m_CorrectionSheet.Save(db(), w))
            return false;
        if (!ShownOnError([&] { wk.m_SheetList.Fetch(db(), w, wk.WeekStatus()); }))
            return false;
        ChancesAre(wk.m_SheetList, QString());
        Correct(wk.m_SheetList, wk.m_CorrectionSheet, rules, w);
        Rank(wk.m_SheetList, rules);
        wk.WeekStatus(4);
        if (!ShownOnError([&] { wk.Save(db()); }))
            return false;
        const bool ok =
            ShownOnError([&] { CalcYearTotals(weeks, w, rules, players, winners, db()); });
        wk.m_SheetList.Save(db(), w);
        return ok;
    }

    // Every stored year sheet, ordered: week, player, then the stored columns.
    QList<QVariantList> yearRows() {
        return rows(QStringLiteral(
            "SELECT WeekId, PlayerId, TieBreakerDiff, Rank, Account, RatingPoints, CorrectCount, "
            "WrongCount, WeeksPlayed FROM YearSheet ORDER BY WeekId, PlayerId"));
    }
    QList<QVariantList> winnerRows() {
        return rows(
            QStringLiteral("SELECT PlayerId, Account FROM YearWinner ORDER BY PlayerId, Account"));
    }
    QList<QVariantList> rows(const QString& sql) { return fx.rows(sql); }
    // The stored year sheet of a player as of week w.
    QVariantList yearRow(qint16 w, qint32 player) {
        for (const QVariantList& r : yearRows())
            if (r[0].toInt() == w && r[1].toInt() == player)
                return r;
        return {};
    }

    PoolFixture fx;
    CRules rules;
    CPlayerList players;
    CWeekList weeks;
    CYearWinnerList winners;
};

// Weeks 5, 6, 7 and the last week 21: player 3 skips week 6; players 1 and 2 share week 6.
std::map<qint16, Season::WeekSheets> seasonSheets() {
    return {
        {5, {{1, {1, 3, 5, 40}}, {2, {1, 4, 5, 35}}, {3, {2, 3, 6, 45}}, {4, {1, 3, 5, 43}}}},
        {6, {{1, {1, 4, 6, 30}}, {2, {1, 4, 6, 30}}, {4, {2, 3, 5, 33}}}},
        {7, {{1, {2, 3, 5, 40}}, {2, {1, 3, 5, 42}}, {3, {2, 3, 6, 41}}, {4, {2, 4, 5, 50}}}},
        {21, {{1, {1, 3, 5, 40}}, {2, {2, 4, 6, 20}}, {3, {1, 3, 6, 44}}, {4, {1, 4, 5, 41}}}},
    };
}

const QList<qint16> kSeasonWeeks = {5, 6, 7, 21};

}  // namespace

class TestYearTotals : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // The pay-out table: the prize each year sheet at places 1, 2, 3 gets.
    void yearlyPrizes_data() {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QList<int>>("dists");
        QTest::addColumn<QList<double>>("prizes");
        const QList<int> d = {50, 30, 20};
        QTest::newRow("1, 1, two at 3") << QList<int>{1, 1, 2} << d << QList<double>{500, 300, 100};
        QTest::newRow("1, 1, nobody at 3")
            << QList<int>{1, 1, 0} << d << QList<double>{500, 300, 0};
        QTest::newRow("1, two at 2") << QList<int>{1, 2, 0} << d << QList<double>{500, 250, 0};
        QTest::newRow("1 alone") << QList<int>{1, 0, 0} << d << QList<double>{500, 0, 0};
        QTest::newRow("two tied first, one second")
            << QList<int>{2, 1, 0} << d << QList<double>{400, 200, 0};
        QTest::newRow("two tied first, three second")
            << QList<int>{2, 3, 0} << d << QList<double>{400, 200.0 / 3, 0};
        QTest::newRow("two tied first, nobody after")
            << QList<int>{2, 0, 0} << d << QList<double>{400, 0, 0};
        QTest::newRow("three tied first")
            << QList<int>{3, 0, 0} << d << QList<double>{1000.0 / 3, 0, 0};
        QTest::newRow("four tied first") << QList<int>{4, 0, 0} << d << QList<double>{250, 0, 0};
        QTest::newRow("nobody ranked") << QList<int>{0, 0, 0} << d << QList<double>{0, 0, 0};
        QTest::newRow("100/0/0") << QList<int>{1, 1, 1} << QList<int>{100, 0, 0}
                                 << QList<double>{1000, 0, 0};
    }
    void yearlyPrizes() {
        QFETCH(QList<int>, counts);
        QFETCH(QList<int>, dists);
        QFETCH(QList<double>, prizes);
        const auto p =
            YearlyPrizes(1000.0, counts[0], counts[1], counts[2], dists[0], dists[1], dists[2]);
        for (int k = 0; k < 3; ++k)
            QCOMPARE(p[k], prizes[k]);
    }

    // Ending the year pays the prizes into the accounts and records the winners.
    void finishYear_data() {
        QTest::addColumn<QList<int>>("corrects");  // players 1.. in this order
        QTest::addColumn<int>("dist3rd");
        QTest::addColumn<QList<double>>("accounts");
        QTest::addColumn<int>("winnerCount");
        QTest::newRow("500/300/100 each")
            << QList<int>{10, 9, 8, 8} << 20 << QList<double>{510, 310, 110, 110} << 4;
        QTest::newRow("400/400/200")
            << QList<int>{10, 9, 10} << 20 << QList<double>{410, 210, 410} << 3;
        QTest::newRow("250 each") << QList<int>{7, 7, 7, 7} << 20
                                  << QList<double>{260, 260, 260, 260} << 4;
        QTest::newRow("a prize of 0 is not paid")
            << QList<int>{10, 9, 8} << 0 << QList<double>{510, 310, 10} << 2;
        // Shares no window stores, read from a file: third place would get -200.00.
        QTest::newRow("a negative prize is not paid")
            << QList<int>{10, 9, 8} << -20 << QList<double>{510, 310, 10} << 2;
        QTest::newRow("fourth place gets nothing")
            << QList<int>{10, 9, 8, 7} << 20 << QList<double>{510, 310, 210, 10} << 3;
    }
    void finishYear() {
        QFETCH(QList<int>, corrects);
        QFETCH(int, dist3rd);
        QFETCH(QList<double>, accounts);
        QFETCH(int, winnerCount);
        PoolFixture fx;
        CRules rules = yearRules();
        rules.YearlyDist3rd(static_cast<qint16>(dist3rd));
        CYearSheetList list;
        for (int i = 0; i < corrects.size(); ++i)
            list.Add(yearSheet(i + 1, corrects[i], 1, 17, 10.0));
        Rank(list, rules);
        CYearWinnerList winners;
        auto old = std::make_shared<CYearWinner>();
        old->PlayerId(99);
        winners.Add(old);
        ScriptedPrompts prompts;
        FinishYear(list, rules, 1000.0, winners, fx.db());
        VERIFY_PROMPTS(prompts);
        for (int i = 0; i < corrects.size(); ++i)
            QCOMPARE(list.ItemById(i + 1)->Account(), accounts[i]);
        QCOMPARE(winners.count(), winnerCount);
        QVERIFY(!winners.ItemById(99));
        double paid = 0;
        for (const CYearWinnerList::Ptr& w : winners) {
            QCOMPARE(w->Account(), accounts[w->PlayerId() - 1] - 10.0);
            paid += w->Account();
        }
        QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM YearWinner")).toInt(), winnerCount);
        QCOMPARE(fx.scalar(QStringLiteral("SELECT SUM(Account) FROM YearWinner")).toDouble(), paid);
    }

    // A player below the minimum weeks ranks 32000, stands last and wins nothing; the others are
    // ranked without him.
    void minimumWeeks() {
        PoolFixture fx;
        const CRules rules = yearRules(10);
        CYearSheetList list;
        list.Add(yearSheet(1, 100, 0, 9));
        list.Add(yearSheet(2, 90, 0, 10));
        list.Add(yearSheet(3, 80, 0, 10));
        list.Add(yearSheet(4, 80, 0, 12));
        Rank(list, rules);
        QCOMPARE(list.ItemById(1)->Rank(), qint16(1));
        CYearWinnerList winners;
        FinishYear(list, rules, 1000.0, winners, fx.db());
        QCOMPARE(list.Item(4)->PlayerId(), 1);
        QCOMPARE(list.ItemById(1)->Rank(), kRankBelowMinimumWeeks);
        QCOMPARE(list.ItemById(1)->Account(), 0.0);
        QCOMPARE(list.Item(1)->PlayerId(), 2);
        QCOMPARE(list.ItemById(2)->Rank(), qint16(1));
        QCOMPARE(list.ItemById(3)->Rank(), qint16(2));
        QCOMPARE(list.ItemById(4)->Rank(), qint16(2));
        QCOMPARE(list.ItemById(2)->Account(), 500.0);
        QCOMPARE(list.ItemById(3)->Account(), 250.0);
        QCOMPARE(list.ItemById(4)->Account(), 250.0);
        QCOMPARE(winners.count(), 3);
        QVERIFY(!winners.ItemById(1));
    }

    // Without a yearly pot the year ends with the minimum-weeks ranking only.
    void noYearlyPot() {
        PoolFixture fx;
        const CRules rules = yearRules(10, false);
        CYearSheetList list;
        list.Add(yearSheet(1, 100, 0, 9, 5.0));
        list.Add(yearSheet(2, 90, 0, 10, 5.0));
        Rank(list, rules);
        CYearWinnerList winners;
        auto old = std::make_shared<CYearWinner>();
        old->PlayerId(7);
        winners.Add(old);
        FinishYear(list, rules, 1000.0, winners, fx.db());
        QCOMPARE(list.ItemById(1)->Rank(), kRankBelowMinimumWeeks);
        QCOMPARE(list.ItemById(2)->Rank(), qint16(1));
        QCOMPARE(list.ItemById(2)->Account(), 5.0);
        QCOMPARE(winners.count(), 1);
        QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM YearWinner")).toInt(), 0);
    }

    // The yearly criteria in the rules' order; the Monday night difference ranks lowest first.
    void yearlyCriteria_data() {
        QTest::addColumn<QList<qint16>>("orders");  // order numbers of criteria 1..4
        QTest::addColumn<QList<qint32>>("ranked");
        QTest::newRow("total correct") << QList<qint16>{1, 0, 0, 0} << QList<qint32>{3, 1, 2};
        QTest::newRow("percentage correct") << QList<qint16>{0, 1, 0, 0} << QList<qint32>{2, 1, 3};
        QTest::newRow("rating points") << QList<qint16>{0, 0, 1, 0} << QList<qint32>{1, 3, 2};
        QTest::newRow("Monday night difference first")
            << QList<qint16>{2, 0, 0, 1} << QList<qint32>{2, 3, 1};
    }
    void yearlyCriteria() {
        QFETCH(QList<qint16>, orders);
        QFETCH(QList<qint32>, ranked);
        CRules rules = yearRules();
        for (int c = 1; c <= 4; ++c)
            rules.RankBySet(c, orders[c - 1]);
        CYearSheetList list;
        // correct/wrong, rating points, average difference
        auto a = yearSheet(1, 60, 40);  // 60 %
        a->RatingPoints(500);
        a->TieBreakerAvg(9.5);
        auto b = yearSheet(2, 50, 10);  // 83 %
        b->RatingPoints(100);
        b->TieBreakerAvg(2.25);
        auto c = yearSheet(3, 70, 70);  // 50 %
        c->RatingPoints(300);
        c->TieBreakerAvg(4.0);
        list.Add(a);
        list.Add(b);
        list.Add(c);
        Rank(list, rules);
        QList<qint32> got;
        for (const CYearSheetList::Ptr& s : list)
            got << s->PlayerId();
        QCOMPARE(got, ranked);
        QCOMPARE(list.Item(1)->Rank(), qint16(1));
        QCOMPARE(list.Item(2)->Rank(), qint16(2));
        QCOMPARE(list.Item(3)->Rank(), qint16(3));
    }

    // Adding one week to a player's totals.
    void calcTotalsOfOneSheet() {
        CRules rules = yearRules();
        CSheetList week;
        week.Add(weekSheet(1, 9, 4, 6, 1, 70));
        week.Add(weekSheet(2, 0, 0, 255));
        auto played = yearSheet(1, 20, 6, 2, 15.0);
        played->TieBreakerDiff(10);
        played->DiffWeeks(2);
        played->RatingPoints(100);
        CalcTotals(*played, week, 6, rules);
        QCOMPARE(played->WeeksPlayed(), qint16(3));
        QCOMPARE(played->TieBreakerDiff(), qint16(16));
        QCOMPARE(played->DiffWeeks(), qint16(3));
        QCOMPARE(played->TieBreakerAvg(), 16.0 / 3);
        QCOMPARE(played->CorrectCount(), qint16(29));
        QCOMPARE(played->WrongCount(), qint16(10));
        QCOMPARE(played->CorrectPercentage(), 29.0 / 39);
        QCOMPARE(played->RatingPoints(), 170);
        QCOMPARE(played->Account(), 15.0);

        // No Monday night total: the week counts as played, but adds nothing to the sum, and the
        // average stays the one over the two weeks whose total was known; no games: the
        // percentage stays.
        auto noTotal = yearSheet(2, 20, 5, 2);
        noTotal->TieBreakerDiff(10);
        noTotal->DiffWeeks(2);
        CalcTotals(*noTotal, week, 6, rules);
        QCOMPARE(noTotal->WeeksPlayed(), qint16(3));
        QCOMPARE(noTotal->TieBreakerDiff(), qint16(10));
        QCOMPARE(noTotal->DiffWeeks(), qint16(2));
        QCOMPARE(noTotal->TieBreakerAvg(), 5.0);
        QCOMPARE(noTotal->CorrectPercentage(), 0.8);

        // A player who skipped the week keeps everything.
        auto skipped = yearSheet(3, 20, 5, 2, 7.0);
        skipped->Rank(4);
        CalcTotals(*skipped, week, 6, rules);
        QCOMPARE(skipped->WeeksPlayed(), qint16(2));
        QCOMPARE(skipped->CorrectCount(), qint16(20));
        QCOMPARE(skipped->Rank(), qint16(4));
        QCOMPARE(skipped->Account(), 7.0);
    }

    // A preseason week outside the yearly pool carries the winnings only.
    void preseasonWeekOutsideThePool() {
        CRules rules = yearRules();
        rules.Preseason(false);
        CSheetList week;
        week.Add(weekSheet(1, 9, 4, 6, 1));
        week.Add(weekSheet(2, 8, 5, 1, 2));
        CYearSheetList list;
        list.Add(yearSheet(1, 20, 6, 2, 15.0));
        list.Add(yearSheet(2, 20, 6, 2, 0.0));
        CalcTotals(list, week, 3, 40.0, rules);
        const auto one = list.ItemById(1);
        QCOMPARE(one->Account(), 55.0);
        QCOMPARE(one->WeeksPlayed(), qint16(0));
        QCOMPARE(one->CorrectCount(), qint16(0));
        QCOMPARE(one->WrongCount(), qint16(0));
        QCOMPARE(one->CorrectPercentage(), 0.0);
        QCOMPARE(one->TieBreakerDiff(), qint16(0));
        QCOMPARE(one->Rank(), qint16(0));
        QCOMPARE(list.ItemById(2)->Account(), 0.0);
        QCOMPARE(week.ItemById(1)->ChancesAre(), QStringLiteral("Winner"));
        QVERIFY(week.ItemById(2)->ChancesAre().isEmpty());

        // With the preseason in the pool the same week counts.
        rules.Preseason(true);
        CalcTotals(list, week, 3, 40.0, rules);
        QCOMPARE(list.ItemById(2)->CorrectCount(), qint16(8));
        QCOMPARE(list.ItemById(2)->WeeksPlayed(), qint16(1));
    }

    // Two winners share the weekly pot; a winner without a year sheet ends the crediting.
    void weeklyPotShared() {
        const CRules rules = yearRules();
        CSheetList week;
        week.Add(weekSheet(1, 9, 4, 2, 1));
        week.Add(weekSheet(2, 9, 4, 2, 1));
        week.Add(weekSheet(3, 8, 5, 0, 3));
        CYearSheetList list;
        for (qint32 p : {1, 2, 3})
            list.Add(yearSheet(p, 0, 0, 0, 1.0));
        ScriptedPrompts prompts;
        CalcTotals(list, week, 6, 40.0, rules);
        QCOMPARE(list.ItemById(1)->Account(), 21.0);
        QCOMPARE(list.ItemById(2)->Account(), 21.0);
        QCOMPARE(list.ItemById(3)->Account(), 1.0);

        list.Remove(QStringLiteral("2"));
        prompts.expect(QStringLiteral("Error 91 "));
        QVERIFY(!ShownOnError([&] { CalcTotals(list, week, 6, 40.0, rules); }));
        VERIFY_PROMPTS(prompts);
        QCOMPARE(list.ItemById(1)->Account(), 41.0);
        QCOMPARE(list.ItemById(1)->WeeksPlayed(), qint16(2));
    }

    // The whole season through the correction: weekly winnings, skipped weeks, the last week's
    // pay-out with the minimum weeks.
    void season() {
        Season s({{QStringLiteral("MinRequiredWeeks"), 4}}, kSeasonWeeks, seasonSheets());
        ScriptedPrompts prompts;
        QVERIFY(s.correct(5, 1, 3, 5, 40));
        QVERIFY(s.correct(6, 1, 4, 6, 30));
        QVERIFY(s.correct(7, 2, 3, T, 42));
        QVERIFY(s.correct(21, 1, 3, 6, 41));
        VERIFY_PROMPTS(prompts);

        // Week 5: player 1 wins alone (3 right, exact total) and takes the pot of 20.
        QCOMPARE(s.yearRow(5, 1), (QVariantList{5, 1, 0, 1, 20.0, 0, 3, 0, 1}));
        // Week 6: players 1 and 2 share the pot; player 3 has no sheet and keeps week 5's totals.
        QCOMPARE(s.yearRow(6, 1)[4].toDouble(), 30.0);
        QCOMPARE(s.yearRow(6, 2)[4].toDouble(), 10.0);
        const QVariantList p3w5 = s.yearRow(5, 3);
        const QVariantList p3w6 = s.yearRow(6, 3);
        for (int c = 2; c <= 8; ++c)
            if (c != 3)  // the rank is computed afresh
                QCOMPARE(p3w6[c], p3w5[c]);
        QCOMPARE(s.week(6).m_SheetList.ItemById(1)->ChancesAre(), QStringLiteral("Winner"));
        // Weeks 8 to 20 are not corrected and get no year sheets.
        QCOMPARE(s.fx.scalar(QStringLiteral("SELECT COUNT(*) FROM YearSheet WHERE WeekId > 7 "
                                            "AND WeekId < 21"))
                     .toInt(),
                 0);
        // The last week ends the year: player 3 played 3 of the 4 weeks.
        QCOMPARE(s.yearRow(21, 3)[3].toInt(), int(kRankBelowMinimumWeeks));
        QVERIFY(s.winners.count() > 0);
        QVERIFY(!s.winners.ItemById(3));
        QCOMPARE(s.winnerRows().size(), s.winners.count());
        // The week's year sheet list in memory is the one saved.
        QCOMPARE(s.week(21).m_YearSheetList.count(), 4);
        QCOMPARE(s.week(21).m_YearSheetList.ItemById(3)->Rank(), kRankBelowMinimumWeeks);
    }

    // Correcting an early week again recomputes every later corrected week from the totals of
    // the week before: the result is that of correcting the weeks in order with the new results.
    void recorrectingEqualsCorrectingFromScratch() {
        const QVariantHash rules = {{QStringLiteral("MinRequiredWeeks"), 4}};
        Season again(rules, kSeasonWeeks, seasonSheets());
        QVERIFY(again.correct(5, 1, 3, 5, 40));
        QVERIFY(again.correct(6, 1, 4, 6, 30));
        QVERIFY(again.correct(7, 2, 3, T, 42));
        QVERIFY(again.correct(21, 1, 3, 6, 41));
        const QList<QVariantList> before = again.yearRows();
        const QList<QVariantList> winnersBefore = again.winnerRows();
        QVERIFY(again.correct(5, 2, 3, 6, 45));

        Season scratch(rules, kSeasonWeeks, seasonSheets());
        QVERIFY(scratch.correct(5, 2, 3, 6, 45));
        QVERIFY(scratch.correct(6, 1, 4, 6, 30));
        QVERIFY(scratch.correct(7, 2, 3, T, 42));
        QVERIFY(scratch.correct(21, 1, 3, 6, 41));

        QCOMPARE(again.yearRows(), scratch.yearRows());
        QCOMPARE(again.winnerRows(), scratch.winnerRows());
        // The new week 5 result changed the last week's totals and the pay-out.
        QVERIFY(again.yearRow(21, 3) != before[before.size() - 2]);
        QVERIFY(again.yearRows() != before);
        QCOMPARE(again.winnerRows(), winnersBefore);  // the same three places, as it happens
        QCOMPARE(again.week(21).m_YearSheetList.ItemById(1)->Account(),
                 again.yearRow(21, 1)[4].toDouble());
    }

    // Another copy of the program corrected the later weeks, so their sheets are not in memory
    // and are read from the file: the recomputation is the same as with them in memory, also
    // when a stored rank is missing (a Null rank comes first, so that week pays nobody).
    void laterWeeksReadFromTheFile_data() {
        QTest::addColumn<bool>("nullRank");
        QTest::newRow("ranks as stored") << false;
        QTest::newRow("a Null rank in week 6") << true;
    }
    void laterWeeksReadFromTheFile() {
        QFETCH(bool, nullRank);
        auto recorrect = [&](bool inMemory) {
            auto s = std::make_unique<Season>(QVariantHash{}, kSeasonWeeks, seasonSheets());
            for (const auto& [w, g1, g2, g15, total] :
                 {std::tuple<qint16, int, int, int, int>{5, 1, 3, 5, 40},
                  {6, 1, 4, 6, 30},
                  {7, 2, 3, T, 42},
                  {21, 1, 3, 6, 41}})
                if (!s->correct(w, g1, g2, g15, total))
                    return s;
            if (nullRank)
                s->fx.exec(QStringLiteral(
                    "UPDATE Sheet SET Rank = NULL WHERE WeekId = 6 AND PlayerId = 4"));
            s->weeks.RemoveAll();
            s->weeks.Fetch(s->db(), s->rules);
            if (inMemory)
                for (qint16 w : {6, 7, 21})
                    s->week(w).m_SheetList.Fetch(s->db(), w, s->week(w).WeekStatus());
            s->correct(5, 2, 3, 6, 45);
            return s;
        };
        ScriptedPrompts prompts;
        const auto read = recorrect(false);
        const auto inMemory = recorrect(true);
        VERIFY_PROMPTS(prompts);
        QVERIFY(!read->week(7).m_SheetList.Loaded());
        QCOMPARE(read->yearRows(), inMemory->yearRows());
        QCOMPARE(read->winnerRows(), inMemory->winnerRows());
        // Week 6 paid players 1 and 2, or nobody.
        const double week5 = read->yearRow(5, 1)[4].toDouble();
        QCOMPARE(read->yearRow(6, 1)[4].toDouble() == week5, nullRank);
    }

    // A Monday night total entered late. While week 6 has no total it adds no difference to the
    // yearly sums and the averages are over the weeks whose total was known, as read back and as
    // carried into week 7; once week 6 is corrected again with its total, every stored total and
    // average is the one of correcting the season with the total from the start.
    void mondayTotalEnteredLater() {
        struct Expect {
            qint32 player;
            int sum6, sum7;
            double avg6, avg7;
        };
        // Differences (the guess may not be over): week 5 total 40, week 7 total 42.
        // Player 1: 0, -, 2; player 2: 5, -, 0; player 3: 45 (over), no sheet, 1;
        // player 4: 43 (over), -, 50 (over).
        const QList<Expect> withoutTotal = {{1, 0, 2, 0.0, 1.0},
                                            {2, 5, 5, 5.0, 2.5},
                                            {3, 45, 46, 45.0, 23.0},
                                            {4, 43, 93, 43.0, 46.5}};
        ScriptedPrompts prompts;
        Season s({}, kSeasonWeeks, seasonSheets());
        QVERIFY(s.correct(5, 1, 3, 5, 40));
        QVERIFY(s.correct(6, 1, 4, 6, 255));
        QVERIFY(s.correct(7, 2, 3, T, 42));
        const auto check = [&](const QList<Expect>& expected) {
            for (const qint16 w : {6, 7}) {
                CYearSheetList read;
                read.Fetch(s.db(), w, 3);
                for (const Expect& e : expected) {
                    const int sum = w == 6 ? e.sum6 : e.sum7;
                    const double avg = w == 6 ? e.avg6 : e.avg7;
                    QCOMPARE(s.yearRow(w, e.player)[2].toInt(), sum);
                    QCOMPARE(read.ItemById(e.player)->TieBreakerAvg(), avg);
                    QCOMPARE(s.week(w).m_YearSheetList.ItemById(e.player)->TieBreakerAvg(), avg);
                }
            }
        };
        check(withoutTotal);
        QCOMPARE(s.yearRow(6, 1)[8].toInt(), 2);  // the week counts as played all the same

        // The total entered: week 6 differences 0, 0, -, 33 (total 30, player 4 over).
        QVERIFY(s.correct(6, 1, 4, 6, 30));
        check({{1, 0, 2, 0.0, 2.0 / 3},
               {2, 5, 5, 2.5, 5.0 / 3},
               {3, 45, 46, 45.0, 23.0},
               {4, 76, 126, 38.0, 42.0}});
        Season scratch({}, kSeasonWeeks, seasonSheets());
        QVERIFY(scratch.correct(5, 1, 3, 5, 40));
        QVERIFY(scratch.correct(6, 1, 4, 6, 30));
        QVERIFY(scratch.correct(7, 2, 3, T, 42));
        QCOMPARE(s.yearRows(), scratch.yearRows());
        VERIFY_PROMPTS(prompts);
    }

    // The recomputation reads each week's stored totals once instead of once per player; the
    // result must be the one of reading them player by player: a player's latest earlier row,
    // including rows left in a week that is not corrected at the moment, and zeros for a player
    // without any.
    void sameAsReadingPlayerByPlayer() {
        const QList<qint16> locked = {3, 5, 6, 7, 21};
        std::map<qint16, Season::WeekSheets> sheets = seasonSheets();
        sheets[3] = {{1, {1, 3, 5, 40}}, {2, {2, 4, 6, 38}}};
        auto prepare = [&](Season& s) {
            // Stored sheets, corrected and ranked, of every week to be recomputed.
            // Weeks 6 and 7 without the Monday night total.
            const std::map<qint16, std::pair<QString, int>> results = {{3, {three(1, 3, 5), 40}},
                                                                       {5, {three(1, 3, 5), 40}},
                                                                       {6, {three(1, 4, 6), 255}},
                                                                       {7, {three(2, 3, T), 255}},
                                                                       {21, {three(1, 3, 6), 40}}};
            for (const auto& [w, r] : results) {
                CWeek& wk = s.week(w);
                wk.m_CorrectionSheet.picks(r.first);
                wk.m_CorrectionSheet.TieBreakerPoints(static_cast<qint16>(r.second));
                wk.m_SheetList.Fetch(s.db(), w, 2);
                Correct(wk.m_SheetList, wk.m_CorrectionSheet, s.rules, w);
                Rank(wk.m_SheetList, s.rules);
                wk.m_SheetList.Save(s.db(), w);
                wk.WeekStatus(w == 21 ? 4 : 3);
            }
            // Totals of week 2 for players 1 and 4, and leftovers of week 8, which is locked
            // again and not corrected, for players 2 and 4.
            for (const auto& [w, p, acct] :
                 {std::tuple{2, 1, 3.5}, {2, 4, 1.25}, {8, 2, 9.0}, {8, 4, 4.0}})
                s.fx.exec(
                    QStringLiteral("INSERT INTO YearSheet (PlayerId, WeekId, TieBreakerDiff, Rank, "
                                   "Account, RatingPoints, CorrectCount, WrongCount, WeeksPlayed) "
                                   "VALUES (?, ?, 7, 2, ?, 0, 11, 4, 3)"),
                    {p, w, acct});
            s.week(8).WeekStatus(2);
        };
        // Ranked by the average difference first, which a missing total leaves as it was.
        const QVariantHash rules = {{QStringLiteral("RankByTBDifference"), 1},
                                    {QStringLiteral("RankTotalCorrect"), 2}};
        Season engine(rules, locked, sheets);
        Season reference(rules, locked, sheets);
        prepare(engine);
        prepare(reference);

        CalcYearTotals(engine.weeks, 3, engine.rules, engine.players, engine.winners, engine.db());

        // The recomputation step by step, reading every player's totals on its own.
        Season& r = reference;
        for (qint16 i = 3; i <= 21; ++i) {
            CWeek& wk = r.week(i);
            if (wk.WeekStatus() <= 2)
                continue;
            wk.m_SheetList.Fetch(r.db(), i, wk.WeekStatus());
            CYearSheetList list;
            list.FetchByPlayer(r.db(), i, r.players);
            CalcTotals(list, wk.m_SheetList, i, wk.WeekPot(), r.rules);
            if (i >= r.rules.YearlyPoolFirstWeekId(wk.Shape())) {
                Rank(list, r.rules);
                if (i == 21)
                    FinishYear(list, r.rules, wk.YearPot(), r.winners, r.db());
            }
            QVERIFY(list.Save(r.db(), i));
        }

        QCOMPARE(engine.yearRows(), reference.yearRows());
        QCOMPARE(engine.winnerRows(), reference.winnerRows());
        QCOMPARE(engine.yearRow(3, 1)[4].toDouble(), 3.5 + 20.0);  // carried from week 2
        QCOMPARE(engine.yearRow(21, 2)[4].toDouble(), reference.yearRow(21, 2)[4].toDouble());
    }

    // A failure part of the way (a trigger added to the open file refuses the year sheets'
    // writes) leaves every stored total as it was, and the lists in memory.
    void failureRollsEverythingBack() {
        Season s({}, kSeasonWeeks, seasonSheets());
        QVERIFY(s.correct(5, 1, 3, 5, 40));
        QVERIFY(s.correct(6, 1, 4, 6, 30));
        QVERIFY(s.correct(7, 2, 3, T, 42));
        const QList<QVariantList> before = s.yearRows();
        const double week6Account = s.week(6).m_YearSheetList.ItemById(2)->Account();
        s.fx.refuseWrites(QStringLiteral("UPDATE"), QStringLiteral("YearSheet"),
                          QStringLiteral("NEW.WeekId = 7"));
        ScriptedPrompts prompts;
        prompts.expect(s.fx.refusal());
        QVERIFY(!s.correct(5, 2, 3, 6, 45));
        VERIFY_PROMPTS(prompts);
        QCOMPARE(s.yearRows(), before);
        QCOMPARE(s.db().TransactionDepth(), 0);
        QCOMPARE(s.week(6).m_YearSheetList.ItemById(2)->Account(), week6Account);
    }
};

QTEST_GUILESS_MAIN(TestYearTotals)
#include "tst_yeartotals.moc"
