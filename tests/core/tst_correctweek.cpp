/*
 * Drives CCorrectionForm without a window and checks how the results of a week are corrected, from
 * typing scores to the rows stored in the database. Each test fills its own PoolFixture, opens a
 * Pool on it, loads one or more weeks into a form, enters marks, scores or a total, and then looks
 * at the form, the database or both. Expected questions and messages are scripted before the call
 * that raises them, and VERIFY_PROMPTS comes after it. The expected counts, ranks and payouts all
 * follow from the picks in FillPool, so a change there shifts numbers throughout the tests.
 */
#include <QtTest>

#include "admin/CorrectionForm.h"
#include "model/Pool.h"
#include "support/Ended.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"

using Side = CCorrectionForm::Side;

namespace {

// Three games a week: game 1 (home team 1, away team 2), game 2 (3 at home, 4 away) and the
// Monday night game 15 (5 at home, 6 away).
constexpr qint16 kMonday = 15;
// The order matters: PicksOf and Mark match the character at position i of their text with the row
// at position i here.
const QList<int> kRows{1, 2, 15};

// Row 1 gives 1 and row 2 gives 3. Row 15 needs its own case, because the formula would give 29
// and FillPool adds only six teams.
int Home(int row) {
    return row == kMonday ? 5 : 2 * row - 1;
}
// Counterpart of Home: rows 1, 2 and 15 give teams 2, 4 and 6, so no team plays twice in a week.
int Away(int row) {
    return row == kMonday ? 6 : 2 * row;
}

// A sheet from "HAH": the home (H) or away (A) team of games 1, 2 and 15.
QString PicksOf(const QString& marks) {
    // Starts from a blank sheet, so the rows without a game keep their blank code.
    QString s = Picks::Blank();
    // Needs at least three characters. Whatever is not H counts as the away team, so "AAH" sets
    // teams 2, 4 and 5.
    for (int i = 0; i < 3; ++i)
        Picks::SetCode(s, kRows[i], marks[i] == QLatin1Char('H') ? Home(kRows[i]) : Away(kRows[i]));
    return s;
}

// A pool with three players and the given weeks Locked with a pot of 30: Ann (1, the manager)
// picks HHH and guesses 40, Bob (2) AAH and 30, Cleo (3) HAH and 50.
void FillPool(PoolFixture& f, const QList<qint16>& weeks, const QVariantHash& rules = {}) {
    // The rules, teams, weeks and players go in first, since the games and sheets added below
    // refer to them by number.
    f.setRules(rules);
    f.addTeams(6);
    f.addSeasonWeeks();
    f.addPlayer(1, QStringLiteral("Ann"), QStringLiteral("Archer"), true);
    f.addPlayer(2, QStringLiteral("Bob"), QStringLiteral("Baker"));
    f.addPlayer(3, QStringLiteral("Cleo"), QStringLiteral("Cole"));
    // Weeks that are not listed get no games and no sheets. With two weeks listed, both hold the
    // same games and picks, which makes running totals easy to predict.
    for (qint16 w : weeks) {
        for (int row : kRows)
            f.addGame(w, static_cast<qint16>(row), static_cast<qint16>(Home(row)),
                      static_cast<qint16>(Away(row)));
        // Status 2 is Locked, a state in which a manager may correct the week. The pot of 30 is
        // what the payout checks expect the winner's account to show.
        f.exec(QStringLiteral("UPDATE Week SET WeekStatus = 2, WeekPot = 30, YearPot = 10 "
                              "WHERE WeekId = ?"),
               {w});
        // The picks are chosen to separate the players. With results HHH, Ann has 3 right, Cleo 2
        // and Bob 1; a total of 41 leaves Ann's guess of 40 off by 1.
        f.addSheet(w, 1, PicksOf("HHH"), Picks::Blank(), {{"TieBreakerPoints", 40}});
        f.addSheet(w, 2, PicksOf("AAH"), Picks::Blank(), {{"TieBreakerPoints", 30}});
        f.addSheet(w, 3, PicksOf("HAH"), Picks::Blank(), {{"TieBreakerPoints", 50}});
    }
}

// Call this after FillPool and after any direct change to the tables that the pool should see when
// it loads. The player chosen here decides whether the form lets the week be corrected: 1 is the
// manager, 2 is not.
void OpenPool(Pool& pool, PoolFixture& f, qint32 playerId = 1) {
    f.openPool(pool);
    pool.Load();
    pool.Player = pool.PlayerList.ItemById(playerId);
}

// Sets the results of games 1, 2 and 15 from "HAT-": home, away, tie or no result, whatever
// the rows showed before.
void Mark(CCorrectionForm& form, const QString& results) {
    // ClickTeam toggles, so a click is made only where the present mark differs from the wanted
    // one. From a home mark to "A", the away click also clears home and no second click follows.
    // From an away mark to "H", the first click removes away and the second sets home. For "-"
    // whatever is marked is clicked off.
    for (int i = 0; i < 3; ++i) {
        const int row = kRows[i];
        const char want = results[i].toLatin1();
        if (form.row(row).AwayMarked != (want == 'A'))
            form.ClickTeam(row, Side::Away);
        if (form.row(row).HomeMarked != (want == 'H'))
            form.ClickTeam(row, Side::Home);
        // Comes last and runs for every row, so a tie left from before is also cleared when "-" is
        // wanted and no team was clicked.
        form.SetTie(row, want == 'T');
    }
}

// Reads through the fixture rather than the pool, so the checks see what is in the database and
// not what the objects in memory hold.
QVariant Stored(PoolFixture& f, const QString& sql, const QVariantList& values = {}) {
    return f.scalar(sql, values);
}

// Gives the stored number: 2 is Locked, 3 correcting and 4 finished, as the rows of readOnly_data
// name them.
int WeekStatus(PoolFixture& f, qint16 w) {
    return Stored(f, QStringLiteral("SELECT WeekStatus FROM Week WHERE WeekId = ?"), {w}).toInt();
}

// Counts the yearly rows of one week. In these tests it is 3 once the yearly standings were
// updated, one for each player, and 0 when they were not.
int YearSheets(PoolFixture& f, qint16 w) {
    return Stored(f, QStringLiteral("SELECT COUNT(*) FROM YearSheet WHERE WeekId = ?"), {w})
        .toInt();
}

// The count in YearSheet runs on from week to week, unlike the one in Sheet: three right in week 5
// and three in week 6 are stored as 6 for week 6.
int YearCorrect(PoolFixture& f, qint16 w, qint32 p) {
    return Stored(f,
                  QStringLiteral("SELECT CorrectCount FROM YearSheet WHERE WeekId = ? AND "
                                 "PlayerId = ?"),
                  {w, p})
        .toInt();
}

// The column name is put into the text because SQL can bind values but not names; the week and
// player are bound. Numbers come back as text too, so callers compare with "3" and not 3.
QString SheetText(PoolFixture& f, const QString& column, qint16 w, qint32 p) {
    return Stored(
               f,
               QStringLiteral("SELECT %1 FROM Sheet WHERE WeekId = ? AND PlayerId = ?").arg(column),
               {w, p})
        .toString();
}

// Corrects week w with the given results and total through a new correction window.
bool Correct(Pool& pool, qint16 w, const QString& results, const QString& total) {
    // The form lives for this one correction while the pool lives on, so a second call works on
    // the weeks as the first one left them. A false result means that loading failed or that Ok
    // did not finish; the two are not told apart.
    CCorrectionForm form(pool);
    if (!form.Load(*pool.WeekList.ItemById(w)))
        return false;
    Mark(form, results);
    form.SetTotal(total);
    return form.Ok().done();
}

// This and the next text are compared with what the form asks, so the wording here must follow the
// form, down to the two spaces between the sentences.
const QString kNoTotal =
    QStringLiteral("Monday night's total points have not been entered.  Do you wish to continue?");
const QString kNotAll =
    QStringLiteral("All games have not been selected.  Do you wish to continue?");

}  // namespace

