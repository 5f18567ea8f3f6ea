// The Qt printer writes real PDF files: pages, copies, orientation and texts are checked in the
// files themselves (page objects, pdfinfo, pdftotext).

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "base/GavError.h"
#include "base/OutputFile.h"
#include "reports/QtPrinter.h"
#include "reports/ReportOutput.h"
#include "support/SmallDisk.h"

namespace {

// The pages of a PDF counted by its page objects ("/Type /Page", not "/Type /Pages").
int PageObjects(const QString& path) {
    // An unreadable file gives -1, which matches no page count, so a comparison fails instead of
    // passing for a file of zero pages.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The lookahead refuses a letter after "/Page": "/Type /Page" and "/Type/Page/Parent" count,
    // while "/Type /Pages", a node of the page tree, does not.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![A-Za-z])"));
    return static_cast<int>(QString::fromLatin1(f.readAll()).count(page));
}

// A tool that is not installed, does not finish within 60 seconds or exits with an error gives an
// empty string. PdfInfo turns that into an empty field and PdfPages into an empty list, so the
// failure shows in the comparisons of the tests.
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

bool HaveTools() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// A field of pdfinfo's report, e.g. "Pages" or "Page size".
QString PdfInfo(const QString& path, const QString& field) {
    const QString out = RunTool(QStringLiteral("pdfinfo"), {path});
    // The field name goes into the pattern as it stands, so it has to be free of pattern
    // characters. With the multiline option ^ and $ hold at line ends too: "Pages" gives "3" from
    // the line "Pages:   3"; an absent field gives an empty string.
    const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(field),
                                QRegularExpression::MultilineOption);
    return re.match(out).captured(1).trimmed();
}

// The text of each page of a PDF.
QStringList PdfPages(const QString& path) {
    // pdftotext writes to standard output for "-" and ends each page with a form feed, character
    // 12. Two pages therefore split into three pieces, the last one empty, and that piece is taken
    // off below.
    QStringList pages =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")})
            .split(QChar(12));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

Prompts::PrintSetup PdfSetup(const QString& path, int copies = 1, bool landscape = false) {
    Prompts::PrintSetup s;
    s.outputFile = path;
    s.copies = copies;
    s.landscape = landscape;
    return s;
}

// Prints `rows` rows under a title, once per copy, as a list report does (the title again on
// each new page unless titleOnEveryPage is false). Gives the pages each copy started.
int PrintRows(ReportOutput& out, int rows, int copies, bool titleOnEveryPage = true) {
    // The count starts again at 1 for each copy, so the result is that of the last copy; as the
    // copies print the same rows, it stands for each of them.
    int pages = 0;
    for (int copy = 1; copy <= copies; ++copy) {
        pages = 1;
        out.PrintCentredTitle(QStringLiteral("Title"));
        for (int i = 1; i <= rows; ++i) {
            out.printer().printLine(QStringLiteral("row %1").arg(i));
            if (out.CheckPageBreak()) {
                ++pages;
                if (titleOnEveryPage)
                    out.PrintCentredTitle(QStringLiteral("Title"));
            }
        }
        // A current Y of 0 means that nothing stands on the page yet. This happens when the last
        // row broke the page and no title followed: one full page gives pages = 2 here, which goes
        // back to 1.
        if (out.printer().currentY() == 0)
            --pages;  // the empty last page is not printed
        out.EndReport(nullptr);
    }
    return pages;
}

}  // namespace

class TestQtPrinter : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void metrics();
    void pages_data();
    void pages();
    void copiesAreDocuments();
    void landscape();
    void commentBlock();
    void unwritableFile();
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
    void controlCharactersNotPrinted();

  private:
    // One folder serves the whole run and goes with the object, so the test functions use
    // different file names in it.
    QTemporaryDir m_dir;
};

void TestQtPrinter::initTestCase() {
    QVERIFY(m_dir.isValid());
    // A skip in initTestCase skips the test functions of the whole class, so they can rely on the
    // tools without asking again.
    if (!HaveTools())
        QSKIP("pdfinfo and pdftotext (poppler-utils) are needed");
}

