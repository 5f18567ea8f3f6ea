// The reports: the sheets, All Picks, touched-base and ranking reports as text files (compared byte
// for byte with the expected files in tests/data/reports) and on the recording printer, and the
// print command's checks.

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <utility>

#include "admin/CorrectionForm.h"
#include "admin/LockWeek.h"
#include "base/GavError.h"
#include "model/Picks.h"
#include "model/Pool.h"
#include "reports/ListReports.h"
#include "reports/RecordingPrinter.h"
#include "reports/ReportChecks.h"
#include "reports/ReportOutput.h"
#include "reports/SheetReports.h"
#include "reports/TextReport.h"
#include "store/Schema.h"
#include "store/Season.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"

// Builds a small football pool in a real file, runs the report code against it and checks what
// comes out. Each test makes its own ReportPool, which fills the tables, opens the pool and loads
// two weeks, so the changes one test makes do not reach the next. Reports then go either to a
// TextReport, whose bytes are compared with stored files, or to a Paper, whose recording printer
// lists every text, line and box with its position in twips. A ranking needs PrepareRankReport
// before it runs, except through PrintReport, which does this itself. ScriptedPrompts stands in
// for the dialogs: a test states the expected messages and answers first and checks them
// afterwards with VERIFY_PROMPTS.
Q_DECLARE_METATYPE(ReportKind)

namespace {

using Call = RecordingPrinter::Call;

// A picks or ratings text with the given cells (GameId, code) set, the others empty.
QString Codes(std::initializer_list<std::pair<int, int>> cells) {
    // Game ids are cell numbers, so they may have gaps: week 2 uses cells 1, 2, 3 and 15. A game
    // left out of the list stays empty, which is how the tests express a missing pick or rating.
    QString s = Picks::Blank();
    for (const auto& [game, code] : cells)
        Picks::SetCode(s, game, code);
    return s;
}

// The test tables carry these values as int and textReports casts them back, so the enum needs no
// metatype declaration of its own.
enum class RulesKind {
    Plain,              // no confidence ratings, no spreads, no yearly pot
    RatingsAndSpreads,  // confidence ratings (rating 4 is worth 12 points), spreads, yearly pot
    PointsAbove99,      // the same with rating 1 worth 100 points and rating 4 worth 150
};

// These are WeekIds, not the week numbers people see. Weeks 1 to 4 are of type 1 and the later
// ones of type 2, so WeekId 6 is the second of its type and prints as "Week 2", with "02" in file
// names.
constexpr qint16 kWeek2 = 6;  // four games, finished
constexpr qint16 kWeek3 = 7;  // fifteen games, each at its own kick-off time, being corrected
constexpr qint32 kSmith = 1, kJones = 2, kLongName = 3, kNoSheet = 4, kBlankPicks = 5;

// The pool of the report tests, in a real pool file.
//
// Week 2 (WeekId 6, finished, week pot 20, year pot 1,234,567.80) has four games: Dallas at the
// Giants (spread 3.5) and Green Bay at Tampa Bay (-2.5) on Sunday at 1:00 PM, Miami at Buffalo
// (0) at 4:00 PM, San Francisco at Kansas City (no spread) on Monday night. The results: Giants,
// a tie, Miami, Kansas City, 45 points on Monday night.
// Players: Smith (manager, phone x123), Zoë Jones, Bartholomew Featherstonehaugh (a name of 29
// characters, no phone, no pick, no rating and no guess on some games), Al Noshow (no sheet for
// week 2)
// and Zed Blank (a sheet without picks, touched base). At least three weeks are needed for the
// yearly pool; Featherstonehaugh has two, Blank one.
// Week 3 (WeekId 7) has 15 games of the teams 1 to 30 and sheets of Smith (all away),
// Jones (all home) and Featherstonehaugh.
// extraPlayers more players ("Player001,Extra" ...) have sheets in week 2 (all away picks).
class ReportPool {
  public:
    explicit ReportPool(RulesKind rules = RulesKind::Plain, int extraPlayers = 0) {
        FillTeams();
        for (qint16 w = 1; w <= 21; ++w) {
            if (w == kWeek2)
                f.addWeek(w, 2, 4, 20.0, 1234567.8);
            else if (w == kWeek3)
                f.addWeek(w, 2, 3, 15.0, 3.0);
            else
                f.addWeek(w, w <= 4 ? 1 : 2);
        }
        FillWeek2();
        FillWeek3();
        for (int i = 1; i <= extraPlayers; ++i) {
            const qint32 id = 100 + i;
            f.addPlayer(id, QStringLiteral("Extra"),
                        QStringLiteral("Player%1").arg(i, 3, 10, QLatin1Char('0')));
            f.addSheet(kWeek2, id, Codes({{1, 1}, {2, 3}, {3, 5}, {15, 7}}), Picks::Blank(),
                       {{QStringLiteral("TieBreakerPoints"), 30},
                        {QStringLiteral("TieBreakerDiff"), 15},
                        {QStringLiteral("Rank"), 5},
                        {QStringLiteral("CorrectCount"), 1},
                        {QStringLiteral("WrongCount"), 3}});
            AddYearSheet(id, 3, 1, 3, 4, 10, 30, 0);
        }
        if (rules == RulesKind::Plain) {
            f.setRules({{QStringLiteral("YearPot"), 0},
                        {QStringLiteral("YearPoolPoints"), 0.0},
                        {QStringLiteral("MinRequiredWeeks"), 3}});
        } else {
            const bool big = rules == RulesKind::PointsAbove99;
            QString points = Picks::Blank();
            for (int r = 1; r <= 15; ++r)
                Picks::SetCode(points, r, r == 4 ? (big ? 150 : 12) : r == 1 && big ? 100 : r);
            f.setRules({{QStringLiteral("ConRating"), -1},
                        {QStringLiteral("Spread"), -1},
                        {QStringLiteral("YearPot"), -1},
                        {QStringLiteral("MinRequiredWeeks"), 3},
                        {QStringLiteral("CRatings"), points}});
        }
        f.openPool(pool);
        pool.Load();
        for (qint16 w : {kWeek2, kWeek3})
            if (!LoadReportWeek(week(w), pool.Database))
                throw std::runtime_error("a week did not load");
    }

    // The id must be one of the 21 weeks added by the constructor, because the pointer is followed
    // without a check. The reference points into the pool's own list, so a change made through it,
    // such as a new status, is seen by later calls.
    CWeek& week(qint16 id) { return *pool.WeekList.ItemById(id); }
    ReportInputs inputs() { return ReportInputs::Of(pool); }
    PoolFixture& fixture() { return f; }

  private:
    // Thirty teams are needed because week 3 has 15 games with two different teams each. Teams 3,
    // 4, 7 and 8 have two-letter abbreviations on purpose: they test the blank third line of the
    // picks heading.
    void FillTeams() {
        f.addTeam(1, QStringLiteral("Dallas"), QStringLiteral("Cowboys"), QStringLiteral("DAL"));
        f.addTeam(2, QStringLiteral("New York"), QStringLiteral("Giants"), QStringLiteral("NYG"));
        f.addTeam(3, QStringLiteral("Green Bay"), QStringLiteral("Packers"), QStringLiteral("GB"));
        f.addTeam(4, QStringLiteral("Tampa Bay"), QStringLiteral("Buccaneers"),
                  QStringLiteral("TB"));
        f.addTeam(5, QStringLiteral("Miami"), QStringLiteral("Dolphins"), QStringLiteral("MIA"));
        f.addTeam(6, QStringLiteral("Buffalo"), QStringLiteral("Bills"), QStringLiteral("BUF"));
        f.addTeam(7, QStringLiteral("San Francisco"), QStringLiteral("49ers"),
                  QStringLiteral("SF"));
        f.addTeam(8, QStringLiteral("Kansas City"), QStringLiteral("Chiefs"), QStringLiteral("KC"));
        for (int t = 9; t <= 30; ++t)
            f.addTeam(static_cast<qint16>(t), QStringLiteral("City %1").arg(t),
                      QStringLiteral("Team %1").arg(t), QStringLiteral("T%1").arg(t));
    }

    // A row holds the result of one week alone, not a running total. The reports add the rows up
    // to the printed week, so a record such as 1-1 needs a row in week 5 and another in week 6.
    void AddStanding(qint16 weekId, qint16 teamId, int w, int l, int t) {
        f.insert(QStringLiteral("TeamStandings"), {{QStringLiteral("WeekId"), weekId},
                                                   {QStringLiteral("TeamId"), teamId},
                                                   {QStringLiteral("GamePF"), 0},
                                                   {QStringLiteral("GamePA"), 0},
                                                   {QStringLiteral("GameW"), w},
                                                   {QStringLiteral("GameL"), l},
                                                   {QStringLiteral("GameT"), t},
                                                   {QStringLiteral("ConferenceRank"), 0}});
    }

    // The rows hold totals up to kWeek2, whatever the caller passes, so yearly figures exist for
    // that week only. The tie-breaker value is a sum too: the ranking divides it by the weeks
    // played, so 9 over 3 weeks prints as 3.00.
    void AddYearSheet(qint32 playerId, int weeks, int rank, int correct, int wrong, int tbDiff,
                      int ratingPoints, double account) {
        f.insert(QStringLiteral("YearSheet"), {{QStringLiteral("PlayerId"), playerId},
                                               {QStringLiteral("WeekId"), kWeek2},
                                               {QStringLiteral("TieBreakerDiff"), tbDiff},
                                               {QStringLiteral("Rank"), rank},
                                               {QStringLiteral("Account"), account},
                                               {QStringLiteral("RatingPoints"), ratingPoints},
                                               {QStringLiteral("CorrectCount"), correct},
                                               {QStringLiteral("WrongCount"), wrong},
                                               {QStringLiteral("WeeksPlayed"), weeks}});
    }

    void FillWeek2() {
        f.addGame(kWeek2, 1, 2, 1, 3.5, 0, 0, QStringLiteral("1996-09-08 13:00"));
        f.addGame(kWeek2, 2, 4, 3, -2.5, 0, 0, QStringLiteral("1996-09-08 13:00"));
        f.addGame(kWeek2, 3, 6, 5, 0, 0, 0, QStringLiteral("1996-09-08 16:00"));
        f.addGame(kWeek2, 15, 8, 7, -999, 0, 0, QStringLiteral("1996-09-09 21:00"));
        // Records through week 2: DAL 1-1, NYG 1-1, GB 0-0-2, TB 0-0-2, MIA 2-0, BUF 0-2,
        // SF 1-1, KC 1-1.
        const int week1[8][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1},
                                 {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}};
        const int week2[8][3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 1},
                                 {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}};
        for (int t = 0; t < 8; ++t) {
            AddStanding(5, static_cast<qint16>(t + 1), week1[t][0], week1[t][1], week1[t][2]);
            AddStanding(kWeek2, static_cast<qint16>(t + 1), week2[t][0], week2[t][1], week2[t][2]);
        }
        f.addCorrectionSheet(kWeek2, Codes({{1, 2}, {2, kTieMarker}, {3, 5}, {15, 8}}), 45);

        f.addPlayer(kSmith, QStringLiteral("John"), QStringLiteral("Smith"), true);
        f.addPlayer(kJones, QStringLiteral("Zoë"), QStringLiteral("Jones"));
        f.addPlayer(kLongName, QStringLiteral("Bartholomew"), QStringLiteral("Featherstonehaugh"));
        f.addPlayer(kNoSheet, QStringLiteral("Al"), QStringLiteral("Noshow"));
        f.addPlayer(kBlankPicks, QStringLiteral("Zed"), QStringLiteral("Blank"));
        f.exec(QStringLiteral("UPDATE Player SET PhoneExt = ? WHERE PlayerId = ?"),
               {QStringLiteral("x123"), kSmith});
        f.exec(QStringLiteral("UPDATE Player SET PhoneExt = ? WHERE PlayerId = ?"),
               {QStringLiteral("555-0102"), kJones});

