/*
 * Runs table-driven checks on GameResult() and Correct() against values worked out by hand. Small
 * builders turn lists of codes into the text cells of a sheet, so a data row can give picks,
 * results and ratings game by game. The scoring tests build rules, a player sheet and a correction
 * sheet, let Correct() write its counts into the player sheet and read them back from there. The
 * last test does this for a whole list whose first sheet raises an error.
 */
#include <QtTest>
#include <memory>

#include "engine/SheetScoring.h"
#include "model/CGame.h"
#include "model/CRules.h"
#include "model/CSheet.h"
#include "model/CSheetList.h"
#include "model/Picks.h"
#include "support/ScriptedPrompts.h"

namespace {

constexpr int T = kTieMarker;
constexpr int E = kEmptyMarker;

// A text of 15 codes from a list given cell by cell (cells not given are empty).
QString cells(const QList<int>& codes) {
    QString s = Picks::Blank();
    // Cells count from 1 and the list from 0, so game g takes codes[g - 1]. A list may hold at
    // most 15 codes.
    for (int g = 1; g <= codes.size(); ++g)
        Picks::SetCode(s, g, codes[g - 1]);
    return s;
}

// The point table is filled whatever conRating says, so a row with ratings off shows that the
// switch alone keeps the points at 0.
CRules rulesWith(bool conRating, bool totalOver) {
    CRules rules;
    rules.ConRating(conRating);
    rules.TotalOver(totalOver);
    // Rating r is worth 10 * r points; rating 13 has no points set (255).
    QString points = Picks::Blank();
    for (int r = 1; r <= 15; ++r)
        if (r != 13)
            Picks::SetCode(points, r, 10 * r);
    rules.CRatings(points);
    return rules;
}

// Results use the same cell layout as a player's picks, which lets the two be compared game by
// game. A total of 255 means that there is no total.
CSheet correctionSheet(const QList<int>& results, int total) {
    CSheet c;
    c.CorrectSheet(true);
    c.picks(cells(results));
    c.TieBreakerPoints(static_cast<qint16>(total));
    return c;
}

// The default guess of 40 equals the total given in counts() and listGoesOnAfterAnError(), so the
// difference there is 0.
CSheet playerSheet(const QList<int>& picks, const QList<int>& ratings = {}, int guess = 40) {
    CSheet s;
    s.PlayerId(1);
    s.picks(cells(picks));
    s.CRatings(cells(ratings));
    s.TieBreakerPoints(static_cast<qint16>(guess));
    return s;
}

}  // namespace

