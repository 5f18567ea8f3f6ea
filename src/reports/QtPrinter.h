#pragma once

#include <QBuffer>
#include <QFont>
#include <QList>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QStringList>
#include <memory>

#include "ReportPrinter.h"
#include "base/Prompts.h"

// The report printer over QPrinter and QPainter (see ReportPrinter for the rules).
//
// The printer is the one a print dialog chose: PrintSetup::printerName (empty: the system's
// default printer), or, when PrintSetup::outputFile is set, a PDF file of that name. Each
// document is its own print job; in a PDF file the first document goes to the file itself and
// every further one (the next copy of a report) to a file of its own beside it, numbered from 2:
// "report.pdf", "report-2.pdf", "report-3.pdf". A PDF document is made in memory and written
// when it ends, through OutputFile::Write (the pool file and devices are refused; a full disk
// leaves an older file as it was and raises GavError 75). Control characters print as '?'.
//
// The paper is PrintSetup::paperSize (empty: the printer's own). The page's printable area, the
// twips area of ReportPrinter, keeps at least half an inch from every edge of the paper (more
// where the printer itself cannot print); positions are converted to device dots at the
// printer's resolution. The font list is that of the system's font database, and
// the printer starts in the application's default font.
class QtPrinter final : public ReportPrinter {
  public:
    // Throws GavError (482) when the named printer does not exist.
    explicit QtPrinter(const Prompts::PrintSetup& setup);
    ~QtPrinter() override;  // ends a document still open
    QtPrinter(const QtPrinter&) = delete;
    QtPrinter& operator=(const QtPrinter&) = delete;

    bool isPdf() const { return !m_pdfFile.isEmpty(); }
    // The PDF files written so far, one per finished document.
    const QStringList& outputFiles() const { return m_outputFiles; }
    // The pages of each finished document.
    const QList<int>& documentPages() const { return m_documentPages; }

    QStringList fonts() const override;
    QString fontName() const override { return m_font.family(); }
    void setFontName(const QString& name) override { m_font.setFamily(name); }
    double fontSize() const override { return m_font.pointSizeF(); }
    void setFontSize(double points) override;
    bool bold() const override { return m_font.bold(); }
    void setBold(bool on) override { m_font.setBold(on); }
    bool italic() const override { return m_font.italic(); }
    void setItalic(bool on) override { m_font.setItalic(on); }
    bool underline() const override { return m_font.underline(); }
    void setUnderline(bool on) override { m_font.setUnderline(on); }

    double currentX() const override { return m_x; }
    void setCurrentX(double x) override { m_x = x; }
    double currentY() const override { return m_y; }
    void setCurrentY(double y) override { m_y = y; }

    double scaleWidth() const override;
    double scaleHeight() const override;
    double textWidth(const QString& text) const override;
    double textHeight(const QString& text) const override;

    void printText(const QString& text) override;
    int drawWidth() const override { return m_drawWidth; }
    void setDrawWidth(int dots) override { m_drawWidth = dots; }
    void line(double x1, double y1, double x2, double y2) override;
    void box(double x, double y, double w, double h) override;
    void newPage() override;
    void endDoc() override;
    int page() const override { return m_page; }
    bool setLandscape(bool on) override;
    bool landscape() const override;
    int copies() const override { return m_copies; }

  private:
    // Starts the document when needed and brings the device to the current page.
    void startOutput();
    void beginDocument();
    // What is drawn on: the PDF writer of the document under way, otherwise the printer.
    QPagedPaintDevice* paintDevice();
    QString documentFileName(int document) const;
    double dots(double twips) const;
    QPen pen() const;

    QPrinter m_printer;
    std::unique_ptr<QBuffer> m_pdfBuffer;     // the PDF document under way
    std::unique_ptr<QPdfWriter> m_pdfWriter;  // draws it; declared after its buffer
    QPainter m_painter;
    QFont m_font;
    QString m_pdfFile;
    int m_copies = 1;
    double m_x = 0, m_y = 0;
    int m_drawWidth = 1;
    int m_page = 1;         // the page output goes to
    int m_devicePages = 0;  // pages the device has started in this document
    QStringList m_outputFiles;
    QList<int> m_documentPages;
};

// The PrinterFactory of the program (ReportOutput.h): a QtPrinter for the print dialog's choice.
std::shared_ptr<ReportPrinter> MakeQtPrinter(const Prompts::PrintSetup& setup);