// Qt Test runs the private slots in the order of their declaration and calls a slot with the _data
// ending to supply the rows for the test of the same name. No data is kept in members, so the
// tests can be reordered or run singly.
class TstCorrectWeek : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void leavingScoreBox_data();
    void leavingScoreBox();
    void mondayScoresSetTotal();
    void clicksAndTie();
    void readOnly_data();
    void readOnly();
    void showsStoredResults();
    void completeCorrection();
    void scoresOutOfRange_data();
    void scoresOutOfRange();
    void questions_data();
    void questions();
    void mondayOnlyOpen_data();
    void mondayOnlyOpen();
    void focusedScoreBoxCounts();
    void standingsFromScores();
    void recorrectingRecomputesLaterWeeks();
    void lastWeekEndsTheYear_data();
    void lastWeekEndsTheYear();
    void closing_data();
    void closing();
    void failureStoresNothing();
    void okOutcome_data();
    void okOutcome();
};

void TstCorrectWeek::leavingScoreBox_data() {
    QTest::addColumn<bool>("spreads");
    QTest::addColumn<double>("spread");
    QTest::addColumn<QString>("away");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("mark");  // A, H or T
    // The spread is added to the home score before comparing: 24 - 3.5 = 20.5 beats 20, so home is
    // marked.
    QTest::newRow("-3.5, 24 to 20") << true << -3.5 << "20"
                                    << "24"
                                    << "H";
    // One point less turns the result round: 23 - 3.5 = 19.5 is below 20, so the away team is
    // marked although home won the game.
    QTest::newRow("-3.5, 23 to 20") << true << -3.5 << "20"
                                    << "23"
                                    << "A";
    // The game has a spread of -3, but the pool does not play with spreads, so equal scores stay a
    // tie.
    QTest::newRow("21-21 without spreads") << false << -3.0 << "21"
                                           << "21"
                                           << "T";
    // The same scores and spread with the rule on: 21 - 3 = 18 against 21 marks the away team.
    QTest::newRow("21-21 with -3") << true << -3.0 << "21"
                                   << "21"
                                   << "A";
    // -999 stands for a spread that was not entered. It must count as 0; adding it to the home
    // score would always mark the away team.
    QTest::newRow("21-21, spread never entered") << true << -999.0 << "21"
                                                 << "21"
                                                 << "T";
    // A positive spread helps the home team: 14 + 7 = 21 beats 20.
    QTest::newRow("+7, 14 to 20") << true << 7.0 << "20"
                                  << "14"
                                  << "H";
    // With one box empty there is nothing to compare, so leaving the box must not touch the mark.
    // The empty mark column means "unchanged" here, not "no mark".
    QTest::newRow("only one score") << false << 0.0 << "20"
                                    << ""
                                    << "";
}

