/*
 * Tests the web front end on two levels. Most tests send requests to the handlers through
 * WebBrowser and then compare status, cookies, page text and the rows in the database; the usual
 * path is to log in, load a sheet, press its buttons and look at what was stored. The tests at the
 * end start a real server on the loopback address and write raw HTTP to it, and two others use the
 * prompt classes directly. A new pool and WebApp are built for each test, except that the rows of
 * the access table share one set. Where time matters for sessions and login waits, the app's
 * clocks are moved forward by hand, so those tests do not sleep.
 */
#include <QTcpSocket>
#include <QtTest>
#include <map>
#include <thread>

#include "base/Random.h"
#include "model/Password.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"
#include "support/SheetPool.h"
#include "web/Html.h"
#include "web/WebApp.h"
#include "web/WebBrowser.h"
#include "web/WebPrompts.h"
#include "web/WebServer.h"

using namespace SheetPool;
using Fields = QHash<QString, QStringList>;

namespace {

const QString kPatPassword = QStringLiteral("pat");
const QString kManagerPassword = QStringLiteral("boss");
// Both questions are compared with the text character by character, including the two spaces
// between the sentences.
const QString kAllGames =
    QStringLiteral("All games have not been selected.  Do you wish to continue?");
// Written with the apostrophe escaped, because it is searched for in the HTML of the page.
const QString kMonday = QStringLiteral(
    "Monday night&#39;s total points have not been entered.  Do you wish to continue?");
const QString kLocked = QStringLiteral("This week has been locked.  It is too late to save picks.");

enum class Who { Nobody, Player, Manager };

// Reads the database directly, so a test sees what was stored and not what the page reports.
QString StoredPicks(PoolFixture& f, qint16 w, qint32 p) {
    return f
        .scalar(QStringLiteral("SELECT Picks FROM Sheet WHERE WeekId = ? AND PlayerId = ?"), {w, p})
        .toString();
}

// Counts the sheets of all weeks and players. In a pool to which the test added none, 0 therefore
// proves that nothing was saved.
int SheetRows(PoolFixture& f) {
    return f.scalar(QStringLiteral("SELECT count(*) FROM Sheet")).toInt();
}

}  // namespace

class TstWeb : public QObject {
    Q_OBJECT

    QHash<QString, QString> m_hashes;
    // The order of these members matters on destruction, which runs backwards: the browsers hold
    // references to the app and go first, then the app, then the fixture it was configured from,
    // then the directory.
    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<PoolFixture> m_fx;
    std::unique_ptr<WebApp> m_app;
    // True while an access row's pool may be taken over by the next row. init() sets it and
    // cleanup() clears it.
    bool m_reuse = false;
    // One browser per role for the access table, made and logged in when a row first needs it.
    std::map<Who, std::unique_ptr<WebBrowser>> m_browsers;

    // The fixture keeps its pool either on a database server or in a folder. Just one half of the
    // location is filled in, so the same tests can run on both kinds.
    WebConfig Config() const {
        WebConfig c;
        c.where =
            m_fx->server() ? PoolLocation{m_fx->conninfo(), {}} : PoolLocation{{}, m_fx->folder()};
        return c;
    }
    // Looks the hash up and does not compute it. The password must be one of those prepared in
    // initTestCase(); for another one the lookup gives an empty string, and that would be stored.
    void SetPassword(qint32 id, const QString& password) {
        m_fx->exec(QStringLiteral("UPDATE Player SET Password = ? WHERE PlayerId = ?"),
                   {m_hashes.value(password), id});
    }
    // A browser logged in as who.
    std::unique_ptr<WebBrowser> As(Who who) {
        // For Nobody the browser is returned without having sent a request, so it has no cookies.
        auto b = std::make_unique<WebBrowser>(*m_app);
        if (who == Who::Player)
            b->login(kPat, kPatPassword);
        else if (who == Who::Manager)
            b->login(kManager, kManagerPassword);
        return b;
    }

  private Q_SLOTS:
    // Runs once before all tests. The hashes are computed here and reused, so that init() does not
    // hash again for each test.
    void initTestCase() {
        for (const QString& p : {kPatPassword, kManagerPassword})
            m_hashes.insert(p, HashPassword(p));
    }
    void init() {
        // A fixed seed gives the tests the same sequence of random numbers in each run. It stands
        // before the early return, so the rows that share a pool start from it too.
        Rng().Seed(7);
        // The rows of the access table change nothing (each checks so): they share one pool and
        // one browser per role, which saves a login (two password checks) per row.
        if (m_fx && QByteArray(QTest::currentTestFunction()) == "access" && m_reuse)
            return;
        // The first access row finds no pool it may take over, builds one below and marks it for
        // the rows that follow.
        m_reuse = QByteArray(QTest::currentTestFunction()) == "access";
        // Browsers refer to the app, so those left from the access rows have to go before the app
        // is replaced.
        m_browsers.clear();
        m_config = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
        m_fx = std::make_unique<PoolFixture>();
        Fill(*m_fx);
        // Only these two get a password from here. login_data() relies on kFinch having none.
        SetPassword(kManager, kManagerPassword);
        SetPassword(kPat, kPatPassword);
        // Comes after the fixture has been filled, as Config() takes the location of the pool from
        // it.
        m_app = std::make_unique<WebApp>(Config());
    }
    void cleanup() {
        // Keeps everything after a passed access row. A failed row falls through to the full
        // clean-up, so the next one starts with a new pool and is not judged by leftovers.
        if (m_reuse && QByteArray(QTest::currentTestFunction()) == "access" &&
            !QTest::currentTestFailed())
            return;
        m_browsers.clear();
        m_app.reset();
        m_fx.reset();
        // Makes the next init() build a new set even if it is for another access row.
        m_reuse = false;
    }

