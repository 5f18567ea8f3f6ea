// The Reports window on a real pool: which player's sheet may be chosen, the checks before
// printing, and real printing: a PDF file (pages and text), the text file against its committed
// expected text, and three copies as three documents.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "PdfTools.h"
#include "ViewPool.h"
#include "reports/QtPrinter.h"
#include "reports/ReportOutput.h"
#include "support/ScriptedPrompts.h"
#include "support/UiTest.h"
#include "ui/FHelp.h"
#include "ui/FReports.h"
#include "ui/WindowEntries.h"

using namespace ViewPool;

namespace {

// Week 9 is not locked yet, as the first refusal message below shows. Week ids are qint16 while
// the test tables have int columns, hence the casts in both directions.
constexpr qint16 kOpenWeek = 9;

// The program's printers, each one kept so that the test can ask what it printed.
struct Printers {
    // Ownership is shared with the code that prints, so a printer can still be asked for its files
    // and pages after the printing is done. The list is in order of creation.
    QList<std::shared_ptr<QtPrinter>> made;
    // The returned function keeps a pointer to this object, so the object has to outlive the
    // window that uses the factory. The tests declare it before the window for that reason.
    PrinterFactory factory() {
        return [this](const Prompts::PrintSetup& setup) {
            auto printer = std::make_shared<QtPrinter>(setup);
            made << printer;
            return printer;
        };
    }
};

// The tests choose reports by row: 0 is "All Picks", 1 "Blank Sheet", 2 "Player's Sheet", 3 the
// correction sheet, 4 "Touched Base" and 5 the ranking. A change in the order of the list has to
// be followed here.
void SelectReport(FReports& window, int index) {
    UiTest::Find<QListWidget>(&window, QStringLiteral("lstReports"))->setCurrentRow(index);
}

// Returns false and changes nothing when no week has this name. As in the window itself, activated
// is what announces a choice by the user, and setCurrentIndex alone does not send it.
bool ChooseWeek(FReports& window, const QString& name) {
    auto* combo = UiTest::Find<QComboBox>(&window, QStringLiteral("cboWeek"));
    const int index = combo->findText(name);
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
    return true;
}

// Prompts that come up while printing are answered during this click, so the test has to script
// its answers before calling it.
void Print(FReports& window) {
    UiTest::Click(UiTest::Find<QPushButton>(&window, QStringLiteral("btnPrint")));
}

// GAV_TEST_DATA has to be a string literal, since the compiler joins it to the path that follows.
QString ExpectedRank02() {
    return QStringLiteral(GAV_TEST_DATA "/reports/ui/RANK02.TXT");
}

// A file that cannot be opened reads as empty, the same as an empty file. Comparing it with a
// report that has text then fails as a difference.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Each test, and each row of a data table, runs with a new pool and a new report state, so a
// comment or a chosen week does not carry over to the next.
class TstFReports : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void playerList_data();
    void playerList();
    void refusals_data();
    void refusals();
    void rankingToPdf();
    void rankingToTextFile();
    void threeCopiesAreThreeDocuments();
    void doubleClickPrintsAndWeekIsKept();
    void entriesShowTheWindowsModally();
    void f1OpensTheReportsPage();
};

// Player 1 is the manager and may choose a player even in an open week. Another player may do so
// only once the week is finished or when the rule in the voyeurism column is on.
void TstFReports::playerList_data() {
    QTest::addColumn<int>("player");
    QTest::addColumn<int>("weekId");
    QTest::addColumn<bool>("voyeurism");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("manager, open week") << 1 << int(kOpenWeek) << false << true;
    QTest::newRow("player, open week") << 2 << int(kOpenWeek) << false << false;
    QTest::newRow("player, open week, voyeurism") << 2 << int(kOpenWeek) << true << true;
    QTest::newRow("player, finished week") << 2 << int(kWeek2) << false << true;
}

