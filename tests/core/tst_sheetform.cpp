/*
 * Drives CSheetForm, the logic behind the window where a player's weekly picks are entered,
 * directly and without widgets, against a database fixture. Apart from potFormat, a test fills a
 * PoolFixture, loads a Pool from it through OpenPool, shows a sheet with LoadWindow, makes the
 * calls a user's clicks would make, and then checks the rows shown, the questions asked and the
 * stored rows. Questions are scripted: an answer has to be queued with expect() before the call
 * that asks, and VERIFY_PROMPTS settles the account afterwards. Writes made through the fixture
 * after LoadWindow play another running copy, so the pool in memory is out of date at that moment.
 */
#include <QtTest>

#include "admin/CorrectionForm.h"
#include "admin/LockWeek.h"
#include "admin/SheetForm.h"
#include "base/Random.h"
#include "model/CSheet.h"
#include "model/CWeek.h"
#include "model/Pool.h"
#include "support/Ended.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"
#include "support/SheetPool.h"

using namespace SheetPool;
using Side = CSheetForm::Side;
using Arrow = CSheetForm::Arrow;
using Check = CSheetForm::Check;
using Answer = Prompts::Answer;

namespace {

// These texts have to match what the form asks. saveQuestions compares this one and kRatings by
// their beginning only, so the form may add words after them, while kMonday is compared as a
// whole.
const QString kAllGames = QStringLiteral("All games have not been selected.");
const QString kMonday = QStringLiteral("Monday night's total points have not been entered.");
const QString kRatings = QStringLiteral("All Confidence Ratings have not been entered.");
const QString kLocked = QStringLiteral("This week has been locked.  It is too late to save picks.");
const QString kSaveChanged = QStringLiteral("Save changed selections?");

// Player is the signed-in user, not the player whose sheet is shown; that one is passed to
// LoadWindow. It is looked up in PlayerList, so it can be set only after Load.
void OpenPool(Pool& pool, PoolFixture& f, qint32 playerId) {
    f.openPool(pool);
    pool.Load();
    pool.Player = pool.PlayerList.ItemById(playerId);
}

// Ratings of rows 1 to 15 as one text ("1,2,,3,...") for compact tables.
QString Ratings(const CSheetForm& form) {
    // The text always has 15 cells and 14 commas, because an empty rating still adds an empty
    // cell. That lets the expected texts be compared position by position: ",1" at the start means
    // row 2 is rated 1.
    QStringList r;
    for (int i = 1; i <= 15; ++i)
        r << form.row(i).Rating;
    return r.join(QLatin1Char(','));
}

// Reads the database and not the form, so it tells what was really written. A week and player
// without a row must come out as an empty text, since switchWithChanges takes isEmpty() to mean
// that nothing was stored.
QString StoredPicks(PoolFixture& f, qint16 w, qint32 p) {
    return f
        .scalar(QStringLiteral("SELECT Picks FROM Sheet WHERE WeekId = ? AND PlayerId = ?"), {w, p})
        .toString();
}

// Counts the rows of all weeks and players. The checks for 0 or 1 hold only in tests that add no
// sheet of their own beforehand.
int SheetRows(PoolFixture& f) {
    return f.scalar(QStringLiteral("SELECT count(*) FROM Sheet")).toInt();
}

}  // namespace

// QtTest runs the private slots as tests, in the order declared, and calls a slot ending in _data
// first to fill the table for the slot of the same name. Each QFETCH name and type must match a
// column of that table. The tests share no pool or form, so none depends on one that ran earlier.
class TstSheetForm : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // QtTest calls init before every test and again before every table row. The fixed seed makes
    // quick picks and the guessed tie-breaker come out the same whichever tests are run.
    void init() { Rng().Seed(99); }

    void rowsOfWeek_data();
    void rowsOfWeek();
    void spreadRule_data();
    void spreadRule();
    void rulesHideWhatTheyTurnOff_data();
    void rulesHideWhatTheyTurnOff();
    void finishedWeekShowsStoredPercentages();
    void potFormat_data();
    void potFormat();
    void pickToggle();
    void assignNextRating_data();
    void assignNextRating();
    void ratingLeavesBox_data();
    void ratingLeavesBox();
    void whoMayChange_data();
    void whoMayChange();
    void checkMarks_data();
    void checkMarks();
    void playerStatus_data();
    void playerStatus();
    void switchWithChanges_data();
    void switchWithChanges();
    void voyeurismOffBringsOwnSheetBack();
    void saveQuestions_data();
    void saveQuestions();
    void saveChecksTheFocusedRatingBox();
    void saveRefusedOnceLocked();
    void saveOutcome_data();
    void saveOutcome();
    void touchedBaseOnlyFromManager();
    void eraseAndQuickPicksWriteNothing();
    void refresh_data();
    void refresh();
    void managerMenu_data();
    void managerMenu();
    void unlockAndDelete();
    void closeQuestion_data();
    void closeQuestion();
    void rulesChangeHeaders();
    void afterLockAndCorrect();
    void reportsLeaveAnotherWeek();
};

// A shorter week leaves its gap before the last row: 14 games use rows 1 to 13 and 15, and 13
// games use rows 1 to 12 and 15. Row 15 is therefore in use in each of these weeks.
void TstSheetForm::rowsOfWeek_data() {
    QTest::addColumn<int>("weekId");
    QTest::addColumn<QList<int>>("hidden");
    QTest::newRow("15 games") << int(kFull) << QList<int>{};
    QTest::newRow("14 games") << int(kFourteen) << QList<int>{14};
    QTest::newRow("13 games") << int(kShort) << QList<int>{13, 14};
}

// All three display rules are on, so only the presence of a game can decide whether a row's
// rating, percentage and spread are visible.
void TstSheetForm::rowsOfWeek() {
    QFETCH(int, weekId);
    QFETCH(QList<int>, hidden);
    PoolFixture f;
    Fill(f, Rules(true, true, true));
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, kPat);
    CSheetForm form(pool);
    // Start on the full week, so rows of the shorter week are hidden again, not just never shown.
    form.LoadWindow(kFull, kPat);
    // Row 14 is missing in both shorter weeks. Giving it a pick and a rating here means the loop
    // below would find them if the switch hid the row but left its contents behind.
    form.Pick(14, Side::Away);
    form.SetRating(14, QStringLiteral("9"));
    // The pick above counts as a change, so leaving the week asks about saving. Choosing the week
    // already shown must ask nothing, which is why no answer is queued for kFull.
    if (weekId != kFull)
        p.expect(kSaveChanged, Answer::No);
    form.SelectWeek(static_cast<qint16>(weekId));
    VERIFY_PROMPTS(p);
    for (int r = 1; r <= 15; ++r) {
        const bool shown = !hidden.contains(r);
        QCOMPARE(form.row(r).Visible, shown);
        QCOMPARE(form.row(r).RatingVisible, shown);
        QCOMPARE(form.row(r).PercentVisible, shown);
        QCOMPARE(form.row(r).SpreadVisible, shown);
        if (!shown) {
            QVERIFY(form.row(r).Rating.isEmpty());
            QCOMPARE(form.row(r).Picked, Side::None);
        }
    }
    QCOMPARE(form.row(15).Away.TeamId, Away(15));
    QCOMPARE(form.row(15).Home.City, QStringLiteral("City 29"));
}

