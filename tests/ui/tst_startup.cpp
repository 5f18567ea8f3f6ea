#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/NewSeason.h"
#include "app/Settings.h"
#include "model/Password.h"
#include "model/Pool.h"
#include "support/ModalDriver.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"
#include "support/UiTest.h"
#include "ui/FLogin.h"
#include "ui/FPlayer.h"
#include "ui/StartUp.h"

using UiTest::Find;

// The start-up through its windows: the first player's registration, the login (wrong
// passwords, the master password, New Player, the last player preselected) and where it ends.
class TstStartUp : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void firstRunRegistersManagerThenRules();
    void cancelledRegistrationStoresNobody();
    void wrongPasswordEmptiesBoxAndKeepsFocus();
    void masterPassword_data();
    void masterPassword();
    void newPlayerCannotTickManager();
    void deletedLastPlayerPreselectsNobody();
    void cancelEndsWithoutPickSheet();
    void yearWinnersBeforeTheLastWeek();
    void folderWithoutPoolOffersNewPool_data();
    void folderWithoutPoolOffersNewPool();
    void damagedPoolOffersRestore_data();
    void damagedPoolOffersRestore();

  private:
    // Players 1 (manager "Pat Boss", password "boss") and 2 ("Lee Player", password "lee").
    void addTwoPlayers();
    void setPassword(qint32 id, const QString& password);
    void lastPlayer(const QString& first, const QString& last);
    // Runs the start-up on the fixture's pool; true when it opened the pick sheet.
    bool runStartUp();

    // Members are destroyed in reverse order of declaration, so the pool goes before the fixture
    // and the fixture before this directory. That is the order cleanup() uses too; keep it when
    // adding members.
    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<PoolFixture> m_fx;
    // Kept after runStartUp() returns so that a test can ask who is logged in.
    std::unique_ptr<Pool> m_pool;
    QStringList m_opened;  // the other windows start-up opened: "rules", "pick sheet 5"
    qint16 m_pickWeek = 0;
};

// Qt Test calls this before each test function and each data row. The fixture gets teams, weeks
// and rules but no players, which is what the first-run tests depend on; the others add theirs
// with addTwoPlayers().
void TstStartUp::init() {
    m_config = std::make_unique<QTemporaryDir>();
    // Must be set before a setting is read or written, so that the tests work on this directory
    // and not on the settings of the user who runs them.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
    m_fx = std::make_unique<PoolFixture>();
    m_fx->addTeams(4);
    m_fx->addSeasonWeeks();
    m_fx->setRules();
    // One test object serves the whole run, so names noted by an earlier test would otherwise
    // still be in the list.
    m_opened.clear();
}

// The pool was opened on the fixture's folder and has to let go of it before the fixture is
// removed. The directory goes last, once the environment no longer points to it. Resetting an
// empty pointer does nothing, so tests that never made m_pool need no special case.
void TstStartUp::cleanup() {
    m_pool.reset();
    m_fx.reset();
    qunsetenv("XDG_CONFIG_HOME");
    m_config.reset();
}

void TstStartUp::addTwoPlayers() {
    m_fx->addPlayer(1, QStringLiteral("Pat"), QStringLiteral("Boss"), true);
    m_fx->addPlayer(2, QStringLiteral("Lee"), QStringLiteral("Player"));
    setPassword(1, QStringLiteral("boss"));
    setPassword(2, QStringLiteral("lee"));
}

// The column takes the hash, not the plain text. The player's row must exist already: an UPDATE
// for an unknown id changes no row.
void TstStartUp::setPassword(qint32 id, const QString& password) {
    m_fx->exec(QStringLiteral("UPDATE Player SET Password = ? WHERE PlayerId = ?"),
               {HashPassword(password), id});
}