    // Every request is checked on the server: session, form token, role.
    void access_data();
    void access();
    void securityHeaders();
    void sessionCookies_data();
    void sessionCookies();
    void sessionsEnd();
    void login_data();
    void login();
    void loginNeedsItsFormToken();
    void loginThrottle();
    void loginThrottleSparesKnownBrowser();
    void escaping();
    void pickAndUnpick();
    void sheetPageSize();
    void saveAsksAndStoresLikeTheWindow();
    void noToMondayQuestionFocusesTotal();
    void lateSaveRefused();
    void failedSaveIsServerError();
    void lockedWeekReadOnly();
    void ratingRules();
    void promptsPerThread();
    void answersMatchTheQuestion();
    void overLoopback();
    void limits_data();
    void limits();
    void idleConnectionClosed();
};

void TstWeb::access_data() {
    QTest::addColumn<Who>("who");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("token");  // "", "wrong" or "right"
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("location");
    // The empty string serves two columns: as a token it means that none is sent, as a location
    // that no redirect is expected.
    const QString none, wrong = QStringLiteral("wrong"), right = QStringLiteral("right");
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST");
    const QString login = QStringLiteral("/login");
    QTest::newRow("nobody: root to login") << Who::Nobody << get << "/" << none << 303 << login;
    // Someone without a session who asks for a page is redirected to the login, while a post in
    // the same position gets a plain 401.
    QTest::newRow("nobody: sheet page to login")
        << Who::Nobody << get << "/sheet" << none << 303 << login;
    QTest::newRow("nobody: sheet post") << Who::Nobody << post << "/sheet" << none << 401 << none;
    QTest::newRow("nobody: lock page to login")
        << Who::Nobody << get << "/manager/lock" << none << 303 << login;
    // There is no right token without a session, so access() sends a random one; the missing
    // session must decide first.
    QTest::newRow("nobody: lock") << Who::Nobody << post << "/manager/lock" << right << 401 << none;
    QTest::newRow("nobody: login page") << Who::Nobody << get << "/login" << none << 200 << none;
    QTest::newRow("nobody: style")
        << Who::Nobody << get << "/static/style.css" << none << 200 << none;
    QTest::newRow("nobody: script")
        << Who::Nobody << get << "/static/gav.js" << none << 200 << none;
    // Going up from the static folder must not reach the database file next to it.
    QTest::newRow("nobody: no such file")
        << Who::Nobody << get << "/static/../GAV.MDB" << none << 404 << none;
    QTest::newRow("nobody: no such page")
        << Who::Nobody << get << "/GAV.MDB" << none << 404 << none;
    QTest::newRow("player: root to sheet") << Who::Player << get << "/" << none << 303 << "/sheet";
    QTest::newRow("player: sheet page") << Who::Player << get << "/sheet" << none << 200 << none;
    QTest::newRow("player: sheet post without token")
        << Who::Player << post << "/sheet" << none << 403 << none;
    QTest::newRow("player: sheet post with a wrong token")
        << Who::Player << post << "/sheet" << wrong << 403 << none;
    // Carries no action, so the page comes back with 200 and nothing is stored; access() checks
    // afterwards that the number of sheets is unchanged.
    QTest::newRow("player: sheet post") << Who::Player << post << "/sheet" << right << 200 << none;
    // The session and the token are both good here, so it is the method alone that is refused.
    QTest::newRow("player: sheet put") << Who::Player << "PUT"
                                       << "/sheet" << right << 405 << none;
    QTest::newRow("player: no such week")
        << Who::Player << get << "/sheet?week=22" << none << 404 << none;
    QTest::newRow("player: week not a number")
        << Who::Player << get << "/sheet?week=x" << none << 404 << none;
    // A player is refused both the page and the post below, the latter even with a valid token:
    // the token does not replace the role.
    QTest::newRow("player: lock page")
        << Who::Player << get << "/manager/lock?week=5" << none << 403 << none;
    QTest::newRow("player: lock") << Who::Player << post << "/manager/lock?week=5" << right << 403
                                  << none;
    QTest::newRow("player: logout without token")
        << Who::Player << post << "/logout" << none << 403 << none;
    // Logging out takes a post with a token, so merely following a link cannot end somebody's
    // session.
    QTest::newRow("player: logout by get")
        << Who::Player << get << "/logout" << none << 405 << none;
    QTest::newRow("manager: lock page")
        << Who::Manager << get << "/manager/lock?week=5" << none << 200 << none;
    // Being a manager does not make up for the missing token.
    QTest::newRow("manager: lock without token")
        << Who::Manager << post << "/manager/lock?week=5" << none << 403 << none;
    QTest::newRow("manager: lock page of no week")
        << Who::Manager << get << "/manager/lock?week=0" << none << 404 << none;
}