void TstCorrectWeek::leavingScoreBox() {
    QFETCH(bool, spreads);
    QFETCH(double, spread);
    QFETCH(QString, away);
    QFETCH(QString, home);
    QFETCH(QString, mark);
    PoolFixture f;
    // The rule is stored as -1 for on and 0 for off.
    FillPool(f, {5}, {{"Spread", spreads ? -1 : 0}});
    // Has to be written before OpenPool, because the form takes the spread from the loaded pool.
    f.exec(QStringLiteral("UPDATE Game SET Spread = ? WHERE GameId = 1"), {spread});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CCorrectionForm form(pool);
    QVERIFY(form.Load(*pool.WeekList.ItemById(5)));
    form.ClickTeam(1, Side::Home);  // a mark the scores replace
    // The second click takes the home mark off again, so a row that expects a mark starts from an
    // unmarked game. The row with one score keeps its home mark, which is how the test sees that
    // nothing was changed.
    if (!mark.isEmpty())
        form.ClickTeam(1, Side::Home);
    form.SetScore(1, Side::Away, away);
    form.SetScore(1, Side::Home, home);
    // SetScore only fills the boxes; leaving a box is the step that works out the mark.
    form.LeaveScore(1);
    VERIFY_PROMPTS(p);
    const CCorrectionForm::Row& r = form.row(1);
    QCOMPARE(r.AwayMarked, mark == QLatin1String("A"));
    // An empty expectation means the home mark clicked above is still there.
    QCOMPARE(r.HomeMarked, mark == QLatin1String("H") || mark.isEmpty());
    QCOMPARE(r.Tie, mark == QLatin1String("T"));
    // The tag is empty when the pool has no spreads and "0" when the spread was not entered, so
    // -999 is not shown.
    QCOMPARE(r.ArrowTag,
             spreads ? (spread == -999.0 ? QStringLiteral("0") : SpreadText(spread)) : QString());
    QVERIFY(form.Total().isEmpty());  // only row 15 sets the total
}

void TstCorrectWeek::mondayScoresSetTotal() {
    PoolFixture f;
    FillPool(f, {5});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CCorrectionForm form(pool);
    QVERIFY(form.Load(*pool.WeekList.ItemById(5)));
    form.SetScore(kMonday, Side::Away, QStringLiteral("24"));
    form.SetScore(kMonday, Side::Home, QStringLiteral("17"));
    form.LeaveScore(kMonday);
    // 24 + 17 = 41: the total is the sum of both Monday night scores.
    QCOMPARE(form.Total(), QStringLiteral("41"));
    QVERIFY(form.row(kMonday).AwayMarked);
    // Row 15's boxes take more than two digits; the others and the total do not.
    form.SetScore(kMonday, Side::Away, QStringLiteral("104"));
    QCOMPARE(form.row(kMonday).AwayScore, QStringLiteral("104"));
    // The third digit is dropped and the first two stay.
    form.SetScore(1, Side::Away, QStringLiteral("104"));
    QCOMPARE(form.row(1).AwayScore, QStringLiteral("10"));
    // The letter is dropped before the text is cut to two digits: "4x12" becomes "412" and then
    // "41". Cutting first would leave only "4".
    form.SetTotal(QStringLiteral("4x12"));
    QCOMPARE(form.Total(), QStringLiteral("41"));
    VERIFY_PROMPTS(p);
}

void TstCorrectWeek::clicksAndTie() {
    PoolFixture f;
    FillPool(f, {5});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CCorrectionForm form(pool);
    QVERIFY(form.Load(*pool.WeekList.ItemById(5)));
    // Loading alone must not count as a change, or closing an untouched window would ask about
    // saving.
    QVERIFY(!form.Changed());
    form.ClickTeam(2, Side::Away);
    QVERIFY(form.row(2).AwayMarked);
    QVERIFY(form.Changed());
    // Home, away and tie exclude each other: marking one clears the others, and this is checked
    // here in several directions.
    form.ClickTeam(2, Side::Home);
    QVERIFY(form.row(2).HomeMarked);
    QVERIFY(!form.row(2).AwayMarked);
    form.SetTie(2, true);
    QVERIFY(form.row(2).Tie);
    QVERIFY(!form.row(2).HomeMarked);
    form.ClickTeam(2, Side::Away);
    QVERIFY(!form.row(2).Tie);
    form.ClickTeam(2, Side::Away);  // a second click removes the mark
    QVERIFY(!form.row(2).AwayMarked && !form.row(2).HomeMarked && !form.row(2).Tie);
    // Rows without a game in the week stay hidden; FillPool fills only 1, 2 and 15.
    QVERIFY(!form.row(3).Visible);
    QVERIFY(!form.row(14).Visible);
    // Game 2 has team 3 at home, so the row number and the team number differ and a mix-up would
    // show.
    QCOMPARE(form.row(2).HomeCity, QStringLiteral("City 3"));
    VERIFY_PROMPTS(p);
}

void TstCorrectWeek::readOnly_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<qint32>("player");
    QTest::addColumn<bool>("readOnly");
    // Only the three middle states can be corrected, and only by a manager. The last two rows use
    // states that are open to a manager, so the player alone makes them read-only.
    QTest::newRow("open") << 1 << 1 << true;
    QTest::newRow("locked") << 2 << 1 << false;
    QTest::newRow("correcting") << 3 << 1 << false;
    QTest::newRow("finished") << 4 << 1 << false;
    QTest::newRow("unlocked") << 5 << 1 << true;
    QTest::newRow("finished, not a manager") << 4 << 2 << true;
    QTest::newRow("locked, not a manager") << 2 << 2 << true;
}

void TstCorrectWeek::readOnly() {
    QFETCH(int, status);
    QFETCH(qint32, player);
    QFETCH(bool, readOnly);
    PoolFixture f;
    FillPool(f, {5});
    // Replaces the Locked state that FillPool stored, before the pool is loaded.
    f.setWeekStatus(5, static_cast<qint16>(status));
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, player);
    CCorrectionForm form(pool);
    QVERIFY(form.Load(*pool.WeekList.ItemById(5)));
    QCOMPARE(form.IsReadOnly(), readOnly);
    // The entries are tried in the read-only cases too. They must leave no mark and no change
    // behind, whatever the caller attempts.
    Mark(form, QStringLiteral("HHH"));
    form.SetTotal(QStringLiteral("41"));
    QCOMPARE(form.row(1).HomeMarked, !readOnly);
    QCOMPARE(form.Changed(), !readOnly);
    // Ok itself checks the rule again and gives the reason: the state of the week for the manager,
    // the missing role for player 2.
    if (readOnly)
        p.expect(player == 1 ? QStringLiteral("Only a locked, correcting or finished week can be "
                                              "corrected.")
                             : QStringLiteral("Only a pool manager can correct a week."));
    QCOMPARE(form.Ok().done(), !readOnly);
    VERIFY_PROMPTS(p);
    // A refusal leaves the stored state as it was; a full correction always ends in 4.
    QCOMPARE(WeekStatus(f, 5), readOnly ? status : 4);
}