// Sets the two names from which the login preselects a player; "Lee" and "Player" bring up the
// entry "Player,Lee". A failing QVERIFY returns from this helper only: the test is marked as
// failed, but its body carries on.
void TstStartUp::lastPlayer(const QString& first, const QString& last) {
    QVERIFY(WriteSetting(QStringLiteral("user"), QStringLiteral("FirstName"), first));
    QVERIFY(WriteSetting(QStringLiteral("user"), QStringLiteral("LastName"), last));
}

// Opens a new Pool on the fixture's folder, so the rows and settings a test needs have to be
// written before this call. It blocks until the handlers have closed the dialogs.
bool TstStartUp::runStartUp() {
    m_pool = std::make_unique<Pool>();
    m_pool->Open(m_fx->folder());
    StartUpWindows windows;
    windows.rules = [this](QWidget*, Pool&) { m_opened << QStringLiteral("rules"); };
    windows.yearWinner = [this](QWidget*, Pool&) { m_opened << QStringLiteral("year winner"); };
    windows.pickSheet = [this](Pool&, qint16 weekId) {
        // The week becomes part of the noted text, so one comparison checks both that the sheet
        // was opened and for which week: week 1 gives "pick sheet 1".
        m_opened << QStringLiteral("pick sheet %1").arg(weekId);
    };
    return StartUpSequence(*m_pool, windows);
}

// With no row in Player, start-up goes to the registration dialog and no login is shown. The first
// player has to be a manager, so the box is ticked and cannot be changed.
void TstStartUp::firstRunRegistersManagerThenRules() {
    ScriptedPrompts prompts;
    UiTest::ModalDriver driver;
    // The handler runs while runStartUp() is blocked in the dialog. A failing check inside it
    // leaves the lambda only, skipping the remaining typing and clicks.
    driver.When<FPlayer>(QStringLiteral("FPlayer"), [](FPlayer* w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Player Information"));
        auto* manager = Find<QCheckBox>(w, QStringLiteral("chkManager"));
        QVERIFY(manager->isChecked());
        QVERIFY(!manager->isEnabled());
        QCOMPARE(w->focusWidget(), Find(w, QStringLiteral("txtFirstName")));
        UiTest::Type(Find(w, QStringLiteral("txtFirstName")), QStringLiteral("Pat"));
        UiTest::Type(Find(w, QStringLiteral("txtLastName")), QStringLiteral("Boss"));
        UiTest::Type(Find(w, QStringLiteral("txtPassword")), QStringLiteral("boss"));
        // Differs from the first box in letter case alone and must still count as the same
        // password.
        UiTest::Type(Find(w, QStringLiteral("txtVerPwd")), QStringLiteral("BOSS"));
        UiTest::Screenshot(w, QStringLiteral("player-first"));
        UiTest::Click(Find(w, QStringLiteral("cmdOK")));
    });
    // Once he is stored he is told that the default master password is in force.
    prompts.expect(QStringLiteral("The master password of this pool is the default, \"WOMBAT\""));
    QVERIFY(runStartUp());
    // Names the handlers whose window never came up. Without this check a dialog that failed to
    // open would go unnoticed, because the checks inside its handler would simply not run.
    QVERIFY2(driver.missed().isEmpty(), qPrintable(driver.missed().join(u',')));
    VERIFY_PROMPTS(prompts);
    // The list keeps the order of opening: the rules come before the pick sheet.
    QCOMPARE(m_opened, (QStringList{QStringLiteral("rules"), QStringLiteral("pick sheet 1")}));
    QCOMPARE(m_fx->scalar(QStringLiteral("SELECT FirstName FROM Player WHERE PlayerId = 1")),
             QVariant(QStringLiteral("Pat")));
    // Tested against 0 and not against 1, since true may be stored as another number;
    // masterPassword() writes -1 for it.
    QVERIFY(m_fx->scalar(QStringLiteral("SELECT Manager FROM Player WHERE PlayerId = 1")).toInt() !=
            0);
    QCOMPARE(m_pool->Player->PlayerId(), 1);
    // Registering also makes him the remembered last player, the one the next login would
    // preselect.
    QCOMPARE(ReadSetting(QStringLiteral("FirstName")), QStringLiteral("Pat"));
    QCOMPARE(ReadSetting(QStringLiteral("LastName")), QStringLiteral("Boss"));
}

