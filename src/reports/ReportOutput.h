#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "ReportPrinter.h"
#include "TextReport.h"
#include "base/GavError.h"
#include "base/Outcome.h"
#include "base/Prompts.h"

class GavError;

// The six reports; the numbers are the report indexes (the rows of the Reports window's list).
enum class ReportKind {
    AllPicks = 0,
    BlankSheet = 1,
    PlayersSheet = 2,
    CorrectionSheet = 3,
    TouchedBase = 4,
    Ranking = 5,
};

// The text file proposed for a report: "ALLPIX", "BSHEET", "PSHEET", "CSHEET", "TBASE" or "RANK",
// then the week abbreviation (CWeek::WeekAbbrev) and ".TXT": RANK03.TXT, ALLPIXP2.TXT. Empty for
// a kind outside the six.
QString ReportFileName(ReportKind kind, const QString& weekAbbrev);

// The report state shared by all report procedures. One lives as long as the program: the font
// choice is made again for each report, the comment only by the Reports window, and it stays for
// every later printed report (the ranking windows print it too).
struct ReportState {
    QString reportFontName;    // the report font; empty: the printer's own font
    int reportFontSize = 10;   // points
    int spaceWidth = 0;        // width of a space in the report font, twips (SetupPrinter)
    QList<int> reportColumns;  // paper columns of the All Picks and touched-base reports, twips
    QString reportComment;     // printed at the end of every printed report while not empty
    // Takes the error of a printing step that is skipped while the report goes on (gavctl's
    // handler fails the command); the windows show it.
    OnFault passed = ShowError;
};

// The shared procedures of the printed and text reports, on one printer and one report state.
//
// A report procedure gets a ReportOutput and a TextReport* file: null means the printer
// (printer()), otherwise the report is written to the file in fixed columns. On the printer it
// repeats the whole report, heading to EndReport, once per copy; a file holds one copy.
class ReportOutput {
  public:
    ReportOutput(ReportPrinter& printer, ReportState& state) : m_printer(printer), m_state(state) {}

    ReportPrinter& printer() const { return m_printer; }
    ReportState& state() const { return m_state; }

    // Looks for a font called exactly `fontName` (case matters) in the printer's font list. Found:
    // it becomes reportFontName and the result is true. Not found: reportFontName is left empty.
    bool FindPrinterFont(const QString& fontName);
    // The font choice made before every report: size 10 and the first of "Times New Roman",
    // "Arial" and "Modern" that the printer has (none: reportFontName stays empty). True when
    // one was found.
    bool ChooseReportFont();
    // Puts the printer on the report font and size (when a report font was found) and measures
    // spaceWidth, rounded to a whole number.
    void SetupPrinter();
    // Called after each printed row: when the current y has reached the last three lines of the
    // page (ScaleHeight - 3 x TextHeight("X") or lower) prints the page footer, starts a new page
    // and gives true; the caller then prints its heading again. Otherwise false.
    bool CheckPageBreak();
    // An empty line, then text in bold, centred on the page, and the end of that line. Bold is off
    // afterwards.
    void PrintCentredTitle(const QString& text);
    // The page footer: "GAV 96" bold italic 8 point, centred on the last line of the page. Size,
    // bold and italic are back to size as before, not bold, not italic afterwards.
    void PrintFooter();
    // The closing footer of a text file (see TextReport::writeFooter), `width` columns wide.
    void PrintFooter(TextReport& file, int width = 80);
    // The comment block of a printed report (nothing when reportComment is empty): the comment in
    // lines of 80 characters at 12 point from x = 0, placed so that its last line ends three lines
    // above the bottom of the page. When the page is already filled below that point, the page is
    // ended (with its footer) and the comment goes at the top of a new page, three lines down.
    // A line of 80 wide characters that would run past the page's right edge takes a smaller
    // size instead, the same for every line of the comment.
    void PrintComments();
    // Where the comment block would start on a page (the page's height when there is no
    // comment): a report meant to fit on one page ends above it.
    double CommentTop();
    // Ends a report. Text file: the closing footer for `width` columns, then the file is written
    // (close(); throws GavError when that fails). Printer: on an empty page (current y = 0) only
    // ends the document; otherwise the comment block (when there is a comment), the page footer
    // and the end of the document. Printer errors here are passed over, so the document is
    // always ended.
    void EndReport(TextReport* file, int width = 80);

    // Asks for the report's text file: a save-file dialog proposing ReportFileName(kind,
    // weekAbbrev), filter "(*.TXT)". Gives the opened file, or null when the dialog was cancelled,
    // the name is empty or the file cannot be written (that error is shown). A chosen file that
    // may not be written (the pool file, a device, ...) is refused, and an existing one is
    // replaced only when the user agrees (OutputFile::ConfirmTarget); otherwise the report ends
    // here: GavError 58 (Err::FileExists) is thrown for a file kept, 32755 (cancelled) for a
    // refused one once its message has been shown.
    static std::unique_ptr<TextReport> OpenReportFile(ReportKind kind, const QString& weekAbbrev);

  private:
    ReportPrinter& m_printer;
    ReportState& m_state;
};

// Makes the printer of a print dialog's choice; called with an empty PrintSetup for the system's
// default printer. May throw GavError.
using PrinterFactory = std::function<std::shared_ptr<ReportPrinter>(const Prompts::PrintSetup&)>;

// A report procedure: writes the report to `file`, or to out.printer() `copies` times when file is
// null. It traps and shows its own errors.
using ReportProcedure = std::function<void(ReportOutput& out, TextReport* file, int copies)>;

// The error that ends a report whose file ConfirmTarget refused: Err::FileExists for a file
// the user kept, the quiet cancel otherwise.
GavError KeptOrCancelled(const Outcome& refused);

// True when the print dialog's answer sends the report to a text file ("Print to file").
bool PrintsToTextFile(const Prompts::PrintSetup& setup);

// Produces one report, as the print command of the Reports and ranking windows does:
// 1. report font size 10; the report font is looked up on the default printer (ChooseReportFont);
// 2. the print dialog (prompts().ChoosePrinter), starting on the default printer with one copy;
//    cancelling ends here quietly;
// 3. the chosen printer is made (a PDF file first passes OutputFile::ConfirmTarget: refused or
//    kept, the report ends here); when the answer goes to a text file (PrintsToTextFile),
//    OpenReportFile asks for the file and the report is written once to it; with no file
//    (cancelled, empty name, not writable) the report goes to the printer, one copy;
// 4. the procedure runs with the chosen printer, the file (or null) and the number of copies.
// A kind outside the six produces nothing. An error of these steps is shown as its text alone
// (the cancel error quietly); nothing is thrown. Done once the procedure has run; refused when
// cancelled (Err::Cancelled) or an existing file was kept (Err::FileExists); failed after a
// shown error.
Outcome RunReport(ReportKind kind, const QString& weekAbbrev, ReportState& state,
                  const PrinterFactory& printers, const ReportProcedure& procedure);