void TstCorrectWeek::showsStoredResults() {
    PoolFixture f;
    FillPool(f, {5});
    ScriptedPrompts p;
    {
        // The first pool and form go out of scope before the second pool is opened, so what the
        // second form shows must have come from the database.
        Pool pool;
        OpenPool(pool, f);
        CCorrectionForm form(pool);
        QVERIFY(form.Load(*pool.WeekList.ItemById(5)));
        form.SetScore(1, Side::Away, QStringLiteral("20"));
        form.SetScore(1, Side::Home, QStringLiteral("24"));
        form.LeaveScore(1);
        // Game 2 and the Monday game get a result without scores, so both ways of entering a
        // result are stored: scores with a mark, and a mark alone.
        form.SetTie(2, true);
        form.ClickTeam(kMonday, Side::Away);
        form.SetTotal(QStringLiteral("41"));
        QVERIFY(form.Ok());
    }
    // A player opens the finished week from the View menu.
    Pool pool;
    // Player 2 is no manager, so the form loads the finished week but allows no entry.
    OpenPool(pool, f, 2);
    CCorrectionForm form(pool);
    QVERIFY(form.Load(*pool.WeekList.ItemById(5)));
    VERIFY_PROMPTS(p);
    QVERIFY(form.IsReadOnly());
    QVERIFY(form.row(1).HomeMarked);
    QCOMPARE(form.row(1).AwayScore, QStringLiteral("20"));
    QCOMPARE(form.row(1).HomeScore, QStringLiteral("24"));
    QVERIFY(form.row(2).Tie);
    // A missing score must come back as an empty box and not as 0, which would be a valid score.
    QCOMPARE(form.row(2).HomeScore, QString());  // no scores entered
    QVERIFY(form.row(kMonday).AwayMarked);
    QCOMPARE(form.Total(), QStringLiteral("41"));
    // The attempt to overwrite 24 is ignored because the form is read-only.
    form.SetScore(1, Side::Home, QStringLiteral("3"));
    QCOMPARE(form.row(1).HomeScore, QStringLiteral("24"));
}

void TstCorrectWeek::scoresOutOfRange_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("away");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("message");  // empty: corrected

    const QString scores = QStringLiteral("Scores must be whole numbers from 0 to 99 (game %1).");
    // 99 is the highest score allowed and must still pass.
    QTest::newRow("highest scores") << 15 << "99"
                                    << "98" << QString();
    // One above the limit. Only row 15 can get this far, as the other rows cut their scores to two
    // digits.
    QTest::newRow("Monday night score of 100") << 15 << "100"
                                               << "3" << scores.arg(15);
    // 40000 does not fit in a signed 16-bit number: 40000 - 65536 = -25536. The range has to be
    // checked on the full value, before it is narrowed.
    QTest::newRow("score shown as -25536 before") << 15 << "40000"
                                                  << "3" << scores.arg(15);
    // Larger than a signed 64-bit integer can hold, so the conversion itself fails. That must lead
    // to the same message and not to a score of 0.
    QTest::newRow("score of twenty digits") << 15 << "3"
                                            << "12345678901234567890" << scores.arg(15);
}

void TstCorrectWeek::scoresOutOfRange() {
    QFETCH(int, row);
    QFETCH(QString, away);
    QFETCH(QString, home);
    QFETCH(QString, message);
    PoolFixture f;
    FillPool(f, {5});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CCorrectionForm form(pool);
    QVERIFY(form.Load(*pool.WeekList.ItemById(5)));
    Mark(form, QStringLiteral("HHH"));
    form.SetScore(row, Side::Away, away);
    form.SetScore(row, Side::Home, home);
    form.LeaveScore(row);
    // Replaces the total that leaving row 15 may have worked out from the scores, so that only the
    // range of the scores is under test.
    form.SetTotal(QStringLiteral("41"));
    // Leaving the box can move the mark: 99 to 98 marks the away team. Marking again puts the home
    // team back, so no game is open and no question comes up.
    Mark(form, QStringLiteral("HHH"));
    if (!message.isEmpty())
        p.expect(message);
    QCOMPARE(form.Ok().done(), message.isEmpty());
    VERIFY_PROMPTS(p);
    if (message.isEmpty()) {
        QCOMPARE(WeekStatus(f, 5), 4);
        // The points of the away team show that the score reached the standings unchanged, for
        // example 99 for team 6.
        QCOMPARE(Stored(f,
                        QStringLiteral("SELECT GamePF FROM TeamStandings WHERE WeekId = 5 AND "
                                       "TeamId = ?"),
                        {Away(row)})
                     .toInt(),
                 away.toInt());
        return;
    }
    // The form names the box to return to, so the window can put the cursor on the score that was
    // refused.
    QCOMPARE(form.focus(), CCorrectionForm::Focus::Score);
    QCOMPARE(form.focusRow(), row);
    QCOMPARE(WeekStatus(f, 5), 2);  // nothing stored
    // The count covers the whole table: the range check comes before the first write, so not even
    // the valid games have left a row.
    QCOMPARE(Stored(f, QStringLiteral("SELECT COUNT(*) FROM TeamStandings")).toInt(), 0);
    QCOMPARE(Stored(f, QStringLiteral("SELECT COUNT(*) FROM CorrectionSheet")).toInt(), 0);
}

