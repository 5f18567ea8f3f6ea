/*
 * Tests that the number of game rows and preseason weeks held by a pool reaches the code that
 * depends on it: settings, week names, standings totals, scoring, quick picks and stored sheets.
 * Qt Test runs each slot ending in _data first, then calls its partner once per row of that table,
 * so expected values mostly live in the tables. Tests that need a database build a new PoolFixture
 * in the slot body, so no row sees data left by another. Where a ScriptedPrompts is used, it is
 * created before the call under test and checked after it.
 */
#include <QtTest>

#include "base/GavError.h"
#include "engine/QuickPicks.h"
#include "engine/SheetScoring.h"
#include "model/CRules.h"
#include "model/CTeamStandingsList.h"
#include "model/CWeekList.h"
#include "model/Picks.h"
#include "model/Pool.h"
#include "reports/PoolViews.h"
#include "store/Season.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"

namespace {

// The fixture's pool with its season shape stored as given (an empty text stores nothing).
void StoreShape(PoolFixture& f, const QString& rows, const QString& preseason) {
    // The two settings are stored independently, so a table row can damage one while the other
    // stays absent and takes its default.
    if (!rows.isEmpty())
        f.db().SetSetting(QStringLiteral("GameRows"), rows);
    if (!preseason.isEmpty())
        f.db().SetSetting(QStringLiteral("PreseasonWeeks"), preseason);
}

// A week of the given game ids, team 2k-1 away and 2k at home in game k's place.
std::shared_ptr<CWeek> WeekOf(const SeasonShape& shape, const QList<int>& ids) {
    auto week = std::make_shared<CWeek>();
    week->Shape(shape);
    week->WeekId(5);
    int k = 0;
    for (int id : ids) {
        auto g = std::make_shared<CGame>();
        g->GameId(static_cast<qint16>(id));
        // k counts places in the list, not game ids, and is raised here, so the away id must be
        // set before the home id. The first game gets teams 1 and 2; a game with id 16 in 13th
        // place gets 25 and 26.
        g->AwayId(static_cast<qint16>(2 * ++k - 1));
        g->HomeId(static_cast<qint16>(2 * k));
        week->m_GameList.Add(g);
    }
    return week;
}

SeasonShape Shape(int rows, int preseason) {
    SeasonShape s;
    s.GameRows = rows;
    s.PreseasonWeeks = static_cast<qint16>(preseason);
    return s;
}

}  // namespace

