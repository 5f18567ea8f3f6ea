#include "QtPrinter.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinterInfo>

#include <algorithm>
#include <optional>

#include "base/ControlChars.h"
#include "base/GavError.h"
#include "base/OutputFile.h"

namespace {

constexpr double kTwipsPerInch = 1440.0;
// Printers cut near the paper's edge: nothing is drawn closer to it than this.
constexpr double kMinMarginInches = 0.5;

// The page sizes a report may be printed on, by the names of the print dialog.
std::optional<QPageSize::PageSizeId> PageSizeNamed(const QString& name) {
    if (name.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0)
        return QPageSize::Letter;
    if (name.compare(QLatin1String("Legal"), Qt::CaseInsensitive) == 0)
        return QPageSize::Legal;
    if (name.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0)
        return QPageSize::A4;
    return std::nullopt;
}

}  // namespace

QtPrinter::QtPrinter(const Prompts::PrintSetup& setup)
    : m_printer(QPrinter::HighResolution), m_copies(std::max(1, setup.copies)) {
    if (!setup.outputFile.isEmpty()) {
        // The printer gives the page layout and the metrics; the pages are drawn by a PDF writer
        // into memory and written out when the document ends (paintDevice()).
        m_pdfFile = setup.outputFile;
        m_printer.setOutputFormat(QPrinter::PdfFormat);
    } else if (!setup.printerName.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(setup.printerName);
        if (info.isNull())
            throw GavError(Err::PrinterError,
                           QStringLiteral("There is no printer \"%1\".").arg(setup.printerName));
        m_printer.setPrinterName(info.printerName());
    }
    // Plain letters without ligatures: the PDF's text reads (and is found) as it was printed,
    // "Buffalo" and not with one ligature glyph for its "ff".
    m_font.setStyleStrategy(QFont::PreferNoShaping);
    // Every document is printed once; a report prints itself once per copy.
    m_printer.setCopyCount(1);
    if (!setup.paperSize.isEmpty()) {
        const auto id = PageSizeNamed(setup.paperSize);
        if (!id)
            throw GavError(Err::PrinterError,
                           QStringLiteral("There is no paper size \"%1\".").arg(setup.paperSize));
        m_printer.setPageSize(QPageSize(*id));
    }
    // The printable area keeps clear of the paper's edge, and of the printer's own margins.
    const QMarginsF device = m_printer.pageLayout().margins(QPageLayout::Inch);
    const QMarginsF margins(
        std::max(device.left(), kMinMarginInches), std::max(device.top(), kMinMarginInches),
        std::max(device.right(), kMinMarginInches), std::max(device.bottom(), kMinMarginInches));
    m_printer.setPageMargins(margins, QPageLayout::Inch);
    if (setup.landscape)
        setLandscape(true);
}

// Only endDoc writes a PDF to disk, so a PDF document still open at this point leaves no file.
QtPrinter::~QtPrinter() {
    if (m_painter.isActive())
        m_painter.end();
}

QStringList QtPrinter::fonts() const {
    return QFontDatabase::families();
}

// Zero or a negative size is ignored and the font keeps the size it had.
void QtPrinter::setFontSize(double points) {
    if (points > 0)
        m_font.setPointSizeF(points);
}

// The width of the printable area, not of the sheet: 8 inches give 8 * 1440 = 11520 twips.
double QtPrinter::scaleWidth() const {
    return m_printer.pageRect(QPrinter::Inch).width() * kTwipsPerInch;
}

double QtPrinter::scaleHeight() const {
    return m_printer.pageRect(QPrinter::Inch).height() * kTwipsPerInch;
}

// At 600 dots per inch, 720 twips become 720 * 600 / 1440 = 300 dots. textWidth and textHeight
// convert the other way.
double QtPrinter::dots(double twips) const {
    return twips * m_printer.resolution() / kTwipsPerInch;
}

double QtPrinter::textWidth(const QString& text) const {
    const QFontMetricsF metrics(m_font, &m_printer);
    return metrics.horizontalAdvance(text) * kTwipsPerInch / m_printer.resolution();
}

// The height is the font's line spacing whatever the text is, so an empty string is as high as a
// full line.
double QtPrinter::textHeight(const QString&) const {
    const QFontMetricsF metrics(m_font, &m_printer);
    return metrics.lineSpacing() * kTwipsPerInch / m_printer.resolution();
}

QString QtPrinter::documentFileName(int document) const {
    if (document <= 1)
        return m_pdfFile;
    const QFileInfo info(m_pdfFile);
    // Only the last suffix is split off: the second document of "week.3.pdf" is "week.3-2.pdf".
    QString name = info.completeBaseName() + QStringLiteral("-%1").arg(document);
    if (!info.suffix().isEmpty())
        name += QLatin1Char('.') + info.suffix();
    return info.dir().filePath(name);
}

QPagedPaintDevice* QtPrinter::paintDevice() {
    if (m_pdfWriter)
        return m_pdfWriter.get();
    return &m_printer;
}

