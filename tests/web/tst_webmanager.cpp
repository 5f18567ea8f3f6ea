/*
 * Drives the manager pages of the web application through simulated browsers and checks both the
 * answers and what ends up in the database. Before each test, or each data row of one, init builds
 * a fresh pool, sets known passwords and starts a WebApp on that pool. The tests then request a
 * page, press its buttons or post fields directly, and compare the status, the returned page and
 * values read by SQL straight from the same pool. Browsers depend on the app and the app on the
 * pool, so they are built in that order and taken down in reverse.
 */
#include <QtTest>
#include <map>

#include "base/Random.h"
#include "model/Password.h"
#include "support/PoolFixture.h"
#include "support/SheetPool.h"
#include "web/WebApp.h"
#include "web/WebBrowser.h"

using namespace SheetPool;
using Fields = QHash<QString, QStringList>;
using Edits = QHash<QString, QString>;

namespace {

// Plain texts of the two passwords. Tests type them at login, while the pool gets their hashes
// from m_hashes.
const QString kPatPassword = QStringLiteral("pat");
const QString kManagerPassword = QStringLiteral("boss");
const QString kNotAllSpreads =
    QStringLiteral("Not all spreads have been entered.  Do you wish to continue?");
// The apostrophe is written as an HTML entity because the text is searched for in the page source,
// where it arrives escaped.
const QString kNoTotal = QStringLiteral(
    "Monday night&#39;s total points have not been entered.  Do you wish to continue?");

// Roles a request can be made in. They are also the keys of m_browsers, so a test has at most one
// shared browser per role.
enum class Who { Nobody, Player, Manager };

// Builds the picks of a sheet that takes the away team in each listed game. It starts from a blank
// sheet, so games not in ids stay without a pick.
QString AwayPicks(const QList<int>& ids) {
    QString s = Picks::Blank();
    for (int g : ids)
        Picks::SetCode(s, g, Away(g));
    return s;
}

}  // namespace

// Qt Test runs initTestCase once, and init and cleanup around each test function, or around each
// row when it has a _data function. Rows therefore share nothing but m_hashes, and a test may
// change the pool freely.
class TstWebManager : public QObject {
    Q_OBJECT

    QHash<QString, QString> m_hashes;
    // Declared before the fixture, the app and the browsers, so it is destroyed after them.
    // cleanup leaves it alone; the next init replaces it with a new folder.
    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<PoolFixture> m_fx;
    std::unique_ptr<WebApp> m_app;
    // Filled on demand by As. The browsers are built on *m_app, so they have to go before it does.
    std::map<Who, std::unique_ptr<WebBrowser>> m_browsers;

    // Writes the prepared hash straight into the pool, without going through the web pages. The
    // password must be one that initTestCase hashed: for any other, value() returns an empty
    // string and that would be stored.
    void SetPassword(qint32 id, const QString& password) {
        m_fx->exec(QStringLiteral("UPDATE Player SET Password = ? WHERE PlayerId = ?"),
                   {m_hashes.value(password), id});
    }
    // The browser of who, logged in once per test.
    WebBrowser& As(Who who) {
        // On first use operator[] inserts a null pointer, which the next line takes as the sign
        // that this role has no browser yet. For Nobody the browser is created but never logged
        // in.
        auto& slot = m_browsers[who];
        if (!slot) {
            slot = std::make_unique<WebBrowser>(*m_app);
            if (who == Who::Player)
                slot->login(kPat, kPatPassword);
            else if (who == Who::Manager)
                slot->login(kManager, kManagerPassword);
        }
        return *slot;
    }
    // The manager's browser on page (GET), which must be served.
    WebBrowser& Manager(const QString& page, const Fields& params = {}) {
        WebBrowser& b = As(Who::Manager);
        const int status = b.get(page, params).status;
        // Only a warning, because QCOMPARE and QVERIFY leave the function with a bare return,
        // which does not compile in one that returns a reference. The test goes on with whatever
        // page came back.
        if (status != 200)
            qWarning("%s: %d", qPrintable(page), status);
        return b;
    }
    // Reads one value from the pool itself, so a check does not rely on what the web pages claim
    // to have stored.
    QVariant Stored(const QString& sql, const QVariantList& values = {}) {
        return m_fx->scalar(sql, values);
    }
    int PlayerCount() { return Stored(QStringLiteral("SELECT count(*) FROM Player")).toInt(); }
    // The tests use these values: 1 open, 2 locked, 3 correcting, 4 finished, 5 unlocked.
    int Status(qint16 w) {
        return Stored(QStringLiteral("SELECT WeekStatus FROM Week WHERE WeekId = ?"), {w}).toInt();
    }
    // A game without a spread reads as -999.0, which is what the tests compare with to show that
    // nothing was entered.
    double SpreadOf(qint16 w, int g) {
        return Stored(QStringLiteral("SELECT Spread FROM Game WHERE WeekId = ? AND GameId = ?"),
                      {w, g})
            .toDouble();
    }

