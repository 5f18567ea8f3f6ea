/*
 * Tests logging in to a pool, preselecting the last player, and the pool's master password. Before
 * each test row init() builds a fresh database in m_fx, points the settings at an empty directory
 * and loads m_pool. A test then drives CLogin or MasterPassword on that pool and compares the
 * Outcome, the player set in m_pool, the settings and the stored rows. Expected messages are given
 * to ScriptedPrompts before the call that shows them and verified afterwards. A test that changes
 * player rows directly must call openPool() again, because the player list is read when the pool
 * is opened.
 */
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/Login.h"
#include "app/Settings.h"
#include "model/Password.h"
#include "model/Pool.h"
#include "support/Ended.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"

namespace {

// The same text answers a wrong password, an unknown id and a player with no stored password.
const QString kInvalid = QStringLiteral("Invalid Password. Try Again.");
// Shown for id 0. login() also uses this text to tell which kind of outcome to expect: "input"
// here, "refused" for kInvalid.
const QString kSelect = QStringLiteral("Please select player.");

// The players of every case: id, first, last, manager flag in the file, password (null: none).
struct PlayerRow {
    qint32 id;
    const char* first;
    const char* last;
    bool manager;
    const char* password;
};
// Tests name these ids and passwords literally, so a change here must be carried through. Ids 40
// and 41 must stay free for lastPlayerId(). The rows are not in name order, which lets
// playerNamesSorted() see that sorting took place.
const PlayerRow kPlayers[] = {
    {1, "Pat", "One", false, "first1"},     // the pool's first player, flag clear in the file
    {17, "Mia", "Boss", true, "Boss"},      // a manager
    {23, "Joe", "Plain", false, "plain"},   // an ordinary player
    {31, "Sam", "Nopass", false, nullptr},  // no password stored
    {45, "Max", "Nopass", true, nullptr},   // a manager without a password of his own
};

// True when text has the shape of the reversible scrambled form: hexadecimal pairs, a blank
// standing for a leading zero.
bool LooksScrambled(const QString& text) {
    // The second character of a pair may not be blank, and the length must be even: " A3F" matches
    // as " A" and "3F", while "A3F" does not. An empty text fails because at least one pair is
    // required.
    static const QRegularExpression pairs(QStringLiteral("^([ 0-9A-F][0-9A-F])+$"));
    return pairs.match(text).hasMatch();
}

}  // namespace

// Qt Test runs initTestCase() once, then init(), the test and cleanup() for every data row, so
// changes to the pool or the settings do not reach the next row.
class TstLogin : public QObject {
    Q_OBJECT

    QHash<QString, QString> m_hashes;  // password -> hash, made once
    std::unique_ptr<QTemporaryDir> m_config;
    // XDG_CONFIG_HOME as it was before init() replaced it; cleanup() puts it back.
    QByteArray m_oldConfigHome;
    // Must outlive m_pool, which is opened on this fixture's database.
    std::unique_ptr<PoolFixture> m_fx;
    std::unique_ptr<Pool> m_pool;

    // Replaces the pool, dropping the logged-in player and the loaded list, and reads the players
    // anew. A CLogin made on the previous pool must not be used after this call.
    void openPool() {
        m_pool = std::make_unique<Pool>();
        m_fx->openPool(*m_pool);
        m_pool->PlayerList.Fetch(m_pool->Database);
    }
    // A successful login also writes the player's names to the settings. A failed QVERIFY returns
    // from this helper alone, so the calling test carries on.
    void loginAs(qint32 id, const QString& password) {
        CLogin login(*m_pool);
        login.LoadPlayerNames();
        QVERIFY(login.Ok(id, password).done());
    }

  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void login_data();
    void login();
    void retriesWithoutLimit();
    void newPlayer();
    void playerNamesSorted();
    void lastPlayerId_data();
    void lastPlayerId();
    void deletedLastPlayerPreselectsNobody();
    void masterPasswordDefaultStoredHashed();
    void masterPasswordHashMissing_data();
    void masterPasswordHashMissing();
    void changeMasterPassword_data();
    void changeMasterPassword();
    void masterPasswordOfOtherPool();
};

// Done once so that init(), which runs before every row, can store a ready hash instead of
// computing one. Players with a null password get no entry.
void TstLogin::initTestCase() {
    for (const PlayerRow& p : kPlayers)
        if (p.password)
            m_hashes.insert(QString::fromLatin1(p.password),
                            HashPassword(QString::fromLatin1(p.password)));
}

