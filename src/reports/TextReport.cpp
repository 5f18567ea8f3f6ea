#include "TextReport.h"

#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/ControlChars.h"
#include "base/GavError.h"
#include "base/OutputFile.h"

namespace {

QString SignedText(double value, int digits) {
    const QString digitsText = QString::number(std::fabs(value), 'g', digits);
    return (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + digitsText + QLatin1Char(' ');
}

GavError FileError(const QString& path, const QString& reason) {
    return GavError(Err::FileAccess,
                    QStringLiteral("Cannot write the report file \"%1\": %2").arg(path, reason));
}

}  // namespace

// The program never changes the floating-point rounding mode, so nearbyint rounds halves to even.
int RoundHalfEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}

int CentredColumn(int width, int length) {
    return std::max(1, RoundHalfEven((width - length) / 2.0));
}

QString PrintWholeNumber(long long value) {
    char text[24];
    return QString::fromLatin1(text, PrintWholeNumberTo(value, text));
}

int PrintWholeNumberTo(long long value, char* text) {
    // Written backwards, then turned round: the reports print one or two numbers on every row.
    int n = 0;
    text[n++] = ' ';
    unsigned long long x = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                     : static_cast<unsigned long long>(value);
    do {
        text[n++] = static_cast<char>('0' + x % 10);
        x /= 10;
    } while (x > 0);
    text[n++] = value < 0 ? '-' : ' ';
    std::reverse(text, text + n);
    return n;
}

QString PrintNumber(double value) {
    return SignedText(value, 15);
}

QString PrintNumber(float value) {
    return SignedText(static_cast<double>(value), 7);
}

TextReport::TextReport() = default;

TextReport::~TextReport() = default;  // a report never closed leaves the target untouched

void TextReport::tab(int column) {
    column = std::max(1, column);
    if (this->column() > column)
        endLine();
    const int pad = column - this->column();
    if (pad > 0) {
        std::memset(extend(pad), ' ', static_cast<size_t>(pad));
        m_column += pad;
    }
}

void TextReport::write(const QString& input) {
    // Most of what a report writes is printable ASCII (most names and team texts): each
    // character is its own byte and none is a control character, so it is copied as it is,
    // checked in the same pass; the copy is dropped at the first other character.
    const qsizetype size = input.size();
    const auto* chars = reinterpret_cast<const char16_t*>(input.constData());
    char* out = extend(size);
    qsizetype ascii = 0;
    for (; ascii < size; ++ascii) {
        const char16_t c = chars[ascii];
        if (c < 0x20 || c >= 0x7F)
            break;
        out[ascii] = static_cast<char>(c);
    }
    if (ascii == size) {
        m_column += static_cast<int>(size);
        return;
    }
    m_size -= size;  // the copy is dropped
    // A control character in a name (a line break, an escape) would forge or hide report lines.
    const QString text = WithoutControlCharacters(input);
    // Encoded straight into the report's bytes: a report of a big pool writes megabytes.
    QStringEncoder encoder(QStringEncoder::Utf8);
    const qsizetype room = encoder.requiredSpace(text.size());
    char* start = extend(room);
    const char* end = encoder.appendToBuffer(start, text);
    m_size -= room - (end - start);
    m_column += static_cast<int>(text.size());
}

void TextReport::grow(qsizetype size) {
    m_data.resize(std::max(m_size + size, 2 * m_data.size() + 4096));
}

void TextReport::writeAt(int column, const QString& text) {
    tab(column);
    write(text);
}

void TextReport::endLine() {
    std::memcpy(extend(2), "\r\n", 2);
    m_column = 1;
}

void TextReport::writeLine(const QString& text) {
    write(text);
    endLine();
}

void TextReport::writeCentred(const QString& text, int width) {
    writeAt(CentredColumn(width, static_cast<int>(text.size())), text);
    endLine();
}

void TextReport::writeFooter(int width) {
    if (column() > 1)
        endLine();
    for (int i = 0; i < 5; ++i)
        endLine();
    writeCentred(QStringLiteral("GAV 96"), width);
    *extend(1) = '\f';  // the form feed line, the one control character a report writes
    endLine();
}

QByteArray TextReport::data() const {
    return m_data.first(m_size);
}

void TextReport::open(const QString& path) {
    const QString why = OutputFile::Refusal(path);
    if (!why.isEmpty())
        throw FileError(path, why);
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        throw FileError(path, QStringLiteral("the folder does not exist"));
    m_path = path;
    m_open = true;
}

QString TextReport::fileName() const {
    return m_path;
}

void TextReport::close() {
    if (!m_open)
        return;
    m_open = false;
    m_data.truncate(m_size);  // the room made ahead goes, so the bytes are not copied
    QString why;
    if (!OutputFile::Write(m_path, m_data, &why))
        throw FileError(QDir::toNativeSeparators(m_path), why);
}
