// A real report through the Qt printer: the ranking report of a week with many players, printed
// to PDF files, has the pages its heading, rows and page breaks call for on that printer.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "model/CWeek.h"
#include "reports/ListReports.h"
#include "reports/QtPrinter.h"
#include "reports/ReportInputs.h"
#include "reports/ReportOutput.h"
#include "support/ScriptedPrompts.h"

namespace {

constexpr int kPlayers = 100;

QString RunTool(const QString& tool, const QStringList& args) {
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty())
        return {};
    QProcess p;
    p.start(exe, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString PdfInfo(const QString& path, const QString& field) {
    const QString out = RunTool(QStringLiteral("pdfinfo"), {path});
    const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(field),
                                QRegularExpression::MultilineOption);
    return re.match(out).captured(1).trimmed();
}

QStringList PdfPages(const QString& path) {
    QStringList pages =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")})
            .split(QChar(12));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The pages the ranking report takes on this printer, worked out from its line heights: the
// heading is two bold lines and four regular ones, every row a regular line, and a page ends
// after the row that reaches the last three lines; then the empty line and the totals.
int ExpectedPages(QtPrinter& printer, const ReportState& state, int rows) {
    printer.setLandscape(true);
    if (!state.reportFontName.isEmpty())
        printer.setFontName(state.reportFontName);
    printer.setFontSize(10);
    printer.setBold(true);
    const double bold = printer.textHeight(QStringLiteral("X"));
    printer.setBold(false);
    const double line = printer.textHeight(QStringLiteral("X"));
    const double limit = printer.scaleHeight() - 3 * line;
    const auto heading = [&](double y) { return y + bold + bold + line + line + line + line; };
    int pages = 1;
    double y = heading(0);
    for (int i = 0; i <= rows; ++i) {  // the rows and the empty line before the totals
        y += line;
        if (y >= limit) {
            ++pages;
            y = heading(0);
        }
    }
    return pages;
}

}  // namespace

class TestReportPdf : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void rankingReport();
};

void TestReportPdf::rankingReport() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdfinfo and pdftotext (poppler-utils) are needed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // A week with many players, in memory: the ranking report reads only the week's lists.
    CDatabase db;
    CTeamList teams;
    CPlayerList players;
    CRules rules;
    CWeek week;
    week.WeekId(6);
    week.WeekName(QStringLiteral("Week 2"));
    week.WeekStatus(4);
    week.WeekPot(500);
    for (int i = 1; i <= kPlayers; ++i) {
        auto player = std::make_shared<CPlayer>();
        player->PlayerId(i);
        player->FirstName(QStringLiteral("First"));
        player->LastName(QStringLiteral("Player%1").arg(i, 3, 10, QLatin1Char('0')));
        players.Add(player);
        auto sheet = std::make_shared<CSheet>();
        sheet->PlayerId(i);
        sheet->Rank(static_cast<qint16>(i));
        sheet->CorrectCount(static_cast<qint16>(15 - i % 15));
        week.m_SheetList.Add(sheet);
        auto year = std::make_shared<CYearSheet>();
        year->PlayerId(i);
        year->Rank(static_cast<qint16>(i));
        year->WeeksPlayed(2);
        year->Account(i * 1.5);
        week.m_YearSheetList.Add(year);
    }
    const ReportInputs in{db, teams, players, rules};

    ScriptedPrompts p;
    const QString path = dir.filePath(QStringLiteral("rank.pdf"));
    Prompts::PrintSetup setup;
    setup.outputFile = path;
    setup.copies = 2;
    QtPrinter printer(setup);
    ReportState state;
    ReportOutput out(printer, state);
    out.ChooseReportFont();
    const int expected = ExpectedPages(printer, state, kPlayers);
    QVERIFY2(expected >= 3, qPrintable(QString::number(expected)));

    QVERIFY(RankReport(out, in, week, nullptr, 2));
    VERIFY_PROMPTS(p);

    // Two copies: two documents, each its own file with every page.
    QCOMPARE(printer.documentPages(), QList<int>({expected, expected}));
    QCOMPARE(printer.outputFiles(),
             QStringList({path, dir.filePath(QStringLiteral("rank-2.pdf"))}));
    for (const QString& file : printer.outputFiles()) {
        QCOMPARE(PdfInfo(file, QStringLiteral("Pages")), QString::number(expected));
        const QRegularExpression size(QStringLiteral("([\\d.]+) x ([\\d.]+) pts"));
        const QRegularExpressionMatch m = size.match(PdfInfo(file, QStringLiteral("Page size")));
        QVERIFY(m.hasMatch());
        QVERIFY2(m.captured(1).toDouble() > m.captured(2).toDouble(), "not landscape");

        // The heading and the footer on every page, every player once, the totals at the end.
        const QStringList pages = PdfPages(file);
        QCOMPARE(pages.size(), expected);
        QString all;
        for (const QString& page : pages) {
            QCOMPARE(page.count(QStringLiteral("Rank Report - Week 2")), 1);
            QCOMPARE(page.count(QStringLiteral("GAV 96")), 1);
            all += page;
        }
        for (int i = 1; i <= kPlayers; ++i)
            QCOMPARE(all.count(QStringLiteral("Player%1,First").arg(i, 3, 10, QLatin1Char('0'))),
                     1);
        QVERIFY(pages.last().contains(QStringLiteral("Week Pot:")));
        QVERIFY(pages.last().contains(QStringLiteral("500.00")));
    }
}

QTEST_MAIN(TestReportPdf)
#include "tst_reportpdf.moc"
