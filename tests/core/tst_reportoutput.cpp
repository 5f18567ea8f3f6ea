// The report output layer: the text-file writer, the shared procedures of the printed reports on
// the recording printer, the report file dialog and the print command's dispatch.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <limits>

#include "base/GavError.h"
#include "model/CWeek.h"
#include "reports/RecordingPrinter.h"
#include "reports/ReportOutput.h"
#include "reports/TextReport.h"
#include "support/ScriptedPrompts.h"

using Script = std::function<void(TextReport&)>;
// Both types are cells of the data tables below. QTest stores a cell by its meta-type, so
// addColumn and QFETCH need these declarations.
Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(ReportKind)

namespace {

using Call = RecordingPrinter::Call;

// Blanks before a column: text expected to start at column n, counted from 1, has n - 1 of them in
// front.
QByteArray Spaces(int n) {
    return QByteArray(n, ' ');
}

const QByteArray kCrLf = "\r\n";

// The exact bytes of a text report's foot: five line ends, "GAV 96", then a form feed on a line of
// its own. The argument counts blanks, not the column, so a footer at column 37 is Footer(36).
QByteArray Footer(int leadingSpaces) {
    return kCrLf.repeated(5) + Spaces(leadingSpaces) + "GAV 96\r\n\f\r\n";
}

// A file that cannot be opened gives a marker instead of empty bytes, so a failed comparison tells
// a missing file from an empty one.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

// WriteOnly truncates what was there, and the QFile destructor flushes and closes, so the bytes
// are on disk when the helper returns. It returns void because QVERIFY leaves the function with a
// plain return.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The recording printer set up for a report in Times New Roman 10 point: characters 120 twips
// wide, lines 240 twips high, page 11520 x 15120 twips.
struct PrinterFixture {
    // The order of these members matters: out is built from printer and state, and members are
    // constructed in the order they are declared.
    RecordingPrinter printer;
    ReportState state;
    ReportOutput out{printer, state};
    PrinterFixture() {
        // The choice comes first because it puts the font name and size into state, and
        // SetupPrinter then sets the printer's font and the space width. Neither step shows up in
        // calls(), so a test starts with an empty recording.
        out.ChooseReportFont();
        out.SetupPrinter();
    }
    // Matches the whole text, not a part of it, and keeps the calls in the order they were
    // printed.
    QList<Call> textsWith(const QString& text) const {
        QList<Call> found;
        for (const Call& c : printer.calls())
            if (c.kind == Call::Kind::Text && c.text == text)
                found << c;
        return found;
    }
};

// One line per call with its place, font and style. Comparing the result with a single expected
// line therefore also proves that nothing else was recorded.
QString Describe(const QList<Call>& calls) {
    QStringList lines;
    for (const Call& c : calls)
        lines << c.toString();
    return lines.join(QLatin1Char('\n'));
}

// A report procedure that prints `rows` rows under a title, once per copy, breaking pages as the
// reports do; the list reports print their title again on every new page, the sheets do not.
void PrintRows(ReportOutput& out, int rows, int copies, bool titleOnEveryPage = true) {
    // The procedure repeats the copies itself. Each pass ends with EndReport, which closes the
    // document, so three copies become three documents with pages counted from 1.
    for (int copy = 1; copy <= copies; ++copy) {
        out.PrintCentredTitle(QStringLiteral("Title"));
        for (int i = 1; i <= rows; ++i) {
            // The check follows every row, the last one included, so a report can reach EndReport
            // standing on a page that was just started. With the title repeated that page has
            // content; without it the page is empty, and EndReport has to tell the two apart.
            out.printer().printLine(QStringLiteral("row %1").arg(i));
            if (out.CheckPageBreak() && titleOnEveryPage)
                out.PrintCentredTitle(QStringLiteral("Title"));
        }
        // A null file means the report goes to the printer.
        out.EndReport(nullptr);
    }
}

}  // namespace

// Qt Test runs the private slots in the order declared and feeds each X_data table to the slot X,
// so the paired names must stay in step. The class has no fields: each test builds its own
// printer, state, prompts and folder, and none depends on what an earlier one left behind.
class TestReportOutput : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void reportFileName_data();
    void reportFileName();

    void printNumber_data();
    void printNumber();
    void textColumns_data();
    void textColumns();
    void textFileWrittenWhole();
    void textFileFailures();
    void controlCharactersNotWritten_data();
    void controlCharactersNotWritten();

    void findPrinterFont_data();
    void findPrinterFont();
    void checkPageBreak();
    void centredTitleAndFooter();
    void printComments_data();
    void printComments();
    void endReport();
    void endReportTextFile();

    void openReportFile();
    void runReportCopiesAndFonts();
    void runReportOrientationShown_data();
    void runReportOrientationShown();
    void runReportToTextFile();
    void runReportCancelledAndFailed();
    void runReportAsksBeforeReplacing();
};

// ---- file names ---------------------------------------------------------------------------

void TestReportOutput::reportFileName_data() {
    QTest::addColumn<ReportKind>("kind");
    QTest::addColumn<int>("weekId");
    QTest::addColumn<QString>("expected");
    // Week ids 1 to 4 are the preseason weeks P1 to P4, and the regular weeks follow: id 7 is week
    // 03, id 5 is week 01 and id 21 is week 17.
    QTest::newRow("all picks, week 3") << ReportKind::AllPicks << 7 << "ALLPIX03.TXT";
    QTest::newRow("all picks, preseason 2") << ReportKind::AllPicks << 2 << "ALLPIXP2.TXT";
    QTest::newRow("blank sheet, week 1") << ReportKind::BlankSheet << 5 << "BSHEET01.TXT";
    QTest::newRow("player's sheet, week 17") << ReportKind::PlayersSheet << 21 << "PSHEET17.TXT";
    QTest::newRow("correction, preseason 4") << ReportKind::CorrectionSheet << 4 << "CSHEETP4.TXT";
    QTest::newRow("touched base, preseason 1") << ReportKind::TouchedBase << 1 << "TBASEP1.TXT";
    QTest::newRow("ranking, week 3") << ReportKind::Ranking << 7 << "RANK03.TXT";
    // A value outside the list of reports gives an empty name, not a stem with a week number.
    QTest::newRow("no such report") << static_cast<ReportKind>(6) << 7 << "";
}

