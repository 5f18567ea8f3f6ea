// Every printed report fits its page: each report kind printed through the Qt printer to PDF on
// every paper the print dialog offers (Letter, A4, Legal), in each orientation the report allows,
// for a week of 15 games and one of 13 of a 15-row pool and a week of 16 games of a 16-row pool,
// with the longest names, the widest numbers and a comment.
// Read back from the PDF itself (poppler's pdftotext -bbox and pdftoppm): every word lies inside
// the page with at least a quarter inch to spare, no two words overlap, nothing at all is drawn
// in that quarter inch, and the report's texts are all there.
//
// With GAV_SCREENSHOT_DIR set, the Letter pages of the 15-game and 16-game weeks are rendered
// there as PNG (at GAV_SCREENSHOT_DPI, 100 when unset).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "base/PoolConstants.h"
#include "model/Picks.h"
#include "model/Pool.h"
#include "reports/ListReports.h"
#include "reports/QtPrinter.h"
#include "reports/ReportChecks.h"
#include "reports/ReportOutput.h"
#include "reports/TextReport.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"

Q_DECLARE_METATYPE(ReportKind)

namespace {

constexpr double kQuarterInch = 18;  // points
constexpr qint16 kWeek15 = 6;        // 15 games, finished
constexpr qint16 kWeek13 = 7;        // 13 games, finished
constexpr int kPlayers = 60;         // enough for the lists to run over a page
constexpr qint32 kWidest = 1;        // the player with the widest name of all

// The longest names a player may have: 20 characters each, here of the widest letters.
const QString kWideFirst = QStringLiteral("WWWWWWWWWWWWWWWWWWWW");
const QString kWideLast = QStringLiteral("MWMWMWMWMWMWMWMWMWMW");
const QString kLongPhone = QStringLiteral("(555) 555-01234");

QString Run(const QString& tool, const QStringList& args) {
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty())
        return {};
    QProcess p;
    p.start(exe, args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Word {
    double x1, y1, x2, y2;
    QString text;
};

struct PdfPage {
    double width = 0, height = 0;
    QList<Word> words;
};

// The pages of a PDF with every word's box, in points from the page's top left.
QList<PdfPage> ReadWords(const QString& pdf) {
    const QString html =
        Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression pageRe(
        QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">(.*?)</page>"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression wordRe(
        QStringLiteral("<word xMin=\"([\\d.-]+)\" yMin=\"([\\d.-]+)\" xMax=\"([\\d.-]+)\" "
                       "yMax=\"([\\d.-]+)\">(.*?)</word>"));
    QList<PdfPage> pages;
    for (auto pm = pageRe.globalMatch(html); pm.hasNext();) {
        const QRegularExpressionMatch page = pm.next();
        PdfPage p;
        p.width = page.captured(1).toDouble();
        p.height = page.captured(2).toDouble();
        const QString body = page.captured(3);
        for (auto wm = wordRe.globalMatch(body); wm.hasNext();) {
            const QRegularExpressionMatch w = wm.next();
            p.words.append({w.captured(1).toDouble(), w.captured(2).toDouble(),
                            w.captured(3).toDouble(), w.captured(4).toDouble(), w.captured(5)});
        }
        pages << p;
    }
    return pages;
}

// The first dark pixel closer than a quarter inch to the paper's edge on a page rendered at 72
// dpi (one pixel a point), as "page p at (x, y)"; empty when the margins are clean.
QString InkInMargin(const QString& pdf, const QString& dir) {
    const QString prefix = QDir(dir).filePath(QStringLiteral("ink"));
    Run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("72"), pdf, prefix});
    const QStringList files =
        QDir(dir).entryList({QStringLiteral("ink-*.pgm")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return QStringLiteral("pdftoppm rendered no page");
    QString found;
    for (const QString& name : files) {
        QFile f(QDir(dir).filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read ") + name;
        const QByteArray data = f.readAll();
        f.close();
        f.remove();
        // P5 <width> <height> <maxval> then one byte a pixel.
        static const QRegularExpression header(
            QStringLiteral("^P5\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s"));
        const QRegularExpressionMatch m = header.match(QString::fromLatin1(data.left(40)));
        if (!m.hasMatch())
            return QStringLiteral("not a PGM file: ") + name;
        const int w = m.captured(1).toInt(), h = m.captured(2).toInt();
        const qsizetype start = m.capturedLength(0);
        const int band = static_cast<int>(kQuarterInch) - 1;
        for (int y = 0; y < h && found.isEmpty(); ++y) {
            for (int x = 0; x < w; ++x) {
                if (x >= band && x < w - band && y >= band && y < h - band)
                    continue;
                if (static_cast<unsigned char>(data.at(start + qsizetype(y) * w + x)) < 128) {
                    found = QStringLiteral("%1 at (%2, %3)").arg(name).arg(x).arg(y);
                    break;
                }
            }
        }
        if (!found.isEmpty())
            break;
    }
    return found;
}

// Renders every page of pdf as <name>-<page>.png into $GAV_SCREENSHOT_DIR, at
// $GAV_SCREENSHOT_DPI (100 when unset).
void Screenshots(const QString& pdf, const QString& name) {
    const QString dir = qEnvironmentVariable("GAV_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    Run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                     QStringLiteral("80"), pdf, QDir(dir).filePath(name)});
}

// A finished pool with the widest things a pool holds: the longest club names of the league and
// NFL records of two digits, spreads from -99.5 to 12.5, rating points of three digits, the
// longest player names (one of the widest letters), 15-character phone numbers, ranks and
// tie-breaker differences of three digits, money in the millions. The pool's sheets have `rows`
// game rows; a 16-row pool fills its 15-game week with 16 games.
class WidePool {
  public:
    explicit WidePool(int rows = kDefaultGameRows) : m_rows(rows) {
        if (rows != kDefaultGameRows)
            f.db().SetSetting(QStringLiteral("GameRows"), QString::number(rows));
        static const char* const clubs[][3] = {
            {"Washington", "Commanders", "WAS"}, {"Jacksonville", "Jaguars", "JAX"},
            {"New England", "Patriots", "NE"},   {"Los Angeles", "Chargers", "LAC"},
            {"Tampa Bay", "Buccaneers", "TB"},   {"San Francisco", "49ers", "SF"},
            {"Philadelphia", "Eagles", "PHI"},   {"Indianapolis", "Colts", "IND"},
            {"Minnesota", "Vikings", "MIN"},     {"Pittsburgh", "Steelers", "PIT"},
            {"Kansas City", "Chiefs", "KC"},     {"Cincinnati", "Bengals", "CIN"},
            {"Los Angeles", "Rams", "LAR"},      {"New Orleans", "Saints", "NO"},
            {"Green Bay", "Packers", "GB"},      {"Baltimore", "Ravens", "BAL"},
            {"Cleveland", "Browns", "CLE"},      {"Las Vegas", "Raiders", "LV"},
            {"New York", "Giants", "NYG"},       {"New York", "Jets", "NYJ"},
            {"Carolina", "Panthers", "CAR"},     {"Tennessee", "Titans", "TEN"},
            {"Seattle", "Seahawks", "SEA"},      {"Arizona", "Cardinals", "ARI"},
            {"Atlanta", "Falcons", "ATL"},       {"Buffalo", "Bills", "BUF"},
            {"Chicago", "Bears", "CHI"},         {"Dallas", "Cowboys", "DAL"},
            {"Denver", "Broncos", "DEN"},        {"Detroit", "Lions", "DET"},
            {"Houston", "Texans", "HOU"},        {"Miami", "Dolphins", "MIA"}};
        // Two clubs a game row.
        for (int t = 1; t <= 2 * rows; ++t)
            f.addTeam(static_cast<qint16>(t), QString::fromLatin1(clubs[t - 1][0]),
                      QString::fromLatin1(clubs[t - 1][1]), QString::fromLatin1(clubs[t - 1][2]),
                      static_cast<qint16>((t - 1) / 5 + 1),
                      static_cast<qint16>(std::min((t - 1) / 15 + 1, 2)));
        for (qint16 w = 1; w <= 21; ++w)
            f.addWeek(w, w <= 4 ? 1 : 2, w == kWeek15 || w == kWeek13 ? 4 : 2, 1234567.8,
                      7654321.25);
        QString points = Picks::Blank(rows);
        for (int r = 1; r <= rows; ++r)
            Picks::SetCode(points, r, std::min(100 + 10 * r, Picks::kMaxCode));
        f.setRules({{QStringLiteral("ConRating"), -1},
                    {QStringLiteral("Spread"), -1},
                    {QStringLiteral("YearPot"), -1},
                    {QStringLiteral("MinRequiredWeeks"), 3},
                    {QStringLiteral("CRatings"), points}});
        for (int i = 1; i <= kPlayers; ++i) {
            const qint32 id = i;
            if (id == kWidest)
                f.addPlayer(id, kWideFirst, kWideLast, true);
            else
                f.addPlayer(
                    id, QStringLiteral("Bartholomew-Quincy%1").arg(i % 10, 2, 10, QLatin1Char('0')),
                    QStringLiteral("Featherstonehaugh%1").arg(i, 3, 10, QLatin1Char('0')));
            f.exec(QStringLiteral("UPDATE Player SET PhoneExt = ? WHERE PlayerId = ?"),
                   {kLongPhone, id});
        }
        FillWeek(kWeek15, rows);
        FillWeek(kWeek13, 13);
        f.openPool(pool);
        pool.Load();
    }

    CWeek& week(qint16 id) { return *pool.WeekList.ItemById(id); }
    ReportInputs inputs() { return ReportInputs::Of(pool); }

    Pool pool;

  private:
    void FillWeek(qint16 weekId, int games) {
        const int last = m_rows;  // the Monday night game's row
        QString picks = Picks::Blank(last), ratings = Picks::Blank(last),
                results = Picks::Blank(last);
        int row = 0;
        for (int g = 1; g <= last; ++g) {
            if (g >= games && g < last)
                continue;  // rows n to the one before the last stay empty
            const auto away = static_cast<qint16>(2 * row + 1);
            const auto home = static_cast<qint16>(2 * row + 2);
            ++row;
            const double spreads[] = {-99.5, 12.5, 0, -999, 7.5, -10.5};
            const QString day = g == last ? QStringLiteral("1996-09-09 21:00")
                                : g <= 2  ? QStringLiteral("1996-09-05 20:30")
                                : g <= 10 ? QStringLiteral("1996-09-08 13:00")
                                          : QStringLiteral("1996-09-08 16:25");
            f.addGame(weekId, static_cast<qint16>(g), home, away, spreads[g % 6], 0, 0, day);
            Picks::SetCode(picks, g, g % 2 ? away : home);
            Picks::SetCode(ratings, g, last + 1 - row);
            Picks::SetCode(results, g, g == 3 ? kTieMarker : home);
        }
        for (qint16 t = 1; t <= 2 * m_rows; ++t)
            f.insert(QStringLiteral("TeamStandings"), {{QStringLiteral("WeekId"), weekId},
                                                       {QStringLiteral("TeamId"), t},
                                                       {QStringLiteral("GamePF"), 0},
                                                       {QStringLiteral("GamePA"), 0},
                                                       {QStringLiteral("GameW"), 10},
                                                       {QStringLiteral("GameL"), 10},
                                                       {QStringLiteral("GameT"), 1},
                                                       {QStringLiteral("ConferenceRank"), 0}});
        f.addCorrectionSheet(weekId, results, 99);
        for (qint32 id = 1; id <= kPlayers; ++id) {
            f.addSheet(weekId, id, picks, ratings,
                       {{QStringLiteral("TieBreakerPoints"), 99},
                        {QStringLiteral("TieBreakerDiff"), 254},
                        {QStringLiteral("Rank"), 100 + id},
                        {QStringLiteral("RatingPoints"), 14985},
                        {QStringLiteral("CorrectCount"), 15},
                        {QStringLiteral("WrongCount"), 15},
                        {QStringLiteral("TouchedBase"), -1},
                        {QStringLiteral("ChancesAre"), QStringLiteral("WAS 25-30,NYG 20-20")}});
            f.insert(QStringLiteral("YearSheet"), {{QStringLiteral("PlayerId"), id},
                                                   {QStringLiteral("WeekId"), weekId},
                                                   {QStringLiteral("TieBreakerDiff"), 4321},
                                                   {QStringLiteral("Rank"), 100 + id},
                                                   {QStringLiteral("Account"), 1234567.8},
                                                   {QStringLiteral("RatingPoints"), 254745},
                                                   {QStringLiteral("CorrectCount"), 255},
                                                   {QStringLiteral("WrongCount"), 255},
                                                   {QStringLiteral("WeeksPlayed"), 2}});
        }
    }

    PoolFixture f;
    int m_rows;
};

// A comment of the most characters the Reports window takes.
QString LongComment() {
    QString text;
    while (text.size() < 255)
        text += QStringLiteral("Pay your dues to the manager before the Sunday games. ");
    return text.left(255);
}

}  // namespace

class TestReportFit : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void everyReportFitsItsPage_data();
    void everyReportFitsItsPage();
    void textReportsOf16Games();

  private:
    WidePool& pool(int rows) { return rows == kDefaultGameRows ? *m_pool : *m_pool16; }

    std::unique_ptr<WidePool> m_pool;
    std::unique_ptr<WidePool> m_pool16;  // sheets of 16 rows
};

void TestReportFit::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftotext and pdftoppm (poppler-utils) are needed");
    m_pool = std::make_unique<WidePool>();
    m_pool16 = std::make_unique<WidePool>(16);
}

void TestReportFit::everyReportFitsItsPage_data() {
    QTest::addColumn<ReportKind>("kind");
    QTest::addColumn<int>("rows");  // of the pool's sheets
    QTest::addColumn<qint16>("weekId");
    QTest::addColumn<QString>("paper");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QStringList>("texts");  // must all be on the pages

    const QString name = kWideLast + QLatin1Char(',') + kWideFirst;
    const struct {
        ReportKind kind;
        const char* name;
        bool portrait;  // the report may print upright (the list reports always print sideways)
        QStringList texts;
    } kinds[] = {
        {ReportKind::AllPicks,
         "allpicks",
         false,
         {QStringLiteral("Points"), QStringLiteral("Rank"), name.left(20), QStringLiteral("250"),
          QStringLiteral("160")}},
        {ReportKind::BlankSheet,
         "blank",
         true,
         {QStringLiteral("Commanders"), QStringLiteral("Jacksonville"), QStringLiteral("Spreads"),
          QStringLiteral("Rating"), QStringLiteral("-99.5"), QStringLiteral("Total")}},
        {ReportKind::PlayersSheet,
         "player",
         true,
         {kWideFirst, kWideLast, QStringLiteral("Buccaneers"), QStringLiteral("Jacksonville"),
          QStringLiteral("15"), QStringLiteral("99")}},
        {ReportKind::CorrectionSheet,
         "correction",
         true,
         {QStringLiteral("Correction"), QStringLiteral("Jaguars"), QStringLiteral("-99.5")}},
        {ReportKind::TouchedBase,
         "touchedbase",
         true,
         {name, kLongPhone.split(QLatin1Char(' ')).last(), QStringLiteral("Touched")}},
        {ReportKind::Ranking,
         "rank",
         false,
         {name, QStringLiteral("TieBreaker"), QStringLiteral("Avg"), QStringLiteral("Pool"),
          QStringLiteral("1,234,567.80"), QStringLiteral("254745"), QStringLiteral("2,160.50"),
          QStringLiteral("7,654,321.25"), QStringLiteral("minimum")}},
    };
    for (const auto& k : kinds) {
        const struct {
            int rows, games;
            qint16 week;
            QList<const char*> papers;
        } weeks[] = {{15, 15, kWeek15, {"Letter", "A4", "Legal"}},
                     {15, 13, kWeek13, {"Letter", "A4", "Legal"}},
                     {16, 16, kWeek15, {"Letter", "A4"}}};
        for (const auto& w : weeks) {
            for (const char* paper : w.papers) {
                for (const bool landscape : {false, true}) {
                    if (!landscape && !k.portrait)
                        continue;
                    QTest::addRow("%s-%d-%s-%s", k.name, w.games, paper,
                                  landscape ? "landscape" : "portrait")
                        << k.kind << w.rows << w.week << QString::fromLatin1(paper) << landscape
                        << k.texts;
                }
            }
        }
    }
}

void TestReportFit::everyReportFitsItsPage() {
    QFETCH(ReportKind, kind);
    QFETCH(int, rows);
    QFETCH(qint16, weekId);
    QFETCH(QString, paper);
    QFETCH(bool, landscape);
    QFETCH(QStringList, texts);

    ScriptedPrompts prompts;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    CWeek& week = pool(rows).week(weekId);
    QCOMPARE(week.GameRows(), rows);
    const ReportInputs in = pool(rows).inputs();
    QVERIFY(LoadReportWeek(week, in.db));
    if (kind == ReportKind::Ranking)
        QVERIFY(PrepareRankReport(week, in));

    Prompts::PrintSetup setup;
    setup.outputFile = pdf;
    setup.paperSize = paper;
    setup.landscape = landscape;
    QtPrinter printer(setup);
    ReportState state;
    state.reportComment = LongComment();
    ReportOutput out(printer, state);
    out.ChooseReportFont();
    bool completed = false;
    ReportProcedureFor(kind, week, kWidest, in, &completed)(out, nullptr, 1);
    QVERIFY(completed);
    VERIFY_PROMPTS(prompts);
    QCOMPARE(printer.outputFiles(), QStringList{pdf});

    const QList<PdfPage> pages = ReadWords(pdf);
    QVERIFY(!pages.isEmpty());
    const bool sheet = kind == ReportKind::BlankSheet || kind == ReportKind::PlayersSheet ||
                       kind == ReportKind::CorrectionSheet;
    if (sheet)
        QCOMPARE(pages.size(), 1);  // a sheet is one page
    QString all;
    for (int n = 0; n < pages.size(); ++n) {
        const PdfPage& page = pages.at(n);
        // The paper asked for, turned as the report prints.
        const bool wide = page.width > page.height;
        QCOMPARE(wide, landscape || (!sheet && kind != ReportKind::TouchedBase));
        const double shortSide = std::min(page.width, page.height);
        QVERIFY2(qAbs(shortSide - (paper == QLatin1String("A4") ? 595 : 612)) < 1,
                 qPrintable(QString::number(shortSide)));
        for (int i = 0; i < page.words.size(); ++i) {
            const Word& w = page.words.at(i);
            all += w.text + QLatin1Char(' ');
            const QString where = QStringLiteral("page %1: \"%2\" at (%3, %4)-(%5, %6) on %7 x %8")
                                      .arg(n + 1)
                                      .arg(w.text)
                                      .arg(w.x1)
                                      .arg(w.y1)
                                      .arg(w.x2)
                                      .arg(w.y2)
                                      .arg(page.width)
                                      .arg(page.height);
            QVERIFY2(w.x1 >= kQuarterInch && w.y1 >= kQuarterInch &&
                         w.x2 <= page.width - kQuarterInch && w.y2 <= page.height - kQuarterInch,
                     qPrintable(QStringLiteral("outside the margin: ") + where));
            for (int j = i + 1; j < page.words.size(); ++j) {
                const Word& v = page.words.at(j);
                const double across = std::min(w.x2, v.x2) - std::max(w.x1, v.x1);
                const double down = std::min(w.y2, v.y2) - std::max(w.y1, v.y1);
                QVERIFY2(across <= 0.5 || down <= 0.5,
                         qPrintable(QStringLiteral("overlaps \"%1\" at (%2, %3)-(%4, %5): ")
                                        .arg(v.text)
                                        .arg(v.x1)
                                        .arg(v.y1)
                                        .arg(v.x2)
                                        .arg(v.y2) +
                                    where));
            }
        }
    }
    for (const QString& text : std::as_const(texts))
        QVERIFY2(all.contains(text), qPrintable(QStringLiteral("missing: ") + text));
    // The comment is printed whole, at the end.
    QVERIFY(all.contains(QStringLiteral("dues")));
    const QString ink = InkInMargin(pdf, dir.path());
    QVERIFY2(ink.isEmpty(), qPrintable(QStringLiteral("drawn in the margin: ") + ink));

    if (weekId == kWeek15 && paper == QLatin1String("Letter"))
        Screenshots(pdf,
                    QStringLiteral("report-%1%2-%3")
                        .arg(QString::fromLatin1(QTest::currentDataTag()).section('-', 0, 0),
                             rows == kDefaultGameRows ? QString() : QStringLiteral("-16"),
                             landscape ? QStringLiteral("landscape") : QStringLiteral("portrait")));
}

// The text All Picks report of a 16-game week keeps every player's grid whole, with the Monday
// night guess and the rank after it, and the touched-base report marks the 16-row sheets played.
void TestReportFit::textReportsOf16Games() {
    ScriptedPrompts prompts;
    CWeek& week = pool(16).week(kWeek15);
    const ReportInputs in = pool(16).inputs();
    QVERIFY(LoadReportWeek(week, in.db));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto text = [&](ReportKind kind) {
        const QString path = dir.filePath(ReportFileName(kind, week.WeekAbbrev()));
        QtPrinter printer(Prompts::PrintSetup{});
        ReportState state;
        ReportOutput out(printer, state);
        TextReport file;
        file.open(path);
        bool completed = false;
        ReportProcedureFor(kind, week, kWidest, in, &completed)(out, &file, 1);
        QFile f(path);
        return completed && f.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"))
                   : QStringList();
    };

    const QStringList picks = text(ReportKind::AllPicks);
    VERIFY_PROMPTS(prompts);
    QVERIFY(!picks.isEmpty());
    const CSheetList::Ptr sheet = week.m_SheetList.ItemById(kWidest);
    QVERIFY(sheet);
    const QString grid = PicksGridLine(*sheet, week.m_GameList, in.rules);
    QCOMPARE(grid.count(QLatin1Char('|')), 17);
    const QString name = (kWideLast + QLatin1Char(',') + kWideFirst).left(20);
    const auto row = std::find_if(picks.begin(), picks.end(),
                                  [&](const QString& l) { return l.startsWith(name); });
    QVERIFY(row != picks.end());
    QCOMPARE(row->mid(24, grid.size()), grid);
    const QStringList after =
        row->mid(24 + grid.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QCOMPARE(after, (QStringList{QStringLiteral("99"), QString::number(sheet->Rank())}));
    // The heading's "Mon" and "Week" stand after the grid, and the line under a row reaches them.
    const auto mon = std::find_if(picks.begin(), picks.end(), [](const QString& l) {
        return l.contains(QStringLiteral("Mon"));
    });
    QVERIFY(mon != picks.end());
    QVERIFY(mon->indexOf(QStringLiteral("Mon")) > 24 + grid.size());
    const QString dashes = *(row + 1);
    QVERIFY(dashes.trimmed().size() > grid.size() + 10);

    const QStringList touched = text(ReportKind::TouchedBase);
    // Every player played and touched base: two marks each; no name holds an "X".
    QCOMPARE(touched.join(QString()).count(QLatin1Char('X')), 2 * kPlayers);
}

QTEST_MAIN(TestReportFit)
#include "tst_reportfit.moc"
