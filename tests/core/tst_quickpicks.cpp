/*
 * Checks the random filling of a sheet, from single draws up to whole sheets. The first tests draw
 * a team, a tie-breaker and a rating many times and compare what came up with what may come up;
 * the later ones let MakeQuickPicks or CompleteRatings fill a sheet and read it back cell by cell.
 * The draws share one global generator, which init seeds before each test so that a run can be
 * repeated. Cells are numbered by game id, not by position in the list, which matters in weeks of
 * fewer than 15 games.
 */
#include <QtTest>
#include <algorithm>
#include <memory>

#include "base/GavError.h"
#include "base/Random.h"
#include "engine/QuickPicks.h"
#include "model/CGame.h"
#include "model/CGameList.h"
#include "model/CRules.h"
#include "model/CSheet.h"
#include "model/CWeek.h"
#include "model/Picks.h"
#include "support/ScriptedPrompts.h"

namespace {

// Short name for the code read from a cell that holds no pick or rating.
constexpr int E = kEmptyMarker;

// A week of n games: ids 1 to n-1 and the Monday night game 15; game g is home team 2g at away
// team 2g - 1.
void addGames(CWeek& week, int n) {
    // k is the position in the list and the id is the cell on the sheet; they part at the last
    // game. With n = 14, position 14 gets id 15 and teams 27 and 28, and no game has id 14. n may
    // be at most 15: with 16, positions 15 and 16 would both get id 15.
    for (int k = 1; k <= n; ++k) {
        auto g = std::make_shared<CGame>();
        const qint16 id = static_cast<qint16>(k < n ? k : 15);
        g->GameId(id);
        g->AwayId(static_cast<qint16>(2 * k - 1));
        g->HomeId(static_cast<qint16>(2 * k));
        week.m_GameList.Add(g);
    }
}

// The first code goes to cell 1. Cells past the end of the list stay blank, and an E in the list
// leaves its cell empty as well.
QString ratings(const QList<int>& codes) {
    QString s = Picks::Blank();
    for (int g = 1; g <= codes.size(); ++g)
        Picks::SetCode(s, g, codes[g - 1]);
    return s;
}

}  // namespace