  private Q_SLOTS:
    // Hashes both passwords once for the whole run; init then reuses the results for each test
    // instead of hashing again.
    void initTestCase() {
        for (const QString& p : {kPatPassword, kManagerPassword})
            m_hashes.insert(p, HashPassword(p));
    }
    void init() {
        // A fixed seed, set before the pool is filled, makes the numbers drawn from this generator
        // the same in each test.
        Rng().Seed(11);
        m_config = std::make_unique<QTemporaryDir>();
        // Moves the XDG configuration folder to the empty temporary one. This has to happen before
        // the fixture and the app are built, so that settings of the account running the tests do
        // not affect them.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
        m_fx = std::make_unique<PoolFixture>();
        Fill(*m_fx, Rules(true, false, false));
        // The passwords are set by UPDATE, so the players must already be in the pool: on a
        // missing row the statement would change nothing and the logins would fail later.
        SetPassword(kManager, kManagerPassword);
        SetPassword(kPat, kPatPassword);
        WebConfig c;
        // The app must open the very pool the fixture made, or Stored would read a different one.
        // With a server the connection string is filled in and the folder left empty; otherwise it
        // is the other way round.
        c.where =
            m_fx->server() ? PoolLocation{m_fx->conninfo(), {}} : PoolLocation{{}, m_fx->folder()};
        m_app = std::make_unique<WebApp>(c);
    }
    // Users go before what they use: browsers, then the app, then the pool the app was opened on.
    void cleanup() {
        m_browsers.clear();
        m_app.reset();
        m_fx.reset();
    }

    // Who may ask for each manager page, checked on the server for every request.
    void access_data();
    void access();
    void spreadsStored();
    void spreadsRefused_data();
    void spreadsRefused();
    void correctionScoredAndRanked();
    void correctionScoresMarkWinners();
    void correctionRefusedForOpenWeek();
    void unlock_data();
    void unlock();
    void playerAddedCanLogIn();
    void playerRefused_data();
    void playerRefused();
    void passwordReset();
    void passwordRefused_data();
    void passwordRefused();
};

// Makes eight rows for each of the five manager pages, 40 in all, so each page is held to the same
// rules. A new manager page is covered by adding its path to the list.
void TstWebManager::access_data() {
    QTest::addColumn<Who>("who");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("token");  // "", "wrong" or "right"
    QTest::addColumn<int>("status");
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST");
    const QString none, wrong = QStringLiteral("wrong"), right = QStringLiteral("right");
    for (const char* page : {"/manager/spreads", "/manager/correct", "/manager/unlock",
                             "/manager/player", "/manager/password"}) {
        const QString p = QString::fromLatin1(page);
        const auto row = [&](const char* what) -> QTestData& {
            return QTest::addRow("%s: %s", page, what);
        };
        row("nobody's page to login") << Who::Nobody << get << p << none << 303;
        // A page request without a login is redirected, but a post gets 401. There is no session
        // to take a token from here, so access() sends a random one.
        row("nobody's post") << Who::Nobody << post << p << right << 401;
        row("player's page") << Who::Player << get << p << none << 403;
        // The player sends the valid token of their own session, so this 403 is due to the role
        // and not to the token.
        row("player's post") << Who::Player << post << p << right << 403;
        // Expects 405 although a player would get 403 for a GET or POST: the method is judged
        // before the role.
        row("player's put") << Who::Player << "PUT" << p << right << 405;
        row("manager's post without token") << Who::Manager << post << p << none << 403;
        row("manager's post with a wrong token") << Who::Manager << post << p << wrong << 403;
        // The one row that is served. Its request carries the same command fields as the posts,
        // and the checks at the end of access() show that a GET changes nothing.
        row("manager's page") << Who::Manager << get << p << none << 200;
    }
}

