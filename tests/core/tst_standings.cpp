/*
 * Checks the win, loss and tie records of teams: their text form, the values one game gives to
 * both teams, and the season totals built from stored weeks. GameStandingsSet fills the two teams'
 * game values in memory from a result mark and the scores. UpdateStandings then saves a week's
 * list and leaves the season totals in its items, so the game values have to be set before it is
 * called.
 */
#include <QtTest>

#include "engine/SheetScoring.h"
#include "engine/Standings.h"
#include "model/CGame.h"
#include "model/CTeamStandings.h"
#include "model/CTeamStandingsList.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"

namespace {

// W/L/T and points for/against of one team's week.
QList<int> game(const CTeamStandings& t) {
    // The same order as the away and home columns of gameValues_data, so whole lists can be
    // compared.
    return {t.GameW(), t.GameL(), t.GameT(), t.GamePF(), t.GamePA()};
}

QList<int> season(const CTeamStandings& t) {
    return {t.Win(), t.Loss(), t.Tie(), t.PointsFor(), t.PointsAgainst()};
}

}  // namespace

// Needed to use the enum as a test column. It must stand at global scope, outside the unnamed
// namespace, and ahead of the code that asks for the type.
Q_DECLARE_METATYPE(GameMark)

class TestStandings : public QObject {
    Q_OBJECT