class TestQuickPicks : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Runs before each test function and each data row, so no result depends on the draws of an
    // earlier one.
    void init() { Rng().Seed(1996); }

    // The home team about 6 times in 10; never anybody else.
    void randomTeam() {
        CGame g;
        g.AwayId(7);
        g.HomeId(9);
        int home = 0;
        const int draws = 20000;
        for (int k = 0; k < draws; ++k) {
            const qint16 t = RandomTeam(g);
            QVERIFY(t == 7 || t == 9);
            if (t == 9)
                ++home;
        }
        // The bounds are 11400 and 12600 around the expected 12000. The standard deviation is
        // about 69, so a true 6 in 10 stays well inside them.
        QVERIFY2(home > draws * 0.57 && home < draws * 0.63, qPrintable(QString::number(home)));
    }

    // Every total from 28 to 59, and nothing else.
    void randomTieBreaker() {
        QList<int> seen(64, 0);
        for (int k = 0; k < 5000; ++k) {
            const int t = RandomTieBreaker();
            // Stands before the count because t is the index into the 64 entries: a total out of
            // range ends the test here.
            QVERIFY2(t >= 28 && t <= 59, qPrintable(QString::number(t)));
            ++seen[t];
        }
        for (int t = 28; t <= 59; ++t)
            QVERIFY2(seen[t] > 0, qPrintable(QString::number(t)));
    }

    void randomRating_data() {
        QTest::addColumn<QList<int>>("cells");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("q");
        QTest::addColumn<QList<int>>("allowed");
        QList<int> thirteen;
        for (int r = 1; r <= 13; ++r)
            thirteen << r;
        // Cells 1 to 13 hold 1 to 13 and cell 15 is empty, so of 1..14 just 14 is left.
        QTest::newRow("the only free rating") << thirteen << 15 << 14 << QList<int>{14};
        QList<int> allButOne = thirteen;
        allButOne[0] = E;  // rating 1 is free; 14 stands in cell 14
        allButOne << 14;
        // With 2 to 14 taken, a search that starts anywhere above 1 has to go past 14 and begin
        // again at 1.
        QTest::newRow("q is followed by 1") << allButOne << 15 << 14 << QList<int>{1};
        // Rating 1 is taken by cell 1. The 2 stands in the cell being rated, so it does not block
        // itself and is the one result.
        QTest::newRow("the cell's own rating is not taken")
            << QList<int>{1, 2} << 2 << 2 << QList<int>{2};
        QTest::newRow("nothing taken: any of 1..3")
            << QList<int>{} << 1 << 3 << QList<int>{1, 2, 3};
    }
    void randomRating() {
        QFETCH(QList<int>, cells);
        QFETCH(int, cell);
        QFETCH(int, q);
        QFETCH(QList<int>, allowed);
        const QString r = ratings(cells);
        QList<int> seen;
        for (int k = 0; k < 200; ++k) {
            const int v = RandomRating(r, static_cast<qint16>(cell), static_cast<qint16>(q));
            QVERIFY2(allowed.contains(v), qPrintable(QString::number(v)));
            if (!seen.contains(v))
                seen << v;
        }
        // The values in seen are distinct and allowed, so equal sizes mean that each allowed
        // rating came up at least once in the 200 draws.
        QCOMPARE(seen.size(), allowed.size());
    }

    // With every rating already given the search would never end: it is an error instead.
    void randomRatingAllTaken() {
        // Cells 1 to 3 use up 1..3, and cell 15, which asks for a rating, holds none that could be
        // left out of the search.
        const QString r = ratings({1, 2, 3});
        QVERIFY_THROWS_EXCEPTION(GavError, RandomRating(r, 15, 3));
    }

    // A week of 14 games: cells 1 to 13 and 15 are filled, cell 14 stays empty; the ratings are
    // 1 to 14, each once, on the same cells.
    void fourteenGameWeek() {
        CWeek week;
        addGames(week, 14);
        week.ConRatingRequired(14);
        CRules rules;
        rules.ConRating(true);
        CSheet sheet;
        ScriptedPrompts prompts;
        MakeQuickPicks(sheet, week, rules);
        VERIFY_PROMPTS(prompts);
        QList<int> given;
        for (int g = 1; g <= 15; ++g) {
            const int team = Picks::Code(sheet.picks(), g);
            const int rating = Picks::Code(sheet.CRatings(), g);
            if (g == 14) {
                QCOMPARE(team, E);
                QCOMPARE(rating, E);
                continue;
            }
            const int k = g == 15 ? 14 : g;  // position in the game list
            QVERIFY2(team == 2 * k || team == 2 * k - 1, qPrintable(QString::number(g)));
            given << rating;
        }
        std::sort(given.begin(), given.end());
        QList<int> expected;
        for (int r = 1; r <= 14; ++r)
            expected << r;
        // Sorted, the 14 ratings must read 1 to 14, which shows a double and a gap at once,
        // whatever cells they fell on.
        QCOMPARE(given, expected);
        QVERIFY(sheet.TieBreakerPoints() >= 28 && sheet.TieBreakerPoints() <= 59);
    }

    // Fewer ratings than games: cells 1 to q-1 and 15 get 1..q; confidence ratings off leave the
    // ratings alone.
    void ratingsCells_data() {
        QTest::addColumn<bool>("conRating");
        QTest::addColumn<int>("q");
        // With q = 10 the rated cells are 1 to 9 and 15; cells 10 to 14 have picks but no rating.
        QTest::newRow("ten of fourteen") << true << 10;
        QTest::newRow("ratings off") << false << 10;
    }
    void ratingsCells() {
        QFETCH(bool, conRating);
        QFETCH(int, q);
        CWeek week;
        addGames(week, 14);
        week.ConRatingRequired(static_cast<qint16>(q));
        CRules rules;
        rules.ConRating(conRating);
        CSheet sheet;
        // Three equal ratings are no valid set: with ratings on they must be replaced, with
        // ratings off they must come back unchanged.
        const QString before = ratings({5, 5, 5});
        sheet.CRatings(before);
        MakeQuickPicks(sheet, week, rules);
        // Picks do not depend on the ratings: the 14 games are picked in both rows.
        QCOMPARE(sheet.PicksCount(), qint16(14));
        if (!conRating) {
            QCOMPARE(sheet.CRatings(), before);
            return;
        }
        QList<int> given;
        for (int g = 1; g <= 15; ++g) {
            const int rating = Picks::Code(sheet.CRatings(), g);
            if (g < q || g == 15)
                given << rating;
            else
                QCOMPARE(rating, E);
        }
        std::sort(given.begin(), given.end());
        QList<int> expected;
        for (int r = 1; r <= q; ++r)
            expected << r;
        QCOMPARE(given, expected);
    }

    // The lock's completion of a partly rated sheet in a week of 15 games: the lacking ratings go
    // to the unrated games in the quick-rating order (1 to q-1, then 15, then the rest) until the
    // sheet holds q; the player's own stay.
    void completeRatings_data() {
        QTest::addColumn<int>("q");
        QTest::addColumn<QList<int>>("own");    // pairs: game, rating
        QTest::addColumn<QList<int>>("rated");  // the games rated afterwards
        QTest::newRow("none given: the quick-rating cells")
            << 14 << QList<int>{} << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15};
        // One rating is given, so 13 are lacking. They go to games 1 to 13, the sheet then holds
        // 14, and game 15 gets none.
        QTest::newRow("game 14 given: it was blocked before")
            << 14 << QList<int>{14, 5} << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
        QTest::newRow("games 14 and 15 given")
            << 14 << QList<int>{14, 14, 15, 1}
            << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15};
        // 5 and 1 are given, so 2, 3 and 4 go to games 1, 3 and 4 in a random order.
        QTest::newRow("five of them, two given")
            << 5 << QList<int>{2, 5, 15, 1} << QList<int>{1, 2, 3, 4, 15};
        QTest::newRow("three, one on game 10") << 3 << QList<int>{10, 2} << QList<int>{1, 2, 10};
        QTest::newRow("complete already") << 2 << QList<int>{9, 1, 10, 2} << QList<int>{9, 10};
    }
    void completeRatings() {
        QFETCH(int, q);
        QFETCH(QList<int>, own);
        QFETCH(QList<int>, rated);
        CWeek week;
        addGames(week, 15);
        // Which game gets which lacking rating is random, but the rated games and the set of
        // values must be the same for each seed.
        for (int seed : {1, 2, 3}) {
            Rng().Seed(seed);
            CSheet sheet;
            QString given = Picks::Blank();
            for (int i = 0; i < own.size(); i += 2)
                Picks::SetCode(given, own[i], own[i + 1]);
            sheet.CRatings(given);
            CompleteRatings(sheet, week.m_GameList, static_cast<qint16>(q));
            QList<int> cells, values;
            for (int g = 1; g <= 15; ++g) {
                const int r = Picks::Code(sheet.CRatings(), g);
                if (r == E)
                    continue;
                cells << g;
                values << r;
            }
            // cells is filled in ascending order, so the rated column has to be written in
            // ascending order too.
            QCOMPARE(cells, rated);
            for (int i = 0; i < own.size(); i += 2)
                QCOMPARE(Picks::Code(sheet.CRatings(), own[i]), own[i + 1]);
            std::sort(values.begin(), values.end());
            QList<int> all;
            for (int r = 1; r <= q; ++r)
                all << r;
            QCOMPARE(values, all);
        }
    }

    // The same seed gives the same sheet.
    void seeded() {
        CWeek week;
        addGames(week, 15);
        week.ConRatingRequired(15);
        CRules rules;
        rules.ConRating(true);
        CSheet a, b;
        Rng().Seed(42);
        MakeQuickPicks(a, week, rules);
        // Seeded again, or the second sheet would go on in the sequence where the first one
        // stopped.
        Rng().Seed(42);
        MakeQuickPicks(b, week, rules);
        QCOMPARE(a.picks(), b.picks());
        QCOMPARE(a.CRatings(), b.CRatings());
        QCOMPARE(a.TieBreakerPoints(), b.TieBreakerPoints());
    }
};

QTEST_GUILESS_MAIN(TestQuickPicks)
#include "tst_quickpicks.moc"