void TstCorrectWeek::completeCorrection() {
    PoolFixture f;
    FillPool(f, {5});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CWeek& week = *pool.WeekList.ItemById(5);
    CCorrectionForm form(pool);
    QVERIFY(form.Load(week));
    Mark(form, QStringLiteral("HHH"));
    form.SetTotal(QStringLiteral("41"));
    QVERIFY(form.Ok());
    VERIFY_PROMPTS(p);
    QVERIFY(form.Saved());
    QVERIFY(!form.Changed());
    QVERIFY(!form.YearOver());
    // The whole list is compared, so a step that is added, dropped or moved fails the test.
    // Ranking needs the corrected sheets, and the yearly standings need the ranks.
    QCOMPARE(p.waitLog(), (QStringList{"Saving Correction sheet.", "Updating NFL standings.",
                                       "Correcting Sheets.", "Ranking sheets.",
                                       "Updating Yearly standings.", "Saving corrected sheets."}));
    QVERIFY(!p.waitOpen());
    // The object in memory and the row in the database have to agree after a save.
    QCOMPARE(week.WeekStatus(), WeekStatusCode::Finished);
    QCOMPARE(WeekStatus(f, 5), 4);
    QCOMPARE(
        Stored(f, QStringLiteral("SELECT Picks FROM CorrectionSheet WHERE WeekId = 5")).toString(),
        PicksOf("HHH"));
    QCOMPARE(Stored(f, QStringLiteral("SELECT TieBreakerPoints FROM CorrectionSheet WHERE "
                                      "WeekId = 5"))
                 .toInt(),
             41);
    // Scored, ranked and saved: Ann has all three and wins the pot of 30.
    QCOMPARE(SheetText(f, "CorrectCount", 5, 1), QStringLiteral("3"));
    QCOMPARE(SheetText(f, "Rank", 5, 1), QStringLiteral("1"));
    QCOMPARE(SheetText(f, "TieBreakerDiff", 5, 1), QStringLiteral("1"));
    QCOMPARE(SheetText(f, "ChancesAre", 5, 1), QStringLiteral("Winner"));
    QCOMPARE(SheetText(f, "CorrectCount", 5, 2), QStringLiteral("1"));
    // One yearly row for each of the three players, not just for the winner.
    QCOMPARE(YearSheets(f, 5), 3);
    QCOMPARE(Stored(f, QStringLiteral("SELECT Account FROM YearSheet WHERE WeekId = 5 AND "
                                      "PlayerId = 1"))
                 .toDouble(),
             30.0);
    // No scores were entered, so the wins come from the marks alone: three games, three winning
    // teams.
    QCOMPARE(Stored(f, QStringLiteral("SELECT COUNT(*) FROM TeamStandings WHERE WeekId = 5 AND "
                                      "GameW = 1"))
                 .toInt(),
             3);
}

void TstCorrectWeek::questions_data() {
    QTest::addColumn<QString>("results");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("status");
    // No leaves the week Locked (2); Yes saves it as correcting (3). It does not become finished,
    // because the total is still missing.
    QTest::newRow("no total, No") << "HHH"
                                  << "" << kNoTotal << false << 2;
    QTest::newRow("no total, Yes") << "HHH"
                                   << "" << kNoTotal << true << 3;
    QTest::newRow("games open, No") << "H--"
                                    << "41" << kNotAll << false << 2;
    QTest::newRow("games open, Yes") << "H--"
                                     << "41" << kNotAll << true << 3;
    // A decided Monday game does not help while game 2 is open. The question is left out only when
    // Monday's is the single open game, as mondayOnlyOpen shows.
    QTest::newRow("Monday decided, another open") << "H-H"
                                                  << "41" << kNotAll << true << 3;
}

void TstCorrectWeek::questions() {
    QFETCH(QString, results);
    QFETCH(QString, total);
    QFETCH(QString, question);
    QFETCH(bool, yes);
    QFETCH(int, status);
    PoolFixture f;
    FillPool(f, {5});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CWeek& week = *pool.WeekList.ItemById(5);
    CCorrectionForm form(pool);
    QVERIFY(form.Load(week));
    Mark(form, results);
    form.SetTotal(total);
    // The answer is scripted before Ok, which asks the question while it runs.
    p.expect(question, yes ? Prompts::Answer::Yes : Prompts::Answer::No);
    QCOMPARE(form.Ok().done(), yes);
    VERIFY_PROMPTS(p);
    QCOMPARE(p.records().first().buttons, Prompts::Buttons::YesNo);
    QCOMPARE(p.records().first().icon, Prompts::Icon::Information);
    QCOMPARE(WeekStatus(f, 5), status);
    QCOMPARE(int(week.WeekStatus()), status);
    QCOMPARE(YearSheets(f, 5), 0);  // never a yearly update
    if (!yes) {
        // Nothing is saved.
        QVERIFY(p.waitLog().isEmpty());
        QCOMPARE(Stored(f, QStringLiteral("SELECT COUNT(*) FROM CorrectionSheet")).toInt(), 0);
        QCOMPARE(Stored(f, QStringLiteral("SELECT COUNT(*) FROM TeamStandings")).toInt(), 0);
        // After No to the missing total the cursor goes to the total box. For open games there is
        // no single box to point at, so the focus stays None.
        QCOMPARE(int(form.focus()), int(question == kNoTotal ? CCorrectionForm::Focus::Total
                                                             : CCorrectionForm::Focus::None));
        // The entries are kept, so the user can complete them and press OK again.
        QVERIFY(form.Changed());
    } else {
        // 255 marks a sheet whose guess cannot be compared yet. Without a total all three sheets
        // carry it; with 41 entered none does.
        QCOMPARE(Stored(f, QStringLiteral("SELECT COUNT(*) FROM Sheet WHERE WeekId = 5 AND "
                                          "TieBreakerDiff = 255"))
                     .toInt(),
                 total.isEmpty() ? 3 : 0);
    }
}