void TstWebManager::access() {
    QFETCH(Who, who);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, token);
    QFETCH(int, status);
    m_fx->setWeekStatus(kShort, 2);  // locked: it could be unlocked or corrected
    // Kept from before the request, since the fields sent include a new password for Pat, the
    // player with id 2.
    const QString pat =
        Stored(QStringLiteral("SELECT Password FROM Player WHERE PlayerId = 2")).toString();
    WebBrowser& b = As(who);
    QString csrf;
    if (who != Who::Nobody) {
        // The token is taken from the pick sheet because a player may open that page, while the
        // manager pages refuse them.
        b.get(QStringLiteral("/sheet"));
        csrf = b.csrf();
        // An empty token would make the "right" rows fall back to a random one further down, and
        // they would no longer test what their names say.
        QVERIFY(!csrf.isEmpty());
    }
    // What each page's command would need to change something.
    Fields params{{QStringLiteral("week"), {QString::number(kShort)}},
                  {QStringLiteral("action"), {QStringLiteral("save")}},
                  {QStringLiteral("s1"), {QStringLiteral("3")}},
                  {QStringLiteral("first"), {QStringLiteral("Eve")}},
                  {QStringLiteral("player"), {QString::number(kPat)}},
                  {QStringLiteral("password"), {QStringLiteral("x")}},
                  {QStringLiteral("verify"), {QStringLiteral("x")}}};
    // For "right" the session's token is sent, or a random one when nobody is logged in. With an
    // empty token column neither branch runs and the request has no csrf field at all.
    if (token == QLatin1String("right"))
        params[QStringLiteral("csrf")] << (csrf.isEmpty() ? Sessions::RandomToken() : csrf);
    else if (token == QLatin1String("wrong"))
        params[QStringLiteral("csrf")] << Sessions::RandomToken();
    const WebResponse r = b.request(method, path, params);
    QCOMPARE(r.status, status);
    if (status == 303)
        QCOMPARE(r.Header("Location"), QByteArray("/login"));
    // Both a wrong role and a bad token give 403. The message tells them apart, so a player's
    // refusal is shown to come from the role.
    if (status == 403 && who == Who::Player)
        QVERIFY(b.page().contains(QLatin1String("Only a pool manager can")));
    // Nothing a refused request asked for has happened.
    QCOMPARE(Status(kShort), 2);
    // The request asked for a spread of 3 in game 1. A stored value would replace the -999 that
    // stands for no spread.
    QCOMPARE(SpreadOf(kShort, 1), -999.0);
    QCOMPARE(PlayerCount(), 4);
    QCOMPARE(Stored(QStringLiteral("SELECT Password FROM Player WHERE PlayerId = 2")).toString(),
             pat);
}

void TstWebManager::spreadsStored() {
    WebBrowser& b =
        Manager(QStringLiteral("/manager/spreads"), {{"week", {QString::number(kShort)}}});
    QVERIFY(b.page().contains(QLatin1String("name=\"s12\"")));
    QVERIFY(!b.page().contains(QLatin1String("name=\"s13\"")));  // not a game of this week
    Edits spreads;
    // Each game gets its own number plus a half, 1.5 for game 1 up to 15.5 for game 15, so a
    // spread stored under the wrong game would be noticed. The two inserts below replace the
    // entries of games 2 and 4.
    for (int g : GameIds(13))
        spreads.insert(QStringLiteral("s%1").arg(g), QString::number(g) + QStringLiteral(".5"));
    spreads.insert(QStringLiteral("s2"), QStringLiteral("-7"));
    spreads.insert(QStringLiteral("s4"), QString());  // no spread
    // The window's question comes to the page; nothing is stored until it is answered.
    QCOMPARE(b.press(QStringLiteral("save"), spreads, QStringLiteral("spreads")).status, 200);
    QVERIFY2(b.page().contains(kNotAllSpreads), qPrintable(b.page()));
    QCOMPARE(SpreadOf(kShort, 1), -999.0);
    // Answering no drops the question but not the typed values: they come back in the form, as the
    // check of s2 shows.
    QCOMPARE(b.press(QStringLiteral("answer:no"), {}, QStringLiteral("spreads")).status, 200);
    QCOMPARE(SpreadOf(kShort, 1), -999.0);
    QVERIFY(!b.page().contains(QLatin1String("alertdialog")));
    QCOMPARE(b.formFields().value(QStringLiteral("s2")), QStringList{QStringLiteral("-7")});
    // No edits are passed: the values come from the form as the page returned it. Box s4 is still
    // empty, so the question is asked again and this time answered with yes.
    b.press(QStringLiteral("save"), {}, QStringLiteral("spreads"));
    QCOMPARE(b.press(QStringLiteral("answer:yes"), {}, QStringLiteral("spreads")).status, 200);
    QVERIFY(b.page().contains(QLatin1String("The spreads have been saved.")));
    QCOMPARE(SpreadOf(kShort, 1), 1.5);
    QCOMPARE(SpreadOf(kShort, 2), -7.0);
    QCOMPARE(SpreadOf(kShort, 4), -999.0);
    QCOMPARE(SpreadOf(kShort, 15), 15.5);
    // The pick sheet shows them.
    b.get(QStringLiteral("/sheet"), {{"week", {QString::number(kShort)}}});
    // This is game 2, stored as -7: the sign selects the team that gets the points and is not
    // shown. Game 7 cannot be mistaken for it, as its spread is 7.5.
    QVERIFY(b.page().contains(QLatin1String("Spread: 7 points to City 4 Team 4")));
}

