/*
 * Drives a WebApp in-process through simulated browsers and checks the status, headers and content
 * of its answers for a visitor not logged in, a player and a manager. Before every test, and every
 * data row of one, a new pool is filled with weeks in different states, and an app is started on
 * it. Requests go through one browser for each kind of user, which keeps its login and last page,
 * so a test can look at the page after the request. The text reports are compared with what the
 * gavctl program writes from the same pool, and one test downloads PDFs over real sockets from
 * several threads. The app, the browsers and the pool depend on one another, so they are set up
 * and taken down in a fixed order.
 */
#include <QProcess>
#include <QTcpSocket>
#include <QtTest>
#include <map>
#include <thread>

#include "base/Random.h"
#include "model/Password.h"
#include "support/PoolFixture.h"
#include "support/SheetPool.h"
#include "web/WebApp.h"
#include "web/WebBrowser.h"
#include "web/WebServer.h"

#ifdef GAV_PDF_REPORTS
#include "reports/QtPrinter.h"
#endif

using namespace SheetPool;
using Fields = QHash<QString, QStringList>;

namespace {

// Plain text as typed at login; the database gets the hashes that initTestCase makes of them.
const QString kPatPassword = QStringLiteral("pat");
const QString kManagerPassword = QStringLiteral("boss");

// The weeks of the pool the pages are asked about: Open, Locked, Finished with results,
// Unlocked (without games).
constexpr qint16 kOpen = kFull, kLocked = kShort, kDone = kFourteen, kUnlocked = 8;

// The key of m_browsers and a column of the access table. Nobody gets a browser too, just one that
// never logs in.
enum class Who { Nobody, Player, Manager };

// Week 7's results: game 1 won at home, game 2 away, game 3 a tie, the rest not in yet; the
// Monday night total 41.
QString Results() {
    // Starts from a blank string, so game 4 and later keep the blank code; resultsAgainstOwnPicks
    // relies on that for "No result yet". init stores this string as week 7's correction sheet.
    QString s = Picks::Blank();
    Picks::SetCode(s, 1, Home(1));
    Picks::SetCode(s, 2, Away(2));
    Picks::SetCode(s, 3, kTieMarker);
    return s;
}

// The query of an address ("/report?kind=rank&week=7") as request fields.
Fields Query(const QString& path) {
    // Splits at the first '?' and then at each '&', so "/report?kind=rank&week=7" gives kind =
    // [rank] and week = [7]. A path without '?' gives no fields. A repeated name collects its
    // values in order, and a value keeps any further '='. Nothing is percent-decoded here, so the
    // test addresses need values that can do without it.
    Fields f;
    for (const QString& kv :
         path.section(QLatin1Char('?'), 1).split(QLatin1Char('&'), Qt::SkipEmptyParts))
        f[kv.section(QLatin1Char('='), 0, 0)] << kv.section(QLatin1Char('='), 1);
    return f;
}

}  // namespace

// The pages of the week's picks, the results, the reports and the helmets.
class TstWebView : public QObject {
    Q_OBJECT

    QHash<QString, QString> m_hashes;
    // The XDG_CONFIG_HOME of this process during a test; textReportIsGavctls hands the same folder
    // to gavctl.
    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<QTemporaryDir> m_tmp;  // the server's temporary folder
    std::unique_ptr<PoolFixture> m_fx;
    std::unique_ptr<WebApp> m_app;
    // Filled on demand by As. The browsers are built on *m_app, so they have to go before the app
    // is replaced or reset.
    std::map<Who, std::unique_ptr<WebBrowser>> m_browsers;

