/*
 * Drives the player form without a window, along with the functions that add, delete and number
 * players, and checks both the stored rows and the pool in memory afterwards. Before each test
 * init() builds a database with players 1, 17 and 23 and loads a Pool from it; cleanup() takes
 * both down again. A typical test gets a form from form(), types with fill() or SetText(), and
 * calls Valid(), Ok() or SavePlayer(). Messages must be scripted in a ScriptedPrompts before the
 * call that shows them, and VERIFY_PROMPTS comes after it. Who is logged in is shared state in the
 * pool, set by form() or logIn(), and several tests change it between opening a form and pressing
 * OK.
 */
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <set>

#include "app/Login.h"
#include "app/PlayerForm.h"
#include "base/GavError.h"
#include "base/Random.h"
#include "model/Password.h"
#include "model/Pool.h"
#include "support/Ended.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"

using Field = CPlayerForm::Field;

namespace {

// Who runs the form, and on whom.
enum Mode { Register, Add, ModifySelf, ModifyOther, ModifyFirst };

// True for text made wholly of pairs, each a blank or hex digit followed by a hex digit. "4F A"
// matches as "4F" and " A"; "4FA" does not, having an odd length, nor does empty text, since at
// least one pair is needed.
bool LooksScrambled(const QString& text) {
    static const QRegularExpression pairs(QStringLiteral("^([ 0-9A-F][0-9A-F])+$"));
    return pairs.match(text).hasMatch();
}

}  // namespace

// init() builds all of this state anew for each test, except m_plainHash, which initTestCase()
// makes once for the whole run.
class TstPlayerForm : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_config;
    // XDG_CONFIG_HOME as it was before the test, put back by cleanup(). Empty stands for unset, so
    // a variable that was set to empty text comes back unset.
    QByteArray m_oldConfigHome;
    std::unique_ptr<PoolFixture> m_fx;
    // Works on the database that m_fx opened for it, so it has to go before m_fx does.
    std::unique_ptr<Pool> m_pool;
    // Hash of "plain", the password player 23 starts each test with. Comparing the stored text
    // with it tells a password left alone from one written anew.
    QString m_plainHash;

    // Replaces the pool and fetches the players again. Rows written straight through m_fx reach
    // PlayerList only this way. Call it before form() or logIn(), because both work on the pool of
    // the moment.
    void openPool() {
        m_pool = std::make_unique<Pool>();
        m_fx->openPool(*m_pool);
        m_pool->PlayerList.Fetch(m_pool->Database);
    }
    // Makes a listed player the one logged in, with no password asked; id 0 leaves nobody logged
    // in.
    void logIn(qint32 id) { m_pool->Player = id ? m_pool->PlayerList.ItemById(id) : nullptr; }
    // Reads one column of a player's row from the database, past the list in memory, so a test can
    // tell what was really saved. The column name is spliced into the SQL because a placeholder
    // can stand only for a value. Numbers come back as text too, which is why flags are compared
    // after toInt().
    QString stored(qint32 id, const char* column) {
        return m_fx
            ->scalar(QStringLiteral("SELECT %1 FROM Player WHERE PlayerId = ?")
                         .arg(QLatin1String(column)),
                     {id})
            .toString();
    }
    // Works for any table with a PlayerId column, so the delete tests can run it over all the
    // tables a player has rows in.
    int rows(const char* table, qint32 id) {
        return m_fx
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE PlayerId = ?")
                         .arg(QLatin1String(table)),
                     {id})
            .toInt();
    }
    // init() leaves three players, so 3 means that nothing was added.
    int playerCount() {
        return m_fx->scalar(QStringLiteral("SELECT COUNT(*) FROM Player")).toInt();
    }
    // A form for a mode: Register (nobody logged in), Add (manager 17), ModifySelf (player 23 on
    // himself), ModifyOther (player 23 on manager 17), ModifyFirst (manager 17 on player 1).
    std::unique_ptr<CPlayerForm> form(Mode mode) {
        auto f = std::make_unique<CPlayerForm>(*m_pool);
        switch (mode) {
            case Register:
                logIn(0);
                // Register and Add leave m_Player unset. A successful save fills it in, and tests
                // read the new player's id from there.
                f->NewPlayer = true;
                break;
            case Add:
                logIn(17);
                f->AddPlayer = true;
                break;
            case ModifySelf:
                logIn(23);
                f->m_Player = m_pool->PlayerList.ItemById(23);
                break;
            case ModifyOther:
                logIn(23);
                f->m_Player = m_pool->PlayerList.ItemById(17);
                break;
            case ModifyFirst:
                logIn(17);
                f->m_Player = m_pool->PlayerList.ItemById(1);
                break;
        }
        // Comes after the login, the flag and m_Player are set, so that the form is shown for the
        // finished setup. A test that wants somebody else to press OK calls logIn() after form().
        f->Display();
        return f;
    }
    // With ver left out the second password box repeats the first, so the two agree. Without any
    // password both boxes stay empty.
    static void fill(CPlayerForm& f, const QString& first, const QString& last,
                     const QString& pw = {}, const QString& ver = {}) {
        f.SetText(Field::FirstName, first);
        f.SetText(Field::LastName, last);
        f.SetText(Field::Password, pw);
        // isNull() and not isEmpty(): a parameter left out is a null string, while "" is empty but
        // not null. The row "one password box empty" passes "abc" and "", and that "" has to reach
        // the form instead of being replaced by "abc".
        f.SetText(Field::VerPwd, ver.isNull() ? pw : ver);
    }
    // Tells whether the login accepts this password, judged by the outcome of CLogin and not by
    // comparing hashes.
    bool canLogIn(qint32 id, const QString& password) {
        ScriptedPrompts p;
        // Allowed rather than expected, since the message comes only with a wrong password and the
        // helper is used for both cases.
        p.allow(QStringLiteral("Invalid Password"));
        CLogin login(*m_pool);
        return login.Ok(id, password).done();
    }

  private Q_SLOTS:
    // Qt Test finds these four kinds of slot by name. initTestCase() runs once before the first
    // test; init() and cleanup() run around each test function and, where there are data rows,
    // around each row.
    void initTestCase();
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the slot of the same name without the ending. The
    // names are the only link, so rename the two together.
    void valid_data();
    void valid();
    void whatMayBeEdited_data();
    void whatMayBeEdited();
    void registerNewPlayer();
    void registeringPlayerCannotMakeHimselfManager();
    void managerAddsManager();
    void existingPasswordBoxesStartEmpty();
    void storedPasswordNotReversible_data();
    void storedPasswordNotReversible();
    void newPlayerWithoutPassword();
    void refusedSave_data();
    void refusedSave();
    void failedSaveLeavesMemory();
    void okOutcome_data();
    void okOutcome();
    void addAnotherPlayer();
    void addPlayersLoop();
    void addPlayersRefusedForPlayer();
    void editingFlags();
    void overLongOrControlTextRefused_data();
    void overLongOrControlTextRefused();
    void longPasswordNotCutAtLogin();
    void queryClose_data();
    void queryClose();
    void newPlayerId();
    void playerIdsRunOut();
    void deletePlayer();
    void deletePlayerRolledBack();
    void deleteRefused_data();
    void deleteRefused();
    void confirmDelete_data();
    void confirmDelete();
    void removePlayerEntry_data();
    void removePlayerEntry();
};

