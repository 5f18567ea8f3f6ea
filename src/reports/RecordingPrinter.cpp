/*
 * Turns printer calls into a list of records, with fixed text metrics so positions can be worked
 * out by hand. Each text, line and box takes a snapshot of font, position, page and document
 * through state, fills in its own values and goes through draw, which appends it and marks page
 * and document as used. Those two marks decide in endDoc how many pages count and whether the
 * document counts at all. The other records are appended directly, so they don't mark the page as
 * drawn on.
 */
#include "RecordingPrinter.h"

#include <utility>

namespace {

QString Number(double v) {
    return QString::number(v, 'g', 10);
}

}  // namespace

QString RecordingPrinter::Call::toString() const {
    const QString where = QStringLiteral("d%1 p%2").arg(document).arg(page);
    QString style;
    if (bold)
        style += QLatin1Char('b');
    if (italic)
        style += QLatin1Char('i');
    if (underline)
        style += QLatin1Char('u');
    switch (kind) {
        case Kind::Text:
            // All values go in through one arg call, so a text holding "%1" is kept as it stands
            // and not taken for a placeholder. Without style letters the line would end in a
            // space, which trimmed removes.
            return QStringLiteral("text %1 (%2,%3) \"%4\" %5 %6 %7")
                .arg(where, Number(x), Number(y), text, fontName, Number(fontSize), style)
                .trimmed();
        case Kind::Line:
            return QStringLiteral("line %1 (%2,%3)-(%4,%5) w%6")
                .arg(where, Number(x), Number(y), Number(x2), Number(y2))
                .arg(drawWidth);
        case Kind::Box:
            return QStringLiteral("box %1 (%2,%3) %4x%5 w%6")
                .arg(where, Number(x), Number(y), Number(x2), Number(y2))
                .arg(drawWidth);
        case Kind::NewPage:
            return QStringLiteral("newpage %1").arg(where);
        case Kind::EndDoc:
            return QStringLiteral("enddoc %1").arg(where);
        case Kind::Orientation:
            return QStringLiteral("orientation %1 %2").arg(where, text);
    }
    return {};
}

RecordingPrinter::RecordingPrinter() : RecordingPrinter(Options()) {}

// m_options is declared before the font members and so is set first; they read it and not the
// parameter, which has been moved from.
RecordingPrinter::RecordingPrinter(Options options)
    : m_options(std::move(options)),
      m_fontName(m_options.fontName),
      m_fontSize(m_options.fontSize) {}

QList<RecordingPrinter::Call> RecordingPrinter::textCalls(int doc, int pg) const {
    QList<Call> result;
    for (const Call& c : m_calls)
        if (c.kind == Call::Kind::Text && c.document == doc && (pg == 0 || c.page == pg))
            result << c;
    return result;
}

QStringList RecordingPrinter::texts(int doc, int pg) const {
    QStringList result;
    for (const Call& c : textCalls(doc, pg))
        result << c.text;
    return result;
}

int RecordingPrinter::pageCount(int doc) const {
    return doc >= 1 && doc <= m_documentPages.size() ? m_documentPages.at(doc - 1) : 0;
}

void RecordingPrinter::clearCalls() {
    m_calls.clear();
    m_documentPages.clear();
    m_document = 1;
    m_page = 1;
    m_pageUsed = m_documentUsed = false;
}

double RecordingPrinter::scaleWidth() const {
    return m_landscape ? m_options.height : m_options.width;
}

double RecordingPrinter::scaleHeight() const {
    return m_landscape ? m_options.width : m_options.height;
}

double RecordingPrinter::textWidth(const QString& text) const {
    // Five characters at 10 point give 5 x 10 x 12 = 600 twips.
    return static_cast<double>(text.size()) * m_fontSize * 12;
}

double RecordingPrinter::textHeight(const QString&) const {
    return m_fontSize * 24;
}

RecordingPrinter::Call RecordingPrinter::state(Call::Kind kind) const {
    Call c;
    c.kind = kind;
    c.x = m_x;
    c.y = m_y;
    c.fontName = m_fontName;
    c.fontSize = m_fontSize;
    c.bold = m_bold;
    c.italic = m_italic;
    c.underline = m_underline;
    c.drawWidth = m_drawWidth;
    c.document = m_document;
    c.page = m_page;
    return c;
}

void RecordingPrinter::draw(const Call& call) {
    m_calls << call;
    m_pageUsed = m_documentUsed = true;
}

void RecordingPrinter::printText(const QString& text) {
    // An empty text leaves no record and does not mark the page as used.
    if (text.isEmpty())
        return;
    Call c = state(Call::Kind::Text);
    c.text = text;
    draw(c);
    m_x += textWidth(text);
}

void RecordingPrinter::line(double x1, double y1, double x2, double y2) {
    Call c = state(Call::Kind::Line);
    c.x = x1;
    c.y = y1;
    c.x2 = x2;
    c.y2 = y2;
    draw(c);
    moveTo(x2, y2);
}

void RecordingPrinter::box(double x, double y, double w, double h) {
    Call c = state(Call::Kind::Box);
    c.x = x;
    c.y = y;
    c.x2 = w;
    c.y2 = h;
    draw(c);
    moveTo(x + w, y + h);
}

void RecordingPrinter::newPage() {
    // Recorded before the page number goes up, so the record names the page being left.
    m_calls << state(Call::Kind::NewPage);
    // A new page before any output still leaves a blank first page behind it.
    m_documentUsed = true;
    ++m_page;
    m_pageUsed = false;
    moveTo(0, 0);
}

void RecordingPrinter::endDoc() {
    m_calls << state(Call::Kind::EndDoc);
    if (m_documentUsed) {
        // Text on page 1, then newPage and endDoc: m_page is 2 but unused, so 1 page counts. An
        // unused page here means newPage was called before, so the count is at least 1.
        m_documentPages << (m_pageUsed ? m_page : m_page - 1);
        ++m_document;
    }
    m_page = 1;
    m_pageUsed = m_documentUsed = false;
    moveTo(0, 0);
}

bool RecordingPrinter::setLandscape(bool on) {
    // A refusal leaves both the orientation and the records untouched.
    if (on && !m_options.canLandscape)
        return false;
    m_landscape = on;
    Call c = state(Call::Kind::Orientation);
    c.text = on ? QStringLiteral("landscape") : QStringLiteral("portrait");
    m_calls << c;
    return true;
}