void TstFReports::playerList() {
    QFETCH(int, player);
    QFETCH(int, weekId);
    QFETCH(bool, voyeurism);
    QFETCH(bool, enabled);
    ScriptedPrompts p;
    Fixture fx;
    // The current player and the rule are set before the window is built. The window's player list
    // then starts on that player, as the check of currentData below confirms.
    fx.pool.Player = fx.pool.PlayerList.ItemById(player);
    fx.pool.Rules.Vouyerism(voyeurism);
    ReportState reports;
    FReports window(fx.pool, reports, fx.weekPtr(kWeek2));
    window.show();
    auto* players = UiTest::Find<QComboBox>(&window, QStringLiteral("cboPlayer"));
    QCOMPARE(players->count(), kPlayers);
    // The entry's data holds the player id, so the check does not depend on where the name stands
    // in the list.
    QCOMPARE(players->currentData().toInt(), player);
    QVERIFY(!players->isEnabled());  // "All Picks"
    QVERIFY(ChooseWeek(window, fx.week(static_cast<qint16>(weekId)).WeekName()));
    SelectReport(window, 2);  // "Player's Sheet"
    QCOMPARE(players->isEnabled(), enabled);
    QCOMPARE(players->currentData().toInt(), player);
    // The blank sheet is not made for one player, so the list is disabled again even in the rows
    // where it was enabled a moment ago.
    SelectReport(window, 1);
    QVERIFY(!players->isEnabled());
    VERIFY_PROMPTS(p);
}

void TstFReports::refusals_data() {
    QTest::addColumn<int>("report");
    QTest::addColumn<int>("weekId");
    QTest::addColumn<QString>("message");
    QTest::newRow("all picks, open week")
        << 0 << int(kOpenWeek) << "Week #9 hasn't been locked yet!";
    // The message gives the number of the week, 8 here, which is not the digit in the constant's
    // name. The week is locked but not corrected, which is too early for a correction sheet or a
    // ranking.
    QTest::newRow("correction sheet, locked week")
        << 3 << int(kWeek4) << "Week #8 hasn't been corrected yet!";
    QTest::newRow("ranking, locked week")
        << 5 << int(kWeek4) << "Week #8 hasn't been corrected yet!";
}

void TstFReports::refusals() {
    QFETCH(int, report);
    QFETCH(int, weekId);
    QFETCH(QString, message);
    ScriptedPrompts p;
    Fixture fx;
    ReportState reports;
    FReports window(fx.pool, reports, fx.weekPtr(kWeek2));
    QVERIFY(ChooseWeek(window, fx.week(static_cast<qint16>(weekId)).WeekName()));
    SelectReport(window, report);
    // Only the message is scripted and no printer choice, because the refusal comes before the
    // print dialog.
    p.expect(message);
    Print(window);
    VERIFY_PROMPTS(p);
}