void TstPlayerForm::initTestCase() {
    // Made once and not in init(), because a password hash is costly by design and init() runs
    // again for each data row.
    m_plainHash = HashPassword(QStringLiteral("plain"));
}

void TstPlayerForm::init() {
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    m_oldConfigHome = qgetenv("XDG_CONFIG_HOME");
    // Set before the fixture and the pool are made, so that whatever looks up the user's
    // configuration through this variable from here on finds the temporary directory and not the
    // real one.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
    m_fx = std::make_unique<PoolFixture>();
    // The last argument makes players 1 and 17 managers; 23 is an ordinary player. Tests rely on
    // these ids and on the count of three.
    m_fx->addPlayer(1, QStringLiteral("Pat"), QStringLiteral("One"), true);
    m_fx->addPlayer(17, QStringLiteral("Mia"), QStringLiteral("Boss"), true);
    m_fx->addPlayer(23, QStringLiteral("Joe"), QStringLiteral("Plain"));
    // Gives player 23 the values that later tests look for as untouched: the hash, 4711 and the
    // address. This has to come before openPool(), or the list in memory would hold the row
    // without them.
    m_fx->exec(QStringLiteral("UPDATE Player SET Password = ?, PhoneExt = '4711', Email = "
                              "'joe@example.org' WHERE PlayerId = 23"),
               {m_plainHash});
    openPool();
}

void TstPlayerForm::cleanup() {
    // The pool goes first because it uses the fixture's database. The temporary directory goes
    // last, once the variable no longer points to it.
    m_pool.reset();
    m_fx.reset();
    if (m_oldConfigHome.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
    m_config.reset();
}

// Each row types two names and two passwords into the form of one mode. Rows with several things
// wrong, or nearly wrong, pin down the order and the limits of the checks.
void TstPlayerForm::valid_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("pw");
    QTest::addColumn<QString>("ver");
    QTest::addColumn<QString>("message");  // empty: valid
    // The box that must have the focus afterwards. Accepted rows expect the first name box.
    QTest::addColumn<int>("focus");

    const QString first = QStringLiteral("First name required");
    const QString differ = QStringLiteral("Password not the same. Please enter password again");
    const QString exists =
        QStringLiteral("Player with this name already exists. Please enter different name.");

    QTest::newRow("empty first name") << int(Add) << ""
                                      << "Lee"
                                      << "a"
                                      << "a" << first << int(Field::FirstName);
    // Two faults at once, an empty first name and "a" against "b". Only the message about the name
    // is wanted, which fixes the order of these two checks.
    QTest::newRow("first name checked before passwords") << int(Add) << ""
                                                         << "Lee"
                                                         << "a"
                                                         << "b" << first << int(Field::FirstName);
    // Plain blanks alone are accepted, unlike the rows at the end of this table, where invisible
    // characters stand alone or among blanks.
    QTest::newRow("blank first name passes") << int(Add) << "   "
                                             << "Lee"
                                             << ""
                                             << ""
                                             << "" << int(Field::FirstName);
    QTest::newRow("passwords differ") << int(Add) << "Ann"
                                      << "Lee"
                                      << "abc"
                                      << "abd" << differ << int(Field::Password);
    // Case does not count in passwords, neither between the two boxes nor at the login, where
    // "dublin" opens what was registered as "Dublin".
    QTest::newRow("passwords differ in case only") << int(Add) << "Ann"
                                                   << "Lee"
                                                   << "abc"
                                                   << "ABC"
                                                   << "" << int(Field::FirstName);
    // An empty second box is a difference like any other; it is not read as "not filled in yet".
    QTest::newRow("one password box empty") << int(Register) << "Ann"
                                            << "Lee"
                                            << "abc"
                                            << "" << differ << int(Field::Password);
    // " joe " and "PLAIN " meet player 23, Joe Plain, only if blanks at the ends and case are both
    // ignored. For a name already taken the focus goes to the last name.
    QTest::newRow("name taken, other case and blanks") << int(Add) << " joe "
                                                       << "PLAIN "
                                                       << ""
                                                       << "" << exists << int(Field::LastName);
    QTest::newRow("name taken, registering") << int(Register) << "Joe"
                                             << "Plain"
                                             << "x"
                                             << "x" << exists << int(Field::LastName);
    // Names must differ as a whole; sharing the first name is no clash.
    QTest::newRow("same first name, other last name") << int(Register) << "Joe"
                                                      << "Plainer"
                                                      << "x"
                                                      << "x"
                                                      << "" << int(Field::FirstName);
    QTest::newRow("existing player takes another's name") << int(ModifySelf) << "Mia"
                                                          << "Boss"
                                                          << ""
                                                          << "" << exists << int(Field::LastName);
    // The search for a taken name has to leave out the player being edited. Otherwise nobody could
    // save his own form without changing his name.
    QTest::newRow("existing player keeps his name") << int(ModifySelf) << "Joe"
                                                    << "Plain"
                                                    << ""
                                                    << ""
                                                    << "" << int(Field::FirstName);
    QTest::newRow("existing player changes the case of his name") << int(ModifySelf) << "JOE"
                                                                  << "plain"
                                                                  << ""
                                                                  << ""
                                                                  << "" << int(Field::FirstName);
    QTest::newRow("manager gives a player another's name") << int(ModifyFirst) << " mia"
                                                           << "BOSS"
                                                           << ""
                                                           << "" << exists << int(Field::LastName);
    // "Mia Boss" with an empty last name reads the same as Mia with the last name Boss, player 17.
    // Comparing box by box would miss it.
    QTest::newRow("first and last name run together") << int(Add) << "Mia Boss"
                                                      << ""
                                                      << ""
                                                      << "" << exists << int(Field::LastName);

    // Look-alikes of "Joe Plain": invisible characters, fillers, compatibility forms, letters of
    // other scripts drawn the same.
    const std::pair<const char*, QString> lookAlikes[] = {
        {"zero width space", QStringLiteral("Jo\u200Be")},
        {"zero width non-joiner", QStringLiteral("J\u200Coe")},
        {"zero width joiner", QStringLiteral("Joe\u200D")},
        {"byte order mark", QStringLiteral("\uFEFFJoe")},
        {"soft hyphen", QStringLiteral("Jo\u00ADe")},
        {"word joiner", QStringLiteral("J\u2060oe")},
        {"Hangul filler", QStringLiteral("Joe\u3164")},
        {"Mongolian vowel separator", QStringLiteral("J\u180Eoe")},
        {"Cyrillic o", QStringLiteral("J\u043Ee")},
        {"Cyrillic capital J and e", QStringLiteral("\u0408o\u0435")},
        {"Greek omicron", QStringLiteral("J\u03BFe")},
        {"fullwidth letters", QStringLiteral("\uFF2A\uFF4F\uFF45")},
    };
    // Each of these first names goes with the last name Plain, so each row has to clash with
    // player 23. newRow() copies its tag, so the temporary text behind qPrintable() need last only
    // for this statement.
    for (const auto& [name, first] : lookAlikes)
        QTest::newRow(qPrintable(QStringLiteral("look-alike: ") + QLatin1String(name)))
            << int(Add) << first << "Plain"
            << ""
            << "" << exists << int(Field::LastName);
    QTest::newRow("look-alike last name: Cyrillic a") << int(Register) << "Joe"
                                                      << "Pl\u0430in"
                                                      << "x"
                                                      << "x" << exists << int(Field::LastName);
    // The same trick by changing a name instead of adding one: player 23 would become a double of
    // manager 17.
    QTest::newRow("look-alike by modify: Cyrillic a") << int(ModifySelf) << "Mi\u0430"
                                                      << "Boss"
                                                      << ""
                                                      << "" << exists << int(Field::LastName);
    // The counterpart to the look-alikes: letters of another script are no fault in themselves.
    // This name even holds the Cyrillic a used above, but as a whole it matches nobody in the
    // pool.
    QTest::newRow("Cyrillic name that is not a look-alike")
        << int(Add) << "\u0418\u0432\u0430\u043D"
        << "Plain"
        << ""
        << ""
        << "" << int(Field::FirstName);
    // The text is not empty, so the check for a missing first name lets it by; a check of its own
    // has to catch it.
    QTest::newRow("first name only invisible characters")
        << int(Add) << "\u200B\u3164\uFEFF"
        << "Lee"
        << ""
        << ""
        << "The first name may not be made only of invisible characters or blanks."
        << int(Field::FirstName);
    QTest::newRow("last name only a soft hyphen")
        << int(Add) << "Ann"
        << " \u00AD "
        << ""
        << ""
        << "The last name may not be made only of invisible characters or blanks."
        << int(Field::LastName);
}