// The sign of the spread only decides the arrow and never appears in the text: -10 gives "10" with
// a left arrow, 7 gives "7" with a right arrow and no decimals. 0 is shown as "E", while -999
// stands for no spread entered and gives neither text nor arrow.
void TstSheetForm::spreadRule_data() {
    QTest::addColumn<double>("spread");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("arrow");
    QTest::newRow("none entered") << -999.0 << QString() << int(Arrow::None);
    QTest::newRow("even") << 0.0 << QStringLiteral("E") << int(Arrow::None);
    QTest::newRow("home gets 3.5") << 3.5 << QStringLiteral("3.5") << int(Arrow::Right);
    QTest::newRow("away gets 3.5") << -3.5 << QStringLiteral("3.5") << int(Arrow::Left);
    QTest::newRow("whole number") << 7.0 << QStringLiteral("7") << int(Arrow::Right);
    QTest::newRow("away gets 10") << -10.0 << QStringLiteral("10") << int(Arrow::Left);
}

// Checks the two static functions first and then the same value read from the Game table, so a
// failure shows whether the formatting or the path into the row is at fault.
void TstSheetForm::spreadRule() {
    QFETCH(double, spread);
    QFETCH(QString, text);
    QFETCH(int, arrow);
    QCOMPARE(CSheetForm::SpreadText(spread), text);
    QCOMPARE(int(CSheetForm::SpreadArrowOf(spread)), arrow);
    // The same through the window's rows of week 5.
    PoolFixture f;
    Fill(f, Rules(true, false, false));
    // Changed before the pool is opened, so that Load already reads the new spread.
    f.exec(QStringLiteral("UPDATE Game SET Spread = ? WHERE WeekId = ? AND GameId = 4"),
           {spread, kFull});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, kPat);
    CSheetForm form(pool);
    form.LoadWindow(kFull, kPat);
    QCOMPARE(form.row(4).Spread, text);
    QCOMPARE(int(form.row(4).SpreadArrow), arrow);
    VERIFY_PROMPTS(p);
}

// Besides all on and all off, each rule is turned on alone, which would show up a column that
// follows the wrong rule.
void TstSheetForm::rulesHideWhatTheyTurnOff_data() {
    QTest::addColumn<bool>("spread");
    QTest::addColumn<bool>("conRating");
    QTest::addColumn<bool>("percentages");
    QTest::newRow("all on") << true << true << true;
    QTest::newRow("all off") << false << false << false;
    QTest::newRow("spreads only") << true << false << false;
    QTest::newRow("ratings only") << false << true << false;
    QTest::newRow("percentages only") << false << false << true;
}

void TstSheetForm::rulesHideWhatTheyTurnOff() {
    QFETCH(bool, spread);
    QFETCH(bool, conRating);
    QFETCH(bool, percentages);
    PoolFixture f;
    Fill(f, Rules(spread, conRating, percentages));
    // Two sheets: 3 of 4 pick the away team of game 1 (75% and 25% with one more home pick).
    QString away = Picks::Blank(), home = Picks::Blank();
    // Only game 1 is picked on these sheets; the other games stay blank. Three away picks and one
    // home pick make 3 of 4, or 75%, against 25%.
    Picks::SetCode(away, 1, Away(1));
    Picks::SetCode(home, 1, Home(1));
    f.addSheet(kFull, kManager, away);
    f.addSheet(kFull, kFinch, away);
    f.addSheet(kFull, kQuincy, away);
    // The sheet shown later. Its single rating of 4 belongs to game 1, and the stored rating must
    // disappear from the row when the rule is off.
    f.addSheet(kFull, kPat, home, Picks::FromCodes({4}), {{"TieBreakerPoints", 33}});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, kPat);
    CSheetForm form(pool);
    form.LoadWindow(kFull, kPat);
    VERIFY_PROMPTS(p);
    QCOMPARE(form.SpreadHeadersVisible(), spread);
    QCOMPARE(form.RatingHeadersVisible(), conRating);
    // With the rule off the text is empty and the arrow is None, so the row carries no value that
    // a window could show by mistake. Rows 2 and 3 have spreads of opposite sign and cover both
    // arrows.
    QCOMPARE(form.row(2).Spread, spread ? QStringLiteral("3.5") : QString());
    QCOMPARE(form.row(2).SpreadArrow, spread ? Arrow::Right : Arrow::None);
    QCOMPARE(form.row(3).SpreadArrow, spread ? Arrow::Left : Arrow::None);
    QCOMPARE(form.row(1).RatingVisible, conRating);
    QCOMPARE(form.row(1).Rating, conRating ? QStringLiteral("4") : QString());
    QCOMPARE(form.row(1).PercentVisible, percentages);
    if (percentages) {
        QCOMPARE(form.row(1).Away.Percent, QStringLiteral("75%"));
        QCOMPARE(form.row(1).Home.Percent, QStringLiteral("25%"));
    }
    QCOMPARE(form.row(1).Picked, Side::Home);
    QCOMPARE(form.TieBreaker(), QStringLiteral("33"));
    QCOMPARE(form.SheetCount(), QStringLiteral("4"));
    // Four sheets give 20.00, which is 5.00 a sheet; saveQuestions sees 5.00 after the first one.
    QCOMPARE(form.Pot(), QStringLiteral("20.00"));
    QCOMPARE(form.ShownWeekStatus(), qint16(1));
    // Filling the rows from a stored sheet must not count as a change, or closing or switching
    // would ask to save at once.
    QVERIFY(!form.Changed());
}

// A finished week takes its percentages from AwayOdds and HomeOdds of the Game rows instead of
// counting sheets. 61 and 39 cannot come from counting the single sheet here, so they prove the
// source.
void TstSheetForm::finishedWeekShowsStoredPercentages() {
    PoolFixture f;
    Fill(f, Rules(false, false, true));
    f.exec(QStringLiteral("UPDATE Game SET AwayOdds = 61, HomeOdds = 39 WHERE WeekId = ?"),
           {kShort});
    f.setWeekStatus(kShort, 4);
    // The fixture gives a week with a status above 2 a correction sheet holding the results;
    // whoMayChange does the same.
    f.addCorrectionSheet(kShort, HomePicks(GameIds(13)), 40);
    f.addSheet(kShort, kPat, HomePicks(GameIds(13)));  // would give 0% / 100% if recomputed
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, kPat);
    CSheetForm form(pool);
    form.LoadWindow(kShort, kPat);
    QCOMPARE(form.row(1).Away.Percent, QStringLiteral("61%"));
    QCOMPARE(form.row(15).Home.Percent, QStringLiteral("39%"));
}

// The pot has commas between thousands and exactly two decimals, also for whole amounts: 5 becomes
// "5.00" and 1234567.891 becomes "1,234,567.89".
void TstSheetForm::potFormat_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0.00");
    QTest::newRow("thousands") << 1234.5 << QStringLiteral("1,234.50");
    QTest::newRow("millions") << 1234567.891 << QStringLiteral("1,234,567.89");
    QTest::newRow("small") << 5.0 << QStringLiteral("5.00");
}

void TstSheetForm::potFormat() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(CSheetForm::FormatPot(value), text);
}