// The week part comes from CWeek itself and not from the table, so these rows also hold the
// numbering of the weeks to the file names.
void TestReportOutput::reportFileName() {
    QFETCH(ReportKind, kind);
    QFETCH(int, weekId);
    QFETCH(QString, expected);
    CWeek week;
    week.WeekId(static_cast<qint16>(weekId));
    QCOMPARE(ReportFileName(kind, week.WeekAbbrev()), expected);
}

// ---- text files ---------------------------------------------------------------------------

void TestReportOutput::printNumber_data() {
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("expected");
    // A number takes a blank or a minus sign in front and one blank behind, so 12.5 fills six
    // columns and -3 fills three. Reports put numbers into columns and rely on these widths.
    QTest::newRow("positive fraction") << PrintNumber(12.5) << " 12.5 ";
    QTest::newRow("negative whole") << PrintNumber(-3.0) << "-3 ";
    QTest::newRow("zero") << PrintNumber(0.0) << " 0 ";
    QTest::newRow("large whole") << PrintNumber(1234567.0) << " 1234567 ";
    // In double precision the sum is 0.30000000000000004. The printed digits must be rounded far
    // enough to hide that tail.
    QTest::newRow("double sum") << PrintNumber(0.1 + 0.2) << " 0.3 ";
    // Widened to double, 3.3f is about 3.29999995. A float needs its own, shorter precision to
    // come out as 3.3.
    QTest::newRow("single precision") << PrintNumber(3.3f) << " 3.3 ";
    QTest::newRow("single negative") << PrintNumber(-7.5f) << "-7.5 ";
    QTest::newRow("integer") << PrintNumber(-7) << "-7 ";
    QTest::newRow("16-bit") << PrintNumber(qint16(255)) << " 255 ";
    QTest::newRow("whole zero") << PrintNumber(0) << " 0 ";
    // The size of the lowest value, 32768, does not fit in 16 bits, so this row catches digits
    // made by negating the number in its own type.
    QTest::newRow("16-bit lowest") << PrintNumber(qint16(-32768)) << "-32768 ";
    // The same edge for 64 bits, where no wider standard integer type is there to help. All 19
    // digits must appear, which a detour through double would lose.
    QTest::newRow("64-bit lowest")
        << PrintNumber(std::numeric_limits<qint64>::min()) << "-9223372036854775808 ";
}

void TestReportOutput::printNumber() {
    QFETCH(QString, printed);
    QFETCH(QString, expected);
    QCOMPARE(printed, expected);
}

// Each row pairs a script, which makes the calls on a fresh report, with the exact bytes expected.
// Columns count from 1, so text at column 5 has four blanks before it.
void TestReportOutput::textColumns_data() {
    QTest::addColumn<Script>("script");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("tab pads to the column")
        << Script([](TextReport& t) { t.writeAt(5, "Rating"), t.endLine(); })
        << QByteArray(Spaces(4) + "Rating\r\n");
    // Four characters leave the next column at 5, so a tab to 5 is already there and must not be
    // taken for one that lies behind.
    QTest::newRow("tab to the current column adds nothing")
        << Script([](TextReport& t) { t.write("abcd"), t.tab(5), t.writeLine("X"); })
        << QByteArray("abcdX\r\n");
    // After six characters the next column is 7. Column 3 cannot be reached on this line, so the
    // line is ended and two blanks lead to column 3 of the next one.
    QTest::newRow("tab behind the line starts a new one")
        << Script([](TextReport& t) { t.write("abcdef"), t.tab(3), t.writeLine("X"); })
        << QByteArray("abcdef\r\n" + Spaces(2) + "X\r\n");
    // The first tab becomes column 1 of an empty line and adds nothing. After "A" the next column
    // is 2, so the second tab, also turned into 1, lies behind and starts a new line.
    QTest::newRow("column below 1 counts as 1")
        << Script([](TextReport& t) { t.tab(0), t.write("A"), t.tab(-5), t.writeLine("B"); })
        << QByteArray("A\r\nB\r\n");
    QTest::newRow("empty lines") << Script([](TextReport& t) {
        t.endLine(), t.writeLine(), t.writeLine("x");
    }) << QByteArray("\r\n\r\nx\r\n");
    // The number's own leading blank falls on column 76, so its digits start at 77, just as those
    // of a negative spread do after its minus sign.
    QTest::newRow("spread after a plus sign") << Script([](TextReport& t) {
        t.writeAt(75, "+");
        t.writeNumberAt(76, 12.5f);
        t.endLine();
    }) << QByteArray(Spaces(74) + "+ 12.5 \r\n");
    QTest::newRow("negative spread")
        << Script([](TextReport& t) { t.writeNumberAt(76, -3.5f), t.endLine(); })
        << QByteArray(Spaces(75) + "-3.5 \r\n");
    // The name is cut to 20 characters, and four blanks lead to column 25. The bars end at column
    // 28, so 74 blanks reach 103. There " 42 " fills 103 to 106, and three more blanks reach 110.
    QTest::newRow("all picks row: numbers keep their blanks")
        << Script([](TextReport& t) {
               t.write(QStringLiteral("Bartholomew Q. Finch Jr").left(20));
               t.writeAt(25, "|x |");
               t.writeNumberAt(103, 42);
               t.writeNumberAt(110, 1);
               t.endLine();
           })
        << QByteArray("Bartholomew Q. Finch" + Spaces(4) + "|x |" + Spaces(74) + " 42 " +
                      Spaces(3) + " 1 \r\n");
    // With its two blanks the number takes eight columns, 5 to 12, so the next free one is 13.
    // Column 10 is behind it and moves to a new line; nothing is overwritten or cut.
    QTest::newRow("number ending past the next column") << Script([](TextReport& t) {
        t.writeNumberAt(5, 123456);
        t.writeAt(10, "x");
        t.endLine();
    }) << QByteArray(Spaces(4) + " 123456 \r\n" + Spaces(9) + "x\r\n");
    // The accented letter is two bytes in the file but one column. The name ends at column 6, so
    // three blanks lead to column 10; counting bytes would give only two.
    QTest::newRow("UTF-8 text, columns count characters") << Script([](TextReport& t) {
        t.write(QStringLiteral("M\u00fcller"));
        t.writeAt(10, "X");
        t.endLine();
    }) << QByteArray("M\xc3\xbcller" + Spaces(3) + "X\r\n");
    // writeAsciiAt takes raw bytes with their length, here 4, and must move the column on as the
    // other writes do: the bars end at column 6 and the name at column 15. Mixing the three kinds
    // of write shows a count that has drifted.
    QTest::newRow("program-made bytes count their columns") << Script([](TextReport& t) {
        t.writeAsciiAt(3, "|x |", 4);
        t.writeAt(10, QStringLiteral("M\u00fcller"));
        t.writeNumberAt(20, -7);
        t.endLine();
    }) << QByteArray(Spaces(2) + "|x |" + Spaces(3) + "M\xc3\xbcller" + Spaces(4) + "-7 \r\n");
    // The expected rows are built beside the script from the same counter. With room for only 10
    // reserved, the report has to grow many times, and each row holds a two-byte letter, so lost
    // or doubled bytes would show.
    QByteArray rows;
    for (int i = 0; i < 3000; ++i)
        rows += "row " + QByteArray::number(i) + " \xc3\xa9\r\n";
    QTest::newRow("a report grows past the room made for it") << Script([](TextReport& t) {
        t.reserve(10);
        for (int i = 0; i < 3000; ++i)
            t.writeLine(QStringLiteral("row %1 \u00e9").arg(i));
    }) << rows;
    // The title has 18 characters, and (80 - 18) / 2 = 31 is the column it starts in, which leaves
    // 30 blanks in front.
    QTest::newRow("title centred in 80 columns")
        << Script([](TextReport& t) { t.writeCentred("GAV Sheet - Week 1", 80); })
        << QByteArray(Spaces(30) + "GAV Sheet - Week 1\r\n");
    QTest::newRow("centring rounds half up to even")  // (120 - 21) / 2 = 49.5 -> 50
        << Script([](TextReport& t) { t.writeCentred("Rank Report - Week 10", 120); })
        << QByteArray(Spaces(49) + "Rank Report - Week 10\r\n");
    QTest::newRow("centring rounds half down to even")  // (120 - 23) / 2 = 48.5 -> 48
        << Script([](TextReport& t) { t.writeCentred("Rank Report - Preseason", 120); })
        << QByteArray(Spaces(47) + "Rank Report - Preseason\r\n");
    // The sum gives (80 - 90) / 2 = -5, which counts as column 1. The title is printed in full and
    // may run past the width.
    QTest::newRow("title wider than the report starts at column 1")
        << Script([](TextReport& t) { t.writeCentred(QString(90, 'T'), 80); })
        << QByteArray(QByteArray(90, 'T') + "\r\n");
    QTest::newRow("footer, 80 columns")  // round(74 / 2) = 37
        << Script([](TextReport& t) { t.writeFooter(80); }) << Footer(36);
    QTest::newRow("footer, 120 columns")  // round(114 / 2) = 57
        << Script([](TextReport& t) { t.writeFooter(120); }) << Footer(56);
    // The open line is ended first; only then do the footer's five line ends follow, so the total
    // does not run into the foot. Called without a width, the footer is centred in 80 columns.
    QTest::newRow("footer after an unfinished line")
        << Script([](TextReport& t) { t.write("Monday Night Total"), t.writeFooter(); })
        << QByteArray("Monday Night Total\r\n" + Footer(36));
    // The overload with a file writes into the report at the given width. The printer is here only
    // because ReportOutput cannot be built without one.
    QTest::newRow("closing footer through PrintFooter") << Script([](TextReport& t) {
        RecordingPrinter printer;
        ReportState state;
        t.writeLine("row");
        ReportOutput(printer, state).PrintFooter(t, 120);
    }) << QByteArray("row\r\n" + Footer(56));
}

