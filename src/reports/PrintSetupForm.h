#pragma once

#include <QString>
#include <QStringList>

#include "base/Prompts.h"

// The print dialog without its widgets: the printer (one of the system's printers, or a PDF
// file for a user without a printer), "Print to file" (the report's text file), the number of
// copies and the orientation.
class CPrintSetupForm {
  public:
    static inline const QString kPdfEntry = QStringLiteral("PDF file");
    static constexpr int kMaxCopies = 99;

    // printers: the system's printer names; defaultPrinter the one to start on (empty or unknown:
    // the first printer, or the PDF file when there is none). initial gives copies, orientation
    // and a PDF file to start on (a PDF file selects the PDF entry); documentName is the
    // report's name, from which a PDF file name is proposed in folder.
    CPrintSetupForm(const QStringList& printers, const QString& defaultPrinter,
                    const Prompts::PrintSetup& initial, const QString& folder);

    // The printer list: the printers, then kPdfEntry.
    const QStringList& PrinterEntries() const { return m_entries; }
    int PrinterIndex() const { return m_index; }
    void SelectPrinter(int index);
    bool PdfChosen() const { return m_index == m_entries.size() - 1; }

    bool PrintToFile() const { return m_printToFile; }
    void SetPrintToFile(bool on) { m_printToFile = on; }
    // A text file holds one copy; a PDF file name only matters for the PDF entry.
    bool CopiesEnabled() const { return !m_printToFile; }
    bool PdfFileEnabled() const { return PdfChosen() && !m_printToFile; }
    // The system's own printer settings apply to a real printer only.
    bool PropertiesEnabled() const { return !PdfChosen() && !m_printToFile; }

    int Copies() const { return m_copies; }
    void SetCopies(int copies);
    // A report that always prints in landscape (PrintSetup::landscapeOnly) shows landscape and
    // offers no choice.
    bool Landscape() const { return m_landscapeOnly || m_landscape; }
    void SetLandscape(bool on) { m_landscape = on; }
    bool OrientationEnabled() const { return !m_landscapeOnly; }
    bool LandscapeOnly() const { return m_landscapeOnly; }
    // The paper sizes offered, then the printer's own paper (the empty entry, shown first).
    static const QStringList& PaperSizes();
    const QString& PaperSize() const { return m_paperSize; }
    void SetPaperSize(const QString& paper);
    const QString& PdfFile() const { return m_pdfFile; }
    // ".pdf" is added to a name without it; a name without a folder goes into the proposed
    // folder.
    void SetPdfFile(const QString& file);

    // Takes what the system's printer dialog chose (printer, copies, orientation, a PDF file).
    void Apply(const Prompts::PrintSetup& setup);

    // Why OK cannot close the dialog yet (no PDF file name), or empty.
    QString Refusal() const;
    // The choice: a printer by name, or the PDF file, or "Print to file" (one copy).
    Prompts::PrintSetup Result() const;

  private:
    QStringList m_entries;
    int m_index = 0;
    bool m_printToFile = false;
    int m_copies = 1;
    bool m_landscape = false;
    bool m_landscapeOnly = false;
    QString m_paperSize;
    QString m_pdfFile;
    QString m_documentName;
    QString m_folder;
};