        const auto sheet = [this](qint32 id, const QString& picks, const QString& ratings, int tb,
                                  int diff, int rank, int points, int correct, int wrong,
                                  bool touched, const QString& chances) {
            f.addSheet(kWeek2, id, picks, ratings,
                       {{QStringLiteral("TieBreakerPoints"), tb},
                        {QStringLiteral("TieBreakerDiff"), diff},
                        {QStringLiteral("Rank"), rank},
                        {QStringLiteral("RatingPoints"), points},
                        {QStringLiteral("CorrectCount"), correct},
                        {QStringLiteral("WrongCount"), wrong},
                        {QStringLiteral("TouchedBase"), touched ? -1 : 0},
                        {QStringLiteral("ChancesAre"), chances}});
        };
        sheet(kSmith, Codes({{1, 2}, {2, 3}, {3, 5}, {15, 8}}), Codes({{1, 4}, {3, 2}, {15, 3}}),
              45, 0, 1, 16, 3, 1, false, QString());
        sheet(kJones, Codes({{1, 1}, {2, 4}, {3, 6}, {15, 7}}),
              Codes({{1, 1}, {2, 2}, {3, 3}, {15, 4}}), 38, 7, 3, 0, 0, 4, true,
              QStringLiteral("SF 25-30"));
        sheet(kLongName, Codes({{1, 2}, {2, 4}, {15, 8}}), Codes({{1, 3}, {2, 1}, {15, 2}}), 255,
              255, 2, 6, 2, 2, false, QString());
        sheet(kBlankPicks, Picks::Blank(), Picks::Blank(), 255, 255, 4, 0, 0, 0, true, QString());

        AddYearSheet(kSmith, 3, 1, 8, 4, 9, 40, 1234.5);
        AddYearSheet(kJones, 3, 4, 5, 7, 20, 25, -15);
        AddYearSheet(kLongName, 2, 3, 6, 2, 10, 22, 0);
        AddYearSheet(kNoSheet, 3, 2, 7, 5, 12, 30, 12.25);
        AddYearSheet(kBlankPicks, 1, 5, 0, 0, 0, 0, 0);
    }

    void FillWeek3() {
        // Game g is team 2g - 1 at team 2g, so game 2 is team 3 at team 4. The minute equals the
        // game number, which makes 15 different kick-off times and so 15 headings on a sheet.
        // Every third game has no spread; the others run from -6.5 in game 1 to 6.5 in game 14.
        for (int g = 1; g <= 15; ++g) {
            const double spread = g % 3 == 0 ? -999 : g - 7.5;
            f.addGame(kWeek3, static_cast<qint16>(g), static_cast<qint16>(2 * g),
                      static_cast<qint16>(2 * g - 1), spread, 0, 0,
                      QStringLiteral("1996-09-15 13:%1").arg(g, 2, 10, QLatin1Char('0')));
        }
        // The results are blank because this week is still being corrected.
        f.addCorrectionSheet(kWeek3, Picks::Blank());
        QString away = Picks::Blank(), home = Picks::Blank(), mixed = Picks::Blank();
        // The three patterns put the marks in different halves of the grid cells. In the mixed
        // one, odd games take the home team and even games the visitor: team 2 in game 1, team 3
        // in game 2.
        for (int g = 1; g <= 15; ++g) {
            Picks::SetCode(away, g, 2 * g - 1);
            Picks::SetCode(home, g, 2 * g);
            Picks::SetCode(mixed, g, g % 2 ? 2 * g : 2 * g - 1);
        }
        f.addSheet(kWeek3, kSmith, away, Picks::Blank(),
                   {{QStringLiteral("TieBreakerPoints"), 41}, {QStringLiteral("Rank"), 1}});
        // Jones rates the games 1 to 14 with 1 to 14; the others rate nothing.
        QString jonesRatings = Picks::Blank();
        // Game 15 stays without a rating, so that one row of the grid holds both rated and unrated
        // picks.
        for (int g = 1; g <= 14; ++g)
            Picks::SetCode(jonesRatings, g, g);
        f.addSheet(kWeek3, kJones, home, jonesRatings,
                   {{QStringLiteral("TieBreakerPoints"), 7}, {QStringLiteral("Rank"), 2}});
        f.addSheet(kWeek3, kLongName, mixed, Picks::Blank(),
                   {{QStringLiteral("TieBreakerPoints"), 120}, {QStringLiteral("Rank"), 3}});
    }

    PoolFixture f;

  public:
    Pool pool;
};

// A pool of today's league (the season that comes with the program: 32 teams, 16 game rows,
// 3 preseason weeks), confidence ratings 1 to 16 worth their own number of points, spreads and
// a yearly pot. Week 1 (WeekId 4) has 16 games, week 7 (WeekId 10) 13 games with byes (rows 1
// to 12 and the last game in row 16); both are locked and corrected through the workflows.
// Players: Mary Manager picks every home team, ratings in row order, guesses 45 (the total);
// Zoë Jones every away team, ratings in reverse, guesses 38, touched base; Bartholomew
// Featherstonehaugh the home team in odd rows and the away team in even rows, ratings shuffled,
// guesses 52 (over the total); Al Noshow has no sheet. Every sheet is complete: the lock draws
// nothing at random.
class TodaysPool {
  public:
    static constexpr qint16 kWeek1 = 4, kByeWeek = 10;
    static constexpr qint32 kMary = 1, kZoe = 2, kBart = 3, kAl = 4;

    TodaysPool() {
        Schema::InstallSeason(f.db(), BundledSeason(QStringLiteral("current")));
        QString points;
        for (int r = 1; r <= 16; ++r)
            points += QChar(r);
        f.setRules({{QStringLiteral("ConRating"), -1},
                    {QStringLiteral("ConRatingRequired"), 16},
                    {QStringLiteral("Spread"), -1},
                    {QStringLiteral("MinRequiredWeeks"), 1},
                    {QStringLiteral("CRatings"), points}});
        f.addPlayer(kMary, QStringLiteral("Mary"), QStringLiteral("Manager"), true);
        f.addPlayer(kZoe, QStringLiteral("Zoë"), QStringLiteral("Jones"));
        f.addPlayer(kBart, QStringLiteral("Bartholomew"), QStringLiteral("Featherstonehaugh"));
        f.addPlayer(kAl, QStringLiteral("Al"), QStringLiteral("Noshow"));
        for (qint16 w : {kWeek1, kByeWeek})
            FillWeek(w);
        Pool played;
        f.openPool(played);
        played.Load();
        played.Player = played.PlayerList.ItemById(kMary);
        for (qint16 w : {kWeek1, kByeWeek})
            Play(played, w);
        f.openPool(pool);
        pool.Load();
        for (qint16 w : {kWeek1, kByeWeek})
            if (!LoadReportWeek(week(w), pool.Database))
                throw std::runtime_error("a week did not load");
    }

    CWeek& week(qint16 id) { return *pool.WeekList.ItemById(id); }
    ReportInputs inputs() { return ReportInputs::Of(pool); }

  private:
    QList<int> Rows(qint16 w) {
        QList<int> rows;
        for (const QVariantList& v : f.rows(
                 QStringLiteral("SELECT GameId FROM Game WHERE WeekId = ? ORDER BY GameId"), {w}))
            rows << v.value(0).toInt();
        return rows;
    }
    qint16 Team(qint16 w, int row, const char* side) {
        return static_cast<qint16>(
            f.scalar(QStringLiteral("SELECT %1Id FROM Game WHERE WeekId = ? AND GameId = ?")
                         .arg(QLatin1String(side)),
                     {w, row})
                .toInt());
    }

    // Spreads on two rows of three (half points: no push), the sheets.
    void FillWeek(qint16 w) {
        const QList<int> rows = Rows(w);
        QString home = Picks::Blank(16), away = Picks::Blank(16), mixed = Picks::Blank(16);
        QString inOrder = Picks::Blank(16), reversed = Picks::Blank(16),
                shuffled = Picks::Blank(16);
        for (qsizetype k = 0; k < rows.size(); ++k) {
            const int row = rows[k];
            if (row % 3 != 0)
                f.exec(QStringLiteral("UPDATE Game SET Spread = ? WHERE WeekId = ? AND GameId = ?"),
                       {(row % 5 - 2) * 3 + 0.5, w, row});
            Picks::SetCode(home, row, Team(w, row, "Home"));
            Picks::SetCode(away, row, Team(w, row, "Away"));
            Picks::SetCode(mixed, row, Team(w, row, row % 2 ? "Home" : "Away"));
            Picks::SetCode(inOrder, row, static_cast<int>(k) + 1);
            Picks::SetCode(reversed, row, static_cast<int>(rows.size() - k));
            Picks::SetCode(shuffled, row, static_cast<int>((5 * k) % rows.size()) + 1);
        }
        f.addSheet(w, kMary, home, inOrder, {{QStringLiteral("TieBreakerPoints"), 45}});
        f.addSheet(w, kZoe, away, reversed,
                   {{QStringLiteral("TieBreakerPoints"), 38}, {QStringLiteral("TouchedBase"), -1}});
        f.addSheet(w, kBart, mixed, shuffled, {{QStringLiteral("TieBreakerPoints"), 52}});
    }

    // Locked, then corrected with scores from the row number; the last game ends 24 to 21.
    void Play(Pool& played, qint16 w) {
        CWeek& week = *played.WeekList.ItemById(w);
        CLockWeek lock(played);
        if (!lock.Load(week) || !lock.Lock().done())
            throw std::runtime_error("the week did not lock");
        CCorrectionForm form(played);
        if (!form.Load(week))
            throw std::runtime_error("the correction did not load");
        for (int row : Rows(w)) {
            const bool last = row == 16;
            form.SetScore(row, CCorrectionForm::Side::Away,
                          QString::number(last ? 24 : (row * 7) % 31));
            form.SetScore(row, CCorrectionForm::Side::Home,
                          QString::number(last ? 21 : (row * 11) % 29));
            form.LeaveScore(row);
        }
        if (!form.CorrectWeek())
            throw std::runtime_error("the week was not corrected");
    }

    PoolFixture f;

  public:
    Pool pool;
};