// The report is never opened: writing only collects bytes in memory, and data() shows them without
// a file on disk.
void TestReportOutput::textColumns() {
    QFETCH(Script, script);
    QFETCH(QByteArray, expected);
    TextReport report;
    script(report);
    QCOMPARE(report.data(), expected);
}

void TestReportOutput::textFileWrittenWhole() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("RANK03.TXT"));
    // The file already there lets the test tell apart a report that is replaced on close from one
    // that is overwritten or emptied on open.
    WriteFile(path, "an older, longer report that must disappear completely\r\n");

    {
        TextReport report;
        report.open(path);
        QCOMPARE(report.fileName(), path);
        report.writeCentred(QStringLiteral("Title"), 80);
        // Nothing reaches the file before close: the old report is still there.
        QVERIFY(ReadFile(path).startsWith("an older"));
        // The footer belongs in the report before close, because close puts the collected bytes
        // into the file.
        report.writeFooter(80);
        report.close();
        QCOMPARE(ReadFile(path), report.data());
        // Five characters in 80 columns give 37.5, which rounds to the even column 38, hence 37
        // blanks.
        QCOMPARE(ReadFile(path), QByteArray(Spaces(37) + "Title\r\n" + Footer(36)));
        report.close();  // a second close changes nothing
    }
    // Read again after the block, because the destructor of a closed report must leave its file as
    // it is.
    QCOMPARE(ReadFile(path), QByteArray(Spaces(37) + "Title\r\n" + Footer(36)));

    // A report abandoned half-way (an error in the report) leaves no file and no trace.
    const QString fresh = dir.filePath(QStringLiteral("ALLPIX03.TXT"));
    {
        // The block ends without a close, so the destructor has to throw the collected text away.
        // An exception that leaves a report procedure takes the same path.
        TextReport report;
        report.open(fresh);
        report.writeLine(QStringLiteral("half a report"));
    }
    QVERIFY(!QFile::exists(fresh));
    // Checking the name alone would miss a leftover under some other name, so the whole folder is
    // listed: the earlier report must be its only file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("RANK03.TXT")});

    // The same for a report that replaces an existing file: the old one stays intact.
    {
        TextReport report;
        report.open(path);
        report.writeLine(QStringLiteral("half a report"));
    }
    QCOMPARE(ReadFile(path), QByteArray(Spaces(37) + "Title\r\n" + Footer(36)));
}

