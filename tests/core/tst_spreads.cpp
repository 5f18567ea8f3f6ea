/*
 * Checks how point spreads are turned into text, typed, validated and stored, from the conversion
 * helpers up to the entry window and the Game table. The tests with a database fill a fixture,
 * open a Pool on it, load week 1 into a CSpreadsForm, set the box texts and call Ok or QueryClose,
 * then read the rows back with plain SQL. Messages are scripted: an expectation is queued before
 * the call that shows the message, and VERIFY_PROMPTS follows that call. A stored -999 means no
 * spread, so a save that wrote nothing reads back as -999 three times.
 */
#include <QtTest>

#include "admin/SpreadsForm.h"
#include "model/Pool.h"
#include "support/Ended.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"

namespace {

// A pool with a manager (1) and a player (2), six teams and week 1 with three games: 1, 2 and the
// Monday night game 15, none with a spread.
void FillPool(PoolFixture& f, qint16 status = WeekStatusCode::Open) {
    f.addPlayer(1, QStringLiteral("Ann"), QStringLiteral("Archer"), true);
    f.addPlayer(2, QStringLiteral("Bob"), QStringLiteral("Baker"));
    f.setRules({{QStringLiteral("Spread"), -1}});
    f.addTeams(6);
    f.addWeek(1, WeekTypeCode::Preseason, status);
    // Arguments are week, game, home team and away team: game 2 has team 3 at home and team 4
    // away, which formShowsStoredSpreads relies on.
    f.addGame(1, 1, 1, 2);
    f.addGame(1, 2, 3, 4);
    f.addGame(1, 15, 5, 6);
}

// The fixture must be filled first, since rows added later would not be in the loaded lists.
// Player points into the pool's own list. Callers declare the fixture before the pool, so the pool
// is destroyed while the database it works on still exists.
void OpenPool(Pool& pool, PoolFixture& f, qint32 playerId = 1) {
    f.openPool(pool);
    pool.Load();
    pool.Player = pool.PlayerList.ItemById(playerId);
}

// Reads the table itself, past the form and the game list, so a value that was changed only in
// memory does not show up here.
QList<double> StoredSpreads(PoolFixture& f) {
    QList<double> s;
    // The expected lists in the tests follow this order: their third value belongs to game 15, not
    // to a game 3.
    for (int g : {1, 2, 15})
        s << f.scalar(QStringLiteral("SELECT Spread FROM Game WHERE WeekId = 1 AND GameId = ?"),
                      {g})
                 .toDouble();
    return s;
}

// Shared by formSave and okOutcome, the two tests that leave a box empty and then press OK.
const QString kNotAll =
    QStringLiteral("Not all spreads have been entered.  Do you wish to continue?");

}  // namespace

class TstSpreads : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void display_data();
    void display();
    void boxText_data();
    void boxText();
    void saveSpreadsTakesGameByPosition();
    void saveSpreadsFailureShown();
    void formSave_data();
    void formSave();
    void formShowsStoredSpreads();
    void outOfRange_data();
    void outOfRange();
    void refused_data();
    void refused();
    void okOutcome_data();
    void okOutcome();
    void closing_data();
    void closing();
    void keys_data();
    void keys();
};

// The sign picks the arrow and is dropped from the label: -3.5 gives "3.5" with the left arrow,
// for the home team, and 3.5 gives the same label with the right arrow. Zero is a real spread,
// shown as "E", while -999 gives no label at all.
void TstSpreads::display_data() {
    QTest::addColumn<double>("spread");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("arrow");
    const int none = int(SpreadArrow::None);
    const int left = int(SpreadArrow::Left);
    const int right = int(SpreadArrow::Right);
    QTest::newRow("never entered") << -999.0 << QString() << none;
    QTest::newRow("even") << 0.0 << QStringLiteral("E") << none;
    QTest::newRow("home favoured by 3.5") << -3.5 << QStringLiteral("3.5") << left;
    QTest::newRow("home favoured by 7") << -7.0 << QStringLiteral("7") << left;
    QTest::newRow("away favoured by 3.5") << 3.5 << QStringLiteral("3.5") << right;
    QTest::newRow("away favoured by 10") << 10.0 << QStringLiteral("10") << right;
}