void TstLogin::init() {
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    m_oldConfigHome = qgetenv("XDG_CONFIG_HOME");
    // Must come before anything reads or writes settings: the tests then see just the names they
    // wrote themselves, and the user's own settings stay out of it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
    m_fx = std::make_unique<PoolFixture>();
    for (const PlayerRow& p : kPlayers) {
        m_fx->addPlayer(p.id, QString::fromLatin1(p.first), QString::fromLatin1(p.last), p.manager);
        // Without a password the column stays as addPlayer() left it, which gives the "no stored
        // password" cases.
        if (p.password)
            m_fx->exec(QStringLiteral("UPDATE Player SET Password = ? WHERE PlayerId = ?"),
                       {m_hashes.value(QString::fromLatin1(p.password)), p.id});
    }
    // Comes last, so that the loaded player list includes the passwords stored above.
    openPool();
}

// Takes things down in reverse: the pool before the database it is opened on, and the environment
// before the directory it points to.
void TstLogin::cleanup() {
    m_pool.reset();
    m_fx.reset();
    // qgetenv() gives an empty array for an unset variable, so an empty old value is restored by
    // unsetting.
    if (m_oldConfigHome.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
    m_config.reset();
}

void TstLogin::login_data() {
    QTest::addColumn<int>("playerId");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");  // empty: logged in
    QTest::addColumn<bool>("managerAfter");

    QTest::newRow("own password as stored") << 23 << "plain"
                                            << "" << false;
    // Case is ignored when a password is checked: "PlAiN" fits the hash made from "plain".
    QTest::newRow("own password in another case") << 23 << "PlAiN"
                                                  << "" << false;
    // The hash was made from "Boss", so case has to be folded when hashing too, not just when
    // checking.
    QTest::newRow("mixed-case password typed lower") << 17 << "boss"
                                                     << "" << true;
    QTest::newRow("wrong password") << 23 << "plane" << kInvalid << false;
    QTest::newRow("empty password") << 23 << "" << kInvalid << false;
    // Player 17 has a password of his own; the master password works beside it, not merely in
    // place of a missing one.
    QTest::newRow("master password lets a manager in") << 17 << "wombat"
                                                       << "" << true;
    QTest::newRow("master password refused for a player") << 23 << "WOMBAT" << kInvalid << false;
    QTest::newRow("manager without own password, master") << 45 << "Wombat"
                                                          << "" << true;
    // A missing password is not an empty one: typing nothing must not match it.
    QTest::newRow("no stored password, empty typed") << 31 << "" << kInvalid << false;
    // The manager flag is clear in the file, yet true is expected after login: id 1 alone makes
    // him a manager.
    QTest::newRow("player 1 is a manager after login") << 1 << "FIRST1"
                                                       << "" << true;
    QTest::newRow("player 1, wrong password") << 1 << "first2" << kInvalid << false;
    QTest::newRow("unknown player") << 999 << "plain" << kInvalid << false;
    // Id 0 means no selection and gets its own message, whatever was typed.
    QTest::newRow("nobody selected") << 0 << "plain" << kSelect << false;
}

void TstLogin::login() {
    QFETCH(int, playerId);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(bool, managerAfter);

    ScriptedPrompts p;
    if (!message.isEmpty())
        p.expect(message);
    CLogin login(*m_pool);
    login.LoadPlayerNames();
    const Outcome result = login.Ok(playerId, typed);
    VERIFY_PROMPTS(p);

    if (message.isEmpty()) {
        QVERIFY(result.done());
        QVERIFY(login.LoggedIn());
        QVERIFY(!login.NewPlayer());
        QVERIFY(m_pool->Player);
        QCOMPARE(m_pool->Player->PlayerId(), playerId);
        QCOMPARE(m_pool->Player->Manager(), managerAfter);
        // Compares pointers: the logged-in player is the very object in PlayerList, not a copy, so
        // a change made through one is seen through the other.
        QCOMPARE(m_pool->Player.get(), m_pool->PlayerList.ItemById(playerId).get());
        // The names stored here are what LastPlayerId() later looks up to preselect the player.
        QCOMPARE(ReadSetting(QStringLiteral("FirstName")), m_pool->Player->FirstName());
        QCOMPARE(ReadSetting(QStringLiteral("LastName")), m_pool->Player->LastName());
    } else {
        // The window puts the cursor in the player list or empties the password box by this;
        // the web page answers 400 or 401 and counts a wrong password.
        QCOMPARE(Ended(result),
                 message == kSelect ? QStringLiteral("input") : QStringLiteral("refused"));
        QCOMPARE(result.message(), message);
        QVERIFY(result.told());
        QVERIFY(!login.LoggedIn());
        QVERIFY(!m_pool->Player);
        // The settings directory starts empty, so a file here could only come from the failed
        // login.
        QVERIFY(!QFileInfo::exists(SettingsFilePath()));
    }
}

// One CLogin takes five wrong tries, "guess0" to "guess4", and must still accept the right
// password on the sixth.
void TstLogin::retriesWithoutLimit() {
    ScriptedPrompts p;
    CLogin login(*m_pool);
    login.LoadPlayerNames();
    for (int i = 0; i < 5; ++i) {
        p.expect(kInvalid);
        QCOMPARE(Ended(login.Ok(23, QStringLiteral("guess%1").arg(i))), QStringLiteral("refused"));
    }
    QVERIFY(login.Ok(23, QStringLiteral("PLAIN")).done());
    VERIFY_PROMPTS(p);
    QCOMPARE(m_pool->Player->PlayerId(), 23);
}

void TstLogin::newPlayer() {
    ScriptedPrompts p;
    CLogin login(*m_pool);
    login.LoadPlayerNames();
    login.ChooseNewPlayer();
    QVERIFY(login.LoggedIn());
    QVERIFY(login.NewPlayer());
    // LoggedIn() can therefore be true while m_pool->Player is null; code that relies on the
    // player must check NewPlayer() or the pointer.
    QVERIFY(!m_pool->Player);  // logged in only once the new player is stored
    VERIFY_PROMPTS(p);
}

void TstLogin::playerNamesSorted() {
    CLogin login(*m_pool);
    login.LoadPlayerNames();
    QStringList names;
    for (const ComboEntry& e : login.PlayerNames())
        names << e.text;
    // Sorted by last name, then first: the two Nopass players show the second key, Max (45) coming
    // before Sam (31).
    QCOMPARE(names, QStringList({"Boss,Mia", "Nopass,Max", "Nopass,Sam", "One,Pat", "Plain,Joe"}));
    // The entry carries the player's id, not his position in the list.
    QCOMPARE(login.PlayerNames().at(0).itemData, 17);
}

// An expected 0 means that nobody is preselected.
void TstLogin::lastPlayerId_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("expected");

    QTest::newRow("names as stored") << "Joe"
                                     << "Plain" << 23;
    // Unlike passwords, the stored names must match in case.
    QTest::newRow("first name in another case") << "joe"
                                                << "Plain" << 0;
    QTest::newRow("last name in another case") << "Joe"
                                               << "PLAIN" << 0;
    // Both names exist in the pool but belong to different players, 31 and 23, so they must match
    // in the same row.
    QTest::newRow("only the first name matches") << "Sam"
                                                 << "Plain" << 0;
    QTest::newRow("a player not in the pool") << "Gone"
                                              << "Away" << 0;
    // Null strings tell lastPlayerId() to write no settings at all.
    QTest::newRow("no settings file") << QString() << QString() << 0;
    QTest::newRow("same names twice: first by position") << "Max"
                                                         << "Twice" << 40;
}