    // Starts an app on the pool of m_fx, reached by connection string when the fixture runs on a
    // database server and by folder otherwise. pdf = false leaves pdfPrinters unset, as does a
    // build without GAV_PDF_REPORTS.
    void StartApp(bool pdf) {
        WebConfig c;
        c.where =
            m_fx->server() ? PoolLocation{m_fx->conninfo(), {}} : PoolLocation{{}, m_fx->folder()};
#ifdef GAV_PDF_REPORTS
        if (pdf)
            c.pdfPrinters = MakeQtPrinter;
#else
        Q_UNUSED(pdf);
#endif
        // The browsers first, as they refer to the app that the next line destroys. The next As
        // then makes a new browser and logs in again.
        m_browsers.clear();
        m_app = std::make_unique<WebApp>(c);
    }
    // Gives the one browser of this user, made and logged in at first use; later calls share its
    // session and its last page. The reference is good until StartApp or cleanup clears the map.
    WebBrowser& As(Who who) {
        auto& slot = m_browsers[who];
        // operator[] has put in a null pointer if the user had no entry yet, so null means not
        // made so far.
        if (!slot) {
            slot = std::make_unique<WebBrowser>(*m_app);
            if (who == Who::Player)
                slot->login(kPat, kPatPassword);
            else if (who == Who::Manager)
                slot->login(kManager, kManagerPassword);
        }
        return *slot;
    }
    // Sends path and query separately, as the browser takes them. The answer is returned and is
    // also what As(who).page() shows afterwards, until that user's next request.
    WebResponse Get(Who who, const QString& path) {
        return As(who).get(path.section(QLatin1Char('?'), 0, 0), Query(path));
    }
    // The names of what lies in the server's temporary folder; an empty list means each report was
    // removed after it was sent.
    QStringList TempFiles() const {
        return QDir(m_tmp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

  private Q_SLOTS:
    // Runs once for the whole program, while init runs for every data row, so the hashes are
    // computed here and only looked up there.
    void initTestCase() {
        for (const QString& p : {kPatPassword, kManagerPassword})
            m_hashes.insert(p, HashPassword(p));
    }
    void init() {
        // A fixed seed, so that every row starts from the same random sequence whichever tests ran
        // before it.
        Rng().Seed(7);
        m_config = std::make_unique<QTemporaryDir>();
        // Set before the fixture and the app are built, so that they see this folder if they look
        // for a configuration.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
        m_fx = std::make_unique<PoolFixture>();
        // The server's temporary folder, to see that no report stays in it.
        m_tmp = std::make_unique<QTemporaryDir>();
        // Set only after m_fx and m_tmp exist, so what the fixture puts in the usual temporary
        // folder isn't counted by TempFiles. From here on, a QTemporaryDir made in this process
        // lands inside m_tmp.
        qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
        Fill(*m_fx);
        for (const auto& [id, password] :
             {std::pair{kManager, kManagerPassword}, std::pair{kPat, kPatPassword}})
            m_fx->exec(QStringLiteral("UPDATE Player SET Password = ? WHERE PlayerId = ?"),
                       {m_hashes.value(password), id});
        // Two sheets for each of three weeks make the 6 rows of Sheet that access counts at its
        // end. Week 8 has no games and gets none.
        for (qint16 w : {kOpen, kLocked, kDone}) {
            m_fx->addSheet(w, kPat, HomePicks(GameIdsOf(w)), Picks::Blank(),
                           {{QStringLiteral("TieBreakerPoints"), 40}, {QStringLiteral("Rank"), 1}});
            // Finch picks as Pat does but for game 1, where he takes the away team. That gives
            // allPicksGrid one game with the marks on opposite sides and one with them on the same
            // side.
            QString finch = HomePicks(GameIdsOf(w));
            Picks::SetCode(finch, 1, Away(1));
            m_fx->addSheet(w, kFinch, finch, Picks::Blank(),
                           {{QStringLiteral("TieBreakerPoints"), 33}, {QStringLiteral("Rank"), 2}});
        }
        // The open week isn't named here: it keeps the status it has from Fill.
        m_fx->setWeekStatus(kLocked, 2);
        m_fx->setWeekStatus(kDone, 4);
        m_fx->setWeekStatus(kUnlocked, 5);
        m_fx->addCorrectionSheet(kDone, Results(), 41);
        // Week 7 is the only week with YearSheet rows. The ranks agree with those on the sheets, 1
        // for Pat and 2 for Finch; the other figures are fixed values, the same for both, and not
        // worked out from the picks.
        for (const qint32 id : {kPat, kFinch})
            m_fx->insert(QStringLiteral("YearSheet"), {{QStringLiteral("PlayerId"), id},
                                                       {QStringLiteral("WeekId"), kDone},
                                                       {QStringLiteral("TieBreakerDiff"), 1},
                                                       {QStringLiteral("Rank"), id == kPat ? 1 : 2},
                                                       {QStringLiteral("Account"), 0},
                                                       {QStringLiteral("RatingPoints"), 0},
                                                       {QStringLiteral("CorrectCount"), 2},
                                                       {QStringLiteral("WrongCount"), 1},
                                                       {QStringLiteral("WeeksPlayed"), 1}});
        // Last, so that the app starts on a pool that already has its passwords, sheets and week
        // states.
        StartApp(true);
    }
    // Takes things down against the order of their making: the browsers before their app, the app
    // before the pool it serves. TMPDIR is unset before its folder is removed, as otherwise the
    // next init would try to make its first temporary folder inside one that is gone.
    void cleanup() {
        m_browsers.clear();
        m_app.reset();
        m_fx.reset();
        qunsetenv("TMPDIR");
        m_tmp.reset();
    }

    // Qt Test runs the private slots as tests and pairs each with the slot of the same name ending
    // in _data, calling it once for every row made there, with init and cleanup around each.
    void access_data();
    void access();
    void allPicksGrid_data();
    void allPicksGrid();
    void resultsAgainstOwnPicks();
    void reportsPageOffersWhatMayBePrinted();
    void textReportIsGavctls_data();
    void textReportIsGavctls();
    void pdfReport_data();
    void pdfReport();
    void pdfReportsOnServerWorkers();
    void noPdfWithoutPrinter();
    void helmets();
};

// One row for each request: who asks, how, for what, and the status expected. The columns have to
// stand in the order in which row streams its values, and access fetches them by these names.
void TstWebView::access_data() {
    QTest::addColumn<Who>("who");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST");
    const auto row = [&](const char* name, Who who, const QString& method, const QString& path,
                         int status) { QTest::newRow(name) << who << method << path << status; };
    // Nobody logged in is sent to the login page; the pictures are for everybody.
    row("nobody: all picks", Who::Nobody, get, "/allpicks?week=6", 303);
    row("nobody: results", Who::Nobody, get, "/results?week=7", 303);
    row("nobody: reports", Who::Nobody, get, "/reports?week=7", 303);
    row("nobody: a report", Who::Nobody, get, "/report?kind=rank&week=7&format=text", 303);
    row("nobody: a helmet", Who::Nobody, get, "/helmets/away_01.svg", 200);
    // All Picks: not while the week is open, for a player or a manager alike.
    row("player: all picks, open week", Who::Player, get, "/allpicks?week=5", 403);
    row("player: all picks, locked week", Who::Player, get, "/allpicks?week=6", 200);
    row("player: all picks, finished week", Who::Player, get, "/allpicks?week=7", 200);
    row("player: all picks, unlocked week", Who::Player, get, "/allpicks?week=8", 403);
    // Week 30 isn't in the pool, so the answer is 404, unlike the 403 for a week that exists but
    // isn't locked.
    row("player: all picks, no such week", Who::Player, get, "/allpicks?week=30", 404);
    // The same address answers 200 to a GET, so the 405 comes from the method alone.
    row("player: all picks by post", Who::Player, post, "/allpicks?week=6", 405);
    row("manager: all picks, open week", Who::Manager, get, "/allpicks?week=5", 403);
    row("manager: all picks, locked week", Who::Manager, get, "/allpicks?week=6", 200);
    // Results: once the week is past Locked.
    row("player: results, locked week", Who::Player, get, "/results?week=6", 403);
    row("player: results, finished week", Who::Player, get, "/results?week=7", 200);
    row("manager: results, locked week", Who::Manager, get, "/results?week=6", 403);
    // Week 8 is past Locked although it has no games, so its results page opens, while its All
    // Picks above is refused.
    row("player: results, unlocked week", Who::Player, get, "/results?week=8", 200);
    row("player: reports page", Who::Player, get, "/reports?week=5", 200);
    // Reports: the print command's checks.
    row("player: all picks report, open week", Who::Player, get,
        "/report?kind=allpicks&week=5&format=text", 403);
    row("player: all picks report, locked week", Who::Player, get,
        "/report?kind=allpicks&week=6&format=text", 200);
    // Player 2 is Pat himself and 3 is somebody else. In the open week 5 he gets his own sheet but
    // not the other; in the locked week 6 he gets both, and the manager isn't held to this even in
    // week 5.
    row("player: own sheet, open week", Who::Player, get,
        "/report?kind=player&week=5&player=2&format=text", 200);
    row("player: other player's sheet, open week", Who::Player, get,
        "/report?kind=player&week=5&player=3&format=text", 403);
    row("player: other player's sheet, locked week", Who::Player, get,
        "/report?kind=player&week=6&player=3&format=text", 200);
    row("manager: other player's sheet, open week", Who::Manager, get,
        "/report?kind=player&week=5&player=2&format=text", 200);
    row("player: correction sheet, locked week", Who::Player, get,
        "/report?kind=correction&week=6&format=text", 403);
    row("player: correction sheet, finished week", Who::Player, get,
        "/report?kind=correction&week=7&format=text", 200);
    row("manager: ranking, locked week", Who::Manager, get, "/report?kind=rank&week=6&format=text",
        403);
    row("player: ranking, finished week", Who::Player, get, "/report?kind=rank&week=7&format=text",
        200);
    row("player: blank sheet, open week", Who::Player, get, "/report?kind=blank&week=5&format=text",
        200);
    // An unknown kind or format is a bad request, 400; a week or player that the pool doesn't have
    // is not found, 404.
    row("player: no such report", Who::Player, get, "/report?kind=secret&week=5&format=text", 400);
    row("player: no such format", Who::Player, get, "/report?kind=blank&week=5&format=doc", 400);
    row("player: no such week", Who::Player, get, "/report?kind=blank&week=0&format=text", 404);
    row("player: no such player", Who::Player, get,
        "/report?kind=player&week=6&player=999&format=text", 404);
    row("player: a report by post", Who::Player, post, "/report?kind=blank&week=5&format=text",
        405);
    row("player: no such helmet", Who::Player, get, "/helmets/away_31.svg", 404);
    // A name that climbs out of the helmets' folder is answered like a helmet that doesn't exist.
    row("player: a helmet outside", Who::Player, get, "/helmets/../web/style.css", 404);
    row("player: a plain helmet", Who::Player, get, "/helmets/plain_home_T7.svg", 200);
    // The escapes stand for angle brackets around the letter b. A plain helmet carries the name
    // from its address as text in the picture, so a name with markup in it has to be refused.
    row("player: a plain helmet with markup", Who::Player, get, "/helmets/plain_home_%3Cb%3E.svg",
        404);
}

// Sends one row's request and checks the status, then what goes with that status: where a redirect
// leads, the words of a refusal, and that nothing was left behind or changed.
void TstWebView::access() {
    QFETCH(Who, who);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    WebBrowser& b = As(who);
    const WebResponse r = b.request(method, path.section(QLatin1Char('?'), 0, 0), Query(path));
    // On a mismatch the message shows the real status and the start of the body, which tells more
    // than the two numbers.
    QVERIFY2(r.status == status, qPrintable(QString::number(r.status) + QLatin1Char(' ') +
                                            QString::fromUtf8(r.body.left(600))));
    if (status == 303)
        QCOMPARE(r.Header("Location"), QByteArray("/login"));
    // Refused with the Reports window's words.
    const QString week = Query(path).value(QStringLiteral("week")).value(0);
    // The words looked for in the address decide which refusal text is expected; "allpicks" covers
    // both the page and the report of that kind. Each 403 row of the table falls under one of the
    // three checks here, but a new one whose address has none of these words would pass without
    // its message being checked.
    if (status == 403 && path.contains(QLatin1String("allpicks")))
        QVERIFY(
            b.page().contains(QStringLiteral("Week #%1 hasn&#39;t been locked yet!").arg(week)));
    if (status == 403 &&
        (path.contains(QLatin1String("results")) || path.contains(QLatin1String("correction")) ||
         path.contains(QLatin1String("rank"))))
        QVERIFY(
            b.page().contains(QStringLiteral("Week #%1 hasn&#39;t been corrected yet!").arg(week)));
    if (status == 403 && path.contains(QLatin1String("player=3")))
        QVERIFY(b.page().contains(QLatin1String("You may not print another player&#39;s sheet")));
    // A refused page shows no picks.
    if (status != 200)
        QVERIFY(!b.page().contains(QLatin1String("<table class=\"allpicks\"")));
    QCOMPARE(TempFiles(), QStringList());  // no report stays behind on the server
    // Nothing changed.
    QCOMPARE(m_fx->scalar(QStringLiteral("SELECT count(*) FROM Sheet")).toInt(), 6);
}

void TstWebView::allPicksGrid_data() {
    QTest::addColumn<bool>("ratings");
    QTest::newRow("picks") << false;
    QTest::newRow("confidence rating points") << true;
}

// Checks the same grid twice, with plain marks and with rating points in their place. The rules
// and ratings are written to the pool before the page is asked for.
void TstWebView::allPicksGrid() {
    QFETCH(bool, ratings);
    if (ratings) {
        m_fx->setRules(Rules(false, true, false));
        // One character for each rating, its code being the points: rating 1 is worth 12, ratings
        // 2 to 15 are worth 1 each.
        m_fx->exec(QStringLiteral("UPDATE Rules SET CRatings = ?"),
                   {QString(QChar(12)) + QString(14, QChar(1))});
        // The ratings are stored in the same form as picks, one code for each game. Every game
        // gets rating 2 first, then game 1 is set to rating 1.
        QString r = Picks::Blank();
        for (int g : GameIdsOf(kLocked))
            Picks::SetCode(r, g, 2);
        Picks::SetCode(r, 1, 1);  // rating 1 is worth 12 points
        // Sets both players' sheets of week 6, so Pat and Finch show the same points and differ
        // only in the column.
        m_fx->exec(QStringLiteral("UPDATE Sheet SET CRatings = ? WHERE WeekId = ?"), {r, kLocked});
    }
    WebBrowser& b = As(Who::Player);
    QCOMPARE(Get(Who::Player, QStringLiteral("/allpicks?week=6")).status, 200);
    const QString page = b.page();
    QVERIFY(page.contains(ratings ? QLatin1String("All Picks with Confidence Rating Points")
                                  : QLatin1String("<h1>All Picks <span")));
    // The players by name, Finch before Player; each row a player's picks.
    const int finch = page.indexOf(QLatin1String(
        "<th scope=\"row\" title=\"Finch,Bartholomew Q.\">Finch,Bartholomew Q.</th>"));
    // The class "me" marks the row of the player who is logged in.
    const int pat = page.indexOf(
        QLatin1String("<tr class=\"me\"><th scope=\"row\" title=\"Player,Pat\">Player,Pat</th>"));
    // indexOf gives -1 for a missing row: finch > 0 rules that out for Finch, and pat > finch then
    // does so for Pat as well as checking the order.
    QVERIFY2(finch > 0 && pat > finch, qPrintable(page));
    // What stands in game 1's cell: 12 points for rating 1, or a plain x. The next line is for
    // game 2, where rating 2 gives 1 point. Each game has two cells, away and then home, and the
    // mark stands in the one picked.
    const QString mark = ratings ? QStringLiteral("12") : QStringLiteral("x");
    const QString other = ratings ? QStringLiteral("1") : QStringLiteral("x");
    // Game 1: Finch away, Pat home; game 2 both home.
    QVERIFY(page.mid(finch).startsWith(
        QStringLiteral("<th scope=\"row\" title=\"Finch,Bartholomew Q.\">Finch,Bartholomew Q.</th>"
                       "<td>%1</td><td class=\"home\"></td>"
                       "<td></td><td class=\"home\">%2</td>")
            .arg(mark, other)));
    // contains and not startsWith, because pat points at the row's tag, in front of the heading
    // cell.
    QVERIFY(page.mid(pat).contains(
        QStringLiteral("<th scope=\"row\" title=\"Player,Pat\">Player,Pat</th><td></td>"
                       "<td class=\"home\">%1</td>")
            .arg(mark)));
    // The clubs above their columns, the Monday night game last, then the guesses.
    QVERIFY(page.contains(QLatin1String(
        "<th scope=\"col\" class=\"club\"><img class=\"helmet\" src=\"/helmets/plain_away_T2.svg\" "
        "alt=\"\" width=\"45\" height=\"36\" loading=\"lazy\"><abbr title=\"City 2 Team "
        "2\">T2</abbr>")));
    // One Monday game, so its heading spans two columns, away and home.
    QVERIFY(page.contains(QLatin1String("<th scope=\"colgroup\" colspan=\"2\">Mon</th>")));
    // The guesses init gave the sheets as TieBreakerPoints, Pat's 40 and Finch's 33.
    QVERIFY(page.contains(QLatin1String("<td>40</td>")));
    QVERIFY(page.contains(QLatin1String("<td>33</td>")));
}

// Pat's picks of week 7 against Results(): one right, one wrong, a tie and a game without a
// result, so each way of showing a game comes up once.
void TstWebView::resultsAgainstOwnPicks() {
    WebBrowser& b = As(Who::Player);
    QCOMPARE(Get(Who::Player, QStringLiteral("/results?week=7")).status, 200);
    const QString page = b.page();
    QVERIFY(page.contains(QLatin1String("Monday night's total points: 41")));
    QVERIFY(page.contains(QLatin1String("Your guess: 40")));
    // Cuts out the section of one game, from its label to the closing tag, so that a match in
    // another game can't satisfy a check. A label that isn't there gives -1 twice and thus an
    // empty text, which fails the checks that look for something.
    const auto game = [&](int g) {
        const int at = page.indexOf(QStringLiteral("aria-labelledby=\"r%1\"").arg(g));
        return page.mid(at, page.indexOf(QLatin1String("</section>"), at) - at);
    };
    // Pat picked every home team.
    QVERIFY(game(1).contains(QLatin1String("Winner: City 1 Team 1")));
    QVERIFY(game(1).contains(QLatin1String("&#10003; correct")));
    // Game 2 was won away, by team 4, so Pat's home pick is wrong.
    QVERIFY(game(2).contains(QLatin1String("Winner: City 4 Team 4")));
    QVERIFY(game(2).contains(QLatin1String("class=\"wrong\"")));
    QVERIFY(game(3).contains(QLatin1String("Tie")));
    // In a tie both clubs are marked as won. The home club has a further class in between, so the
    // two spellings are counted separately and added up.
    QCOMPARE(game(3).count(QLatin1String("class=\"club won")) +
                 game(3).count(QLatin1String("class=\"club home won")),
             2);
    // Game 4 is still blank in Results(): the pick is shown, but not judged.
    QVERIFY(game(4).contains(QLatin1String("No result yet")));
    QVERIFY(!game(4).contains(QLatin1String("correct")) &&
            !game(4).contains(QLatin1String("wrong")));
    QVERIFY(game(4).contains(QLatin1String("your pick")));
}

// Looks at the choices of the reports page as the week and the user change: what access finds
// refused has to be disabled or missing here.
void TstWebView::reportsPageOffersWhatMayBePrinted() {
    WebBrowser& b = As(Who::Player);
    QCOMPARE(Get(Who::Player, QStringLiteral("/reports?week=5")).status, 200);
    QString page = b.page();
    // An open week: All Picks, the correction sheet and the ranking not yet; only his own sheet.
    QVERIFY(page.contains(QLatin1String("<option value=\"allpicks\" disabled>")));
    QVERIFY(page.contains(QLatin1String("<option value=\"rank\" disabled>")));
    QVERIFY(page.contains(QLatin1String("<option value=\"blank\">")));
    QVERIFY(page.contains(QLatin1String("All Picks: Week #5 hasn&#39;t been locked yet!")));
    QVERIFY(page.contains(QLatin1String("<option value=\"2\" selected>Player,Pat</option>")));
    QVERIFY(!page.contains(QLatin1String("Finch")));
    // Holds in either build: the PDF choice has to be there exactly when the app has a printer.
    QVERIFY(page.contains(QLatin1String("value=\"pdf\"")) ==
            static_cast<bool>(m_app->config().pdfPrinters));
    // A locked week: every player's sheet.
    Get(Who::Player, QStringLiteral("/reports?week=6"));
    // Read from the browser again, as page still holds the copy made for week 5.
    QVERIFY(b.page().contains(QLatin1String("<option value=\"allpicks\">")));
    QVERIFY(b.page().contains(QLatin1String("Finch,Bartholomew Q.</option>")));
    // The manager: every player's sheet of an open week too.
    Get(Who::Manager, QStringLiteral("/reports?week=5"));
    QVERIFY(As(Who::Manager).page().contains(QLatin1String("Finch,Bartholomew Q.</option>")));
}

// The number in the file name isn't the week's id: weeks 5, 6 and 7 give 01, 02 and 03. The row
// for the player's sheet names no player, and neither does the command line built from it.
void TstWebView::textReportIsGavctls_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("week");
    QTest::addColumn<QString>("file");
    QTest::newRow("all picks") << "allpicks" << 6 << "ALLPIX02.TXT";
    QTest::newRow("player's sheet") << "player" << 5 << "PSHEET01.TXT";
    QTest::newRow("correction sheet") << "correction" << 7 << "CSHEET03.TXT";
    QTest::newRow("touched base") << "touchedbase" << 6 << "TBASE02.TXT";
    QTest::newRow("ranking") << "rank" << 7 << "RANK03.TXT";
}

// Downloads a report from the app, has gavctl write the same one from the same pool as the same
// player, and compares the two byte for byte.
void TstWebView::textReportIsGavctls() {
    QFETCH(QString, kind);
    QFETCH(int, week);
    QFETCH(QString, file);
    const WebResponse r =
        Get(Who::Player, QStringLiteral("/report?kind=%1&week=%2&format=text").arg(kind).arg(week));
    QCOMPARE(r.status, 200);
    QCOMPARE(r.contentType, QByteArray("text/plain; charset=utf-8"));
    QCOMPARE(r.Header("Content-Disposition"),
             QByteArray("attachment; filename=\"" + file.toLatin1() + '"'));
    // Has to come before out is made: TMPDIR still points to m_tmp, so out's own folder would turn
    // up in this list.
    QCOMPARE(TempFiles(), QStringList());
    // The same file as the program's own report of it.
    QTemporaryDir out;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // gavctl logs in as well: the player's id comes with --as and his password through the
    // environment.
    env.insert(QStringLiteral("GAV_PASSWORD"), kPatPassword);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config->path());
    p.setProcessEnvironment(env);
    // The same choice as in StartApp, so that both read one pool.
    const QStringList where = m_fx->server()
                                  ? QStringList{QStringLiteral("--server"), m_fx->conninfo()}
                                  : QStringList{QStringLiteral("--pool"), m_fx->folder()};
    p.start(
        QStringLiteral(GAVCTL_PATH),
        where + QStringList{QStringLiteral("--as"), QString::number(kPat), QStringLiteral("report"),
                            kind, QStringLiteral("--week"), QString::number(week),
                            QStringLiteral("--out"), out.filePath(file)});
    QVERIFY(p.waitForFinished(120000));
    // Checked before the file is opened, so that a failed run shows gavctl's own error message.
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    QFile made(out.filePath(file));
    QVERIFY(made.open(QIODevice::ReadOnly));
    QCOMPARE(r.body, made.readAll());
}

