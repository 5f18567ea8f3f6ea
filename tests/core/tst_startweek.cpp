/*
 * Checks which week the program opens with and how a user gets in at the start. StartWeekId opens
 * the last finished week until the player has seen its results, kept in WeekResultsViewed, and the
 * following week after that. The login tests run LoginOrRegister without windows: callbacks in
 * StartUpForms play the user on the form objects, with registration and rules on a pool without
 * players and the login otherwise. Each test has its own database fixture and settings folder,
 * made in init and removed in cleanup.
 */
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/Login.h"
#include "app/PlayerForm.h"
#include "app/Settings.h"
#include "app/StartWeek.h"
#include "model/Password.h"
#include "model/Pool.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"

using Field = CPlayerForm::Field;

class TstStartWeek : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_config;
    // The value from before the test, put back in cleanup. A variable that was not set reads as
    // empty.
    QByteArray m_oldConfigHome;
    std::unique_ptr<PoolFixture> m_fx;
    std::unique_ptr<Pool> m_pool;

    // Also used to play a second start of the program: the old Pool is destroyed and the players
    // are read again. Pointers into the former pool are invalid afterwards.
    void openPool() {
        m_pool = std::make_unique<Pool>();
        m_fx->openPool(*m_pool);
        m_pool->PlayerList.Fetch(m_pool->Database);
    }
    int viewed(qint32 id) {
        return m_fx
            ->scalar(QStringLiteral("SELECT WeekResultsViewed FROM Player WHERE PlayerId = ?"),
                     {id})
            .toInt();
    }
    int playerCount() {
        return m_fx->scalar(QStringLiteral("SELECT COUNT(*) FROM Player")).toInt();
    }
    // The password column holds a hash, so the text goes through HashPassword; written as typed,
    // it would not match at the login.
    void addPlayerWithPassword(qint32 id, const QString& first, const QString& last,
                               const QString& password) {
        m_fx->addPlayer(id, first, last);
        m_fx->exec(QStringLiteral("UPDATE Player SET Password = ? WHERE PlayerId = ?"),
                   {HashPassword(password), id});
    }

  private Q_SLOTS:
    void init();
    void cleanup();

    void startWeekId_data();
    void startWeekId();
    void startWeekIdOfPool();
    void startWeekIdWithoutPlayerRow();
    void startWeekIdEngineError();
    void savingPlayerShowsResultsAgain();

    void firstStartRegistersManager();
    void firstStartCancelled();
    void firstRegistrationsAtOnce();
    void loginPath_data();
    void loginPath();
};

// QtTest calls this before every test and every data row. The variable sends the settings file to
// a temporary folder, so the names that a test stores do not reach the user's own settings.
void TstStartWeek::init() {
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    m_oldConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
    m_fx = std::make_unique<PoolFixture>();
    m_fx->addSeasonWeeks();
}