// GAV_TEST_DATA has to be a string literal set by the build, since it is joined to the text beside
// it at compile time.
QString ExpectedPath(const QString& name) {
    return QStringLiteral(GAV_TEST_DATA "/reports/") + name;
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Compares a report with its expected file; on a difference the report is written to
// reports-actual/ in the working folder and the first differing line is named.
void CompareWithExpected(const QByteArray& actual, const QString& name) {
    // The comparison covers the raw bytes, line ends included. A failure leaves only this helper,
    // so the checks after the call in the test still run, although the test already counts as
    // failed.
    const QString path = ExpectedPath(name);
    const QByteArray expected = ReadFile(path);
    if (actual == expected)
        return;
    QDir().mkpath(QStringLiteral("reports-actual"));
    const QString actualPath = QDir::current().filePath(QStringLiteral("reports-actual/") + name);
    QFile out(actualPath);
    if (out.open(QIODevice::WriteOnly))
        out.write(actual);
    // Carriage returns are dropped for the search only, to keep the message readable. If the files
    // differ in nothing but line ends, no differing line is found and both sides of the message
    // read "<end>".
    const QList<QByteArray> a = QByteArray(actual).replace('\r', "").split('\n');
    const QList<QByteArray> e = QByteArray(expected).replace('\r', "").split('\n');
    qsizetype line = 0;
    while (line < a.size() && line < e.size() && a[line] == e[line])
        ++line;
    // The two compared lines go into one arg call, which fills both places in a single pass. With
    // separate calls, a "%5" inside the report's own line would be taken for the place of the
    // expected line.
    const QString message =
        QStringLiteral("%1 differs from %2 at line %3:\n  actual:   \"%4\"\n  expected: \"%5\"")
            .arg(actualPath, path)
            .arg(line + 1)
            .arg(QString::fromUtf8(line < a.size() ? a[line] : QByteArray("<end>")),
                 QString::fromUtf8(line < e.size() ? e[line] : QByteArray("<end>")));
    QFAIL(qPrintable(message));
}

// The lines of a text report without their CR LF.
QStringList Lines(const QByteArray& bytes) {
    // The last CR LF leaves an empty piece after it, which is dropped. As a report ends with a
    // form feed on its own line, that form feed is the last entry of the list.
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The recording printer set up as the print command leaves it: the report font (Times New Roman)
// chosen, 10 point.
struct Paper {
    // The output object is built from the printer and the state, so both must be declared before
    // it. Choosing the font leaves no entry in calls(), which lets textReports demand an empty
    // list after a report to a file.
    RecordingPrinter printer;
    ReportState state;
    ReportOutput out{printer, state};
    explicit Paper(RecordingPrinter::Options options = {}) : printer(std::move(options)) {
        out.ChooseReportFont();
    }

    // The text calls with exactly this text, in order.
    QList<Call> find(const QString& text, int doc = 1) const {
        // Only exact matches count, spaces included: " 45 " and "45" are different texts. Copies
        // are separate documents, so the default looks at the first copy alone.
        QList<Call> found;
        for (const Call& c : printer.calls())
            if (c.kind == Call::Kind::Text && c.text == text && c.document == doc)
                found << c;
        return found;
    }
    // The one text call with this text (fails the test through an empty call otherwise).
    Call one(const QString& text) const {
        // None and several matches both give an empty call, which VERIFY_AT reports as "not
        // printed exactly once". A text that occurs more than once needs find and an index
        // instead.
        const QList<Call> found = find(text);
        return found.size() == 1 ? found.first() : Call{};
    }
    // The texts printed with their top at y, by x.
    QMap<double, QString> row(double y) const {
        // Exact comparison of the doubles works because the tests' rows lie at whole twips. Two
        // texts at the same x would leave only the later one in the map, so the number of entries
        // is the number of different columns used.
        QMap<double, QString> texts;
        for (const Call& c : printer.textCalls())
            if (c.y == y)
                texts.insert(c.x, c.text);
        return texts;
    }
    QList<Call> ofKind(Call::Kind kind) const {
        QList<Call> found;
        for (const Call& c : printer.calls())
            if (c.kind == kind)
                found << c;
        return found;
    }
};

// The call is copied into c_ first, so that its expression runs only once. The checks leave the
// surrounding function when they fail, so the macro fits only in functions returning void. The
// casts to double are needed because QCOMPARE wants the same type on both sides.
#define VERIFY_AT(call, X, Y)                                          \
    do {                                                               \
        const Call c_ = (call);                                        \
        QVERIFY2(!c_.text.isEmpty(), "text not printed exactly once"); \
        QCOMPARE(c_.x, double(X));                                     \
        QCOMPARE(c_.y, double(Y));                                     \
    } while (false)

// A factory of recording printers that keeps every printer it made.
struct Printers {
    // The print command makes its printer inside the factory and keeps it out of the test's reach.
    // Sharing each one with this list lets a test read the recorded calls after the command has
    // returned. The factory refers to this object, so the object must outlive it.
    RecordingPrinter::Options options;
    QList<std::shared_ptr<RecordingPrinter>> made;
    PrinterFactory factory() {
        return [this](const Prompts::PrintSetup& setup) {
            // The options are copied before the number of copies is set, so one print command does
            // not change what the next printer gets.
            RecordingPrinter::Options o = options;
            o.copies = setup.copies;
            auto printer = std::make_shared<RecordingPrinter>(o);
            made << printer;
            return printer;
        };
    }
};

Prompts::PrintSetup PrinterSetup(int copies = 1) {
    Prompts::PrintSetup s;
    s.printerName = QStringLiteral("Office Laser");
    s.copies = copies;
    return s;
}

// With printToFile set, the command asks for a file name after the printer dialog, so a test using
// this setup has to script both answers in that order.
Prompts::PrintSetup FileSetup() {
    Prompts::PrintSetup s = PrinterSetup();
    s.printToFile = true;
    return s;
}

}  // namespace

class TestReports : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // text files
    void textReports_data();
    void textReports();
    void textReportsOfTodaysLeague_data();
    void textReportsOfTodaysLeague();
    void headingRepeats_data();
    void headingRepeats();
    void failedWriteIsShown();
    void errorsStopTheReport();
    void rankingOfHugeAmounts();
    void formats();

    // printed reports
    void printedPlayersSheet();
    void printedBlankAndCorrectionSheets();
    void printedSheetCommentAndEmptyLastPage();
    void printedAllPicks();
    void printedAllPicksWide();
    void printedAllPicksPages();
    void printedTouchedBase();
    void commentOnNewPage_data();
    void commentOnNewPage();
    void printedRanking();
    void copiesAreDocuments();
    void landscapeRefused();

    // the print command
    void availability_data();
    void availability();
    void otherPlayersSheet_data();
    void otherPlayersSheet();
    void printCommand();
    void printCommandOutcomes_data();
    void printCommandOutcomes();
    void rankingSortedByRank();
};

// ---- text files ---------------------------------------------------------------------------

void TestReports::textReports_data() {
    // The player id is 0 for reports that are not about one player. The column "expected" is a
    // QString although the rows give plain literals, because the row's stream operator turns a
    // const char pointer into a QString.
    QTest::addColumn<int>("rules");
    QTest::addColumn<ReportKind>("kind");
    QTest::addColumn<int>("weekId");
    QTest::addColumn<int>("playerId");
    QTest::addColumn<QString>("expected");

    const int plain = static_cast<int>(RulesKind::Plain);
    const int rated = static_cast<int>(RulesKind::RatingsAndSpreads);
    QTest::newRow("blank sheet") << plain << ReportKind::BlankSheet << int(kWeek2) << 0
                                 << "BSHEET02.TXT";
    QTest::newRow("blank sheet, ratings and spreads")
        << rated << ReportKind::BlankSheet << int(kWeek2) << 0 << "BSHEET02-CR.TXT";
    QTest::newRow("player's sheet")
        << plain << ReportKind::PlayersSheet << int(kWeek2) << int(kSmith) << "PSHEET02.TXT";
    QTest::newRow("player's sheet, ratings and spreads")
        << rated << ReportKind::PlayersSheet << int(kWeek2) << int(kSmith) << "PSHEET02-CR.TXT";
    // This player has no pick, no rating and no guess in places, so the expected file fixes what a
    // half-filled sheet looks like.
    QTest::newRow("player's sheet without rating and guess")
        << rated << ReportKind::PlayersSheet << int(kWeek2) << int(kLongName)
        << "PSHEET02-CR-PARTLY.TXT";
    QTest::newRow("player without a sheet") << rated << ReportKind::PlayersSheet << int(kWeek2)
                                            << int(kNoSheet) << "PSHEET02-CR-NOSHEET.TXT";
    QTest::newRow("correction sheet with a tie")
        << plain << ReportKind::CorrectionSheet << int(kWeek2) << 0 << "CSHEET02.TXT";
    QTest::newRow("correction sheet, ratings and spreads")
        << rated << ReportKind::CorrectionSheet << int(kWeek2) << 0 << "CSHEET02-CR.TXT";
    QTest::newRow("all picks") << plain << ReportKind::AllPicks << int(kWeek2) << 0
                               << "ALLPIX02.TXT";
    QTest::newRow("all picks with rating points")
        << rated << ReportKind::AllPicks << int(kWeek2) << 0 << "ALLPIX02-CR.TXT";
    QTest::newRow("all picks of 15 games")
        << plain << ReportKind::AllPicks << int(kWeek3) << 0 << "ALLPIX03.TXT";
    // The big points table needs rows of its own because it changes the width of every grid cell,
    // also in games without a rating.
    const int big = static_cast<int>(RulesKind::PointsAbove99);
    QTest::newRow("all picks, rating points above 99")
        << big << ReportKind::AllPicks << int(kWeek2) << 0 << "ALLPIX02-CR100.TXT";
    QTest::newRow("all picks of 15 games, points above 99, unrated games")
        << big << ReportKind::AllPicks << int(kWeek3) << 0 << "ALLPIX03-CR100.TXT";
    QTest::newRow("all picks of 15 games, unrated games")
        << rated << ReportKind::AllPicks << int(kWeek3) << 0 << "ALLPIX03-CR.TXT";
    QTest::newRow("touched base") << plain << ReportKind::TouchedBase << int(kWeek2) << 0
                                  << "TBASE02.TXT";
    QTest::newRow("ranking without yearly pot")
        << plain << ReportKind::Ranking << int(kWeek2) << 0 << "RANK02.TXT";
    QTest::newRow("ranking with ratings and yearly pot")
        << rated << ReportKind::Ranking << int(kWeek2) << 0 << "RANK02-CR.TXT";
}

void TestReports::textReports() {
    QFETCH(int, rules);
    QFETCH(ReportKind, kind);
    QFETCH(int, weekId);
    QFETCH(int, playerId);
    QFETCH(QString, expected);

    // Nothing is scripted here, so a report that runs well must not show a single message.
    ScriptedPrompts p;
    ReportPool rp(static_cast<RulesKind>(rules));
    CWeek& week = rp.week(static_cast<qint16>(weekId));
    // The ranking prints the sheets in the order it finds them, so they have to be sorted by rank
    // and the yearly totals loaded first. The other reports need no such step.
    if (kind == ReportKind::Ranking)
        QVERIFY(PrepareRankReport(week, rp.inputs()));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(ReportFileName(kind, week.WeekAbbrev()));
    // A report to a file still takes an output object. It gets a comment here only to prove that
    // the comment does not reach the file, and the printer must have recorded nothing at the end.
    Paper paper;
    paper.state.reportComment = QStringLiteral("Comments are printed, never written to a file.");
    TextReport file;
    file.open(path);
    bool completed = false;
    // The procedure returns nothing, so success is passed back through the last pointer. Callers
    // that do not need it leave the argument out, as headingRepeats does.
    const ReportProcedure procedure =
        ReportProcedureFor(kind, week, playerId, rp.inputs(), &completed);
    procedure(paper.out, &file, 1);
    VERIFY_PROMPTS(p);
    QVERIFY(completed);
    QVERIFY(paper.printer.calls().isEmpty());

    const QByteArray bytes = ReadFile(path);
    CompareWithExpected(bytes, expected);
    // Every line ends with CR LF; the text is UTF-8.
    QCOMPARE(bytes.count("\n"), bytes.count("\r\n"));
    // Bytes that are not valid UTF-8 would come back from the conversion as replacement characters
    // and no longer match.
    QCOMPARE(QString::fromUtf8(bytes).toUtf8(), bytes);
    // The form feed after the footer ends the last page when the file is sent to a printer.
    QVERIFY(bytes.endsWith("GAV 96\r\n\f\r\n"));
    QVERIFY(!bytes.contains("Comments are printed"));
}

// Every text report of a 16-game week of today's league, and of a week with byes, whose last
// game stays in row 16, byte for byte.
void TestReports::textReportsOfTodaysLeague_data() {
    QTest::addColumn<ReportKind>("kind");
    QTest::addColumn<int>("weekId");
    QTest::addColumn<int>("playerId");
    QTest::addColumn<QString>("expected");
    const int full = TodaysPool::kWeek1, byes = TodaysPool::kByeWeek;
    QTest::newRow("blank sheet, 16 games")
        << ReportKind::BlankSheet << full << 0 << "BSHEET01-16.TXT";
    QTest::newRow("player's sheet, 16 games")
        << ReportKind::PlayersSheet << full << int(TodaysPool::kMary) << "PSHEET01-16.TXT";
    QTest::newRow("player's sheet of a long name, 16 games")
        << ReportKind::PlayersSheet << full << int(TodaysPool::kBart) << "PSHEET01-16-LONG.TXT";
    QTest::newRow("player without a sheet, 16 games")
        << ReportKind::PlayersSheet << full << int(TodaysPool::kAl) << "PSHEET01-16-NOSHEET.TXT";
    QTest::newRow("correction sheet, 16 games")
        << ReportKind::CorrectionSheet << full << 0 << "CSHEET01-16.TXT";
    QTest::newRow("all picks, 16 games") << ReportKind::AllPicks << full << 0 << "ALLPIX01-16.TXT";
    QTest::newRow("touched base, 16 games")
        << ReportKind::TouchedBase << full << 0 << "TBASE01-16.TXT";
    QTest::newRow("ranking, 16 games") << ReportKind::Ranking << full << 0 << "RANK01-16.TXT";
    QTest::newRow("blank sheet, byes") << ReportKind::BlankSheet << byes << 0 << "BSHEET07-16.TXT";
    QTest::newRow("player's sheet, byes")
        << ReportKind::PlayersSheet << byes << int(TodaysPool::kZoe) << "PSHEET07-16.TXT";
    QTest::newRow("correction sheet, byes")
        << ReportKind::CorrectionSheet << byes << 0 << "CSHEET07-16.TXT";
    QTest::newRow("all picks, byes") << ReportKind::AllPicks << byes << 0 << "ALLPIX07-16.TXT";
    QTest::newRow("ranking, byes") << ReportKind::Ranking << byes << 0 << "RANK07-16.TXT";
}