void TstWebView::pdfReport_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("week");
    QTest::addColumn<QString>("file");
    QTest::newRow("all picks") << "allpicks" << 6 << "ALLPIX02.pdf";
    QTest::newRow("blank sheet") << "blank" << 5 << "BSHEET01.pdf";
    QTest::newRow("ranking") << "rank" << 7 << "RANK03.pdf";
}

// Checks the download's headers, that the PDF is whole from its first mark to its last, and, where
// pdftotext is installed, the words printed in it.
void TstWebView::pdfReport() {
#ifndef GAV_PDF_REPORTS
    QSKIP("built without Qt's GUI modules: no PDF reports");
#else
    QFETCH(QString, kind);
    QFETCH(int, week);
    QFETCH(QString, file);
    // The comment is written with hyphens because Query doesn't decode escapes; in this form it
    // can be looked for unchanged in the text of the PDF.
    const WebResponse r =
        Get(Who::Player, QStringLiteral("/report?kind=%1&week=%2&format=pdf&comment=Good-luck-all")
                             .arg(kind)
                             .arg(week));
    QVERIFY2(r.status == 200, r.body.left(600).constData());
    QCOMPARE(r.contentType, QByteArray("application/pdf"));
    QCOMPARE(r.Header("Content-Disposition"),
             QByteArray("attachment; filename=\"" + file.toLatin1() + '"'));
    QVERIFY(r.body.startsWith("%PDF-"));
    // Trimmed, as a line end may follow the closing mark. A report cut short would lack the mark.
    QVERIFY(r.body.trimmed().endsWith("%%EOF"));
    QCOMPARE(TempFiles(), QStringList());
    // The report as the program prints it: its text as pdftotext reads it, when that is at hand.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // Without the tool the test ends as passed, on the strength of the checks above.
    if (pdftotext.isEmpty())
        return;
    QProcess p;
    // The two hyphens make pdftotext read standard input and write standard output, so no file is
    // needed.
    p.start(pdftotext, {QStringLiteral("-"), QStringLiteral("-")});
    p.write(r.body);
    // Tells pdftotext that its input is complete. With the channel left open it would go on
    // waiting, and waitForFinished would run into its limit.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(text.contains(QLatin1String("Good-luck-all")), qPrintable(text));
    QVERIFY(text.contains(QLatin1String("GAV 96")));
#endif
}