void QtPrinter::beginDocument() {
    // Counts finished documents only, so after a document that failed the next one gets the same
    // number and file name.
    const int document = static_cast<int>(m_documentPages.size()) + 1;
    if (isPdf()) {
        const QString file = documentFileName(document);
        QString why = OutputFile::Refusal(file);
        // Checked before drawing starts, so a wrong folder stops the report at its first output
        // and not after its last page.
        if (why.isEmpty() && !QFileInfo(QFileInfo(file).absolutePath()).isDir())
            why = QStringLiteral("the folder does not exist");
        if (!why.isEmpty())
            throw GavError(Err::FileAccess,
                           QStringLiteral("Cannot write the PDF file \"%1\": %2.").arg(file, why));
        m_pdfBuffer = std::make_unique<QBuffer>();
        m_pdfBuffer->open(QIODevice::WriteOnly);
        m_pdfWriter = std::make_unique<QPdfWriter>(m_pdfBuffer.get());
        // dots() and the font metrics go by m_printer. With another resolution or layout here,
        // positions and text widths would not fit the PDF page.
        m_pdfWriter->setResolution(m_printer.resolution());
        m_pdfWriter->setPageLayout(m_printer.pageLayout());
        m_pdfWriter->setCreator(QStringLiteral("GAV 96"));
    }
    if (!m_painter.begin(paintDevice())) {
        // The writer goes before the buffer because it holds a pointer to it; endDoc keeps the
        // same order.
        m_pdfWriter.reset();
        m_pdfBuffer.reset();
        if (isPdf())
            throw GavError(Err::FileAccess, QStringLiteral("Cannot write the PDF file \"%1\".")
                                                .arg(documentFileName(document)));
        throw GavError(Err::PrinterError);
    }
    // Starting the painter already provides the first page, so newPage on the device is needed
    // from page 2 on.
    m_devicePages = 1;
}

void QtPrinter::startOutput() {
    if (!m_painter.isActive())
        beginDocument();
    // newPage() only raises m_page; the device follows here, when something is drawn. A page
    // change just before endDoc therefore adds no blank page, while two in a row leave one between
    // the printed pages.
    while (m_devicePages < m_page) {
        if (!paintDevice()->newPage())
            throw GavError(Err::PrinterError);
        ++m_devicePages;
    }
}

QPen QtPrinter::pen() const {
    // Width 0 is the device's thinnest line.
    return QPen(Qt::black, m_drawWidth <= 1 ? 0 : m_drawWidth);
}

void QtPrinter::printText(const QString& input) {
    if (input.isEmpty())
        return;
    // A control character in a name must not reach the page (nor the PDF text).
    const QString text = WithoutControlCharacters(input);
    startOutput();
    m_painter.setFont(m_font);
    m_painter.setPen(pen());
    const QFontMetricsF metrics(m_font, &m_printer);
    // drawText expects the baseline. Adding the ascent makes m_y the top edge of the text.
    m_painter.drawText(QPointF(dots(m_x), dots(m_y) + metrics.ascent()), text);
    // Only x moves on, so the next text continues on the same line until the caller changes y.
    m_x += textWidth(text);
}

void QtPrinter::line(double x1, double y1, double x2, double y2) {
    startOutput();
    m_painter.setPen(pen());
    m_painter.drawLine(QPointF(dots(x1), dots(y1)), QPointF(dots(x2), dots(y2)));
    moveTo(x2, y2);
}

void QtPrinter::box(double x, double y, double w, double h) {
    startOutput();
    m_painter.setPen(pen());
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(QRectF(dots(x), dots(y), dots(w), dots(h)));
    moveTo(x + w, y + h);
}

void QtPrinter::newPage() {
    // A new page before any output leaves a blank first page behind it.
    if (!m_painter.isActive())
        beginDocument();
    ++m_page;
    moveTo(0, 0);
}

void QtPrinter::endDoc() {
    // Both values are taken before the reset. The reset comes ahead of anything that can throw, so
    // the page and position start afresh even after a failed document.
    const bool started = m_painter.isActive();
    const int pages = m_devicePages;
    m_page = 1;
    m_devicePages = 0;
    moveTo(0, 0);
    if (!started)
        return;
    // The name must be worked out before m_documentPages grows below, or it would carry the next
    // document's number.
    const QString file =
        isPdf() ? documentFileName(static_cast<int>(m_documentPages.size()) + 1) : QString();
    // Ending the painter completes the PDF, so the buffer may be read only after this.
    const bool ended = m_painter.end();
    if (isPdf()) {
        // The whole document is in memory: written beside the file, flushed and renamed over
        // it, so a full disk leaves an older file as it was.
        const QByteArray bytes = m_pdfBuffer ? m_pdfBuffer->data() : QByteArray();
        m_pdfWriter.reset();
        m_pdfBuffer.reset();
        QString why = QStringLiteral("the document could not be finished");
        // If the painter did not end properly, Write is not called and `why` keeps the text set
        // above; otherwise Write supplies the reason.
        if (!ended || !OutputFile::Write(file, bytes, &why))
            throw GavError(Err::FileAccess, QStringLiteral("Cannot write the PDF file \"%1\": %2.")
                                                .arg(QDir::toNativeSeparators(file), why));
    } else if (!ended) {
        throw GavError(Err::PrinterError);
    }
    m_documentPages << pages;
    if (isPdf())
        m_outputFiles << file;
}

// An open PDF document is turned along with the printer, and later ones copy the printer's layout
// in beginDocument. The printer is asked again after the change, so the result is true only if it
// really took the orientation.
bool QtPrinter::setLandscape(bool on) {
    const auto wanted = on ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (m_pdfWriter)
        m_pdfWriter->setPageOrientation(wanted);
    return m_printer.setPageOrientation(wanted) && m_printer.pageLayout().orientation() == wanted;
}

bool QtPrinter::landscape() const {
    return m_printer.pageLayout().orientation() == QPageLayout::Landscape;
}

std::shared_ptr<ReportPrinter> MakeQtPrinter(const Prompts::PrintSetup& setup) {
    return std::make_shared<QtPrinter>(setup);
}