void TestReports::textReportsOfTodaysLeague() {
    QFETCH(ReportKind, kind);
    QFETCH(int, weekId);
    QFETCH(int, playerId);
    QFETCH(QString, expected);

    ScriptedPrompts p;
    TodaysPool tp;
    CWeek& week = tp.week(static_cast<qint16>(weekId));
    QCOMPARE(week.GameRows(), 16);
    if (kind == ReportKind::Ranking)
        QVERIFY(PrepareRankReport(week, tp.inputs()));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(ReportFileName(kind, week.WeekAbbrev()));
    Paper paper;
    TextReport file;
    file.open(path);
    bool completed = false;
    ReportProcedureFor(kind, week, playerId, tp.inputs(), &completed)(paper.out, &file, 1);
    VERIFY_PROMPTS(p);
    QVERIFY(completed);
    QVERIFY(paper.printer.calls().isEmpty());
    const QByteArray bytes = ReadFile(path);
    CompareWithExpected(bytes, expected);
    QCOMPARE(bytes.count("\n"), bytes.count("\r\n"));
    QVERIFY(bytes.endsWith("GAV 96\r\n\f\r\n"));
}

void TestReports::headingRepeats_data() {
    QTest::addColumn<ReportKind>("kind");
    QTest::addColumn<int>("extraPlayers");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("linesPerRow");
    // The numbers of a row add up to all players with a sheet, the extra ones plus four: 86 + 4 =
    // 42 + 41 + 7. A 0 stands for a heading with no player below it.
    QTest::addColumn<QList<int>>("rowsPerHeading");

    // Four players of the fixture plus the extra ones.
    QTest::newRow("all picks: 42, then 41")
        << ReportKind::AllPicks << 86 << "All Picks Report - Week 2" << 2 << QList<int>{42, 41, 7};
    QTest::newRow("all picks: a heading after the 42nd player even when none follows")
        << ReportKind::AllPicks << 38 << "All Picks Report - Week 2" << 2 << QList<int>{42, 0};
    QTest::newRow("touched base: 57, then 56")
        << ReportKind::TouchedBase << 116 << "Touched Base Report for Week 2" << 1
        << QList<int>{57, 56, 7};
}

void TestReports::headingRepeats() {
    QFETCH(ReportKind, kind);
    QFETCH(int, extraPlayers);
    QFETCH(QString, title);
    QFETCH(int, linesPerRow);
    QFETCH(QList<int>, rowsPerHeading);

    ScriptedPrompts p;
    ReportPool rp(RulesKind::Plain, extraPlayers);
    Paper paper;
    // The file is never opened, so the text is read back from memory with data() and no folder is
    // needed.
    TextReport file;
    ReportProcedureFor(kind, rp.week(kWeek2), 0, rp.inputs())(paper.out, &file, 1);
    VERIFY_PROMPTS(p);

    // Count the rows (a player's line starts in column 1) after each title.
    const QStringList lines = Lines(file.data());
    // Each title starts a new counter, and each player's row raises the last one. Rows before the
    // first title would have no counter, hence the check for an empty list.
    QList<int> rows;
    const int headingLines = kind == ReportKind::AllPicks ? 6 : 3;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() == title) {
            rows << 0;
            // The rest of the heading is skipped so that its own lines do not count as players. It
            // is one less than the heading's length because the loop adds one itself. The same
            // holds below for the second line of an All Picks row.
            i += headingLines - 1;
        } else if (!rows.isEmpty() && !lines[i].isEmpty() && !lines[i].startsWith(' ') &&
                   lines[i] != QStringLiteral("\f")) {
            ++rows.last();
            i += linesPerRow - 1;
        }
    }
    QCOMPARE(rows, rowsPerHeading);
}

void TestReports::failedWriteIsShown() {
    ScriptedPrompts p;
    ReportPool rp;
    QVERIFY(PrepareRankReport(rp.week(kWeek2), rp.inputs()));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sub = dir.filePath(QStringLiteral("gone"));
    for (ReportKind kind : {ReportKind::BlankSheet, ReportKind::AllPicks, ReportKind::TouchedBase,
                            ReportKind::Ranking}) {
        // The folder is made again in every round, because the round before removed it.
        QVERIFY(QDir().mkpath(sub));
        const QString path = sub + QLatin1Char('/') + ReportFileName(kind, QStringLiteral("02"));
        TextReport file;
        file.open(path);
        // The folder goes away while the report is written: the failure is shown, the report
        // does not count as done, and no file is left.
        QVERIFY(QDir(sub).removeRecursively());
        p.expect(QStringLiteral("Error 75 occurred for reason: Cannot write the report file"));
        // The flag starts as true, so the test proves that a failed report sets it to false and
        // does not just leave it alone.
        bool completed = true;
        Paper paper;
        ReportProcedureFor(kind, rp.week(kWeek2), kSmith, rp.inputs(), &completed)(paper.out, &file,
                                                                                   1);
        VERIFY_PROMPTS(p);
        QVERIFY2(!completed, qPrintable(path));
        QVERIFY(!QFile::exists(path));
    }
}

// Amounts too big for the cells' fast digits are written as FormatAmount writes them, on paper
// and in the file.
void TestReports::rankingOfHugeAmounts() {
    ScriptedPrompts p;
    ReportPool rp(RulesKind::RatingsAndSpreads);
    CWeek& week = rp.week(kWeek2);
    QVERIFY(PrepareRankReport(week, rp.inputs()));
    CYearSheet& year = *week.m_YearSheetList.Item(1);
    year.Account(-12345678901234.5);
    year.TieBreakerAvg(98765432109876.5);
    const QString account = FormatAmount(year.Account());
    const QString average = FormatAmount(year.TieBreakerAvg());
    QCOMPARE(account, QStringLiteral("-12,345,678,901,234.50"));

    Paper paper;
    TextReport file;
    QVERIFY(RankReport(paper.out, rp.inputs(), week, &file, 1));
    const QString text = QString::fromUtf8(file.data());
    QVERIFY2(text.contains(account) && text.contains(average), qPrintable(text));

    RecordingPrinter::Options wide;
    wide.height = 21000;
    Paper printed(wide);
    QVERIFY(RankReport(printed.out, rp.inputs(), week, nullptr, 1));
    QCOMPARE(printed.find(account).size(), 1);
    QCOMPARE(printed.find(average).size(), 1);
    VERIFY_PROMPTS(p);
}

void TestReports::errorsStopTheReport() {
    ScriptedPrompts p;
    ReportPool rp;
    CWeek& week = rp.week(kWeek2);
    QVERIFY(PrepareRankReport(week, rp.inputs()));
    QVERIFY(week.m_YearSheetList.Remove(QString::number(kLongName)));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // A text file stops at the error, which is shown; nothing is written.
    const QString path = dir.filePath(QStringLiteral("RANK02.TXT"));
    {
        Paper paper;
        TextReport file;
        file.open(path);
        p.expect(QStringLiteral(
            "Error 5 occurred for reason: There are no yearly totals of player 3 for Week 2."));
        QVERIFY(!RankReport(paper.out, rp.inputs(), week, &file, 1));
        VERIFY_PROMPTS(p);
    }
    QVERIFY(!QFile::exists(path));

    // On paper the failing part of the row is passed over and the report goes on to its end.
    {
        RecordingPrinter::Options wide;  // the report at 10 point
        wide.height = 21000;
        Paper paper(wide);
        QVERIFY(!RankReport(paper.out, rp.inputs(), week, nullptr, 1));
        VERIFY_PROMPTS(p);
        QCOMPARE(paper.row(1680).size(), 5);   // the name and the week block
        QCOMPARE(paper.row(1920).size(), 13);  // with his status and year block
        QCOMPARE(paper.find(QStringLiteral("Week Pot: ")).size(), 1);
        QCOMPARE(paper.printer.documentCount(), 1);
    }

    // A club missing from the team list stops a sheet and the All Picks report.
    rp.pool.TeamList.Remove(QStringLiteral("4"));
    for (ReportKind kind : {ReportKind::BlankSheet, ReportKind::AllPicks}) {
        Paper paper;
        TextReport file;
        bool completed = true;
        p.expect(QStringLiteral("Error 5 occurred for reason: There is no team 4."));
        ReportProcedureFor(kind, week, 0, rp.inputs(), &completed)(paper.out, &file, 1);
        VERIFY_PROMPTS(p);
        QVERIFY(!completed);
    }
}