void TstWebView::pdfReportsOnServerWorkers() {
#ifndef GAV_PDF_REPORTS
    QSKIP("built without Qt's GUI modules: no PDF reports");
#else
    // Several players download at once through the real server: each report is drawn on a
    // server worker, not on the thread of the Qt application.
    WebBrowser& b = As(Who::Player);
    // As logs in without a socket. The server below serves the same app, so the session's cookie
    // is valid there too and is copied into the raw request.
    QVERIFY(b.cookies.contains(WebApp::kSessionCookie));
    WebServer server(*m_app, {});
    // Port 0 lets the system choose a free one; the clients ask server.Port() for it.
    QVERIFY(server.Bind(QStringLiteral("127.0.0.1"), 0));
    server.Start();
    // "Connection: close" has the server hang up after its answer, which ends the clients' reading
    // loop without their having to work out the length.
    const QByteArray request =
        "GET /report?kind=allpicks&week=6&format=pdf HTTP/1.1\r\nHost: x\r\n"
        "Connection: close\r\nCookie: " +
        WebApp::kSessionCookie.toLatin1() + '=' +
        b.cookies.value(WebApp::kSessionCookie).toLatin1() + "\r\n\r\n";
    // Made at full size before the threads start and not resized while they run, as each thread
    // holds a reference to its own element.
    QList<QByteArray> answers(4);
    std::vector<std::thread> clients;
    for (QByteArray& answer : answers)
        clients.emplace_back([&answer, &request, port = server.Port()] {
            // Made inside the thread that uses it, as a socket belongs to its thread; the waitFor
            // calls need no event loop. If the connection fails, the answer stays empty and the
            // check in the main thread fails.
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
            if (!s.waitForConnected(10000))
                return;
            s.write(request);
            // Ends when the server has closed the connection, or after 60 seconds without data;
            // the readAll after the loop fetches what arrived together with the close.
            while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(60000))
                answer += s.readAll();
            answer += s.readAll();
        });
    // Joined before the server stops, so that no download is cut off, and before the answers are
    // read, so that no thread is still writing to them.
    for (std::thread& t : clients)
        t.join();
    server.Stop();
    for (const QByteArray& answer : answers) {
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.left(300).constData());
        QVERIFY(answer.contains("Content-Type: application/pdf"));
        // The PDF has to begin right after the blank line that ends the headers, with nothing in
        // between.
        QVERIFY(answer.contains("\r\n\r\n%PDF-"));
        QVERIFY(answer.trimmed().endsWith("%%EOF"));
    }
    QCOMPARE(TempFiles(), QStringList());