// A pick is a toggle on the team, while the rating belongs to the game. The first pick of an
// unrated game gives it a rating, and neither changing the team nor removing the pick takes that
// away.
void TstSheetForm::pickToggle() {
    PoolFixture f;
    Fill(f, Rules(false, true, false));
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, kPat);
    CSheetForm form(pool);
    form.LoadWindow(kFull, kPat);
    form.Pick(2, Side::Away);
    QCOMPARE(form.row(2).Picked, Side::Away);
    QCOMPARE(form.row(2).Rating, QStringLiteral("1"));
    QVERIFY(form.Changed());
    form.Pick(2, Side::Home);  // the other team: the border moves, the rating stays
    QCOMPARE(form.row(2).Picked, Side::Home);
    QCOMPARE(form.row(2).Rating, QStringLiteral("1"));
    form.Pick(2, Side::Home);  // the picked team again: unpicked, rating kept
    QCOMPARE(form.row(2).Picked, Side::None);
    QCOMPARE(form.row(2).Rating, QStringLiteral("1"));
    form.Pick(5, Side::Home);
    form.Pick(9, Side::Away);
    // Row 2 is no longer picked, but its rating of 1 still counts as used. Row 5 therefore gets 2
    // and row 9 gets 3.
    QCOMPARE(Ratings(form), QStringLiteral(",1,,,2,,,,3,,,,,,"));
    CSheet sheet;
    form.CollectSheet(sheet);
    QCOMPARE(sheet.PicksTeamIdGet(5), QString::number(Home(5)));
    QCOMPARE(sheet.PicksTeamIdGet(9), QString::number(Away(9)));
    // In the collected sheet 255 marks an empty value, both for the team of an unpicked game and
    // for a tie-breaker left blank. Game 2 keeps its rating of 1 there even without a team.
    QCOMPARE(sheet.PicksTeamIdGet(2), QStringLiteral("255"));
    QCOMPARE(sheet.CRatingsRatingGet(2), QStringLiteral("1"));
    QCOMPARE(sheet.TieBreakerPoints(), qint16(255));
    VERIFY_PROMPTS(p);
}

// The new rating is the highest one present plus one, and gaps are not filled: with 2 and 7 on the
// sheet the next is 8, not 1 or 3.
void TstSheetForm::assignNextRating_data() {
    QTest::addColumn<QString>("before");  // ratings of rows 1..15
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("after");
    QTest::newRow("first pick of an empty sheet")
        << QStringLiteral(",,,,,,,,,,,,,,") << 3 << QStringLiteral(",,1,,,,,,,,,,,,");
    QTest::newRow("highest plus one")
        << QStringLiteral("2,,7,,,,,,,,,,,,") << 4 << QStringLiteral("2,,7,8,,,,,,,,,,,");
    QTest::newRow("a rated game keeps its rating")
        << QStringLiteral("2,,7,,,,,,,,,,,,") << 1 << QStringLiteral("2,,7,,,,,,,,,,,,");
    // The week's maximum is 5 here, yet the pick gives 6. Picking does not apply the limit; that
    // happens when a rating box is left, as ratingLeavesBox shows.
    QTest::newRow("past the maximum")
        << QStringLiteral("5,,,,,,,,,,,,,,") << 2 << QStringLiteral("5,6,,,,,,,,,,,,,");
}

void TstSheetForm::assignNextRating() {
    QFETCH(QString, before);
    QFETCH(int, row);
    QFETCH(QString, after);
    PoolFixture f;
    Fill(f, Rules(false, true, false, false, 5));
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, kPat);
    CSheetForm form(pool);
    form.LoadWindow(kFull, kPat);
    const QStringList cells = before.split(QLatin1Char(','));
    // SetRating stores the text as typed, with no check for range or duplicates, so a 7 above the
    // maximum of 5 can be set up. Row numbers start at 1 and list positions at 0.
    for (int i = 1; i <= 15; ++i)
        form.SetRating(i, cells.value(i - 1));
    form.Pick(row, Side::Home);
    QCOMPARE(Ratings(form), after);
}

// Leaving a box first puts its own text in order and then looks for another box with the same
// rating. The box just left wins: the other one moves up by one, and that may push a further one.
// A rating pushed past the maximum is emptied.
void TstSheetForm::ratingLeavesBox_data() {
    QTest::addColumn<QString>("before");  // rows 1..15 after typing
    QTest::addColumn<int>("row");         // the box left
    QTest::addColumn<QString>("after");
    // The week's maximum is 5 (ConRatingRequired).
    QTest::newRow("empty box") << QStringLiteral("1,,,,,,,,,,,,,,") << 2
                               << QStringLiteral("1,,,,,,,,,,,,,,");
    QTest::newRow("zero empties, no other box changes")
        << QStringLiteral("1,0,,,,,,,,,,,,,") << 2 << QStringLiteral("1,,,,,,,,,,,,,,");
    QTest::newRow("above the maximum becomes it")
        << QStringLiteral("1,9,,,,,,,,,,,,,") << 2 << QStringLiteral("1,5,,,,,,,,,,,,,");
    // Row 4 keeps its 1. Row 1 goes from 1 to 2, which meets row 2, so row 2 goes from 2 to 3,
    // where nothing else is in the way.
    QTest::newRow("duplicate bumps the other one")
        << QStringLiteral("1,2,,1,,,,,,,,,,,") << 4 << QStringLiteral("2,3,,1,,,,,,,,,,,");
    // Row 3 is left with a 3. Row 1 is the first other box with a 3 and becomes 4; row 5 keeps its
    // 3, so one pass does not clear up a sheet that already had several duplicates.
    QTest::newRow("only the first equal box is bumped")
        << QStringLiteral("3,,3,,3,,,,,,,,,,") << 3 << QStringLiteral("4,,3,,3,,,,,,,,,,");
    // Row 15 takes 2, so row 1 becomes 3, row 2 becomes 4 and row 3 becomes 5. The chain ends
    // there because no other box holds 5.
    QTest::newRow("cascade") << QStringLiteral("2,3,4,,,,,,,,,,,,2") << 15
                             << QStringLiteral("3,4,5,,,,,,,,,,,,2");
    // Row 1 moves from 4 to 5 and pushes row 2 from 5 to 6. That is above 5, so row 2 ends up
    // empty.
    QTest::newRow("bumped past the maximum is emptied")
        << QStringLiteral("4,5,,,,,,,,,,,,,4") << 15 << QStringLiteral("5,,,,,,,,,,,,,,4");
    // The limit is applied before the search for duplicates: 9 is cut to 5, and only then does it
    // clash with the 5 in row 1, which would become 6 and is emptied.
    QTest::newRow("maximum typed, holder dropped")
        << QStringLiteral("5,,,,,,,,,,,,,,9") << 15 << QStringLiteral(",,,,,,,,,,,,,,5");
    // Ratings are compared as numbers and written back without the zero: "03" becomes "3" and
    // pushes row 1 from 3 to 4.
    QTest::newRow("leading zero is the same rating")
        << QStringLiteral("3,,,,,,,,,,,,,,03") << 15 << QStringLiteral("4,,,,,,,,,,,,,,3");
}

void TstSheetForm::ratingLeavesBox() {
    QFETCH(QString, before);
    QFETCH(int, row);
    QFETCH(QString, after);
    PoolFixture f;
    Fill(f, Rules(false, true, false, false, 5));
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, kPat);
    CSheetForm form(pool);
    form.LoadWindow(kFull, kPat);
    // The table's results hold only for a maximum of 5, so this premise is checked before the rows
    // are.
    QCOMPARE(pool.WeekList.ItemById(kFull)->ConRatingRequired(), qint16(5));
    const QStringList cells = before.split(QLatin1Char(','));
    for (int i = 1; i <= 15; ++i)
        form.SetRating(i, cells.value(i - 1));
    // The box is entered and left only after all texts are set, so the check runs once, for this
    // row, on the complete set of ratings.
    form.RatingFocusIn(row);
    form.RatingLostFocus(row);
    QCOMPARE(Ratings(form), after);
}