void TstPlayerForm::valid() {
    QFETCH(int, mode);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, pw);
    QFETCH(QString, ver);
    QFETCH(QString, message);
    QFETCH(int, focus);

    ScriptedPrompts p;
    // Accepted rows script nothing, and the count of records at the end proves that nothing was
    // shown.
    if (!message.isEmpty())
        p.expect(message);
    auto f = form(Mode(mode));
    fill(*f, first, last, pw, ver);
    QCOMPARE(f->Valid().done(), message.isEmpty());
    VERIFY_PROMPTS(p);
    QCOMPARE(int(f->Focus()), focus);
    // Of the messages in the table only the one about differing passwords starts with this word.
    // After it both boxes must be cleared, so that the password is typed again in full. After any
    // other result the typed password must still be there.
    if (message.startsWith(QLatin1String("Password"))) {
        QCOMPARE(f->fields().Password, QString());
        QCOMPARE(f->fields().VerPwd, QString());
    } else {
        QCOMPARE(f->fields().Password, pw);
    }
    QCOMPARE(p.records().size(), message.isEmpty() ? 0 : 1);
}

void TstPlayerForm::whatMayBeEdited_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");
    // Whether the text boxes, the quick pick and OK can be used. The three go together, so one
    // column serves them all.
    QTest::addColumn<bool>("text");
    // Whether the manager box can be changed, as against managerChecked, which is whether it shows
    // a tick. In the row "player on another" it is locked but still ticked, since player 17 is a
    // manager.
    QTest::addColumn<bool>("manager");
    QTest::addColumn<bool>("managerChecked");

    QTest::newRow("registering from the login")
        << int(Register) << "New Player" << true << false << false;
    QTest::newRow("manager adding") << int(Add) << "New Player" << true << true << false;
    QTest::newRow("player on himself")
        << int(ModifySelf) << "Player Information" << true << false << false;
    QTest::newRow("player on another")
        << int(ModifyOther) << "Player Information" << false << false << true;
    QTest::newRow("manager on player 1")
        << int(ModifyFirst) << "Player Information" << true << false << true;
}

void TstPlayerForm::whatMayBeEdited() {
    QFETCH(int, mode);
    QFETCH(QString, caption);
    QFETCH(bool, text);
    QFETCH(bool, manager);
    QFETCH(bool, managerChecked);

    // Clears the stored flag of player 1 and loads the pool again. The row "manager on player 1"
    // still expects the box ticked and locked, so for him the tick cannot come from the stored
    // flag.
    m_fx->exec(QStringLiteral("UPDATE Player SET Manager = 0 WHERE PlayerId = 1"));
    openPool();
    auto f = form(Mode(mode));
    QCOMPARE(f->Caption(), caption);
    QCOMPARE(f->TextEnabled(), text);
    QCOMPARE(f->QuikPickEnabled(), text);
    QCOMPARE(f->OkEnabled(), text);
    QCOMPARE(f->ManagerEnabled(), manager);
    QCOMPARE(f->fields().Manager, managerChecked);
    // Filling the boxes from the stored player must not count as an edit, or closing an untouched
    // form would ask whether to save.
    QVERIFY(!f->Changed());
    if (mode == ModifySelf) {
        QCOMPARE(f->fields().FirstName, QStringLiteral("Joe"));
        QCOMPARE(f->fields().PhoneExt, QStringLiteral("4711"));
        QCOMPARE(f->fields().Email, QStringLiteral("joe@example.org"));
    }
}

void TstPlayerForm::registerNewPlayer() {
    ScriptedPrompts p;
    auto f = form(Register);
    // Blanks around the names, the phone and the e-mail address must be gone from the stored row.
    // The quotation mark has to survive the way through SQL unchanged.
    fill(*f, QStringLiteral("  Seán  "), QStringLiteral(" O\"Brien "), QStringLiteral("Dublin"));
    f->SetText(Field::PhoneExt, QStringLiteral(" 555-0100 "));
    f->SetText(Field::Email, QStringLiteral(" sean@example.org "));
    f->SetQuikPick(true);
    // Nothing is scripted: registering ends without the question about another player that a
    // manager gets when adding.
    QVERIFY(f->Ok());
    QVERIFY(f->Saved());
    VERIFY_PROMPTS(p);
    QVERIFY(f->Saved());
    QVERIFY(f->PlayersAdded);

    const qint32 id = f->m_Player->PlayerId();
    // New ids start at 2 and end at 32767; newPlayerId() tests the same bounds over many draws.
    QVERIFY(id >= 2 && id <= 32767);
    QCOMPARE(stored(id, "FirstName"), QStringLiteral("Seán"));
    QCOMPARE(stored(id, "LastName"), QStringLiteral("O\"Brien"));  // as typed, trimmed
    QCOMPARE(stored(id, "PhoneExt"), QStringLiteral("555-0100"));
    QCOMPARE(stored(id, "Email"), QStringLiteral("sean@example.org"));
    // Flags are stored as -1 for true and 0 for false, so a comparison with 1 would fail.
    QCOMPARE(stored(id, "QuikPik").toInt(), -1);
    QCOMPARE(stored(id, "Manager").toInt(), 0);
    // He is logged in as himself, and is in the list under his id.
    QCOMPARE(m_pool->Player.get(), f->m_Player.get());
    QCOMPARE(m_pool->PlayerList.ItemById(id).get(), f->m_Player.get());
    QCOMPARE(f->m_Player->FullName(), QStringLiteral("O\"Brien,Seán"));
    // Registered as "Dublin" and opened with "dublin": case is ignored at the login as well.
    QVERIFY(canLogIn(id, QStringLiteral("dublin")));
}

