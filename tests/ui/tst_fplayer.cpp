/*
 * Drives the modal player window as a user would and checks both what it shows and what ends up in
 * the Player table. Around each test a temporary pool with two players is built and taken down
 * again. A test logs in, scripts the prompts it expects, registers a handler for the window and
 * only then opens it. That order is needed because the opening call returns only when the window
 * is closed, so the handler has to do the typing, the checks inside the window and the closing.
 * Afterwards the returned result, the prompts and the database are checked.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "model/Password.h"
#include "model/Pool.h"
#include "support/ModalDriver.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"
#include "support/UiTest.h"
#include "ui/FPlayer.h"
#include "ui/ShellEntries.h"

using UiTest::Find;
using Answer = Prompts::Answer;

// The player window as the pick sheet opens it: its checks and messages, the limits of its boxes,
// adding several players, and the question when it closes with unsaved changes.
class TstFPlayer : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each test function and also around each data row,
    // so no row sees the players another one stored.
    void init();
    void cleanup();
    void boxesTakeTheirLimits();
    void firstNameRequired();
    void passwordsMustAgree();
    void duplicateNameRefused_data();
    void duplicateNameRefused();
    void addAnotherPlayerClearsFields();
    void closeQuestion_data();
    void closeQuestion();
    void otherPlayerOnlyShownToPlayers();

  private:
    // Logs in player id of the fixture (1: manager "Pat Boss", 2: "Lee Player").
    void openAs(qint32 id);
    // Counts in the database and not in the pool's list, so it shows what was really stored. The
    // fixture starts with 2.
    int playerCount() {
        return m_fx->scalar(QStringLiteral("SELECT count(*) FROM Player")).toInt();
    }
    static void fill(FPlayer* w, const QString& first, const QString& last,
                     const QString& password = QString(), const QString& verify = QString());

    // Members are destroyed in reverse order, so the pool goes before the fixture whose folder it
    // opened, and the configuration folder goes last. cleanup() keeps the same order.
    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<PoolFixture> m_fx;
    std::unique_ptr<Pool> m_pool;
};

void TstFPlayer::init() {
    m_config = std::make_unique<QTemporaryDir>();
    // Points the user's configuration folder at an empty temporary one before a pool or window
    // exists, so the tests neither read nor change the settings of whoever runs them.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
    m_fx = std::make_unique<PoolFixture>();
    m_fx->setRules();
    m_fx->addPlayer(1, QStringLiteral("Pat"), QStringLiteral("Boss"), true);
    m_fx->addPlayer(2, QStringLiteral("Lee"), QStringLiteral("Player"));
}

void TstFPlayer::cleanup() {
    // The pool has the fixture's file open, so it is released before the fixture. The variable is
    // unset before the folder it names is removed.
    m_pool.reset();
    m_fx.reset();
    qunsetenv("XDG_CONFIG_HOME");
    m_config.reset();
}

// Builds a new Pool on the fixture's folder. The player is looked up after Load() because he comes
// from the loaded list, and the tests hand that same list's objects to the window.
void TstFPlayer::openAs(qint32 id) {
    m_pool = std::make_unique<Pool>();
    m_pool->Open(m_fx->folder());
    m_pool->Load();
    m_pool->Player = m_pool->PlayerList.ItemById(id);
    QVERIFY(m_pool->Player);
}

// Retypes all four boxes, also those given as empty text. Leaving out the passwords therefore
// empties both boxes, and they agree.
void TstFPlayer::fill(FPlayer* w, const QString& first, const QString& last,
                      const QString& password, const QString& verify) {
    UiTest::Retype(Find<QLineEdit>(w, QStringLiteral("txtFirstName")), first);
    UiTest::Retype(Find<QLineEdit>(w, QStringLiteral("txtLastName")), last);
    UiTest::Retype(Find<QLineEdit>(w, QStringLiteral("txtPassword")), password);
    UiTest::Retype(Find<QLineEdit>(w, QStringLiteral("txtVerPwd")), verify);
}

void TstFPlayer::boxesTakeTheirLimits() {
    openAs(1);
    ScriptedPrompts prompts;
    UiTest::ModalDriver driver;
    driver.When<FPlayer>(QStringLiteral("FPlayer"), [](FPlayer* w) {
        const std::pair<const char*, int> limits[] = {{"txtFirstName", 20}, {"txtLastName", 20},
                                                      {"txtPassword", 10},  {"txtVerPwd", 10},
                                                      {"txtPhoneExt", 15},  {"txtEmail", 30}};
        for (const auto& [name, limit] : limits) {
            auto* box = Find<QLineEdit>(w, QString::fromLatin1(name));
            // 40 characters are more than the largest limit, 30, so each box must cut the text:
            // txtPhoneExt keeps 15 of them and txtEmail 30.
            UiTest::Type(box, QString(40, QLatin1Char('x')));
            QCOMPARE(box->text().size(), limit);
        }
        QCOMPARE(Find<QLineEdit>(w, QStringLiteral("txtPassword"))->echoMode(),
                 QLineEdit::Password);
        QCOMPARE(Find<QLineEdit>(w, QStringLiteral("txtVerPwd"))->echoMode(), QLineEdit::Password);
        // The form state holds what the boxes show.
        QCOMPARE(w->form().fields().Email.size(), 30);
        // The tab order runs down the boxes, then the check boxes and buttons.
        const auto nextTab = [w](const char* name) {
            QWidget* next = Find(w, QString::fromLatin1(name))->nextInFocusChain();
            while (!(next->focusPolicy() & Qt::TabFocus))
                next = next->nextInFocusChain();
            return next->objectName();
        };
        QCOMPARE(nextTab("txtFirstName"), QStringLiteral("txtLastName"));
        QCOMPARE(nextTab("txtVerPwd"), QStringLiteral("txtPhoneExt"));
        QCOMPARE(nextTab("txtEmail"), QStringLiteral("chkManager"));
        QCOMPARE(nextTab("chkQuickPick"), QStringLiteral("cmdOK"));
        // The boxes hold typed text by now. Leaving through done() is expected to ask nothing, as
        // the script of prompts is empty.
        w->done(QDialog::Rejected);
    });
    // A null player opens the window for a new one. The call blocks until the handler above has
    // closed the window.
    ShowPlayerWindow(nullptr, *m_pool, nullptr);
    QVERIFY(driver.missed().isEmpty());
    VERIFY_PROMPTS(prompts);
}

// OK is refused with a message and the window stays open with the cursor in the empty box. The
// last name typed before still counts as a change, so Cancel then asks whether to save.
void TstFPlayer::firstNameRequired() {
    openAs(1);
    ScriptedPrompts prompts;
    prompts.expect(QStringLiteral("First name required"));
    prompts.expect(QStringLiteral("Data has changed.  Do you wish to save?"), Answer::No);
    UiTest::ModalDriver driver;
    driver.When<FPlayer>(QStringLiteral("FPlayer"), [](FPlayer* w) {
        fill(w, QString(), QStringLiteral("Nofirst"));
        UiTest::Click(Find(w, QStringLiteral("cmdOK")));
        QVERIFY(w->isVisible());
        QCOMPARE(w->focusWidget(), Find(w, QStringLiteral("txtFirstName")));
        UiTest::Click(Find(w, QStringLiteral("cmdCancel")));
    });
    QVERIFY(!ShowPlayerWindow(nullptr, *m_pool, nullptr).saved);
    QVERIFY(driver.missed().isEmpty());
    VERIFY_PROMPTS(prompts);
    // Still the two players of the fixture: neither the refused OK nor the No stored anything.
    QCOMPARE(playerCount(), 2);
}

// The first pair, "secret" and "secrat", is refused: both password boxes are emptied while the
// name stays. The second pair differs only in letter case and is stored, after which the window
// asks about another player.
void TstFPlayer::passwordsMustAgree() {
    openAs(1);
    ScriptedPrompts prompts;
    prompts.expect(QStringLiteral("Password not the same. Please enter password again"));
    prompts.expect(QStringLiteral("Add Another Player?"), Answer::No);
    UiTest::ModalDriver driver;
    driver.When<FPlayer>(QStringLiteral("FPlayer"), [](FPlayer* w) {
        fill(w, QStringLiteral("Kim"), QStringLiteral("Typo"), QStringLiteral("secret"),
             QStringLiteral("secrat"));
        UiTest::Click(Find(w, QStringLiteral("cmdOK")));
        auto* password = Find<QLineEdit>(w, QStringLiteral("txtPassword"));
        QVERIFY(password->text().isEmpty());
        QVERIFY(Find<QLineEdit>(w, QStringLiteral("txtVerPwd"))->text().isEmpty());
        QCOMPARE(w->focusWidget(), password);
        QCOMPARE(Find<QLineEdit>(w, QStringLiteral("txtFirstName"))->text(), QStringLiteral("Kim"));
        // Letter case does not matter.
        UiTest::Type(password, QStringLiteral("secret"));
        UiTest::Type(Find(w, QStringLiteral("txtVerPwd")), QStringLiteral("SECRET"));
        UiTest::Click(Find(w, QStringLiteral("cmdOK")));
    });
    QVERIFY(ShowPlayerWindow(nullptr, *m_pool, nullptr).saved);
    QVERIFY(driver.missed().isEmpty());
    VERIFY_PROMPTS(prompts);
    const QString hash =
        m_fx->scalar(QStringLiteral("SELECT Password FROM Player WHERE FirstName = 'Kim'"))
            .toString();
    // The column holds a hash, so the password is checked through CheckPassword(). A third
    // spelling, "Secret", shows that letter case does not matter when checking the stored one
    // either.
    QVERIFY(CheckPassword(QStringLiteral("Secret"), hash));
}

void TstFPlayer::duplicateNameRefused_data() {
    QTest::addColumn<bool>("newPlayer");
    QTest::newRow("new player") << true;
    QTest::newRow("existing player renamed") << false;  // to the name of another
}

// Tries to give a player the name of player 2, "Lee Player", once for a new player and once by
// renaming player 1. Both must be refused by the same message.
void TstFPlayer::duplicateNameRefused() {
    QFETCH(bool, newPlayer);
    openAs(1);
    ScriptedPrompts prompts;
    prompts.expect(
        QStringLiteral("Player with this name already exists. Please enter different name."));
    prompts.expect(QStringLiteral("Data has changed.  Do you wish to save?"), Answer::No);
    UiTest::ModalDriver driver;
    driver.When<FPlayer>(QStringLiteral("FPlayer"), [](FPlayer* w) {
        // Another player's name, in another letter case and with blanks around it.
        UiTest::Retype(Find<QLineEdit>(w, QStringLiteral("txtFirstName")), QStringLiteral(" lee"));
        UiTest::Retype(Find<QLineEdit>(w, QStringLiteral("txtLastName")),
                       QStringLiteral("PLAYER "));
        UiTest::Click(Find(w, QStringLiteral("cmdOK")));
        QVERIFY(w->isVisible());
        // After this refusal the cursor goes to the last name, not to the first name as when that
        // one is missing.
        QCOMPARE(w->focusWidget(), Find(w, QStringLiteral("txtLastName")));
        UiTest::Click(Find(w, QStringLiteral("cmdCancel")));
    });
    const PlayerWindowResult result =
        ShowPlayerWindow(nullptr, *m_pool, newPlayer ? nullptr : m_pool->PlayerList.ItemById(1));
    QVERIFY(driver.missed().isEmpty());
    VERIFY_PROMPTS(prompts);
    QVERIFY(!result.saved);
    QCOMPARE(playerCount(), 2);
    // The refused rename must leave the row of player 1 as it was; the count alone would not show
    // a changed name.
    QCOMPARE(m_fx->scalar(QStringLiteral("SELECT FirstName FROM Player WHERE PlayerId = 1")),
             QVariant(QStringLiteral("Pat")));
}

// Stores two players in one opening of the window. Yes to the first question empties the boxes for
// the next player, and No to the second closes the window: 2 + 2 = 4 rows.
void TstFPlayer::addAnotherPlayerClearsFields() {
    openAs(1);
    ScriptedPrompts prompts;
    prompts.expect(QStringLiteral("Add Another Player?"), Answer::Yes);
    prompts.expect(QStringLiteral("Add Another Player?"), Answer::No);
    UiTest::ModalDriver driver;
    driver.When<FPlayer>(QStringLiteral("FPlayer"), [](FPlayer* w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("New Player"));
        auto* manager = Find<QCheckBox>(w, QStringLiteral("chkManager"));
        QVERIFY(manager->isEnabled());  // a manager adding players may make managers
        fill(w, QStringLiteral("Bartholomew Q."), QStringLiteral("Finch"), QStringLiteral("bird"),
             QStringLiteral("bird"));
        UiTest::Retype(Find<QLineEdit>(w, QStringLiteral("txtPhoneExt")), QStringLiteral("x4711"));
        UiTest::Retype(Find<QLineEdit>(w, QStringLiteral("txtEmail")),
                       QStringLiteral("bart.finch@example.com"));
        UiTest::Click(manager);
        UiTest::Screenshot(w, QStringLiteral("player"));
        UiTest::Click(Find(w, QStringLiteral("cmdOK")));
        QVERIFY(w->isVisible());
        for (const char* name :
             {"txtFirstName", "txtLastName", "txtPassword", "txtVerPwd", "txtPhoneExt", "txtEmail"})
            QVERIFY2(Find<QLineEdit>(w, QString::fromLatin1(name))->text().isEmpty(), name);
        QVERIFY(!manager->isChecked());
        QVERIFY(!Find<QCheckBox>(w, QStringLiteral("chkQuickPick"))->isChecked());
        QCOMPARE(w->focusWidget(), Find(w, QStringLiteral("txtFirstName")));
        fill(w, QStringLiteral("Second"), QStringLiteral("Added"), QStringLiteral("two"),
             QStringLiteral("two"));
        UiTest::Click(Find(w, QStringLiteral("cmdOK")));
    });
    const PlayerWindowResult result = ShowPlayerWindow(nullptr, *m_pool, nullptr);
    QVERIFY(driver.missed().isEmpty());
    VERIFY_PROMPTS(prompts);
    QVERIFY(result.saved);
    QVERIFY(result.playersAdded);
    QCOMPARE(playerCount(), 4);
    QVERIFY(m_fx->scalar(QStringLiteral("SELECT Manager FROM Player WHERE LastName = 'Finch'"))
                .toInt() != 0);
    // The manager box was ticked for the first player only. A 0 here shows that the tick was not
    // carried over to the second one.
    QCOMPARE(
        m_fx->scalar(QStringLiteral("SELECT Manager FROM Player WHERE LastName = 'Added'")).toInt(),
        0);
    // With several players added, the result points to the last one.
    QCOMPARE(result.player->LastName(), QStringLiteral("Added"));
}

void TstFPlayer::closeQuestion_data() {
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("stored");
    QTest::newRow("Yes saves and closes") << Answer::Yes << true;
    QTest::newRow("No drops the changes") << Answer::No << false;
    QTest::newRow("Cancel keeps the window open") << Answer::Cancel << false;
}

// Changes the phone extension of the logged-in player and leaves with Cancel, so the window asks
// about saving. The row gives the answer, and "stored" says whether the change must be in the
// database afterwards.
void TstFPlayer::closeQuestion() {
    QFETCH(Answer, answer);
    QFETCH(bool, stored);
    openAs(2);
    ScriptedPrompts prompts;
    prompts.expect(QStringLiteral("Data has changed.  Do you wish to save?"), answer);
    // Cancel brings the user back to the window, so the handler closes it a second time with
    // Escape. The question then comes again, and No lets the window go.
    if (answer == Answer::Cancel)
        prompts.expect(QStringLiteral("Data has changed.  Do you wish to save?"), Answer::No);
    UiTest::ModalDriver driver;
    driver.When<FPlayer>(QStringLiteral("FPlayer"), [answer](FPlayer* w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Player Information"));
        // His own details: the password boxes start empty and keep the password when left so.
        QVERIFY(Find<QLineEdit>(w, QStringLiteral("txtPassword"))->text().isEmpty());
        UiTest::Retype(Find<QLineEdit>(w, QStringLiteral("txtPhoneExt")), QStringLiteral("555"));
        UiTest::Click(Find(w, QStringLiteral("cmdCancel")));
        if (answer == Answer::Cancel) {
            QVERIFY(w->isVisible());
            QCOMPARE(Find<QLineEdit>(w, QStringLiteral("txtPhoneExt"))->text(),
                     QStringLiteral("555"));
            QTest::keyClick(w, Qt::Key_Escape);  // Escape asks the same question
        }
    });
    const PlayerWindowResult result = ShowPlayerWindow(nullptr, *m_pool, m_pool->Player);
    QVERIFY(driver.missed().isEmpty());
    VERIFY_PROMPTS(prompts);
    QVERIFY(!result.saved);  // closed without OK, even when the question stored him
    // The flag is also set when an existing player is stored through the question, not just for
    // new ones. A caller looking only at "saved" would miss that change.
    QCOMPARE(result.playersAdded, stored);
    QCOMPARE(m_fx->scalar(QStringLiteral("SELECT PhoneExt FROM Player WHERE PlayerId = 2")),
             QVariant(stored ? QStringLiteral("555") : QString()));
}

// Player 2 is no manager and opens the manager's record. He may look at it, but each box and OK
// are disabled, which leaves Cancel as the way out.
void TstFPlayer::otherPlayerOnlyShownToPlayers() {
    openAs(2);
    ScriptedPrompts prompts;
    UiTest::ModalDriver driver;
    driver.When<FPlayer>(QStringLiteral("FPlayer"), [](FPlayer* w) {
        QCOMPARE(Find<QLineEdit>(w, QStringLiteral("txtFirstName"))->text(), QStringLiteral("Pat"));
        for (const char* name : {"txtFirstName", "txtLastName", "txtPassword", "txtVerPwd",
                                 "txtPhoneExt", "txtEmail", "chkQuickPick", "cmdOK", "chkManager"})
            QVERIFY2(!Find(w, QString::fromLatin1(name))->isEnabled(), name);
        // The tick shows that the disabled box holds the flag of the player shown, who is a
        // manager, and not that of the player logged in.
        QVERIFY(Find<QCheckBox>(w, QStringLiteral("chkManager"))->isChecked());
        // Nothing was changed, so Cancel must close without a question; the empty script checks
        // that.
        UiTest::Click(Find(w, QStringLiteral("cmdCancel")));
    });
    QVERIFY(!ShowPlayerWindow(nullptr, *m_pool, m_pool->PlayerList.ItemById(1)).saved);
    QVERIFY(driver.missed().isEmpty());
    VERIFY_PROMPTS(prompts);
}

QTEST_MAIN(TstFPlayer)
#include "tst_fplayer.moc"