void TstSpreads::display() {
    QFETCH(double, spread);
    const SpreadDisplay d = SpreadDisplayFor(spread);
    // QTEST compares with the named column of the current row, so label and arrow need no QFETCH.
    QTEST(d.label, "label");
    QTEST(int(d.arrow), "arrow");
}

// The text in an entry box keeps its sign and shows zero as "0", unlike the "E" of the display
// label, because it has to be read back as a number.
void TstSpreads::boxText_data() {
    QTest::addColumn<double>("spread");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << -999.0 << QString();
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    QTest::newRow("whole") << -7.0 << QStringLiteral("-7");
    QTest::newRow("half") << 3.5 << QStringLiteral("3.5");
}

void TstSpreads::boxText() {
    QFETCH(double, spread);
    QFETCH(QString, text);
    QCOMPARE(SpreadText(spread), text);
    // Checks the way back too: -7.0 becomes "-7", which must read as -7.0 again. The empty text
    // stands for no spread and is left out, as it holds no number.
    if (!text.isEmpty())
        QCOMPARE(BoxNumber(text), spread);
}

// The spreads are set on the list in memory only, and SaveSpreads has to bring them to the table.
// No message is queued, so one that appears fails the test.
void TstSpreads::saveSpreadsTakesGameByPosition() {
    PoolFixture f;
    FillPool(f);
    ScriptedPrompts p;
    CGameList games;
    games.Fetch(f.db(), 1);
    // Item counts positions from 1 and does not look up game ids: the third item is game 15.
    games.Item(1)->Spread(-7);
    games.Item(2)->Spread(3.5);
    games.Item(3)->Spread(0);  // the Monday night game, last in the list
    QVERIFY(SaveSpreads(games, f.db(), 1));
    VERIFY_PROMPTS(p);
    QCOMPARE(StoredSpreads(f), (QList<double>{-7, 3.5, 0}));
    // A depth above zero would mean that SaveSpreads returned with its transaction still open, so
    // later writes would land inside it.
    QCOMPARE(f.db().TransactionDepth(), 0);
}

// With the list emptied, the week has three stored rows and no item to take a spread from. The
// save must then report the error, return false, leave the rows as they were and close its
// transaction.
void TstSpreads::saveSpreadsFailureShown() {
    PoolFixture f;
    FillPool(f);
    CGameList games;
    games.Fetch(f.db(), 1);
    games.RemoveAll();  // no game for the stored rows
    ScriptedPrompts p;
    // A part of the message is enough for a match, so the reason that follows is not pinned down
    // here.
    p.expect(QStringLiteral("occurred for reason"));
    QVERIFY(!SaveSpreads(games, f.db(), 1));
    VERIFY_PROMPTS(p);
    QCOMPARE(StoredSpreads(f), (QList<double>{-999, -999, -999}));
    QCOMPARE(f.db().TransactionDepth(), 0);
}

// The column yes counts only where asked is true. The values in stored are those of games 1, 2 and
// 15.
void TstSpreads::formSave_data() {
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QList<double>>("stored");
    QTest::newRow("all filled") << QStringList{"-7", "3.5", "0"} << false << false << true
                                << QList<double>{-7, 3.5, 0};
    QTest::newRow("one empty, Yes")
        << QStringList{"-7", "", "2"} << true << true << true << QList<double>{-7, -999, 2};
    // A No drops the whole save: -7 and 2 were typed properly, yet neither is stored.
    QTest::newRow("one empty, No")
        << QStringList{"-7", "", "2"} << true << false << false << QList<double>{-999, -999, -999};
    // The rows read the same as after a No, so here only the results of Ok and Saved tell that the
    // save went through.
    QTest::newRow("all empty, Yes")
        << QStringList{"", "", ""} << true << true << true << QList<double>{-999, -999, -999};
}