void TestReportOutput::textFileFailures() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // A folder that does not exist: the open fails at once, naming the file.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/RANK03.TXT"));
    TextReport report;
    // QFAIL returns from the test at once, so an open that does not throw is reported here and
    // cannot pass unnoticed.
    try {
        report.open(missing);
        QFAIL("open of a file in a missing folder succeeded");
    } catch (const GavError& e) {
        QCOMPARE(e.number(), Err::FileAccess);
        QVERIFY2(e.description().contains(missing), qPrintable(e.description()));
    }

    // The folder disappears while the report is written: close reports the failure.
    const QString sub = dir.filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(sub));
    const QString path = sub + QStringLiteral("/TBASE03.TXT");
    TextReport late;
    late.open(path);
    late.writeFooter(80);
    // The folder goes after open has succeeded and the footer has been written, so the error can
    // come only from the close.
    QVERIFY(QDir(sub).removeRecursively());
    try {
        late.close();
        QFAIL("close into a removed folder reported success");
    } catch (const GavError& e) {
        QCOMPARE(e.number(), Err::FileAccess);
        // The message must carry the full path, as it is all the user has to tell which report was
        // lost.
        QVERIFY2(e.description().contains(path), qPrintable(e.description()));
    }
    QVERIFY(!QFile::exists(path));
}

// ---- printer procedures -------------------------------------------------------------------

void TestReportOutput::controlCharactersNotWritten_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");

    // Each unwanted character becomes one question mark, so CR LF gives two. The name keeps its
    // length and the columns after it stay where they were.
    QTest::newRow("CR LF forging a line")
        << QStringLiteral("Ann\r\nTOTAL WINNER") << QStringLiteral("Ann??TOTAL WINNER");
    QTest::newRow("escape sequence") << QStringLiteral("Bob\x1b[2J") << QStringLiteral("Bob?[2J");
    QTest::newRow("tab and NUL") << QString(QStringLiteral("C\tD") + QChar(0) + u'E')
                                 << QStringLiteral("C?D?E");
    // U+0085 lies above the blank, so a test for codes below 0x20 alone would let it through.
    QTest::newRow("C1 control") << QStringLiteral("F\u0085G") << QStringLiteral("F?G");
    // This is a format character, not a control character: it takes no space, but reverses the
    // order in which the following text is shown. It needs a rule of its own.
    QTest::newRow("right-to-left override")
        << QStringLiteral("\u202Enmuloc") << QStringLiteral("?nmuloc");
    QTest::newRow("isolate and marks")
        << QStringLiteral("\u2066x\u2069\u200E\u200F") << QStringLiteral("?x???");
    // Letters beyond ASCII are not touched, so the rule must not simply replace whatever is
    // outside ASCII.
    QTest::newRow("plain accents stay")
        << QStringLiteral("Ren\u00e9e M\u00fcller") << QStringLiteral("Ren\u00e9e M\u00fcller");
}

// The name goes through the same path as in a report, with a number and the footer after it, so
// the check covers the bytes of a whole file.
void TestReportOutput::controlCharactersNotWritten() {
    QFETCH(QString, name);
    QFETCH(QString, written);
    TextReport file;
    file.writeAt(3, name);
    file.writeNumberAt(30, 7);
    file.writeFooter(80);
    const QByteArray bytes = file.data();
    // Compares the replaced name right after the two blanks of column 3. This also catches a CR LF
    // pair from the name, which the removal below would take away along with the real line ends.
    QVERIFY(bytes.startsWith("  " + written.toUtf8()));
    // The footer's form feed is the only control character besides the line ends.
    QByteArray rest = bytes;
    // Only whole CR LF pairs are removed, so a lone CR or LF stays in and fails the loop.
    rest.replace("\r\n", "").replace("\f", "");
    // The cast matters where char is signed: the bytes of an accented letter are 0x80 or more and
    // would otherwise compare as negative.
    for (const char c : std::as_const(rest))
        QVERIFY2(static_cast<unsigned char>(c) >= 0x20, qPrintable(QString::fromUtf8(bytes)));
    QVERIFY(bytes.endsWith("\f\r\n"));
}

// The chosen name and the font printed in differ when no candidate is found: the choice is empty
// and the printer stays with its own font. The recording printer makes characters 12 twips wide
// per point, hence 120 at 10 point and 144 at 12 point.
void TestReportOutput::findPrinterFont_data() {
    QTest::addColumn<QStringList>("fonts");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("printedIn");
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("spaceWidth");
    const QString own = QStringLiteral("Courier New");  // the printer's own font, 12 point
    // The printer lists Times New Roman last and it still wins, so the order of preference
    // decides, not the order of the list.
    QTest::newRow("Times New Roman first")
        << QStringList{"Arial", "Modern", "Times New Roman"} << "Times New Roman"
        << "Times New Roman" << 10.0 << 120;
    QTest::newRow("Arial without Times New Roman") << QStringList{"Courier New", "Arial"} << "Arial"
                                                   << "Arial" << 10.0 << 120;
    QTest::newRow("Modern as the last choice") << QStringList{"Courier New", "Modern"} << "Modern"
                                               << "Modern" << 10.0 << 120;
    // Lower case and a trailing blank both keep a name from matching, so the choice stays empty.
    QTest::newRow("names are compared exactly")
        << QStringList{"arial", "times new roman", "Times New Roman "} << "" << own << 12.0 << 144;
    QTest::newRow("none of the three") << QStringList{"Courier New"} << "" << own << 12.0 << 144;
    QTest::newRow("no fonts at all") << QStringList{} << "" << own << 12.0 << 144;
}

void TestReportOutput::findPrinterFont() {
    QFETCH(QStringList, fonts);
    QFETCH(QString, chosen);
    QFETCH(QString, printedIn);
    QFETCH(double, size);
    QFETCH(int, spaceWidth);
    RecordingPrinter::Options options;
    options.fonts = fonts;
    RecordingPrinter printer(options);
    ReportState state;
    // Values from an earlier report are put in to show that the choice overwrites both, even when
    // it finds nothing: the name becomes empty and the size 10.
    state.reportFontName = QStringLiteral("left over from the last report");
    state.reportFontSize = 14;
    ReportOutput out(printer, state);

    QCOMPARE(out.ChooseReportFont(), !chosen.isEmpty());
    QCOMPARE(state.reportFontName, chosen);
    // The state holds 10 in every row. Without a chosen font the printer nevertheless stays at its
    // own 12 point, as the checks after SetupPrinter show.
    QCOMPARE(state.reportFontSize, 10);
    out.SetupPrinter();
    QCOMPARE(printer.fontName(), printedIn);
    QCOMPARE(printer.fontSize(), size);
    QCOMPARE(state.spaceWidth, spaceWidth);
}

