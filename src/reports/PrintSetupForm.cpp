/*
 * Keeps the choices of a print dialog as plain state and turns them into a PrintSetup. The
 * constructor fills that state, the setters and Apply change it within the same limits, and Result
 * reads it out once Refusal returns an empty text. The PDF entry has to stay last in m_entries,
 * because PdfChosen, Apply and the constructor find it by that position.
 */
#include "PrintSetupForm.h"

#include <QDir>
#include <algorithm>

CPrintSetupForm::CPrintSetupForm(const QStringList& printers, const QString& defaultPrinter,
                                 const Prompts::PrintSetup& initial, const QString& folder)
    : m_entries(printers),
      m_printToFile(initial.printToFile),
      m_landscape(initial.landscape),
      m_landscapeOnly(initial.landscapeOnly),
      m_documentName(initial.documentName),
      m_folder(folder) {
    m_entries << kPdfEntry;
    SetCopies(initial.copies);
    SetPaperSize(initial.paperSize);
    const QString name =
        initial.documentName.isEmpty() ? QStringLiteral("report") : initial.documentName;
    m_pdfFile = QDir(folder).filePath(name + QStringLiteral(".pdf"));
    const qsizetype chosen =
        printers.indexOf(initial.printerName.isEmpty() ? defaultPrinter : initial.printerName);
    m_index = chosen >= 0 ? static_cast<int>(chosen) : 0;
    if (!initial.outputFile.isEmpty()) {
        m_index = static_cast<int>(m_entries.size()) - 1;
        m_pdfFile = initial.outputFile;
    }
}

const QStringList& CPrintSetupForm::PaperSizes() {
    static const QStringList sizes{QString(), QStringLiteral("Letter"), QStringLiteral("Legal"),
                                   QStringLiteral("A4")};
    return sizes;
}

void CPrintSetupForm::SetPaperSize(const QString& paper) {
    // The comparison is case-sensitive: "A4" is kept, but "a4" falls back to the empty entry, the
    // printer's own paper.
    m_paperSize = PaperSizes().contains(paper) ? paper : QString();
}

void CPrintSetupForm::SelectPrinter(int index) {
    if (index >= 0 && index < m_entries.size())
        m_index = index;
}

void CPrintSetupForm::SetCopies(int copies) {
    m_copies = std::clamp(copies, 1, kMaxCopies);
}

void CPrintSetupForm::SetPdfFile(const QString& file) {
    m_pdfFile = file.trimmed();
    // A blank name must stay empty for Refusal to catch it; with the suffix added it would pass as
    // ".pdf".
    if (m_pdfFile.isEmpty())
        return;
    if (!m_pdfFile.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        m_pdfFile += QStringLiteral(".pdf");
    // With the folder "/out", " week3 " ends as "/out/week3.pdf", while an absolute path keeps its
    // own folder.
    if (QDir::isRelativePath(m_pdfFile) && !m_folder.isEmpty())
        m_pdfFile = QDir(m_folder).filePath(m_pdfFile);
}

void CPrintSetupForm::Apply(const Prompts::PrintSetup& setup) {
    // A PDF file wins over a printer name, and a name that matches no real printer leaves the
    // selection as it was.
    if (!setup.outputFile.isEmpty()) {
        m_index = static_cast<int>(m_entries.size()) - 1;
        SetPdfFile(setup.outputFile);
    } else if (const qsizetype i = m_entries.indexOf(setup.printerName);
               i >= 0 && i < m_entries.size() - 1) {
        m_index = static_cast<int>(i);
    }
    SetCopies(setup.copies);
    m_landscape = setup.landscape;
    if (!setup.paperSize.isEmpty())
        SetPaperSize(setup.paperSize);
}

QString CPrintSetupForm::Refusal() const {
    if (PdfFileEnabled() && m_pdfFile.isEmpty())
        return QStringLiteral("Please enter the name of the PDF file.");
    return {};
}

Prompts::PrintSetup CPrintSetupForm::Result() const {
    Prompts::PrintSetup setup;
    setup.documentName = m_documentName;
    setup.printToFile = m_printToFile;
    // Read through Landscape(), so a landscape-only report stays landscape even after Apply has
    // stored false.
    setup.landscape = Landscape();
    setup.landscapeOnly = m_landscapeOnly;
    setup.paperSize = m_paperSize;
    setup.copies = m_printToFile ? 1 : m_copies;
    if (PdfChosen())
        setup.outputFile = m_printToFile ? QString() : m_pdfFile;
    else
        setup.printerName = m_entries.at(m_index);
    return setup;
}