void TstPlayerForm::registeringPlayerCannotMakeHimselfManager() {
    ScriptedPrompts p;
    auto f = form(Register);
    fill(*f, QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("x"));
    // Has no effect, because the manager box is locked while registering. The checks below follow
    // the flag from the form to the stored row and the player in memory.
    f->SetManager(true);
    QVERIFY(!f->fields().Manager);
    QVERIFY(f->SavePlayer());
    QCOMPARE(stored(f->m_Player->PlayerId(), "Manager").toInt(), 0);
    QVERIFY(!f->m_Player->Manager());
    VERIFY_PROMPTS(p);
}

void TstPlayerForm::managerAddsManager() {
    ScriptedPrompts p;
    auto f = form(Add);
    fill(*f, QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("x"));
    f->SetManager(true);
    // Asked after a manager's successful save. No ends the adding, so Saved() is true afterwards;
    // Yes would leave it false, as addAnotherPlayer() shows.
    p.expect(QStringLiteral("Add Another Player?"), Prompts::Answer::No);
    QVERIFY(f->Ok());
    QVERIFY(f->Saved());
    VERIFY_PROMPTS(p);
    QCOMPARE(stored(f->m_Player->PlayerId(), "Manager").toInt(), -1);
    QCOMPARE(m_pool->Player->PlayerId(), 17);  // adding players does not change who is logged in
}

void TstPlayerForm::existingPasswordBoxesStartEmpty() {
    ScriptedPrompts p;
    auto f = form(ModifySelf);
    QCOMPARE(f->fields().Password, QString());
    QCOMPARE(f->fields().VerPwd, QString());
    f->SetText(Field::PhoneExt, QStringLiteral("4712"));
    QVERIFY(f->Ok());
    QVERIFY(f->Saved());
    QCOMPARE(stored(23, "Password"), m_plainHash);  // empty boxes keep the stored password
    QCOMPARE(stored(23, "PhoneExt"), QStringLiteral("4712"));
    QVERIFY(canLogIn(23, QStringLiteral("plain")));

    // A second form on the same player, now with both boxes filled in different case. This time
    // the stored hash is replaced, the new password works in any case, and the old one no longer
    // does.
    auto g = form(ModifySelf);
    g->SetText(Field::Password, QStringLiteral("Fresh"));
    g->SetText(Field::VerPwd, QStringLiteral("fresh"));
    QVERIFY(g->Ok());
    QVERIFY(g->Saved());
    QVERIFY(stored(23, "Password") != m_plainHash);
    QVERIFY(canLogIn(23, QStringLiteral("FRESH")));
    QVERIFY(!canLogIn(23, QStringLiteral("plain")));
    VERIFY_PROMPTS(p);
}

void TstPlayerForm::storedPasswordNotReversible_data() {
    QTest::addColumn<QString>("password");
    QTest::newRow("letters") << "secret";
    QTest::newRow("mixed case") << "MiXeD9";
    QTest::newRow("digits") << "1234567890";
    QTest::newRow("the default master password") << "wombat";
}