void TestReportOutput::checkPageBreak() {
    PrinterFixture f;
    // The break line is ScaleHeight - 3 lines: 15120 - 3 x 240 = 14400.
    f.printer.moveTo(300, 14399);
    // One twip above the break line the check returns false, records nothing and leaves the page
    // alone.
    QVERIFY(!f.out.CheckPageBreak());
    QCOMPARE(f.printer.page(), 1);
    QVERIFY(f.printer.calls().isEmpty());

    // The break line itself already counts as full: 14400 breaks where 14399 did not.
    f.printer.setCurrentY(14400);
    QVERIFY(f.out.CheckPageBreak());
    QCOMPARE(f.printer.page(), 2);
    QCOMPARE(f.printer.currentY(), 0.0);
    QCOMPARE(f.printer.currentX(), 0.0);
    const QList<Call> calls = f.printer.calls();
    QCOMPARE(calls.size(), 2);
    // The footer of the full page: 8 point lines are 192 twips, so after the empty line it
    // stands at 15120 - 2 x 192 + 192; "GAV 96" is 6 x 96 twips wide.
    QCOMPARE(calls[0].toString(),
             QStringLiteral("text d1 p1 (5472,14928) \"GAV 96\" Times New Roman 8 bi"));
    // The footer has to be printed before the new page starts, or it would land on page 2.
    QCOMPARE(calls[1].kind, Call::Kind::NewPage);
    // The report goes on in its own font.
    QCOMPARE(f.printer.fontSize(), 10.0);
    QVERIFY(!f.printer.bold());
    QVERIFY(!f.printer.italic());

    // A row well below the break line (a larger font breaks earlier).
    f.printer.setFontSize(16);  // 384-twip lines: break at 15120 - 1152 = 13968
    f.printer.setCurrentY(13968);
    QVERIFY(f.out.CheckPageBreak());
    QCOMPARE(f.printer.page(), 3);
    // The size in force before the break comes back, here 16, and not the report's 10 from the
    // state.
    QCOMPARE(f.printer.fontSize(), 16.0);
}

void TestReportOutput::centredTitleAndFooter() {
    PrinterFixture f;
    // The starting x of 700 must not matter, because the title is centred on the page and not from
    // where the printer stands.
    f.printer.moveTo(700, 480);
    f.out.PrintCentredTitle(QStringLiteral("Rank Report - Week 3"));
    // An empty line (y 480 -> 720), then the bold title centred: 5760 - 20 x 120 / 2.
    QCOMPARE(Describe(f.printer.calls()),
             QStringLiteral("text d1 p1 (4560,720) \"Rank Report - Week 3\" Times New Roman 10 b"));
    QCOMPARE(f.printer.currentY(), 960.0);
    QCOMPARE(f.printer.currentX(), 0.0);
    // Bold is for the title alone; the rows that follow would otherwise be printed bold.
    QVERIFY(!f.printer.bold());

    // The footer is printed at the foot of the page wherever the report stands, and leaves the
    // report's size with bold and italic off.
    f.printer.clearCalls();
    f.printer.setFontSize(12);
    // Bold is on before the footer and must be off after it, so that style is reset and not
    // restored. Underline is neither set nor cleared: it marks the footer, as the "u" shows, and
    // is still on afterwards.
    f.printer.setBold(true);
    f.printer.setUnderline(true);
    f.printer.moveTo(2000, 3000);
    f.out.PrintFooter();
    QCOMPARE(Describe(f.printer.calls()),
             QStringLiteral("text d1 p1 (5472,14928) \"GAV 96\" Times New Roman 8 biu"));
    QCOMPARE(f.printer.fontSize(), 12.0);
    QVERIFY(!f.printer.bold());
    QVERIFY(!f.printer.italic());
    QVERIFY(f.printer.underline());
}

// The comment is cut into lines of 80 characters and set against the foot of the page. The block
// ends at 15120 - 864 = 14256, so three lines start at 14256 - 3 x 288 = 13392. If the report
// already stands at that line or below, the block moves to a new page and starts 864 twips from
// its top.
void TestReportOutput::printComments_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<double>("startY");
    QTest::addColumn<int>("page");
    QTest::addColumn<QList<double>>("ys");
    QTest::addColumn<QList<int>>("lengths");
    // 12 point: lines of 288 twips; the block ends 3 lines (864 twips) above the page bottom.
    QTest::newRow("200 characters, room on the page")
        << 200 << 2400.0 << 1 << QList<double>{13392, 13680, 13968} << QList<int>{80, 80, 40};
    // The block's first line is the limit: 13391 still fits, while 13392 in the next row moves the
    // block to page 2.
    QTest::newRow("200 characters, y just above the block")
        << 200 << 13391.0 << 1 << QList<double>{13392, 13680, 13968} << QList<int>{80, 80, 40};
    QTest::newRow("200 characters, page filled to the block")
        << 200 << 13392.0 << 2 << QList<double>{864, 1152, 1440} << QList<int>{80, 80, 40};
    QTest::newRow("255 characters: four lines")
        << 255 << 0.0 << 1 << QList<double>{13104, 13392, 13680, 13968}
        << QList<int>{80, 80, 80, 15};
    // An exact multiple of 80 must not add an empty line: one line at 13968, against two lines for
    // 81 characters.
    QTest::newRow("exactly 80 characters")
        << 80 << 240.0 << 1 << QList<double>{13968} << QList<int>{80};
    QTest::newRow("81 characters, page full")
        << 81 << 14500.0 << 2 << QList<double>{864, 1152} << QList<int>{80, 1};
}

void TestReportOutput::printComments() {
    QFETCH(int, length);
    QFETCH(double, startY);
    QFETCH(int, page);
    QFETCH(QList<double>, ys);
    QFETCH(QList<int>, lengths);
    PrinterFixture f;
    QString comment;
    // The letter changes every 80 characters, so a line that is lost, repeated or out of order
    // shows when the pieces are joined again.
    for (int i = 0; i < length; ++i)
        comment += QChar(u'a' + (i / 80));
    f.state.reportComment = comment;
    // The block must start at the left edge although the printer stands at x 3000.
    f.printer.moveTo(3000, startY);
    f.out.PrintComments();

    QList<Call> lines;
    for (const Call& c : f.printer.calls())
        if (c.kind == Call::Kind::Text && c.text != QStringLiteral("GAV 96"))
            lines << c;
    // The counts are compared first, since a mismatch ends the test here and the loop below can
    // index ys and lengths without running past them.
    QCOMPARE(lines.size(), ys.size());
    QString joined;
    for (int i = 0; i < lines.size(); ++i) {
        QCOMPARE(lines[i].page, page);
        QCOMPARE(lines[i].x, 0.0);
        QCOMPARE(lines[i].y, ys[i]);
        QCOMPARE(lines[i].fontSize, 12.0);
        QCOMPARE(lines[i].text.size(), lengths[i]);
        joined += lines[i].text;
    }
    QCOMPARE(joined, comment);
    // On a new page the full one got its footer first; otherwise no footer yet.
    const QList<Call> footers = f.textsWith(QStringLiteral("GAV 96"));
    QCOMPARE(footers.size(), page == 2 ? 1 : 0);
    if (page == 2)
        QCOMPARE(footers[0].page, 1);
    // The block is printed in 12 point, and the report's own size must be back afterwards.
    QCOMPARE(f.printer.fontSize(), 10.0);
}