// The pool goes before the fixture whose database it uses. The folder is removed last, when the
// variable no longer points to it.
void TstStartWeek::cleanup() {
    m_pool.reset();
    m_fx.reset();
    // Setting the variable to an empty text is not the same as removing it, so an empty old value
    // leads to removal.
    if (m_oldConfigHome.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
    m_config.reset();
}

// The highest week with status 4 counts as the last finished one. If the stored week is lower,
// that week opens and is stored; otherwise the next one opens, up to week 21, and the stored value
// stays.
void TstStartWeek::startWeekId_data() {
    QTest::addColumn<QList<int>>("finished");    // weeks with status 4
    QTest::addColumn<QList<int>>("correcting");  // weeks with status 3
    QTest::addColumn<int>("stored");             // his WeekResultsViewed
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("storedAfter");
    QTest::addColumn<int>("nextStart");  // the start after this one

    const QList<int> upTo9{1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("no finished week") << QList<int>() << QList<int>() << 0 << 1 << 0 << 1;
    QTest::newRow("no finished week, one being corrected")
        << QList<int>() << QList<int>{5} << 0 << 1 << 0 << 1;
    QTest::newRow("last finished 9, seen") << upTo9 << QList<int>{10} << 9 << 10 << 9 << 10;
    // 7 is below 9, so week 9 opens and 9 is stored; the start after that finds 9 seen and opens
    // week 10.
    QTest::newRow("last finished 9, stored 7") << upTo9 << QList<int>() << 7 << 9 << 9 << 10;
    QTest::newRow("last finished 9, never shown") << upTo9 << QList<int>() << 0 << 9 << 9 << 10;
    // A stored 12 is not lowered to 9: week 10 opens at both starts.
    QTest::newRow("last finished 9, stored later week")
        << upTo9 << QList<int>() << 12 << 10 << 12 << 10;
    QTest::newRow("gaps: the highest finished week counts")
        << QList<int>{5, 9} << QList<int>{7} << 5 << 9 << 9 << 10;
    // The week after 21 would be 22, so the limit keeps the start at 21.
    QTest::newRow("last finished 21, seen")
        << QList<int>{20, 21} << QList<int>() << 21 << 21 << 21 << 21;
    QTest::newRow("last finished 21, stored 20")
        << QList<int>{20, 21} << QList<int>() << 20 << 21 << 21 << 21;
}

void TstStartWeek::startWeekId() {
    QFETCH(QList<int>, finished);
    QFETCH(QList<int>, correcting);
    QFETCH(int, stored);
    QFETCH(int, expected);
    QFETCH(int, storedAfter);
    QFETCH(int, nextStart);

    for (int w : finished)
        m_fx->setWeekStatus(static_cast<qint16>(w), 4);
    for (int w : correcting)
        m_fx->setWeekStatus(static_cast<qint16>(w), 3);
    m_fx->addPlayer(23, QStringLiteral("Joe"), QStringLiteral("Plain"));
    m_fx->addPlayer(24, QStringLiteral("Ann"), QStringLiteral("Other"));
    m_fx->exec(QStringLiteral("UPDATE Player SET WeekResultsViewed = ? WHERE PlayerId = 23"),
               {stored});
    ScriptedPrompts p;
    // The last argument is the highest week that may be opened. The cast gives both sides the same
    // type, as QCOMPARE requires.
    QCOMPARE(int(StartWeekId(m_fx->db(), 23, 21)), expected);
    QCOMPARE(viewed(23), storedAfter);
    QCOMPARE(viewed(24), 0);  // only his row
    // The second call works on what the first one stored, like the player's next start.
    QCOMPARE(int(StartWeekId(m_fx->db(), 23, 21)), nextStart);
    VERIFY_PROMPTS(p);
    QCOMPARE(m_fx->db().TransactionDepth(), 0);
}

void TstStartWeek::startWeekIdOfPool() {
    m_fx->setRules();
    m_fx->setWeekStatus(5, 4);
    m_fx->addPlayer(23, QStringLiteral("Joe"), QStringLiteral("Plain"));
    m_pool = std::make_unique<Pool>();
    m_fx->openPool(*m_pool);
    ScriptedPrompts p;
    m_pool->Load();
    // The overload that takes a pool gets no player id, so the current player has to be set before
    // the call.
    m_pool->Player = m_pool->PlayerList.ItemById(23);
    QCOMPARE(int(StartWeekId(*m_pool)), 5);
    QCOMPARE(int(StartWeekId(*m_pool)), 6);
    VERIFY_PROMPTS(p);
}

void TstStartWeek::startWeekIdWithoutPlayerRow() {
    // The player was deleted by another copy meanwhile: the week still opens, and no nameless
    // player row is made.
    m_fx->setWeekStatus(9, 4);
    ScriptedPrompts p;
    // Without a row nothing counts as seen, so the finished week 9 opens and not week 10.
    QCOMPARE(int(StartWeekId(m_fx->db(), 999, 21)), 9);
    VERIFY_PROMPTS(p);
    QCOMPARE(playerCount(), 0);
}

void TstStartWeek::startWeekIdEngineError() {
    m_fx->setWeekStatus(9, 4);
    m_fx->addPlayer(23, QStringLiteral("Joe"), QStringLiteral("Plain"));
    m_fx->refuseWrites(QStringLiteral("UPDATE"), QStringLiteral("Player"));
    ScriptedPrompts p;
    p.expect(m_fx->refusal());
    // Zero is not a week, so the caller can tell the error from a week to open. The value seen
    // must stay at 0 and the transaction must be closed.
    QCOMPARE(int(StartWeekId(m_fx->db(), 23, 21)), 0);
    VERIFY_PROMPTS(p);
    QCOMPARE(viewed(23), 0);
    QCOMPARE(m_fx->db().TransactionDepth(), 0);
}

void TstStartWeek::savingPlayerShowsResultsAgain() {
    // Saving a player's details resets what he has seen: his next start shows the last results.
    m_fx->setWeekStatus(9, 4);
    m_fx->addPlayer(23, QStringLiteral("Joe"), QStringLiteral("Plain"));
    openPool();
    ScriptedPrompts p;
    QCOMPARE(int(StartWeekId(m_pool->Database, 23, 21)), 9);
    QCOMPARE(int(StartWeekId(m_pool->Database, 23, 21)), 10);
    m_pool->Player = m_pool->PlayerList.ItemById(23);
    CPlayerForm form(*m_pool);
    form.m_Player = m_pool->Player;
    form.Display();
    // A change that has nothing to do with weeks is enough: after the save the start goes back
    // from week 10 to week 9.
    form.SetText(Field::PhoneExt, QStringLiteral("12"));
    QVERIFY(form.Ok());
    QVERIFY(form.Saved());
    QCOMPARE(int(StartWeekId(m_pool->Database, 23, 21)), 9);
    VERIFY_PROMPTS(p);
}

void TstStartWeek::firstStartRegistersManager() {
    openPool();
    QVERIFY(IsNewPool(*m_pool));
    ScriptedPrompts p;
    int loginShown = 0;
    int rulesShown = 0;
    // Starts at -1 so that a rules callback that never ran differs from one that found no players.
    int playersAtRules = -1;
    StartUpForms forms;
    forms.login = [&](CLogin&) { ++loginShown; };
    // QVERIFY and QCOMPARE inside a callback leave only the callback when they fail. The test is
    // marked as failed, but LoginOrRegister carries on.
    forms.player = [&](CPlayerForm& f) {
        QCOMPARE(f.m_Player->PlayerId(), 1);
        QVERIFY(f.fields().Manager);
        QVERIFY(!f.ManagerEnabled());  // set and fixed
        QVERIFY(f.TextEnabled());
        f.SetText(Field::FirstName, QStringLiteral("Pat"));
        f.SetText(Field::LastName, QStringLiteral("One"));
        f.SetText(Field::Password, QStringLiteral("start"));
        f.SetText(Field::VerPwd, QStringLiteral("start"));
        // Tries to clear the fixed manager mark; the checks after the registration show that it
        // had no effect.
        f.SetManager(false);
        QVERIFY(f.Ok());
        QVERIFY(f.Saved());
        // Once he is stored he is told that the default master password is in force.
        p.expect(QStringLiteral("The master password of this pool is the default, \"WOMBAT\""));
    };
    forms.rules = [&](Pool& pool) {
        ++rulesShown;
        playersAtRules = playerCount();
        QVERIFY(pool.Player && pool.Player->Manager());
    };
    QVERIFY(LoginOrRegister(*m_pool, forms));
    VERIFY_PROMPTS(p);
    QCOMPARE(loginShown, 0);
    QCOMPARE(rulesShown, 1);
    QCOMPARE(playersAtRules, 1);  // the rules come after he is stored
    QCOMPARE(m_pool->Player->PlayerId(), 1);
    QVERIFY(m_pool->Player->Manager());
    // True is stored as -1 in this column.
    QCOMPARE(m_fx->scalar(QStringLiteral("SELECT Manager FROM Player WHERE PlayerId = 1")).toInt(),
             -1);
    QCOMPARE(m_pool->PlayerList.count(), 1);
    // The names are kept in the settings so that the next start can preselect this player.
    QCOMPARE(ReadSetting(QStringLiteral("FirstName")), QStringLiteral("Pat"));
    QCOMPARE(ReadSetting(QStringLiteral("LastName")), QStringLiteral("One"));

    // The next start logs him in, preselected, as a manager.
    openPool();
    QVERIFY(!IsNewPool(*m_pool));
    forms.player = [&](CPlayerForm&) { QFAIL("no registration on a pool with players"); };
    forms.login = [&](CLogin& login) {
        ++loginShown;
        QCOMPARE(login.SelectedPlayerId(), 1);
        // The password was set as "start": letter case does not matter at the login.
        QVERIFY(login.Ok(login.SelectedPlayerId(), QStringLiteral("START")).done());
    };
    QVERIFY(LoginOrRegister(*m_pool, forms));
    QCOMPARE(loginShown, 1);
    // Still 1, as the rules callback from the first start is in place and was not called again.
    QCOMPARE(rulesShown, 1);
    QVERIFY(m_pool->Player->Manager());
}

void TstStartWeek::firstRegistrationsAtOnce() {
    // Two copies start on the new pool at once; both offer the first registration.
    openPool();
    Pool other;
    m_fx->openPool(other);
    other.PlayerList.Fetch(other.Database);
    QVERIFY(IsNewPool(*m_pool));
    QVERIFY(IsNewPool(other));
    // The first name serves as the password too, so the stored hash tells which of the two
    // registrations went through.
    const auto fill = [](CPlayerForm& f, const QString& first) {
        f.SetText(Field::FirstName, first);
        f.SetText(Field::Password, first);
        f.SetText(Field::VerPwd, first);
    };
    ScriptedPrompts p;
    StartUpForms forms;
    // The whole registration of the other copy runs inside this callback, so player 1 is stored
    // between the opening of this window and its OK. The expectations are queued in the order in
    // which the messages appear.
    forms.player = [&](CPlayerForm& f) {
        // While this window is open, the other copy registers its user first.
        StartUpForms otherForms;
        otherForms.player = [&](CPlayerForm& g) {
            fill(g, QStringLiteral("Bob"));
            QVERIFY(g.Ok());
            QVERIFY(g.Saved());
            p.expect(QStringLiteral("the default, \"WOMBAT\""));  // told to Bob, who is in
        };
        QVERIFY(RegisterFirstPlayer(other, otherForms));
        fill(f, QStringLiteral("Ann"));
        p.expect(QStringLiteral("Someone else has registered as the first player"));
        QVERIFY(!f.Ok());
        // What Ann typed is still in the window after the failed OK, so closing it asks once more,
        // and No drops it.
        p.expect(QStringLiteral("Data has changed"), Prompts::Answer::No);
        QVERIFY(f.QueryClose());
    };
    // False because nobody is logged in on this copy: Ann was not stored and did not become Bob.
    QVERIFY(!LoginOrRegister(*m_pool, forms));
    VERIFY_PROMPTS(p);
    QVERIFY(!m_pool->Player);
    QCOMPARE(playerCount(), 1);
    QCOMPARE(m_fx->scalar(QStringLiteral("SELECT FirstName FROM Player WHERE PlayerId = 1")),
             QVariant(QStringLiteral("Bob")));
    // Matches Bob's password in capitals, so Ann's attempt did not overwrite his row.
    QVERIFY(CheckPassword(QStringLiteral("BOB"),
                          m_fx->scalar(QStringLiteral("SELECT Password FROM Player")).toString()));
    QCOMPARE(other.Player->FirstName(), QStringLiteral("Bob"));
    // The mark for the first registration must be gone once the player is stored.
    QVERIFY(!other.Player->FirstOfPool());
}

void TstStartWeek::firstStartCancelled() {
    openPool();
    ScriptedPrompts p;
    bool rulesShown = false;
    StartUpForms forms;
    forms.player = [&](CPlayerForm& f) {
        f.SetText(Field::FirstName, QStringLiteral("Pat"));
        p.expect(QStringLiteral("Data has changed"), Prompts::Answer::No);
        QVERIFY(f.QueryClose());  // closed without saving
    };
    forms.rules = [&](Pool&) { rulesShown = true; };
    QVERIFY(!LoginOrRegister(*m_pool, forms));
    VERIFY_PROMPTS(p);
    // Closing without a save ends the start: no rules window, no current player, no row and no
    // settings file with a name in it.
    QVERIFY(!rulesShown);
    QVERIFY(!m_pool->Player);
    QCOMPARE(m_pool->PlayerList.count(), 0);
    QCOMPARE(playerCount(), 0);
    QVERIFY(!QFileInfo::exists(SettingsFilePath()));
}

// The words of a script are played in order. The login callback acts on "ok", "wrong" and "new",
// the player callback looks for "register", and "cancel" does nothing, which leaves the window
// without a login.
void TstStartWeek::loginPath_data() {
    QTest::addColumn<QString>("script");  // what the user does in the login and player windows
    QTest::addColumn<bool>("goOn");
    QTest::addColumn<int>("player");  // logged-in player afterwards (0: nobody, -1: a new one)

    QTest::newRow("login") << "ok" << true << 23;
    QTest::newRow("login cancelled") << "cancel" << false << 0;
    QTest::newRow("failed OK, then cancel") << "wrong cancel" << false << 0;
    QTest::newRow("failed OK, then OK") << "wrong ok" << true << 23;
    QTest::newRow("new player registers") << "new register" << true << -1;
    QTest::newRow("new player, registration cancelled") << "new cancel" << false << 0;
}

void TstStartWeek::loginPath() {
    QFETCH(QString, script);
    QFETCH(bool, goOn);
    QFETCH(int, player);

    addPlayerWithPassword(23, QStringLiteral("Joe"), QStringLiteral("Plain"), QStringLiteral("pw"));
    openPool();
    const QStringList steps = script.split(QLatin1Char(' '));
    ScriptedPrompts p;
    StartUpForms forms;
    forms.login = [&](CLogin& login) {
        for (const QString& step : steps) {
            if (step == QLatin1String("ok"))
                login.Ok(23, QStringLiteral("pw"));
            if (step == QLatin1String("wrong")) {
                p.expect(QStringLiteral("Invalid Password. Try Again."));
                login.Ok(23, QStringLiteral("px"));
            }
            // Asks for the player window, which LoginOrRegister then shows through forms.player.
            if (step == QLatin1String("new"))
                login.ChooseNewPlayer();
        }
    };
    bool registered = false;
    forms.player = [&](CPlayerForm& f) {
        QVERIFY(f.NewPlayer);
        QVERIFY(!f.ManagerEnabled());
        QCOMPARE(f.Caption(), QStringLiteral("New Player"));
        // Returning without a save is how a cancelled registration looks to LoginOrRegister, which
        // must then return false.
        if (!steps.contains(QStringLiteral("register")))
            return;
        f.SetText(Field::FirstName, QStringLiteral("Ann"));
        f.SetText(Field::LastName, QStringLiteral("New"));
        QVERIFY(f.Ok());
        QVERIFY(f.Saved());
        registered = true;
    };
    forms.rules = [&](Pool&) { QFAIL("no rules window on a pool with players"); };
    QCOMPARE(LoginOrRegister(*m_pool, forms), goOn);
    VERIFY_PROMPTS(p);
    if (player == 0) {
        QVERIFY(!m_pool->Player);
    } else if (player > 0) {
        QCOMPARE(m_pool->Player->PlayerId(), player);
    } else {
        // Set at the very end of the callback, so this fails if the callback was never called or
        // stopped at one of its own checks.
        QVERIFY(registered);
        QCOMPARE(m_pool->Player->FirstName(), QStringLiteral("Ann"));
        QVERIFY(!m_pool->Player->Manager());
        QCOMPARE(playerCount(), 2);
    }
}

QTEST_GUILESS_MAIN(TstStartWeek)
#include "tst_startweek.moc"
