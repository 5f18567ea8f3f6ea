#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The small CSV files the pool reads (seasons, spreads, results): a header line that must read
// exactly as expected, then one row per line. A fault is reported with the file name and the
// 1-based line number (the header is line 1).
namespace Csv {

// The limits of every CSV file the pool reads (its files are a few kilobytes: a season has at
// most 21 x 15 games): the file's size, its lines, a line's and a field's length.
constexpr qsizetype kMaxFileSize = 1024 * 1024;
constexpr qsizetype kMaxLines = 10000;
constexpr qsizetype kMaxLineLength = 1000;
constexpr qsizetype kMaxFieldLength = 200;

struct Row {
    int line;  // 1-based, the header is line 1
    QStringList fields;
};

// Throws GavError(Err::InvalidCall, "<file>: line <line>: <what>").
[[noreturn]] void Fail(const QString& file, int line, const QString& what);

// Splits one line at its commas. A field in double quotes may hold commas, and "" stands for one
// quote inside it. Blanks around a field are dropped; inside quotes they are kept.
QStringList SplitLine(const QString& text, const QString& file, int line);

// The data rows of a CSV text whose first line must be header, each with as many fields as the
// header. Takes CR LF or LF line ends, a UTF-8 byte order mark and empty lines at the end; an
// empty line elsewhere is a fault, and so is a text beyond the limits above.
std::vector<Row> ReadRows(QString text, const QString& header, const QString& file);

// The text of a file (UTF-8). A missing file throws GavError(Err::FileNotFound) with its path;
// an unreadable one, one that is not a regular file (a device, a pipe) or one larger than
// kMaxFileSize GavError(Err::FileAccess), and no more than kMaxFileSize + 1 bytes are read. A
// line that is not valid UTF-8 throws as Fail does, with the file's name and that line.
QString ReadFile(const QString& path);

}  // namespace Csv
