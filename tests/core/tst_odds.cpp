/*
 * Checks the odds engine with Qt Test: the share of sheets behind each team, the rounding and
 * storing of those shares, and the text telling each player how they can still win the week. The
 * pick percentages run against a database built by PoolFixture, while the chances and tie-breaker
 * tests work on lists built in memory. Qt Test runs a test once for each row of its matching _data
 * slot, so a new case is usually just a new row. ScriptedPrompts holds the error messages a test
 * expects, and VERIFY_PROMPTS follows the call under test.
 */
#include <QtTest>
#include <memory>

#include "engine/Odds.h"
#include "model/CGameList.h"
#include "model/CRules.h"
#include "model/CSheetList.h"
#include "model/CTeamList.h"
#include "model/CWeek.h"
#include "model/Picks.h"
#include "support/PoolFixture.h"
#include "support/Raised.h"
#include "support/ScriptedPrompts.h"

namespace {

// Distinct from team ids 1 to 4 used in games 1 and 2, so a Monday night pick can't be mistaken
// for a pick in another game.
constexpr qint16 kDal = 21;
constexpr qint16 kNyg = 22;

// Builds a sheet's pick string from (game id, team id) pairs. Games not listed keep their
// Picks::Blank() cell, which is how a test expresses "no pick" or "not decided yet".
QString picks(const QList<std::pair<int, int>>& cells) {
    QString s = Picks::Blank();
    for (const auto& [g, team] : cells)
        Picks::SetCode(s, g, team);
    return s;
}

// One sheet of a chances row: the team ids picked in games 1, 2 and 15, then the guessed Monday
// night total. Rows fill it by position, so the field order matters.
struct Pick {
    int g1, g2, g15, guess;
};

// Sets only the switch that decides how guesses are compared: by distance to the total when true,
// or by the highest guess that does not exceed it when false.
CRules rules(bool totalOver) {
    CRules r;
    r.TotalOver(totalOver);
    return r;
}

// Leaves the picks unset, because the range tests treat all their sheets as already tied and only
// the guesses separate them.
CSheetList::Ptr guessSheet(qint32 player, int guess) {
    auto s = std::make_shared<CSheet>();
    s->PlayerId(player);
    s->TieBreakerPoints(static_cast<qint16>(guess));
    return s;
}

// A week whose games 1 and 2 are decided and whose Monday night game (15) is DAL at NYG.
struct MondayWeek {
    CWeek week;
    CTeamList teams;

    // The add lambda takes the away team before the home team. The list gets just these three
    // games, so the Monday night game is also its last entry.
    MondayWeek() {
        auto add = [&](qint16 gameId, qint16 away, qint16 home) {
            auto g = std::make_shared<CGame>();
            g->GameId(gameId);
            g->AwayId(away);
            g->HomeId(home);
            week.m_GameList.Add(g);
        };
        add(1, 1, 2);
        add(2, 3, 4);
        add(15, kDal, kNyg);
        // Only the two Monday night teams are needed here: their abbreviations are what appears in
        // the chances text, as in "DAL, NYG".
        for (auto [id, abbrev] : {std::pair{kDal, "DAL"}, {kNyg, "NYG"}}) {
            auto t = std::make_shared<CTeam>();
            t->TeamId(id);
            t->TeamAbbrev(QString::fromLatin1(abbrev));
            teams.Add(t);
        }
        week.WeekId(7);
        // Teams 1 and 3 won. Cell 15 stays blank, which leaves the Monday night game open.
        week.m_CorrectionSheet.picks(picks({{1, 1}, {2, 3}}));
        week.m_CorrectionSheet.TieBreakerPoints(255);
    }
    // A sheet picking games 1, 2 and the Monday night game, with a guess.
    void sheet(qint32 player, int g1, int g2, int g15, int guess) {
        auto s = std::make_shared<CSheet>();
        s->PlayerId(player);
        s->picks(picks({{1, g1}, {2, g2}, {15, g15}}));
        s->TieBreakerPoints(static_cast<qint16>(guess));
        week.m_SheetList.Add(s);
    }
    // Looks the sheet up by player id, not position, so the result holds even if the list has been
    // reordered. The player must already have a sheet in the week.
    QString chances(qint32 player) { return week.m_SheetList.ItemById(player)->ChancesAre(); }
};

}  // namespace