// The week status is 1 open, 2 locked, 3 correcting, 4 finished, 5 unlocked. A player may change
// only his own sheet and only while the week is open; a manager may change any sheet while it is
// open or unlocked. The player list is closed only for a player in an open week without voyeurism.
// The touched base box is enabled just where a manager may edit.
void TstSheetForm::whoMayChange_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<qint32>("user");
    QTest::addColumn<qint32>("shown");
    QTest::addColumn<bool>("voyeurism");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("playerList");
    QTest::addColumn<bool>("touchedBase");  // enabled (else grayed)
    QTest::newRow("open, own sheet") << 1 << kPat << kPat << false << false << false << false;
    QTest::newRow("open, own sheet, voyeurism")
        << 1 << kPat << kPat << true << false << true << false;
    QTest::newRow("open, other sheet, voyeurism")
        << 1 << kPat << kFinch << true << true << true << false;
    QTest::newRow("open, manager, other sheet")
        << 1 << kManager << kPat << false << false << true << true;
    QTest::newRow("locked, own sheet") << 2 << kPat << kPat << false << true << true << false;
    QTest::newRow("locked, manager") << 2 << kManager << kPat << false << true << true << false;
    QTest::newRow("correcting, player") << 3 << kPat << kPat << false << true << true << false;
    QTest::newRow("finished, manager")
        << 4 << kManager << kManager << false << true << true << false;
    QTest::newRow("unlocked, own sheet") << 5 << kPat << kPat << false << true << true << false;
    QTest::newRow("unlocked, manager") << 5 << kManager << kPat << false << false << true << true;
}

void TstSheetForm::whoMayChange() {
    QFETCH(int, status);
    QFETCH(qint32, user);
    QFETCH(qint32, shown);
    QFETCH(bool, voyeurism);
    QFETCH(bool, readOnly);
    QFETCH(bool, playerList);
    QFETCH(bool, touchedBase);
    PoolFixture f;
    Fill(f, Rules(false, false, false, voyeurism));
    f.setWeekStatus(kFull, static_cast<qint16>(status));
    if (status > 2)
        f.addCorrectionSheet(kFull, Picks::Blank());
    // The mark is stored as set for every table row. A disabled box must still show Grayed and not
    // Checked, so the stored mark is not given away to somebody who may not change it.
    f.addSheet(kFull, shown, HomePicks({1, 2}), Picks::Blank(), {{"TouchedBase", -1}});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, user);
    CSheetForm form(pool);
    form.LoadWindow(kFull, shown);
    QCOMPARE(form.ShownPlayerId(), shown);
    QCOMPARE(form.SheetReadOnly(), readOnly);
    QCOMPARE(form.EditEnabled(), !readOnly);
    QCOMPARE(form.PlayerListEnabled(), playerList);
    QCOMPARE(form.TouchedBaseEnabled(), touchedBase);
    QCOMPARE(form.TouchedBase(), touchedBase ? Check::Checked : Check::Grayed);
    // A click on a read-only sheet changes nothing.
    form.Pick(3, Side::Away);
    // Game 3 is not among the stored picks 1 and 2, so an away pick can only come from the click
    // just made.
    QCOMPARE(form.row(3).Picked, readOnly ? Side::None : Side::Away);
    QCOMPARE(form.Changed(), !readOnly);
    // The manager menu depends on who is signed in, not on the week's status or on whose sheet is
    // shown.
    QCOMPARE(form.ManagerMenuEnabled(), user == kManager);
    VERIFY_PROMPTS(p);
}

// Marks appear from status 3 on, and that includes an unlocked week (5), which can be edited again
// by a manager but keeps its results on display.
void TstSheetForm::checkMarks_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("shown");
    QTest::newRow("open") << 1 << false;
    QTest::newRow("locked") << 2 << false;
    QTest::newRow("correcting") << 3 << true;
    QTest::newRow("finished") << 4 << true;
    QTest::newRow("unlocked") << 5 << true;
}

// Gives one game to each way of not being correct, then checks that such rows stay unmarked in
// every status, while rows 1 and 15 follow the status.
void TstSheetForm::checkMarks() {
    QFETCH(int, status);
    QFETCH(bool, shown);
    PoolFixture f;
    Fill(f, Rules(false, true, false));
    f.setWeekStatus(kShort, static_cast<qint16>(status));
    // Results: home wins 1 and 2, away wins 3, game 4 tied, game 5 without result.
    QString results = HomePicks(GameIds(13));
    Picks::SetCode(results, 3, Away(3));
    Picks::SetCode(results, 4, kTieMarker);
    Picks::SetCode(results, 5, kEmptyMarker);
    f.addCorrectionSheet(kShort, results, 40);
    // The sheet picks home everywhere except game 6 (unpicked).
    QString picks = HomePicks(GameIds(13));
    Picks::SetCode(picks, 6, kEmptyMarker);
    // The count fits the picks: 13 games less the wrong one, the tie, the one without result and
    // the unpicked one make 9. The 42 points cannot be added up from the blank ratings, so the
    // form has to take them from the stored sheet.
    f.addSheet(kShort, kPat, picks, Picks::Blank(), {{"CorrectCount", 9}, {"RatingPoints", 42}});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, kPat);
    CSheetForm form(pool);
    form.LoadWindow(kShort, kPat);
    QCOMPARE(form.TotalCorrectVisible(), shown);
    QCOMPARE(form.row(1).CorrectVisible, shown);
    QCOMPARE(form.row(15).CorrectVisible, shown);
    QVERIFY(!form.row(3).CorrectVisible);   // wrong
    QVERIFY(!form.row(4).CorrectVisible);   // a tie matches no pick
    QVERIFY(!form.row(5).CorrectVisible);   // no result
    QVERIFY(!form.row(6).CorrectVisible);   // no pick
    QVERIFY(!form.row(13).CorrectVisible);  // no game
    QCOMPARE(form.NumberCorrect(), shown ? QStringLiteral("9") : QString());
    QCOMPARE(form.ConfidencePoints(), shown ? QStringLiteral("42") : QString());
}

// Only the word "Winner", in upper or lower case, gives the medal. Other text that is not empty
// counts as still having a chance, and an empty text hides the picture.
void TstSheetForm::playerStatus_data() {
    QTest::addColumn<QString>("chances");
    QTest::addColumn<int>("status");
    QTest::newRow("nothing") << QString() << int(CSheetForm::PlayerStatus::Hidden);
    QTest::newRow("winner") << QStringLiteral("Winner") << int(CSheetForm::PlayerStatus::Medal);
    QTest::newRow("upper case") << QStringLiteral("WINNER") << int(CSheetForm::PlayerStatus::Medal);
    QTest::newRow("still running")
        << QStringLiteral("Away 30 - *") << int(CSheetForm::PlayerStatus::Runner);
}

// The sheet is built in memory and handed straight to DisplayPlayerStatus, so the chances text
// needs no stored row.
void TstSheetForm::playerStatus() {
    QFETCH(QString, chances);
    QFETCH(int, status);
    PoolFixture f;
    Fill(f);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, kPat);
    CSheetForm form(pool);
    form.LoadWindow(kFull, kPat);
    CSheet sheet;
    sheet.ChancesAre(chances);
    form.DisplayPlayerStatus(sheet);
    QCOMPARE(int(form.ShownPlayerStatus()), status);
}

// A switch goes ahead after No, or after Yes with a successful save. If the save fails, the old
// week or player stays on display, since moving on would lose the picks the user asked to keep.
void TstSheetForm::switchWithChanges_data() {
    QTest::addColumn<bool>("byWeek");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("lockedMeanwhile");
    QTest::addColumn<bool>("switched");
    QTest::addColumn<bool>("stored");
    QTest::newRow("week, No drops the changes")
        << true << int(Answer::No) << false << true << false;
    QTest::newRow("week, Yes saves") << true << int(Answer::Yes) << false << true << true;
    QTest::newRow("week, failed save stays") << true << int(Answer::Yes) << true << false << false;
    QTest::newRow("player, No") << false << int(Answer::No) << false << true << false;
    QTest::newRow("player, failed save stays")
        << false << int(Answer::Yes) << true << false << false;
}