void TstPlayerForm::storedPasswordNotReversible() {
    QFETCH(QString, password);
    ScriptedPrompts p;
    // Two players with the same password. They are called Twin0 and Twin1, since a second player
    // of the same name would be refused.
    qint32 ids[2];
    for (int i = 0; i < 2; ++i) {
        // Registering leaves the new player logged in. form(Register) logs him out again before
        // the second one is made.
        auto f = form(Register);
        fill(*f, QStringLiteral("Twin%1").arg(i), QStringLiteral("Lee"), password);
        QVERIFY(f->SavePlayer());
        ids[i] = f->m_Player->PlayerId();
    }
    const QString hash = stored(ids[0], "Password");
    // The stored text has to be an argon2id hash, must not contain the password in any case, and
    // must not consist of pairs of hex digits.
    QVERIFY(hash.startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(!hash.contains(password, Qt::CaseInsensitive));
    QVERIFY(!LooksScrambled(hash));
    // Salted: the same password is stored differently for two players.
    QVERIFY(stored(ids[1], "Password") != hash);
    // The hash still has to accept the password it was made from, checked here directly and not
    // through a login.
    QVERIFY(CheckPassword(password, hash));
}

void TstPlayerForm::newPlayerWithoutPassword() {
    // A player registered with empty password boxes logs in with an empty password.
    ScriptedPrompts p;
    auto f = form(Register);
    fill(*f, QStringLiteral("Ann"), QStringLiteral("Lee"));
    QVERIFY(f->SavePlayer());
    const qint32 id = f->m_Player->PlayerId();
    // Something is stored even for an empty password, and it lets in the empty password only, not
    // just any text.
    QVERIFY(!stored(id, "Password").isEmpty());
    QVERIFY(canLogIn(id, QString()));
    QVERIFY(!canLogIn(id, QStringLiteral("x")));
    VERIFY_PROMPTS(p);
}

void TstPlayerForm::refusedSave_data() {
    QTest::addColumn<int>("loggedIn");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");

    QTest::newRow("player adds players")
        << 23 << int(Add) << "Only a pool manager can add players.";
    QTest::newRow("player changes another")
        << 23 << int(ModifyOther) << "Only a pool manager can change another player's details.";
    // -1 is no Mode. The test then builds a bare form with neither NewPlayer, AddPlayer nor
    // m_Player set.
    QTest::newRow("new player without registering")
        << 23 << -1 << "Only a pool manager can add players.";
}

void TstPlayerForm::refusedSave() {
    QFETCH(int, loggedIn);
    QFETCH(int, mode);
    QFETCH(QString, message);

    ScriptedPrompts p;
    std::unique_ptr<CPlayerForm> f;
    if (mode < 0) {
        f = std::make_unique<CPlayerForm>(*m_pool);
        f->Display();
    } else {
        f = form(Mode(mode));
    }
    // Replaces whoever form() logged in. In the row "player adds players" manager 17 opened the
    // form, yet player 23 presses OK and is refused, so the right to save must be judged when
    // saving and not only when opening.
    logIn(loggedIn);
    fill(*f, QStringLiteral("Zed"), QStringLiteral("Zulu"), QStringLiteral("z"));
    p.expect(message);
    QVERIFY(!f->Ok());
    VERIFY_PROMPTS(p);
    QCOMPARE(playerCount(), 3);
    // Player 17 is the one on the form in the row "player changes another", so his name must not
    // have turned into Zed.
    QCOMPARE(stored(17, "FirstName"), QStringLiteral("Mia"));
    QCOMPARE(m_pool->PlayerList.count(), 3);
}

void TstPlayerForm::failedSaveLeavesMemory() {
    // The store refuses the row: nothing changes in memory either, and OK keeps the window open.
    m_fx->refuseWrites(QStringLiteral("UPDATE"), QStringLiteral("Player"));
    // Both kinds of write are blocked because the test needs both: changing player 23 is an
    // UPDATE, registering Ann an INSERT.
    m_fx->refuseWrites(QStringLiteral("INSERT"), QStringLiteral("Player"));
    ScriptedPrompts p;
    auto f = form(ModifySelf);
    f->SetText(Field::FirstName, QStringLiteral("Joseph"));
    p.expect(m_fx->refusal());
    QVERIFY(!f->Ok());
    // The player in memory may change only after his row is stored. The edit stays on the form, so
    // Changed() is still true and OK can be tried again.
    QCOMPARE(m_pool->PlayerList.ItemById(23)->FirstName(), QStringLiteral("Joe"));
    QVERIFY(f->Changed());

    auto g = form(Register);
    fill(*g, QStringLiteral("Ann"), QStringLiteral("Lee"));
    p.expect(m_fx->refusal());
    QVERIFY(!g->SavePlayer());
    // A registration that fails leaves no half-made player: none on the form, none logged in and
    // none in the list.
    QVERIFY(!g->m_Player);
    QVERIFY(!g->PlayersAdded);
    QVERIFY(!m_pool->Player);
    QCOMPARE(m_pool->PlayerList.count(), 3);
    VERIFY_PROMPTS(p);
}

void TstPlayerForm::okOutcome_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>(
        "loggedIn");  // who is logged in instead of the mode's player; -1: the mode's
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("verify");     // the second password box; the first holds "z"
    QTest::addColumn<bool>("refuseWrites");  // the store refuses the player's row
    // The word Ended() gives for the outcome: done, refused by a rule, input for faulty text, or
    // failed when the store would not take the row.
    QTest::addColumn<QString>("ended");
    QTest::addColumn<QString>("message");  // shown, and a refusal's reason
    QTest::newRow("registers") << int(Register) << -1 << "Zed"
                               << "z" << false << "done" << QString();
    QTest::newRow("player adds players") << int(Add) << 23 << "Zed"
                                         << "z" << false << "refused"
                                         << "Only a pool manager can add players.";
    QTest::newRow("first name missing") << int(Register) << -1 << ""
                                        << "z" << false << "input"
                                        << "First name required";
    QTest::newRow("passwords differ") << int(Register) << -1 << "Zed"
                                      << "y" << false << "input"
                                      << "Password not the same. Please enter password again";
    // The message stays empty here because its text comes from the fixture; the test puts it in
    // after blocking the writes.
    QTest::newRow("row refused") << int(ModifySelf) << -1 << "Joseph"
                                 << "z" << true << "failed" << QString();
}

// What OK tells the window and gavctl player: stored, refused by a rule or as input, or failed;
// a refusal gives the reason shown, and the window stays open for any but a stored player.
void TstPlayerForm::okOutcome() {
    QFETCH(int, mode);
    QFETCH(int, loggedIn);
    QFETCH(QString, first);
    QFETCH(QString, verify);
    QFETCH(bool, refuseWrites);
    QFETCH(QString, ended);
    QFETCH(QString, message);
    if (refuseWrites) {
        m_fx->refuseWrites(QStringLiteral("UPDATE"), QStringLiteral("Player"));
        message = m_fx->refusal();
    }
    ScriptedPrompts p;
    auto f = form(Mode(mode));
    // -1 keeps the login that form() made. The test is for >= 0 because 0 is a valid choice,
    // meaning nobody.
    if (loggedIn >= 0)
        logIn(loggedIn);
    fill(*f, first, QStringLiteral("Zulu"), QStringLiteral("z"), verify);
    if (!message.isEmpty())
        p.expect(message);
    const Outcome ok = f->Ok();
    VERIFY_PROMPTS(p);
    QCOMPARE(Ended(ok), ended);
    QCOMPARE(f->Saved(), ok.done());
    // Each row that does not end in "done" shows a message, and the outcome must say so, so that a
    // caller need not show one again.
    if (!ok.done())
        QVERIFY(ok.told());
    // The outcome's own text is compared only for a refusal. In the other rows the prompt script
    // has already checked what was shown.
    if (ok.refused())
        QCOMPARE(ok.message(), message);
    // Only a successful registration adds to the three players; the ModifySelf row changes one
    // that exists.
    QCOMPARE(playerCount(), mode == Register && ok.done() ? 4 : 3);
}

void TstPlayerForm::addAnotherPlayer() {
    ScriptedPrompts p;
    auto f = form(Add);
    fill(*f, QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("a"));
    f->SetQuikPick(true);
    p.expect(QStringLiteral("Add Another Player?"), Prompts::Answer::Yes);
    QVERIFY(f->Ok());
    QVERIFY(!f->Saved());  // open for the next player
    // The form has already let go of the first player, so his id comes from the list. Item()
    // counts from 1: with four players, Item(4) is the one just added.
    const qint32 first = m_pool->PlayerList.Item(m_pool->PlayerList.count())->PlayerId();
    // The fields are empty and the next OK stores another new player.
    QVERIFY(!f->m_Player);
    QCOMPARE(f->fields().FirstName, QString());
    QCOMPARE(f->fields().LastName, QString());
    QVERIFY(!f->fields().QuikPick);
    QCOMPARE(f->Focus(), Field::FirstName);
    QVERIFY(!f->Saved());
    // The same form object is used again, without another Display() by the test, so Ok() itself
    // must have made it ready.
    fill(*f, QStringLiteral("Bob"), QStringLiteral("Lee"), QStringLiteral("b"));
    p.expect(QStringLiteral("Add Another Player?"), Prompts::Answer::No);
    QVERIFY(f->Ok());
    QVERIFY(f->Saved());
    VERIFY_PROMPTS(p);
    QVERIFY(f->Saved());
    QCOMPARE(playerCount(), 5);
    const qint32 second = f->m_Player->PlayerId();
    QVERIFY(first != second);
    QCOMPARE(stored(first, "FirstName"), QStringLiteral("Ann"));
    QCOMPARE(stored(second, "FirstName"), QStringLiteral("Bob"));
    // QuikPick was ticked for Ann only. 0 here shows that the tick did not carry over to Bob.
    QCOMPARE(stored(second, "QuikPik").toInt(), 0);
}