class TestScoring : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // The pool's result of a game from its scores, with and without spreads.
    void gameResult_data() {
        // The expected results follow from adding the spread to the home score. With -7 and 17-24,
        // 24 - 7 = 17 equals the away score and is a tie; with -6.5, 17.5 beats 17 and the home
        // team wins.
        QTest::addColumn<bool>("spreads");
        QTest::addColumn<double>("spread");
        QTest::addColumn<int>("away");
        QTest::addColumn<int>("home");
        QTest::addColumn<int>("result");
        // Home team 2, away team 1.
        QTest::newRow("no spreads, home wins") << false << -7.0 << 17 << 24 << 2;
        QTest::newRow("no spreads, away wins") << false << 3.0 << 24 << 17 << 1;
        QTest::newRow("no spreads, equal scores tie") << false << -999.0 << 21 << 21 << T;
        QTest::newRow("spread -7, wins by 7: push") << true << -7.0 << 17 << 24 << T;
        QTest::newRow("spread -6.5, wins by 7: home") << true << -6.5 << 17 << 24 << 2;
        QTest::newRow("spread -7, wins by 4: away covers") << true << -7.0 << 20 << 24 << 1;
        QTest::newRow("spread -3.5, 24-20: home") << true << -3.5 << 20 << 24 << 2;
        QTest::newRow("spread -3.5, 23-20: away") << true << -3.5 << 20 << 23 << 1;
        QTest::newRow("spread -3, 21-21: away") << true << -3.0 << 21 << 21 << 1;
        QTest::newRow("underdog home +3 loses by 3: push") << true << 3.0 << 20 << 17 << T;
        QTest::newRow("spread never entered counts 0") << true << -999.0 << 21 << 21 << T;
    }
    void gameResult() {
        QFETCH(bool, spreads);
        QFETCH(double, spread);
        QFETCH(int, away);
        QFETCH(int, home);
        QFETCH(int, result);
        CGame game;
        game.GameId(1);
        game.AwayId(1);
        game.HomeId(2);
        game.Spread(spread);
        QCOMPARE(GameResult(game, spreads, away, home), qint16(result));
    }

    // Counting right and wrong picks and the rating points of the right ones.
    void counts_data() {
        QTest::addColumn<bool>("conRating");
        QTest::addColumn<QList<int>>("results");
        QTest::addColumn<QList<int>>("picks");
        QTest::addColumn<QList<int>>("ratings");
        QTest::addColumn<int>("correct");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<int>("points");
        // Games 1, 2, 5 and 6 are decided, game 3 is a tie and game 4 has no result. Right and
        // wrong picks therefore add up to 4 in every row that uses this list, since a game without
        // a pick counts as wrong.
        const QList<int> results = {1, 4, T, E, 9, 11};
        QTest::newRow("no picks: wrong for every decided game")
            << false << results << QList<int>{} << QList<int>{} << 0 << 4 << 0;
        QTest::newRow("tie and no result count neither way")
            << false << results << QList<int>{1, 4, 5, 7, 9, 11} << QList<int>{} << 4 << 0 << 0;
        QTest::newRow("wrong picks")
            << false << results << QList<int>{2, 4, 6, 7, 10, 11} << QList<int>{} << 2 << 2 << 0;
        QTest::newRow("no results at all") << false << QList<int>{} << QList<int>{1, 4, 5, 7, 9, 11}
                                           << QList<int>{} << 0 << 0 << 0;
        QTest::newRow("ratings off: no points")
            << false << results << QList<int>{1, 4} << QList<int>{3, 2} << 2 << 2 << 0;
        // Games 1, 5 and 6 are right with ratings 6, 2 and 1. Game 2 is wrong, so the 50 points of
        // its rating 5 are lost.
        QTest::newRow("ratings: points of the right picks only")
            << true << results << QList<int>{1, 3, 5, 7, 9, 11} << QList<int>{6, 5, 4, 3, 2, 1} << 3
            << 1 << 60 + 20 + 10;
        QTest::newRow("ratings: a right pick without a rating earns nothing")
            << true << results << QList<int>{1, 4} << QList<int>{E, 2} << 2 << 2 << 20;
        QTest::newRow("ratings: a rating without points earns nothing, not 255")
            << true << results << QList<int>{1, 4} << QList<int>{13, 2} << 2 << 2 << 20;
        // The last cell must be counted too: rating 14 earns 140 points.
        QTest::newRow("Monday night game in cell 15")
            << true << QList<int>{E, E, E, E, E, E, E, E, E, E, E, E, E, E, 7}
            << QList<int>{E, E, E, E, E, E, E, E, E, E, E, E, E, E, 7}
            << QList<int>{E, E, E, E, E, E, E, E, E, E, E, E, E, E, 14} << 1 << 0 << 140;
    }
    void counts() {
        QFETCH(bool, conRating);
        QFETCH(QList<int>, results);
        QFETCH(QList<int>, picks);
        QFETCH(QList<int>, ratings);
        QFETCH(int, correct);
        QFETCH(int, wrong);
        QFETCH(int, points);
        const CRules rules = rulesWith(conRating, false);
        CSheet sheet = playerSheet(picks, ratings);
        // Stale values from an earlier correction are replaced, not added to.
        sheet.CorrectCount(9);
        sheet.WrongCount(9);
        sheet.RatingPoints(999);
        const CSheet correction = correctionSheet(results, 40);
        ScriptedPrompts prompts;
        Correct(sheet, correction, rules, 5);
        QCOMPARE(sheet.CorrectCount(), qint16(correct));
        QCOMPARE(sheet.WrongCount(), qint16(wrong));
        QCOMPARE(sheet.RatingPoints(), points);
        // Correcting the same sheet again must give the same numbers, so a correction can be
        // repeated without doubling the counts.
        Correct(sheet, correction, rules, 5);
        QCOMPARE(sheet.CorrectCount(), qint16(correct));
        QCOMPARE(sheet.WrongCount(), qint16(wrong));
        QCOMPARE(sheet.RatingPoints(), points);
        VERIFY_PROMPTS(prompts);
    }

    // The tie-breaker difference under either tie-breaker rule.
    void tieBreakerDiff_data() {
        // With totalOver the difference is the distance either way: 41 against 44 gives 3. Without
        // it a guess above the total yields the guess itself, so 42 against 41 gives 42, worse
        // than the 41 of a guess of 0.
        QTest::addColumn<bool>("totalOver");
        QTest::addColumn<int>("actual");
        QTest::addColumn<int>("guess");
        QTest::addColumn<int>("diff");
        QTest::newRow("over allowed, under by 3") << true << 41 << 38 << 3;
        QTest::newRow("over allowed, over by 3") << true << 41 << 44 << 3;
        QTest::newRow("over allowed, exact") << true << 41 << 41 << 0;
        QTest::newRow("not over, under by 3") << false << 41 << 38 << 3;
        QTest::newRow("not over, over: the guess") << false << 41 << 44 << 44;
        QTest::newRow("not over, exact") << false << 41 << 41 << 0;
        QTest::newRow("not over, just over ranks behind far under") << false << 41 << 42 << 42;
        QTest::newRow("not over, guess 0") << false << 41 << 0 << 41;
        // The plain distance would be 255 - 38 = 217. The expected 255 shows that a total not
        // entered is a case of its own under both rules.
        QTest::newRow("no actual total") << true << 255 << 38 << 255;
        QTest::newRow("no actual total, not over") << false << 255 << 38 << 255;
        QTest::newRow("no guess, over allowed") << true << 41 << 255 << 214;
        QTest::newRow("no guess, not over") << false << 41 << 255 << 255;
    }
    void tieBreakerDiff() {
        QFETCH(bool, totalOver);
        QFETCH(int, actual);
        QFETCH(int, guess);
        QFETCH(int, diff);
        const CRules rules = rulesWith(false, totalOver);
        CSheet sheet = playerSheet({1}, {}, guess);
        Correct(sheet, correctionSheet({1}, actual), rules, 5);
        QCOMPARE(sheet.TieBreakerDiff(), qint16(diff));
    }

    // A faulty sheet shows its error; the list goes on with the next sheet.
    void listGoesOnAfterAnError() {
        const CRules rules = rulesWith(false, true);
        CSheetList list;
        auto broken = std::make_shared<CSheet>(playerSheet({1, 2}));
        // A null text has no cells to read, which raises the error. This sheet goes first in the
        // list, so the counts of the second prove that the loop went on.
        broken->picks(QString());
        auto good = std::make_shared<CSheet>(playerSheet({1, 2}));
        good->PlayerId(2);
        list.Add(broken);
        list.Add(good);
        ScriptedPrompts prompts;
        prompts.expect(QStringLiteral("Error 9 "));
        Correct(list, correctionSheet({1, 3}, 40), rules, 5, ShowError);  // as a correction does
        VERIFY_PROMPTS(prompts);
        // Pick 1 is right and pick 2 misses result 3. Reading them through the test's own pointer
        // also shows that the list scored this very object.
        QCOMPARE(good->CorrectCount(), qint16(1));
        QCOMPARE(good->WrongCount(), qint16(1));
        QCOMPARE(good->TieBreakerDiff(), qint16(0));
    }
};

QTEST_GUILESS_MAIN(TestScoring)
#include "tst_scoring.moc"