void TstFReports::rankingToPdf() {
    if (!PdfTools::Available())
        QSKIP("pdfinfo and pdftotext (poppler-utils) are needed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ScriptedPrompts p;
    Fixture fx;
    ReportState reports;
    Printers printers;
    FReports window(fx.pool, reports, fx.weekPtr(kWeek2));
    // The factory has to be set before printing, or the test would have no hold on the printer
    // that does the work.
    window.setPrinterFactory(printers.factory());
    SelectReport(window, 5);
    UiTest::Type(UiTest::Find<QPlainTextEdit>(&window, QStringLiteral("txtComments")),
                 QStringLiteral("Pizza on Friday."));
    Prompts::PrintSetup pdf;
    pdf.outputFile = dir.filePath(QStringLiteral("RANK02.pdf"));
    p.expectPrinter(pdf);
    Print(window);
    VERIFY_PROMPTS(p);

    // The printer that printed: one document, its pages in the file.
    QCOMPARE(printers.made.size(), 2);  // the font lookup, then the chosen printer
    const auto& printer = printers.made.last();
    QCOMPARE(printer->outputFiles(), QStringList{pdf.outputFile});
    // documentPages() has one entry for each printed document, holding its number of pages. One
    // copy gives one entry, which has to agree with what the PDF file itself says.
    QCOMPARE(printer->documentPages().size(), 1);
    QCOMPARE(PdfTools::Pages(pdf.outputFile), printer->documentPages().first());
    // The report's text: the title, every player in weekly rank order, the totals, the comment.
    const QString text = PdfTools::Text(pdf.outputFile);
    QVERIFY(text.contains(QStringLiteral("Rank Report - Week 2")));
    QVERIFY(text.contains(QStringLiteral("Pizza on Friday.")));
    QVERIFY(text.contains(QStringLiteral("Week Pot:")));
    qsizetype at = -1;
    qint16 rank = 0;
    // The list is read after printing, in the order the report used. Ranks may repeat but not
    // fall, and the names have to follow each other in the PDF text in that same order.
    for (const auto& sheet : fx.week(kWeek2).m_SheetList) {
        QVERIFY(sheet->Rank() >= rank);
        rank = sheet->Rank();
        const QString name = FullName(sheet->PlayerId());
        const qsizetype next = text.indexOf(name);
        QVERIFY2(next > at, qPrintable(name));
        at = next;
    }
    // Row by row the same texts as the report's committed text file, whatever the spacing.
    const auto squeeze = [](QString line) {
        // All white space goes, within names too, because the PDF text and the text file space
        // their columns differently. The line is passed by value, so the original stays as it was.
        line.remove(QRegularExpression(QStringLiteral("\\s")));
        return line;
    };
    const QStringList pdfLines = text.split(QLatin1Char('\n'));
    const QStringList fileLines =
        QString::fromUtf8(ReadFile(ExpectedRank02())).split(QLatin1Char('\n'));
    // Lines are paired by player name and not by position, so headings and page layout may differ
    // between the two outputs.
    for (int i = 1; i <= kPlayers; ++i) {
        const QString name = FullName(i);
        const auto find = [&name](const QStringList& lines) {
            for (const QString& line : lines)
                if (line.contains(name))
                    return line;
            return QString();
        };
        QCOMPARE(squeeze(find(pdfLines)), squeeze(find(fileLines)));
    }
    // The comment is kept in the report state and not only in the window's text box.
    QCOMPARE(reports.reportComment, QStringLiteral("Pizza on Friday."));
    PdfTools::ScreenshotPage(pdf.outputFile, QStringLiteral("rank-report"));
}

void TstFReports::rankingToTextFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ScriptedPrompts p;
    Fixture fx;
    ReportState reports;
    FReports window(fx.pool, reports, fx.weekPtr(kWeek2));
    // This comment is typed so that the last check can show it is left out of the text file, while
    // the PDF test expects its comment in print.
    UiTest::Type(UiTest::Find<QPlainTextEdit>(&window, QStringLiteral("txtComments")),
                 QStringLiteral("Never in a text file."));
    SelectReport(window, 5);
    Prompts::PrintSetup toFile;
    toFile.printToFile = true;
    p.expectPrinter(toFile);
    const QString path = dir.filePath(QStringLiteral("RANK02.TXT"));
    // Printing to a text file asks twice: first for the printer, then for the file. Both answers
    // are scripted in that order before the click.
    p.expectFile(path);
    Print(window);
    VERIFY_PROMPTS(p);
    // Records count from 0, so entry 0 is the print dialog and entry 1 the file prompt.
    QCOMPARE(p.records().at(1).title, QStringLiteral("RANK02.TXT"));  // the proposed name

    const QByteArray actual = ReadFile(path);
    const QString expectedPath = ExpectedRank02();
    // The comparison is byte for byte, so line ends and encoding count as well. On a difference
    // the actual output is saved under the working directory, where it can be compared with the
    // expected file.
    if (actual != ReadFile(expectedPath)) {
        QDir().mkpath(QStringLiteral("reports-actual/ui"));
        QFile out(QStringLiteral("reports-actual/ui/RANK02.TXT"));
        if (out.open(QIODevice::WriteOnly))
            out.write(actual);
        // QFAIL leaves the test function at once, so the check below runs only when the files are
        // equal.
        QFAIL(qPrintable(QStringLiteral("differs from %1; written to %2")
                             .arg(expectedPath, QDir::current().filePath(out.fileName()))));
    }
    QVERIFY(!actual.contains("Never in a text file."));
}