#endif
}

// Replaces init's app by one without a printer. This has to come before As, since StartApp
// destroys the browsers made so far.
void TstWebView::noPdfWithoutPrinter() {
    StartApp(false);
    WebBrowser& b = As(Who::Player);
    QCOMPARE(Get(Who::Player, QStringLiteral("/reports?week=6")).status, 200);
    QVERIFY(!b.page().contains(QLatin1String("value=\"pdf\"")));
    QVERIFY(b.page().contains(QLatin1String("PDF reports are not available")));
    // Asking for a PDF by hand gets 501 even though the page doesn't offer it; the last check
    // shows that text reports still work in the same app.
    const WebResponse r = Get(Who::Player, QStringLiteral("/report?kind=blank&week=6&format=pdf"));
    QCOMPARE(r.status, 501);
    QVERIFY(b.page().contains(QLatin1String("built without Qt&#39;s GUI modules")));
    QCOMPARE(Get(Who::Player, QStringLiteral("/report?kind=blank&week=6&format=text")).status, 200);
}

void TstWebView::helmets() {
    // A club the program has a helmet of, and one it has not.
    m_fx->exec(QStringLiteral("UPDATE Team SET TeamCity = ?, TeamName = ? WHERE TeamId = 1"),
               {QStringLiteral("Buffalo"), QStringLiteral("Bills")});
    WebBrowser& b = As(Who::Player);
    QCOMPARE(Get(Who::Player, QStringLiteral("/sheet?week=5")).status, 200);
    static const QRegularExpression img(QStringLiteral("<img class=\"helmet\" src=\"([^\"]+)\""));
    QStringList sources;
    // Collects the address of each helmet picture on the sheet, repeats included, so that the
    // count below covers every one.
    for (auto it = img.globalMatch(b.page()); it.hasNext();)
        sources << it.next().captured(1);
    QCOMPARE(sources.size(), 30);                                       // both teams of every game
    QVERIFY(sources.contains(QStringLiteral("/helmets/home_01.svg")));  // Buffalo, 1996's TeamId 1
    QVERIFY(sources.contains(QStringLiteral("/helmets/plain_away_T2.svg")));
    for (const QString& src :
         {QStringLiteral("/helmets/home_01.svg"), QStringLiteral("/helmets/plain_away_T2.svg")}) {
        const WebResponse r = b.get(src);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.contentType, QByteArray("image/svg+xml"));
        // A browser may keep a helmet for 86400 seconds, which is one day.
        QCOMPARE(r.Header("Cache-Control"), QByteArray("max-age=86400"));
        QVERIFY(r.body.contains("<svg"));
        QVERIFY(!r.body.contains("<script"));
    }
    // The plain helmet shows the club's short name, taken from the end of its address, as text in
    // the picture.
    QVERIFY(b.get(QStringLiteral("/helmets/plain_away_T2.svg")).body.contains(">T2</text>"));
    // The results show them too.
    Get(Who::Player, QStringLiteral("/results?week=7"));
    QVERIFY(b.page().contains(
        QLatin1String("<img class=\"helmet\" src=\"/helmets/plain_away_T2.svg\"")));
}

#ifdef GAV_PDF_REPORTS
// Drawing the PDFs needs Qt's GUI application object; the build without them makes do with the
// core one.
QTEST_MAIN(TstWebView)
#else
QTEST_GUILESS_MAIN(TstWebView)
#endif
#include "tst_webview.moc"