void TstCorrectWeek::mondayOnlyOpen_data() {
    QTest::addColumn<QString>("results");
    QTest::addColumn<bool>("decided");
    // HH-: Ann has 2, Cleo 1 and Bob none, and all pick the home team on Monday night.
    QTest::newRow("winner decided") << "HH-" << true;
    // AH-: Ann and Bob have 1 each and pick the same Monday night team.
    QTest::newRow("winner open") << "AH-" << false;
}

void TstCorrectWeek::mondayOnlyOpen() {
    QFETCH(QString, results);
    QFETCH(bool, decided);
    PoolFixture f;
    FillPool(f, {5});
    ScriptedPrompts p;  // no question
    Pool pool;
    OpenPool(pool, f);
    CCorrectionForm form(pool);
    QVERIFY(form.Load(*pool.WeekList.ItemById(5)));
    // No total is entered either. While the Monday game is open neither question may come up, and
    // the unused prompt script confirms that.
    Mark(form, results);
    QVERIFY(form.Ok());
    VERIFY_PROMPTS(p);
    QCOMPARE(WeekStatus(f, 5), 3);
    // The yearly standings are updated early only when the Monday result can no longer change the
    // winner.
    QCOMPARE(p.waitLog().contains(QStringLiteral("Updating Yearly standings.")), decided);
    QCOMPARE(YearSheets(f, 5), decided ? 3 : 0);
    if (decided) {
        QCOMPARE(SheetText(f, "ChancesAre", 5, 1), QStringLiteral("Winner"));
        // The pot is already paid although the week is still in state 3.
        QCOMPARE(Stored(f, QStringLiteral("SELECT Account FROM YearSheet WHERE WeekId = 5 AND "
                                          "PlayerId = 1"))
                     .toDouble(),
                 30.0);
    } else {
        // The chances: Ann and Bob share the win whoever wins on Monday night.
        for (qint32 player : {1, 2}) {
            const QString chances = SheetText(f, "ChancesAre", 5, player);
            QVERIFY2(chances.startsWith(QStringLiteral("T6")) && chances.contains("T5"),
                     qPrintable(chances));
        }
        // Cleo has none right after AH- and can reach 1 at most. She picks the home team like Ann
        // and Bob, so she cannot catch up with them and has no chances to show.
        QCOMPARE(SheetText(f, "ChancesAre", 5, 3), QString());
    }
    // The open game stays empty in the stored results, even when the winner is already known.
    QCOMPARE(Picks::Code(pool.WeekList.ItemById(5)->m_CorrectionSheet.picks(), kMonday),
             int(kEmptyMarker));
}

void TstCorrectWeek::focusedScoreBoxCounts() {
    PoolFixture f;
    FillPool(f, {5});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CCorrectionForm form(pool);
    QVERIFY(form.Load(*pool.WeekList.ItemById(5)));
    form.ClickTeam(1, Side::Home);
    form.ClickTeam(2, Side::Home);
    // LeaveScore is not called for this row on purpose: neither the mark nor the total is there
    // when Ok starts.
    form.SetScore(kMonday, Side::Away, QStringLiteral("24"));
    form.SetScore(kMonday, Side::Home, QStringLiteral("17"));
    // Enter pressed while the home score box still has the cursor.
    QVERIFY(form.Ok(kMonday));
    VERIFY_PROMPTS(p);
    QCOMPARE(WeekStatus(f, 5), 4);
    // Ok was given the row with the cursor and finished that box first: 24 + 17 = 41 and an away
    // mark. Otherwise it would have asked about the missing total.
    QCOMPARE(Stored(f, QStringLiteral("SELECT TieBreakerPoints FROM CorrectionSheet")).toInt(), 41);
    QCOMPARE(Picks::Code(Stored(f, QStringLiteral("SELECT Picks FROM CorrectionSheet")).toString(),
                         kMonday),
             Away(kMonday));
}

void TstCorrectWeek::standingsFromScores() {
    PoolFixture f;
    FillPool(f, {5}, {{"Spread", -1}});
    // Written before the pool is opened so that the form works with -7.
    f.exec(QStringLiteral("UPDATE Game SET Spread = -7 WHERE GameId = 1"));
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CCorrectionForm form(pool);
    QVERIFY(form.Load(*pool.WeekList.ItemById(5)));
    // 24 - 7 = 17 is less than 20: home wins the game by 4 but does not cover, so the pool's
    // result goes to the away team.
    form.SetScore(1, Side::Away, QStringLiteral("20"));
    form.SetScore(1, Side::Home, QStringLiteral("24"));
    form.LeaveScore(1);
    QVERIFY(form.row(1).AwayMarked);  // the away team covered
    // Game 1 already has its away mark, so Mark leaves it alone and only fills in the other two
    // games. The scores stay in their boxes.
    Mark(form, QStringLiteral("AHH"));
    form.SetTotal(QStringLiteral("30"));
    QVERIFY(form.Ok());
    VERIFY_PROMPTS(p);
    auto standing = [&](const QString& column, int team) {
        return Stored(f,
                      QStringLiteral("SELECT %1 FROM TeamStandings WHERE WeekId = 5 AND "
                                     "TeamId = ?")
                          .arg(column),
                      {team})
            .toInt();
    };
    QCOMPARE(standing("GameW", Home(1)), 1);  // the standings give the home team the win
    QCOMPARE(standing("GameL", Away(1)), 1);
    QCOMPARE(standing("GamePF", Home(1)), 24);
    QCOMPARE(standing("GamePA", Home(1)), 20);
    // The correction sheet holds the winner against the spread (team 2), while the standings above
    // hold the winner by score (team 1). The two must not be derived from each other.
    QCOMPARE(
        Picks::Code(Stored(f, QStringLiteral("SELECT Picks FROM CorrectionSheet")).toString(), 1),
        Away(1));
    // The season totals were read back.
    QCOMPARE(pool.WeekList.ItemById(5)->m_TeamStandingsList.ItemById(Home(1))->Win(), qint16(1));
}