// A pool's game rows and preseason weeks: how they are stored and read, and what follows them.
class TstSeasonShape : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Absent settings are a 1996 pool; stored ones are read back; damaged ones are refused.
    void shapeFromThePool_data() {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("preseason");
        QTest::addColumn<int>("gameRows");  // -1: refused
        QTest::addColumn<int>("preseasonWeeks");
        QTest::newRow("none stored: 1996") << ""
                                           << "" << 15 << 4;
        QTest::newRow("today's league") << "16"
                                        << "3" << 16 << 3;
        // "0" is a stored value and has to be read as no preseason weeks, not as an absent
        // setting, which would give 4.
        QTest::newRow("no preseason") << ""
                                      << "0" << 15 << 0;
        // In the refused rows the last column is a filler: the read is expected to throw before it
        // is compared.
        QTest::newRow("17 rows") << "17"
                                 << "" << -1 << 0;
        QTest::newRow("14 rows") << "14"
                                 << "" << -1 << 0;
        QTest::newRow("rows not a number") << "16x"
                                           << "" << -1 << 0;
        QTest::newRow("5 preseason weeks") << ""
                                           << "5" << -1 << 0;
        QTest::newRow("negative preseason") << ""
                                            << "-1" << -1 << 0;
    }
    void shapeFromThePool() {
        QFETCH(QString, rows);
        QFETCH(QString, preseason);
        QFETCH(int, gameRows);
        QFETCH(int, preseasonWeeks);
        PoolFixture f;
        StoreShape(f, rows, preseason);
        // Both ways out check the sign of gameRows, so a refused row passes only through the catch
        // and an accepted one only through the normal return.
        try {
            const SeasonShape s = ReadSeasonShape(f.db());
            QVERIFY2(gameRows > 0, "a damaged setting was accepted");
            QCOMPARE(s.GameRows, gameRows);
            QCOMPARE(int(s.PreseasonWeeks), preseasonWeeks);
        } catch (const GavError& e) {
            QVERIFY2(gameRows < 0, qPrintable(e.description()));
            QCOMPARE(e.number(), Err::TypeMismatch);
            // Each refused row stores just one setting, so an empty rows text means the preseason
            // count is the damaged one. The message has to name that setting.
            QVERIFY(e.description().contains(rows.isEmpty() ? QStringLiteral("PreseasonWeeks")
                                                            : QStringLiteral("GameRows")));
        }
    }

    // Names and abbreviations count the regular weeks from P + 1.
    void weekNames_data() {
        // A week id up to P keeps its own number as a preseason week; a later one is numbered id -
        // P. With P = 3, week 21 becomes 21 - 3 = 18.
        QTest::addColumn<int>("preseason");
        QTest::addColumn<int>("weekId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("abbrev");
        QTest::newRow("P=4, week 4") << 4 << 4 << "Preseason 4"
                                     << "P4";
        QTest::newRow("P=4, week 5") << 4 << 5 << "Week 1"
                                     << "01";
        QTest::newRow("P=3, week 3") << 3 << 3 << "Preseason 3"
                                     << "P3";
        QTest::newRow("P=3, week 4") << 3 << 4 << "Week 1"
                                     << "01";
        QTest::newRow("P=3, week 21") << 3 << 21 << "Week 18"
                                      << "18";
        QTest::newRow("P=0, week 1") << 0 << 1 << "Week 1"
                                     << "01";
        QTest::newRow("P=0, week 21") << 0 << 21 << "Week 21"
                                      << "21";
    }
    void weekNames() {
        QFETCH(int, preseason);
        QFETCH(int, weekId);
        PoolFixture f;
        f.addWeek(static_cast<qint16>(weekId), weekId <= preseason ? 1 : 2);
        // For P = 0 this stores the text "0", which is not empty, so the row really tests zero and
        // does not fall back to the default of 4.
        StoreShape(f, {}, QString::number(preseason));
        ScriptedPrompts p;
        CRules rules;
        CWeekList weeks;
        weeks.Fetch(f.db(), rules, ReadSeasonShape(f.db()));
        VERIFY_PROMPTS(p);
        // Item takes the place in the list here, not the week id: the one stored week is item 1
        // even when its id is 21.
        QTEST(weeks.Item(1)->WeekName(), "name");
        QTEST(weeks.Item(1)->WeekAbbrev(), "abbrev");
    }

    // The preseason standings total from week 1, the regular season's from week P + 1.
    void standingsRanges_data() {
        QTest::addColumn<int>("preseason");
        QTest::addColumn<int>("weekId");
        // The expected wins equal the number of weeks totalled: the week id itself up to P, and id
        // - P after it. With P = 3, week 3 gives 3, week 4 starts again at 1 and week 6 gives 3.
        QTest::addColumn<int>("wins");  // one win a week
        QTest::newRow("P=3, week 2") << 3 << 2 << 2;
        QTest::newRow("P=3, week 3") << 3 << 3 << 3;
        QTest::newRow("P=3, week 4") << 3 << 4 << 1;
        QTest::newRow("P=3, week 6") << 3 << 6 << 3;
        QTest::newRow("P=4, week 4") << 4 << 4 << 4;
        QTest::newRow("P=4, week 6") << 4 << 6 << 2;
        QTest::newRow("P=0, week 1") << 0 << 1 << 1;
        QTest::newRow("P=0, week 6") << 0 << 6 << 6;
    }
    void standingsRanges() {
        QFETCH(int, preseason);
        QFETCH(int, weekId);
        PoolFixture f;
        f.addTeam(1, QStringLiteral("Buffalo"), QStringLiteral("Bills"), QStringLiteral("BUF"), 1,
                  1);
        // All six weeks are stored whatever week is asked for, so a total that ran past the
        // requested week would show too many wins.
        for (int w = 1; w <= 6; ++w)
            f.exec(QStringLiteral("INSERT INTO TeamStandings (WeekId, TeamId, GamePF, GamePA, "
                                  "GameW, GameL, GameT, ConferenceRank) VALUES (?, 1, 10, 3, 1, "
                                  "0, 0, 0)"),
                   {w});
        ScriptedPrompts p;
        CTeamStandingsList list;
        // The list is given the count directly, not through the settings, and needs it before
        // Fetch because it decides where the totals start.
        list.PreseasonWeeks(static_cast<qint16>(preseason));
        list.Fetch(f.db(), static_cast<qint16>(weekId));
        VERIFY_PROMPTS(p);
        QCOMPARE(list.count(), 1);
        QTEST(int(list.Item(1)->Win()), "wins");
        // Each stored week has 10 points and one win, so this shows that points and wins were
        // summed over the same weeks: 3 wins go with 30 points.
        QCOMPARE(int(list.Item(1)->PointsFor()), 10 * list.Item(1)->Win());

        // The standings the window and the web pages show count the same weeks.
        Pool pool;
        f.openPool(pool);
        // No preseason setting is stored in this test, so the count is put on the opened pool by
        // hand before the rows are built from it.
        pool.Shape.PreseasonWeeks = static_cast<qint16>(preseason);
        const QList<StandingsRow> rows = StandingsRows(pool, static_cast<qint16>(weekId));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.front().pointsFor, QString::number(list.Item(1)->PointsFor()));
        VERIFY_PROMPTS(p);
    }

    // Sheets of a 16-row week are scored over all 16 rows, the tie-breaker game included.
    void sixteenRowsScored() {
        CRules rules;
        rules.ConRating(true);
        // Rating r is worth r points, so the expected total is simply the sum of the ratings on
        // the correct rows.
        QString points = Picks::Blank(16);
        for (int r = 1; r <= 16; ++r)
            Picks::SetCode(points, r, r);
        rules.CRatings(points);
        CSheet results(16), sheet(16);
        results.CorrectSheet(true);
        for (int g = 1; g <= 16; ++g) {
            results.PicksTeamIdSet(static_cast<qint16>(g), static_cast<qint16>(g));
            // The winner of row g is team g. Odd rows pick it; even rows pick 99, which wins no
            // row, so they are wrong.
            sheet.PicksTeamIdSet(static_cast<qint16>(g), static_cast<qint16>(g % 2 ? g : 99));
            // Ratings run down from 16 on row 1 to 1 on row 16, each used once.
            sheet.CRatingsRatingSet(static_cast<qint16>(g), static_cast<qint16>(17 - g));
        }
        results.TieBreakerPoints(40);
        sheet.TieBreakerPoints(37);
        ScriptedPrompts p;
        Correct(sheet, results, rules, 5);
        VERIFY_PROMPTS(p);
        QCOMPARE(sheet.CorrectCount(), qint16(8));  // the odd rows
        // Row 16 is even and so among the wrong ones; if scoring stopped at row 15, this count
        // would be 7.
        QCOMPARE(sheet.WrongCount(), qint16(8));
        // Ratings 16, 14, ..., 2 on rows 1, 3, ..., 15.
        QCOMPARE(sheet.RatingPoints(), 16 + 14 + 12 + 10 + 8 + 6 + 4 + 2);
        QCOMPARE(sheet.TieBreakerDiff(), qint16(3));
    }

    // Quick picks fill every game of the week, the tie-breaker game in row G, with ratings 1 to
    // the games; a bye week leaves the rows without a game empty.
    void quickPicksFollowTheRows_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("ids");
        QList<int> full, bye, classic;
        for (int g = 1; g <= 16; ++g)
            full << g;
        for (int g = 1; g <= 12; ++g)
            bye << g;
        // Id 16 comes 13th in the list but belongs in row 16, so filling rows by place in the list
        // would fail here. Rows 13 to 15 have no game.
        bye << 16;
        for (int g = 1; g <= 14; ++g)
            classic << g;
        classic << 15;
        QTest::newRow("16 games") << 16 << full;
        QTest::newRow("bye week of 13") << 16 << bye;
        QTest::newRow("1996 week of 15") << 15 << classic;
    }
    void quickPicksFollowTheRows() {
        QFETCH(int, rows);
        QFETCH(QList<int>, ids);
        const auto week = WeekOf(Shape(rows, 3), ids);
        // The ratings required follow the games, not the rows: 13 in the bye week, though the
        // sheet has 16 rows.
        week->ConRatingRequired(static_cast<qint16>(ids.size()));
        CRules rules;
        rules.ConRating(true);
        CSheet sheet(rows);
        ScriptedPrompts p;
        MakeQuickPicks(sheet, *week, rules);
        VERIFY_PROMPTS(p);
        QCOMPARE(sheet.picks().size(), rows);
        QCOMPARE(int(sheet.PicksCount()), int(ids.size()));
        QCOMPARE(int(sheet.CRatingsCount()), int(ids.size()));
        QSet<int> ratings;
        for (int g = 1; g <= rows; ++g) {
            const int pick = Picks::Code(sheet.picks(), g);
            const int rating = Picks::Code(sheet.CRatings(), g);
            // An id is also its row number, so a row whose number is not among the ids has no
            // game, and both its cells must still read 255, the empty code.
            if (!ids.contains(g)) {
                QCOMPARE(pick, 255);
                QCOMPARE(rating, 255);
                continue;
            }
            const auto game = week->m_GameList.ItemById(g);
            // Either team of the game is accepted, as the test does not fix which side is picked.
            QVERIFY(pick == game->AwayId() || pick == game->HomeId());
            ratings.insert(rating);
        }
        // A set drops duplicates, so this size together with the smallest and largest values below
        // proves that each rating from 1 to the number of games is used exactly once. It also
        // ensures the set is not empty before the two iterators are dereferenced.
        QCOMPARE(ratings.size(), int(ids.size()));
        QCOMPARE(*std::min_element(ratings.begin(), ratings.end()), 1);
        QCOMPARE(*std::max_element(ratings.begin(), ratings.end()), int(ids.size()));
        QVERIFY(sheet.TieBreakerPoints() != 255);
    }

    // A stored sheet keeps its length: a 15-row pool refuses a 16-cell text and a 16-row pool a
    // 15-cell one, as damaged rows.
    void storedLengthFollowsThePool_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("stored");
        QTest::newRow("15 in a 15-row pool") << 15 << 15;
        QTest::newRow("16 in a 16-row pool") << 16 << 16;
        QTest::newRow("16 in a 15-row pool") << 15 << 16;
        QTest::newRow("15 in a 16-row pool") << 16 << 15;
    }
    void storedLengthFollowsThePool() {
        QFETCH(int, rows);
        QFETCH(int, stored);
        PoolFixture f;
        f.addWeek(5, 2);
        f.addPlayer(1, QStringLiteral("Ann"), QStringLiteral("A"));
        f.addSheet(5, 1, Picks::Blank(stored), Picks::Blank(stored));
        CSheetList list;
        // The row count must be set before Fetch, which holds the length of the stored texts
        // against it.
        list.Rows(rows);
        ScriptedPrompts p;
        // The error prompt has to be announced before the fetch that raises it, and only when the
        // lengths differ.
        if (rows != stored)
            p.expect(QStringLiteral("Error 13 "));
        // The helper is expected to return true when the fetch goes through and false when its
        // error was shown.
        QCOMPARE(ShownOnError([&] { list.Fetch(f.db(), 5, 1); }), rows == stored);
        VERIFY_PROMPTS(p);
        // A refused sheet must not stay in the list, so the count is 0 after the error.
        QCOMPARE(list.count(), rows == stored ? 1 : 0);
        if (rows == stored)
            QCOMPARE(list.Item(1)->picks().size(), rows);
    }
};

// This main runs the tests without a GUI application. The moc output is included below because the
// Q_OBJECT class is declared in a source file, not a header.
QTEST_GUILESS_MAIN(TstSeasonShape)
#include "tst_seasonshape.moc"