void TstFReports::threeCopiesAreThreeDocuments() {
    if (!PdfTools::Available())
        QSKIP("pdfinfo and pdftotext (poppler-utils) are needed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ScriptedPrompts p;
    Fixture fx;
    ReportState reports;
    Printers printers;
    FReports window(fx.pool, reports, fx.weekPtr(kWeek2));
    window.setPrinterFactory(printers.factory());
    SelectReport(window, 1);  // "Blank Sheet"
    Prompts::PrintSetup pdf;
    pdf.outputFile = dir.filePath(QStringLiteral("BSHEET02.pdf"));
    // Three copies do not become one longer file. The first keeps the given name and the others
    // get a number before the extension: BSHEET02.pdf, BSHEET02-2.pdf, BSHEET02-3.pdf.
    pdf.copies = 3;
    p.expectPrinter(pdf);
    Print(window);
    VERIFY_PROMPTS(p);
    const QStringList files{pdf.outputFile, dir.filePath(QStringLiteral("BSHEET02-2.pdf")),
                            dir.filePath(QStringLiteral("BSHEET02-3.pdf"))};
    QCOMPARE(printers.made.last()->outputFiles(), files);
    const QString first = PdfTools::Text(files.first());
    QVERIFY(first.contains(QStringLiteral("Week 2")));
    for (const QString& file : files) {
        // All copies come from the same report, so the page count of the first document serves for
        // each file, and the text has to be identical too.
        QCOMPARE(PdfTools::Pages(file), printers.made.last()->documentPages().first());
        QCOMPARE(PdfTools::Text(file), first);
    }
}

void TstFReports::doubleClickPrintsAndWeekIsKept() {
    ScriptedPrompts p;
    Fixture fx;
    ReportState reports;
    FReports window(fx.pool, reports, fx.weekPtr(kWeek2));
    window.show();
    QVERIFY(ChooseWeek(window, fx.week(kWeek3).WeekName()));
    QCOMPARE(window.form().Week()->WeekId(), kWeek3);
    QVERIFY(fx.week(kWeek3).m_TeamStandingsList.count() > 0);  // loaded for its reports
    auto* comments = UiTest::Find<QPlainTextEdit>(&window, QStringLiteral("txtComments"));
    SelectReport(window, 2);
    UiTest::Type(comments, QStringLiteral("Playoff pool sign-up closes Friday."));
    UiTest::Screenshot(&window, QStringLiteral("reports"));
    comments->clear();
    // Of the 300 characters typed, 255 are kept. The form's comment and the text box are both
    // checked, so the box itself is cut and not just the value handed on.
    UiTest::Type(comments, QString(300, QLatin1Char('x')));
    QCOMPARE(window.form().Comment().size(), 255);
    QCOMPARE(
        UiTest::Find<QPlainTextEdit>(&window, QStringLiteral("txtComments"))->toPlainText().size(),
        255);

    auto* list = UiTest::Find<QListWidget>(&window, QStringLiteral("lstReports"));
    // The rectangle is in the coordinates of the list's viewport, so the mouse events go to the
    // viewport and not to the list.
    const QRect item = list->visualItemRect(list->item(4));  // "Touched Base"
    p.expectPrinter(std::nullopt);                           // cancelled: nothing printed
    // A single click comes first, as it does with a real double click, and moves the selection
    // from row 2 to row 4. The double click then starts the printing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    VERIFY_PROMPTS(p);
    QCOMPARE(window.form().ReportIndex(), 4);

    // Closing gives the week the window was left on.
    UiTest::Click(UiTest::Find<QPushButton>(&window, QStringLiteral("btnCancel")));
    QVERIFY(window.isHidden());
    // The week can still be read after closing, as the window is only hidden. The choice of week 3
    // has outlasted the cancelled printing.
    QCOMPARE(window.form().Week()->WeekId(), kWeek3);
}

void TstFReports::entriesShowTheWindowsModally() {
    ScriptedPrompts p;
    Fixture fx;
    // The reports window: the week it is left on goes back to the pick sheet.
    QString caption;
    // ShowReports returns only when its window is closed, so what happens inside the window is
    // queued first and runs from the window's own event loop.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<FReports*>(QApplication::activeModalWidget());
        if (!window)
            return;
        caption = window->windowTitle();
        // The result is not checked here, since a failed choice shows up below as a wrong week id.
        ChooseWeek(*window, fx.week(kWeek3).WeekName());
        UiTest::Click(UiTest::Find<QPushButton>(window, QStringLiteral("btnCancel")));
    });
    const std::shared_ptr<CWeek> week = ShowReports(nullptr, fx.pool, fx.weekPtr(kWeek2));
    QCOMPARE(caption, QStringLiteral("GAV Reports"));
    QVERIFY(week);
    QCOMPARE(week->WeekId(), kWeek3);

    // The ranking, standings and winner windows: shown modally, closed by their buttons.
    const auto closeWith = [](const QString& button, QString* title) {
        // The button name and the pointer are captured by value, because closeWith has already
        // returned when the timer fires and a reference to its parameters would no longer be
        // valid. The caption behind the pointer belongs to the test and lives on.
        QTimer::singleShot(0, [button, title] {
            QWidget* window = QApplication::activeModalWidget();
            if (!window)
                return;
            *title = window->windowTitle();
            UiTest::Click(UiTest::Find<QPushButton>(window, button));
        });
    };
    // The same caption variable serves all the windows. Each title differs from the one before, so
    // a window that did not appear would leave the old title and fail the next check.
    closeWith(QStringLiteral("cmdCancel"), &caption);
    ShowRank(nullptr, fx.pool, fx.week(kWeek2));
    QCOMPARE(caption, QStringLiteral("Weekly Rankings"));
    closeWith(QStringLiteral("cmdCancel"), &caption);
    ShowYearRank(nullptr, fx.pool, fx.week(kWeek2));
    QCOMPARE(caption, QStringLiteral("Year Ranking"));
    // The standings and winner windows are closed with cmdOK, while the two ranking windows have
    // cmdCancel.
    closeWith(QStringLiteral("cmdOK"), &caption);
    ShowStandings(nullptr, fx.pool, fx.week(kWeek2));
    QCOMPARE(caption, QStringLiteral("NFL Standings - Week 2"));
    closeWith(QStringLiteral("cmdOK"), &caption);
    ShowYearWinner(nullptr, fx.pool);
    QCOMPARE(caption, QStringLiteral("Yearly Winner"));
    VERIFY_PROMPTS(p);
}

void TstFReports::f1OpensTheReportsPage() {
    ScriptedPrompts p;
    Fixture fx;
    ReportState reports;
    FReports window(fx.pool, reports, fx.weekPtr(kWeek2));
    window.show();
    QApplication::setActiveWindow(&window);
    // In Qt a window's shortcuts work only while it is active, and activation may take a moment,
    // so the test waits for it before pressing the key.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F1);
    // The help window is looked up as a child of the reports window, and the pointer is null if F1
    // opened none. The key click has returned by now, so the help does not block the window it
    // belongs to.
    auto* help = window.findChild<FHelp*>();
    QVERIFY(help);
    QCOMPARE(help->PageTitle(), QStringLiteral("Reports"));
    VERIFY_PROMPTS(p);
}

QTEST_MAIN(TstFReports)
#include "tst_freports.moc"
