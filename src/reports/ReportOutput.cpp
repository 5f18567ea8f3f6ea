/*
 * Carries a report from the print dialog to its last page and supplies the page steps that report
 * procedures share. RunReport picks the font on the default printer, asks for the printer, opens a
 * text file when one is wanted, and hands a ReportOutput to the procedure. There SetupPrinter
 * applies the font, CheckPageBreak turns full pages, and EndReport closes the document or file.
 * ReportState carries the font, the space width and the comment between these steps. Printer
 * errors in the page steps mostly go to the state's handler, while a GavError that ends the run
 * becomes RunReport's outcome.
 */
#include "ReportOutput.h"

#include <algorithm>

#include "app/ConfirmTarget.h"
#include "base/GavError.h"
#include "base/OutputFile.h"

namespace {

const QString kFooterText = QStringLiteral("GAV 96");
constexpr int kCommentLineLength = 80;
constexpr double kCommentSize = 12;
constexpr double kSmallestCommentSize = 6;

// Cuts at fixed positions, even inside a word: 100 characters give pieces of 80 and 20.
QStringList CommentPieces(const QString& comment) {
    QStringList pieces;
    for (qsizetype i = 0; i < comment.size(); i += kCommentLineLength)
        pieces << comment.mid(i, kCommentLineLength);
    return pieces;
}

// Puts the printer on the comment's size: 12 point, or the largest smaller size at which its
// widest line fits across the page.
void SetCommentSize(ReportPrinter& p, const QStringList& pieces) {
    // With 80 characters of 144 twips at 12 point, a line is 11520 twips wide, which still fits a
    // page of exactly that width. When no size fits, the printer stays at 6 point and the line
    // runs past the edge.
    for (double size = kCommentSize; size >= kSmallestCommentSize; size -= 0.5) {
        p.setFontSize(size);
        double widest = 0;
        for (const QString& piece : pieces)
            widest = std::max(widest, p.textWidth(piece));
        if (widest <= p.scaleWidth())
            return;
    }
}

// Runs one step of EndReport; a printer error there must not keep the document from ending.
template <typename F>
void PassOver(F&& step) {
    try {
        step();
    } catch (const GavError&) {
    }
}

}  // namespace

QString ReportFileName(ReportKind kind, const QString& weekAbbrev) {
    QString prefix;
    switch (kind) {
        case ReportKind::AllPicks:
            prefix = QStringLiteral("ALLPIX");
            break;
        case ReportKind::BlankSheet:
            prefix = QStringLiteral("BSHEET");
            break;
        case ReportKind::PlayersSheet:
            prefix = QStringLiteral("PSHEET");
            break;
        case ReportKind::CorrectionSheet:
            prefix = QStringLiteral("CSHEET");
            break;
        case ReportKind::TouchedBase:
            prefix = QStringLiteral("TBASE");
            break;
        case ReportKind::Ranking:
            prefix = QStringLiteral("RANK");
            break;
        default:
            return {};
    }
    return prefix + weekAbbrev + QStringLiteral(".TXT");
}

bool ReportOutput::FindPrinterFont(const QString& fontName) {
    // Cleared first, so a failed search leaves no font from an earlier report.
    m_state.reportFontName.clear();
    const QStringList fonts = m_printer.fonts();
    for (const QString& font : fonts) {
        if (font == fontName) {
            m_state.reportFontName = font;
            return true;
        }
    }
    return false;
}

bool ReportOutput::ChooseReportFont() {
    m_state.reportFontSize = 10;
    // A search that fails clears the name, so the chain has to stop at the first hit; a further
    // search could wipe it.
    return FindPrinterFont(QStringLiteral("Times New Roman")) ||
           FindPrinterFont(QStringLiteral("Arial")) || FindPrinterFont(QStringLiteral("Modern"));
}

void ReportOutput::SetupPrinter() {
    try {
        if (!m_state.reportFontName.isEmpty()) {
            m_printer.setFontName(m_state.reportFontName);
            m_printer.setFontSize(m_state.reportFontSize);
        }
        m_state.spaceWidth = RoundHalfEven(m_printer.textWidth(QStringLiteral(" ")));
    } catch (const GavError& e) {
        m_state.passed(e);
    }
}