// Cancel has to end the whole start-up: false is returned, no further window opens and the Player
// table stays empty.
void TstStartUp::cancelledRegistrationStoresNobody() {
    ScriptedPrompts prompts;
    UiTest::ModalDriver driver;
    driver.When<FPlayer>(QStringLiteral("FPlayer"),
                         [](FPlayer* w) { UiTest::Click(Find(w, QStringLiteral("cmdCancel"))); });
    QVERIFY(!runStartUp());
    QVERIFY(driver.missed().isEmpty());
    VERIFY_PROMPTS(prompts);
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(m_fx->scalar(QStringLiteral("SELECT count(*) FROM Player")).toInt(), 0);
}

void TstStartUp::wrongPasswordEmptiesBoxAndKeepsFocus() {
    addTwoPlayers();
    lastPlayer(QStringLiteral("Lee"), QStringLiteral("Player"));
    ScriptedPrompts prompts;
    // Expected once, for the first of the two attempts; the second one succeeds without a message.
    prompts.expect(QStringLiteral("Invalid Password. Try Again."));
    UiTest::ModalDriver driver;
    // Capturing by reference works because the handler runs inside runStartUp(), while prompts is
    // still alive.
    driver.When<FLogin>(QStringLiteral("FLogin"), [&](FLogin* w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("GAV Login"));
        auto* combo = Find<QComboBox>(w, QStringLiteral("cboPlayerName"));
        auto* password = Find<QLineEdit>(w, QStringLiteral("txtPassword"));
        // The entries read last name, comma, first name, without a space.
        QCOMPARE(combo->currentText(), QStringLiteral("Player,Lee"));
        QCOMPARE(combo->count(), 2);
        // With a player preselected the cursor starts in the password box.
        QCOMPARE(w->focusWidget(), password);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(password->maxLength(), 10);
        UiTest::Type(password, QStringLiteral("wrong"));
        UiTest::Screenshot(w, QStringLiteral("login"));
        UiTest::Click(Find(w, QStringLiteral("btnOk")));
        // The message has been shown and answered by the time the click returns, so its text can
        // be checked while the login is still open.
        QCOMPARE(prompts.texts(), QStringList{QStringLiteral("Invalid Password. Try Again.")});
        QVERIFY(w->isVisible());
        QVERIFY(password->text().isEmpty());
        QCOMPARE(w->focusWidget(), password);
        UiTest::Type(password, QStringLiteral("LEE"));  // letter case does not matter
        UiTest::Click(Find(w, QStringLiteral("btnOk")));
    });
    QVERIFY(runStartUp());
    QVERIFY(driver.missed().isEmpty());
    VERIFY_PROMPTS(prompts);
    QCOMPARE(m_pool->Player->PlayerId(), 2);
    QCOMPARE(m_opened, QStringList{QStringLiteral("pick sheet 1")});
}

// Both rows log in player 2 with the same text and differ in the manager flag alone, so the flag
// decides the result.
void TstStartUp::masterPassword_data() {
    QTest::addColumn<int>("playerId");
    QTest::addColumn<bool>("manager");
    QTest::newRow("refused for a player") << 2 << false;
    QTest::newRow("accepted for a manager") << 2 << true;
}