void TestReportOutput::endReport() {
    {
        // The last row started a new page: that empty page gets neither comment nor footer and
        // is not printed.
        PrinterFixture f;
        f.state.reportComment = QStringLiteral("Pay up by Friday");
        // The row stands right on the break line, so the check after it starts page 2 with nothing
        // on it.
        f.printer.setCurrentY(14400);
        f.printer.printText(QStringLiteral("last row"));
        QVERIFY(f.out.CheckPageBreak());
        f.out.EndReport(nullptr);
        QCOMPARE(f.printer.documentCount(), 1);
        QCOMPARE(f.printer.pageCount(1), 1);
        QCOMPARE(f.printer.texts(1, 2), QStringList());
        // The comment is missing as well, as it would have been the only thing on the dropped
        // page. The one footer comes from the page break.
        QCOMPARE(f.printer.texts(1), (QStringList{"last row", "GAV 96"}));
        QCOMPARE(f.printer.calls().last().kind, Call::Kind::EndDoc);
        QCOMPARE(f.printer.page(), 1);  // the next document starts afresh
    }
    {
        // A page with rows: the comment block, then the footer, then the end of the document.
        PrinterFixture f;
        f.state.reportComment = QStringLiteral("Pay up by Friday");
        f.printer.printLine(QStringLiteral("row"));
        f.out.EndReport(nullptr);
        QCOMPARE(f.printer.texts(1), (QStringList{"row", "Pay up by Friday", "GAV 96"}));
        // A one-line comment starts at 13968: three lines of 288 twips are kept free below it, and
        // the line itself takes the fourth.
        QCOMPARE(f.printer.textCalls(1)[1].y, 15120.0 - 4 * 288);
        QCOMPARE(f.printer.pageCount(1), 1);
        QCOMPARE(f.printer.calls().last().kind, Call::Kind::EndDoc);
    }
    {
        // Without a comment only the footer.
        PrinterFixture f;
        f.printer.printLine(QStringLiteral("row"));
        f.out.EndReport(nullptr);
        QCOMPARE(f.printer.texts(1), (QStringList{"row", "GAV 96"}));
    }
    {
        // Three copies are three documents, each with its own pages and footers. 62 rows under a
        // two-line title fill page 1 to the break line (14400) at row 58.
        PrinterFixture f;
        // The title leaves y at 480 and each row adds 240, so after row 58 it is 480 + 58 x 240 =
        // 14400 and the page breaks. Rows 59 to 62 follow under a second title.
        PrintRows(f.out, 62, 3);
        QCOMPARE(f.printer.documentCount(), 3);
        for (int doc = 1; doc <= 3; ++doc) {
            QCOMPARE(f.printer.pageCount(doc), 2);
            const QStringList page1 = f.printer.texts(doc, 1);
            QCOMPARE(page1.first(), QStringLiteral("Title"));
            // The footer is the last text of the page, so the last row is the one before it.
            QCOMPARE(page1.at(page1.size() - 2), QStringLiteral("row 58"));
            QCOMPARE(page1.last(), QStringLiteral("GAV 96"));
            QCOMPARE(f.printer.texts(doc, 2),
                     (QStringList{"Title", "row 59", "row 60", "row 61", "row 62", "GAV 96"}));
        }
        // 58 rows: the last row breaks the page. With the title printed again the new page
        // holds it and gets a footer; without, each copy is one page.
        PrinterFixture g;
        PrintRows(g.out, 58, 2);
        QCOMPARE(g.printer.documentCount(), 2);
        QCOMPARE(g.printer.pageCount(2), 2);
        QCOMPARE(g.printer.texts(2, 2), (QStringList{"Title", "GAV 96"}));
        PrinterFixture h;
        // Without the title page 2 stays empty, so EndReport drops it. The page break had already
        // printed the footer of page 1, which is why that page still ends with one.
        PrintRows(h.out, 58, 2, false);
        QCOMPARE(h.printer.documentCount(), 2);
        QCOMPARE(h.printer.pageCount(1), 1);
        QCOMPARE(h.printer.pageCount(2), 1);
        QCOMPARE(h.printer.texts(2, 2), QStringList());
        QCOMPARE(h.printer.texts(2, 1).last(), QStringLiteral("GAV 96"));
    }
}

void TestReportOutput::endReportTextFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ALLPIX03.TXT"));
    PrinterFixture f;
    f.state.reportComment = QStringLiteral("never in a text file");
    TextReport file;
    file.open(path);
    file.writeLine(QStringLiteral("row"));
    // With a file, EndReport writes the footer in the given width and closes the report: the bytes
    // can be read from disk while the report object still exists.
    f.out.EndReport(&file, 120);
    QCOMPARE(ReadFile(path), QByteArray("row\r\n" + Footer(56)));
    // The printer gets nothing at all, not even an end of document, and the comment in the state
    // is left out of the file.
    QVERIFY(f.printer.calls().isEmpty());
}

// ---- dialogs and dispatch -----------------------------------------------------------------

