#include "TextReport.h"

#include <QSaveFile>
#include <QStringEncoder>
#include <algorithm>
#include <cmath>

#include "base/GavError.h"

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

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
    // Written backwards into a buffer: the reports print one or two numbers on every row.
    char text[24];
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
    return QString::fromLatin1(text, n);
}

QString PrintNumber(double value) {
    return SignedText(value, 15);
}

QString PrintNumber(float value) {
    return SignedText(static_cast<double>(value), 7);
}

TextReport::TextReport() = default;

TextReport::~TextReport() = default;  // an uncommitted save file leaves the target untouched

void TextReport::tab(int column) {
    column = std::max(1, column);
    if (this->column() > column)
        endLine();
    const int pad = column - this->column();
    if (pad > 0) {
        m_data.append(pad, ' ');
        m_column += pad;
    }
}

void TextReport::write(const QString& text) {
    // Encoded straight into the report's bytes: a report of a big pool writes megabytes.
    QStringEncoder encoder(QStringEncoder::Utf8);
    const qsizetype old = m_data.size();
    m_data.resize(old + encoder.requiredSpace(text.size()));
    char* end = encoder.appendToBuffer(m_data.data() + old, text);
    m_data.resize(end - m_data.constData());
    m_column += static_cast<int>(text.size());
}

void TextReport::writeAt(int column, const QString& text) {
    tab(column);
    write(text);
}

void TextReport::endLine() {
    m_data.append(kLineEnd);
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
    writeLine(QString(QChar(12)));
}

QByteArray TextReport::data() const {
    return m_data;
}

void TextReport::open(const QString& path) {
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        throw FileError(path, file->errorString());
    m_file = std::move(file);
    m_path = path;
}

QString TextReport::fileName() const {
    return m_path;
}

void TextReport::close() {
    if (!m_file)
        return;
    std::unique_ptr<QSaveFile> file = std::move(m_file);
    const QByteArray bytes = data();
    if (file->write(bytes) != bytes.size()) {
        const QString reason = file->errorString();
        file->cancelWriting();
        throw FileError(file->fileName(), reason);
    }
    if (!file->commit())
        throw FileError(file->fileName(), file->errorString());
}