void TestQtPrinter::metrics() {
    QtPrinter printer(PdfSetup(m_dir.filePath(QStringLiteral("metrics.pdf"))));
    QVERIFY(printer.isPdf());
    QVERIFY(!printer.fonts().isEmpty());
    ReportState state;
    ReportOutput out(printer, state);
    QVERIFY(out.FindPrinterFont(printer.fonts().first()));
    QVERIFY(!out.FindPrinterFont(QStringLiteral("No Such Font Anywhere")));

    // A page of paper: between 7 and 9 inches wide, 9.5 and 12 high (A4 or Letter, margins off).
    QVERIFY2(printer.scaleWidth() > 7 * 1440 && printer.scaleWidth() < 9 * 1440,
             qPrintable(QString::number(printer.scaleWidth())));
    QVERIFY2(printer.scaleHeight() > 9.5 * 1440 && printer.scaleHeight() < 12 * 1440,
             qPrintable(QString::number(printer.scaleHeight())));

    // Extents in twips: a 10 point line is a little over 200 twips; sizes and texts scale.
    printer.setFontSize(10);
    QCOMPARE(printer.fontSize(), 10.0);
    const double h10 = printer.textHeight(QStringLiteral("X"));
    QVERIFY2(h10 > 200 && h10 < 320, qPrintable(QString::number(h10)));
    const double w = printer.textWidth(QStringLiteral("Tampa Bay Buccaneers"));
    QVERIFY(w > 1000 && w < 3000);
    QVERIFY(qAbs(printer.textWidth(QStringLiteral("XXXX")) -
                 2 * printer.textWidth(QStringLiteral("XX"))) < 1);
    printer.setFontSize(20);
    // Line heights need not double exactly. With h10 = 240 the tolerance is 0.05 * 240 + 5 = 17,
    // so a height between 463 and 497 passes at 20 points.
    QVERIFY(qAbs(printer.textHeight(QStringLiteral("X")) - 2 * h10) < 0.05 * h10 + 5);
    QVERIFY(printer.textWidth(QStringLiteral("Tampa Bay Buccaneers")) > 1.8 * w);

    // Printing moves the current position past the text; ending a line goes to the next one.
    printer.setFontSize(10);
    printer.moveTo(500, 1000);
    printer.printText(QStringLiteral("Name:"));
    QCOMPARE(printer.currentX(), 500 + printer.textWidth(QStringLiteral("Name:")));
    QCOMPARE(printer.currentY(), 1000.0);
    printer.endLine();
    // endLine goes back to the left edge, 0, and not to the 500 that moveTo set; it goes down by
    // the height of a line in the current font.
    QCOMPARE(printer.currentX(), 0.0);
    QCOMPARE(printer.currentY(), 1000 + printer.textHeight(QStringLiteral("X")));
    // The arguments are left, top, width and height. The position ends at the far corner: 300 +
    // 480 = 780 across and 2000 + 400 = 2400 down.
    printer.box(300, 2000, 480, 400);
    QCOMPARE(printer.currentX(), 780.0);
    QCOMPARE(printer.currentY(), 2400.0);
    printer.endDoc();
    QCOMPARE(printer.documentPages(), QList<int>{1});
}

void TestQtPrinter::pages_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("titleOnEveryPage");
    QTest::addColumn<int>("minPages");
    QTest::newRow("one page") << 3 << true << 1;
    QTest::newRow("several pages") << 160 << true << 3;
    QTest::newRow("sheet without a title on the next page") << 160 << false << 3;
}

void TestQtPrinter::pages() {
    QFETCH(int, rows);
    QFETCH(bool, titleOnEveryPage);
    QFETCH(int, minPages);
    const QString path =
        m_dir.filePath(QStringLiteral("pages-%1.pdf").arg(QTest::currentDataTag()));
    QtPrinter printer(PdfSetup(path));
    ReportState state;
    ReportOutput out(printer, state);
    out.SetupPrinter();
    printer.setFontSize(10);
    const int pages = PrintRows(out, rows, 1, titleOnEveryPage);
    QVERIFY2(pages >= minPages, qPrintable(QString::number(pages)));
    QCOMPARE(printer.outputFiles(), QStringList{path});
    QCOMPARE(PageObjects(path), pages);
    QCOMPARE(PdfInfo(path, QStringLiteral("Pages")), QString::number(pages));

    // Every page carries its footer; the rows go on from page to page, none lost.
    const QStringList texts = PdfPages(path);
    QCOMPARE(texts.size(), pages);
    QString all;
    for (const QString& t : texts) {
        QCOMPARE(t.count(QStringLiteral("GAV 96")), 1);
        all += t;
    }
    // The word boundaries keep "row 1" from being found in "row 10" or "row 160".
    for (int i = 1; i <= rows; ++i)
        QVERIFY2(all.contains(QRegularExpression(QStringLiteral("\\brow %1\\b").arg(i))),
                 qPrintable(QStringLiteral("row %1 missing").arg(i)));
    QCOMPARE(all.count(QStringLiteral("Title")), titleOnEveryPage ? pages : 1);
}