// Sends the one request of the row and then checks that the shared pool is as it was. Rows reuse
// the pool and the browsers, so a request that changes data does not belong in this table.
void TstWeb::access() {
    QFETCH(Who, who);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, token);
    QFETCH(int, status);
    QFETCH(QString, location);
    // The first row adds the sheet and later rows find it there. The check at the end counts on
    // exactly one.
    if (SheetRows(*m_fx) == 0)
        m_fx->addSheet(kFull, kFinch, HomePicks(GameIds(15)));
    // A reference into the map: a missing entry is created empty, then filled, and the login stays
    // there for later rows of the same role.
    auto& slot = m_browsers[who];
    if (!slot)
        slot = As(who);
    WebBrowser* b = slot.get();
    QString csrf;
    // The token has to belong to the browser's own session, so it is read from a page fetched just
    // before.
    if (who != Who::Nobody) {
        b->get(QStringLiteral("/sheet"));
        csrf = b->csrf();
        QVERIFY(!csrf.isEmpty());
    }
    Fields params;
    // WebRequest takes the query as parameters, so "/manager/lock?week=5" becomes the path
    // "/manager/lock" and the field week with the value 5. One key and value is all this splitting
    // handles.
    const QString bare = path.section(QLatin1Char('?'), 0, 0);
    const QString query = path.section(QLatin1Char('?'), 1);
    if (!query.isEmpty())
        params[query.section(QLatin1Char('='), 0, 0)] << query.section(QLatin1Char('='), 1);
    if (token == QLatin1String("right"))
        params[QStringLiteral("csrf")] << (csrf.isEmpty() ? Sessions::RandomToken() : csrf);
    else if (token == QLatin1String("wrong"))
        params[QStringLiteral("csrf")] << Sessions::RandomToken();
    const WebResponse r = b->request(method, bare, params);
    QCOMPARE(r.status, status);
    QCOMPARE(QString::fromUtf8(r.Header("Location")), location);
    // Nothing a refused request asked for has happened.
    QCOMPARE(m_fx->scalar(QStringLiteral("SELECT WeekStatus FROM Week WHERE WeekId = 5")).toInt(),
             1);
    QCOMPARE(SheetRows(*m_fx), 1);
}

// The four addresses cover the login page, a page behind the login, an unknown address and a
// static file, so error pages and files have to carry the headers as well.
void TstWeb::securityHeaders() {
    auto b = As(Who::Player);
    for (const QString& path : {QStringLiteral("/login"), QStringLiteral("/sheet"),
                                QStringLiteral("/nothing"), QStringLiteral("/static/style.css")}) {
        const WebResponse r = b->get(path);
        QCOMPARE(r.Header("Content-Security-Policy"),
                 QByteArray("default-src 'self'; frame-ancestors 'none'"));
        QCOMPARE(r.Header("X-Content-Type-Options"), QByteArray("nosniff"));
    }
}

void TstWeb::sessionCookies_data() {
    QTest::addColumn<bool>("https");
    QTest::newRow("http") << false;
    QTest::newRow("https") << true;
}

void TstWeb::sessionCookies() {
    QFETCH(bool, https);
    WebBrowser b(*m_app);
    b.https = https;
    const WebResponse r = b.login(kPat, kPatPassword);
    QCOMPARE(r.status, 303);
    QString session;
    // A login sets more than one cookie. The name is compared together with the equal sign, so a
    // cookie whose name merely begins the same way does not match.
    for (const QByteArray& c : r.Headers("Set-Cookie")) {
        if (!c.startsWith(WebApp::kSessionCookie.toLatin1() + '='))
            continue;
        session = QString::fromLatin1(c);
    }
    QVERIFY(session.contains(QLatin1String("; HttpOnly")));
    QVERIFY(session.contains(QLatin1String("; SameSite=Strict")));
    // Checked in both directions. Browsers do not send a Secure cookie over plain http, so setting
    // it there would lose the session.
    QCOMPARE(session.contains(QLatin1String("; Secure")), https);
    const QString id = b.cookies.value(WebApp::kSessionCookie);
    QCOMPARE(id.size(), 64);  // 256 bits
    // 64 hexadecimal digits of 4 bits each make up the 256 bits.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(id).hasMatch());
    // A second login of the same player must get its own id and not share the first one.
    WebBrowser other(*m_app);
    other.login(kPat, kPatPassword);
    QVERIFY(other.cookies.value(WebApp::kSessionCookie) != id);
}

void TstWeb::sessionsEnd() {
    auto b = As(Who::Player);
    QCOMPARE(b->get(QStringLiteral("/sheet")).status, 200);
    // Copied before the logout, because the answer to the logout may remove the cookie from the
    // browser.
    const auto stolen = b->cookies;
    // The token comes from the sheet page fetched above, the last page at this moment.
    QCOMPARE(b->post(QStringLiteral("/logout"), {{QStringLiteral("csrf"), {b->csrf()}}}).status,
             303);
    WebBrowser thief(*m_app);
    thief.cookies = stolen;
    // Deleting the cookie in one browser is not enough: the server itself must forget the session,
    // so the copied cookies lead back to the login.
    QCOMPARE(thief.get(QStringLiteral("/sheet")).status, 303);

    auto idle = As(Who::Player);
    QCOMPARE(idle->get(QStringLiteral("/sheet")).status, 200);
    // Moves the clock of the session store and does not wait. 29 idle minutes are still within the
    // limit.
    m_app->sessions().Advance(std::chrono::minutes(29));
    QCOMPARE(idle->get(QStringLiteral("/sheet")).status, 200);  // each request restarts the clock
    // 31 minutes after the last request the session has ended. Together the two steps place the
    // limit between 29 and 31 minutes of idling.
    m_app->sessions().Advance(std::chrono::minutes(31));
    QCOMPARE(idle->get(QStringLiteral("/sheet")).status, 303);
    QCOMPARE(idle->get(QStringLiteral("/sheet")).Header("Location"), QByteArray("/login"));
}