void TestReports::formats() {
    // A ratio has three decimals and no zero before the point, so 2 / 3 gives ".667", while a full
    // 1 keeps its digit.
    QCOMPARE(FormatRatio(0.75), QStringLiteral(".750"));
    QCOMPARE(FormatRatio(2.0 / 3), QStringLiteral(".667"));
    QCOMPARE(FormatRatio(1), QStringLiteral("1.000"));
    QCOMPARE(FormatRatio(0), QStringLiteral(".000"));
    QCOMPARE(FormatAmount(1234567.8), QStringLiteral("1,234,567.80"));
    QCOMPARE(FormatAmount(999.5), QStringLiteral("999.50"));
    QCOMPARE(FormatAmount(1000), QStringLiteral("1,000.00"));
    QCOMPARE(FormatAmount(0), QStringLiteral("0.00"));
    QCOMPARE(FormatAmount(-15), QStringLiteral("-15.00"));
    QCOMPARE(FormatAmount(-1234.567), QStringLiteral("-1,234.57"));
    // The amount rounds to zero, and the minus sign must go with it; "-0.00" would be wrong.
    QCOMPARE(FormatAmount(-0.001), QStringLiteral("0.00"));
    // Amounts of this size do not fit in a 32-bit integer, even without the cents, so the grouping
    // must not go through one.
    QCOMPARE(FormatAmount(9999999999999.99), QStringLiteral("9,999,999,999,999.99"));
    QCOMPARE(FormatAmount(-12345678901234.5), QStringLiteral("-12,345,678,901,234.50"));
    QCOMPARE(FormatRatio(-0.4), QStringLiteral("-.400"));

    // The stored 24-hour text becomes a 12-hour one with the weekday worked out from the date:
    // 21:05 gives 9:05 PM, and half an hour after midnight gives 12:30 AM. A text that is not a
    // date and time is kept as it is, and "EST" is added in either case.
    QCOMPARE(KickOffHeading(QStringLiteral("1996-09-08 13:00")),
             QStringLiteral("Sun September 8,1996 1:00 PM EST"));
    QCOMPARE(KickOffHeading(QStringLiteral("1996-12-23 21:05")),
             QStringLiteral("Mon December 23,1996 9:05 PM EST"));
    QCOMPARE(KickOffHeading(QStringLiteral("1996-09-08 00:30")),
             QStringLiteral("Sun September 8,1996 12:30 AM EST"));
    QCOMPARE(KickOffHeading(QStringLiteral("to be announced")),
             QStringLiteral("to be announced EST"));

    ScriptedPrompts p;
    ReportPool rp(RulesKind::RatingsAndSpreads);
    const CWeek& week = rp.week(kWeek2);
    // Two-letter abbreviations (GB, TB, SF, KC) leave their third cell blank.
    QCOMPARE(PicksHeaderLines(week.m_GameList, rp.pool.TeamList),
             QStringList({QStringLiteral("|D N |G T |M B |S K |"),
                          QStringLiteral("|A Y |B B |I U |F C |"),
                          QStringLiteral("|L G |    |A F |    |")}));
    // A sheet built by hand is enough here, since the grid functions read only its picks and
    // ratings.
    CSheet smith;
    smith.picks(Codes({{1, 2}, {2, 3}, {3, 5}, {15, 8}}));
    smith.CRatings(Codes({{1, 4}, {3, 2}, {15, 13}}));
    // Rating 4 is worth 12 points; a game without a rating is worth nothing and shows nothing.
    QCOMPARE(PicksCellWidth(rp.pool.Rules), 5);
    // A cell is a bar and two characters for each club, the visitor first. Game 1 is a home pick
    // with rating 4, so "12" stands in the right half; game 3 is a visitor with rating 2, so "2"
    // stands in the left half.
    QCOMPARE(PicksGridLine(smith, week.m_GameList, rp.pool.Rules),
             QStringLiteral("|  12|    |2   |  13|"));
    // A points table above 99 widens every cell to three characters a club, in full.
    CRules big = rp.pool.Rules;
    // The rules are a copy, so the pool's own table keeps its 12 points. One value of three digits
    // is enough: the width follows the whole table, not the ratings a sheet really uses.
    big.CRatingsRatingSet(4, 157);
    big.CRatingsRatingSet(2, 7);
    QCOMPARE(PicksCellWidth(big), 7);
    // Each club now has three characters, and the points start at the left of their part: 157
    // fills it, 13 leaves one blank and 7 leaves two.
    QCOMPARE(PicksGridLine(smith, week.m_GameList, big),
             QStringLiteral("|   157|      |7     |   13 |"));
    QCOMPARE(PicksHeaderLines(week.m_GameList, rp.pool.TeamList, 7).value(0),
             QStringLiteral("|D  N  |G  T  |M  B  |S  K  |"));
    // A rating whose points were never set is worth 0, not its marker 255.
    big.CRatingsRatingSet(13, 255);
    QCOMPARE(PicksGridLine(smith, week.m_GameList, big),
             QStringLiteral("|   157|      |7     |   0  |"));
    // Markers shown as what they mean.
    QCOMPARE(TieBreakerDiffText(255), QStringLiteral("N/A"));
    QCOMPARE(TieBreakerDiffText(0), QStringLiteral("0"));
    // A yearly rank of 32000 means that the player has none and prints as nothing, while a missing
    // tie-breaker is named "N/A".
    QCOMPARE(YearRankText(32000), QString());
    QCOMPARE(YearRankText(3), QStringLiteral("3"));
    // Without confidence ratings the table does not matter.
    big.ConRating(false);
    // The table still holds 157, but with the ratings switched off the width falls back to 5 and a
    // picked club gets an "x". Game 2 now shows its pick as well, although it has no rating.
    QCOMPARE(PicksCellWidth(big), 5);
    QCOMPARE(PicksGridLine(smith, week.m_GameList, big), QStringLiteral("|  x |x   |x   |  x |"));
    CRules plain;
    // Newly made rules have the ratings switched off and so give the same line.
    QCOMPARE(PicksGridLine(smith, week.m_GameList, plain), QStringLiteral("|  x |x   |x   |  x |"));
    // No pick marks neither club.
    smith.picks(Codes({{1, 1}}));
    QCOMPARE(PicksGridLine(smith, week.m_GameList, plain), QStringLiteral("|x   |    |    |    |"));
    VERIFY_PROMPTS(p);
}

// ---- printed reports ----------------------------------------------------------------------
//
// On the recording printer every character is size x 12 twips wide and every line size x 24
// twips high; the page is 11520 x 15120 twips upright. The sheet tests print on paper 16000
// twips wide, on which the sheet's classic columns hold its clubs with their records at 16
// point: "At" at 16000 / 2 - 192 = 7808, the away clubs at 7808 / 2 - 1920 = 1984, the spreads
// at 16000 - 1152 - 120 = 14728 (one 10 point space before the edge), the home clubs at
// (7808 + 384 + 14728) / 2 - 1920 = 9540, the rating cells at 1984 - 384 - 384 = 1216 (as wide
// as "88", then two spaces before the club).
RecordingPrinter::Options SheetPaper() {
    RecordingPrinter::Options options;
    options.width = 16000;
    return options;
}

void TestReports::printedPlayersSheet() {
    ScriptedPrompts p;
    ReportPool rp(RulesKind::RatingsAndSpreads);
    Paper paper(SheetPaper());
    QVERIFY(SheetToPrinter(paper.out, rp.inputs(), ReportKind::PlayersSheet, rp.week(kWeek2),
                           kSmith, 1));
    VERIFY_PROMPTS(p);

    const Call title = paper.one(QStringLiteral("GAV Sheet - Week 2"));
    VERIFY_AT(title, 8000 - 18 * 96, 768);
    QVERIFY(title.bold);
    QCOMPARE(title.fontSize, 16.0);
    QCOMPARE(title.fontName, QStringLiteral("Times New Roman"));
    VERIFY_AT(paper.one(QStringLiteral("Name:")), 0, 1536);
    const Call name = paper.one(QStringLiteral("John Smith"));
    VERIFY_AT(name, 5 * 192, 1536);
    QVERIFY(name.underline);
    QVERIFY(!name.bold);

    // The labels share the line before the first kick-off heading.
    VERIFY_AT(paper.one(QStringLiteral("Rating")), 1216, 2304);
    VERIFY_AT(paper.one(QStringLiteral("Spreads")), 14628, 2304);
    const Call sunday = paper.one(QStringLiteral("Sun September 8,1996 1:00 PM EST"));
    VERIFY_AT(sunday, 8000 - 32 * 96, 2688);
    QVERIFY(sunday.bold);

    // Game 1, one line, the rating on it. Smith picked the Giants.
    VERIFY_AT(paper.one(QStringLiteral("4")), 1216, 3072);
    const Call dallas = paper.one(QStringLiteral("Dallas Cowboys"));
    VERIFY_AT(dallas, 1984, 3072);
    QVERIFY(!dallas.underline);
    QCOMPARE(dallas.fontSize, 16.0);
    VERIFY_AT(paper.find(QStringLiteral("At")).value(0), 7808, 3072);
    const Call giants = paper.one(QStringLiteral("New York Giants"));
    VERIFY_AT(giants, 9540, 3072);
    QVERIFY(giants.underline);
    // The records at 10 point, half a 10 point line lower, after the names, never underlined.
    const QList<Call> records = paper.find(QStringLiteral(" (1-1)"));
    QCOMPARE(records.size(), 4);
    VERIFY_AT(records[0], 1984 + 14 * 192, 3192);
    VERIFY_AT(records[1], 9540 + 15 * 192, 3192);
    QCOMPARE(records[1].fontSize, 10.0);
    QVERIFY(!records[1].underline);
    VERIFY_AT(paper.one(QStringLiteral("+")), 14728, 3072);
    VERIFY_AT(paper.one(QStringLiteral(" 3.5 ")), 14728 + 192, 3072);

    // Game 2: no rating prints 1; Green Bay picked; a negative spread has no "+".
    VERIFY_AT(paper.one(QStringLiteral("1")), 1216, 3456);
    QVERIFY(paper.one(QStringLiteral("Green Bay Packers")).underline);
    QVERIFY(!paper.one(QStringLiteral("Tampa Bay Buccaneers")).underline);
    VERIFY_AT(paper.one(QStringLiteral("-2.5 ")), 14728, 3456);
    // Game 3 under its own kick-off time; a spread of 0 is a plain number.
    VERIFY_AT(paper.one(QStringLiteral("Sun September 8,1996 4:00 PM EST")), 8000 - 32 * 96, 3840);
    VERIFY_AT(paper.one(QStringLiteral(" 0 ")), 14728, 4224);
    // Monday night, without a spread.
    VERIFY_AT(paper.one(QStringLiteral("Mon September 9,1996 9:00 PM EST")), 8000 - 32 * 96, 4608);
    VERIFY_AT(paper.one(QStringLiteral("Kansas City Chiefs")), 9540, 4992);
    QCOMPARE(paper.find(QStringLiteral(" 3.5 ")).size() +
                 paper.find(QStringLiteral("-2.5 ")).size() +
                 paper.find(QStringLiteral(" 0 ")).size(),
             3);

    // The Monday night total in its box.
    VERIFY_AT(paper.one(QStringLiteral("Monday Night Total")), 1984, 5760);
    const QList<Call> boxes = paper.ofKind(Call::Kind::Box);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].x, 7808.0);
    QCOMPARE(boxes[0].y, 5760.0);
    QCOMPARE(boxes[0].x2, 480.0);
    QCOMPARE(boxes[0].y2, 400.0);
    QCOMPARE(boxes[0].drawWidth, 3);
    VERIFY_AT(paper.one(QStringLiteral(" 45 ")), 7810, 5785);
    QVERIFY(paper.ofKind(Call::Kind::Line).isEmpty());
    QCOMPARE(paper.printer.drawWidth(), 1);

    QCOMPARE(paper.printer.documentCount(), 1);
    QCOMPARE(paper.printer.pageCount(1), 1);
    const Call footer = paper.one(QStringLiteral("GAV 96"));
    QVERIFY(footer.italic && footer.bold);
    QCOMPARE(footer.fontSize, 8.0);
    // The size is back to the report size.
    QCOMPARE(paper.printer.fontSize(), 10.0);
}

void TestReports::printedBlankAndCorrectionSheets() {
    ScriptedPrompts p;
    ReportPool rp(RulesKind::RatingsAndSpreads);
    {
        Paper paper(SheetPaper());
        QVERIFY(
            SheetToPrinter(paper.out, rp.inputs(), ReportKind::BlankSheet, rp.week(kWeek2), 0, 1));
        const Call name = paper.one(QStringLiteral(" ______________________"));
        VERIFY_AT(name, 5 * 192, 1536);
        QVERIFY(!name.underline);
        // A thick blank line to write each rating on, 300 twips below the line's top.
        const QList<Call> lines = paper.ofKind(Call::Kind::Line);
        QCOMPARE(lines.size(), 4);
        const double tops[] = {3072, 3456, 4224, 4992};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(lines[i].x, 1216.0);
            QCOMPARE(lines[i].x2, 1566.0);
            QCOMPARE(lines[i].y, tops[i] + 300);
            QCOMPARE(lines[i].y2, tops[i] + 300);
            QCOMPARE(lines[i].drawWidth, 3);
        }
        for (const Call& c : paper.printer.textCalls())
            QVERIFY2(!c.underline, qPrintable(c.toString()));
        QCOMPARE(paper.ofKind(Call::Kind::Box).size(), 1);
        QVERIFY(paper.find(QStringLiteral(" 45 ")).isEmpty());
        QVERIFY(paper.find(QStringLiteral(" 0 ")).size() == 1);  // the spread, not a total
    }
    {
        Paper paper(SheetPaper());
        QVERIFY(SheetToPrinter(paper.out, rp.inputs(), ReportKind::CorrectionSheet, rp.week(kWeek2),
                               0, 1));
        QVERIFY(paper.find(QStringLiteral("Rating")).isEmpty());
        QVERIFY(paper.find(QStringLiteral("Spreads")).isEmpty());
        QVERIFY(paper.one(QStringLiteral("Correction Sheet")).underline);
        // The tie underlines both clubs.
        QVERIFY(paper.one(QStringLiteral("Green Bay Packers")).underline);
        QVERIFY(paper.one(QStringLiteral("Tampa Bay Buccaneers")).underline);
        QVERIFY(paper.one(QStringLiteral("New York Giants")).underline);
        QVERIFY(!paper.one(QStringLiteral("Dallas Cowboys")).underline);
        QVERIFY(paper.ofKind(Call::Kind::Line).isEmpty());
        QCOMPARE(paper.one(QStringLiteral(" 45 ")).x, 7810.0);
    }
    VERIFY_PROMPTS(p);
}