bool ReportOutput::CheckPageBreak() {
    try {
        // Three lines are kept free for the footer. On a page 15120 twips high with 240 twip lines
        // the limit is 15120 - 720 = 14400: at y 14160 the page goes on, at 14400 it breaks.
        if (m_printer.currentY() >=
            m_printer.scaleHeight() - 3 * m_printer.textHeight(QStringLiteral("X"))) {
            PrintFooter();
            m_printer.newPage();
            return true;
        }
    } catch (const GavError& e) {
        m_state.passed(e);
    }
    return false;
}

void ReportOutput::PrintCentredTitle(const QString& text) {
    try {
        m_printer.printLine();
        // Bold goes on before the measuring, as bold text can be wider. On a page 11520 wide, text
        // 576 wide starts at 5760 - 288 = 5472.
        m_printer.setBold(true);
        m_printer.setCurrentX(m_printer.scaleWidth() / 2 - m_printer.textWidth(text) / 2);
        m_printer.printLine(text);
        m_printer.setBold(false);
    } catch (const GavError& e) {
        m_state.passed(e);
    }
}

void ReportOutput::PrintFooter() {
    const double size = m_printer.fontSize();
    try {
        m_printer.setBold(true);
        m_printer.setItalic(true);
        m_printer.setFontSize(8);
        // Measured after the change to 8 point: with 192 twip lines on a 15120 twip page y becomes
        // 14736, and the empty line of PrintCentredTitle moves the text to 14928, the last line.
        m_printer.setCurrentY(m_printer.scaleHeight() -
                              2 * m_printer.textHeight(QStringLiteral("X")));
        PrintCentredTitle(kFooterText);
    } catch (const GavError& e) {
        m_state.passed(e);
    }
    // Outside the try, so a footer that failed halfway does not leave its style on the rows that
    // follow.
    m_printer.setFontSize(size);
    m_printer.setItalic(false);
    m_printer.setBold(false);
}

void ReportOutput::PrintFooter(TextReport& file, int width) {
    file.writeFooter(width);
}

void ReportOutput::PrintComments() {
    const QString& comment = m_state.reportComment;
    if (comment.isEmpty())
        return;
    const double size = m_printer.fontSize();
    try {
        const QStringList pieces = CommentPieces(comment);
        SetCommentSize(m_printer, pieces);
        const int a = RoundHalfEven(m_printer.textHeight(QStringLiteral("X")));
        // For 100 characters in two pieces with 288 twip lines on a 15120 twip page, top is 15120
        // - 288 x 5 = 13680, and the last piece ends at 14256, three lines above the bottom.
        const double top = m_printer.scaleHeight() - static_cast<double>(a) * (pieces.size() + 3);
        if (m_printer.currentY() >= top) {
            // No room left on this page: end it with its footer and start the comment three
            // lines down a new one. The break is forced because a line height rounded up can
            // leave y just short of CheckPageBreak's limit.
            m_printer.setCurrentY(m_printer.scaleHeight() - 3.0 * a);
            if (!CheckPageBreak()) {
                PrintFooter();
                m_printer.newPage();
            }
            m_printer.setCurrentY(3.0 * a);
        } else {
            m_printer.setCurrentY(top);
        }
        m_printer.setCurrentX(0);
        for (const QString& piece : std::as_const(pieces))
            m_printer.printLine(piece);
    } catch (const GavError& e) {
        m_state.passed(e);
    }
    m_printer.setFontSize(size);
}

double ReportOutput::CommentTop() {
    const QString& comment = m_state.reportComment;
    if (comment.isEmpty())
        return m_printer.scaleHeight();
    const double size = m_printer.fontSize();
    // Sizing and sum must match PrintComments; otherwise a report that ends above this mark could
    // still push its comment to a new page.
    const QStringList pieces = CommentPieces(comment);
    SetCommentSize(m_printer, pieces);
    const int a = RoundHalfEven(m_printer.textHeight(QStringLiteral("X")));
    m_printer.setFontSize(size);
    return m_printer.scaleHeight() - static_cast<double>(a) * (pieces.size() + 3);
}

