/*
 * Runs the player model and the password functions against a database that is rebuilt for each
 * test, and checks both what the objects report and what the tables hold. Rows get in either by
 * direct SQL or through CPlayer::Save, and come back through CPlayerList::Fetch, so the writing
 * and the reading side can be tested apart. Tests that may raise an error message create a
 * ScriptedPrompts first, name the text they expect, and verify it after the call. List, name and
 * hash tests need no rows and work on objects in memory.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "base/GavError.h"
#include "model/CPlayer.h"
#include "model/CPlayerList.h"
#include "model/Password.h"
#include "store/CDatabase.h"
#include "support/PoolFixture.h"
#include "support/Raised.h"
#include "support/ScriptedPrompts.h"

namespace {

// Sets the id and the names and leaves the other fields as the constructor made them, so a test
// that saves the result also covers a player with no phone, e-mail or password.
std::shared_ptr<CPlayer> makePlayer(qint32 id, const QString& last, const QString& first) {
    auto p = std::make_shared<CPlayer>();
    p->PlayerId(id);
    p->LastName(last);
    p->FirstName(first);
    return p;
}

}  // namespace

// Qt Test calls the private slots in order of declaration and pairs a slot with the one of the
// same name ending in _data, running it once per row. The helpers stay outside the slots section
// so that they are not run as tests.
class TestPlayers : public QObject {
    Q_OBJECT

    std::unique_ptr<PoolFixture> m_pool;
    // Valid between init() and cleanup(); outside that span m_pool is null.
    CDatabase& db() { return m_pool->db(); }

    // A Player row written straight into the file, as another copy of the program would.
    void insertPlayer(qint32 id, const QString& last, const QString& first, int viewed,
                      bool nullEmail) {
        // QuikPik is written as -1, the stored form of true, and Manager as 0. The password is an
        // empty text, so a test that needs one has to save it through CPlayer.
        db().Execute(QStringLiteral("INSERT INTO Player (PlayerId, LastName, FirstName, Password, "
                                    "PhoneExt, QuikPik, WeekResultsViewed, Email, Manager) VALUES "
                                    "(:id, :l, :f, '', 'x12', -1, :v, :e, 0)"),
                     {Param::I32("id", id), Param::T("l", last), Param::T("f", first),
                      Param::I16("v", viewed), Param::T("e", QStringLiteral("a@b.c"))});
        // The insert has already stored an address, so the Null is put in by a second statement
        // that overwrites it.
        if (nullEmail)
            db().Execute(QStringLiteral("UPDATE Player SET Email = NULL WHERE PlayerId = :id"),
                         {Param::I32("id", id)});
    }

    // Builds a new list on each call, so what a test compares comes from the database and not from
    // objects it changed earlier.
    CPlayerList fetchAll() {
        CPlayerList list;
        list.Fetch(db());
        return list;
    }

  private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so ids such as 4 can be
    // reused without clashing with rows of an earlier test.
    void init() { m_pool = std::make_unique<PoolFixture>(); }
    void cleanup() { m_pool.reset(); }

    void fullName_data() {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both names") << "Smith"
                                    << "Al"
                                    << "Smith,Al";
        QTest::newRow("no last name") << ""
                                      << "Al"
                                      << "Al";
        QTest::newRow("blanks inside kept") << "Van Dyke"
                                            << "Mary Ann"
                                            << "Van Dyke,Mary Ann";
    }
    void fullName() {
        QFETCH(QString, last);
        QFETCH(QString, first);
        QFETCH(QString, expected);
        CPlayer p;
        p.FirstName(first);
        p.LastName(last);
        QCOMPARE(p.FullName(), expected);
        // The name follows later changes.
        p.LastName(QString());
        // With the last name gone the comma goes too: "Smith,Al" becomes "Al". A name cached by
        // the first FullName() call would fail here.
        QCOMPARE(p.FullName(), first);
    }

    // Every field survives a save and a fresh read; WeekResultsViewed is reset by the save.
    void saveAndFetchRoundTrip() {
        // Player 4 exists beforehand, so his save has to replace a row, while player 7 below has
        // none and has to be inserted. Both go through the same Save call.
        insertPlayer(4, QStringLiteral("Old"), QStringLiteral("Name"), 9, false);
        CPlayer p;
        p.PlayerId(4);
        p.LastName(QStringLiteral("O'Brien"));  // stored as given
        p.FirstName(QStringLiteral("Pat"));
        p.Password(QStringLiteral("secret"));
        p.Phone(QStringLiteral("x4711"));
        p.QuikPik(true);
        p.Email(QStringLiteral("pat@example.com"));
        p.Manager(true);
        // The row and the object both hold 9, so the 0 read back further down can come from
        // neither; it shows that Save wrote the reset itself.
        p.WeekIdLastViewed(9);
        ScriptedPrompts prompts;
        QVERIFY(p.Save(db()));
        // No last name, phone, e-mail or password: empty texts, which read back without error.
        auto nw = makePlayer(7, QString(), QStringLiteral("New"));
        QVERIFY(nw->Save(db()));
        CPlayerList list = fetchAll();
        VERIFY_PROMPTS(prompts);
        QCOMPARE(list.count(), 2);
        auto back = list.Item(QStringLiteral("4"));
        QVERIFY(back);
        QCOMPARE(back->LastName(), QStringLiteral("O'Brien"));
        QCOMPARE(back->FirstName(), QStringLiteral("Pat"));
        QCOMPARE(back->FullName(), QStringLiteral("O'Brien,Pat"));
        QCOMPARE(back->Phone(), QStringLiteral("x4711"));
        QVERIFY(back->QuikPik());
        QVERIFY(back->Manager());
        QCOMPARE(back->Email(), QStringLiteral("pat@example.com"));
        QCOMPARE(back->WeekIdLastViewed(), qint16(0));
        // Saved as "secret" and checked as "SECRET": the stored hash must still accept another
        // letter case after the trip through the database.
        QVERIFY(back->CheckPassword(QStringLiteral("SECRET")));
        QCOMPARE(list.Item(QStringLiteral("7"))->FullName(), QStringLiteral("New"));
        CRecordset raw = db().OpenRecordset(
            QStringLiteral("select QuikPik, Manager from Player where PlayerId = 4"));
        // The raw numbers are compared because QuikPik() and Manager() would not tell 1 from -1.
        // The inserted row had Manager 0, so its -1 was written by the save.
        QCOMPARE(raw.Value(0).toInt(), -1);
        QCOMPARE(raw.Value(1).toInt(), -1);
    }

    // Another copy stored a player under the id a new player drew: the new one is not saved over
    // him, and the form draws another id.
    void newPlayerNeverOverwritesTakenId() {
        insertPlayer(4, QStringLiteral("Taken"), QStringLiteral("First"), 0, false);
        auto nw = makePlayer(4, QStringLiteral("Second"), QStringLiteral("Copy"));
        // Without this flag a save under an existing id replaces the row, as the round trip test
        // relies on. With it, Save returns false, sets IdTaken() and shows no message.
        nw->MustBeNew(true);
        ScriptedPrompts prompts;
        QVERIFY(!nw->Save(db()));
        QVERIFY(nw->IdTaken());
        VERIFY_PROMPTS(prompts);
        QCOMPARE(fetchAll().Item(QStringLiteral("4"))->FullName(), QStringLiteral("Taken,First"));
        // The same object is saved again with the flag still set. Id 5 is free, so the save
        // succeeds and IdTaken() must drop back to false; the count of 2 shows that both players
        // are stored.
        nw->PlayerId(5);
        QVERIFY(nw->Save(db()));
        QVERIFY(!nw->IdTaken());
        QCOMPARE(fetchAll().count(), 2);
    }

    void nullEmailReadsEmpty() {
        insertPlayer(2, QStringLiteral("Doe"), QStringLiteral("Jo"), 3, true);
        ScriptedPrompts prompts;
        CPlayerList list = fetchAll();
        VERIFY_PROMPTS(prompts);
        QCOMPARE(list.count(), 1);
        // Item takes a position counted from 1 when given a number, and a player id when given a
        // text. The player here has id 2 but is found at position 1.
        QCOMPARE(list.Item(1)->Email(), QString());
        QCOMPARE(list.Item(1)->WeekIdLastViewed(), qint16(3));
        QVERIFY(list.Item(1)->QuikPik());
    }

    // A Null where a value is needed is shown as error 94; the players read before stay.
    void nullRequiredColumnIsShown() {
        insertPlayer(2, QStringLiteral("Doe"), QStringLiteral("Jo"), 0, false);
        insertPlayer(3, QStringLiteral("Roe"), QStringLiteral("Ann"), 0, false);
        db().Execute(QStringLiteral("UPDATE Player SET PhoneExt = NULL WHERE PlayerId = 3"));
        ScriptedPrompts prompts;
        prompts.expect(QStringLiteral("Error 94 occurred"));
        // Declared outside the lambda so that it outlives the failed Fetch and its partial content
        // can be examined: player 2 was added, player 3 with the Null was not.
        CPlayerList list;
        QVERIFY(!ShownOnError([&] { list.Fetch(db()); }));
        VERIFY_PROMPTS(prompts);
        QCOMPARE(list.count(), 1);
        QCOMPARE(list.Item(1)->PlayerId(), 2);
    }

    void playerExist_data() {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("exists");
        QTest::newRow("same") << "Smith"
                              << "Al" << true;
        QTest::newRow("other case") << "SMITH"
                                    << "aL" << true;
        QTest::newRow("first differs") << "Smith"
                                       << "Alan" << false;
        QTest::newRow("names swapped") << "Al"
                                       << "Smith" << false;
        // Player 2 is stored without a last name, so an empty last name is a value that can match.
        // The next row shows it is no wildcard: "" with "Al" does not find Smith,Al.
        QTest::newRow("empty last name") << ""
                                         << "Bo" << true;
        QTest::newRow("empty asked, not stored") << ""
                                                 << "Al" << false;
    }
    void playerExist() {
        QFETCH(QString, last);
        QFETCH(QString, first);
        QFETCH(bool, exists);
        CPlayerList list;
        list.Add(makePlayer(1, QStringLiteral("Smith"), QStringLiteral("Al")));
        list.Add(makePlayer(2, QString(), QStringLiteral("Bo")));
        QCOMPARE(list.PlayerExist(last, first), exists);
    }

    // Unlike the other lists, a missing player is an error: shown by Item, raised by Remove.
    void missingPlayer() {
        CPlayerList list;
        list.Add(makePlayer(5, QStringLiteral("A"), QStringLiteral("B")));
        ScriptedPrompts prompts;
        QVERIFY(list.Item(QStringLiteral("5")));
        // Position 1, not id 1: the one player in the list has id 5.
        QVERIFY(list.Item(1));
        VERIFY_PROMPTS(prompts);
        // The three lookups, by id text, by position and by numeric id, must all end in error 5.
        // Position 2 is just past the end of a list of one.
        QCOMPARE(RaisedError([&] { list.Item(QStringLiteral("6")); }), 5);
        QCOMPARE(RaisedError([&] { list.Item(2); }), 5);
        QCOMPARE(RaisedError([&] { list.PlayerById(6); }), 5);
        VERIFY_PROMPTS(prompts);
        // The failed removal must leave the list untouched, hence the count of 1 before the real
        // removal.
        QVERIFY_THROWS_EXCEPTION(GavError, list.Remove(QStringLiteral("6")));
        QCOMPARE(list.count(), 1);
        list.Remove(QStringLiteral("5"));
        QCOMPARE(list.count(), 0);
        VERIFY_PROMPTS(prompts);
    }

    void comboLoadAndUpdate() {
        CPlayerList list;
        list.Add(makePlayer(1, QStringLiteral("Young"), QStringLiteral("Steve")));
        list.Add(makePlayer(2, QStringLiteral("adams"), QStringLiteral("Joe")));
        list.Add(makePlayer(3, QString(), QStringLiteral("Mike")));
        ComboEntries entries = list.ComboLoad();
        // The order ignores letter case and uses the full name: a case-sensitive sort would put
        // "adams" after "Young", and Mike, having no last name, sorts under M.
        const ComboEntries sorted = {{QStringLiteral("adams,Joe"), 2},
                                     {QStringLiteral("Mike"), 3},
                                     {QStringLiteral("Young,Steve"), 1}};
        QCOMPARE(entries, sorted);

        // A renamed player moves to his new place.
        auto renamed = list.Item(QStringLiteral("1"));
        renamed->LastName(QStringLiteral("Baker"));
        // Works on the entries alone and finds the old one by player id, since its text
        // "Young,Steve" no longer matches. The new text "Baker,Steve" belongs between adams and
        // Mike, so the entry moves from last to second.
        CPlayerList::ComboUpdate(entries, *renamed);
        const ComboEntries moved = {{QStringLiteral("adams,Joe"), 2},
                                    {QStringLiteral("Baker,Steve"), 1},
                                    {QStringLiteral("Mike"), 3}};
        QCOMPARE(entries, moved);

        // A player who is not in the list changes nothing.
        CPlayerList::ComboUpdate(entries,
                                 *makePlayer(9, QStringLiteral("Zed"), QStringLiteral("Z")));
        QCOMPARE(entries, moved);
    }

    void passwordHash() {
        const QString a = HashPassword(QStringLiteral("Wombat7"));
        const QString b = HashPassword(QStringLiteral("Wombat7"));
        QVERIFY(a.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(a != b);  // salted: the same password never gives the same text
        // The search ignores case, so the password would be found in the stored text however its
        // letters had been changed.
        for (const QString& clear :
             {QStringLiteral("Wombat7"), QStringLiteral("WOMBAT7"), QStringLiteral("wombat7")})
            QVERIFY2(!a.contains(clear, Qt::CaseInsensitive), qPrintable(a));
    }

    void checkPassword_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("as set") << "Wombat7" << true;
        QTest::newRow("upper case") << "WOMBAT7" << true;
        QTest::newRow("lower case") << "wombat7" << true;
        QTest::newRow("other") << "Wombat8" << false;
        QTest::newRow("prefix") << "Wombat" << false;
        QTest::newRow("empty") << "" << false;
    }
    void checkPassword() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        // Static, so the deliberately slow hash is computed once and shared by all rows. Each row
        // then differs in the typed text alone.
        static const QString stored = HashPassword(QStringLiteral("Wombat7"));
        QCOMPARE(CheckPassword(typed, stored), accepted);
    }

    void storedFormsThatNeverMatch_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << "";
        QTest::newRow("the clear text") << "WOMBAT7";
        QTest::newRow("scrambled form") << "3A 5F0C";
        // Thirty characters keep the "$argon2id$" prefix but lose the end, so a check that looked
        // at the prefix alone would not be enough.
        QTest::newRow("cut hash") << HashPassword(QStringLiteral("Wombat7")).left(30);
    }
    void storedFormsThatNeverMatch() {
        QFETCH(QString, stored);
        QVERIFY(!CheckPassword(QStringLiteral("Wombat7"), stored));
        // An empty typed password must fail as well, above all in the row with an empty stored
        // text, where a plain comparison would let it in.
        QVERIFY(!CheckPassword(QString(), stored));
    }

    // An empty new password keeps the stored one.
    void emptyPasswordKeepsStored() {
        CPlayer p;
        p.Password(QStringLiteral("first"));
        const QString hash = p.PasswordHash();
        p.Password(QString());
        // Equal hashes prove that nothing was computed again: hashing "first" a second time would
        // use a new salt and give a different text.
        QCOMPARE(p.PasswordHash(), hash);
        QVERIFY(p.CheckPassword(QStringLiteral("FIRST")));
        p.Password(QStringLiteral("second"));
        QVERIFY(!p.CheckPassword(QStringLiteral("first")));
        QVERIFY(p.CheckPassword(QStringLiteral("Second")));
    }

    // A save that cannot get the write lock shows the error and leaves the stored row alone.
    void failedSaveKeepsRow() {
        insertPlayer(3, QStringLiteral("Roe"), QStringLiteral("Ann"), 5, false);
        // A separate process holds the lock, so the save meets it as it would with another running
        // copy. If a check fails and the test returns early, the QProcess destructor kills the
        // helper, and that happens before cleanup() drops the pool.
        QProcess holder;
        holder.start(QStringLiteral(GAV_HELPER_PATH), QStringList{QStringLiteral("hold-lock")}
                                                          << m_pool->processArguments()
                                                          << QStringLiteral("60000"));
        // The save must not start until the helper reports "locked"; started sooner, it could get
        // the lock first and succeed.
        QVERIFY(holder.waitForReadyRead(10000));
        QVERIFY(holder.readLine().startsWith("locked"));
        CPlayer p;
        p.PlayerId(3);
        p.LastName(QStringLiteral("Changed"));
        p.FirstName(QStringLiteral("Ann"));
        CDatabase second;  // another copy of the program, with a short busy timeout
        m_pool->openDatabase(second, 50);
        ScriptedPrompts prompts;
        prompts.expect(QStringLiteral("Error 3186 occurred"));
        QVERIFY(!ShownOnError([&] { p.Save(second); }));
        // A failed save must not leave its transaction open on this connection.
        QCOMPARE(second.TransactionDepth(), 0);
        VERIFY_PROMPTS(prompts);
        // The object keeps the typed name, so the failure costs the user no input.
        QCOMPARE(p.LastName(), QStringLiteral("Changed"));
        holder.write("release\n");
        holder.closeWriteChannel();
        // Waits for the helper to end before reading, so the fetch below does not run beside a
        // process that still has the database open.
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(holder.exitCode(), 0);

        CPlayerList list = fetchAll();
        QCOMPARE(list.Item(QStringLiteral("3"))->LastName(), QStringLiteral("Roe"));
        // A successful save sets this value to 0, so the 5 shows that no part of the failed one
        // reached the row.
        QCOMPARE(list.Item(QStringLiteral("3"))->WeekIdLastViewed(), qint16(5));
    }
};

// Supplies main() with a QCoreApplication, so the tests run without a display. The moc output is
// included after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestPlayers)
#include "tst_players.moc"
