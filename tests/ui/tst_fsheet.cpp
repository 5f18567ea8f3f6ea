/*
 * Drives the pick sheet window the way a player or manager does and checks what it shows against
 * what reaches the pool file. FillReal puts teams, weeks, games and players into a PoolFixture,
 * and a Session opens that file as one running copy of the program. The tests then find widgets
 * and menu actions by object name, work them, and read back widgets or Sheet rows. Answers to
 * questions go into ScriptedPrompts before the action that raises them. What the window should
 * find when it opens has to be in the fixture before open(); changes made later stand for another
 * copy writing to the file.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "app/Login.h"
#include "base/Random.h"
#include "model/CWeek.h"
#include "model/Password.h"
#include "model/Pool.h"
#include "store/Season.h"
#include "support/ModalDriver.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"
#include "support/SheetPool.h"
#include "support/UiTest.h"
#include "ui/FHelp.h"
#include "ui/FSheet.h"
#include "ui/UiHelpers.h"

using namespace SheetPool;
using UiTest::Find;
using Answer = Prompts::Answer;

namespace {

// These texts are given to ScriptedPrompts as the questions a save is expected to raise; the two
// spaces after the full stop in kLocked belong to the text.
const QString kAllGames = QStringLiteral("All games have not been selected.");
const QString kMonday = QStringLiteral("Monday night's total points have not been entered.");
const QString kLocked = QStringLiteral("This week has been locked.  It is too late to save picks.");

// The pool with the real teams of the bundled season in place of numbered ones.
void FillReal(PoolFixture& f, const QVariantHash& rules = {}) {
    f.setRules(rules);
    for (const SeasonTeam& t : BundledSeason().teams)
        f.addTeam(t.TeamId, t.TeamCity, t.TeamName, t.TeamAbbrev, t.DivisionId, t.ConferenceId);
    // Games refer to a week and two teams by id, so both are added before them. Only the games of
    // kFull get a spread from Spread(g); those of the other two weeks get -999 in its place.
    f.addSeasonWeeks();
    for (qint16 w : {kFull, kShort, kFourteen})
        for (int g : GameIdsOf(w))
            f.addGame(w, static_cast<qint16>(g), Home(g), Away(g), w == kFull ? Spread(g) : -999);
    f.addPlayer(kManager, QStringLiteral("Mary"), QStringLiteral("Manager"), true);
    f.addPlayer(kPat, QStringLiteral("Pat"), QStringLiteral("Player"));
    f.addPlayer(kFinch, QStringLiteral("Bartholomew Q."), QStringLiteral("Finch"));
    // Quincy is the one player with the last flag set. In otherCopyLocksTheWeek he has no stored
    // sheet, yet his quick picks count as the second sheet once the week is locked.
    f.addPlayer(kQuincy, QStringLiteral("Quincy"), QStringLiteral("Quick"), false, true);
}

// One copy of the program: the pool opened for a logged-in player and its pick sheet.
struct Session {
    // Members are destroyed in reverse order, so the window, which is built on this pool, goes
    // before it. Swapping the two would leave the window with a destroyed pool.
    Pool pool;
    std::unique_ptr<FSheet> window;

    // The player is looked up after Load, which brings in PlayerList. With user 0 nobody is logged
    // in, and the test has to log in through CLogin before it opens the sheet.
    Session(PoolFixture& f, qint32 user) {
        pool.Open(f.folder());
        pool.Load();
        if (user != 0)
            pool.Player = pool.PlayerList.ItemById(user);
        window = std::make_unique<FSheet>(pool);
    }
    // The Session keeps ownership, so the returned pointer is valid as long as the Session is. The
    // window is made the active one because hasFocus and key presses depend on that.
    FSheet* open(qint16 week, qint32 shown) {
        window->Load(week, shown);
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        return window.get();
    }
};

// Side "Away" and row 1 give "imgAwayFrame_1". The side is filled in first, then the row takes the
// remaining place.
PickFrame* Frame(QWidget* w, const char* side, int row) {
    return Find<PickFrame>(w, QStringLiteral("img%1Frame_%2").arg(QLatin1String(side)).arg(row));
}
QLineEdit* Rating(QWidget* w, int row) {
    return Find<QLineEdit>(w, QStringLiteral("txtCRating_%1").arg(row));
}
// findChild gives null for a name that does not exist, which is why menuTree tests the pointer
// before it compares a caption.
QAction* Action(QWidget* w, const QString& name) {
    return w->findChild<QAction*>(name);
}
void OpenMenu(QWidget* w, const QString& name) {
    QMenu* menu = w->findChild<QMenu*>(name);
    QVERIFY(menu);
    // Qt sends this signal just before a menu opens. Sending it by hand lets the window bring its
    // entries up to date without putting a popup on the screen.
    Q_EMIT menu->aboutToShow();
}

// Every menu path of a menu bar as a person reads it ("File > Print", "Manager > Player > Add").
void MenuPaths(const QList<QAction*>& actions, const QString& prefix, QStringList& paths) {
    // Calls itself for submenus, with the path so far as the prefix, and appends to the one list
    // that is passed along.
    for (QAction* a : actions) {
        if (a->isSeparator())
            continue;
        // The marks of the shortcut letters, outer spaces and closing dots are taken off, so
        // "&Lock " gives "Lock" and "New &Season..." gives "New Season". This works on a copy; the
        // action keeps its text.
        QString text = a->text().remove(QLatin1Char('&')).trimmed();
        if (text.endsWith(QLatin1String("...")))
            text.chop(3);
        const QString path = prefix.isEmpty() ? text : prefix + QStringLiteral(" > ") + text;
        // A menu's own path goes in before those of its entries, so "View > GAV Rankings" is
        // listed beside "View > GAV Rankings > Weekly" and the help may name either.
        paths << path;
        if (a->menu())
            MenuPaths(a->menu()->actions(), path, paths);
    }
}

// The tests take an empty result to mean that nothing was saved for this player and week.
QString StoredPicks(PoolFixture& f, qint16 w, qint32 p) {
    return f
        .scalar(QStringLiteral("SELECT Picks FROM Sheet WHERE WeekId = ? AND PlayerId = ?"), {w, p})
        .toString();
}

}  // namespace

// Each test works on a pool file of its own. The slots ending in _data are not tests: Qt Test
// calls them to fill the table for the test with the same name, which then runs once for each row.
class TstFSheet : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Qt Test calls init before each test and each data row, so random choices such as Quick Picks
    // come out the same whichever tests run and in whatever order.
    void init() { Rng().Seed(7); }

    void playersWholeWeek();
    void saveWithCursorInRatingBox();
    void keyboardPicks();
    void voyeurismOff();
    void lockedAndUnlocked_data();
    void lockedAndUnlocked();
    void managerMenu_data();
    void managerMenu();
    void menuTree();
    void helpNamesOnlyMenusThatExist();
    void otherCopyLocksTheWeek();
    void closeWithChanges();
    void screenshots();
};

void TstFSheet::playersWholeWeek() {
    PoolFixture f;
    // The effect of the three flags is checked below: no spread header, but a rating header and
    // picked percentages.
    FillReal(f, Rules(false, true, true));
    // The stored hash is made from the password in capitals, while the login below types it in
    // small letters and must still succeed.
    f.exec(QStringLiteral("UPDATE Player SET Password = ? WHERE PlayerId = ?"),
           {HashPassword(QStringLiteral("SECRET")), kPat});
    QTemporaryDir config;  // the login writes the settings file there
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // Set before the login runs and put back right after it, so the settings file of whoever runs
    // the test stays untouched.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    ScriptedPrompts p;
    // User 0 leaves the pool without a player, so the check of pool.Player after the login shows
    // that the login itself has set it.
    Session s(f, 0);
    CLogin login(s.pool);
    login.LoadPlayerNames();
    QVERIFY(login.Ok(kPat, QStringLiteral("secret")).done());
    qputenv("XDG_CONFIG_HOME", oldConfig);
    QCOMPARE(s.pool.Player->PlayerId(), kPat);
    FSheet* w = s.open(kShort, kPat);
    VERIFY_PROMPTS(p);
    // The whole log is compared, not searched, so a second wait message while the sheet opens
    // would fail here.
    QCOMPARE(p.waitLog(), QStringList{QStringLiteral("Retrieving Week Information.")});
    QCOMPARE(w->windowTitle(), QStringLiteral("GAV 96"));

    // A 13-game week: rows 1 to 12 and 15, rows 13 and 14 hidden with everything in them.
    for (int row : {1, 12, 15}) {
        QVERIFY(Frame(w, "Away", row)->isVisible());
        QVERIFY(Rating(w, row)->isVisible());
        QVERIFY(Find<QLabel>(w, QStringLiteral("lblHomePercent_%1").arg(row))->isVisible());
    }
    for (int row : {13, 14}) {
        QVERIFY(!Frame(w, "Away", row)->isVisible());
        QVERIFY(!Frame(w, "Home", row)->isVisible());
        QVERIFY(!Rating(w, row)->isVisible());
        QVERIFY(!Find<QLabel>(w, QStringLiteral("lblAwayPercent_%1").arg(row))->isVisible());
        QVERIFY(!Find<QLabel>(w, QStringLiteral("imgCorrect_%1").arg(row))->isVisible());
    }
    QCOMPARE(Find<QLabel>(w, QStringLiteral("lblAwayCity_1"))->text(),
             QStringLiteral("Indianapolis"));
    QCOMPARE(Find<QLabel>(w, QStringLiteral("lblHomeName_1"))->text(), QStringLiteral("Bills"));
    QCOMPARE(Find<QLabel>(w, QStringLiteral("lblAwayPercent_1"))->text(), QStringLiteral("0%"));
    QVERIFY(!Find<QLabel>(w, QStringLiteral("lblSpreadHeader_0"))->isVisible());
    QVERIFY(Find<QLabel>(w, QStringLiteral("lblCRatingHeader_1"))->isVisible());
    QCOMPARE(Find<QComboBox>(w, QStringLiteral("cboWeek"))->currentText(),
             QStringLiteral("Week 2"));
    QCOMPARE(Find<QComboBox>(w, QStringLiteral("cboPlayer"))->currentText(),
             QStringLiteral("Player,Pat"));

    // Picking by the helmet, a city and a name label; the spread label does not pick.
    UiTest::Click(Find(w, QStringLiteral("imgAwayTeam_1")));
    UiTest::Click(Find(w, QStringLiteral("lblHomeCity_2")));
    UiTest::Click(Find(w, QStringLiteral("lblHomeName_3")));
    UiTest::Click(Find(w, QStringLiteral("lblSpread_4")));
    QVERIFY(Frame(w, "Away", 1)->isChecked());
    QVERIFY(!Frame(w, "Home", 1)->isChecked());
    QVERIFY(Frame(w, "Home", 2)->isChecked());
    QVERIFY(Frame(w, "Home", 3)->isChecked());
    QVERIFY(!Frame(w, "Away", 4)->isChecked() && !Frame(w, "Home", 4)->isChecked());
    // Ratings are given in the order of picking: games 1, 2 and 3 get 1, 2 and 3. The click on the
    // spread label picked nothing, so game 4 has no rating either.
    QCOMPARE(Rating(w, 1)->text(), QStringLiteral("1"));
    QCOMPARE(Rating(w, 2)->text(), QStringLiteral("2"));
    QCOMPARE(Rating(w, 3)->text(), QStringLiteral("3"));
    QVERIFY(Rating(w, 4)->text().isEmpty());
    // The picked team again: unpicked, the rating kept.
    UiTest::Click(Frame(w, "Home", 2));
    QVERIFY(!Frame(w, "Home", 2)->isChecked());
    QCOMPARE(Rating(w, 2)->text(), QStringLiteral("2"));

    // A typed rating held by another game pushes it one up, cascading (1 -> 2 -> 3 -> 4).
    UiTest::Type(Rating(w, 5), QStringLiteral("x1"));  // the letter is discarded
    QCOMPARE(Rating(w, 5)->text(), QStringLiteral("1"));
    // Up to here only the text of row 5 has changed; the other boxes are adjusted when the cursor
    // leaves it.
    UiTest::Leave(Rating(w, 5));
    QCOMPARE(Rating(w, 1)->text(), QStringLiteral("2"));
    // Game 2 is no longer picked, but it kept its rating and so takes part in the push like the
    // others.
    QCOMPARE(Rating(w, 2)->text(), QStringLiteral("3"));
    QCOMPARE(Rating(w, 3)->text(), QStringLiteral("4"));
    // The maximum is 13 (the week's games): a bump past it empties the box.
    UiTest::Type(Rating(w, 6), QStringLiteral("13"));
    UiTest::Leave(Rating(w, 6));
    UiTest::Type(Rating(w, 7), QStringLiteral("20"));  // above the maximum: becomes 13
    UiTest::Leave(Rating(w, 7));
    QCOMPARE(Rating(w, 7)->text(), QStringLiteral("13"));
    // Row 7 took 13 from row 6; one up would be 14, which is past the maximum, so row 6 ends up
    // empty.
    QVERIFY(Rating(w, 6)->text().isEmpty());

    // Save with every game picked and no Monday night guess: No puts the cursor in the box.
    for (int g : GameIds(13))
        if (!Frame(w, "Away", g)->isChecked() && !Frame(w, "Home", g)->isChecked())
            UiTest::Click(Frame(w, "Away", g));
    // New picks got ratings past the maximum; the player types his own, 1 to 13.
    for (int g : GameIds(13)) {
        // All boxes are emptied before any new number is typed. Otherwise typing 1 into the first
        // box would push the old ratings of other games and the final order would depend on them.
        UiTest::Retype(Rating(w, g), QString());
        UiTest::Leave(Rating(w, g));
    }
    // i runs over places in the list of games, not over rows: place 0 is row 1 with rating 1,
    // place 12 is row 15 with rating 13. No number is typed twice, so nothing is pushed.
    for (int i = 0; i < 13; ++i) {
        UiTest::Type(Rating(w, GameIds(13)[i]), QString::number(i + 1));
        UiTest::Leave(Rating(w, GameIds(13)[i]));
    }
    p.expect(kMonday, Answer::No);
    UiTest::Click(Find(w, QStringLiteral("cmdSave")));
    VERIFY_PROMPTS(p);
    auto* tie = Find<QLineEdit>(w, QStringLiteral("txtTieBreakerPoints"));
    // The focus may arrive only after further events have been handled, so the check is repeated
    // for a while instead of being made once.
    QTRY_VERIFY(tie->hasFocus());
    QVERIFY(StoredPicks(f, kShort, kPat).isEmpty());

    // A partly picked sheet asks only the games question, even without a guess.
    UiTest::Click(Frame(w, "Away", 1));
    // The away team of game 1 was already picked, so the click above took that pick back and left
    // 12 of 13 games. The script is emptied for the next exchange.
    p.clear();
    p.expect(kAllGames, Answer::No);
    UiTest::Click(Find(w, QStringLiteral("cmdSave")));
    VERIFY_PROMPTS(p);
    QVERIFY(StoredPicks(f, kShort, kPat).isEmpty());

    // Completed, with a guess and every rating: stored, the count and pot follow.
    UiTest::Click(Frame(w, "Home", 1));
    // Game 1 was unpicked and then picked again on the other side; it still has the rating 1 typed
    // earlier, so the ratings remain 1 to 13 without a gap.
    QCOMPARE(Rating(w, 1)->text(), QStringLiteral("1"));
    UiTest::Type(tie, QStringLiteral("4a5"));
    QCOMPARE(tie->text(), QStringLiteral("45"));
    p.clear();
    UiTest::Click(Find(w, QStringLiteral("cmdSave")));
    VERIFY_PROMPTS(p);
    QCOMPARE(Find<QLabel>(w, QStringLiteral("lblSheetCount"))->text(), QStringLiteral("1"));
    QCOMPARE(Find<QLabel>(w, QStringLiteral("lblPot"))->text(), QStringLiteral("5.00"));
    // A screen reader hears the values, not only their captions.
    QVERIFY(UiTest::Heard(Find(w, QStringLiteral("lblSheetCount"))).startsWith("Players: 1|"));
    QVERIFY(UiTest::Heard(Find(w, QStringLiteral("lblPot"))).startsWith("Pot: 5.00|"));
    QVERIFY(p.waitLog().contains(QStringLiteral("Saving sheet.")));
    QCOMPARE(
        f.scalar(QStringLiteral("SELECT TieBreakerPoints FROM Sheet WHERE PlayerId = ?"), {kPat})
            .toInt(),
        45);
    // A successful save also clears the mark for changes, so closing the window now would have
    // nothing to ask about.
    QVERIFY(!s.window->form().Changed());
}

void TstFSheet::saveWithCursorInRatingBox() {
    PoolFixture f;
    FillReal(f, Rules(false, true, false));
    ScriptedPrompts p;
    Session s(f, kPat);
    FSheet* w = s.open(kShort, kPat);
    // Picking in this order gives games 1 to 12 the ratings 1 to 12, and row 15, the thirteenth
    // game, gets 13.
    for (int g : GameIds(13))
        UiTest::Click(Frame(w, "Home", g));  // ratings 1..13 by picking
    UiTest::Type(Find(w, QStringLiteral("txtTieBreakerPoints")), QStringLiteral("30"));
    // Row 15 (rated 13) gets 2 typed and keeps the cursor: Ctrl+S checks the box first.
    auto* box = Rating(w, 15);
    // Retype is not followed by Leave here, so the check that comes with leaving the box has not
    // run and 2 stands in both row 2 and row 15.
    UiTest::Retype(box, QStringLiteral("2"));
    QVERIFY(box->hasFocus());
    // Triggering the action does not move the cursor, so the save has to run the box's check
    // itself. If it did not, two games would share rating 2 and the ratings question would come
    // up.
    Action(w, QStringLiteral("mnuSave"))->trigger();
    VERIFY_PROMPTS(p);  // no ratings question: the cascade left 13 different ratings
    // Game 2 went to 3, game 3 to 4, ... game 12 to 13, the rating row 15 gave up.
    QCOMPARE(Rating(w, 2)->text(), QStringLiteral("3"));
    QCOMPARE(Rating(w, 11)->text(), QStringLiteral("12"));
    QCOMPARE(Rating(w, 12)->text(), QStringLiteral("13"));
    QCOMPARE(Rating(w, 15)->text(), QStringLiteral("2"));
    // Rating 1 lies below the typed 2, so the push does not reach it.
    QCOMPARE(Rating(w, 1)->text(), QStringLiteral("1"));
    QVERIFY(!StoredPicks(f, kShort, kPat).isEmpty());
}

void TstFSheet::keyboardPicks() {
    PoolFixture f;
    FillReal(f, Rules(false, true, false));
    ScriptedPrompts p;
    Session s(f, kPat);
    FSheet* w = s.open(kShort, kPat);
    // Tab moves the focus only in an active window, so the test waits for that before it sends
    // keys.
    QVERIFY(QTest::qWaitForWindowActive(w));
    // Tab from the first rating box reaches the away team, then the home team of game 1.
    Rating(w, 1)->setFocus(Qt::TabFocusReason);
    // The key goes to whichever widget has the focus, not to a named one, so the test follows the
    // real tab order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Frame(w, "Away", 1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Frame(w, "Home", 1));
    QTest::keyClick(Frame(w, "Home", 1), Qt::Key_Space);
    QVERIFY(Frame(w, "Home", 1)->isChecked());
    QCOMPARE(Rating(w, 1)->text(), QStringLiteral("1"));
    // A mouse click picks without moving the cursor out of a rating box.
    UiTest::Type(Rating(w, 2), QStringLiteral("5"));
    UiTest::Click(Frame(w, "Away", 3));
    // The frames take the focus by Tab, as shown above, but not by a click, so a player can go on
    // typing in the box after picking with the mouse.
    QVERIFY(Rating(w, 2)->hasFocus());
    QVERIFY(Frame(w, "Away", 3)->isChecked());
    VERIFY_PROMPTS(p);
}

void TstFSheet::voyeurismOff() {
    PoolFixture f;
    FillReal(f);
    // Status 2 is a locked week, as the rows of lockedAndUnlocked_data name it, while kShort stays
    // open. The test moves between the two to see the player list enabled and disabled.
    f.setWeekStatus(kFull, 2);
    f.addSheet(kFull, kFinch, HomePicks(GameIds(15)));
    ScriptedPrompts p;
    Session s(f, kPat);
    FSheet* w = s.open(kShort, kPat);
    auto* players = Find<QComboBox>(w, QStringLiteral("cboPlayer"));
    QVERIFY(!players->isEnabled());  // an Open week: his own sheet only
    // In the locked week he may look at Finch's sheet; the next week brings his own back.
    ComboSelect(Find<QComboBox>(w, QStringLiteral("cboWeek")), kFull);
    QVERIFY(players->isEnabled());
    ComboSelect(players, kFinch);
    QCOMPARE(players->currentText(), QStringLiteral("Finch,Bartholomew Q."));
    QVERIFY(Frame(w, "Home", 1)->isChecked());
    ComboSelect(Find<QComboBox>(w, QStringLiteral("cboWeek")), kShort);
    QCOMPARE(players->currentText(), QStringLiteral("Player,Pat"));
    QVERIFY(!players->isEnabled());
    // Finch's sheet had every home team picked and Pat has stored nothing, so an unchecked frame
    // shows that Finch's picks did not stay behind when the week changed.
    QVERIFY(!Frame(w, "Home", 1)->isChecked());
    VERIFY_PROMPTS(p);
}

void TstFSheet::lockedAndUnlocked_data() {
    // The values of a row must be given in the order of the columns and with their exact types,
    // which Qt Test checks when the test runs. The row names tell the status numbers used here: 1
    // open, 2 locked, 5 unlocked.
    QTest::addColumn<int>("status");
    QTest::addColumn<qint32>("user");
    QTest::addColumn<bool>("mayChange");
    QTest::newRow("locked, player") << 2 << kPat << false;
    QTest::newRow("locked, manager") << 2 << kManager << false;
    QTest::newRow("unlocked, player") << 5 << kPat << false;
    // An unlocked week differs from an open one in that only a manager may change sheets in it;
    // the row above tries the same status as a player.
    QTest::newRow("unlocked, manager") << 5 << kManager << true;
    QTest::newRow("open, manager") << 1 << kManager << true;
}

void TstFSheet::lockedAndUnlocked() {
    // QFETCH finds a column by the variable's name, so the names here have to match those in
    // addColumn.
    QFETCH(int, status);
    QFETCH(qint32, user);
    QFETCH(bool, mayChange);
    PoolFixture f;
    FillReal(f, Rules(false, true, false));
    f.setWeekStatus(kFull, static_cast<qint16>(status));
    // Among these rows this concerns status 5 only, which gets a correction sheet without results.
    if (status > 2)
        f.addCorrectionSheet(kFull, Picks::Blank());
    // Finch has picked just the home team of game 2. The codes 0 and 1 belong to games 1 and 2, so
    // row 2 shows rating 1 below.
    f.addSheet(kFull, kFinch, HomePicks({2}), Picks::FromCodes({0, 1}));
    ScriptedPrompts p;
    Session s(f, user);
    FSheet* w = s.open(kFull, user);
    // Everyone may choose Finch's sheet here.
    auto* players = Find<QComboBox>(w, QStringLiteral("cboPlayer"));
    QVERIFY(players->isEnabled());
    ComboSelect(players, kFinch);
    QVERIFY(Frame(w, "Home", 2)->isChecked());
    QCOMPARE(Rating(w, 2)->text(), QStringLiteral("1"));
    // Finch has no pick for game 1, so whether the frame is checked afterwards depends on this
    // click alone. The label with the team's record picks like the other labels of that team.
    UiTest::Click(Find(w, QStringLiteral("lblAwayRecord_1")));
    QCOMPARE(Frame(w, "Away", 1)->isChecked(), mayChange);
    QCOMPARE(Find(w, QStringLiteral("cmdSave"))->isEnabled(), mayChange);
    QCOMPARE(Rating(w, 1)->isEnabled(), mayChange);
    QCOMPARE(Find(w, QStringLiteral("txtTieBreakerPoints"))->isEnabled(), mayChange);
    QCOMPARE(Action(w, QStringLiteral("mnuQuickPix"))->isEnabled(), mayChange);
    QCOMPARE(Action(w, QStringLiteral("mnuErase"))->isEnabled(), mayChange);
    // Touched Base: only a manager, only in an Open or Unlocked week; grayed otherwise.
    auto* touched = Find<QCheckBox>(w, QStringLiteral("chkTouchedBase"));
    QCOMPARE(touched->isEnabled(), mayChange);
    // Both sides are true or false values, so this also demands that the box is not grayed when
    // changes are allowed.
    QCOMPARE(touched->checkState() == Qt::PartiallyChecked, !mayChange);
    if (mayChange) {
        UiTest::Click(touched);
        QCOMPARE(touched->checkState(), Qt::Checked);
        QVERIFY(s.window->form().Changed());
    }
    VERIFY_PROMPTS(p);
}

void TstFSheet::managerMenu_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<qint32>("shown");
    QTest::addColumn<QList<bool>>("enabled");  // Lock, Correct, Unlock, Spreads, Delete
    // The two open rows differ in the last value only: a manager can delete another player shown
    // on the sheet, but not himself.
    QTest::newRow("open, another sheet") << 1 << kPat << QList<bool>{1, 0, 0, 1, 1};
    QTest::newRow("open, own sheet") << 1 << kManager << QList<bool>{1, 0, 0, 1, 0};
    QTest::newRow("locked") << 2 << kPat << QList<bool>{0, 1, 1, 0, 1};
    QTest::newRow("finished") << 4 << kPat << QList<bool>{0, 1, 1, 0, 1};
}

void TstFSheet::managerMenu() {
    QFETCH(int, status);
    QFETCH(qint32, shown);
    QFETCH(QList<bool>, enabled);
    PoolFixture f;
    FillReal(f, Rules(true, false, false));
    ScriptedPrompts p;
    Session s(f, kManager);
    FSheet* w = s.open(kFull, shown);
    QVERIFY(w->findChild<QMenu*>(QStringLiteral("mnuManager"))->isEnabled());
    f.setWeekStatus(kFull, static_cast<qint16>(status));  // the menu reads it from the file
    // The sheet was loaded while the week was still open. The entries are brought up to date when
    // the menu opens, so a status remembered from loading would fail the locked and finished rows.
    OpenMenu(w, QStringLiteral("mnuManager"));
    QList<bool> actual;
    // The order of these names has to match the order of the values in the "enabled" column;
    // mnuPlayer_3 is Delete.
    for (const char* name :
         {"mnuLockWeek", "mnuCorrectWeek", "mnuUnlock", "mnuSpreads", "mnuPlayer_3"})
        actual << Action(w, QLatin1String(name))->isEnabled();
    QCOMPARE(actual, enabled);
    OpenMenu(w, QStringLiteral("mnuFile"));
    QVERIFY(Action(w, QStringLiteral("mnuBackup"))->isEnabled());
    VERIFY_PROMPTS(p);

    // A player: no Manager menu, no Backup or Restore.
    Session player(f, kPat);
    // This is a second copy of the program on the same file, open beside the manager's window.
    FSheet* pw = player.open(kFull, kPat);
    QVERIFY(!pw->findChild<QMenu*>(QStringLiteral("mnuManager"))->isEnabled());
    OpenMenu(pw, QStringLiteral("mnuFile"));
    QVERIFY(!Action(pw, QStringLiteral("mnuBackup"))->isEnabled());
    QVERIFY(!Action(pw, QStringLiteral("mnuRestore"))->isEnabled());
}

// The help pages name menu paths as "File > Print": each one is a path of the pick sheet's
// menus, up to a word's end ("View > GAV Rankings > Weekly" or a shorter part of it).
void TstFSheet::helpNamesOnlyMenusThatExist() {
    PoolFixture f;
    FillReal(f, Rules(true, true, true));
    ScriptedPrompts p;
    Session s(f, kManager);
    FSheet* w = s.open(kFull, kManager);
    QMenuBar* bar = w->findChild<QMenuBar*>();
    QVERIFY(bar);
    QStringList paths;
    // MenuPaths does not ask whether an entry is enabled or visible, so the help may also name one
    // that is grayed at the moment.
    MenuPaths(bar->actions(), QString(), paths);
    // One path known to exist is checked first, so a change in how paths are written shows up here
    // and not as a misleading complaint about a help page.
    QVERIFY2(paths.contains(QStringLiteral("File > Print")), qPrintable(paths.join(u'|')));
    // The longest first, so that a path is matched as far as the text names it.
    std::sort(paths.begin(), paths.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // A capitalised word followed by " > " marks the start of a path. In "View > GAV Rankings >
    // Weekly" it finds "View" and later "Rankings" as well.
    static const QRegularExpression named(QStringLiteral("\\b[A-Z][A-Za-z]* > "));
    int checked = 0;
    for (const HelpBook::Page& page : HelpBook::Shipped().pages()) {
        // Line breaks and runs of spaces become single spaces, so a path broken over two lines of
        // a page is still recognised.
        const QString text = page.text.simplified();
        qsizetype end = 0;  // the end of the last path found: "Player > Add" is within one
        for (auto it = named.globalMatch(text); it.hasNext();) {
            // With "View > GAV Rankings > Weekly" matched from "View", the later find at
            // "Rankings" lies before end and is skipped; taken as a start of its own, it would
            // match no path.
            const qsizetype at = it.next().capturedStart();
            if (at < end)
                continue;
            const QString rest = text.mid(at);
            // Bare menu names are left out, otherwise "File" alone would approve anything written
            // after it. The character after the path must not be a letter, so "File > Printer"
            // does not pass as "File > Print"; the length is compared first because there may be
            // no such character.
            const auto path = std::find_if(paths.begin(), paths.end(), [&](const QString& path) {
                return path.contains(QStringLiteral(" > ")) && rest.startsWith(path) &&
                       (rest.size() == path.size() || !rest.at(path.size()).isLetter());
            });
            // This also guards the next step, which reads the path through the iterator. The
            // message gives the page and the first 40 characters from the unknown path on.
            QVERIFY2(path != paths.end(),
                     qPrintable(page.file + QStringLiteral(": ") + rest.left(40)));
            end = at + path->size();
            ++checked;
        }
    }
    // If the pattern or the pages changed so that hardly anything was found, the loop would pass
    // without testing much; the lower limit catches that.
    QVERIFY(checked >= 10);
    VERIFY_PROMPTS(p);
}

void TstFSheet::menuTree() {
    PoolFixture f;
    FillReal(f, Rules(true, true, true));
    ScriptedPrompts p;
    Session s(f, kManager);
    FSheet* w = s.open(kFull, kManager);
    // Captions are compared whole, with the & before the shortcut letter and the space at the end
    // of some of them.
    const QList<std::pair<const char*, QString>> captions{
        {"mnuSave", "&Save"},
        {"mnuReports", "&Print"},
        {"mnuBackup", "&Backup"},
        {"mnuRestore", "&Restore"},
        {"mnuExit", "E&xit"},
        {"mnuWeekGroup", "&Week"},
        {"mnuLockWeek", "&Lock "},
        {"mnuCorrectWeek", "&Correct "},
        {"mnuUnlock", "&Unlock"},
        {"mnuSpreads", "&Spreads"},
        {"mnuPlayerGroup", "&Player"},
        {"mnuPlayer_1", "&Add "},
        {"mnuPlayer_2", "&Modify"},
        {"mnuPlayer_3", "&Delete"},
        {"mnuRules", "&Rules"},
        {"mnuMasterPassword", "&Master Password"},
        {"mnuNewSeason", "New &Season..."},
        {"mnuYearWinner", "&Winners"},
        {"mnuGAVRankings", "&GAV Rankings"},
        {"mnuRankings_1", "&Weekly"},
        {"mnuRankings_2", "&Yearly"},
        {"mnuNFLStanding", "&NFL Standings"},
        {"mnuHistory", "Past &Seasons"},
        {"mnuPlayerInfo", "&Player"},
        {"mnuViewCorrect", "&Correction Sheet"},
        {"mnuRulesView", "R&ules"},
        {"mnuErase", "&Erase Picks"},
        {"mnuQuickPix", "&Quick Picks"},
        {"mnuRefresh", "Re&fresh"},
        {"mnuContents", "&Contents"},
        {"mnuHelpSearch", "&Search for help on..."},
        {"mnuAbout", "&About..."}};
    for (const auto& [name, caption] : captions) {
        QAction* a = Action(w, QLatin1String(name));
        QVERIFY2(a, name);
        QCOMPARE(a->text(), caption);
    }
    QCOMPARE(Action(w, QStringLiteral("mnuSave"))->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+S")));
    QCOMPARE(Action(w, QStringLiteral("mnuReports"))->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+P")));
    QCOMPARE(Action(w, QStringLiteral("mnuQuickPix"))->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+Q")));
    // The entry exists with its caption, as the loop has just checked, but it is hidden.
    QVERIFY(!Action(w, QStringLiteral("mnuYearWinner"))->isVisible());

    // The manager's windows open over the sheet; closed untouched, they ask nothing.
    const QList<std::pair<const char*, const char*>> windows{{"mnuLockWeek", "FLockWeek"},
                                                             {"mnuSpreads", "FSpreads"},
                                                             {"mnuRules", "FRules"},
                                                             {"mnuViewCorrect", "FCorrect"},
                                                             {"mnuRulesView", "FRules"}};
    for (const auto& [menu, window] : windows) {
        // The driver has to know its dialog before the action is triggered, because a modal dialog
        // holds up trigger() until it is closed. missed() then names an expected dialog that did
        // not appear.
        UiTest::ModalDriver driver;
        driver.When<QDialog>(QLatin1String(window), [](QDialog* d) { d->reject(); });
        Action(w, QLatin1String(menu))->trigger();
        QVERIFY2(driver.missed().isEmpty(), menu);
    }
    VERIFY_PROMPTS(p);
    w->activateWindow();  // the offscreen platform does not hand the focus back by itself
    // The rankings, the NFL standings and the reports open their windows on the sheet's week.
    const QList<std::tuple<const char*, const char*, const char*, QString>> views{
        {"mnuRankings_1", "FRank", "cmdCancel", QStringLiteral("Weekly Rankings")},
        {"mnuRankings_2", "FYearRank", "cmdCancel", QStringLiteral("Year Ranking")},
        {"mnuNFLStanding", "FStandings", "cmdOK",
         QStringLiteral("NFL Standings - ") + s.pool.WeekList.ItemById(kFull)->WeekName()},
        {"mnuReports", "FReports", "btnCancel", QStringLiteral("GAV Reports")}};
    for (const auto& [action, window, button, title] : views) {
        UiTest::ModalDriver driver;
        QString shown;
        // The title is copied while the dialog is open and compared after it has closed; a failing
        // QCOMPARE inside the lambda would leave only the lambda, not the test. The dialog is
        // closed by its own button, so that button is tried too.
        driver.When<QDialog>(QLatin1String(window), [&shown, button](QDialog* d) {
            shown = d->windowTitle();
            UiTest::Click(UiTest::Find<QPushButton>(d, QLatin1String(button)));
        });
        Action(w, QLatin1String(action))->trigger();
        QVERIFY2(driver.missed().isEmpty(), window);
        QCOMPARE(shown, title);
    }
    VERIFY_PROMPTS(p);
    w->activateWindow();

    // Quick Picks (Ctrl+Q) fills the sheet, Erase Picks empties it; neither writes.
    QVERIFY(QTest::qWaitForWindowActive(w));
    // Sent as a key press instead of a trigger, so that the shortcut itself is tried; it reaches
    // the menu only in the active window, hence the wait above.
    QTest::keyClick(w, Qt::Key_Q, Qt::ControlModifier);
    // A row adds 1 whichever side is picked, so 15 means that no game was left out.
    int picked = 0;
    for (int g = 1; g <= 15; ++g)
        picked += Frame(w, "Away", g)->isChecked() || Frame(w, "Home", g)->isChecked();
    QCOMPARE(picked, 15);
    QVERIFY(!Find<QLineEdit>(w, QStringLiteral("txtTieBreakerPoints"))->text().isEmpty());
    Action(w, QStringLiteral("mnuErase"))->trigger();
    QVERIFY(!Frame(w, "Away", 1)->isChecked() && !Frame(w, "Home", 1)->isChecked());
    QVERIFY(s.window->form().Changed());
    // The fixture starts without sheets, so any row here would have been written by Quick Picks or
    // Erase Picks.
    QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM Sheet")).toInt(), 0);
}

void TstFSheet::otherCopyLocksTheWeek() {
    PoolFixture f;
    FillReal(f);
    f.addSheet(kFull, kFinch, HomePicks(GameIds(15)), Picks::Blank(), {{"TieBreakerPoints", 30}});
    ScriptedPrompts p;
    Session a(f, kPat);
    FSheet* w = a.open(kFull, kPat);
    // The picks are made while the week is open, so that there is something to lose when the save
    // is refused later.
    for (int g : GameIds(15))
        UiTest::Click(Frame(w, "Away", g));
    UiTest::Type(Find(w, QStringLiteral("txtTieBreakerPoints")), QStringLiteral("44"));

    // Copy B, another process on the same file, locks the week meanwhile.
    QProcess b;
    // The lock comes from a separate process and not from a second Session, so copy A can learn of
    // it only through the file.
    b.start(QStringLiteral(GAV_HELPER_PATH),
            {QStringLiteral("lock"), f.path(), QString::number(kFull), QStringLiteral("5")});
    // Waits up to a minute for the helper to end, so the lock is written before A tries to save.
    QVERIFY(b.waitForFinished(60000));
    QCOMPARE(b.exitCode(), 0);
    QVERIFY(QString::fromUtf8(b.readAllStandardOutput()).contains(QStringLiteral("locked")));

    // A's window was loaded from an open week and its Save button still works, so the save has to
    // look at the week in the file again before it writes.
    p.expect(kLocked);
    UiTest::Click(Find(w, QStringLiteral("cmdSave")));
    VERIFY_PROMPTS(p);
    QVERIFY(StoredPicks(f, kFull, kPat).isEmpty());  // nothing of A's landed
    QVERIFY(Frame(w, "Away", 1)->isChecked());       // A still shows his picks

    // Refresh: one more offer to save (declined), then the locked week as the file holds it.
    p.expect(QStringLiteral("Save changed selections before refreshing?"), Answer::No);
    // The refused save left the picks marked as changed, which is why Refresh asks first. With No
    // they are dropped and the week is read again.
    Action(w, QStringLiteral("mnuRefresh"))->trigger();
    VERIFY_PROMPTS(p);
    QVERIFY(p.waitLog().contains(QStringLiteral("Refreshing Week Information.")));
    QCOMPARE(Find(w, QStringLiteral("imgWeekStatus"))->accessibleName(),
             QStringLiteral("week locked"));
    QVERIFY(!Find(w, QStringLiteral("cmdSave"))->isEnabled());
    // Pat has no stored sheet in this week, so after reading the file the rows are empty again.
    QVERIFY(!Frame(w, "Away", 1)->isChecked());
    QCOMPARE(Find<QLabel>(w, QStringLiteral("lblSheetCount"))->text(),
             QStringLiteral("2"));  // Finch's and Quincy's quick picks
    // In an open week this pool lets a player see his own sheet only, as voyeurismOff shows; the
    // enabled list is a further sign that the lock has arrived.
    QVERIFY(Find<QComboBox>(w, QStringLiteral("cboPlayer"))->isEnabled());
    QVERIFY(StoredPicks(f, kFull, kPat).isEmpty());
    QVERIFY(!a.window->form().Changed());
}

void TstFSheet::closeWithChanges() {
    PoolFixture f;
    FillReal(f);
    ScriptedPrompts p;
    Session s(f, kPat);
    FSheet* w = s.open(kFull, kPat);
    UiTest::Click(Frame(w, "Home", 3));
    p.expect(QStringLiteral("Data has changed.  Do you wish to save?"), Answer::Cancel);
    w->close();
    VERIFY_PROMPTS(p);
    QVERIFY(w->isVisible());  // Cancel keeps the window
    QCOMPARE(p.records().last().buttons, Prompts::Buttons::YesNoCancel);
    // close() would ask the same question again, as the sheet is still changed; hide() puts the
    // window away without asking.
    w->hide();

    // The program's way: the modal pick sheet, closed with No, returns without writing.
    Session run(f, kPat);
    bool asked = false;
    // FormLoad returns only when the sheet has been closed, so the steps are queued beforehand and
    // run inside its event loop. They use the local variables by reference, which is fine because
    // FormLoad ends before those do.
    QTimer::singleShot(0, run.window.get(), [&] {
        UiTest::Click(Frame(run.window.get(), "Away", 1));
        p.expect(QStringLiteral("Data has changed.  Do you wish to save?"), Answer::No);
        Action(run.window.get(), QStringLiteral("mnuExit"))->trigger();
        asked = true;
    });
    run.window->FormLoad(kFull, kPat);
    // Shows that the queued steps ran through to the end, and that FormLoad did not return by
    // itself before them.
    QVERIFY(asked);
    VERIFY_PROMPTS(p);
    QVERIFY(!run.window->isVisible());
    // Neither the cancelled close nor the one answered with No has written a sheet.
    QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM Sheet")).toInt(), 0);
}

void TstFSheet::screenshots() {
    if (qEnvironmentVariableIsEmpty("GAV_SCREENSHOT_DIR"))
        QSKIP("screenshots only with GAV_SCREENSHOT_DIR");
    {
        // A 15-game week with spreads, ratings and picked percentages.
        PoolFixture f;
        // Each picture has its own block, so the pool and window of one are gone before the next
        // is built.
        FillReal(f, Rules(true, true, true));
        QString ratings = Picks::Blank();
        // Ratings follow the order of the games: game 1 gets 1, game 15 gets 15.
        int r = 1;
        for (int g : GameIds(15))
            Picks::SetCode(ratings, g, r++);
        // Starts with all home teams and then changes games 2, 5, 9 and 15 to the away team, so
        // the picture shows picks on both sides: 11 home and 4 away.
        QString mixed = HomePicks(GameIds(15));
        for (int g : {2, 5, 9, 15})
            Picks::SetCode(mixed, g, Away(g));
        f.addSheet(kFull, kPat, mixed, ratings, {{"TieBreakerPoints", 41}});
        // Further sheets make the percentages differ from row to row. In game 2 two players have
        // the home team and Pat the away team, while from game 4 on Quincy has no pick.
        f.addSheet(kFull, kFinch, HomePicks(GameIds(15)));
        f.addSheet(kFull, kQuincy, HomePicks({1, 2, 3}));
        ScriptedPrompts p;
        Session s(f, kPat);
        UiTest::Screenshot(s.open(kFull, kPat), QStringLiteral("fsheet-15-games"));
    }
    {
        // A 13-game week without spreads, ratings or percentages.
        PoolFixture f;
        FillReal(f);
        // Ten of the 13 games are picked, so rows 11, 12 and 15 show how an unpicked game looks.
        f.addSheet(kShort, kPat, HomePicks({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        ScriptedPrompts p;
        Session s(f, kPat);
        UiTest::Screenshot(s.open(kShort, kPat), QStringLiteral("fsheet-13-games"));
    }
    {
        // A corrected week: check marks, the medal, number correct and points.
        PoolFixture f;
        FillReal(f, Rules(true, true, true, false, 15));
        f.setWeekStatus(kFull, 4);
        f.exec(QStringLiteral("UPDATE Week SET WeekPot = 1234.5 WHERE WeekId = ?"), {kFull});
        // The home team wins except in games 3, 8 and 12. The sheet below has all home teams, so
        // 12 picks are right and 3 wrong, in line with the counts stored with it.
        QString results = HomePicks(GameIds(15));
        for (int g : {3, 8, 12})
            Picks::SetCode(results, g, Away(g));
        f.addCorrectionSheet(kFull, results, 44);
        QString ratings = Picks::Blank();
        int r = 1;
        for (int g : GameIds(15))
            Picks::SetCode(ratings, g, r++);
        // The counts, rank and status are written straight into the sheet; the test does not run
        // the correction of the week.
        f.addSheet(kFull, kManager, HomePicks(GameIds(15)), ratings,
                   {{"TieBreakerPoints", 41},
                    {"CorrectCount", 12},
                    {"WrongCount", 3},
                    {"RatingPoints", 88},
                    {"Rank", 1},
                    {"ChancesAre", QStringLiteral("Winner")}});
        ScriptedPrompts p;
        Session s(f, kManager);
        UiTest::Screenshot(s.open(kFull, kManager), QStringLiteral("fsheet-corrected"));
    }
    {
        // A long name, a locked week looked at by another player.
        PoolFixture f;
        FillReal(f, Rules(true, false, false));
        f.setWeekStatus(kFourteen, 2);
        f.addSheet(kFourteen, kFinch, HomePicks(GameIds(14)), Picks::Blank(),
                   {{"TieBreakerPoints", 38}});
        ScriptedPrompts p;
        // Finch is both the player logged in and the one whose sheet is shown, so his long name
        // appears in the window.
        Session s(f, kFinch);
        UiTest::Screenshot(s.open(kFourteen, kFinch), QStringLiteral("fsheet-long-name"));
    }
}

// QTEST_MAIN creates the application object that widgets need before the tests run, so no test has
// to make one.
QTEST_MAIN(TstFSheet)
#include "tst_fsheet.moc"