void TstWeb::login_data() {
    QTest::addColumn<qint32>("player");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("nobody chosen") << 0 << kPatPassword << 400 << "Please select player.";
    QTest::newRow("wrong password") << kPat << "nope" << 401 << "Invalid Password. Try Again.";
    // Gets the same status and message as a wrong password, so the answer does not reveal which
    // players exist.
    QTest::newRow("no such player") << 999 << kPatPassword << 401 << "Invalid Password. Try Again.";
    // A player without a password cannot be logged in by leaving the box empty.
    QTest::newRow("no password set") << kFinch << "" << 401 << "Invalid Password. Try Again.";
    QTest::newRow("own password") << kPat << kPatPassword << 303 << "";
    QTest::newRow("own password, any case") << kPat << "PaT" << 303 << "";
    // The master password works for a manager and not for a player, whatever the letter case; the
    // login window follows the same rule.
    QTest::newRow("manager by master password") << kManager << "wombat" << 303 << "";
    QTest::newRow("player by master password")
        << kPat << "WOMBAT" << 401 << "Invalid Password. Try Again.";
}

void TstWeb::login() {
    QFETCH(qint32, player);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QString, message);
    WebBrowser b(*m_app);
    const WebResponse r = b.login(player, password);
    QCOMPARE(r.status, status);
    if (!message.isEmpty())
        QVERIFY2(b.page().contains(message), qPrintable(b.page()));
    // The session cookie must be there after a success and missing after each kind of failure.
    QCOMPARE(b.cookies.contains(WebApp::kSessionCookie), status == 303);
    // The server's settings file keeps no last player for web logins.
    QVERIFY(!QFile::exists(m_config->filePath(QStringLiteral("gav.ini"))) ||
            !QFile(m_config->filePath(QStringLiteral("gav.ini"))).size());
}

// The page is fetched so that the browser holds a valid login cookie. The post then sends a
// different token with the right password, so the mismatch is the one reason to refuse it.
void TstWeb::loginNeedsItsFormToken() {
    WebBrowser b(*m_app);
    b.get(QStringLiteral("/login"));
    const WebResponse r =
        b.post(QStringLiteral("/login"), {{QStringLiteral("token"), {Sessions::RandomToken()}},
                                          {QStringLiteral("player"), {QString::number(kPat)}},
                                          {QStringLiteral("password"), {kPatPassword}}});
    QCOMPARE(r.status, 403);
    QVERIFY(!b.cookies.contains(WebApp::kSessionCookie));
}

void TstWeb::loginThrottle() {
    WebBrowser b(*m_app, QStringLiteral("192.0.2.20"));
    // The free tries are answered at once with the ordinary 401; the attempt after them is the
    // first to be slowed.
    for (int i = 0; i < LoginThrottle::kFreeTries; ++i)
        QCOMPARE(b.login(kPat, QStringLiteral("guess%1").arg(i)).status, 401);
    // Slowed: even the right password waits its turn, from this address and for this player.
    QCOMPARE(b.login(kPat, kPatPassword).status, 429);
    QVERIFY(b.page().contains(QLatin1String("Please wait")));
    WebBrowser elsewhere(*m_app, QStringLiteral("192.0.2.21"));
    // Comes from an address without a single miss and is still held back, so misses are counted
    // for the player as well as for the address.
    QCOMPARE(elsewhere.login(kPat, kPatPassword).status, 429);
    QCOMPARE(elsewhere.login(kFinch, QStringLiteral("x")).status, 401);  // another player is not
    // Never for good: however many misses, the wait has a ceiling.
    for (int i = 0; i < 6; ++i) {  // beyond the ceiling
        // Moving the clock on by the longest wait must be enough for the next attempt to be looked
        // at, shown by 401 in place of 429. If the wait kept growing with the misses, a later
        // round would fail here.
        m_app->throttle().Advance(LoginThrottle::kLongestWait);
        QCOMPARE(b.login(kPat, QStringLiteral("again")).status, 401);
    }
    m_app->throttle().Advance(LoginThrottle::kLongestWait);
    // The right password, once its turn has come, logs in and clears the count.
    QCOMPARE(b.login(kPat, kPatPassword).status, 303);
    WebBrowser next(*m_app, QStringLiteral("192.0.2.20"));
    // With the old count still in force this would have been 429.
    QCOMPARE(next.login(kPat, QStringLiteral("miss")).status, 401);  // the count started again
}