void TstStartUp::masterPassword() {
    QFETCH(int, playerId);
    QFETCH(bool, manager);
    addTwoPlayers();
    // addTwoPlayers() makes player 2 an ordinary player; this row of the table needs him as a
    // manager.
    if (manager)
        m_fx->exec(QStringLiteral("UPDATE Player SET Manager = -1 WHERE PlayerId = ?"), {playerId});
    lastPlayer(QStringLiteral("Lee"), QStringLiteral("Player"));
    ScriptedPrompts prompts;
    if (!manager)
        prompts.expect(QStringLiteral("Invalid Password. Try Again."));
    UiTest::ModalDriver driver;
    driver.When<FLogin>(QStringLiteral("FLogin"), [&](FLogin* w) {
        // The default master password is shown as "WOMBAT"; typed in small letters it must work as
        // well.
        UiTest::Type(Find(w, QStringLiteral("txtPassword")), QStringLiteral("wombat"));
        UiTest::Click(Find(w, QStringLiteral("btnOk")));
        // A refused password leaves the dialog open, and it has to be cancelled or runStartUp()
        // would not return. An accepted one has closed it already, so there is nothing left to
        // cancel.
        if (w->isVisible())
            UiTest::Click(Find(w, QStringLiteral("btnCancel")));
    });
    QCOMPARE(runStartUp(), manager);
    QVERIFY(driver.missed().isEmpty());
    VERIFY_PROMPTS(prompts);
    // Player stays null as long as nobody has logged in, so the pointer alone tells the two rows
    // apart.
    QCOMPARE(m_pool->Player != nullptr, manager);
}

// Two dialogs follow one another here, the login and the registration its button leads to. Both
// handlers are queued before the start because control does not come back to the test in between.
void TstStartUp::newPlayerCannotTickManager() {
    addTwoPlayers();
    ScriptedPrompts prompts;
    UiTest::ModalDriver driver;
    driver.When<FLogin>(QStringLiteral("FLogin"),
                        [](FLogin* w) { UiTest::Click(Find(w, QStringLiteral("btnNewPlayer"))); });
    driver.When<FPlayer>(QStringLiteral("FPlayer"), [](FPlayer* w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("New Player"));
        auto* manager = Find<QCheckBox>(w, QStringLiteral("chkManager"));
        QVERIFY(!manager->isEnabled());
        // Clicks the disabled box to show that the click has no effect, not just that the box
        // looks disabled.
        UiTest::Click(manager);
        QVERIFY(!manager->isChecked());
        UiTest::Type(Find(w, QStringLiteral("txtFirstName")), QStringLiteral("Sam"));
        UiTest::Type(Find(w, QStringLiteral("txtLastName")), QStringLiteral("Newman"));
        UiTest::Type(Find(w, QStringLiteral("txtPassword")), QStringLiteral("sam"));
        UiTest::Type(Find(w, QStringLiteral("txtVerPwd")), QStringLiteral("sam"));
        UiTest::Click(Find(w, QStringLiteral("chkQuickPick")));
        UiTest::Screenshot(w, QStringLiteral("player-new"));
        UiTest::Click(Find(w, QStringLiteral("cmdOK")));
    });
    QVERIFY(runStartUp());
    QVERIFY2(driver.missed().isEmpty(), qPrintable(driver.missed().join(u',')));
    VERIFY_PROMPTS(prompts);
    // He registered himself and is logged in as himself, not as a manager.
    QVERIFY(m_pool->Player);
    QCOMPARE(m_pool->Player->FirstName(), QStringLiteral("Sam"));
    QVERIFY(!m_pool->Player->Manager());
    QVERIFY(m_pool->Player->QuikPik());
    // Checks the stored row as well as the player in memory, since the two could differ.
    QCOMPARE(
        m_fx->scalar(QStringLiteral("SELECT Manager FROM Player WHERE FirstName = 'Sam'")).toInt(),
        0);
    // Unlike the first run, a later registration does not bring up the rules.
    QCOMPARE(m_opened, QStringList{QStringLiteral("pick sheet 1")});
}