void TstLogin::lastPlayerId() {
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(int, expected);

    m_fx->addPlayer(40, QStringLiteral("Max"), QStringLiteral("Twice"));
    m_fx->addPlayer(41, QStringLiteral("Max"), QStringLiteral("Twice"));
    // Players 40 and 41 were added after init() loaded the list, so it has to be read again.
    openPool();
    ScriptedPrompts p;
    if (!first.isNull()) {
        QVERIFY(WriteSetting(QStringLiteral("user"), QStringLiteral("FirstName"), first));
        QVERIFY(WriteSetting(QStringLiteral("user"), QStringLiteral("LastName"), last));
    }
    QCOMPARE(LastPlayerId(m_pool->PlayerList), expected);
    CLogin login(*m_pool);
    login.LoadPlayerNames();
    QCOMPARE(login.SelectedPlayerId(), expected);
    VERIFY_PROMPTS(p);
}

void TstLogin::deletedLastPlayerPreselectsNobody() {
    ScriptedPrompts p;
    loginAs(23, QStringLiteral("plain"));
    {
        // The inner block ends this login before openPool() replaces the pool it was made on.
        // Finding 23 preselected here shows that the later 0 comes from the deletion.
        CLogin again(*m_pool);
        again.LoadPlayerNames();
        QCOMPARE(again.SelectedPlayerId(), 23);
    }
    m_fx->exec(QStringLiteral("DELETE FROM Player WHERE PlayerId = 23"));
    openPool();
    CLogin login(*m_pool);
    login.LoadPlayerNames();
    QCOMPARE(login.SelectedPlayerId(), 0);
    p.expect(kSelect);
    QCOMPARE(Ended(login.Ok(login.SelectedPlayerId(), QStringLiteral("plain"))),
             QStringLiteral("input"));
    VERIFY_PROMPTS(p);
}