void TstSheetForm::switchWithChanges() {
    QFETCH(bool, byWeek);
    QFETCH(int, answer);
    QFETCH(bool, lockedMeanwhile);
    QFETCH(bool, switched);
    QFETCH(bool, stored);
    PoolFixture f;
    Fill(f);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, kManager);
    CSheetForm form(pool);
    form.LoadWindow(kFull, kPat);
    form.Pick(1, Side::Home);
    form.SetTieBreaker(QStringLiteral("40"));
    if (lockedMeanwhile)
        f.setWeekStatus(kFull, 2);  // another copy locks the week
    p.expect(kSaveChanged, static_cast<Answer>(answer));
    // Yes runs the normal save with its own questions. Only 1 of 15 games is picked, so an open
    // week asks the games question; in a locked week only the refusal comes, because the lock is
    // checked before that question.
    if (answer == int(Answer::Yes))
        p.expect(lockedMeanwhile ? kLocked : kAllGames, lockedMeanwhile ? Answer::Ok : Answer::Yes);
    if (byWeek)
        form.SelectWeek(kShort);
    else
        form.SelectPlayer(kFinch);
    VERIFY_PROMPTS(p);
    if (byWeek)
        QCOMPARE(form.ShownWeekId(), switched ? kShort : kFull);
    else
        QCOMPARE(form.ShownPlayerId(), switched ? kFinch : kPat);
    // After a failed save the sheet must still count as changed, so the next attempt to leave asks
    // again.
    QCOMPARE(form.Changed(), !switched);
    // Looks at the sheet that was left, in the week and for the player shown at the start, not at
    // the one now on display.
    QCOMPARE(StoredPicks(f, kFull, kPat).isEmpty(), !stored);
    if (!switched)
        QCOMPARE(form.row(1).Picked, Side::Home);  // still the unsaved picks
    if (answer == int(Answer::Yes) && !lockedMeanwhile)
        QVERIFY(p.waitLog().contains(QStringLiteral("Saving sheet.")));
}

// Looking at another sheet is allowed by the locked week, not by the rule. On moving to an open
// week that permission ends, so the form has to return to the signed-in player by itself.
void TstSheetForm::voyeurismOffBringsOwnSheetBack() {
    PoolFixture f;
    Fill(f);
    f.setWeekStatus(kFull, 2);  // locked: everybody may look at every sheet
    f.addSheet(kFull, kFinch, HomePicks(GameIds(15)));
    f.addSheet(kShort, kPat, HomePicks({1}));
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, kPat);
    CSheetForm form(pool);
    form.LoadWindow(kFull, kPat);
    QVERIFY(form.PlayerListEnabled());
    form.SelectPlayer(kFinch);
    QCOMPARE(form.ShownPlayerId(), kFinch);
    QCOMPARE(form.row(2).Picked, Side::Home);
    form.SelectWeek(kShort);  // an Open week: his own sheet, the list closed
    QCOMPARE(form.ShownPlayerId(), kPat);
    QCOMPARE(form.Player()->PlayerId(), kPat);
    QCOMPARE(form.row(1).Picked, Side::Home);
    // His own sheet for this week picks game 1 only. A home pick in row 2 would be left over from
    // the other player's sheet, which picked all games.
    QCOMPARE(form.row(2).Picked, Side::None);
    QVERIFY(!form.PlayerListEnabled());
    QVERIFY(form.EditEnabled());
    // LoadWindow, SelectPlayer and SelectWeek together must log this message twice, and the wait
    // display must be closed again at the end.
    QCOMPARE(p.waitLog().count(QStringLiteral("Retrieving Week Information.")), 2);
    QVERIFY(!p.waitOpen());
    VERIFY_PROMPTS(p);
}

// The games question and the Monday night question exclude each other: the tie-breaker is asked
// about only once all 15 games are picked. The ratings question comes last. The first No ends the
// save, and only No to the Monday night question asks for the cursor in the tie-breaker box.
void TstSheetForm::saveQuestions_data() {
    QTest::addColumn<int>("picked");  // games picked (of 15)
    QTest::addColumn<QString>("tieBreaker");
    QTest::addColumn<int>("ratings");        // ratings given (maximum 15)
    QTest::addColumn<QStringList>("asked");  // questions, each answered by the next answer
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("focusTieBreaker");
    const int Y = int(Answer::Yes), N = int(Answer::No);
    QTest::newRow("complete") << 15 << "40" << 15 << QStringList{} << QList<int>{} << true << false;
    QTest::newRow("no tie-breaker, No")
        << 15 << "" << 15 << QStringList{kMonday} << QList<int>{N} << false << true;
    QTest::newRow("no tie-breaker, Yes")
        << 15 << "" << 15 << QStringList{kMonday} << QList<int>{Y} << true << false;
    QTest::newRow("partial asks only the games question")
        << 3 << "" << 15 << QStringList{kAllGames} << QList<int>{Y} << true << false;
    QTest::newRow("partial, No") << 3 << "40" << 3 << QStringList{kAllGames} << QList<int>{N}
                                 << false << false;
    // Three picks with three ratings still bring the ratings question. The number needed is the
    // week's maximum of 15, not the number of games picked.
    QTest::newRow("ratings after the picks question")
        << 3 << "40" << 3 << QStringList{kAllGames, kRatings} << QList<int>{Y, Y} << true << false;
    QTest::newRow("ratings, No") << 15 << "40" << 10 << QStringList{kRatings} << QList<int>{N}
                                 << false << false;
    // All 15 games are picked, so the games question is left out and two questions remain, the
    // tie-breaker before the ratings.
    QTest::newRow("all three") << 15 << "" << 10 << QStringList{kMonday, kRatings}
                               << QList<int>{Y, Y} << true << false;
}

void TstSheetForm::saveQuestions() {
    QFETCH(int, picked);
    QFETCH(QString, tieBreaker);
    QFETCH(int, ratings);
    QFETCH(QStringList, asked);
    QFETCH(QList<int>, answers);
    QFETCH(bool, saved);
    QFETCH(bool, focusTieBreaker);
    PoolFixture f;
    Fill(f, Rules(false, true, true));
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, kPat);
    CSheetForm form(pool);
    form.LoadWindow(kFull, kPat);
    const QList<int> games = GameIds(15);
    for (int i = 0; i < picked; ++i)
        form.Pick(games[i], Side::Away);
    // Has to come after the picks, because each pick hands out a rating of its own. Every row is
    // overwritten, so exactly the wanted number stays: with 10, rows 1 to 10 hold 1 to 10 and the
    // rest are empty.
    for (int g = 1; g <= 15; ++g)
        form.SetRating(g, g <= ratings ? QString::number(g) : QString());
    form.SetTieBreaker(tieBreaker);
    for (int i = 0; i < asked.size(); ++i)
        p.expect(asked[i], static_cast<Answer>(answers[i]));
    QCOMPARE(form.SaveSheet().done(), saved);
    VERIFY_PROMPTS(p);
    // The scripted answers do not show how a question was presented, so the recorded buttons and
    // icon are checked here for each of the three questions that came up.
    for (const auto& r : p.records())
        if (r.text == kMonday || r.text.startsWith(kAllGames) || r.text.startsWith(kRatings)) {
            QCOMPARE(r.buttons, Prompts::Buttons::YesNo);
            QCOMPARE(r.icon, Prompts::Icon::Information);
        }
    QCOMPARE(form.TakeFocusRequest() == CSheetForm::Focus::TieBreaker, focusTieBreaker);
    QCOMPARE(form.Changed(), !saved);
    QCOMPARE(SheetRows(f), saved ? 1 : 0);
    // The figures around the sheet must follow the save without a reload. This is the first sheet
    // of the week, so the count is 1, the pot 5.00 and its away pick 100%, and the week in memory
    // holds the sheet too.
    if (saved) {
        QCOMPARE(form.SheetCount(), QStringLiteral("1"));
        QCOMPARE(form.Pot(), QStringLiteral("5.00"));
        QCOMPARE(form.row(1).Away.Percent, QStringLiteral("100%"));
        QVERIFY(pool.WeekList.ItemById(kFull)->m_SheetList.ItemById(kPat));
    }
}

