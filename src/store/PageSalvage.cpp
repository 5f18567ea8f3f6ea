/*
 * Recovers table rows from a damaged SQLite file by reading its pages directly, without asking
 * SQLite to open it. SalvageLeafPages loads the whole file, skips the pages on the free list and
 * decodes the cells of each table leaf page. As a leaf page does not say which table it belongs
 * to, a record is matched by column count and value types against the tables of the target
 * database, which must therefore already exist there. A row goes in only when exactly one table
 * fits, and rows already present in the target are kept.
 */
#include "PageSalvage.h"

#include <sqlite3.h>

#include <QFile>
#include <QSet>
#include <QStringList>
#include <QUtf8StringView>
#include <QVariant>
#include <vector>

namespace {

enum class Kind { Integer, Text, Real, Any };

// What a record of one table must look like, with the prepared insert for it. Copies share the
// insert pointer and nothing frees it by itself; SalvageLeafPages finalizes it once at the end.
struct Shape {
    QString table;
    std::vector<Kind> kinds;
    int rowidAlias = -1;  // the INTEGER PRIMARY KEY column, stored as Null in the record
    sqlite3_stmt* insert = nullptr;
};

// Reads a big-endian varint at p (at most 9 bytes); false when it runs past end.
bool varint(const uchar*& p, const uchar* end, qint64& out) {
    quint64 v = 0;
    for (int i = 0; i < 9; ++i) {
        if (p >= end)
            return false;
        const uchar b = *p++;
        // Eight bytes give 7 bits each and the ninth gives all 8, which makes 64. A shorter case:
        // 0x81 0x00 is (1 << 7) | 0 = 128.
        if (i == 8) {
            v = (v << 8) | b;
            out = static_cast<qint64>(v);
            return true;
        }
        v = (v << 7) | (b & 0x7f);
        if (!(b & 0x80)) {
            out = static_cast<qint64>(v);
            return true;
        }
    }
    return false;
}

quint32 be(const uchar* p, int n) {
    quint32 v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Decodes a record; false when it is malformed.
bool decodeRecord(const uchar* p, const uchar* end, std::vector<QVariant>& values) {
    const uchar* start = p;
    qint64 headerSize;
    // The header size counts its own varint, so it is at least 1 and is measured from start, not
    // from where p now stands.
    if (!varint(p, end, headerSize) || headerSize < 1 || start + headerSize > end)
        return false;
    const uchar* headerEnd = start + headerSize;
    std::vector<qint64> types;
    while (p < headerEnd) {
        qint64 t;
        // Bounded by headerEnd, so a type cannot run on into the values. Types 10 and 11 are
        // reserved by SQLite and do not occur in a well-formed file.
        if (!varint(p, headerEnd, t) || t == 10 || t == 11)
            return false;
        types.push_back(t);
    }
    p = headerEnd;
    values.clear();
    for (qint64 t : types) {
        static const int intSizes[] = {0, 1, 2, 3, 4, 6, 8};
        if (t == 0) {
            values.emplace_back();
        } else if (t >= 1 && t <= 6) {
            const int n = intSizes[t];
            if (p + n > end)
                return false;
            // The first byte is taken as signed so that short numbers keep their sign: 0xFF 0xFE
            // becomes -1, then -2.
            qint64 v = static_cast<qint8>(p[0]);
            for (int i = 1; i < n; ++i)
                v = (v << 8) | p[i];
            p += n;
            values.emplace_back(v);
        } else if (t == 7) {
            if (p + 8 > end)
                return false;
            quint64 bits = 0;
            for (int i = 0; i < 8; ++i)
                bits = (bits << 8) | p[i];
            p += 8;
            double d;
            std::memcpy(&d, &bits, sizeof d);
            values.emplace_back(d);
        } else if (t == 8 || t == 9) {
            // Types 8 and 9 are the constants 0 and 1 and take no bytes in the body. The cast to
            // qint64 makes the variant a LongLong, the type fits() expects of a whole number.
            values.emplace_back(static_cast<qint64>(t - 8));
        } else {
            // Odd types are text and even ones blobs: 19 is a text of (19 - 13) / 2 = 3 bytes, 20
            // a blob of 4.
            const qint64 n = (t - (t % 2 ? 13 : 12)) / 2;
            if (n < 0 || p + n > end)
                return false;
            const char* data = reinterpret_cast<const char*>(p);
            if (t % 2) {
                if (!QUtf8StringView(data, n).isValidUtf8())
                    return false;
                values.emplace_back(QString::fromUtf8(data, n));
            } else {
                values.emplace_back(QByteArray(data, n));
            }
            p += n;
        }
    }
    // The values must use up the payload exactly; bytes left over mean that this was not a sound
    // record.
    return p == end;
}

bool fits(const Shape& shape, const std::vector<QVariant>& values) {
    // The count must match exactly, so a short record, as SQLite leaves behind when a column is
    // added to a table later, is not recovered.
    if (values.size() != shape.kinds.size())
        return false;
    for (size_t i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        if (static_cast<int>(i) == shape.rowidAlias) {
            if (!v.isNull())
                return false;
            continue;
        }
        // Null suits any column here; if the table forbids it, the insert fails or is ignored and
        // the row is not counted.
        if (v.isNull())
            continue;
        const int type = v.typeId();
        switch (shape.kinds[i]) {
            case Kind::Integer:
                if (type != QMetaType::LongLong)
                    return false;
                break;
            case Kind::Text:
                if (type != QMetaType::QString)
                    return false;
                break;
            case Kind::Real:
                // SQLite may store a REAL value with no fraction as an integer to save space, so
                // both types are accepted.
                if (type != QMetaType::LongLong && type != QMetaType::Double)
                    return false;
                break;
            case Kind::Any:
                break;
        }
    }
    return true;
}

std::vector<Shape> shapesOf(sqlite3* db) {
    std::vector<Shape> shapes;
    sqlite3_stmt* tables = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &tables,
                       nullptr);
    while (tables && sqlite3_step(tables) == SQLITE_ROW) {
        Shape s;
        s.table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(tables, 0)));
        if (s.table == QLatin1String("QueryDef") || s.table.startsWith(QLatin1String("sqlite_")))
            continue;
        sqlite3_stmt* info = nullptr;
        const QByteArray sql = QStringLiteral("PRAGMA table_info(\"%1\")").arg(s.table).toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), -1, &info, nullptr);
        int pkCount = 0, pkColumn = -1;
        QStringList names;
        while (info && sqlite3_step(info) == SQLITE_ROW) {
            const QString type =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 2)))
                    .toUpper();
            names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
            // The order of the tests matters: a type name holding both INT and TEXT counts as
            // Integer.
            s.kinds.push_back(type.contains(QLatin1String("INT"))    ? Kind::Integer
                              : type.contains(QLatin1String("TEXT")) ? Kind::Text
                              : type.contains(QLatin1String("REAL")) ? Kind::Real
                                                                     : Kind::Any);
            if (sqlite3_column_int(info, 5) > 0) {
                ++pkCount;
                if (type == QLatin1String("INTEGER"))
                    pkColumn = static_cast<int>(s.kinds.size()) - 1;
            }
        }
        sqlite3_finalize(info);
        // Only a single key column declared exactly INTEGER stands for the rowid. In a key of
        // several columns the values are stored in the record, so no column may be expected to be
        // Null.
        if (pkCount == 1)
            s.rowidAlias = pkColumn;
        QStringList marks;
        // Runs to names.size() inclusive because the rowid takes a place of its own: 3 columns
        // need 4 marks.
        for (int i = 0; i <= names.size(); ++i)
            marks << QStringLiteral("?");
        const QByteArray insert =
            QStringLiteral("INSERT OR IGNORE INTO \"%1\" (rowid, %2) VALUES (%3)")
                .arg(s.table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                .toUtf8();
        sqlite3_prepare_v2(db, insert.constData(), -1, &s.insert, nullptr);
        // A table whose insert cannot be prepared, such as one without a rowid, is left out, so no
        // record can match it.
        if (s.insert)
            shapes.push_back(s);
    }
    sqlite3_finalize(tables);
    return shapes;
}