void TstWeb::loginThrottleSparesKnownBrowser() {
    WebBrowser pat(*m_app, QStringLiteral("192.0.2.30"));
    QCOMPARE(pat.login(kPat, kPatPassword).status, 303);
    // This cookie marks a browser that has logged in before. It has to survive the logout that
    // follows, as the last check depends on it.
    QVERIFY(pat.cookies.contains(WebApp::kDeviceCookie));
    // The comma operator fetches the sheet first and drops its result, then reads the token from
    // the page just loaded.
    QCOMPARE(pat.post(QStringLiteral("/logout"),
                      {{QStringLiteral("csrf"), {(pat.get(QStringLiteral("/sheet")), pat.csrf())}}})
                 .status,
             303);
    // A stranger guesses Pat's password from another address until the player is slowed down.
    WebBrowser stranger(*m_app, QStringLiteral("198.51.100.7"));
    // Goes past the free tries by two, so the player is certainly being slowed when the checks
    // below run.
    for (int i = 0; i < LoginThrottle::kFreeTries + 2; ++i)
        stranger.login(kPat, QStringLiteral("guess%1").arg(i));
    QCOMPARE(stranger.login(kPat, kPatPassword).status, 429);
    // Has the right password but has not logged in as Pat before, so it has to wait like the
    // stranger.
    WebBrowser newBrowser(*m_app, QStringLiteral("192.0.2.31"));
    QCOMPARE(newBrowser.login(kPat, kPatPassword).status, 429);
    // Pat's own browser, which logged in as Pat before, is not held up by the stranger.
    QCOMPARE(pat.login(kPat, kPatPassword).status, 303);
}

void TstWeb::escaping() {
    // Puts markup and quotes into names that people can enter. They must come out as text wherever
    // a page shows them.
    m_fx->exec(QStringLiteral("UPDATE Player SET FirstName = ?, LastName = ? WHERE PlayerId = ?"),
               {QStringLiteral("<script>alert(1)</script>"), QStringLiteral("O'Neil \"&\""), kPat});
    m_fx->exec(QStringLiteral("UPDATE Team SET TeamName = ? WHERE TeamId = 1"),
               {QStringLiteral("<img src=x onerror=alert(2)>")});
    WebBrowser b(*m_app);
    // The login page lists the players, so these names are visible even before a login.
    b.get(QStringLiteral("/login"));
    QVERIFY(!b.page().contains(QLatin1String("<script>alert")));
    QVERIFY(b.page().contains(QLatin1String("&lt;script&gt;alert(1)&lt;/script&gt;")));
    QVERIFY(b.page().contains(QLatin1String("O&#39;Neil &quot;&amp;&quot;")));
    QCOMPARE(b.login(kPat, kPatPassword).status, 303);
    b.get(QStringLiteral("/sheet"), {{QStringLiteral("week"), {QString::number(kFull)}}});
    QVERIFY(!b.page().contains(QLatin1String("<script>alert")));
    // The only pictures are the page's own helmets.
    QVERIFY(!b.page().contains(QLatin1String("<img src=x")));
    // If the two counts agree, each picture on the page starts the way a helmet does, so none came
    // in through a team name.
    QCOMPARE(b.page().count(QLatin1String("<img")),
             b.page().count(QLatin1String("<img class=\"helmet\" src=\"/helmets/")));
    QVERIFY(b.page().contains(QLatin1String("&lt;img src=x onerror=alert(2)&gt;")));
    // Covers the five special characters in one go. The & must not be applied to the results of
    // the others: < gives "&lt;" and not "&amp;lt;".
    QCOMPARE(Html::Escape(QStringLiteral("a<b>&\"'")),
             QStringLiteral("a&lt;b&gt;&amp;&quot;&#39;"));
}

// Unsaved picks live in the fields of the page and travel with each press, so this works on p3,
// the field of game 3, and expects no sheet in the database at the end.
void TstWeb::pickAndUnpick() {
    auto b = As(Who::Player);
    b->get(QStringLiteral("/sheet"), {{QStringLiteral("week"), {QString::number(kFull)}}});
    QVERIFY(b->page().contains(
        QLatin1String("id=\"g3home\" class=\"team home\" aria-pressed=\"false\"")));
    QCOMPARE(b->press(QStringLiteral("pick:3:home")).status, 200);
    QVERIFY(b->page().contains(
        QLatin1String("id=\"g3home\" class=\"team home picked\" aria-pressed=\"true\"")));
    QCOMPARE(b->formFields().value(QStringLiteral("p3")), QStringList{QStringLiteral("home")});
    // Pressing the other side switches the pick directly, without unpicking first.
    b->press(QStringLiteral("pick:3:away"));
    QCOMPARE(b->formFields().value(QStringLiteral("p3")), QStringList{QStringLiteral("away")});
    b->press(QStringLiteral("pick:3:away"));  // again: unpicked
    // The field is still sent after unpicking, with an empty value.
    QCOMPARE(b->formFields().value(QStringLiteral("p3")), QStringList{QString()});
    QVERIFY(b->page().contains(QLatin1String("class=\"unsaved\"")));
    QCOMPARE(SheetRows(*m_fx), 0);
}

void TstWeb::sheetPageSize() {
    // The whole pick sheet, as a phone loads it: the page, its style sheet and its script, with
    // every row, spreads, ratings and percentages on.
    m_fx->setRules(Rules(true, true, true));
    auto b = As(Who::Player);
    const WebResponse page =
        b->get(QStringLiteral("/sheet"), {{QStringLiteral("week"), {QString::number(kFull)}}});
    QCOMPARE(page.status, 200);
    // Makes sure that the spreads really are on the page; without them the total would be too
    // small to mean anything.
    QVERIFY(page.body.contains("class=\"spread\" aria-label"));
    qsizetype total = page.body.size();
    for (const QString& file :
         {QStringLiteral("/static/style.css"), QStringLiteral("/static/gav.js")})
        total += b->get(file).body.size();
    // The limit is 102400 bytes, counted over the three bodies without their headers.
    QVERIFY2(total <= 100 * 1024, qPrintable(QString::number(total)));
}