// Saving while the cursor is still in a rating box sends no RatingLostFocus. Save has to run that
// check itself for the focused row, or the sheet would be stored with two ratings of 3.
void TstSheetForm::saveChecksTheFocusedRatingBox() {
    PoolFixture f;
    Fill(f, Rules(false, true, false, false, 15));
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, kPat);
    CSheetForm form(pool);
    form.LoadWindow(kFull, kPat);
    for (int g : GameIds(15))
        form.Pick(g, Side::Home);  // ratings 1..15 by picking
    form.SetTieBreaker(QStringLiteral("41"));
    form.RatingFocusIn(1);
    form.SetRating(1, QStringLiteral("3"));  // still in the box: 3 is held by game 3
    p.expect(kRatings, Answer::Yes);         // the bump left 14 ratings
    QVERIFY(form.SaveSheet());
    VERIFY_PROMPTS(p);
    // Game 3 was bumped to 4, 4 to 5 ... 14 to 15, and 15 (rated 15) dropped.
    QCOMPARE(Ratings(form), QStringLiteral("3,2,4,5,6,7,8,9,10,11,12,13,14,15,"));
}

// The sheet is complete, so no question could stop the save and the lock is the only reason left
// for it to fail.
void TstSheetForm::saveRefusedOnceLocked() {
    PoolFixture f;
    Fill(f);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, kPat);
    CSheetForm form(pool);
    form.LoadWindow(kFull, kPat);
    for (int g : GameIds(15))
        form.Pick(g, Side::Away);
    form.SetTieBreaker(QStringLiteral("40"));
    // The pool was loaded while the week was open. The save is refused only if the form reads the
    // status from the database again before writing.
    f.setWeekStatus(kFull, 2);
    p.expect(kLocked);
    QVERIFY(!form.SaveSheet());
    VERIFY_PROMPTS(p);
    QCOMPARE(SheetRows(f), 0);
    QVERIFY(form.Changed());
    QCOMPARE(form.ShownWeekStatus(), qint16(2));  // the status picture follows
}

// The four ends are kept apart because callers act on them differently: "refused" for a locked
// week, "declined" for a No from the user and "failed" for an error in the store.
void TstSheetForm::saveOutcome_data() {
    QTest::addColumn<int>("picked");  // games picked, in list order
    QTest::addColumn<QString>("tieBreaker");
    QTest::addColumn<bool>("lockedMeanwhile");  // another copy locks the week before the save
    QTest::addColumn<bool>("refuseWrites");     // the store refuses the sheet's row
    QTest::addColumn<QString>("prompt");        // the one message shown, answered No
    QTest::addColumn<QString>("ended");
    QTest::addColumn<bool>("focusTieBreaker");
    QTest::newRow("stored") << 15 << "40" << false << false << QString() << "done" << false;
    QTest::newRow("too late: locked meanwhile")
        << 15 << "40" << true << false << kLocked << "refused" << false;
    QTest::newRow("No to the tie-breaker question")
        << 15 << "" << false << false << kMonday << "declined" << true;
    QTest::newRow("No to the games question")
        << 3 << "40" << false << false << kAllGames << "declined" << false;
    QTest::newRow("row refused") << 15 << "40" << false << true
                                 << QStringLiteral("occurred for reason") << "failed" << false;
}

// What Save tells the window and the web page: a late save is refused with the reason shown (the
// page answers 409), No to a question declines it (the page shows the sheet again, the cursor in
// the tie-breaker box after the Monday night question), an error fails it.
void TstSheetForm::saveOutcome() {
    QFETCH(int, picked);
    QFETCH(QString, tieBreaker);
    QFETCH(bool, lockedMeanwhile);
    QFETCH(bool, refuseWrites);
    QFETCH(QString, prompt);
    QFETCH(QString, ended);
    QFETCH(bool, focusTieBreaker);
    PoolFixture f;
    Fill(f);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, kPat);
    CSheetForm form(pool);
    form.LoadWindow(kFull, kPat);
    const QList<int> games = GameIds(15);
    for (int i = 0; i < picked; ++i)
        form.Pick(games[i], Side::Away);
    form.SetTieBreaker(tieBreaker);
    if (lockedMeanwhile)
        f.setWeekStatus(kFull, 2);
    // There is no row for this player and week yet, so the save has to insert one, and blocking
    // INSERT on Sheet is enough to make it fail.
    if (refuseWrites)
        f.refuseWrites(QStringLiteral("INSERT"), QStringLiteral("Sheet"));
    if (!prompt.isEmpty())
        p.expect(prompt, Answer::No);
    const Outcome saved = form.SaveSheet();
    VERIFY_PROMPTS(p);
    QCOMPARE(Ended(saved), ended);
    QCOMPARE(form.TakeFocusRequest() == CSheetForm::Focus::TieBreaker, focusTieBreaker);
    // Whatever stopped the save, the user has already been shown it, so a caller need not report
    // it a second time.
    if (!saved.done())
        QVERIFY(saved.told());
    // The second condition leaves declined saves out. They carry no message at all, as checked
    // below, because the user's own answer was the reason.
    if (saved.refused() && !saved.declined())
        QCOMPARE(saved.message(), kLocked);
    if (saved.declined())
        QVERIFY(saved.message().isEmpty());
    QCOMPARE(SheetRows(f), saved.done() ? 1 : 0);
    QCOMPARE(form.Changed(), !saved.done());
}

// The stored mark is set at the start, and both users save the same change. After the manager's
// save it is still set; after the player's save it is cleared, so the manager can see that the
// sheet was changed since.
void TstSheetForm::touchedBaseOnlyFromManager() {
    for (const qint32 user : {kManager, kPat}) {
        PoolFixture f;
        Fill(f);
        // A complete sheet with a tie-breaker, so that the save asks nothing and no answer has to
        // be queued.
        f.addSheet(kFull, kPat, HomePicks(GameIds(15)), Picks::Blank(),
                   {{"TouchedBase", -1}, {"TieBreakerPoints", 40}});
        ScriptedPrompts p;
        Pool pool;
        OpenPool(pool, f, user);
        CSheetForm form(pool);
        form.LoadWindow(kFull, kPat);
        form.ClickTouchedBase(true);  // ignored while grayed
        form.Pick(1, Side::Away);
        QVERIFY(form.SaveSheet());
        VERIFY_PROMPTS(p);
        const int stored =
            f.scalar(QStringLiteral("SELECT TouchedBase FROM Sheet WHERE PlayerId = ?"), {kPat})
                .toInt();
        QCOMPARE(stored != 0, user == kManager);
    }
}