    void insertGame(PoolFixture& fx, int week, int team, int pf, int pa, int w, int l, int t) {
        // Points come before W, L and T here, the other way round from the lists that game and
        // season return. Only the game columns are filled, not the season totals, so totals that
        // come out right must have been summed from the games.
        fx.exec(QStringLiteral("INSERT INTO TeamStandings (WeekId, TeamId, GamePF, GamePA, GameW, "
                               "GameL, GameT, ConferenceRank) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {week, team, pf, pa, w, l, t, 0});
    }

  private Q_SLOTS:
    void nflRecord_data() {
        QTest::addColumn<int>("win");
        QTest::addColumn<int>("loss");
        QTest::addColumn<int>("tie");
        QTest::addColumn<QString>("text");
        // Wins and losses are written even when they are zero; the third number appears only when
        // there is a tie.
        QTest::newRow("no tie") << 10 << 3 << 0 << QStringLiteral("10-3");
        QTest::newRow("one tie") << 10 << 3 << 1 << QStringLiteral("10-3-1");
        QTest::newRow("nothing yet") << 0 << 0 << 0 << QStringLiteral("0-0");
        QTest::newRow("ties only") << 0 << 0 << 2 << QStringLiteral("0-0-2");
    }
    void nflRecord() {
        QFETCH(int, win);
        QFETCH(int, loss);
        QFETCH(int, tie);
        QFETCH(QString, text);
        CTeamStandings t;
        t.Win(static_cast<qint16>(win));
        t.Loss(static_cast<qint16>(loss));
        t.Tie(static_cast<qint16>(tie));
        QCOMPARE(NFLRecord(t), text);
    }

    // The week's game values of both teams from the marks and scores of a correction row.
    void gameValues_data() {
        // Without spreads the mark decides who won and the scores only supply the points. With
        // spreads the mark tells who won against the spread, so the real winner is taken from the
        // scores, unless both are zero and the mark is all there is.
        QTest::addColumn<GameMark>("mark");
        QTest::addColumn<int>("awayScore");
        QTest::addColumn<int>("homeScore");
        QTest::addColumn<bool>("spreads");
        QTest::addColumn<QList<int>>("away");  // W, L, T, PF, PA
        QTest::addColumn<QList<int>>("home");
        QTest::newRow("away marked") << GameMark::AwayWins << 24 << 20 << false
                                     << QList<int>{1, 0, 0, 24, 20} << QList<int>{0, 1, 0, 20, 24};
        QTest::newRow("home marked, no scores")
            << GameMark::HomeWins << 0 << 0 << false << QList<int>{0, 1, 0, 0, 0}
            << QList<int>{1, 0, 0, 0, 0};
        QTest::newRow("tie") << GameMark::Tie << 17 << 17 << false << QList<int>{0, 0, 1, 17, 17}
                             << QList<int>{0, 0, 1, 17, 17};
        QTest::newRow("nothing marked") << GameMark::None << 0 << 0 << false
                                        << QList<int>{0, 0, 0, 0, 0} << QList<int>{0, 0, 0, 0, 0};
        QTest::newRow("no spreads: the marks stand against the scores")
            << GameMark::AwayWins << 20 << 24 << false << QList<int>{1, 0, 0, 20, 24}
            << QList<int>{0, 1, 0, 24, 20};
        QTest::newRow("spreads: the scores decide (the away team covered)")
            << GameMark::AwayWins << 20 << 24 << true << QList<int>{0, 1, 0, 20, 24}
            << QList<int>{1, 0, 0, 24, 20};
        // A push is a tie against the spread only: the home team won 24-17 and gets the win in the
        // standings.
        QTest::newRow("spreads, a push: the scores decide")
            << GameMark::Tie << 17 << 24 << true << QList<int>{0, 1, 0, 17, 24}
            << QList<int>{1, 0, 0, 24, 17};
        QTest::newRow("spreads, equal scores: a tie")
            << GameMark::AwayWins << 21 << 21 << true << QList<int>{0, 0, 1, 21, 21}
            << QList<int>{0, 0, 1, 21, 21};
        // One score above zero is enough for the scores to count: 3-0 gives the away team the win
        // although the home team is marked.
        QTest::newRow("spreads, one score only")
            << GameMark::HomeWins << 3 << 0 << true << QList<int>{1, 0, 0, 3, 0}
            << QList<int>{0, 1, 0, 0, 3};
        QTest::newRow("spreads without scores: the marks go in")
            << GameMark::AwayWins << 0 << 0 << true << QList<int>{1, 0, 0, 0, 0}
            << QList<int>{0, 1, 0, 0, 0};
    }
    void gameValues() {
        QFETCH(GameMark, mark);
        QFETCH(int, awayScore);
        QFETCH(int, homeScore);
        QFETCH(bool, spreads);
        QFETCH(QList<int>, away);
        QFETCH(QList<int>, home);
        CTeamStandings a, h;
        // Stale values of an earlier correction are replaced.
        NFLRecordSet(a, 1, 1, 1);
        NFLRecordSet(h, 1, 1, 1);
        // The value 99 is in no expected list, so a leftover would show. Both fields must end up
        // with the away score: points for the away team, points against the home team.
        a.GamePF(99);
        h.GamePA(99);
        GameStandingsSet(a, h, mark, awayScore, homeScore, spreads);
        QCOMPARE(game(a), away);
        QCOMPARE(game(h), home);
    }

    // Home spread -7, 24-20: the pool's result goes to the away team, the standings to the home
    // team.
    void poolResultAndStandingsDiffer() {
        // Less the 7 points, the home team has 24 - 7 = 17, below the 20 of the away team, so the
        // away team wins against the spread.
        CGame g;
        g.AwayId(1);
        g.HomeId(2);
        g.Spread(-7);
        QCOMPARE(GameResult(g, true, 20, 24), qint16(1));
        CTeamStandings a, h;
        // Gets the same mark as the pool's result, yet the home team must receive the win because
        // 24 is more than 20.
        GameStandingsSet(a, h, GameMark::AwayWins, 20, 24, true);
        QCOMPARE(h.GameW(), qint16(1));
        QCOMPARE(a.GameL(), qint16(1));
    }

    // Saving the week's records and reading them back: season totals from week 5 on for the
    // regular season, from week 1 in the preseason; a second correction replaces the first.
    void updateStandings() {
        PoolFixture fx;
        fx.addTeams(4);
        fx.addSeasonWeeks();
        insertGame(fx, 2, 1, 30, 0, 1, 0, 0);   // preseason
        insertGame(fx, 5, 1, 10, 14, 0, 1, 0);  // team 1 lost week 5
        insertGame(fx, 5, 2, 14, 10, 1, 0, 0);
        insertGame(fx, 6, 3, 7, 7, 0, 0, 1);   // a stored row of a team that does not play now
        insertGame(fx, 7, 1, 50, 0, 1, 0, 0);  // a later week is not counted

        ScriptedPrompts prompts;
        CTeamStandingsList list;
        // Fetch gives an item for each of the four teams, even team 4, for which no row was
        // inserted.
        list.Fetch(fx.db(), 6);
        // The second pass runs on items that already hold totals. If UpdateStandings added to them
        // instead of starting afresh, team 1 would show more than one win.
        for (int pass = 1; pass <= 2; ++pass) {
            GameStandingsSet(*list.ItemById(1), *list.ItemById(2), GameMark::AwayWins, 21, 17,
                             false);
            QVERIFY(UpdateStandings(list, fx.db(), 6));
            // Team 1 lost week 5 by 10-14 and wins week 6 by 21-17: 10 + 21 = 31 points for and 14
            // + 17 = 31 against. The 30 points of week 2 and the 50 of week 7 would show if they
            // were counted.
            QCOMPARE(season(*list.ItemById(1)), (QList<int>{1, 1, 0, 31, 31}));
            QCOMPARE(season(*list.ItemById(2)), (QList<int>{1, 1, 0, 31, 31}));
            QCOMPARE(game(*list.ItemById(3)), (QList<int>{0, 0, 1, 7, 7}));
            QCOMPARE(season(*list.ItemById(3)), (QList<int>{0, 0, 1, 7, 7}));
            QCOMPARE(season(*list.ItemById(4)), (QList<int>{0, 0, 0, 0, 0}));
        }
        // One row for each team: the second save replaced the rows of the first and did not add to
        // them.
        QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM TeamStandings WHERE WeekId = 6"))
                     .toInt(),
                 4);

        CTeamStandingsList preseason;
        preseason.Fetch(fx.db(), 3);
        // The home and away roles are swapped here: team 2 is the away team and team 1 the home
        // team.
        GameStandingsSet(*preseason.ItemById(2), *preseason.ItemById(1), GameMark::Tie, 3, 3,
                         false);
        QVERIFY(UpdateStandings(preseason, fx.db(), 3));
        // Week 3 is in the preseason, so the 30-0 win of week 2 counts this time: with the 3-3 tie
        // that makes 33 points for and 3 against.
        QCOMPARE(season(*preseason.ItemById(1)), (QList<int>{1, 0, 1, 33, 3}));
        QCOMPARE(NFLRecord(*preseason.ItemById(1)), QStringLiteral("1-0-1"));
        VERIFY_PROMPTS(prompts);
    }
};

QTEST_GUILESS_MAIN(TestStandings)
#include "tst_standings.moc"