void TstCorrectWeek::recorrectingRecomputesLaterWeeks() {
    PoolFixture f;
    FillPool(f, {5, 6});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    // Week 5 gives Ann 3 and Bob 1, and week 6 the same again, so the running counts for week 6
    // are 6 and 2.
    QVERIFY(Correct(pool, 5, QStringLiteral("HHH"), QStringLiteral("41")));
    QVERIFY(Correct(pool, 6, QStringLiteral("HHH"), QStringLiteral("41")));
    QCOMPARE(YearCorrect(f, 6, 1), 6);
    QCOMPARE(YearCorrect(f, 6, 2), 2);
    // Game 1 of week 5 went to the away team after all.
    QVERIFY(Correct(pool, 5, QStringLiteral("AHH"), QStringLiteral("41")));
    VERIFY_PROMPTS(p);
    QCOMPARE(WeekStatus(f, 5), 4);
    // With AHH Ann loses game 1 and has 2 in week 5, while Bob gains it and also has 2.
    QCOMPARE(SheetText(f, "CorrectCount", 5, 1), QStringLiteral("2"));
    QCOMPARE(YearCorrect(f, 5, 1), 2);
    // Week 6 itself was not opened again, yet its running counts follow week 5: Ann 2 + 3 = 5 and
    // Bob 2 + 1 = 3.
    QCOMPARE(YearCorrect(f, 6, 1), 5);
    QCOMPARE(YearCorrect(f, 6, 2), 3);
}

void TstCorrectWeek::lastWeekEndsTheYear_data() {
    QTest::addColumn<QString>("results");
    QTest::addColumn<bool>("yearOver");
    // Week 21 is the last of the season. The year ends only with a full correction; in the second
    // row Ann is already sure of the week, but that is not enough.
    QTest::newRow("complete") << "HHH" << true;
    QTest::newRow("Monday night open") << "HH-" << false;
}

void TstCorrectWeek::lastWeekEndsTheYear() {
    QFETCH(QString, results);
    QFETCH(bool, yearOver);
    PoolFixture f;
    FillPool(f, {21});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CCorrectionForm form(pool);
    QVERIFY(form.Load(*pool.WeekList.ItemById(21)));
    Mark(form, results);
    // The total may stay empty in the second row, because no question is asked while only the
    // Monday game is open.
    form.SetTotal(yearOver ? QStringLiteral("41") : QString());
    QVERIFY(form.Ok());
    VERIFY_PROMPTS(p);
    QCOMPARE(form.YearOver(), yearOver);
    // The year's winners are stored in the same correction that reports the end of the year, and
    // not before.
    QCOMPARE(Stored(f, QStringLiteral("SELECT COUNT(*) FROM YearWinner")).toInt() > 0, yearOver);
}

void TstCorrectWeek::closing_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("status");
    // Yes runs the whole correction, so the week ends as finished. No closes without storing, and
    // Cancel keeps the window open; both leave the week Locked.
    QTest::newRow("Yes corrects") << int(Prompts::Answer::Yes) << true << 4;
    QTest::newRow("No drops") << int(Prompts::Answer::No) << true << 2;
    QTest::newRow("Cancel stays") << int(Prompts::Answer::Cancel) << false << 2;
}

void TstCorrectWeek::closing() {
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(int, status);
    PoolFixture f;
    FillPool(f, {5});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CCorrectionForm form(pool);
    QVERIFY(form.Load(*pool.WeekList.ItemById(5)));
    QVERIFY(form.QueryClose());  // nothing changed: no question
    Mark(form, QStringLiteral("HHH"));
    form.SetTotal(QStringLiteral("41"));
    // QueryClose asks only now that something has changed. The entries are complete, so Yes leads
    // to no further question.
    p.expect(QStringLiteral("Data has changed.  Do you wish to save?"),
             static_cast<Prompts::Answer>(answer));
    QCOMPARE(form.QueryClose(), closes);
    VERIFY_PROMPTS(p);
    QCOMPARE(p.records().first().buttons, Prompts::Buttons::YesNoCancel);
    QCOMPARE(WeekStatus(f, 5), status);
    // Closing and saving are separate facts: after No the window closes but Saved stays false.
    QCOMPARE(form.Saved(), status == 4);
}

void TstCorrectWeek::failureStoresNothing() {
    PoolFixture f;
    FillPool(f, {5});
    ScriptedPrompts p;
    // Only part of the message is given, because the rest depends on the error that the database
    // reports.
    p.expect(QStringLiteral("occurred for reason"));
    Pool pool;
    OpenPool(pool, f);
    // Another hand adds a trigger to the open file: the corrected sheets, the last things
    // written, can no longer be stored.
    f.refuseWrites(QStringLiteral("UPDATE"), QStringLiteral("Sheet"),
                   QStringLiteral("NEW.PlayerId = 2"));
    CWeek& week = *pool.WeekList.ItemById(5);
    CCorrectionForm form(pool);
    QVERIFY(form.Load(week));
    // A complete set of entries, so Ok gets past its checks and questions and fails only while
    // writing.
    Mark(form, QStringLiteral("HHH"));
    form.SetTotal(QStringLiteral("41"));
    QVERIFY(!form.Ok());
    VERIFY_PROMPTS(p);
    QVERIFY(!form.Saved());
    QVERIFY(form.Changed());
    // The wait notice must be closed on the failure path as well, or it would stay on the screen.
    QVERIFY(!p.waitOpen());
    // The transaction has to be ended, not just abandoned; one left open would take in the writes
    // of the next correction.
    QCOMPARE(pool.Database.TransactionDepth(), 0);
    QCOMPARE(WeekStatus(f, 5), 2);
    // The results, standings and yearly rows are written before the refused sheet, so finding none
    // of them shows that the whole correction was rolled back.
    QCOMPARE(Stored(f, QStringLiteral("SELECT COUNT(*) FROM CorrectionSheet")).toInt(), 0);
    QCOMPARE(Stored(f, QStringLiteral("SELECT COUNT(*) FROM TeamStandings")).toInt(), 0);
    QCOMPARE(YearSheets(f, 5), 0);
    QCOMPARE(Stored(f, QStringLiteral("SELECT COUNT(*) FROM Sheet WHERE CorrectCount > 0")).toInt(),
             0);
    // The week in memory is as before, and the window still holds what was entered.
    QCOMPARE(week.WeekStatus(), WeekStatusCode::Locked);
    // The lists that the correction filled in memory are emptied again. Otherwise the pool would
    // show ranks and counts that the database does not have.
    QCOMPARE(week.m_SheetList.count(), 0);
    QCOMPARE(week.m_YearSheetList.count(), 0);
    QVERIFY(form.row(1).HomeMarked);
}