void TestReports::printedSheetCommentAndEmptyLastPage() {
    ScriptedPrompts p;
    ReportPool rp;
    const QString comment = QString(80, QLatin1Char('a')) + QString(80, QLatin1Char('b')) +
                            QString(40, QLatin1Char('c'));
    {
        // Three 12 point lines whose last ends three lines above the bottom, then the footer.
        Paper paper;
        paper.state.reportComment = comment;
        QVERIFY(
            SheetToPrinter(paper.out, rp.inputs(), ReportKind::BlankSheet, rp.week(kWeek2), 0, 1));
        const double a = 288;
        for (int i = 0; i < 3; ++i) {
            const Call line = paper.one(comment.mid(80 * i, 80));
            VERIFY_AT(line, 0, 15120 - a * 6 + a * i);
            QCOMPARE(line.fontSize, 12.0);
        }
        const QList<Call> texts = paper.printer.textCalls();
        QCOMPARE(texts.last().text, QStringLiteral("GAV 96"));
        QCOMPARE(texts.at(texts.size() - 2).text, comment.mid(160));
        QCOMPARE(paper.printer.pageCount(1), 1);
    }
    {
        // Fifteen kick-off times would fill the page at 16 point: the sheet takes the largest
        // size at which it stays on its one page above the comment, and nothing starts a new
        // page.
        Paper paper;
        paper.state.reportComment = comment;
        QVERIFY(
            SheetToPrinter(paper.out, rp.inputs(), ReportKind::BlankSheet, rp.week(kWeek3), 0, 1));
        QCOMPARE(paper.printer.documentCount(), 1);
        QCOMPARE(paper.printer.pageCount(1), 1);
        QVERIFY(paper.ofKind(Call::Kind::NewPage).isEmpty());
        QCOMPARE(paper.find(QStringLiteral("GAV 96")).size(), 1);
        const Call first = paper.one(comment.left(80));
        QCOMPARE(first.fontSize, 12.0);
        const Call monday = paper.one(QStringLiteral("Monday Night Total"));
        QVERIFY2(monday.fontSize < 16, qPrintable(monday.toString()));
        QVERIFY2(monday.y + 400 * monday.fontSize / 16 < first.y, qPrintable(monday.toString()));
    }
    VERIFY_PROMPTS(p);
}

void TestReports::printedAllPicks() {
    ScriptedPrompts p;
    ReportPool rp(RulesKind::RatingsAndSpreads);
    Paper paper;
    QVERIFY(AllPicksReport(paper.out, rp.inputs(), rp.week(kWeek2), nullptr, 1));
    VERIFY_PROMPTS(p);

    QCOMPARE(paper.printer.calls().first().kind, Call::Kind::Orientation);
    QCOMPARE(paper.printer.calls().first().text, QStringLiteral("landscape"));
    for (const Call& c : paper.printer.textCalls())
        if (c.text != QStringLiteral("GAV 96"))
            QCOMPARE(c.fontSize, 8.0);

    // The grid columns: after the longest name cut to 20 characters of 96 twips (from 500) and
    // a space, then one character each; the rank's columns two characters further right, so
    // that "Points" (six characters from the guess's column) keeps a space before them.
    const auto col = [](int i) { return 2516.0 + 96 * i + (i >= 28 ? 192 : 0); };
    const QString title = QStringLiteral("All Picks Report with Confidence Rating Points - Week 2");
    const Call t = paper.one(title);
    VERIFY_AT(t, 7560 - title.size() * 48, 384);
    QVERIFY(t.bold);
    // Header line 1 (the first letters) at 768, 2 at 960, 3 with "Player" at 1152.
    QCOMPARE(paper.find(QStringLiteral("D ")).value(0).x, col(2));
    QCOMPARE(paper.find(QStringLiteral("N ")).value(0).x, col(4));
    QCOMPARE(paper.find(QStringLiteral("N ")).value(0).y, 768.0);
    QCOMPARE(paper.find(QStringLiteral("|")).value(0).x, col(1));
    QCOMPARE(paper.find(QStringLiteral("|")).value(1).x, col(6));
    VERIFY_AT(paper.one(QStringLiteral("Mon")), col(23), 960);
    // The column holds the sheet's weekly rank.
    VERIFY_AT(paper.one(QStringLiteral("Week")), col(28), 960);
    VERIFY_AT(paper.one(QStringLiteral("Player")), 500, 1152);
    VERIFY_AT(paper.one(QStringLiteral("Points")), col(23), 1152);
    VERIFY_AT(paper.one(QStringLiteral("Rank")), col(28), 1152);
    QVERIFY(!paper.one(QStringLiteral("Player")).bold);

    // The players by name, each row 192 + 25 twips below the last, under a thin line.
    const QStringList names = {QStringLiteral("Blank,Zed"), QStringLiteral("Featherstonehaugh,Ba"),
                               QStringLiteral("Jones,Zoë"), QStringLiteral("Smith,John")};
    const QList<Call> lines = paper.ofKind(Call::Kind::Line);
    QCOMPARE(lines.size(), 5);
    for (int i = 0; i < names.size(); ++i) {
        const double y = 1369 + 217 * i;
        VERIFY_AT(paper.one(names[i]), 500, y);
        QCOMPARE(lines[i + 1].y, y);
        QCOMPARE(lines[i + 1].x, 500.0);
        QCOMPARE(lines[i + 1].x2, 15120.0 - 500);
        QCOMPARE(lines[i + 1].drawWidth, 1);
    }
    QCOMPARE(lines[0].y, 1369.0);
    // Smith's row: the Giants with 12 points, Green Bay without a rating (nothing), Miami with 2,
    // Kansas City with 3, every "|" and each club's two characters at the column of its
    // character; his guess and rank in their columns.
    const double smith = 1369 + 217 * 3;
    const QMap<double, QString> row = paper.row(smith);
    const QString blank = QStringLiteral("  ");
    const QMap<double, QString> expected = {{500, QStringLiteral("Smith,John")},
                                            {col(1), QStringLiteral("|")},
                                            {col(2), blank},
                                            {col(4), QStringLiteral("12")},
                                            {col(6), QStringLiteral("|")},
                                            {col(7), blank},
                                            {col(9), blank},
                                            {col(11), QStringLiteral("|")},
                                            {col(12), QStringLiteral("2 ")},
                                            {col(14), blank},
                                            {col(16), QStringLiteral("|")},
                                            {col(17), blank},
                                            {col(19), QStringLiteral("3 ")},
                                            {col(21), QStringLiteral("|")},
                                            {col(23), QStringLiteral(" 45 ")},
                                            {col(28), QStringLiteral(" 1 ")}};
    QCOMPARE(row, expected);
}

// With a points table above 99 the printed grid has seven narrow columns a game, three a club:
// Smith's 150 points for the Giants in full, the Monday night guess and the rank after the grid.
void TestReports::printedAllPicksWide() {
    ScriptedPrompts p;
    ReportPool rp(RulesKind::PointsAbove99);
    Paper paper;
    QVERIFY(AllPicksReport(paper.out, rp.inputs(), rp.week(kWeek2), nullptr, 1));
    VERIFY_PROMPTS(p);
    const auto col = [](int i) { return 2516.0 + 96 * i + (i >= 36 ? 192 : 0); };
    VERIFY_AT(paper.one(QStringLiteral("Mon")), col(31), 960);
    VERIFY_AT(paper.one(QStringLiteral("Week")), col(36), 960);
    const QString none(3, QLatin1Char(' '));
    const QMap<double, QString> expected = {{500, QStringLiteral("Smith,John")},
                                            {col(1), QStringLiteral("|")},
                                            {col(2), none},
                                            {col(5), QStringLiteral("150")},
                                            {col(8), QStringLiteral("|")},
                                            {col(9), none},
                                            {col(12), none},
                                            {col(15), QStringLiteral("|")},
                                            {col(16), QStringLiteral("2  ")},
                                            {col(19), none},
                                            {col(22), QStringLiteral("|")},
                                            {col(23), none},
                                            {col(26), QStringLiteral("3  ")},
                                            {col(29), QStringLiteral("|")},
                                            {col(31), QStringLiteral(" 45 ")},
                                            {col(36), QStringLiteral(" 1 ")}};
    QCOMPARE(paper.row(1369 + 217 * 3), expected);
}

void TestReports::printedAllPicksPages() {
    ScriptedPrompts p;
    ReportPool rp(RulesKind::Plain, 86);
    Paper paper;
    QVERIFY(AllPicksReport(paper.out, rp.inputs(), rp.week(kWeek2), nullptr, 1));
    VERIFY_PROMPTS(p);

    // Landscape: the page break comes at 11520 - 3 x 192; 45 rows of 217 twips fit under the
    // heading. The 90th row fills the second page, so a third holds the heading alone.
    QCOMPARE(paper.printer.documentCount(), 1);
    // The heading takes the page down to 1344. After 44 rows the position is 10892, still above
    // the break at 10944; the 45th brings it to 11109 and starts a new page. This happens after a
    // row, whether or not another player follows.
    QCOMPARE(paper.printer.pageCount(1), 3);
    QList<int> rows;
    for (int page = 1; page <= 3; ++page) {
        const QStringList texts = paper.printer.texts(1, page);
        QCOMPARE(texts.count(QStringLiteral("All Picks Report - Week 2")), 1);
        QCOMPARE(texts.count(QStringLiteral("Player")), 1);
        QCOMPARE(texts.last(), QStringLiteral("GAV 96"));
        // A name is the only text with a comma and without a bar, so counting those gives the
        // players on the page.
        rows << static_cast<int>(std::count_if(texts.begin(), texts.end(), [](const QString& s) {
            return s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('|'));
        }));
    }
    QCOMPARE(rows, QList<int>({45, 45, 0}));
    // In the order of names this is the 89th row, near the end of the second page: no row is lost
    // or doubled around the page breaks.
    QCOMPARE(paper.find(QStringLiteral("Player086,Extra")).size(), 1);
}

void TestReports::printedTouchedBase() {
    ScriptedPrompts p;
    ReportPool rp;
    Paper paper;
    QVERIFY(TouchedBaseReport(paper.out, rp.inputs(), rp.week(kWeek2), nullptr, 1));
    VERIFY_PROMPTS(p);

    // The printer's own font (Courier New 12: 144 twips a character, 288 a line), upright.
    QVERIFY(paper.ofKind(Call::Kind::Orientation).isEmpty());
    const Call title = paper.one(QStringLiteral("Touched Base Report for Week 2"));
    VERIFY_AT(title, 5760 - 30 * 72, 0);
    QVERIFY(title.bold);
    QCOMPARE(title.fontName, QStringLiteral("Courier New"));
    QCOMPARE(title.fontSize, 12.0);
    // The phone column after the longest name (29 characters) and a space, which is wider than
    // the sample "BARTHOLOMEW FINCH" and 75 twips.
    const double phone = 30 * 144, played = phone + 7 * 144 + 1000,
                 touched = played + 6 * 144 + 500;
    VERIFY_AT(paper.one(QStringLiteral("Player")), 0, 576);
    VERIFY_AT(paper.one(QStringLiteral("Phone #")), phone, 576);
    VERIFY_AT(paper.one(QStringLiteral("Played")), played, 576);
    VERIFY_AT(paper.one(QStringLiteral("Touched Base")), touched, 576);

    // Blank (no picks, touched base), Featherstonehaugh (no phone), Jones, Smith.
    const double y[] = {1152, 1440, 1728, 2016};
    VERIFY_AT(paper.one(QStringLiteral("Blank,Zed")), 0, y[0]);
    VERIFY_AT(paper.one(QStringLiteral("Featherstonehaugh,Bartholomew")), 0, y[1]);
    VERIFY_AT(paper.one(QStringLiteral("555-0102")), phone, y[2]);
    VERIFY_AT(paper.one(QStringLiteral("x123")), phone, y[3]);
    QCOMPARE(paper.find(QStringLiteral(" ")).size(), 2);
    VERIFY_AT(paper.find(QStringLiteral(" ")).value(1), phone, y[1]);
    QList<QPointF> marks;
    for (const Call& c : paper.find(QStringLiteral("X"))) {
        QVERIFY(c.bold);
        marks << QPointF(c.x, c.y);
    }
    QCOMPARE(marks, QList<QPointF>({{touched + 600, y[0]},
                                    {played + 250, y[1]},
                                    {played + 250, y[2]},
                                    {touched + 600, y[2]},
                                    {played + 250, y[3]}}));
    const QList<Call> boxes = paper.ofKind(Call::Kind::Box);
    QCOMPARE(boxes.size(), 8);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(QPointF(boxes[2 * i].x, boxes[2 * i].y), QPointF(played + 200, y[i]));
        QCOMPARE(QPointF(boxes[2 * i + 1].x, boxes[2 * i + 1].y), QPointF(touched + 550, y[i]));
        QCOMPARE(QPointF(boxes[2 * i].x2, boxes[2 * i].y2), QPointF(200, 200));
    }
}