// Both commands change only what is on display. The stored sheet stays as it was until a save, and
// so both have to set the changed flag.
void TstSheetForm::eraseAndQuickPicksWriteNothing() {
    PoolFixture f;
    Fill(f, Rules(false, true, false, false, 10));
    f.addSheet(kFull, kPat, HomePicks(GameIds(15)), Picks::Blank(), {{"TieBreakerPoints", 40}});
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, kPat);
    CSheetForm form(pool);
    form.LoadWindow(kFull, kPat);
    form.ErasePicks();
    QVERIFY(form.Changed());
    for (int g = 1; g <= 15; ++g)
        QCOMPARE(form.row(g).Picked, Side::None);
    QVERIFY(form.TieBreaker().isEmpty());
    form.QuickPicks();
    QVERIFY(form.Changed());
    int picked = 0, rated = 0;
    for (int g = 1; g <= 15; ++g) {
        picked += form.row(g).Picked != Side::None;
        rated += !form.row(g).Rating.isEmpty();
    }
    QCOMPARE(picked, 15);
    // All 15 games get a team but only 10 a rating, because quick picks hand out ratings just up
    // to the week's maximum, set to 10 above.
    QCOMPARE(rated, 10);
    const int guess = form.TieBreaker().toInt();
    // The guess is random, so only its range is checked: 28 to 59, both ends included.
    QVERIFY(guess >= 28 && guess <= 59);
    // The home picks stored at the start are compared in full, so a write by either ErasePicks or
    // QuickPicks would show here.
    QCOMPARE(StoredPicks(f, kFull, kPat), HomePicks(GameIds(15)));  // nothing written
    VERIFY_PROMPTS(p);
}

// A successful save ends the command without reading anything again. After No, or after a save the
// lock refused, the refresh goes on and the unsaved picks are dropped.
void TstSheetForm::refresh_data() {
    QTest::addColumn<int>("answer");  // to "Save changed selections before refreshing?"
    QTest::addColumn<bool>("lockedMeanwhile");
    QTest::addColumn<bool>("reread");
    QTest::newRow("Yes saves and ends") << int(Answer::Yes) << false << false;
    QTest::newRow("Yes refused by the lock goes on") << int(Answer::Yes) << true << true;
    QTest::newRow("No goes on") << int(Answer::No) << false << true;
}

// The new player and the changed spread are seen only if the data is really read again: 5 entries
// instead of 4, and "6" instead of "E" for game 1.
void TstSheetForm::refresh() {
    QFETCH(int, answer);
    QFETCH(bool, lockedMeanwhile);
    QFETCH(bool, reread);
    PoolFixture f;
    Fill(f, Rules(true, false, false));
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, kPat);
    CSheetForm form(pool);
    form.LoadWindow(kFull, kPat);
    for (int g : GameIds(15))
        form.Pick(g, Side::Away);
    // Makes the sheet complete, so that Yes saves without any further question.
    form.SetTieBreaker(QStringLiteral("40"));
    // Another copy: a new player, a changed spread, and perhaps the lock.
    f.addPlayer(9, QStringLiteral("Newton"), QStringLiteral("New"));
    f.exec(QStringLiteral("UPDATE Game SET Spread = 6 WHERE WeekId = ? AND GameId = 1"), {kFull});
    if (lockedMeanwhile)
        f.setWeekStatus(kFull, 2);
    p.expect(QStringLiteral("Save changed selections before refreshing?"),
             static_cast<Answer>(answer));
    if (answer == int(Answer::Yes) && lockedMeanwhile)
        p.expect(kLocked);
    form.Refresh();
    VERIFY_PROMPTS(p);
    QCOMPARE(form.PlayerEntries().size(), reread ? 5 : 4);
    QCOMPARE(form.row(1).Spread, reread ? QStringLiteral("6") : QStringLiteral("E"));
    QCOMPARE(p.waitLog().contains(QStringLiteral("Refreshing Week Information.")), reread);
    if (lockedMeanwhile) {
        QCOMPARE(form.ShownWeekStatus(), qint16(2));
        QVERIFY(form.SheetReadOnly());
        QVERIFY(!form.EditEnabled());
        QCOMPARE(form.row(1).Picked, Side::None);  // nothing of the unsaved picks landed
        QVERIFY(!form.Changed());
        QCOMPARE(SheetRows(f), 0);
    }
    // Without a reread the save must have worked, and its row is the only one in the table.
    if (!reread)
        QCOMPARE(SheetRows(f), 1);
}

// Lock is offered in an open or unlocked week, Correct and Unlock in the other three states.
// Spreads needs the rule as well as a week that can still be locked. Delete is off only while the
// manager's own sheet is shown, so he cannot remove himself.
void TstSheetForm::managerMenu_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("spread");
    QTest::addColumn<qint32>("shown");
    QTest::addColumn<QList<bool>>("menu");  // Lock, Correct, Unlock, Spreads, Delete
    QTest::newRow("open, spreads") << 1 << true << kPat << QList<bool>{1, 0, 0, 1, 1};
    QTest::newRow("open, no spreads") << 1 << false << kPat << QList<bool>{1, 0, 0, 0, 1};
    QTest::newRow("unlocked") << 5 << true << kPat << QList<bool>{1, 0, 0, 1, 1};
    QTest::newRow("locked") << 2 << true << kPat << QList<bool>{0, 1, 1, 0, 1};
    QTest::newRow("correcting") << 3 << true << kPat << QList<bool>{0, 1, 1, 0, 1};
    QTest::newRow("finished, own sheet") << 4 << true << kManager << QList<bool>{0, 1, 1, 0, 0};
}

void TstSheetForm::managerMenu() {
    QFETCH(int, status);
    QFETCH(bool, spread);
    QFETCH(qint32, shown);
    QFETCH(QList<bool>, menu);
    PoolFixture f;
    Fill(f, Rules(spread, false, false));
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, kManager);
    CSheetForm form(pool);
    form.LoadWindow(kFull, shown);
    // The status is read from the file when the menu opens: another copy changed it.
    f.setWeekStatus(kFull, static_cast<qint16>(status));
    const CSheetForm::ManagerMenu m = form.ManagerMenuOpened();
    // The extra parentheses are needed: the preprocessor does not see braces as grouping, so the
    // commas in the list would otherwise split it into several macro arguments.
    QCOMPARE((QList<bool>{m.Lock, m.Correct, m.Unlock, m.Spreads, m.Delete}), menu);
    QVERIFY(form.BackupEnabled());
    VERIFY_PROMPTS(p);
}

// Unlocking changes the status at once, in the form and in the database, but whether a sheet can
// be edited is worked out only when a sheet is displayed. Choosing another player is what makes
// the controls follow.
void TstSheetForm::unlockAndDelete() {
    PoolFixture f;
    Fill(f);
    f.setWeekStatus(kFull, 2);
    f.addSheet(kFull, kFinch, HomePicks({1}));
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, kManager);
    CSheetForm form(pool);
    form.LoadWindow(kFull, kFinch);
    QVERIFY(form.SheetReadOnly());
    form.Unlock();
    QCOMPARE(form.ShownWeekStatus(), qint16(5));
    QCOMPARE(
        f.scalar(QStringLiteral("SELECT WeekStatus FROM Week WHERE WeekId = ?"), {kFull}).toInt(),
        5);
    // The controls follow at the next display of a sheet.
    QVERIFY(!form.EditEnabled());
    form.SelectPlayer(kPat);
    QVERIFY(form.EditEnabled());
    form.SelectPlayer(kFinch);
    // Delete the shown player: the next entry in the sorted list is shown.
    p.expect(QStringLiteral("Are you sure you wish to delete Finch,Bartholomew Q.?"), Answer::Yes);
    form.DeleteShownPlayer();
    VERIFY_PROMPTS(p);
    QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM Player WHERE PlayerId = ?"), {kFinch})
                 .toInt(),
             0);
    QCOMPARE(form.PlayerEntries().size(), 3);
    QCOMPARE(form.ShownPlayerId(), kManager);  // "Manager,Mary" follows "Finch,..."
}