// Two rows vary the box in an open week and two vary the week status with a valid box. The
// unlocked week is the accepted case, which shows that the same post does get through when nothing
// is wrong with it.
void TstWebManager::spreadsRefused_data() {
    QTest::addColumn<int>("weekStatus");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("out of range") << 1 << "100" << 409
                                  << "Spreads must be numbers from -99.5 to 99.5 (game 3); leave "
                                     "the box empty for no spread.";
    QTest::newRow("not a number") << 1 << "3x" << 409
                                  << "Spreads must be numbers from -99.5 to 99.5 (game 3)";
    QTest::newRow("locked week") << 2 << "3" << 409
                                 << "Spreads can only be entered while the week is open or "
                                    "unlocked.";
    QTest::newRow("unlocked week") << 5 << "3" << 200 << "The spreads have been saved.";
}

void TstWebManager::spreadsRefused() {
    QFETCH(int, weekStatus);
    QFETCH(QString, box);
    QFETCH(int, status);
    QFETCH(QString, message);
    m_fx->setWeekStatus(kFull, static_cast<qint16>(weekStatus));
    WebBrowser& b =
        Manager(QStringLiteral("/manager/spreads"), {{"week", {QString::number(kFull)}}});
    // The fields are put together by hand and posted directly, so they reach the server whatever
    // the page for a locked week lets the user do.
    Fields f{{QStringLiteral("csrf"), {b.csrf()}},
             {QStringLiteral("week"), {QString::number(kFull)}},
             {QStringLiteral("action"), {QStringLiteral("save")}}};
    for (int g : GameIds(15))
        f[QStringLiteral("s%1").arg(g)] << QStringLiteral("1");
    // Assigned rather than appended: the loop already gave s3 the value 1, and << would send the
    // field twice.
    f[QStringLiteral("s3")] = QStringList{box};
    QCOMPARE(b.post(QStringLiteral("/manager/spreads"), f).status, status);
    QVERIFY2(b.page().contains(message), qPrintable(b.page()));
    // Game 1 always carries a valid 1. When box 3 or the week is refused it must keep the
    // fixture's spread, so a form is stored whole or not at all.
    QCOMPARE(SpreadOf(kFull, 1), status == 200 ? 1.0 : Spread(1));
    // The refused box stays on the page as typed.
    QVERIFY(b.page().contains(QStringLiteral("name=\"s3\" id=\"s3\" value=\"%1\"").arg(box)));
}