void TstLogin::masterPasswordDefaultStoredHashed() {
    // A new pool gets the default's hash when it is made, never the clear text.
    const QString name = MasterPassword::kSettingName;
    // Removes the row first, so that Install() has to create one.
    m_fx->exec(QStringLiteral("DELETE FROM PoolSetting WHERE Name = ?"), {name});
    MasterPassword::Install(m_pool->Database);
    ScriptedPrompts p;
    QVERIFY(MasterPassword::Check(m_pool->Database, QStringLiteral("wombat")));
    QVERIFY(!MasterPassword::Check(m_pool->Database, QStringLiteral("wombats")));

    const QString stored =
        m_fx->scalar(QStringLiteral("SELECT Value FROM PoolSetting WHERE Name = ?"), {name})
            .toString();
    QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(!stored.contains(QStringLiteral("wombat"), Qt::CaseInsensitive));
    QVERIFY(!LooksScrambled(stored));
    // The stored hash is kept: neither a check nor a second installation makes a new one.
    QVERIFY(MasterPassword::Check(m_pool->Database, QStringLiteral("WOMBAT")));
    MasterPassword::Install(m_pool->Database);
    // A newly made Argon2 hash has a new random salt and so a different text even for the same
    // password; equal texts show that the first one was kept.
    QCOMPARE(m_fx->scalar(QStringLiteral("SELECT Value FROM PoolSetting WHERE Name = ?"), {name})
                 .toString(),
             stored);
}

void TstLogin::masterPasswordHashMissing_data() {
    QTest::addColumn<QString>("tamper");  // run on the pool, with the setting's name bound

    QTest::newRow("row deleted") << "DELETE FROM PoolSetting WHERE Name = ?";
    QTest::newRow("hash emptied") << "UPDATE PoolSetting SET Value = '' WHERE Name = ?";
    QTest::newRow("hash set to Null") << "UPDATE PoolSetting SET Value = NULL WHERE Name = ?";
    // The right word, but not a hash: it must not be accepted by comparing it as plain text.
    QTest::newRow("clear text in its place")
        << "UPDATE PoolSetting SET Value = 'WOMBAT' WHERE Name = ?";
}

void TstLogin::masterPasswordHashMissing() {
    // Without its stored hash the pool has no master password: the default does not come back,
    // and nothing is stored in its place by a login.
    QFETCH(QString, tamper);
    const QString name = MasterPassword::kSettingName;
    m_fx->exec(tamper, {name});
    // Read after the tampering, so the comparison below shows whether the refused logins wrote
    // anything.
    const QVariant before =
        m_fx->scalar(QStringLiteral("SELECT Value FROM PoolSetting WHERE Name = ?"), {name});
    openPool();
    QVERIFY(MasterPassword::Missing(m_pool->Database));
    QVERIFY(!MasterPassword::Check(m_pool->Database, QStringLiteral("wombat")));
    // A missing hash does not count as the default password still being in force.
    QVERIFY(!MasterPassword::IsDefault(m_pool->Database));

    ScriptedPrompts p;
    CLogin login(*m_pool);
    login.LoadPlayerNames();
    // Managers 45 (no password of his own) and 17 try the default master password.
    p.expect(kInvalid);
    QCOMPARE(Ended(login.Ok(45, QStringLiteral("wombat"))), QStringLiteral("refused"));
    p.expect(kInvalid);
    QCOMPARE(Ended(login.Ok(17, QStringLiteral("WOMBAT"))), QStringLiteral("refused"));
    VERIFY_PROMPTS(p);
    QVERIFY(!m_pool->Player);
    QCOMPARE(m_fx->scalar(QStringLiteral("SELECT Value FROM PoolSetting WHERE Name = ?"), {name}),
             before);
    // A manager's own password still lets him in, and he can set a master password again.
    QVERIFY(login.Ok(17, QStringLiteral("boss")).done());
    p.expect(QStringLiteral("The master password has been changed."));
    // Needs the manager login just above: Change() is refused to a player who is not a manager.
    QVERIFY(MasterPassword::Change(*m_pool, QStringLiteral("emu"), QStringLiteral("emu")));
    VERIFY_PROMPTS(p);
    QVERIFY(!MasterPassword::Missing(m_pool->Database));
    QVERIFY(MasterPassword::Check(m_pool->Database, QStringLiteral("EMU")));
}