// Qt needs this to carry QList<Pick> through addColumn and QFETCH. It has to stand at global
// scope, after Pick is complete and before the first use.
Q_DECLARE_METATYPE(QList<Pick>)

class TestOdds : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Halves go to the even neighbour: 0.5 gives 0 but 1.5 gives 2. Two shares such as 12.5 and
    // 87.5 therefore become 12 and 88 and still add up to 100.
    void roundPercent_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<int>("rounded");
        QTest::newRow("12.5 down to even") << 12.5 << 12;
        QTest::newRow("87.5 up to even") << 87.5 << 88;
        QTest::newRow("0.5") << 0.5 << 0;
        QTest::newRow("1.5") << 1.5 << 2;
        QTest::newRow("33.33") << 100.0 / 3 << 33;
        QTest::newRow("66.67") << 200.0 / 3 << 67;
        QTest::newRow("100") << 100.0 << 100;
    }
    void roundPercent() {
        QFETCH(double, percent);
        QFETCH(int, rounded);
        // QCOMPARE wants both sides of the same type, hence the cast of the int column to qint16.
        QCOMPARE(RoundPercent(percent), qint16(rounded));
    }

    // The share of the week's saved sheets that picked either team of a game.
    void percentages_data() {
        QTest::addColumn<int>("awayPicks");
        QTest::addColumn<int>("homePicks");
        QTest::addColumn<int>("awayOdds");
        QTest::addColumn<int>("homeOdds");
        // With no picks in game 1 there is nothing to divide by, and both odds are expected to be
        // 0.
        QTest::newRow("nobody picked") << 0 << 0 << 0 << 0;
        QTest::newRow("3 to 1") << 3 << 1 << 75 << 25;
        QTest::newRow("1 of 8") << 1 << 7 << 12 << 88;
        QTest::newRow("7 of 8") << 7 << 1 << 88 << 12;
        QTest::newRow("all away") << 2 << 0 << 100 << 0;
        QTest::newRow("1 of 3") << 1 << 2 << 33 << 67;
    }
    void percentages() {
        QFETCH(int, awayPicks);
        QFETCH(int, homePicks);
        QFETCH(int, awayOdds);
        QFETCH(int, homeOdds);
        PoolFixture fx;
        fx.addTeams(4);
        fx.addSeasonWeeks();
        fx.addGame(6, 1, 2, 1);   // home 2, away 1
        fx.addGame(6, 15, 4, 3);  // home 4, away 3
        // Counts on through all the loops below so that every sheet belongs to a different player.
        qint32 player = 1;
        for (int k = 0; k < awayPicks; ++k)
            fx.addSheet(6, player++, picks({{1, 1}, {15, 3}}));
        for (int k = 0; k < homePicks; ++k)
            fx.addSheet(6, player++, picks({{1, 2}, {15, 3}}));
        fx.addSheet(5, player++, picks({{1, 1}}));   // another week does not count
        // This sheet must not enter the total for game 1: with 1 away and 7 home picks the share
        // is 1 of 8, not 1 of 9.
        fx.addSheet(6, player++, picks({{15, 4}}));  // no pick in game 1
        CGameList games;
        games.Fetch(fx.db(), 6);
        ScriptedPrompts prompts;
        CalcOdds(games, fx.db(), 6);
        VERIFY_PROMPTS(prompts);
        QCOMPARE(games.ItemById(1)->AwayOdds(), qint16(awayOdds));
        QCOMPARE(games.ItemById(1)->HomeOdds(), qint16(homeOdds));
        // In game 15 every sheet of week 6 has a pick and only the extra one took home team 4. For
        // 1 away and 7 home picks that is 1 of 9 sheets, so 11 percent.
        const int sheets = awayPicks + homePicks + 1;
        QCOMPARE(games.ItemById(15)->HomeOdds(), RoundPercent(100.0 / sheets));

        // Stored with the week's games: the Monday night row takes the last game of the list.
        SaveOdds(games, fx.db(), 6);
        QCOMPARE(fx.scalar(QStringLiteral("SELECT AwayOdds FROM Game WHERE WeekId = 6 AND "
                                          "GameId = 1"))
                     .toInt(),
                 awayOdds);
        QCOMPARE(fx.scalar(QStringLiteral("SELECT HomeOdds FROM Game WHERE WeekId = 6 AND "
                                          "GameId = 15"))
                     .toInt(),
                 int(games.ItemById(15)->HomeOdds()));
        // SaveOdds must close its own transaction; a depth above 0 would mean it was left open.
        QCOMPARE(fx.db().TransactionDepth(), 0);
    }

    // A stored game row without its game in the list: the save is rolled back and shown; the
    // row written before it is not kept.
    void saveOddsFailureRollsBack() {
        PoolFixture fx;
        fx.addTeams(4);
        fx.addSeasonWeeks();
        fx.addGame(6, 1, 2, 1, -999, 10, 90);
        fx.addGame(6, 2, 4, 3, -999, 10, 90);
        fx.addGame(6, 15, 4, 3, -999, 10, 90);
        CGameList games;
        games.Fetch(fx.db(), 6);
        // The new value 50 differs from the stored 10 and 90, so a row that survived the rollback
        // would show up in the sum below.
        for (const CGameList::Ptr& g : games) {
            g->AwayOdds(50);
            g->HomeOdds(50);
        }
        // Remove takes a position, not a game id: game 15 is third in the list. Going from the
        // back keeps position 2 pointing at game 2.
        games.Remove(3);
        games.Remove(2);  // the list holds game 1 only; the row of game 2 finds no game
        ScriptedPrompts prompts;
        prompts.expect(QStringLiteral("Error 9 "));
        QVERIFY(!ShownOnError([&] { SaveOdds(games, fx.db(), 6); }));
        VERIFY_PROMPTS(prompts);
        // Three untouched rows of 10 give 30. Had the row of game 1 been kept, the sum would be 50
        // + 10 + 10 = 70.
        QCOMPARE(
            fx.scalar(QStringLiteral("SELECT SUM(AwayOdds) FROM Game WHERE WeekId = 6")).toInt(),
            30);
        QCOMPARE(fx.db().TransactionDepth(), 0);
    }

    // The ranges of Monday night totals for which each of several tied sheets wins.
    void tieBreakerRanges_data() {
        QTest::addColumn<bool>("totalOver");
        QTest::addColumn<QList<int>>("guesses");  // players 1.. in list order
        QTest::addColumn<QStringList>("ranges");
        // The closest guess wins, so the border is the midpoint of neighbouring guesses: (35 + 42)
        // / 2 = 38.5, giving 0 to 38 and 39 upwards. The lowest range starts at 0 and the highest
        // is open, written as *.
        QTest::newRow("35, 42, over allowed")
            << true << QList<int>{42, 35}
            << QStringList{QStringLiteral(" 39 - *"), QStringLiteral(" 0 - 38")};
        // A guess above the total loses to one that is not, so 42 wins only from 42 on. The lowest
        // guess also takes totals below itself, down to 0.
        QTest::newRow("35, 42, not over")
            << false << QList<int>{42, 35}
            << QStringList{QStringLiteral(" 42 - *"), QStringLiteral(" 0 - 41")};
        // The midpoint of 35 and 41 is exactly 38, equally far from both, so that total appears in
        // both ranges.
        QTest::newRow("35, 41, over allowed: both include the midpoint")
            << true << QList<int>{35, 41}
            << QStringList{QStringLiteral(" 0 - 38"), QStringLiteral(" 38 - *")};
        QTest::newRow("same guess, same range")
            << true << QList<int>{40, 30, 40}
            << QStringList{QStringLiteral(" 35 - *"), QStringLiteral(" 0 - 35"),
                           QStringLiteral(" 35 - *")};
        QTest::newRow("three guesses, not over")
            << false << QList<int>{50, 20, 33}
            << QStringList{QStringLiteral(" 50 - *"), QStringLiteral(" 0 - 32"),
                           QStringLiteral(" 33 - 49")};
        // Sorted, the guesses are 20, 33 and 50 with midpoints 26.5 and 41.5, so the middle sheet
        // gets 27 to 41.
        QTest::newRow("three guesses, over allowed")
            << true << QList<int>{50, 20, 33}
            << QStringList{QStringLiteral(" 42 - *"), QStringLiteral(" 0 - 26"),
                           QStringLiteral(" 27 - 41")};
    }
    void tieBreakerRanges() {
        QFETCH(bool, totalOver);
        QFETCH(QList<int>, guesses);
        QFETCH(QStringList, ranges);
        CSheetList list;
        for (int i = 0; i < guesses.size(); ++i) {
            list.Add(guessSheet(i + 1, guesses[i]));
            // The range is appended to text that is already there, which is why the expected
            // ranges begin with a space.
            list.ItemById(i + 1)->ChancesAre(QStringLiteral("DAL"));
        }
        AddTieBreakerRanges(list, rules(totalOver));
        for (int i = 0; i < guesses.size(); ++i)
            QCOMPARE(list.ItemById(i + 1)->ChancesAre(), QStringLiteral("DAL") + ranges[i]);
        // The list is in guess order afterwards.
        for (int p = 2; p <= list.count(); ++p)
            QVERIFY(list.Item(p - 1)->TieBreakerPoints() <= list.Item(p)->TieBreakerPoints());
    }

    // The chances while only the Monday night game is open. Games 1 and 2 went to teams 1 and
    // 3; the Monday night game is DAL at NYG.
    void chances_data() {
        QTest::addColumn<bool>("totalOver");
        QTest::addColumn<QList<Pick>>("sheets");  // players 1.. in this order
        QTest::addColumn<QStringList>("chances");
        QTest::addColumn<bool>("decided");
        // With DAL winning, players 1 and 2 tie on three correct picks and need ranges. With NYG
        // winning, player 3 alone has three. Player 4 leads in neither case and gets an empty
        // text.
        const QList<Pick> tiedUnderDal = {
            {1, 3, kDal, 35}, {1, 3, kDal, 42}, {1, 3, kNyg, 40}, {2, 4, kNyg, 40}};
        QTest::newRow("two tie under DAL, over allowed")
            << true << tiedUnderDal
            << QStringList{QStringLiteral("DAL 0 - 38"), QStringLiteral("DAL 39 - *"),
                           QStringLiteral("NYG"), QString()}
            << false;
        QTest::newRow("two tie under DAL, not over")
            << false << tiedUnderDal
            << QStringList{QStringLiteral("DAL 0 - 41"), QStringLiteral("DAL 42 - *"),
                           QStringLiteral("NYG"), QString()}
            << false;
        // Player 2 has three correct under DAL and two under NYG, ahead of the others both times.
        // No total is needed, so this is the one row where ComputeChances returns true.
        QTest::newRow("one sheet leads whatever the outcome")
            << true << QList<Pick>{{2, 4, kNyg, 40}, {1, 3, kDal, 44}, {2, 3, kDal, 41}}
            << QStringList{QString(), QStringLiteral("DAL, NYG"), QString()} << true;
        // Under NYG players 1 and 2 both have two correct, so the range follows only that team in
        // the text; DAL stands without one because player 1 leads there alone.
        QTest::newRow("leads alone under DAL, shares under NYG")
            << true << QList<Pick>{{1, 3, kDal, 35}, {1, 4, kNyg, 42}, {2, 4, kNyg, 50}}
            << QStringList{QStringLiteral("DAL, NYG 0 - 38"), QStringLiteral("NYG 39 - *"),
                           QString()}
            << false;
        // Identical picks tie all three sheets under both outcomes, so each team carries its own
        // range. The two guesses of 40 are not separated, and 30 wins up to 39.
        QTest::newRow("equal guesses share the range")
            << false << QList<Pick>{{1, 3, kDal, 40}, {1, 3, kDal, 40}, {1, 3, kDal, 30}}
            << QStringList{QStringLiteral("DAL 40 - *, NYG 40 - *"),
                           QStringLiteral("DAL 40 - *, NYG 40 - *"),
                           QStringLiteral("DAL 0 - 39, NYG 0 - 39")}
            << false;
    }
    void chances() {
        QFETCH(bool, totalOver);
        QFETCH(QList<Pick>, sheets);
        QFETCH(QStringList, chances);
        QFETCH(bool, decided);
        MondayWeek m;
        for (int i = 0; i < sheets.size(); ++i)
            m.sheet(i + 1, sheets[i].g1, sheets[i].g2, sheets[i].g15, sheets[i].guess);
        ScriptedPrompts prompts;
        QCOMPARE(ComputeChances(m.week, rules(totalOver), m.teams), decided);
        VERIFY_PROMPTS(prompts);
        for (int i = 0; i < sheets.size(); ++i)
            QCOMPARE(m.chances(i + 1), chances[i]);
        // The Monday night cell must read as empty again after the computation, or the open game
        // would look decided to later users of the week.
        QCOMPARE(m.week.m_CorrectionSheet.PicksTeamIdGet(15), QStringLiteral("255"));
    }

    // A sheet that cannot be corrected (shorter than the week): given to the caller's handler,
    // which here shows it for each outcome and lets the chances go on; without one it is raised.
    // Either way the correction sheet's Monday night cell is empty again.
    void chancesPastASheetThatFails() {
        MondayWeek m;
        m.sheet(1, 1, 3, kDal, 35);
        auto broken = std::make_shared<CSheet>();
        broken->PlayerId(2);
        // Three empty cells only, so there is no cell for game 15 to compare.
        broken->picks(QString(3, QChar(255)));
        m.week.m_SheetList.Add(broken);
        {
            ScriptedPrompts prompts;
            // Expected twice because the sheet fails once for DAL and once for NYG.
            prompts.expect(QStringLiteral("Error 9 occurred"));
            prompts.expect(QStringLiteral("Error 9 occurred"));
            // Player 1 is the only sheet left to count and leads under both outcomes, so the week
            // is decided despite the failing sheet.
            QVERIFY(ComputeChances(m.week, rules(true), m.teams, ShowError));
            VERIFY_PROMPTS(prompts);
            QCOMPARE(m.chances(1), QStringLiteral("DAL, NYG"));
            QCOMPARE(m.week.m_CorrectionSheet.PicksTeamIdGet(15), QStringLiteral("255"));
        }
        // No message is scripted this time: without a handler the error must reach the caller
        // instead of being shown.
        ScriptedPrompts prompts;
        QCOMPARE(RaisedError([&] { ComputeChances(m.week, rules(true), m.teams); }),
                 Err::SubscriptRange);
        VERIFY_PROMPTS(prompts);
        QCOMPARE(m.week.m_CorrectionSheet.PicksTeamIdGet(15), QStringLiteral("255"));
    }
};

// Runs the tests with a QCoreApplication, without a GUI. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestOdds)
#include "tst_odds.moc"