void TstWebManager::correctionScoredAndRanked() {
    // The two sheets are opposites, Pat taking the home team in all 15 games and Finch the away
    // team, so each game is right on exactly one of them.
    m_fx->addSheet(kFull, kPat, HomePicks(GameIds(15)), Picks::Blank(),
                   {{QStringLiteral("TieBreakerPoints"), 40}});
    m_fx->addSheet(kFull, kFinch, AwayPicks(GameIds(15)), Picks::Blank(),
                   {{QStringLiteral("TieBreakerPoints"), 30}});
    // The week must be locked, correcting or finished to be corrected, and the fixture sets that
    // directly.
    m_fx->setWeekStatus(kFull, 2);
    WebBrowser& b =
        Manager(QStringLiteral("/manager/correct"), {{"week", {QString::number(kFull)}}});
    // The home team wins every game but the first two, which the away team wins.
    Edits results;
    for (int g : GameIds(15))
        results.insert(QStringLiteral("m%1").arg(g), QStringLiteral("home"));
    results.insert(QStringLiteral("m1"), QStringLiteral("away"));
    results.insert(QStringLiteral("m2"), QStringLiteral("away"));
    // No total yet: the window's question.
    QCOMPARE(b.press(QStringLiteral("correct"), results, QStringLiteral("correct")).status, 200);
    QVERIFY2(b.page().contains(kNoTotal), qPrintable(b.page()));
    QCOMPARE(b.press(QStringLiteral("answer:no"), {}, QStringLiteral("correct")).status, 200);
    QCOMPARE(Status(kFull), 2);
    QVERIFY(b.page().contains(QLatin1String("name=\"total\" value=\"\" inputmode=\"numeric\"")));
    QVERIFY(b.page().contains(QLatin1String(" autofocus>")));  // the total takes the cursor
    // The marks chosen before are still on the page; the total typed now.
    QCOMPARE(b.formFields().value(QStringLiteral("m1")), QStringList{QStringLiteral("away")});
    // Sends just the total as an edit. The 15 marks are resubmitted from the form, which kept them
    // through the question.
    const WebResponse done =
        b.press(QStringLiteral("correct"), {{QStringLiteral("total"), QStringLiteral("41")}},
                QStringLiteral("correct"));
    QCOMPARE(done.status, 303);
    // The literal 5 is the id of kFull, here and in the queries below, so they have to change
    // together.
    QCOMPARE(done.Header("Location"), QByteArray("/rank?week=5"));
    QCOMPARE(Status(kFull), 4);  // finished
    // Home wins 15 - 2 = 13 games, and Pat picked home in each of them.
    QCOMPARE(Stored(QStringLiteral("SELECT CorrectCount FROM Sheet WHERE WeekId = 5 AND "
                                   "PlayerId = ?"),
                    {kPat})
                 .toInt(),
             13);
    QCOMPARE(
        Stored(QStringLiteral("SELECT Rank FROM Sheet WHERE WeekId = 5 AND PlayerId = ?"), {kPat})
            .toInt(),
        1);
    QCOMPARE(Stored(QStringLiteral("SELECT TieBreakerPoints FROM CorrectionSheet WHERE "
                                   "WeekId = 5"))
                 .toInt(),
             41);
    // The ranking page shows it: Pat first with 13 correct, Finch second with 2.
    QCOMPARE(b.get(QStringLiteral("/rank"), {{"week", {QString::number(kFull)}}}).status, 200);
    const QString page = b.page();
    const qsizetype pat = page.indexOf(QLatin1String("<th scope=\"row\">Player,Pat</th>"));
    const qsizetype finch =
        page.indexOf(QLatin1String("<th scope=\"row\">Finch,Bartholomew Q.</th>"));
    // indexOf gives -1 for a name that is not found. A missing Pat fails the first condition and a
    // missing Finch the second, so this checks presence as well as order.
    QVERIFY2(pat > 0 && finch > pat, qPrintable(page.mid(page.indexOf(QLatin1String("<table")))));
    // Cutting the page from Pat's name to Finch's ties the cells to Pat's row. They start with the
    // rank 1 and the 13 correct picks read from the pool above.
    QVERIFY(page.mid(pat, finch - pat).contains(QLatin1String("<td>1</td><td>13</td><td>2</td>")));
    // The correction page shows the stored results again.
    b.get(QStringLiteral("/manager/correct"), {{"week", {QString::number(kFull)}}});
    QCOMPARE(b.formFields().value(QStringLiteral("m2")), QStringList{QStringLiteral("away")});
    QCOMPARE(b.formFields().value(QStringLiteral("total")), QStringList{QStringLiteral("41")});
}

// Shows how typed scores, chosen marks and the total affect each other. Apply works the form out
// again and returns it without storing, so the results are read from the form fields.
void TstWebManager::correctionScoresMarkWinners() {
    m_fx->setRules(Rules(false, false, false));
    m_fx->setWeekStatus(kShort, 3);
    WebBrowser& b =
        Manager(QStringLiteral("/manager/correct"), {{"week", {QString::number(kShort)}}});
    // Scores typed mark the winner as when their boxes are left; the last game sets the total.
    b.press(QStringLiteral("apply"),
            {{QStringLiteral("a1"), QStringLiteral("21")},
             {QStringLiteral("h1"), QStringLiteral("14")},
             {QStringLiteral("a2"), QStringLiteral("10")},
             {QStringLiteral("h2"), QStringLiteral("10")},
             {QStringLiteral("a15"), QStringLiteral("17")},
             {QStringLiteral("h15"), QStringLiteral("24")}},
            QStringLiteral("correct"));
    // Reads the marks of games 1, 2 and 15 and the total from the current page. value(0) gives an
    // empty string for a missing field, so the comparison fails instead of reading past the end of
    // a list.
    const auto marks = [&] {
        const Fields f = b.formFields();
        return QStringList{
            f.value(QStringLiteral("m1")).value(0), f.value(QStringLiteral("m2")).value(0),
            f.value(QStringLiteral("m15")).value(0), f.value(QStringLiteral("total")).value(0)};
    };
    // 21 to 14 marks the away team, 10 to 10 a tie and 17 to 24 the home team; the total is 17 +
    // 24 = 41 from game 15. The extra parentheses keep the macro from splitting the list at its
    // commas.
    QCOMPARE(marks(), (QStringList{"away", "tie", "home", "41"}));
    // A mark chosen afterwards wins over the scores, as a click on the team's frame does.
    b.press(QStringLiteral("apply"), {{QStringLiteral("m1"), QStringLiteral("home")}},
            QStringLiteral("correct"));
    QCOMPARE(marks(), (QStringList{"home", "tie", "home", "41"}));
    QCOMPARE(Status(kShort), 3);  // nothing stored by Apply
    // A score out of range is refused with the window's message; the box takes the cursor.
    QCOMPARE(b.press(QStringLiteral("correct"), {{QStringLiteral("a15"), QStringLiteral("100")}},
                     QStringLiteral("correct"))
                 .status,
             409);
    QVERIFY(
        b.page().contains(QLatin1String("Scores must be whole numbers from 0 to 99 (game 15).")));
    QVERIFY(b.page().contains(QLatin1String("aria-label=\"Score of City 30 Team 30\" autofocus")));
    // Neither the two uses of Apply nor the refused correction may leave a row behind.
    QCOMPARE(Stored(QStringLiteral("SELECT count(*) FROM CorrectionSheet")).toInt(), 0);
}