void ReportOutput::EndReport(TextReport* file, int width) {
    if (file) {
        PrintFooter(*file, width);
        file->close();
        return;
    }
    if (m_printer.currentY() != 0) {
        // PrintComments traps its printing errors itself, but restoring the size or the handler in
        // the state can still throw.
        if (!m_state.reportComment.isEmpty())
            PassOver([&] { PrintComments(); });
        PassOver([&] { PrintFooter(); });
    }
    // A step of its own, so it runs even after a failed comment or footer.
    PassOver([&] { m_printer.endDoc(); });
}

std::unique_ptr<TextReport> ReportOutput::OpenReportFile(ReportKind kind,
                                                         const QString& weekAbbrev) {
    Prompts::FileDialog dialog;
    dialog.fileName = ReportFileName(kind, weekAbbrev);
    dialog.filter = QStringLiteral("(*.TXT)");
    dialog.save = true;
    const std::optional<QString> chosen = prompts().ChooseFile(dialog);
    if (!chosen) {
        ShowErrorMessage(Err::Cancelled);
        return nullptr;
    }
    // Null lets RunReport go on to the printer, whereas the throw below ends the report.
    if (chosen->isEmpty())
        return nullptr;
    // A refused target or a file the user keeps ends the report: nothing is printed instead.
    if (const Outcome confirmed = OutputFile::ConfirmTarget(*chosen); !confirmed)
        throw KeptOrCancelled(confirmed);
    auto file = std::make_unique<TextReport>();
    try {
        file->open(*chosen);
    } catch (const GavError& e) {
        ShowError(e);
        return nullptr;
    }
    return file;
}

// Other causes become the plain cancel, which RunReport returns without a second message.
GavError KeptOrCancelled(const Outcome& refused) {
    return refused.error() == Err::FileExists ? GavError(Err::FileExists, refused.message())
                                              : GavError(Err::Cancelled);
}

bool PrintsToTextFile(const Prompts::PrintSetup& setup) {
    return setup.printToFile;
}

Outcome RunReport(ReportKind kind, const QString& weekAbbrev, ReportState& state,
                  const PrinterFactory& printers, const ReportProcedure& procedure) {
    if (ReportFileName(kind, weekAbbrev).isEmpty() || !procedure)
        return Outcome::Refused(ErrorDescription(Err::InvalidCall), false, Err::InvalidCall);
    try {
        {
            // The block gives up its hold on the default printer before the dialog opens; the font
            // choice lives on in state.
            const std::shared_ptr<ReportPrinter> current = printers(Prompts::PrintSetup());
            ReportOutput(*current, state).ChooseReportFont();
        }
        Prompts::PrintSetup initial;
        initial.documentName = ReportFileName(kind, weekAbbrev).chopped(4);  // without ".TXT"
        // The dialog shows the orientation the report will print in.
        initial.landscapeOnly = kind == ReportKind::AllPicks || kind == ReportKind::Ranking;
        initial.landscape = initial.landscapeOnly;
        const std::optional<Prompts::PrintSetup> setup = prompts().ChoosePrinter(initial);
        if (!setup)
            throw GavError(Err::Cancelled);
        int copies = std::max(1, setup->copies);
        std::unique_ptr<TextReport> file;
        if (PrintsToTextFile(*setup)) {
            file = ReportOutput::OpenReportFile(kind, weekAbbrev);
            // Applies without a file too: a cancelled file dialog leads to one printed copy.
            copies = 1;
        }
        // The chosen printer; a text file's name is not its output.
        Prompts::PrintSetup printerSetup = *setup;
        if (PrintsToTextFile(printerSetup))
            printerSetup.outputFile.clear();
        // A PDF file is checked and asked about as every other file the program writes.
        if (!printerSetup.outputFile.isEmpty()) {
            if (const Outcome confirmed = OutputFile::ConfirmTarget(printerSetup.outputFile);
                !confirmed)
                throw KeptOrCancelled(confirmed);
        }
        // Made for a text file as well, since ReportOutput needs a printer to refer to.
        const std::shared_ptr<ReportPrinter> printer = printers(printerSetup);
        ReportOutput out(*printer, state);
        procedure(out, file.get(), copies);
        return Outcome::Done();
    } catch (const GavError& e) {
        // The cancel and the kept file have been answered by the user; nothing more to say.
        if (e.number() == Err::Cancelled || e.number() == Err::FileExists)
            return Outcome::Refused(e.description(), true, e.number());
        prompts().Message(e.description());
        return Outcome::Failed(e);
    }
}