void TstSpreads::formSave() {
    QFETCH(QStringList, boxes);
    QFETCH(bool, asked);
    QFETCH(bool, yes);
    QFETCH(bool, saved);
    QFETCH(QList<double>, stored);
    PoolFixture f;
    FillPool(f);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    // A reference into the pool's list, not a copy: the last check looks at the games of the same
    // week object that the form was given.
    CWeek& week = *pool.WeekList.ItemById(1);
    CSpreadsForm form(pool);
    QVERIFY(form.Load(week));
    // The form's rows go by game id, so the third box is row 15.
    const int rows[] = {1, 2, 15};
    for (int i = 0; i < 3; ++i)
        form.SetText(rows[i], boxes[i]);
    if (asked)
        p.expect(kNotAll, yes ? Prompts::Answer::Yes : Prompts::Answer::No);
    QCOMPARE(form.Ok().done(), saved);
    VERIFY_PROMPTS(p);
    QCOMPARE(form.Saved(), saved);
    QCOMPARE(StoredSpreads(f), stored);
    // Item goes by position from 1: i = 2 reads Item(3), which is game 15. After a No the spreads
    // in memory are not checked.
    if (saved)  // the games in memory carry the same spreads
        for (int i = 0; i < 3; ++i)
            QCOMPARE(week.m_GameList.Item(i + 1)->Spread(), stored[i]);
}

// Both limits, -99.5 and 99.5, are accepted. The whole text must be a number, so "3.5abc" is
// refused and not cut down to 3.5.
void TstSpreads::outOfRange_data() {
    QTest::addColumn<QString>("box");  // typed into game 2's box; games 1 and 15 get -7 and 3
    QTest::addColumn<bool>("refused");

    QTest::newRow("largest favourite") << "-99.5" << false;
    QTest::newRow("largest underdog") << "99.5" << false;
    QTest::newRow("one point more") << "100.5" << true;
    // If this were taken, the row would read as never entered although the user had filled the
    // box.
    QTest::newRow("the no-spread mark typed") << "-999" << true;
    QTest::newRow("a huge number") << "100000000000000000000000000000000" << true;
    QTest::newRow("an exponent") << "1e+32" << true;
    QTest::newRow("trailing text") << "3.5abc" << true;
    QTest::newRow("two points") << "3.5.5" << true;
}

void TstSpreads::outOfRange() {
    QFETCH(QString, box);
    QFETCH(bool, refused);
    PoolFixture f;
    FillPool(f);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CSpreadsForm form(pool);
    QVERIFY(form.Load(*pool.WeekList.ItemById(1)));
    // Games 1 and 15 get good values, so the question about empty boxes cannot come up and game 2
    // alone decides the outcome.
    form.SetText(1, QStringLiteral("-7"));
    form.SetText(2, box);
    form.SetText(15, QStringLiteral("3"));
    if (refused)
        p.expect(
            QStringLiteral("Spreads must be numbers from -99.5 to 99.5 (game 2); leave the "
                           "box empty for no spread."));
    QCOMPARE(form.Ok().done(), !refused);
    VERIFY_PROMPTS(p);
    // One bad box holds back all three games. With the accepted text "99.5" the rows read -7, 99.5
    // and 3; with "100.5" they stay at -999.
    QCOMPARE(StoredSpreads(f),
             refused ? (QList<double>{-999, -999, -999}) : (QList<double>{-7, box.toDouble(), 3}));
    QCOMPARE(form.Changed(), refused);  // a refused save keeps the window's changes
}

void TstSpreads::formShowsStoredSpreads() {
    PoolFixture f;
    FillPool(f);
    // Written before OpenPool, so the value is in the table when the form loads. Week 1 is the
    // only week here, so the game id is enough to find the row.
    f.exec(QStringLiteral("UPDATE Game SET Spread = -3.5 WHERE GameId = 2"));
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CSpreadsForm form(pool);
    QVERIFY(form.Load(*pool.WeekList.ItemById(1)));
    VERIFY_PROMPTS(p);
    // Game 1 still holds -999, which gives an empty box and not the text "-999".
    QCOMPARE(form.row(1).Spread, QString());
    QCOMPARE(form.row(2).Spread, QStringLiteral("-3.5"));
    QCOMPARE(form.row(2).HomeCity, QStringLiteral("City 3"));
    QCOMPARE(form.row(2).AwayName, QStringLiteral("Team 4"));
    QVERIFY(form.row(15).Visible);
    // The form has rows for ids without a game as well, and these stay hidden: 3 and 14 are the
    // ends of the gap between games 2 and 15.
    QVERIFY(!form.row(3).Visible);
    QVERIFY(!form.row(14).Visible);
    // Filling the boxes from the store must not count as typing, or closing an untouched window
    // would ask whether to save.
    QVERIFY(!form.Changed());
}