// kFull is open (status 1) in the fresh pool. The page disables the button, and the server must
// refuse the same command when it is posted without it.
void TstWebManager::correctionRefusedForOpenWeek() {
    WebBrowser& b =
        Manager(QStringLiteral("/manager/correct"), {{"week", {QString::number(kFull)}}});
    QVERIFY(b.page().contains(QLatin1String("value=\"correct\" class=\"primary\" disabled")));
    // Sent all the same: the form state refuses it with the window's words.
    QCOMPARE(b.post(QStringLiteral("/manager/correct"),
                    {{QStringLiteral("csrf"), {b.csrf()}},
                     {QStringLiteral("week"), {QString::number(kFull)}},
                     {QStringLiteral("action"), {QStringLiteral("correct")}},
                     {QStringLiteral("wt"), {QString()}},
                     {QStringLiteral("m1"), {QStringLiteral("home")}}})
                 .status,
             409);
    QVERIFY(b.page().contains(
        QLatin1String("Only a locked, correcting or finished week can be corrected.")));
    QCOMPARE(Status(kFull), 1);
    QCOMPARE(Stored(QStringLiteral("SELECT count(*) FROM CorrectionSheet")).toInt(), 0);
}

// Statuses 2, 3 and 4 all lead to 5. For 1 and 5 the after column repeats the before column, since
// a refusal must leave the week as it was.
void TstWebManager::unlock_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("message");
    const QString refused =
        QStringLiteral("Only a locked, correcting or finished week can be unlocked.");
    QTest::newRow("open: refused") << 1 << 409 << 1 << refused;
    QTest::newRow("unlocked: refused") << 5 << 409 << 5 << refused;
    QTest::newRow("locked") << 2 << 200 << 5 << "The week has been unlocked.";
    QTest::newRow("correcting") << 3 << 200 << 5 << "The week has been unlocked.";
    QTest::newRow("finished") << 4 << 200 << 5 << "The week has been unlocked.";
}

void TstWebManager::unlock() {
    QFETCH(int, before);
    QFETCH(int, status);
    QFETCH(int, after);
    QFETCH(QString, message);
    m_fx->setWeekStatus(kFourteen, static_cast<qint16>(before));
    WebBrowser& b =
        Manager(QStringLiteral("/manager/unlock"), {{"week", {QString::number(kFourteen)}}});
    // The button has to be disabled in exactly those cases where the post below is refused, so the
    // expected status serves for both checks.
    QCOMPARE(b.page().contains(QLatin1String("class=\"primary\" disabled>Unlock Week")),
             status != 200);
    // Sent even where the page offers no button: the server decides.
    QCOMPARE(b.post(QStringLiteral("/manager/unlock"),
                    {{QStringLiteral("csrf"), {b.csrf()}},
                     {QStringLiteral("week"), {QString::number(kFourteen)}}})
                 .status,
             status);
    QVERIFY2(b.page().contains(message), qPrintable(b.page()));
    QCOMPARE(Status(kFourteen), after);
}

