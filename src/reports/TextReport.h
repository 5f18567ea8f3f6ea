#pragma once

#include <QByteArray>
#include <QString>
#include <concepts>
#include <cstring>
#include <memory>
#include <type_traits>

// Rounds to the nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
int RoundHalfEven(double value);

// The 1-based column at which a text of `length` characters starts when centred in a line of
// `width` columns: round((width - length) / 2), halves to even, never below 1.
int CentredColumn(int width, int length);

// A number as the reports print it: a blank in place of the plus sign (a minus
// sign when negative), the digits, and one trailing blank. 7 and -3 give " 7 " and "-3 ", 12.5
// gives " 12.5 ". Doubles show up to 15 significant digits, floats (single precision) up to 7, so
// a spread of 3.3f gives " 3.3 ".
QString PrintNumber(double value);
QString PrintNumber(float value);
QString PrintWholeNumber(long long value);
template <std::integral T>
QString PrintNumber(T value) {
    return PrintWholeNumber(static_cast<long long>(value));
}
// PrintWholeNumber's text as bytes at text (room for 24); gives their count.
int PrintWholeNumberTo(long long value, char* text);

// A report written as a plain text file in fixed character columns.
//
// Lines are built in memory and end with CR LF; texts are stored in UTF-8. Columns are 1-based:
// `column()` is where the next character goes. `tab(n)` pads the line with blanks up to column n;
// when the line already reaches past n it ends the line and pads the next one to n; a column
// below 1 counts as 1.
//
// A report meant for a file calls `open(path)` first and `close()` at the end: the bytes go to
// the file only at `close()`, through OutputFile::Write (beside the target, flushed, renamed over
// it), so a report that fails half-way or meets a full disk never leaves half a file (and an
// existing file stays as it was). Without `open` the report stays in memory and `data()` gives
// its bytes. Control characters in the texts written are printed as '?'.
class TextReport {
  public:
    TextReport();
    ~TextReport();
    TextReport(const TextReport&) = delete;
    TextReport& operator=(const TextReport&) = delete;

    // The 1-based column at which the next character goes.
    int column() const { return m_column; }

    // Moves to `column` (see the class comment).
    void tab(int column);
    // Writes text as it stands; the line stays open.
    void write(const QString& text);
    // Writes size bytes of printable ASCII the program made itself (grid lines, digits, dashes)
    // as they stand, without the control character check of write(); the line stays open.
    void writeAscii(const char* text, qsizetype size) {
        std::memcpy(extend(size), text, static_cast<size_t>(size));
        m_column += static_cast<int>(size);
    }
    // tab(column), then writeAscii(text, size).
    void writeAsciiAt(int column, const char* text, qsizetype size) {
        tab(column);
        writeAscii(text, size);
    }
    // tab(column), then write(text).
    void writeAt(int column, const QString& text);
    // Writes a number with the blanks of PrintNumber; the line stays open.
    template <typename T>
    void writeNumber(T value) {
        if constexpr (std::is_integral_v<T>) {
            // A report of a big pool writes a number or two on every line.
            char text[24];
            writeAscii(text, PrintWholeNumberTo(static_cast<long long>(value), text));
        } else {
            write(PrintNumber(value));
        }
    }
    // tab(column), then writeNumber(value).
    template <typename T>
    void writeNumberAt(int column, T value) {
        tab(column);
        writeNumber(value);
    }
    // Makes room for about `characters` more, for a report that knows its size (a line per
    // player of a big pool); the report grows beyond it as needed.
    void reserve(qsizetype characters) {
        if (characters > m_data.size() - m_size)
            m_data.resize(m_size + characters);
    }
    // Ends the current line (an empty line when nothing was written on it).
    void endLine();
    // write(text), then endLine().
    void writeLine(const QString& text = {});
    // text at CentredColumn(width, length), then endLine(); for report titles.
    void writeCentred(const QString& text, int width);
    // The closing footer of every text report: five empty lines, "GAV 96" centred in `width`
    // and a line that holds only a form feed (code 12). Ends an open line first.
    void writeFooter(int width = 80);

    // The bytes written so far, an unfinished last line included (without its line end).
    QByteArray data() const;

    // Binds the report to a file. The file is not touched until close(); opening checks now that
    // it may be written (OutputFile::Refusal) and that its folder exists. Throws GavError (75,
    // path/file access) when not.
    void open(const QString& path);
    // The file given to open(); empty for a report in memory.
    QString fileName() const;
    // Writes everything (an unfinished last line without a line end) to the file and replaces
    // the file with it. Throws GavError (75) naming the file and the reason when that fails; the
    // file then keeps its old contents. Does nothing for a report in memory or a second time.
    void close();

  private:
    // Makes the report `size` bytes longer; gives where the new bytes go. Inline, with room made
    // ahead: a report writes a few bytes at a time, a big one millions of times.
    char* extend(qsizetype size) {
        if (size > m_data.size() - m_size)
            grow(size);
        char* out = m_data.data() + m_size;
        m_size += size;
        return out;
    }
    void grow(qsizetype size);

    // Everything written, in UTF-8, the line being written included: the first m_size bytes;
    // the rest is room to write more.
    QByteArray m_data;
    qsizetype m_size = 0;
    int m_column = 1;  // column() of the line being written
    QString m_path;
    bool m_open = false;  // bound to m_path and not yet written
};