void TstWeb::saveAsksAndStoresLikeTheWindow() {
    auto b = As(Who::Player);
    b->get(QStringLiteral("/sheet"), {{QStringLiteral("week"), {QString::number(kShort)}}});
    // Each press posts the fields of the page before it, so the picks add up one by one. Game 4 is
    // then pressed a second time, which takes it back.
    for (int g : GameIds(13))
        b->press(QStringLiteral("pick:%1:home").arg(g));
    b->press(QStringLiteral("pick:4:home"));  // unpicked again: one game missing
    // The first question comes back to the page; nothing is stored yet.
    QCOMPARE(
        b->press(QStringLiteral("save"), {{QStringLiteral("tie"), QStringLiteral("41")}}).status,
        200);
    QVERIFY2(b->page().contains(QLatin1String("role=\"alertdialog\"")), qPrintable(b->page()));
    QVERIFY(b->page().contains(kAllGames));
    QCOMPARE(SheetRows(*m_fx), 0);
    // The answer is posted with the fields of the page that asked, so the picks and the 41 come
    // back with it and the save can go through.
    QCOMPARE(b->press(QStringLiteral("answer:yes")).status, 200);
    QVERIFY(b->page().contains(QLatin1String("Your sheet has been saved.")));
    QString expected = HomePicks(GameIds(13));
    // A game without a pick keeps its place in the stored string as an empty marker, so the games
    // after it do not shift.
    Picks::SetCode(expected, 4, kEmptyMarker);
    QCOMPARE(StoredPicks(*m_fx, kShort, kPat), expected);
    // Player alone is enough to find the row, since this is the one sheet saved in the test.
    QCOMPARE(m_fx->scalar(QStringLiteral("SELECT TieBreakerPoints FROM Sheet WHERE PlayerId = ?"),
                          {kPat})
                 .toInt(),
             41);
    QVERIFY(!b->page().contains(QLatin1String("class=\"unsaved\"")));
}

// All 13 games are picked and no total is given, so the question about the games does not come and
// the one about Monday is the first.
void TstWeb::noToMondayQuestionFocusesTotal() {
    auto b = As(Who::Player);
    b->get(QStringLiteral("/sheet"), {{QStringLiteral("week"), {QString::number(kShort)}}});
    for (int g : GameIds(13))
        b->press(QStringLiteral("pick:%1:away").arg(g));
    b->press(QStringLiteral("save"));
    QVERIFY(b->page().contains(kMonday));
    QCOMPARE(b->press(QStringLiteral("answer:no")).status, 200);
    QCOMPARE(SheetRows(*m_fx), 0);
    // The attributes are matched in the order the page writes them. The last one, autofocus, is
    // the point: after No the cursor belongs in the box for the total.
    QVERIFY(b->page().contains(
        QLatin1String("name=\"tie\" value=\"\" inputmode=\"numeric\" pattern=\"[0-9]*\" "
                      "maxlength=\"2\" size=\"2\" autocomplete=\"off\" autofocus")));
    QVERIFY(!b->page().contains(QLatin1String("alertdialog")));
}

void TstWeb::lateSaveRefused() {
    auto b = As(Who::Player);
    b->get(QStringLiteral("/sheet"), {{QStringLiteral("week"), {QString::number(kShort)}}});
    for (int g : GameIds(13))
        b->press(QStringLiteral("pick:%1:home").arg(g));
    m_fx->setWeekStatus(kShort, 2);  // another copy locks the week meanwhile
    // The page was loaded while the week was open, so the status has to be looked at again when
    // saving. 409 says that the request was fine but the state has changed.
    QCOMPARE(
        b->press(QStringLiteral("save"), {{QStringLiteral("tie"), QStringLiteral("30")}}).status,
        409);
    QVERIFY(b->page().contains(
        QLatin1String("This week has been locked.  It is too late to save picks.")));
    QCOMPARE(SheetRows(*m_fx), 0);
}

void TstWeb::failedSaveIsServerError() {
    auto b = As(Who::Player);
    b->get(QStringLiteral("/sheet"), {{QStringLiteral("week"), {QString::number(kShort)}}});
    for (int g : GameIds(13))
        b->press(QStringLiteral("pick:%1:home").arg(g));
    // Makes the database refuse new rows in Sheet. The player has no sheet yet, so his save needs
    // an INSERT and runs into this.
    m_fx->refuseWrites(QStringLiteral("INSERT"), QStringLiteral("Sheet"));
    QCOMPARE(
        b->press(QStringLiteral("save"), {{QStringLiteral("tie"), QStringLiteral("30")}}).status,
        500);
    // The error text must reach the page, and the message of success must not appear with it.
    QVERIFY(b->page().contains(QLatin1String("occurred for reason")));
    QVERIFY(!b->page().contains(QLatin1String("Your sheet has been saved.")));
    QCOMPARE(SheetRows(*m_fx), 0);
}