void TstPlayerForm::addPlayersLoop() {
    ScriptedPrompts p;
    logIn(17);
    QStringList names{QStringLiteral("Ann"), QStringLiteral("Joe"), QStringLiteral("Bob")};
    int calls = 0;
    // The second name is taken: the same form comes back, with the message shown, and the next
    // name is stored in its place.
    p.expect(QStringLiteral("Add Another Player?"), Prompts::Answer::Yes);
    p.expect(QStringLiteral("Player with this name already exists"));
    p.expect(QStringLiteral("Add Another Player?"), Prompts::Answer::No);
    // The callback plays the user: it fills the form and returns true for OK. Ann is stored and
    // Yes asks for more; Joe Plain is refused as player 23 has that name; Bob is stored and No
    // ends it. That makes three calls, five players, and three of them called Plain, Joe included.
    const Outcome added = AddPlayers(*m_pool, [&](CPlayerForm& f) {
        // Gives up if the form comes back more often than there are names, where names[3] would be
        // out of range.
        if (calls >= names.size())
            return false;
        fill(f, names[calls++], QStringLiteral("Plain"));
        return true;
    });
    VERIFY_PROMPTS(p);
    QVERIFY(added.done());
    QCOMPARE(calls, 3);
    QCOMPARE(playerCount(), 5);
    QCOMPARE(m_fx->scalar(QStringLiteral("SELECT COUNT(*) FROM Player WHERE LastName = 'Plain'"))
                 .toInt(),
             3);
}

void TstPlayerForm::addPlayersRefusedForPlayer() {
    ScriptedPrompts p;
    logIn(23);
    p.expect(QStringLiteral("Only a pool manager can add players."));
    bool called = false;
    // The callback both notes that it ran and returns true. It must not run at all, since the
    // refusal has to come before anything can be typed.
    const Outcome added = AddPlayers(*m_pool, [&](CPlayerForm&) { return called = true; });
    QVERIFY(added.refused() && added.told());
    QVERIFY(!called);
    VERIFY_PROMPTS(p);
    QCOMPARE(playerCount(), 3);
}

void TstPlayerForm::editingFlags() {
    auto f = form(ModifySelf);
    // Neither edit counts as a change: a new e-mail address is not one that asks, and the manager
    // box is locked for a player on himself.
    f->SetText(Field::Email, QStringLiteral("new@example.org"));
    f->SetManager(true);
    QVERIFY(!f->Changed());
    QVERIFY(!f->NameChanged);
    f->SetText(Field::PhoneExt, QStringLiteral("1"));
    QVERIFY(f->Changed());
    QVERIFY(!f->NameChanged);
    // A new form for each case, because on f Changed() is already true and would hide what the
    // next edit does.
    auto g = form(ModifySelf);
    g->SetQuikPick(true);
    QVERIFY(g->Changed());
    g->SetText(Field::LastName, QStringLiteral("Plainer"));
    QVERIFY(g->NameChanged);
    auto h = form(ModifySelf);
    h->SetText(Field::FirstName, QStringLiteral("Joe"));  // the same text: no change
    QVERIFY(!h->Changed());
    // Typing in the second password box alone is a change, but not one of the name.
    h->SetText(Field::VerPwd, QStringLiteral("x"));
    QVERIFY(h->Changed());
    QVERIFY(!h->NameChanged);
}

void TstPlayerForm::overLongOrControlTextRefused_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    // The common end of the messages; each row puts the name of its box in front.
    const QString controls = QStringLiteral(
        "may not contain control characters (line breaks, tabs, escapes or direction marks).");
    // The length rows go one past the limit: 21 for 20, 11 for 10, 16 for 15 and 31 for 30. The
    // megabyte row, 1 << 20 or 1,048,576 characters, must get the same plain message.
    QTest::newRow("first name of 21") << int(Field::FirstName) << QString(21, u'f')
                                      << "The first name may be at most 20 characters long.";
    QTest::newRow("last name of a megabyte") << int(Field::LastName) << QString(1 << 20, u'l')
                                             << "The last name may be at most 20 characters long.";
    QTest::newRow("password of 11") << int(Field::Password) << "abcdefghijk"
                                    << "The password may be at most 10 characters long.";
    QTest::newRow("verify password of 11") << int(Field::VerPwd) << "abcdefghijk"
                                           << "The password may be at most 10 characters long.";
    QTest::newRow("phone of 16") << int(Field::PhoneExt) << QString(16, u'5')
                                 << "The phone/ext. may be at most 15 characters long.";
    QTest::newRow("e-mail of 31") << int(Field::Email) << QString(31, u'e')
                                  << "The e-mail address may be at most 30 characters long.";
    QTest::newRow("CR LF in a first name") << int(Field::FirstName) << "Ann\r\nTOTAL WINNER"
                                           << "The first name " + controls;
    QTest::newRow("ESC in a last name") << int(Field::LastName) << "Lee\x1b[31m"
                                        << "The last name " + controls;
    QTest::newRow("TAB in a first name") << int(Field::FirstName) << "A\tB"
                                         << "The first name " + controls;
    // The NUL is added as a QChar because a text made from a plain character pointer would end in
    // front of it.
    QTest::newRow("NUL in a last name")
        << int(Field::LastName) << QString(QStringLiteral("A") + QChar(0))
        << "The last name " + controls;
    QTest::newRow("C1 control in a phone") << int(Field::PhoneExt) << "12\u009b3"
                                           << "The phone/ext. " + controls;
    // From here on the characters are invisible marks that change the reading direction. They are
    // refused with the same words as line breaks and tabs.
    QTest::newRow("right-to-left override") << int(Field::LastName) << "\u202Eeoj"
                                            << "The last name " + controls;
    QTest::newRow("isolate in an e-mail") << int(Field::Email) << "a\u2066@b.c"
                                          << "The e-mail address " + controls;
    QTest::newRow("direction mark") << int(Field::FirstName) << "Ann\u200F"
                                    << "The first name " + controls;
}

void TstPlayerForm::overLongOrControlTextRefused() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    auto f = form(Register);
    fill(*f, QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("pw"),
         QStringLiteral("pw"));
    f->SetText(Field(field), text);
    // With the long text in both boxes the passwords agree, so only the length can be at fault. In
    // the row for the second box the first keeps "pw": the two differ as well, yet the message
    // about the length must win.
    if (Field(field) == Field::Password)
        f->SetText(Field::VerPwd, text);
    // Kept whole, never cut to the box's length.
    const CPlayerForm::Fields& fs = f->fields();
    // Indexed by the number of a Field, so the order here must follow that enum. Entry 0 only
    // fills the place in front; no row uses it.
    const QString* kept[] = {nullptr,    &fs.FirstName, &fs.LastName, &fs.Password,
                             &fs.VerPwd, &fs.PhoneExt,  &fs.Email};
    QCOMPARE(*kept[field], text);
    ScriptedPrompts p;
    p.expect(message);
    QVERIFY(!f->Ok());
    VERIFY_PROMPTS(p);
    // A fault in the second password box sends the focus to the first one; for the other boxes it
    // goes to the box at fault.
    QCOMPARE(int(f->Focus()), Field(field) == Field::VerPwd ? int(Field::Password) : field);
    QCOMPARE(m_fx->scalar(QStringLiteral("SELECT COUNT(*) FROM Player")).toInt(), 3);
    QVERIFY(!m_pool->Player);
}