void TestReports::commentOnNewPage_data() {
    QTest::addColumn<int>("extraPlayers");
    QTest::addColumn<int>("commentPage");
    QTest::addColumn<double>("commentY");

    // Rows end at 1152 + 288 n; a one-line comment needs the page free from 15120 - 4 x 288.
    QTest::newRow("44 rows: room left") << 40 << 1 << 13968.0;
    // The 44th row ends at 1152 + 288 x 44 = 13824, before 13968, where the comment starts. The
    // 45th ends at 14112, past that point, so the comment moves to the next page and starts at its
    // fourth line, 3 x 288 = 864.
    QTest::newRow("45 rows: the comment goes to a new page") << 41 << 2 << 864.0;
}

void TestReports::commentOnNewPage() {
    QFETCH(int, extraPlayers);
    QFETCH(int, commentPage);
    QFETCH(double, commentY);

    ScriptedPrompts p;
    ReportPool rp(RulesKind::Plain, extraPlayers);
    Paper paper;
    paper.state.reportComment = QStringLiteral("Bring the money.");
    QVERIFY(TouchedBaseReport(paper.out, rp.inputs(), rp.week(kWeek2), nullptr, 1));
    VERIFY_PROMPTS(p);

    const Call comment = paper.one(QStringLiteral("Bring the money."));
    QCOMPARE(comment.page, commentPage);
    VERIFY_AT(comment, 0, commentY);
    // The touched-base report has just one column of rows, so one more row is all that separates
    // the two cases.
    QCOMPARE(paper.printer.pageCount(1), commentPage);
    // Every page has its footer, the comment's page after the comment.
    QCOMPARE(paper.find(QStringLiteral("GAV 96")).size(), commentPage);
    QCOMPARE(paper.printer.texts(1, commentPage).last(), QStringLiteral("GAV 96"));
    // The new page holds the comment alone, not the heading.
    if (commentPage == 2)
        QCOMPARE(paper.printer.texts(1, 2).size(), 2);
}

void TestReports::printedRanking() {
    ScriptedPrompts p;
    ReportPool rp(RulesKind::RatingsAndSpreads);
    CWeek& week = rp.week(kWeek2);
    QVERIFY(PrepareRankReport(week, rp.inputs()));
    // Paper wide enough for the report at 10 point (21000 twips across in landscape).
    RecordingPrinter::Options wide;
    wide.height = 21000;
    Paper paper(wide);
    QVERIFY(RankReport(paper.out, rp.inputs(), week, nullptr, 1));
    VERIFY_PROMPTS(p);

    QCOMPARE(paper.printer.calls().first().text, QStringLiteral("landscape"));
    // Column starts: 500, then the bold widths (120 twips a character) of the samples.
    QCOMPARE(RankColumns(rp.pool.Rules, &paper.printer),
             QList<int>({500, 2900, 3500, 4700, 5660, 6380, 7700, 10100, 10700, 11420, 12620, 13820,
                         14780, 15500, 17300, 18620}));
    // On paper a column is wider where its texts need it: the player's column for the name of
    // 29 characters and a space, "Pool Points" for twice its widest amount ("1,234.50") and a
    // space, since amounts start at the middle of their column.
    const QList<int> cols({500, 4100, 4700, 5900, 6860, 7580, 8900, 11300, 11900, 12620, 13820,
                           15020, 15980, 16700, 18500, 20540});
    VERIFY_AT(paper.one(QStringLiteral("Rank Report - Week 2")), 10500 - 20 * 60, 240);
    VERIFY_AT(paper.one(QStringLiteral("Week")), 4100, 960);
    VERIFY_AT(paper.one(QStringLiteral("Year")), 11300, 960);
    QVERIFY(!paper.one(QStringLiteral("Week")).bold);
    const QStringList labels = {QStringLiteral("Player"),     QStringLiteral("Rank"),
                                QStringLiteral("CR Points"),  QStringLiteral("Correct"),
                                QStringLiteral("Wrong"),      QStringLiteral("TieBreaker"),
                                QStringLiteral("Status"),     QStringLiteral("Rank"),
                                QStringLiteral("Weeks"),      QStringLiteral("CR Points"),
                                QStringLiteral("Correct %"),  QStringLiteral("Correct"),
                                QStringLiteral("Wrong"),      QStringLiteral("TieBreaker Avg"),
                                QStringLiteral("Pool Points")};
    const QList<Call> heading = paper.printer.textCalls().mid(3, labels.size());
    for (int i = 0; i < labels.size(); ++i) {
        QCOMPARE(heading[i].text, labels[i]);
        VERIFY_AT(heading[i], cols[i], 1200);
    }

    // By weekly rank: Smith, Featherstonehaugh, Jones, Blank; values at the middle of their
    // columns, the status at its start.
    const auto mid = [&](int i) { return (cols[i] + cols[i + 1]) / 2.0; };
    const double smith = 1440, longName = 1680, jones = 1920;
    QCOMPARE(paper.row(smith), (QMap<double, QString>{{500, QStringLiteral("Smith,John")},
                                                      {mid(1), QStringLiteral("1")},
                                                      {mid(2), QStringLiteral("16")},
                                                      {mid(3), QStringLiteral("3")},
                                                      {mid(4), QStringLiteral("1")},
                                                      {mid(5), QStringLiteral("0")},
                                                      {mid(7), QStringLiteral("1")},
                                                      {mid(8), QStringLiteral("3")},
                                                      {mid(9), QStringLiteral("40")},
                                                      {mid(10), QStringLiteral(".667")},
                                                      {mid(11), QStringLiteral("8")},
                                                      {mid(12), QStringLiteral("4")},
                                                      {mid(13), QStringLiteral("3.00")},
                                                      {mid(14), QStringLiteral("1,234.50")}}));
    // No guess: "N/A"; two weeks of the three needed: "2*".
    QCOMPARE(paper.row(longName),
             (QMap<double, QString>{{500, QStringLiteral("Featherstonehaugh,Bartholomew")},
                                    {mid(1), QStringLiteral("2")},
                                    {mid(2), QStringLiteral("6")},
                                    {mid(3), QStringLiteral("2")},
                                    {mid(4), QStringLiteral("2")},
                                    {mid(5), QStringLiteral("N/A")},
                                    {mid(7), QStringLiteral("3")},
                                    {mid(8), QStringLiteral("2*")},
                                    {mid(9), QStringLiteral("22")},
                                    {mid(10), QStringLiteral(".750")},
                                    {mid(11), QStringLiteral("6")},
                                    {mid(12), QStringLiteral("2")},
                                    {mid(13), QStringLiteral("5.00")},
                                    {mid(14), QStringLiteral("0.00")}}));
    QCOMPARE(paper.row(jones).value(8900), QStringLiteral("SF 25-30"));
    QCOMPARE(paper.row(jones).value(mid(14)), QStringLiteral("-15.00"));

    // The totals: the words bold, the values regular.
    const double totals = 2640;
    const Call weekPot = paper.one(QStringLiteral("Week Pot: "));
    VERIFY_AT(weekPot, 4100, totals);
    QVERIFY(weekPot.bold);
    const Call amount = paper.one(QStringLiteral("20.00"));
    VERIFY_AT(amount, 4100 + 10 * 120, totals);
    QVERIFY(!amount.bold);
    const QList<Call> players = paper.find(QStringLiteral(" Players: "));
    QCOMPARE(players.size(), 2);
    QVERIFY(players[0].bold && players[1].bold);
    VERIFY_AT(paper.one(QStringLiteral("Year Pot: ")), 11300, totals);
    QVERIFY(!paper.one(QStringLiteral("1,234,567.80")).bold);
    VERIFY_AT(paper.find(QStringLiteral("5")).last(), 11300 + 22 * 120 + 10 * 120, totals);
    VERIFY_AT(paper.one(QStringLiteral("* Have not played minimum weeks (3) to win Yearly Pool.")),
              11300, totals + 240);
    QCOMPARE(paper.printer.fontSize(), 10.0);
}

void TestReports::copiesAreDocuments() {
    ScriptedPrompts p;
    ReportPool rp;
    // One preparation is enough although All Picks sorts the sheets by name again within the loop:
    // the copies are compared only with each other, not with a fixed order.
    QVERIFY(PrepareRankReport(rp.week(kWeek2), rp.inputs()));
    for (ReportKind kind :
         {ReportKind::AllPicks, ReportKind::BlankSheet, ReportKind::PlayersSheet,
          ReportKind::CorrectionSheet, ReportKind::TouchedBase, ReportKind::Ranking}) {
        Paper paper;
        paper.state.reportComment = QStringLiteral("Three copies.");
        bool completed = false;
        ReportProcedureFor(kind, rp.week(kWeek2), kJones, rp.inputs(), &completed)(paper.out,
                                                                                   nullptr, 3);
        QVERIFY(completed);
        // The last argument of the procedure is the number of copies, and each copy is a print job
        // of its own, not more pages in one.
        QCOMPARE(paper.printer.documentCount(), 3);
        for (int doc = 1; doc <= 3; ++doc) {
            QCOMPARE(paper.printer.texts(doc), paper.printer.texts(1));
            QCOMPARE(paper.printer.texts(doc).count(QStringLiteral("Three copies.")), 1);
        }
    }
    VERIFY_PROMPTS(p);
}

void TestReports::landscapeRefused() {
    ScriptedPrompts p;
    ReportPool rp;
    CWeek& week = rp.week(kWeek2);
    QVERIFY(PrepareRankReport(week, rp.inputs()));
    RecordingPrinter::Options upright;
    upright.canLandscape = false;
    const QString message = QStringLiteral(
        "Printer doesn't support landscape printing. Select another printer or print to file.");
    for (ReportKind kind : {ReportKind::AllPicks, ReportKind::Ranking}) {
        Paper paper(upright);
        p.expect(message);
        // The flag starts as true again, to show that the refusal clears it.
        bool completed = true;
        ReportProcedureFor(kind, week, 0, rp.inputs(), &completed)(paper.out, nullptr, 1);
        VERIFY_PROMPTS(p);
        QVERIFY(!completed);
        // The refusal comes before anything is sent, so not even the orientation call is on
        // record.
        QVERIFY(paper.printer.calls().isEmpty());
        QCOMPARE(p.records().last().title, Prompts::kTitle);
        QCOMPARE(p.records().last().buttons, Prompts::Buttons::Ok);
    }
    // To a text file the printer's orientation does not matter.
    Paper paper(upright);
    // The same printer is used with a file in memory, and the result must equal the file that
    // textReports expects for plain rules.
    TextReport file;
    QVERIFY(RankReport(paper.out, rp.inputs(), week, &file, 1));
    VERIFY_PROMPTS(p);
    CompareWithExpected(file.data(), QStringLiteral("RANK02.TXT"));
}

// ---- the print command --------------------------------------------------------------------