void TstWebManager::playerAddedCanLogIn() {
    WebBrowser& b = Manager(QStringLiteral("/manager/player"));
    // The two passwords differ in the case of one letter and are still accepted as the same. The
    // login further down uses a third spelling, all capitals, and must work too.
    const WebResponse r = b.press(QStringLiteral("save"),
                                  {{QStringLiteral("first"), QStringLiteral("Eve")},
                                   {QStringLiteral("last"), QStringLiteral("Newman")},
                                   {QStringLiteral("password"), QStringLiteral("Secret9")},
                                   {QStringLiteral("verify"), QStringLiteral("secret9")},
                                   {QStringLiteral("phone"), QStringLiteral("x123")}},
                                  QStringLiteral("player"));
    QCOMPARE(r.status, 200);
    QVERIFY2(b.page().contains(QLatin1String("Eve Newman has been added.")), qPrintable(b.page()));
    // The search leaves out the first letter, so it finds both spellings that were typed, Secret9
    // and secret9.
    QVERIFY(!b.page().contains(QLatin1String("ecret9")));  // never sent back
    QCOMPARE(PlayerCount(), 5);
    const qint32 eve = Stored(QStringLiteral("SELECT PlayerId FROM Player WHERE FirstName = "
                                             "'Eve'"))
                           .toInt();
    QCOMPARE(
        Stored(QStringLiteral("SELECT PhoneExt FROM Player WHERE PlayerId = ?"), {eve}).toString(),
        QStringLiteral("x123"));
    // The window's question after the save: Yes empties the form for the next player.
    QVERIFY(b.page().contains(QLatin1String("Add Another Player?")));
    QCOMPARE(b.press(QStringLiteral("answer:yes"), {}, QStringLiteral("player")).status, 200);
    QCOMPARE(b.formFields().value(QStringLiteral("first")), QStringList{QString()});
    // Still 5: answering the question clears the form and does not add Eve a second time.
    QCOMPARE(PlayerCount(), 5);
    // A browser of its own for the new player, so the manager stays logged in on b for the second
    // half of the test.
    WebBrowser newcomer(*m_app, QStringLiteral("192.0.2.40"));
    QCOMPARE(newcomer.login(eve, QStringLiteral("SECRET9")).status, 303);
    QCOMPARE(newcomer.get(QStringLiteral("/manager/player")).status, 403);  // not a manager
    // No closes it: back to the pick sheet.
    b.press(QStringLiteral("save"),
            {{QStringLiteral("first"), QStringLiteral("Max")},
             {QStringLiteral("password"), QStringLiteral("m")},
             {QStringLiteral("verify"), QStringLiteral("m")}},
            QStringLiteral("player"));
    const WebResponse no = b.press(QStringLiteral("answer:no"), {}, QStringLiteral("player"));
    QCOMPARE(no.status, 303);
    QCOMPARE(no.Header("Location"), QByteArray("/sheet"));
    QCOMPARE(PlayerCount(), 6);
}

void TstWebManager::playerRefused_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("verify");
    QTest::addColumn<QString>("message");
    const QString taken =
        QStringLiteral("Player with this name already exists. Please enter different name.");
    QTest::newRow("no first name") << ""
                                   << "Doe"
                                   << "pw1"
                                   << "pw1"
                                   << "First name required";
    // The existing player is Pat Player, so names are compared without regard to case.
    QTest::newRow("the same name") << "pat"
                                   << "PLAYER"
                                   << "pw1"
                                   << "pw1" << taken;
    // Cyrillic capital Er and small a: the name reads as Pat Player.
    QTest::newRow("a look-alike name") << QString::fromUtf8("\xd0\xa0\xd0\xb0t") << "Player"
                                       << "pw1"
                                       << "pw1" << taken;
    // The literal is split because "a" is a hex digit: written in one piece, the escape \x8b would
    // run on into the "a" of "at". The bytes are a zero-width space in UTF-8, which must not make
    // the name count as a new one.
    QTest::newRow("a zero-width space") << QString::fromUtf8(
                                               "P\xe2\x80\x8b"
                                               "at")
                                        << "Player"
                                        << "pw1"
                                        << "pw1" << taken;
    QTest::newRow("passwords differ") << "Eve"
                                      << "Doe"
                                      << "pw1"
                                      << "pw2"
                                      << "Password not the same. Please enter password again";
    // Twelve characters, where ten are allowed. Both entries match, so the length is what gets
    // refused.
    QTest::newRow("password too long") << "Eve"
                                       << "Doe"
                                       << "longpassword"
                                       << "longpassword"
                                       << "The password may be at most 10 characters long.";
    QTest::newRow("a line break") << "Eve\nX"
                                  << "Doe"
                                  << "pw1"
                                  << "pw1"
                                  << "The first name may not contain control characters";
}