void TstSpreads::refused_data() {
    QTest::addColumn<qint32>("player");
    // Held as int because a test row has to be streamed with exactly the column's type; refused
    // turns it back into qint16 for the fixture.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a manager") << 2 << int(WeekStatusCode::Open)
                                   << QStringLiteral("Only a pool manager can enter spreads.");
    QTest::newRow("locked week")
        << 1 << int(WeekStatusCode::Locked)
        << QStringLiteral("Spreads can only be entered while the week is open or unlocked.");
}

void TstSpreads::refused() {
    QFETCH(qint32, player);
    QFETCH(int, status);
    QFETCH(QString, message);
    PoolFixture f;
    FillPool(f, static_cast<qint16>(status));
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, player);
    CSpreadsForm form(pool);
    QVERIFY(form.Load(*pool.WeekList.ItemById(1)));
    // Every visible box is filled with a valid number, so the refusal can come only from the
    // player or the week's status.
    for (int row : {1, 2, 15})
        form.SetText(row, QStringLiteral("-7"));
    p.expect(message);
    QVERIFY(!form.Ok());
    VERIFY_PROMPTS(p);
    QVERIFY(!form.Saved());
    QCOMPARE(StoredSpreads(f), (QList<double>{-999, -999, -999}));
}

// The columns prompt and message differ on purpose. One is the text shown to the user, the other
// the text that the outcome carries, which stays empty in the rows for a declined or failed save.
void TstSpreads::okOutcome_data() {
    QTest::addColumn<qint32>("player");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("box");        // game 2's box; games 1 and 15 get -7 and 3
    QTest::addColumn<bool>("refuseWrites");  // the store refuses to change the games
    QTest::addColumn<QString>("ended");
    QTest::addColumn<QString>("prompt");   // the one message shown
    QTest::addColumn<QString>("message");  // the outcome's message
    const int open = int(WeekStatusCode::Open);
    QTest::newRow("stored") << 1 << open << "3.5" << false << "done" << QString() << QString();
    const QString manager = QStringLiteral("Only a pool manager can enter spreads.");
    QTest::newRow("not a manager")
        << 2 << open << "3.5" << false << "refused" << manager << manager;
    const QString locked =
        QStringLiteral("Spreads can only be entered while the week is open or unlocked.");
    QTest::newRow("locked week") << 1 << int(WeekStatusCode::Locked) << "3.5" << false << "refused"
                                 << locked << locked;
    const QString range = QStringLiteral(
        "Spreads must be numbers from -99.5 to 99.5 (game 2); leave the box empty for no spread.");
    QTest::newRow("out of range") << 1 << open << "100" << false << "input" << range << range;
    QTest::newRow("No to the empty box")
        << 1 << open << "" << false << "declined" << kNotAll << QString();
    QTest::newRow("write refused") << 1 << open << "3.5" << true << "failed"
                                   << QStringLiteral("occurred for reason") << QString();
}

// What OK tells the window and the command line: stored, refused by a rule, refused input,
// declined at the question or failed; every refusal has been shown, with the reason it gives.
void TstSpreads::okOutcome() {
    QFETCH(qint32, player);
    QFETCH(int, status);
    QFETCH(QString, box);
    QFETCH(bool, refuseWrites);
    QFETCH(QString, ended);
    QFETCH(QString, prompt);
    QFETCH(QString, message);
    PoolFixture f;
    FillPool(f, static_cast<qint16>(status));
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f, player);
    CSpreadsForm form(pool);
    QVERIFY(form.Load(*pool.WeekList.ItemById(1)));
    form.SetText(1, QStringLiteral("-7"));
    form.SetText(2, box);
    form.SetText(15, QStringLiteral("3"));
    // Switched on after Load and before Ok, so the error strikes the save itself and not the
    // setup.
    if (refuseWrites)
        f.refuseWrites(QStringLiteral("UPDATE"), QStringLiteral("Game"));
    // The answer No matters for the question about the empty box; the other prompts in the table
    // are plain messages.
    if (!prompt.isEmpty())
        p.expect(prompt, Prompts::Answer::No);
    const Outcome ok = form.Ok();
    VERIFY_PROMPTS(p);
    QCOMPARE(Ended(ok), ended);
    QCOMPARE(form.Saved(), ok.done());
    if (!ok.done())
        QVERIFY(ok.told());
    if (ok.refused())
        QCOMPARE(ok.message(), message);
    // A failure must carry an error code, since zero would look like no error.
    if (ok.failed())
        QVERIFY(ok.error() != 0);
    // Only the row "stored" ends as done, and its box holds 3.5, so the expected values can be
    // fixed. Every other ending must leave all three rows alone.
    QCOMPARE(StoredSpreads(f),
             ok.done() ? (QList<double>{-7, 3.5, 3}) : (QList<double>{-999, -999, -999}));
}