void TestReports::availability_data() {
    // The numbers are the week's status: 1 open, 2 locked, 3 correcting, 4 finished, 5 unlocked.
    // An empty refusal means that the report may be printed.
    QTest::addColumn<ReportKind>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("refusal");

    const QString locked = QStringLiteral("Week #6 hasn't been locked yet!");
    const QString corrected = QStringLiteral("Week #6 hasn't been corrected yet!");
    QTest::newRow("all picks, open") << ReportKind::AllPicks << 1 << locked;
    // An unlocked week, status 5, is treated differently by the reports: All Picks is refused as
    // if the week were open, while the correction sheet further down is allowed.
    QTest::newRow("all picks, unlocked") << ReportKind::AllPicks << 5 << locked;
    QTest::newRow("all picks, locked") << ReportKind::AllPicks << 2 << QString();
    QTest::newRow("all picks, finished") << ReportKind::AllPicks << 4 << QString();
    QTest::newRow("correction sheet, open") << ReportKind::CorrectionSheet << 1 << corrected;
    QTest::newRow("correction sheet, locked") << ReportKind::CorrectionSheet << 2 << corrected;
    QTest::newRow("correction sheet, correcting") << ReportKind::CorrectionSheet << 3 << QString();
    QTest::newRow("correction sheet, unlocked") << ReportKind::CorrectionSheet << 5 << QString();
    QTest::newRow("ranking, locked") << ReportKind::Ranking << 2 << corrected;
    QTest::newRow("ranking, correcting") << ReportKind::Ranking << 3 << QString();
    QTest::newRow("ranking, finished") << ReportKind::Ranking << 4 << QString();
    // The last three rows use the open week, the strictest case, to show that these reports do not
    // depend on the status.
    QTest::newRow("blank sheet, open") << ReportKind::BlankSheet << 1 << QString();
    QTest::newRow("player's sheet, open") << ReportKind::PlayersSheet << 1 << QString();
    QTest::newRow("touched base, open") << ReportKind::TouchedBase << 1 << QString();
}

void TestReports::availability() {
    QFETCH(ReportKind, kind);
    QFETCH(int, status);
    QFETCH(QString, refusal);

    // The second regular week: the message names its WeekId, not "Week 2".
    CWeek week;
    week.WeekId(6);
    week.WeekName(QStringLiteral("Week 2"));
    week.WeekStatus(static_cast<qint16>(status));
    // ReportRefusal only returns the text and shows nothing, so it can be checked before any
    // prompt is scripted. CheckReportAvailable below shows that same text and returns whether the
    // report may go on.
    QCOMPARE(ReportRefusal(kind, week), refusal);

    ScriptedPrompts p;
    if (!refusal.isEmpty())
        p.expect(refusal);
    QCOMPARE(CheckReportAvailable(kind, week), refusal.isEmpty());
    VERIFY_PROMPTS(p);
    if (!refusal.isEmpty()) {
        QCOMPARE(p.records().last().text, refusal);
        QCOMPARE(p.records().last().buttons, Prompts::Buttons::Ok);
        QCOMPARE(p.records().last().title, Prompts::kTitle);
    }
}

void TestReports::otherPlayersSheet_data() {
    QTest::addColumn<bool>("voyeurism");
    QTest::addColumn<bool>("manager");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("allowed");

    // This is the only refused case. Each row after it changes one thing, and each change alone is
    // enough to allow printing: the rule, the manager's right or a week that is not open.
    QTest::newRow("open week") << false << false << 1 << false;
    QTest::newRow("open week, voyeurism") << true << false << 1 << true;
    QTest::newRow("open week, manager") << false << true << 1 << true;
    QTest::newRow("locked week") << false << false << 2 << true;
    QTest::newRow("unlocked week") << false << false << 5 << true;
}

void TestReports::otherPlayersSheet() {
    QFETCH(bool, voyeurism);
    QFETCH(bool, manager);
    QFETCH(int, status);
    QFETCH(bool, allowed);

    CRules rules;
    rules.Vouyerism(voyeurism);
    CPlayer player;
    player.Manager(manager);
    CWeek week;
    week.WeekStatus(static_cast<qint16>(status));
    QCOMPARE(OtherPlayersSheetAllowed(rules, player, week), allowed);
}

void TestReports::printCommand() {
    ScriptedPrompts p;
    ReportPool rp;
    Printers printers;
    ReportState state;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CWeek& week = rp.week(kWeek2);
    // These are the people at the keyboard, passed apart from the id of the player whose sheet is
    // printed. The first is a manager and the second is not, which decides the last cases of this
    // test.
    const CPlayer& smith = *rp.pool.PlayerList.ItemById(kSmith);
    const CPlayer& jones = *rp.pool.PlayerList.ItemById(kJones);

    // To a text file: the file dialog proposes RANK02.TXT; one copy, without the comment.
    const QString path = dir.filePath(QStringLiteral("rank.txt"));
    // The answers are used in the order in which they are scripted: the printer dialog first, then
    // the file dialog.
    p.expectPrinter(FileSetup());
    p.expectFile(path);
    QVERIFY(PrintReport(ReportKind::Ranking, week, 0, smith, QStringLiteral("See you Monday."),
                        state, printers.factory(), rp.inputs()));
    VERIFY_PROMPTS(p);
    QCOMPARE(p.records().last().title, QStringLiteral("RANK02.TXT"));
    // PrepareRankReport is not called in this test, so the match with the expected file shows that
    // the print command sorts the sheets and loads the yearly totals itself.
    CompareWithExpected(ReadFile(path), QStringLiteral("RANK02.TXT"));
    // The comment is remembered for the next report even though a text file does not contain it.
    QCOMPARE(state.reportComment, QStringLiteral("See you Monday."));

    // To the printer, two copies, each with the comment (cut to 255 characters).
    const QString comment = QString(300, QLatin1Char('z'));
    p.expectPrinter(PrinterSetup(2));
    QVERIFY(PrintReport(ReportKind::AllPicks, week, 0, smith, comment, state, printers.factory(),
                        rp.inputs()));
    VERIFY_PROMPTS(p);
    QCOMPARE(state.reportComment, comment.left(255));
    const std::shared_ptr<RecordingPrinter> printer = printers.made.last();
    QCOMPARE(printer->documentCount(), 2);
    // A comment of 255 characters wraps into three lines of 80 and one of 15, so each copy has
    // three full lines and one short one. Without the cut the last line would be 60 characters
    // long.
    QCOMPARE(printer->texts(2).count(comment.left(80)), 3);
    QCOMPARE(printer->texts(2).count(comment.left(15)), 1);

    // A cancelled print dialog prints nothing and reports nothing done.
    p.expectPrinter(std::nullopt);
    // An empty answer stands for a cancelled dialog.
    QVERIFY(!PrintReport(ReportKind::TouchedBase, week, 0, smith, QString(), state,
                         printers.factory(), rp.inputs()));
    VERIFY_PROMPTS(p);

    // Refused before the print dialog.
    CWeek& open = rp.week(kWeek3);
    // The status is changed in memory only, and the week stays open for the rest of this test, as
    // the checks on a player's own sheet need.
    open.WeekStatus(WeekStatusCode::Open);
    p.expect(QStringLiteral("Week #7 hasn't been locked yet!"));
    // No printer answer is scripted, so the refusal has to come before the dialog. The message
    // names the WeekId 7, not "Week 3".
    QVERIFY(!PrintReport(ReportKind::AllPicks, open, 0, smith, QString(), state, printers.factory(),
                         rp.inputs()));
    VERIFY_PROMPTS(p);

    // An ordinary player may print only his own sheet while the week is open.
    p.expect(QStringLiteral("You may not print another player's sheet while the week is open."));
    // The id names the sheet's owner and the next argument the person printing; here they differ,
    // and the latter is no manager.
    QVERIFY(!PrintReport(ReportKind::PlayersSheet, open, kSmith, jones, QString(), state,
                         printers.factory(), rp.inputs()));
    VERIFY_PROMPTS(p);
    p.expectPrinter(PrinterSetup());
    QVERIFY(PrintReport(ReportKind::PlayersSheet, open, kJones, jones, QString(), state,
                        printers.factory(), rp.inputs()));
    VERIFY_PROMPTS(p);
    QCOMPARE(printers.made.last()->texts().count(QStringLiteral("Zoë Jones")), 1);
    p.expectPrinter(PrinterSetup());
    // The same sheet of another player is allowed now, because the person printing is a manager.
    QVERIFY(PrintReport(ReportKind::PlayersSheet, open, kJones, smith, QString(), state,
                        printers.factory(), rp.inputs()));
    VERIFY_PROMPTS(p);
}

// The print command's outcome, which a front end acts on (gavctl's "was kept" and its exit
// status): an existing text file kept on No is a refusal with its cause, a cancelled dialog
// another; only a produced report is done.
void TestReports::printCommandOutcomes_data() {
    QTest::addColumn<bool>("existing");  // RANK02.TXT exists
    QTest::addColumn<int>("answer");     // to the replace question
    QTest::addColumn<bool>("cancel");    // the print dialog is cancelled
    QTest::addColumn<int>("kind");       // Outcome::Kind
    QTest::addColumn<int>("error");
    const int yes = int(Prompts::Answer::Yes);
    const int no = int(Prompts::Answer::No);
    QTest::newRow("a new file") << false << no << false << int(Outcome::Kind::Done) << 0;
    QTest::newRow("replaced") << true << yes << false << int(Outcome::Kind::Done) << 0;
    QTest::newRow("kept") << true << no << false << int(Outcome::Kind::Refused) << Err::FileExists;
    QTest::newRow("cancelled") << false << no << true << int(Outcome::Kind::Refused)
                               << Err::Cancelled;
}

void TestReports::printCommandOutcomes() {
    QFETCH(bool, existing);
    QFETCH(int, answer);
    QFETCH(bool, cancel);
    QFETCH(int, kind);
    QFETCH(int, error);
    ReportPool rp;
    Printers printers;
    ReportState state;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("RANK02.TXT"));
    if (existing) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    ScriptedPrompts p;
    if (cancel) {
        p.expectPrinter(std::nullopt);
    } else {
        p.expectPrinter(FileSetup());
        p.expectFile(path);
        if (existing)
            p.expect(QStringLiteral("RANK02.TXT already exists."), Prompts::Answer(answer));
    }
    const Outcome outcome =
        PrintReport(ReportKind::Ranking, rp.week(kWeek2), 0, *rp.pool.PlayerList.ItemById(kSmith),
                    QString(), state, printers.factory(), rp.inputs());
    VERIFY_PROMPTS(p);
    QCOMPARE(int(outcome.kind()), kind);
    QCOMPARE(outcome.error(), error);
    if (outcome.done())
        CompareWithExpected(ReadFile(path), QStringLiteral("RANK02.TXT"));
    else
        QVERIFY(outcome.told());
    if (existing && !outcome.done())
        QCOMPARE(ReadFile(path), QByteArray("old"));
}

void TestReports::rankingSortedByRank() {
    ScriptedPrompts p;
    ReportPool rp;
    CWeek& week = rp.week(kWeek2);
    // The list is read afresh on every call, so the same function shows the order before and after
    // the sorting.
    const auto order = [&week] {
        QList<qint32> ids;
        for (const CSheetList::Ptr& s : week.m_SheetList)
            ids << s->PlayerId();
        return ids;
    };
    // The All Picks report leaves the finished week's sheets sorted by name; the ranking sorts
    // them by weekly rank again.
    Paper paper;
    TextReport allPicks;
    QVERIFY(AllPicksReport(paper.out, rp.inputs(), week, &allPicks, 1));
    // By name the order is Blank, Featherstonehaugh, Jones, Smith, and by weekly rank it is 1, 2,
    // 3, 4 below. The first and the last change places, so the two sortings cannot be confused.
    QCOMPARE(order(), QList<qint32>({kBlankPicks, kLongName, kJones, kSmith}));
    QVERIFY(PrepareRankReport(week, rp.inputs()));
    QCOMPARE(order(), QList<qint32>({kSmith, kLongName, kJones, kBlankPicks}));
    // The yearly list includes kNoSheet, who has no sheet this week, and so is one longer than the
    // list of sheets.
    QCOMPARE(week.m_YearSheetList.count(), 5);
    VERIFY_PROMPTS(p);
}

// This main function starts only the core application, so the tests run without a display; the
// print dialogs are scripted. The moc file included below is needed because the class with
// Q_OBJECT is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestReports)
#include "tst_reports.moc"