void TestReportOutput::openReportFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ScriptedPrompts p;

    p.expectFile(std::nullopt);  // cancelled: quietly no file
    QVERIFY(!ReportOutput::OpenReportFile(ReportKind::Ranking, QStringLiteral("03")));
    // The name made from report and week is what the dialog proposes, and the prompts record it as
    // the title.
    QCOMPARE(p.records().last().title, QStringLiteral("RANK03.TXT"));

    p.expectFile(QString());  // an empty name: no file
    QVERIFY(!ReportOutput::OpenReportFile(ReportKind::TouchedBase, QStringLiteral("P1")));
    QCOMPARE(p.records().last().title, QStringLiteral("TBASEP1.TXT"));

    const QString bad = dir.filePath(QStringLiteral("missing/CSHEET01.TXT"));
    p.expectFile(bad);
    // The dialog's answer cannot be opened. OpenReportFile catches the error, shows it and returns
    // no file, so its caller need only test for null.
    p.expect(QStringLiteral("Error 75 occurred for reason: Cannot write the report file"));
    QVERIFY(!ReportOutput::OpenReportFile(ReportKind::CorrectionSheet, QStringLiteral("01")));
    QCOMPARE(p.records().last().icon, Prompts::Icon::Critical);

    const QString good = dir.filePath(QStringLiteral("my picks.txt"));
    p.expectFile(good);
    std::unique_ptr<TextReport> file =
        ReportOutput::OpenReportFile(ReportKind::AllPicks, QStringLiteral("03"));
    QVERIFY(file);
    // The name the user picks is taken as it is and not replaced by the proposed ALLPIX03.TXT.
    QCOMPARE(file->fileName(), good);
    VERIFY_PROMPTS(p);
}

namespace {

// A printer factory over recording printers that remembers what it was asked for.
struct Printers {
    RecordingPrinter::Options options;
    // Every request is noted, including one that fails, while made holds only the printers that
    // were returned. The two lists match index by index only as long as no call has failed.
    QList<Prompts::PrintSetup> asked;
    QList<std::shared_ptr<RecordingPrinter>> made;
    int failAt = 0;  // throw a printer error at this call (1-based); 0: never
    // The returned function keeps a pointer to this object, which must therefore outlive every
    // RunReport it is passed to. The printers stay shared in made, so a test can read their
    // recordings after the run.
    PrinterFactory factory() {
        return [this](const Prompts::PrintSetup& s) -> std::shared_ptr<ReportPrinter> {
            asked << s;
            if (asked.size() == failAt)
                throw GavError(Err::PrinterError, QStringLiteral("There is no printer \"X\"."));
            auto printer = std::make_shared<RecordingPrinter>(options);
            made << printer;
            return printer;
        };
    }
};

// What the report procedure was called with.
struct Run {
    int calls = 0;
    bool toFile = false;
    int copies = 0;
    QString fontName;
};

// Without an output file the report goes to the printer. A name ending in .pdf in any case, such
// as report.PDF, still counts as printing, while RANK03.TXT sets printToFile.
Prompts::PrintSetup Setup(int copies, const QString& outputFile = {}) {
    Prompts::PrintSetup s;
    s.printerName = QStringLiteral("Office Laser");
    s.copies = copies;
    s.outputFile = outputFile;
    // Print to file: the dialog names a text file rather than a PDF.
    s.printToFile =
        !outputFile.isEmpty() && !outputFile.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
    return s;
}

}  // namespace

void TestReportOutput::runReportOrientationShown_data() {
    QTest::addColumn<ReportKind>("kind");
    QTest::addColumn<bool>("landscapeOnly");
    QTest::newRow("All Picks") << ReportKind::AllPicks << true;
    QTest::newRow("Ranking") << ReportKind::Ranking << true;
    QTest::newRow("Blank Sheet") << ReportKind::BlankSheet << false;
    QTest::newRow("Touched Base") << ReportKind::TouchedBase << false;
}

// The print dialog opens on the orientation the report prints in: landscape, with no choice,
// for the reports that always print so.
void TestReportOutput::runReportOrientationShown() {
    QFETCH(ReportKind, kind);
    QFETCH(bool, landscapeOnly);
    ScriptedPrompts p;
    Printers printers;
    ReportState state;
    // Cancelling is enough here, because the test looks only at the values the dialog was opened
    // with.
    p.expectPrinter(std::nullopt);
    RunReport(kind, QStringLiteral("03"), state, printers.factory(),
              [](ReportOutput&, TextReport*, int) { QFAIL("a cancelled dialog prints nothing"); });
    VERIFY_PROMPTS(p);
    QCOMPARE(p.printInitial().landscapeOnly, landscapeOnly);
    // A report that allows landscape only must also open with it selected; the others open in
    // portrait with the choice left open.
    QCOMPARE(p.printInitial().landscape, landscapeOnly);
}

void TestReportOutput::runReportCopiesAndFonts() {
    ScriptedPrompts p;
    Printers printers;
    // Times New Roman is missing, so the lookup has to settle for Arial, and the stale size of 16
    // must become 10.
    printers.options.fonts = {QStringLiteral("Courier New"), QStringLiteral("Arial")};
    ReportState state;
    state.reportFontSize = 16;
    Run run;
    p.expectPrinter(Setup(3));
    RunReport(ReportKind::TouchedBase, QStringLiteral("03"), state, printers.factory(),
              [&](ReportOutput& out, TextReport* file, int copies) {
                  ++run.calls;
                  run.toFile = file != nullptr;
                  run.copies = copies;
                  // The font found earlier is only in the state until SetupPrinter puts it on the
                  // printer made for this run, so the procedure calls it before it prints.
                  out.SetupPrinter();
                  run.fontName = out.printer().fontName();
                  PrintRows(out, 3, copies);
              });
    VERIFY_PROMPTS(p);
    QCOMPARE(run.calls, 1);
    QVERIFY(!run.toFile);
    QCOMPARE(run.copies, 3);
    // The font is looked up on the default printer before the dialog, then the chosen printer
    // is made and prints in it.
    QCOMPARE(printers.asked.size(), 2);
    QVERIFY(printers.asked[0].printerName.isEmpty());
    QCOMPARE(printers.asked[1].printerName, QStringLiteral("Office Laser"));
    QCOMPARE(state.reportFontName, QStringLiteral("Arial"));
    QCOMPARE(state.reportFontSize, 10);
    QCOMPARE(run.fontName, QStringLiteral("Arial"));
    QCOMPARE(printers.made[1]->documentCount(), 3);
    // The default printer served only to look up the fonts, so nothing may be printed on it.
    QVERIFY(printers.made[0]->calls().isEmpty());

    // A PDF file is a printer too: the copies stay.
    p.expectPrinter(Setup(2, QStringLiteral("/tmp/report.PDF")));
    RunReport(ReportKind::Ranking, QStringLiteral("03"), state, printers.factory(),
              [&](ReportOutput&, TextReport* file, int copies) {
                  run.toFile = file != nullptr;
                  run.copies = copies;
              });
    VERIFY_PROMPTS(p);
    QVERIFY(!run.toFile);
    QCOMPARE(run.copies, 2);
    QCOMPARE(printers.asked.last().outputFile, QStringLiteral("/tmp/report.PDF"));
}