// The remembered name matches neither player. The list then has no selection, index -1, and the
// cursor starts in the list and not in the password box.
void TstStartUp::deletedLastPlayerPreselectsNobody() {
    addTwoPlayers();
    lastPlayer(QStringLiteral("Gone"), QStringLiteral("Away"));
    ScriptedPrompts prompts;
    prompts.expect(QStringLiteral("Please select player."));
    UiTest::ModalDriver driver;
    driver.When<FLogin>(QStringLiteral("FLogin"), [](FLogin* w) {
        auto* combo = Find<QComboBox>(w, QStringLiteral("cboPlayerName"));
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(w->focusWidget(), combo);
        // This is a valid password, player 1's, but without a chosen player it must not log
        // anybody in.
        UiTest::Type(Find(w, QStringLiteral("txtPassword")), QStringLiteral("boss"));
        UiTest::Click(Find(w, QStringLiteral("btnOk")));
        QVERIFY(w->isVisible());
        UiTest::Click(Find(w, QStringLiteral("btnCancel")));
    });
    QVERIFY(!runStartUp());
    QVERIFY(driver.missed().isEmpty());
    VERIFY_PROMPTS(prompts);
}

// The refused attempt before the Cancel must leave nothing behind: no player is logged in and no
// window is opened, although a name was preselected.
void TstStartUp::cancelEndsWithoutPickSheet() {
    addTwoPlayers();
    lastPlayer(QStringLiteral("Pat"), QStringLiteral("Boss"));
    ScriptedPrompts prompts;
    prompts.expect(QStringLiteral("Invalid Password. Try Again."));
    UiTest::ModalDriver driver;
    driver.When<FLogin>(QStringLiteral("FLogin"), [](FLogin* w) {
        UiTest::Type(Find(w, QStringLiteral("txtPassword")), QStringLiteral("guess"));
        UiTest::Click(Find(w, QStringLiteral("btnOk")));
        UiTest::Click(Find(w, QStringLiteral("btnCancel")));
    });
    QVERIFY(!runStartUp());
    QVERIFY(driver.missed().isEmpty());
    VERIFY_PROMPTS(prompts);
    QVERIFY(m_opened.isEmpty());
    QVERIFY(!m_pool->Player);
}

// In the other tests the weeks keep the status the fixture gave them and the sheet of week 1
// opens. With weeks 1 to 21 all at status 4, the start-up goes to week 21 and shows the year's
// winner before it.
void TstStartUp::yearWinnersBeforeTheLastWeek() {
    addTwoPlayers();
    for (qint16 w = 1; w <= 21; ++w)
        m_fx->setWeekStatus(w, 4);
    // Enters player 2 in the year sheet of week 21, the last of the weeks changed above.
    m_fx->exec(QStringLiteral("INSERT INTO YearSheet (WeekId, PlayerId) VALUES (21, 2)"));
    lastPlayer(QStringLiteral("Lee"), QStringLiteral("Player"));
    ScriptedPrompts prompts;
    UiTest::ModalDriver driver;
    driver.When<FLogin>(QStringLiteral("FLogin"), [](FLogin* w) {
        UiTest::Type(Find(w, QStringLiteral("txtPassword")), QStringLiteral("lee"));
        UiTest::Click(Find(w, QStringLiteral("btnOk")));
    });
    QVERIFY(runStartUp());
    QVERIFY(driver.missed().isEmpty());
    VERIFY_PROMPTS(prompts);
    QCOMPARE(m_opened,
             (QStringList{QStringLiteral("year winner"), QStringLiteral("pick sheet 21")}));
}

// The game rows follow from the league's size, as two teams make a game: 32 teams give 16 rows,
// the 30 of 1996 give 15.
void TstStartUp::folderWithoutPoolOffersNewPool_data() {
    QTest::addColumn<Prompts::Answer>("answer");
    QTest::addColumn<Prompts::Answer>("season");  // the choice of today's league or 1996
    QTest::addColumn<int>("games");               // game rows of the new pool (0: no pool)
    QTest::newRow("Yes, today's league") << Prompts::Answer::Yes << Prompts::Answer::Yes << 16;
    QTest::newRow("Yes, the 1996 season") << Prompts::Answer::Yes << Prompts::Answer::No << 15;
    QTest::newRow("Yes, then Cancel ends the program")
        << Prompts::Answer::Yes << Prompts::Answer::Cancel << 0;
    // None stands for a second question that is not asked, so the test expects no prompt for it.
    QTest::newRow("No ends the program") << Prompts::Answer::No << Prompts::Answer::None << 0;
}