void TstWeb::lockedWeekReadOnly() {
    // Stored before the week is locked, so there are picks to show and to compare with afterwards.
    m_fx->addSheet(kFull, kPat, HomePicks(GameIds(15)));
    m_fx->setWeekStatus(kFull, 2);
    auto b = As(Who::Player);
    QCOMPARE(b->get(QStringLiteral("/sheet"), {{QStringLiteral("week"), {QString::number(kFull)}}})
                 .status,
             200);
    QVERIFY(
        b->page().contains(QLatin1String("This week is locked: it is too late to save picks.")));
    // The save button and the picks are still shown but disabled.
    QVERIFY(b->page().contains(QLatin1String("value=\"save\" class=\"primary\" disabled")));
    QVERIFY(b->page().contains(
        QLatin1String("id=\"g1home\" class=\"team home picked\" aria-pressed=\"true\" disabled")));
    // A pick sent all the same changes nothing.
    b->press(QStringLiteral("pick:1:away"));
    QVERIFY(b->page().contains(
        QLatin1String("id=\"g1home\" class=\"team home picked\" aria-pressed=\"true\"")));
    // The stored picks are checked as well as the page, as either could have changed without the
    // other.
    QCOMPARE(StoredPicks(*m_fx, kFull, kPat), HomePicks(GameIds(15)));
}

void TstWeb::ratingRules() {
    m_fx->setRules(Rules(false, true, false));
    auto b = As(Who::Player);
    b->get(QStringLiteral("/sheet"), {{QStringLiteral("week"), {QString::number(kFull)}}});
    b->press(QStringLiteral("pick:1:home"));
    b->press(QStringLiteral("pick:2:home"));
    b->press(QStringLiteral("pick:3:away"));
    // Reads the boxes of games 1 to 3 from the last page at each call, so it shows the result of
    // the latest press.
    const auto ratings = [&] {
        const auto f = b->formFields();
        return QStringList{f.value(QStringLiteral("rate1")).value(0),
                           f.value(QStringLiteral("rate2")).value(0),
                           f.value(QStringLiteral("rate3")).value(0)};
    };
    // Picks receive the ratings 1, 2, 3 in the order in which they are made.
    QCOMPARE(ratings(), (QStringList{"1", "2", "3"}));
    // Typing a rating another game has pushes that one up, as when the window's box is left.
    b->press(QStringLiteral("rate"), {{QStringLiteral("rate3"), QStringLiteral("1")}});
    // Game 3 takes 1, which pushes game 1 from 1 to 2, and that in turn pushes game 2 from 2 to 3.
    // No rating is used twice.
    QCOMPARE(ratings(), (QStringList{"2", "3", "1"}));
    // The week has 15 games, so 99 is brought down to 15.
    b->press(QStringLiteral("rate"), {{QStringLiteral("rate1"), QStringLiteral("99")}});
    QCOMPARE(ratings().at(0), QStringLiteral("15"));  // at most the week's number of games
    // Text that gives no valid rating leaves the box empty.
    b->press(QStringLiteral("rate"), {{QStringLiteral("rate2"), QStringLiteral("x0")}});
    QCOMPARE(ratings().at(1), QString());
}

// prompts() must find the object of the thread that calls it. The worker's WebPrompts takes the
// worker's message while the scripted one on the main thread sees nothing of it; if they were
// shared, requests handled at the same time would mix up their messages.
void TstWeb::promptsPerThread() {
    ScriptedPrompts scripted;
    scripted.expect(QStringLiteral("main thread"));
    std::thread worker([] {
        WebPrompts web;
        prompts().Message(QStringLiteral("worker"));
        QCOMPARE(web.Notices().size(), 1);
        QCOMPARE(web.Notices().first().text, QStringLiteral("worker"));
    });
    // Waiting here means the worker's object has come and gone before the main thread sends its
    // own message.
    worker.join();
    prompts().Message(QStringLiteral("main thread"));
    QVERIFY2(scripted.ok(), qPrintable(scripted.failures().join(u'\n')));
    QCOMPARE(scripted.texts(), QStringList{QStringLiteral("main thread")});
}

// A web page cannot stop and wait inside a question, so answers arrive with the next request and
// are matched by the text of the question.
void TstWeb::answersMatchTheQuestion() {
    using A = Prompts::Answer;
    const auto ask = Prompts::Buttons::YesNo;
    const auto q = Prompts::Icon::Question;
    WebPrompts p({{QStringLiteral("First?"), A::Yes}, {QStringLiteral("Other?"), A::Yes}});
    QCOMPARE(p.Message(QStringLiteral("First?"), ask, q, A::None, Prompts::kTitle), A::Yes);
    // An answer given to another question is not used.
    QCOMPARE(p.Message(QStringLiteral("Second?"), ask, q, A::None, Prompts::kTitle), A::No);
    // The first question without an answer is the one the page has to ask.
    QCOMPARE(p.Pending(), QStringLiteral("Second?"));
    // An answer for this question was supplied, but with another question already open it is not
    // used and the result is No.
    QCOMPARE(p.Message(QStringLiteral("Other?"), ask, q, A::None, Prompts::kTitle), A::No);
    // "First?" is the one answer that was taken.
    QCOMPARE(p.Used().size(), 1);
}