void TestReportOutput::runReportToTextFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("RANK03.TXT"));
    ScriptedPrompts p;
    Printers printers;
    ReportState state;
    Run run;
    // Stands in for a real report with its two ways out: lines and EndReport with the file, or the
    // usual rows on the printer. It serves both runs below, so the file pointer alone decides
    // which way is taken.
    const ReportProcedure procedure = [&](ReportOutput& out, TextReport* file, int copies) {
        ++run.calls;
        run.toFile = file != nullptr;
        run.copies = copies;
        if (file) {
            file->writeCentred(QStringLiteral("Rank Report - Week 3"), 120);
            out.EndReport(file, 120);
        } else {
            PrintRows(out, 2, copies);
        }
    };

    // Print to file: the file dialog proposes the report's name; one copy is written.
    p.expectPrinter(Setup(4, QStringLiteral("RANK03.TXT")));
    p.expectFile(path);
    RunReport(ReportKind::Ranking, QStringLiteral("03"), state, printers.factory(), procedure);
    VERIFY_PROMPTS(p);
    QCOMPARE(p.records().last().title, QStringLiteral("RANK03.TXT"));
    QVERIFY(run.toFile);
    // Four copies were asked for, but one file can hold only one report, so the count is brought
    // down to 1.
    QCOMPARE(run.copies, 1);
    QCOMPARE(ReadFile(path), QByteArray(Spaces(49) + "Rank Report - Week 3\r\n" + Footer(56)));
    // The text file's name must not reach the printer as its output file, and the printer must
    // stay unused.
    QVERIFY(printers.asked.last().outputFile.isEmpty());
    QVERIFY(printers.made.last()->calls().isEmpty());

    // The file dialog cancelled: the report goes to the printer, one copy.
    p.expectPrinter(Setup(4, QStringLiteral("RANK03.TXT")));
    p.expectFile(std::nullopt);
    RunReport(ReportKind::Ranking, QStringLiteral("03"), state, printers.factory(), procedure);
    VERIFY_PROMPTS(p);
    QVERIFY(!run.toFile);
    // Giving up the file does not bring the four copies back: the count stays at 1, now on the
    // chosen printer.
    QCOMPARE(run.copies, 1);
    QCOMPARE(printers.made.last()->documentCount(), 1);
    QCOMPARE(printers.asked.last().printerName, QStringLiteral("Office Laser"));
}

void TestReportOutput::runReportCancelledAndFailed() {
    ScriptedPrompts p;
    Printers printers;
    ReportState state;
    int calls = 0;
    const ReportProcedure procedure = [&](ReportOutput&, TextReport*, int) { ++calls; };

    // Cancelled print dialog: nothing printed, nothing shown.
    p.expectPrinter(std::nullopt);
    RunReport(ReportKind::AllPicks, QStringLiteral("03"), state, printers.factory(), procedure);
    VERIFY_PROMPTS(p);
    QCOMPARE(calls, 0);

    // The chosen printer cannot be made: its error text is shown, nothing printed.
    printers.failAt = printers.asked.size() + 2;
    p.expectPrinter(Setup(1));
    p.expect(QStringLiteral("There is no printer \"X\"."));
    RunReport(ReportKind::AllPicks, QStringLiteral("03"), state, printers.factory(), procedure);
    VERIFY_PROMPTS(p);
    QCOMPARE(calls, 0);
    QCOMPARE(p.records().last().title, Prompts::kTitle);

    // An unknown report produces nothing and asks nothing.
    RunReport(static_cast<ReportKind>(9), QStringLiteral("03"), state, printers.factory(),
              procedure);
    VERIFY_PROMPTS(p);
    QCOMPARE(calls, 0);
}

void TestReportOutput::runReportAsksBeforeReplacing() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ScriptedPrompts p;
    Printers printers;
    ReportState state;
    int calls = 0;
    const ReportProcedure procedure = [&](ReportOutput&, TextReport*, int) { ++calls; };
    // Each call is one complete print command, from the dialogs to the procedure. The answers it
    // needs must be scripted before it runs.
    const auto run = [&] {
        RunReport(ReportKind::Ranking, QStringLiteral("03"), state, printers.factory(), procedure);
    };
    const QString pdf = dir.filePath(QStringLiteral("rank.pdf"));
    const QString txt = dir.filePath(QStringLiteral("RANK03.TXT"));
    for (const QString& path : {pdf, txt}) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }

    // An existing PDF or text file: No keeps it and prints nothing instead; Yes goes on.
    p.expectPrinter(Setup(1, pdf));
    p.expect(QStringLiteral("rank.pdf already exists."), Prompts::Answer::No);
    run();
    QCOMPARE(calls, 0);
    // The procedure only counts its calls and writes nothing, so the old file still exists and the
    // question comes up a second time.
    p.expectPrinter(Setup(1, pdf));
    p.expect(QStringLiteral("rank.pdf already exists."), Prompts::Answer::Yes);
    run();
    QCOMPARE(calls, 1);
    p.expectPrinter(Setup(1, txt));
    // For a text file the question follows the file dialog, since only then is the final path
    // known.
    p.expectFile(txt);
    p.expect(QStringLiteral("RANK03.TXT already exists."), Prompts::Answer::No);
    run();
    QCOMPARE(calls, 1);
    // A device is refused outright, for a PDF and for a text file.
    const QString devicePdf = dir.filePath(QStringLiteral("device.pdf"));
    // The link looks like an ordinary PDF in the temporary folder, so the check has to follow it
    // to the device behind. It relies on /dev/full, which Linux provides.
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), devicePdf));
    p.expectPrinter(Setup(1, devicePdf));
    p.expect(QStringLiteral("device.pdf cannot be written: it is not a regular file."));
    run();
    // This name does not end in .pdf, so it counts as print to file and passes through the file
    // dialog before it is refused.
    p.expectPrinter(Setup(1, QStringLiteral("/dev/full")));
    p.expectFile(QStringLiteral("/dev/full"));
    p.expect(QStringLiteral("/dev/full cannot be written: it is not a regular file."));
    const int before = calls;
    run();
    QCOMPARE(calls, before);
    VERIFY_PROMPTS(p);
}

// Runs without a GUI application, so the tests need no display; the recording printer and the
// scripted prompts take the place of real devices and dialogs.
QTEST_GUILESS_MAIN(TestReportOutput)
#include "tst_reportoutput.moc"