// The pages on the free list (trunk and leaf pages), read from the file header's list.
QSet<quint32> freePages(const QByteArray& file, int pageSize) {
    QSet<quint32> free;
    const auto* data = reinterpret_cast<const uchar*>(file.constData());
    const quint32 pages = static_cast<quint32>(file.size() / pageSize);
    quint32 trunk = be(data + 32, 4);
    // The range test keeps the read inside the file, and the contains() test ends the walk when a
    // damaged list leads back to a page already seen.
    while (trunk >= 1 && trunk <= pages && !free.contains(trunk)) {
        free.insert(trunk);
        const uchar* t = data + static_cast<qint64>(trunk - 1) * pageSize;
        const quint32 count = be(t + 4, 4);
        // The count may be damaged, so the page size bounds the loop as well: a page of 4096 bytes
        // has room for 1022 entries.
        for (quint32 i = 0; i < count && 8 + 4 * i + 4 <= static_cast<quint32>(pageSize); ++i)
            free.insert(be(t + 8 + 4 * i, 4));
        trunk = be(t, 4);
    }
    return free;
}

}  // namespace

// Returns the number of rows added, 0 also when the file cannot be read or its header makes no
// sense. It opens no transaction, so unless the caller has one open each insert commits by itself.
int SalvageLeafPages(const QString& damagedPath, sqlite3* to) {
    QFile f(damagedPath);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray file = f.readAll();
    if (file.size() < 100)
        return 0;
    const auto* data = reinterpret_cast<const uchar*>(file.constData());
    // The size field has two bytes and cannot hold 65536, so the format writes 1 for it.
    int pageSize = static_cast<int>(be(data + 16, 2));
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)))
        return 0;
    // Byte 20 of the file header is the space reserved at the end of each page, which holds no
    // cells.
    const int usable = pageSize - data[20];
    const QSet<quint32> free = freePages(file, pageSize);
    std::vector<Shape> shapes = shapesOf(to);
    int added = 0;
    const quint32 pages = static_cast<quint32>(file.size() / pageSize);
    std::vector<QVariant> values;
    for (quint32 pgno = 1; pgno <= pages; ++pgno) {
        // A free page may still look like a leaf and hold rows that were deleted; reading it would
        // bring them back.
        if (free.contains(pgno))
            continue;
        const uchar* page = data + static_cast<qint64>(pgno - 1) * pageSize;
        // Page 1 starts with the 100-byte file header. Only the page header moves; cell offsets
        // still count from the start of the page, hence page + offset below.
        const uchar* header = pgno == 1 ? page + 100 : page;
        if (header[0] != 0x0D)  // table leaf pages only
            continue;
        const quint32 cells = be(header + 3, 2);
        const uchar* pageEnd = page + usable;
        for (quint32 c = 0; c < cells; ++c) {
            const uchar* ptr = header + 8 + 2 * c;
            if (ptr + 2 > pageEnd)
                break;
            const quint32 offset = be(ptr, 2);
            if (offset < 8 || offset >= static_cast<quint32>(usable))
                continue;
            const uchar* p = page + offset;
            qint64 payload, rowid;
            if (!varint(p, pageEnd, payload) || !varint(p, pageEnd, rowid))
                continue;
            // A table leaf keeps at most usable - 35 bytes of a record on the page, 4061 of 4096.
            if (payload < 1 || payload > usable - 35 || p + payload > pageEnd)
                continue;  // spills onto overflow pages, or runs past the page: not salvaged
            if (!decodeRecord(p, p + payload, values))
                continue;
            const Shape* match = nullptr;
            bool ambiguous = false;
            for (const Shape& s : shapes) {
                if (fits(s, values)) {
                    // A second fit makes the record ambiguous, and it stays so for later fits
                    // since match is never cleared. Tables with the same column kinds thus get no
                    // rows, rather than perhaps the wrong ones.
                    ambiguous = match != nullptr;
                    match = &s;
                }
            }
            if (!match || ambiguous)
                continue;
            sqlite3_stmt* st = match->insert;
            // SQLite refuses new bindings on a statement that has been stepped, so the reset comes
            // first.
            sqlite3_reset(st);
            sqlite3_bind_int64(st, 1, rowid);
            for (size_t i = 0; i < values.size(); ++i) {
                // The record holds Null for the alias column; binding the cell's rowid there makes
                // it agree with parameter 1.
                const QVariant& v =
                    static_cast<int>(i) == match->rowidAlias ? QVariant(rowid) : values[i];
                const int idx = static_cast<int>(i) + 2;
                if (v.isNull())
                    sqlite3_bind_null(st, idx);
                else if (v.typeId() == QMetaType::LongLong)
                    sqlite3_bind_int64(st, idx, v.toLongLong());
                else if (v.typeId() == QMetaType::Double)
                    sqlite3_bind_double(st, idx, v.toDouble());
                else if (v.typeId() == QMetaType::QString) {
                    const QByteArray t = v.toString().toUtf8();
                    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because t is
                    // gone before the step below.
                    sqlite3_bind_text(st, idx, t.constData(), t.size(), SQLITE_TRANSIENT);
                } else {
                    const QByteArray b = v.toByteArray();
                    sqlite3_bind_blob(st, idx, b.constData(), b.size(), SQLITE_TRANSIENT);
                }
            }
            // An insert ignored because the key is taken also ends in SQLITE_DONE, so only
            // sqlite3_changes shows that a row went in. When a key turns up twice in the file, the
            // first copy that goes in stays.
            if (sqlite3_step(st) == SQLITE_DONE && sqlite3_changes(to) > 0)
                ++added;
        }
    }
    for (Shape& s : shapes)
        sqlite3_finalize(s.insert);
    return added;
}