void TstPlayerForm::longPasswordNotCutAtLogin() {
    // A password of ten characters lets in only itself, not a longer text that starts with it.
    m_fx->exec(QStringLiteral("UPDATE Player SET Password = ? WHERE PlayerId = 23"),
               {HashPassword(QStringLiteral("abcdefghij"))});
    // The hash was written straight to the database, so the pool has to be loaded again before the
    // login.
    openPool();
    ScriptedPrompts p;
    CLogin login(*m_pool);
    login.LoadPlayerNames();
    // One message for two attempts: the first must be refused and the second pass in silence.
    // "abcdefghijXYZ" has 13 characters and would equal the password if it were cut to ten.
    p.expect(QStringLiteral("Invalid Password. Try Again."));
    QCOMPARE(Ended(login.Ok(23, QStringLiteral("abcdefghijXYZ"))), QStringLiteral("refused"));
    QVERIFY(login.Ok(23, QStringLiteral("ABCDEFGHIJ")).done());
    VERIFY_PROMPTS(p);
}

void TstPlayerForm::queryClose_data() {
    QTest::addColumn<bool>("edit");
    QTest::addColumn<int>("answer");  // Prompts::Answer, None: no question
    QTest::addColumn<bool>("closes");
    // The phone number in the row afterwards: 4711 from init(), or 999 if the edit was saved.
    QTest::addColumn<QString>("storedPhone");

    QTest::newRow("nothing changed") << false << int(Prompts::Answer::None) << true << "4711";
    QTest::newRow("Yes saves") << true << int(Prompts::Answer::Yes) << true << "999";
    QTest::newRow("No drops") << true << int(Prompts::Answer::No) << true << "4711";
    QTest::newRow("Cancel stays") << true << int(Prompts::Answer::Cancel) << false << "4711";
}

void TstPlayerForm::queryClose() {
    QFETCH(bool, edit);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(QString, storedPhone);

    ScriptedPrompts p;
    auto f = form(ModifySelf);
    f->SetText(Field::Email, QStringLiteral("x@example.org"));  // not a change that asks
    if (edit)
        f->SetText(Field::PhoneExt, QStringLiteral("999"));
    if (answer != int(Prompts::Answer::None))
        p.expect(QStringLiteral("Data has changed.  Do you wish to save?"),
                 Prompts::Answer(answer));
    // Yes and No both let the window close, but only Yes writes the row. Cancel keeps the window
    // open and writes nothing.
    QCOMPARE(f->QueryClose(), closes);
    VERIFY_PROMPTS(p);
    QCOMPARE(stored(23, "PhoneExt"), storedPhone);
    QVERIFY(!f->Saved());  // closing is not OK, even after Yes
    // The row without an edit asks nothing, and first() must not be called on an empty list.
    if (!p.records().isEmpty())
        QCOMPARE(p.records().first().buttons, Prompts::Buttons::YesNoCancel);
}

void TstPlayerForm::newPlayerId() {
    // The draws of a seeded source, replayed: an id already taken is skipped.
    Random replay;
    // Two sources with the same seed give the same numbers, so this one tells beforehand what
    // NewPlayerId() will draw from Rng().
    replay.Seed(4242);
    QList<qint32> draws;
    for (int i = 0; i < 3; ++i)
        draws << static_cast<qint32>(32766 * replay.Rnd() + 2);
    m_fx->addPlayer(draws[0], QStringLiteral("Taken"), QStringLiteral("First"));
    m_fx->addPlayer(draws[1], QStringLiteral("Taken"), QStringLiteral("Second"));
    // The first two draws are now taken, so the third must come back. The shared source is seeded
    // only here, directly before the call, so that nothing else uses up a draw.
    Rng().Seed(4242);
    QCOMPARE(NewPlayerId(m_pool->Database), draws[2]);

    Rng().Seed(7);
    // Only the bounds are tested. No id is stored between the calls, so the same one may come up
    // twice.
    for (int i = 0; i < 2000; ++i) {
        const qint32 id = NewPlayerId(m_pool->Database);
        QVERIFY2(id >= 2 && id <= 32767, qPrintable(QString::number(id)));
    }
}

void TstPlayerForm::playerIdsRunOut() {
    // Every id but 4711 taken: found, where random draws alone would go on for ages.
    // 32,763 rows in one transaction, 90 to a statement.
    QVariantList ids;
    // Writes the ids gathered so far with one INSERT, one bracket and one bound value for each,
    // then empties the list for the next batch.
    const auto insert = [&] {
        QStringList rows;
        for (qsizetype i = 0; i < ids.size(); ++i)
            rows << QStringLiteral("(?, 'P', '', '', '', 0, 0, 0)");
        m_fx->exec(QStringLiteral("INSERT INTO Player (PlayerId, FirstName, LastName, Password, "
                                  "PhoneExt, QuikPik, WeekResultsViewed, Manager) VALUES ") +
                       rows.join(QLatin1Char(',')),
                   ids);
        ids.clear();
    };
    m_fx->db().BeginTrans();
    for (qint32 id = 2; id <= kMaxPlayerId; ++id) {
        // 17 and 23 exist from init(), as does 1, which is why the loop starts at 2. 4711 is the
        // gap to be found.
        if (id == 17 || id == 23 || id == 4711)
            continue;
        ids << id;
        // A batch goes out when it is full and once more at the last id, or the rest would be
        // lost: 32,763 rows are 364 batches of 90 and one of 3.
        if (ids.size() == 90 || id == kMaxPlayerId)
            insert();
    }
    m_fx->db().CommitTrans();
    Rng().Seed(7);
    QCOMPARE(NewPlayerId(m_pool->Database), 4711);

    // None left: adding a player is refused with a message, and nothing loops.
    m_fx->addPlayer(4711, QStringLiteral("Last"), QStringLiteral("One"));
    // NewPlayerId() itself throws when the ids have run out. Further down, Ok() has to turn that
    // into a message and a save that did not happen.
    QVERIFY_THROWS_EXCEPTION(GavError, NewPlayerId(m_pool->Database));
    openPool();
    logIn(17);
    auto f = form(Add);
    fill(*f, QStringLiteral("One"), QStringLiteral("Toomany"), QString(), QString());
    ScriptedPrompts p;
    p.expect(QStringLiteral("the pool can take no more players"));
    QVERIFY(!f->Ok());
    VERIFY_PROMPTS(p);
    // 32,763 rows from the loop, three from init() and number 4711 make 32,767, so the refused
    // player left no row.
    QCOMPARE(m_fx->scalar(QStringLiteral("SELECT COUNT(*) FROM Player")).toInt(), 32767);
}