void TstStartUp::folderWithoutPoolOffersNewPool() {
    QFETCH(Prompts::Answer, answer);
    QFETCH(Prompts::Answer, season);
    QFETCH(int, games);
    // filePath() only builds the name; the folder does not exist at this point.
    const QString folder = m_config->filePath(QStringLiteral("new pool"));
    ScriptedPrompts prompts;
    prompts.expect(QStringLiteral("There is no pool database"), answer);
    if (season != Prompts::Answer::None)
        prompts.expect(NewSeason::kBundledChoice, season);
    Pool pool;
    // True is expected exactly when a pool was made; declining either question gives false.
    QCOMPARE(OpenPoolAtStart(pool, folder), games != 0);
    VERIFY_PROMPTS(prompts);
    // Looks at the disk too: a question answered with No or Cancel must not leave a database file
    // behind.
    QCOMPARE(QFileInfo::exists(folder + QStringLiteral("/GAV.MDB")), games != 0);
    if (games != 0) {
        // The lists checked below are read after Load(); opening the pool comes first.
        pool.Load();
        QCOMPARE(pool.WeekList.count(), 21);
        QCOMPARE(pool.PlayerList.count(), 0);
        QCOMPARE(pool.Shape.GameRows, games);
        QCOMPARE(pool.TeamList.count(), games == 16 ? 32 : 30);
    }
}

void TstStartUp::damagedPoolOffersRestore_data() {
    QTest::addColumn<Prompts::Answer>("answer");
    QTest::newRow("Yes restores a backup and goes on") << Prompts::Answer::Yes;
    QTest::newRow("No ends the program") << Prompts::Answer::No;
}

// Takes a copy of the good database, overwrites the original and then lets the start-up find the
// damage.
void TstStartUp::damagedPoolOffersRestore() {
    QFETCH(Prompts::Answer, answer);
    addTwoPlayers();
    const QString backup = m_config->filePath(QStringLiteral("gavbak.mdb"));
    // Has to come before the overwriting. QFile::copy() fails if the target exists, which it
    // cannot here because the directory is new for each row.
    QVERIFY(QFile::copy(m_fx->path(), backup));
    // The fixture's own connection is closed before the file is changed underneath it.
    m_fx->db().Close();
    QFile file(m_fx->path());
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // fill() keeps the length, so the file has its old size but not one of its old bytes, unless
    // that byte was a Z.
    bytes.fill('Z');
    // Reading has moved the position to the end. Without going back, the Z bytes would be appended
    // and the good contents would stay in front of them.
    file.seek(0);
    file.write(bytes);
    // Closing flushes the bytes to the disk before the pool is opened on the file.
    file.close();

    ScriptedPrompts prompts;
    prompts.expect(QStringLiteral("Database has been corrupted.  Attempting to repair database."));
    prompts.expect(QStringLiteral("Could not repair database.  Do you wish to restore?"), answer);
    // Only the Yes row gets as far as choosing a file, and the scripted choice is the copy made
    // above.
    if (answer == Prompts::Answer::Yes)
        prompts.expectFile(backup);
    Pool pool;
    QCOMPARE(OpenPoolAtStart(pool, m_fx->folder()), answer == Prompts::Answer::Yes);
    VERIFY_PROMPTS(prompts);
    if (answer == Prompts::Answer::Yes) {
        pool.Load();
        // The damaged file holds no readable rows, so finding both players shows that the backup
        // was put in its place.
        QCOMPARE(pool.PlayerList.count(), 2);
    }
}

// Supplies main() with the application object that the dialogs need. The moc include after it is
// required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TstStartUp)
#include "tst_startup.moc"