// Creates an application without a GUI, so the form has to work without a display. The moc file is
// included because a class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TstCorrectWeek)
#include "tst_correctweek.moc"

void TstCorrectWeek::okOutcome_data() {
    QTest::addColumn<qint32>("player");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("results");
    QTest::addColumn<QString>("mondayScore");  // the away score of the Monday night game
    QTest::addColumn<QString>("total");
    QTest::addColumn<bool>("refuseWrites");  // the corrected sheets cannot be stored
    QTest::addColumn<QString>("ended");
    QTest::addColumn<QString>("prompt");  // the one message shown, answered No
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus");
    // The enums travel through the table as int, which needs no registration as a Qt meta type and
    // prints a readable number when a check fails.
    const int locked = int(WeekStatusCode::Locked);
    const int none = int(CCorrectionForm::Focus::None);
    QTest::newRow("corrected") << 1 << locked << "HHH" << QString() << "41" << false << "done"
                               << QString() << QString() << none;
    const QString manager = QStringLiteral("Only a pool manager can correct a week.");
    QTest::newRow("not a manager") << 2 << locked << "HHH" << QString() << "41" << false
                                   << "refused" << manager << manager << none;
    const QString open =
        QStringLiteral("Only a locked, correcting or finished week can be corrected.");
    QTest::newRow("open week") << 1 << int(WeekStatusCode::Open) << "HHH" << QString() << "41"
                               << false << "refused" << open << open << none;
    const QString score = QStringLiteral("Scores must be whole numbers from 0 to 99 (game 15).");
    // The total and all marks are given, so the score of 100 is the only thing that can stop this
    // correction.
    QTest::newRow("score out of range")
        << 1 << locked << "HHH"
        << "100"
        << "41" << false << "input" << score << score << int(CCorrectionForm::Focus::Score);
    QTest::newRow("No to the missing total")
        << 1 << locked << "HHH" << QString() << QString() << false << "declined" << kNoTotal
        << QString() << int(CCorrectionForm::Focus::Total);
    // Game 1 is open here and not the Monday game, so the question does come up.
    QTest::newRow("No to the missing result") << 1 << locked << "-HH" << QString() << "41" << false
                                              << "declined" << kNotAll << QString() << none;
    // The message column is left empty because it is compared only for an outcome that reports a
    // refusal.
    QTest::newRow("sheets not stored")
        << 1 << locked << "HHH" << QString() << "41" << true << "failed"
        << QStringLiteral("occurred for reason") << QString() << none;
}

// What OK tells the window and the command line: corrected, refused by a rule, refused input
// (with the box for the cursor), declined at a question or failed; every refusal has been
// shown, with the reason it gives.
void TstCorrectWeek::okOutcome() {
    QFETCH(qint32, player);
    QFETCH(int, status);
    QFETCH(QString, results);
    QFETCH(QString, mondayScore);
    QFETCH(QString, total);
    QFETCH(bool, refuseWrites);
    QFETCH(QString, ended);
    QFETCH(QString, prompt);
    QFETCH(QString, message);
    QFETCH(int, focus);
    PoolFixture f;
    FillPool(f, {5});
    f.setWeekStatus(5, static_cast<qint16>(status));
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, player);
    CCorrectionForm form(pool);
    QVERIFY(form.Load(*pool.WeekList.ItemById(5)));
    // Done after loading, so the form opens normally and only the saving of the sheets runs into
    // the trigger.
    if (refuseWrites)
        f.refuseWrites(QStringLiteral("UPDATE"), QStringLiteral("Sheet"));
    // The boxes are filled without leaving them; the marks and the total come from the two calls
    // below, so the score affects nothing but the range check.
    if (!mondayScore.isEmpty()) {
        form.SetScore(kMonday, Side::Away, mondayScore);
        form.SetScore(kMonday, Side::Home, QStringLiteral("3"));
    }
    Mark(form, results);
    form.SetTotal(total);
    // No is passed for messages that ask nothing as well, so one column serves both messages and
    // questions.
    if (!prompt.isEmpty())
        p.expect(prompt, Prompts::Answer::No);
    const Outcome ok = form.Ok();
    VERIFY_PROMPTS(p);
    QCOMPARE(Ended(ok), ended);
    QCOMPARE(form.Saved(), ok.done());
    QCOMPARE(int(form.focus()), focus);
    // Callers rely on this: when Ok did not finish, the user has already seen why, and the window
    // must not show a second message.
    if (!ok.done())
        QVERIFY(ok.told());
    if (ok.refused())
        QCOMPARE(ok.message(), message);
    // Whichever way it ended short of done, the stored state is the one the test began with.
    QCOMPARE(WeekStatus(f, 5), ok.done() ? 4 : status);
}