// The column stored holds the spread of game 1 alone. No and Cancel both leave it at -999 and
// differ only in whether the window may close.
void TstSpreads::closing_data() {
    QTest::addColumn<bool>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<double>("stored");
    QTest::newRow("nothing typed") << false << int(Prompts::Answer::None) << true << -999.0;
    QTest::newRow("Yes saves") << true << int(Prompts::Answer::Yes) << true << -7.0;
    QTest::newRow("No drops") << true << int(Prompts::Answer::No) << true << -999.0;
    QTest::newRow("Cancel stays") << true << int(Prompts::Answer::Cancel) << false << -999.0;
}

void TstSpreads::closing() {
    QFETCH(bool, typed);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(double, stored);
    PoolFixture f;
    FillPool(f);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CSpreadsForm form(pool);
    QVERIFY(form.Load(*pool.WeekList.ItemById(1)));
    if (typed) {
        // With all three boxes filled, a Yes saves at once and does not lead to the second
        // question about missing spreads.
        for (int row : {1, 2, 15})
            form.SetText(row, QStringLiteral("-7"));
        p.expect(QStringLiteral("Data has changed.  Do you wish to save?"),
                 static_cast<Prompts::Answer>(answer));
    }
    QCOMPARE(form.QueryClose(), closes);
    VERIFY_PROMPTS(p);
    QCOMPARE(StoredSpreads(f).first(), stored);
    // True for the row "Yes saves" only; the other rows expect -999 in the table.
    if (typed && closes && stored != -999.0)
        QVERIFY(form.Saved());
}

// The cursor is the number of characters before the new key: in "-3" position 2 is the end. A
// minus is taken only at position 0, and a point only if the box has none yet.
void TstSpreads::keys_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QChar>("key");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("minus first") << QString() << 0 << QChar('-') << true;
    QTest::newRow("minus later") << QStringLiteral("7") << 1 << QChar('-') << false;
    QTest::newRow("point") << QStringLiteral("-3") << 2 << QChar('.') << true;
    QTest::newRow("second point") << QStringLiteral("3.5") << 3 << QChar('.') << false;
    QTest::newRow("letter") << QString() << 0 << QChar('a') << false;
}

void TstSpreads::keys() {
    QFETCH(QString, box);
    QFETCH(int, cursor);
    QFETCH(QChar, key);
    QFETCH(bool, accepted);
    PoolFixture f;
    FillPool(f);
    ScriptedPrompts p;
    Pool pool;
    OpenPool(pool, f);
    CSpreadsForm form(pool);
    QVERIFY(form.Load(*pool.WeekList.ItemById(1)));
    form.SetText(1, box);
    // SetText with a text already counts as a change, while setting an empty box to empty does
    // not. Thus a refused minus after "7" still leaves Changed true, and a refused letter in an
    // empty box leaves it false.
    const bool changedBefore = !box.isEmpty();
    // AcceptKey may change this variable: a refused key comes back as 0, an accepted one as it
    // was.
    int ascii = key.unicode();
    QCOMPARE(form.AcceptKey(1, ascii, cursor), accepted);
    QCOMPARE(ascii, accepted ? int(key.unicode()) : 0);
    QCOMPARE(form.Changed(), accepted || changedBefore);
}

// The guiless main runs the tests without a display. The moc file has to be included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstSpreads)
#include "tst_spreads.moc"