namespace {

// One raw request over a socket; the whole answer.
QByteArray Exchange(int port, const QByteArray& request) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    // An empty result makes the callers' check of the status line fail, so no separate error is
    // needed.
    if (!s.waitForConnected(5000))
        return {};
    s.write(request);
    QByteArray answer;
    // Ends when the answer is complete, when the server closes the connection, or after five
    // seconds without new data. What has arrived by then is returned.
    while (s.waitForReadyRead(5000)) {
        answer += s.readAll();
        if (answer.contains("\r\n\r\n")) {
            // Position of the first body byte, just after the four characters of the blank line.
            const int head = answer.indexOf("\r\n\r\n") + 4;
            const int at = answer.indexOf("Content-Length: ");
            // The length counts only if it stands in the headers; the same words in the body are
            // ignored.
            if (at >= 0 && at < head) {
                // 16 is the length of "Content-Length: ". If it starts at 30 and its line ends at
                // 48, the number is the two characters from 46 on.
                const int len = answer.mid(at + 16, answer.indexOf("\r\n", at) - at - 16).toInt();
                // The server may keep the connection open after answering, so without this the
                // loop would sit out its full wait.
                if (answer.size() >= head + len)
                    break;
            }
        }
    }
    return answer;
}

}  // namespace

// Repeats a login over a real connection, to check that cookies, headers and form fields survive
// the way through the HTTP server.
void TstWeb::overLoopback() {
    WebServer server(*m_app, {});
    // Port 0 lets the system choose a free one, which Port() then reports, so test runs do not
    // collide.
    QVERIFY(server.Bind(QStringLiteral("127.0.0.1"), 0));
    server.Start();
    const QByteArray page = Exchange(server.Port(), "GET /login HTTP/1.1\r\nHost: x\r\n\r\n");
    QVERIFY2(page.startsWith("HTTP/1.1 200"), page.constData());
    QVERIFY(page.contains("Content-Security-Policy: default-src 'self'; frame-ancestors 'none'"));
    QVERIFY(page.contains("Set-Cookie: gav_login="));
    // Skips the 10 characters of "gav_login=" and takes the 64 of the token.
    const QByteArray token = page.mid(page.indexOf("gav_login=") + 10, 64);
    // The player number and password are written out here and have to agree with kPat and
    // kPatPassword.
    const QByteArray body = "token=" + token + "&player=2&password=pat";
    // The token goes out twice, as cookie and as form field, because the login compares them. The
    // length is computed from the body so that the server reads exactly that much.
    const QByteArray login =
        Exchange(server.Port(),
                 "POST /login HTTP/1.1\r\nHost: x\r\nCookie: gav_login=" + token +
                     "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QVERIFY2(login.startsWith("HTTP/1.1 303"), login.constData());
    QVERIFY(login.contains("Set-Cookie: gav_session="));
    server.Stop();
}

void TstWeb::limits_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("status");
    QByteArray headers;
    // 80 short headers come to 1270 bytes in total, far less than the single long header below, so
    // here it is their number that is too great.
    for (int i = 0; i < 80; ++i)
        headers += "X-Filler-" + QByteArray::number(i) + ": a\r\n";
    // The announced length and the bytes sent agree, so the size is the only thing wrong with the
    // request.
    QTest::newRow("a body too large")
        << QByteArray(
               "POST /login HTTP/1.1\r\nHost: x\r\nContent-Type: "
               "application/x-www-form-urlencoded\r\nContent-Length: 70000\r\n\r\n" +
               QByteArray(70000, 'a'))
        << QByteArray("413");
    QTest::newRow("too many headers")
        << QByteArray("GET /login HTTP/1.1\r\nHost: x\r\n" + headers + "\r\n") << QByteArray("431");
    QTest::newRow("a header too long")
        << QByteArray("GET /login HTTP/1.1\r\nHost: x\r\nX-Long: " + QByteArray(9000, 'a') +
                      "\r\n\r\n")
        << QByteArray("400");
    QTest::newRow("an address too long")
        << QByteArray("GET /" + QByteArray(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n")
        << QByteArray("414");
}

// Compares the start of the status line alone. The message on failure is cut to 200 bytes to keep
// the log readable.
void TstWeb::limits() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, status);
    WebServer server(*m_app, {});
    QVERIFY(server.Bind(QStringLiteral("127.0.0.1"), 0));
    server.Start();
    const QByteArray answer = Exchange(server.Port(), request);
    QVERIFY2(answer.startsWith("HTTP/1.1 " + status), answer.left(200).constData());
    server.Stop();
}

void TstWeb::idleConnectionClosed() {
    WebServer::Limits limits;
    // Both times are cut to one second, so the server should close long before the 30 seconds
    // allowed below.
    limits.idleSeconds = 1;
    limits.readSeconds = 1;
    WebServer server(*m_app, limits);
    QVERIFY(server.Bind(QStringLiteral("127.0.0.1"), 0));
    server.Start();
    // Nothing is written to this socket. Its state is looked at before waiting because
    // waitForDisconnected() returns false on a socket that is already closed, which would turn a
    // quick server into a failure.
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(server.Port()));
    QVERIFY(s.waitForConnected(5000));
    // A connection that sends nothing is closed by the server, not kept open for ever.
    QVERIFY(s.state() == QAbstractSocket::UnconnectedState || s.waitForDisconnected(30000));
    server.Stop();
}

// Gives main() an application object without a graphical interface, as no test here opens a
// window; it can run on a machine without a display.
QTEST_GUILESS_MAIN(TstWeb)
#include "tst_web.moc"