void TestQtPrinter::copiesAreDocuments() {
    const QString path = m_dir.filePath(QStringLiteral("copies.pdf"));
    QtPrinter printer(PdfSetup(path, 3));
    QCOMPARE(printer.copies(), 3);
    ReportState state;
    ReportOutput out(printer, state);
    printer.setFontSize(10);
    const int pages = PrintRows(out, 100, printer.copies());
    QVERIFY(pages >= 2);
    const QStringList expected{path, m_dir.filePath(QStringLiteral("copies-2.pdf")),
                               m_dir.filePath(QStringLiteral("copies-3.pdf"))};
    QCOMPARE(printer.outputFiles(), expected);
    QCOMPARE(printer.documentPages(), (QList<int>{pages, pages, pages}));
    for (const QString& file : expected) {
        QCOMPARE(PageObjects(file), pages);
        QCOMPARE(PdfInfo(file, QStringLiteral("Pages")), QString::number(pages));
    }

    // The last row breaking the page: no empty page in any copy.
    const QString exact = m_dir.filePath(QStringLiteral("exact.pdf"));
    QtPrinter second(PdfSetup(exact, 2));
    ReportOutput out2(second, state);
    second.setFontSize(10);
    // The loop finds out how many rows fill one page in this font: it stops with the row that
    // makes CheckPageBreak start a new page. The same number printed through PrintRows, without a
    // title on the new page, must then give one page too.
    int rows = 0;
    out2.PrintCentredTitle(QStringLiteral("Title"));
    do {
        second.printLine(QStringLiteral("row %1").arg(++rows));
    } while (!out2.CheckPageBreak());
    out2.EndReport(nullptr);
    QCOMPARE(PrintRows(out2, rows, 1, false), 1);
    QCOMPARE(second.documentPages(), (QList<int>{1, 1}));
    QCOMPARE(PdfInfo(exact, QStringLiteral("Pages")), QStringLiteral("1"));
    QCOMPARE(PdfInfo(m_dir.filePath(QStringLiteral("exact-2.pdf")), QStringLiteral("Pages")),
             QStringLiteral("1"));
}

void TestQtPrinter::landscape() {
    const QString path = m_dir.filePath(QStringLiteral("landscape.pdf"));
    QtPrinter printer(PdfSetup(path));
    // Taken before the turn, because scaleWidth and scaleHeight follow the orientation: the height
    // afterwards must equal this width.
    const double uprightWidth = printer.scaleWidth();
    QVERIFY(!printer.landscape());
    QVERIFY(printer.setLandscape(true));
    QVERIFY(printer.landscape());
    QVERIFY(printer.scaleWidth() > printer.scaleHeight());
    QVERIFY(qAbs(printer.scaleHeight() - uprightWidth) < 1);
    ReportState state;
    ReportOutput out(printer, state);
    out.PrintCentredTitle(QStringLiteral("All Picks Report - Week 3"));
    out.EndReport(nullptr);
    // Picks the two numbers out of a size such as "842 x 595 pts"; the first is the width, and 842
    // > 595 means landscape.
    const QRegularExpression size(QStringLiteral("([\\d.]+) x ([\\d.]+) pts"));
    const QRegularExpressionMatch m = size.match(PdfInfo(path, QStringLiteral("Page size")));
    QVERIFY(m.hasMatch());
    QVERIFY(m.captured(1).toDouble() > m.captured(2).toDouble());

    // The dialog's orientation is taken from the start.
    QtPrinter turned(PdfSetup(m_dir.filePath(QStringLiteral("turned.pdf")), 1, true));
    QVERIFY(turned.landscape());
}