void TstLogin::changeMasterPassword_data() {
    QTest::addColumn<int>("loggedIn");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("verify");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("ended");  // what the window and gavctl master-password act on

    // The two entries may differ in case: "Kanga" and "KANGA" count as the same.
    QTest::newRow("manager changes it")
        << 17 << "Kanga"
        << "KANGA"
        << "The master password has been changed." << true << "done";
    QTest::newRow("player 1 changes it")
        << 1 << "roo"
        << "roo"
        << "The master password has been changed." << true << "done";
    // "refused" is for someone who may not do this at all; "input" is for entries that can be
    // corrected and tried again.
    QTest::newRow("a player may not")
        << 23 << "Kanga"
        << "Kanga"
        << "Only a pool manager can change the master password." << false << "refused";
    QTest::newRow("texts differ") << 17 << "Kanga"
                                  << "Kangu"
                                  << "Password not the same. Please enter password again" << false
                                  << "input";
    // The two empty texts are equal, so comparing them does not catch this case; emptiness needs
    // its own check.
    QTest::newRow("empty") << 17 << ""
                           << ""
                           << "The master password cannot be empty." << false << "input";
    // The limit includes 10: "Kangaroo10" has 8 + 2 characters and passes, "Kangaroo101" has 11
    // and does not.
    QTest::newRow("ten characters") << 17 << "Kangaroo10"
                                    << "kangaroo10"
                                    << "The master password has been changed." << true << "done";
    QTest::newRow("eleven characters: the login box could not take it")
        << 17 << "Kangaroo101"
        << "Kangaroo101"
        << "The master password may be at most 10 characters long." << false << "input";
}

void TstLogin::changeMasterPassword() {
    QFETCH(int, loggedIn);
    QFETCH(QString, newPassword);
    QFETCH(QString, verify);
    QFETCH(QString, message);
    QFETCH(bool, changed);
    QFETCH(QString, ended);

    ScriptedPrompts p;
    // Any id other than 17 and 1 gets player 23's password, so a data row for another player needs
    // a branch here.
    loginAs(loggedIn, QString::fromLatin1(loggedIn == 17  ? "boss"
                                          : loggedIn == 1 ? "first1"
                                                          : "plain"));
    p.expect(message);
    const Outcome change = MasterPassword::Change(*m_pool, newPassword, verify);
    QCOMPARE(change.done(), changed);
    VERIFY_PROMPTS(p);
    QCOMPARE(Ended(change), ended);
    if (change.refused())
        QCOMPARE(change.message(), message);

    // The master password now in force lets manager 17 in; the other one does not.
    const QString good = changed ? newPassword.toLower() : QStringLiteral("wombat");
    const QString bad = changed ? QStringLiteral("wombat") : newPassword.toLower();
    // A fresh pool makes the logins below depend on what was stored, not on what the old pool held
    // in memory.
    openPool();
    m_pool->Player.reset();
    CLogin login(*m_pool);
    login.LoadPlayerNames();
    // The rejected empty password leaves bad empty, and there is no other password to try.
    if (!bad.isEmpty()) {
        p.expect(kInvalid);
        QCOMPARE(Ended(login.Ok(45, bad)), QStringLiteral("refused"));
    }
    // Player 45 has no password of his own, so nothing but the master password can let him in.
    QVERIFY(login.Ok(45, good).done());
    VERIFY_PROMPTS(p);
    const QString stored =
        m_fx->scalar(QStringLiteral("SELECT Value FROM PoolSetting WHERE Name = ?"),
                     {MasterPassword::kSettingName})
            .toString();
    // Checked just after a change. In the rejected empty row contains() would be true for any
    // text, as every string contains the empty one.
    QVERIFY(!changed || !stored.contains(newPassword, Qt::CaseInsensitive));
}

void TstLogin::masterPasswordOfOtherPool() {
    // The master password belongs to its pool: changing it in one pool leaves another's default.
    ScriptedPrompts p;
    loginAs(17, QStringLiteral("boss"));
    // Part of the message is enough for a match; the full text is "The master password has been
    // changed."
    p.expect(QStringLiteral("has been changed"));
    QVERIFY(MasterPassword::Change(*m_pool, QStringLiteral("emu"), QStringLiteral("emu")));
    // A second fixture with its own database, alive beside m_fx, so both pools exist when the
    // passwords are compared.
    PoolFixture other;
    QVERIFY(MasterPassword::Check(other.db(), QStringLiteral("wombat")));
    QVERIFY(!MasterPassword::Check(other.db(), QStringLiteral("emu")));
    VERIFY_PROMPTS(p);
}

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstLogin)
#include "tst_login.moc"
