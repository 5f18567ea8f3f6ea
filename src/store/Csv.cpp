/*
 * Turns a comma-separated text file into rows of fields and refuses it at the first thing out of
 * shape, with an error that names the file and line. ReadFile checks size and encoding and returns
 * the text; ReadRows takes such a text, compares its header and passes each further line to
 * SplitLine. Lines are cut before quotes are looked at, so a quoted field cannot run over a line
 * end.
 */
#include "Csv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "base/GavError.h"

namespace Csv {

// Callers rely on this not returning: they go on without a check of their own. Giving all the
// arguments in one arg() call keeps a %1 inside a file name from being replaced.
void Fail(const QString& file, int line, const QString& what) {
    throw GavError(Err::InvalidCall,
                   QStringLiteral("%1: line %2: %3").arg(file, QString::number(line), what));
}

// The line a, "x ""y"" z", gives three fields: a, then x "y" z, then an empty one. Blanks around a
// field are dropped, those inside quotes are kept, and an empty text gives one empty field.
QStringList SplitLine(const QString& text, const QString& file, int line) {
    QStringList fields;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        while (i < n && (text[i] == u' ' || text[i] == u'\t')) {
            ++i;
        }
        QString field;
        if (i < n && text[i] == u'"') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == u'"') {
                    // A doubled quote stands for one quote character; a single one ends the field.
                    if (i + 1 < n && text[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                field += text[i++];
            }
            if (!closed) {
                Fail(file, line, QStringLiteral("a quoted field has no closing quote"));
            }
            while (i < n && (text[i] == u' ' || text[i] == u'\t')) {
                ++i;
            }
            // Past this test i is at a comma or at the end, as the unquoted branch also leaves it.
            if (i < n && text[i] != u',') {
                Fail(file, line, QStringLiteral("text follows the closing quote of a field"));
            }
        } else {
            const qsizetype comma = text.indexOf(u',', i);
            const qsizetype end = comma < 0 ? n : comma;
            field = text.mid(i, end - i).trimmed();
            i = end;
        }
        // Measured after unquoting and trimming. The field is not in the list yet, hence the + 1
        // in the message.
        if (field.size() > kMaxFieldLength) {
            Fail(file, line,
                 QStringLiteral("field %1 is longer than %2 characters")
                     .arg(fields.size() + 1)
                     .arg(kMaxFieldLength));
        }
        fields << field;
        // Tested before the comma is skipped: in "a," the comma is still ahead, so another round
        // adds the empty last field.
        if (i >= n) {
            break;
        }
        ++i;  // the comma
    }
    return fields;
}

std::vector<Row> ReadRows(QString text, const QString& header, const QString& file) {
    // The header comparison is exact, so a leading byte order mark would make it fail.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    QStringList lines = text.split(u'\n');
    for (QString& l : lines) {
        if (l.endsWith(u'\r')) {
            l.chop(1);
        }
    }
    // Blank lines at the end are dropped before the count and do not use up the line limit; a
    // blank line between rows is refused below.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) {
        lines.removeLast();
    }
    if (lines.size() > kMaxLines) {
        Fail(file, kMaxLines + 1, QStringLiteral("the file has more than %1 lines").arg(kMaxLines));
    }
    // A text of blank lines only has no lines left here and fails as a missing header.
    if (lines.isEmpty() || lines.first() != header) {
        Fail(file, 1, QStringLiteral("the header must read \"%1\"").arg(header));
    }
    // A header a,b,c holds two commas and so asks for three fields in each row.
    const qsizetype columns = header.count(u',') + 1;
    std::vector<Row> rows;
    for (qsizetype k = 1; k < lines.size(); ++k) {
        const int line = static_cast<int>(k) + 1;
        if (lines[k].trimmed().isEmpty()) {
            Fail(file, line, QStringLiteral("the line is empty"));
        }
        if (lines[k].size() > kMaxLineLength) {
            Fail(file, line,
                 QStringLiteral("the line is longer than %1 characters").arg(kMaxLineLength));
        }
        QStringList fields = SplitLine(lines[k], file, line);
        if (fields.size() != columns) {
            Fail(file, line,
                 QStringLiteral("%1 fields where %2 are needed").arg(fields.size()).arg(columns));
        }
        rows.push_back({line, std::move(fields)});
    }
    return rows;
}

QString ReadFile(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.exists()) {
        throw GavError(Err::FileNotFound, QStringLiteral("File not found: %1").arg(shown));
    }
    // A device or a pipe could feed an endless stream: only a plain file of a sensible size is
    // read, and never more than that size.
    if (!QFileInfo(path).isFile()) {
        throw GavError(Err::FileAccess,
                       QStringLiteral("%1 is not a regular file and cannot be read.").arg(shown));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw GavError(Err::FileAccess, QStringLiteral("Path/File access error: %1").arg(shown));
    }
    // The one byte beyond the limit tells a file of exactly kMaxFileSize, which is accepted, from
    // a longer one.
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (bytes.size() > kMaxFileSize) {
        throw GavError(Err::FileAccess,
                       QStringLiteral("%1 is larger than %2 KB: not a file of this "
                                      "kind.")
                           .arg(shown)
                           .arg(kMaxFileSize / 1024));
    }
    // A byte that is not UTF-8 would be read as U+FFFD and make two different values equal:
    // the file is refused at the first line that holds one.
    const QString name = QFileInfo(path).fileName();
    int line = 1;
    // Without a further newline end becomes the size and start goes one past it, which ends the
    // loop; an empty file gets one pass over an empty line. Cutting at the newline byte cannot
    // split a character, since UTF-8 does not use that byte inside a longer sequence.
    for (qsizetype start = 0; start <= bytes.size(); ++line) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        // Stateless makes a sequence cut off at the line's end an error instead of a wait for more
        // bytes. The conversion runs when the result becomes a QString, so hasError() has to be
        // asked after that.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString text = decoder(QByteArrayView(bytes).sliced(start, end - start));
        if (decoder.hasError())
            Fail(name, line, QStringLiteral("the line is not valid UTF-8 text"));
        start = end + 1;
    }
    return QString::fromUtf8(bytes);
}

}  // namespace Csv