void TestQtPrinter::commentBlock() {
    const QString path = m_dir.filePath(QStringLiteral("comment.pdf"));
    QtPrinter printer(PdfSetup(path));
    ReportState state;
    // Narrow letters, so that a line of 80 fits the page in any font.
    state.reportComment = QString(80, QLatin1Char('i')) + QString(80, QLatin1Char('l')) +
                          QStringLiteral("PayUpByFriday");
    ReportOutput out(printer, state);
    printer.setFontSize(10);
    out.PrintCentredTitle(QStringLiteral("Touched Base Report for Week 3"));
    out.EndReport(nullptr);
    const QStringList pages = PdfPages(path);
    QCOMPARE(pages.size(), 1);
    QStringList lines = pages[0].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& l : lines)
        l = l.trimmed();
    // The comment block stands above the footer, in its lines of 80.
    const qsizetype footer = lines.indexOf(QStringLiteral("GAV 96"));
    // indexOf gives -1 when no line is exactly the footer, so this check also catches a missing
    // footer. The comment has 80 + 80 + 13 = 173 characters and so takes three lines, the last one
    // short.
    QVERIFY(footer >= 3);
    QCOMPARE(lines.mid(footer - 3, 3),
             (QStringList{QString(80, QLatin1Char('i')), QString(80, QLatin1Char('l')),
                          QStringLiteral("PayUpByFriday")}));
}

void TestQtPrinter::unwritableFile() {
    const QString path = m_dir.filePath(QStringLiteral("no/such/folder/report.pdf"));
    QtPrinter printer(PdfSetup(path));
    // The constructor stands outside the try: it must accept the path, and the first text printed
    // is what has to raise the error.
    try {
        printer.printText(QStringLiteral("row"));
        QFAIL("printing into a missing folder succeeded");
    } catch (const GavError& e) {
        QCOMPARE(e.number(), Err::FileAccess);
        QVERIFY2(e.description().contains(path), qPrintable(e.description()));
    }
    QVERIFY(printer.outputFiles().isEmpty());
}

void TestQtPrinter::fullDiskKeepsOldFile_data() {
    QTest::addColumn<bool>("realDisk");  // a full tmpfs; otherwise a write failure injected
    QTest::newRow("injected failure") << false;
    QTest::newRow("full file system") << true;
}

void TestQtPrinter::fullDiskKeepsOldFile() {
    QFETCH(bool, realDisk);
    SmallDisk disk(256);
    if (realDisk && !disk.isMounted())
        QSKIP("a small file system cannot be mounted here (needs root)");
    const QString path = realDisk ? disk.filePath(QStringLiteral("report.pdf"))
                                  : m_dir.filePath(QStringLiteral("full.pdf"));
    {
        // The block closes the old report before the disk is filled, so its bytes are in the file
        // when the printer starts.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("%PDF-1.4 the old report");
    }
    if (realDisk)
        QVERIFY(disk.fill());
    else
        OutputFile::FailWritesAfter(100);
    // The write limit is static and would outlast this test. The guard takes it off however the
    // function is left, also when a failed check returns early.
    const auto off = qScopeGuard([] { OutputFile::FailWritesAfter(-1); });
    QtPrinter printer(PdfSetup(path));
    // This line stands outside the try, so it must succeed although the disk is full; the error
    // has to come from endDoc.
    printer.printLine(QStringLiteral("a report that does not fit"));
    try {
        printer.endDoc();
        QFAIL("a full disk was reported as success");
    } catch (const GavError& e) {
        QCOMPARE(e.number(), Err::FileAccess);
        QVERIFY2(e.description().contains(QStringLiteral("No space left on device")),
                 qPrintable(e.description()));
    }
    QVERIFY(printer.outputFiles().isEmpty());
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("%PDF-1.4 the old report"));
    // Looks for files with ".gav-" in their names next to the report, hidden ones included, since
    // a failed write must leave nothing behind.
    const QStringList left =
        QDir(QFileInfo(path).absolutePath())
            .entryList({QStringLiteral("*.gav-*")}, QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList());
}

void TestQtPrinter::controlCharactersNotPrinted() {
    const QString path = m_dir.filePath(QStringLiteral("controls.pdf"));
    QtPrinter printer(PdfSetup(path));
    printer.printLine(QStringLiteral("Ann\r\nTOTAL WINNER\x1b[2J\u202Eevil"));
    printer.endDoc();
    const QStringList pages = PdfPages(path);
    QCOMPARE(pages.size(), 1);
    QVERIFY2(pages[0].contains(QStringLiteral("Ann??TOTAL WINNER?[2J?evil")), qPrintable(pages[0]));
}

QTEST_MAIN(TestQtPrinter)
#include "tst_qtprinter.moc"