void TstPlayerForm::deletePlayer() {
    // Both players get the same kinds of rows. Those of 17 are there to show that a delete for 23
    // touches nobody else.
    for (qint32 id : {17, 23}) {
        m_fx->addSheet(5, id);
        m_fx->addSheet(6, id);
        m_fx->insert(QStringLiteral("YearSheet"),
                     {{QStringLiteral("PlayerId"), id}, {QStringLiteral("WeekId"), 5}});
        m_fx->insert(QStringLiteral("YearWinner"),
                     {{QStringLiteral("PlayerId"), id}, {QStringLiteral("Account"), 12.5}});
    }
    ScriptedPrompts p;
    logIn(17);
    QVERIFY(DeletePlayer(*m_pool, 23).done());
    VERIFY_PROMPTS(p);
    for (const char* table : {"Player", "Sheet", "YearSheet", "YearWinner"}) {
        QCOMPARE(rows(table, 23), 0);
        QVERIFY(rows(table, 17) > 0);
    }
    // Two sheets were added for 17 and both must remain, which is stricter than the check for more
    // than none above.
    QCOMPARE(rows("Sheet", 17), 2);
    QVERIFY(m_pool->PlayerList.ItemById(23));  // memory is refreshed later, not here
}

void TstPlayerForm::deletePlayerRolledBack() {
    m_fx->addSheet(5, 23);
    m_fx->insert(QStringLiteral("YearSheet"),
                 {{QStringLiteral("PlayerId"), 23}, {QStringLiteral("WeekId"), 5}});
    m_fx->insert(QStringLiteral("YearWinner"),
                 {{QStringLiteral("PlayerId"), 23}, {QStringLiteral("Account"), 3.0}});
    // The last of the four deletes fails: the first three are undone.
    m_fx->refuseWrites(QStringLiteral("DELETE"), QStringLiteral("YearSheet"));
    ScriptedPrompts p;
    logIn(17);
    p.expect(m_fx->refusal());
    const Outcome deleted = DeletePlayer(*m_pool, 23);
    // A failure of the store and not a refusal: manager 17 has the right to delete, and the
    // database would not carry it out.
    QVERIFY(deleted.failed() && deleted.told());
    VERIFY_PROMPTS(p);
    // Player 23 had exactly one row in each of the four tables, so 1 everywhere means that all of
    // them are back.
    for (const char* table : {"Player", "Sheet", "YearSheet", "YearWinner"})
        QCOMPARE(rows(table, 23), 1);
    // No transaction may be left open after the failure, or later writes would become part of it.
    QCOMPARE(m_pool->Database.TransactionDepth(), 0);
}

void TstPlayerForm::deleteRefused_data() {
    QTest::addColumn<int>("loggedIn");
    QTest::addColumn<int>("victim");
    QTest::addColumn<QString>("message");

    QTest::newRow("a player deletes another")
        << 23 << 17 << "Only a pool manager can delete players.";
    QTest::newRow("nobody logged in") << 0 << 23 << "Only a pool manager can delete players.";
    // Being a manager is not enough: the player logged in may not be his own victim.
    QTest::newRow("a manager deletes himself") << 17 << 17 << "You cannot delete yourself.";
}

void TstPlayerForm::deleteRefused() {
    QFETCH(int, loggedIn);
    QFETCH(int, victim);
    QFETCH(QString, message);

    // Gives the victim a sheet, so that the counts at the end cover a second table besides Player.
    m_fx->addSheet(5, victim);
    ScriptedPrompts p;
    logIn(loggedIn);
    p.expect(message);
    const Outcome deleted = DeletePlayer(*m_pool, victim);
    QVERIFY(deleted.refused() && deleted.told());
    QCOMPARE(deleted.message(), message);
    VERIFY_PROMPTS(p);
    QCOMPARE(rows("Player", victim), 1);
    QCOMPARE(rows("Sheet", victim), 1);
}

void TstPlayerForm::confirmDelete_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("expected");
    QTest::newRow("Yes") << int(Prompts::Answer::Yes) << true;
    QTest::newRow("No") << int(Prompts::Answer::No) << false;
}

void TstPlayerForm::confirmDelete() {
    QFETCH(int, answer);
    QFETCH(bool, expected);
    ScriptedPrompts p;
    p.expect(QStringLiteral("Are you sure you wish to delete Plain,Joe?"), Prompts::Answer(answer));
    QCOMPARE(ConfirmDeletePlayer(QStringLiteral("Plain,Joe")), expected);
    VERIFY_PROMPTS(p);
    const auto& r = p.records().first();
    QCOMPARE(r.text, QStringLiteral("Are you sure you wish to delete Plain,Joe?"));
    QCOMPARE(r.buttons, Prompts::Buttons::YesNo);
    QCOMPARE(r.icon, Prompts::Icon::Exclamation);
    // With No as the default, pressing Enter without reading deletes nobody.
    QCOMPARE(r.defaultAnswer, Prompts::Answer::No);
    QCOMPARE(r.title, QStringLiteral("GAV 96"));
}

void TstPlayerForm::removePlayerEntry_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("selectedId");  // item data of the entry selected next

    // The entries are P1, P2 and P3 with item data 1, 2 and 3, at positions from 0. Without P1 the
    // next one, P2, moves up to position 0, so the position stays and the item data becomes 2.
    QTest::newRow("first of three: the next") << 3 << 0 << 0 << 2;
    QTest::newRow("middle of three: the next") << 3 << 1 << 1 << 3;
    // Nothing follows position 2, so the selection steps back to position 1, where P2 stands.
    QTest::newRow("last of three: the one before") << 3 << 2 << 1 << 2;
    // -1 means that nothing is left to select; the 0 beside it is not looked at.
    QTest::newRow("the only one: none") << 1 << 0 << -1 << 0;
}

void TstPlayerForm::removePlayerEntry() {
    QFETCH(int, count);
    QFETCH(int, removed);
    QFETCH(int, selected);
    QFETCH(int, selectedId);
    ComboEntries entries;
    for (int i = 1; i <= count; ++i)
        entries.append({QStringLiteral("P%1").arg(i), i});
    QCOMPARE(RemovePlayerEntry(entries, removed), selected);
    QCOMPARE(entries.size(), count - 1);
    // Without a selection there is no entry to look at, and at(-1) would be out of range.
    if (selected >= 0)
        QCOMPARE(entries.at(selected).itemData, selectedId);
}

// Runs on a QCoreApplication, so the tests need no display, and the forms must work without
// widgets. The moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TstPlayerForm)
#include "tst_playerform.moc"