// Yes and No both let the window close and differ only in what is stored. Cancel keeps it open and
// writes nothing.
void TstSheetForm::closeQuestion_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("stored");
    QTest::newRow("Yes saves") << int(Answer::Yes) << true << true;
    QTest::newRow("No drops") << int(Answer::No) << true << false;
    QTest::newRow("Cancel keeps") << int(Answer::Cancel) << false << false;
}

void TstSheetForm::closeQuestion() {
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(bool, stored);
    PoolFixture f;
    Fill(f);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, kPat);
    CSheetForm form(pool);
    form.LoadWindow(kFull, kPat);
    QVERIFY(form.QueryClose());  // nothing changed: no question
    form.Pick(1, Side::Home);
    p.expect(QStringLiteral("Data has changed.  Do you wish to save?"),
             static_cast<Answer>(answer));
    // One pick out of 15 is a partial sheet, so saving on close asks the games question as well. A
    // Yes there stores it.
    if (answer == int(Answer::Yes))
        p.expect(kAllGames, Answer::Yes);
    QCOMPARE(form.QueryClose(), closes);
    VERIFY_PROMPTS(p);
    // The first record being the question with three buttons also proves that the first
    // QueryClose, before any change, asked nothing.
    QCOMPARE(p.records().first().buttons, Prompts::Buttons::YesNoCancel);
    QCOMPARE(SheetRows(f), stored ? 1 : 0);
}

// The argument of AfterRules tells whether the rules were changed. With false the display stays as
// it is, even though the pool already holds other values; with true the headers and rows are drawn
// again.
void TstSheetForm::rulesChangeHeaders() {
    PoolFixture f;
    Fill(f, Rules(false, false, false));
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, kManager);
    CSheetForm form(pool);
    form.LoadWindow(kShort, kManager);
    QVERIFY(!form.row(1).RatingVisible);
    pool.Rules.ConRating(true);  // as the rules window leaves them
    pool.Rules.Spread(true);
    form.AfterRules(false);
    QVERIFY(!form.RatingHeadersVisible());
    form.AfterRules(true);
    QVERIFY(form.RatingHeadersVisible());
    QVERIFY(form.SpreadHeadersVisible());
    QVERIFY(form.row(1).RatingVisible);
    QVERIFY(form.row(15).SpreadVisible);
    // Both conditions have to hold: the rule must be on and the row must have a game. This week
    // has 13 games, so row 13 stays empty after the rule is turned on.
    QVERIFY(!form.row(13).RatingVisible);  // no game in that row
}

// Takes one week through locking and correcting with the real lock and correction classes, so the
// form is tested on what they store and not on values set by hand.
void TstSheetForm::afterLockAndCorrect() {
    PoolFixture f;
    Fill(f, Rules(false, false, true));
    QString picks = HomePicks(GameIds(15));
    Picks::SetCode(picks, 1, Away(1));
    f.addSheet(kFull, kFinch, picks, Picks::Blank(), {{"TieBreakerPoints", 30}});
    f.addSheet(kFull, kPat, HomePicks(GameIds(15)), Picks::Blank(), {{"TieBreakerPoints", 50}});
    ScriptedPrompts p;
    // Locking makes quick picks for a player without a sheet and reports it. The message is
    // allowed, not expected, because it is not what this test checks.
    p.allow(QStringLiteral("Making Quick Pick for "));
    Pool pool;
    OpenPool(pool, f, kManager);
    CSheetForm form(pool);
    form.LoadWindow(kFull, kManager);
    form.Pick(3, Side::Away);  // unsaved picks while the manager locks
    // The lock works on the pool and the database without telling the form, which keeps its old
    // display and the unsaved pick until AfterLock is called.
    CLockWeek lock(pool);
    QVERIFY(lock.Load(*form.Week()));
    QVERIFY(lock.Lock());
    // One more offer to save, which the locked week refuses; the refresh goes on.
    p.expect(QStringLiteral("Save changed selections before refreshing?"), Answer::Yes);
    p.expect(kLocked);
    form.AfterLock(true);
    VERIFY_PROMPTS(p);
    QCOMPARE(form.ShownWeekStatus(), qint16(2));
    QCOMPARE(form.row(3).Picked, Side::None);
    QVERIFY(!form.Changed());
    // The percentages shown are those the lock stored with the week's games.
    for (int g : {1, 2, 15}) {
        // Quick picks made by the lock are random and count in the percentages, so the stored
        // value is read back and compared instead of a fixed number.
        const int away =
            f.scalar(QStringLiteral("SELECT AwayOdds FROM Game WHERE WeekId = ? AND GameId = ?"),
                     {kFull, g})
                .toInt();
        QCOMPARE(QString::number(away) + QLatin1Char('%'), form.row(g).Away.Percent);
    }
    QCOMPARE(form.SheetCount(), QStringLiteral("3"));  // with Quincy's quick picks

    // Correcting: home wins everywhere; the sheet shown gets its check marks.
    form.SelectPlayer(kFinch);
    CCorrectionForm correct(pool);
    QVERIFY(correct.Load(*form.Week()));
    for (int g : GameIds(15))
        correct.ClickTeam(g, CCorrectionForm::Side::Home);
    correct.SetTotal(QStringLiteral("33"));
    QVERIFY(correct.CorrectWeek());
    // The first argument says whether the week was corrected and is what the call returns; with
    // false nothing follows. The second decides whether the winners are shown.
    QVERIFY(!form.AfterCorrect(false, false));
    QVERIFY(form.AfterCorrect(true, false));
    QVERIFY(!form.WinnersVisible());
    QCOMPARE(form.ShownWeekStatus(), qint16(4));
    QVERIFY(!form.row(1).CorrectVisible);
    QVERIFY(form.row(2).CorrectVisible);
    // The sheet shown picked the away team in game 1 and home in the other 14, and home won
    // everywhere. That leaves game 1 unmarked and 14 correct.
    QCOMPARE(form.NumberCorrect(), QStringLiteral("14"));
    QVERIFY(form.TotalCorrectVisible());
    QVERIFY(form.AfterCorrect(true, true));
    QVERIFY(form.WinnersVisible());
    VERIFY_PROMPTS(p);
}

// The reports can leave another week selected, and the form then moves to it. Passing the week
// already shown must change nothing. Nothing was edited, so no question may come up in either
// case.
void TstSheetForm::reportsLeaveAnotherWeek() {
    PoolFixture f;
    Fill(f);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, kPat);
    CSheetForm form(pool);
    form.LoadWindow(kFull, kPat);
    form.AfterReports(form.Week());
    QCOMPARE(form.ShownWeekId(), kFull);
    form.AfterReports(pool.WeekList.ItemById(kShort));
    QCOMPARE(form.ShownWeekId(), kShort);
    QCOMPARE(form.Week()->WeekId(), kShort);
    // The weeks with 13 games have no row 13, so this shows that the rows were filled again and
    // not just the week's number changed.
    QVERIFY(!form.row(13).Visible);
    VERIFY_PROMPTS(p);
}

// Builds a main() with a QCoreApplication, so the tests run without a display. The moc include
// below is needed because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TstSheetForm)
#include "tst_sheetform.moc"