// Each row breaks one rule and expects the same outcome: 409, its own message, no fifth player and
// a form that keeps the names but not the password.
void TstWebManager::playerRefused() {
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, password);
    QFETCH(QString, verify);
    QFETCH(QString, message);
    WebBrowser& b = Manager(QStringLiteral("/manager/player"));
    const WebResponse r = b.press(QStringLiteral("save"),
                                  {{QStringLiteral("first"), first},
                                   {QStringLiteral("last"), last},
                                   {QStringLiteral("password"), password},
                                   {QStringLiteral("verify"), verify}},
                                  QStringLiteral("player"));
    QCOMPARE(r.status, 409);
    QVERIFY2(b.page().contains(message), qPrintable(b.page()));
    QCOMPARE(PlayerCount(), 4);
    // A plain search of the whole page, so a row's password must be a string that the page does
    // not contain for some other reason.
    QVERIFY(!b.page().contains(password));
    // The question about adding another player belongs to a successful save and must not follow a
    // refusal.
    QVERIFY(!b.page().contains(QLatin1String("alertdialog")));
    // The names stay on the page for the correction.
    QCOMPARE(b.formFields().value(QStringLiteral("last")), QStringList{last});
}

void TstWebManager::passwordReset() {
    WebBrowser& b = Manager(QStringLiteral("/manager/password"));
    // Option value 2 is Pat's id, the same player as kPat and as the literal 2 in the query below.
    QVERIFY(b.page().contains(QLatin1String("<option value=\"2\">Player,Pat</option>")));
    const WebResponse r = b.press(QStringLiteral("save"),
                                  {{QStringLiteral("player"), QString::number(kPat)},
                                   {QStringLiteral("password"), QStringLiteral("fresh1")},
                                   {QStringLiteral("verify"), QStringLiteral("fresh1")}},
                                  QStringLiteral("password-form"));
    QCOMPARE(r.status, 200);
    QVERIFY2(b.page().contains(QLatin1String("The password of Pat Player has been set.")),
             qPrintable(b.page()));
    QVERIFY(!b.page().contains(QLatin1String("fresh1")));
    // Logs in with a separate browser, first with the old password and then with the new one: the
    // reset must both stop the one and enable the other.
    WebBrowser pat(*m_app, QStringLiteral("192.0.2.41"));
    QCOMPARE(pat.login(kPat, kPatPassword).status, 401);
    QCOMPARE(pat.login(kPat, QStringLiteral("fresh1")).status, 303);
    // The rest of Pat's details are as they were.
    QCOMPARE(Stored(QStringLiteral("SELECT FirstName FROM Player WHERE PlayerId = 2")).toString(),
             QStringLiteral("Pat"));
    QCOMPARE(PlayerCount(), 4);
}

// The status tells two kinds of refusal apart: 400 when no existing player is chosen or the
// password is left empty, 409 when a password was entered but is not acceptable.
void TstWebManager::passwordRefused_data() {
    QTest::addColumn<qint32>("player");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("verify");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("nobody chosen") << 0 << "pw1"
                                   << "pw1" << 400 << "Please select player.";
    // An id without a player gets the same answer as no choice at all.
    QTest::newRow("no such player") << 999 << "pw1"
                                    << "pw1" << 400 << "Please select player.";
    QTest::newRow("empty") << kPat << ""
                           << "" << 400 << "Please enter the new password twice.";
    QTest::newRow("passwords differ")
        << kPat << "pw1"
        << "pw2" << 409 << "Password not the same. Please enter password again";
    // Eleven characters, one more than the limit, so this tests the boundary itself.
    QTest::newRow("too long") << kPat << "elevenchars"
                              << "elevenchars" << 409
                              << "The password may be at most 10 characters long.";
}

void TstWebManager::passwordRefused() {
    QFETCH(qint32, player);
    QFETCH(QString, password);
    QFETCH(QString, verify);
    QFETCH(int, status);
    QFETCH(QString, message);
    WebBrowser& b = Manager(QStringLiteral("/manager/password"));
    QCOMPARE(b.press(QStringLiteral("save"),
                     {{QStringLiteral("player"), QString::number(player)},
                      {QStringLiteral("password"), password},
                      {QStringLiteral("verify"), verify}},
                     QStringLiteral("password-form"))
                 .status,
             status);
    QVERIFY2(b.page().contains(message), qPrintable(b.page()));
    // Each string contains the empty one, so without this condition the check would fail for the
    // row with the empty password.
    if (!password.isEmpty())
        QVERIFY(!b.page().contains(password));
    WebBrowser pat(*m_app, QStringLiteral("192.0.2.42"));
    QCOMPARE(pat.login(kPat, kPatPassword).status, 303);  // the old password still works
}

// Runs the tests on a QCoreApplication, without a display. The moc file is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstWebManager)
#include "tst_webmanager.moc"
