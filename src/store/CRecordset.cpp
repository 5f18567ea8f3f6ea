/*
 * Reads and edits the rows of one query result. A read is answered from the edit buffer while an
 * edit is open, from the statement or server result during a row-by-row read, and otherwise from
 * m_cells. The typed getters try the taken LiveCell first and leave Null and values of another
 * kind to current(). Edit or AddNew must come before SetValue and Update, and Update hands the
 * whole recordset to the CDatabase, which reads m_buffer and m_dirty from it.
 */
#include "CRecordset.h"

#include <sqlite3.h>

#include <limits>

#include "CDatabase.h"
#include "PgConnection.h"
#include "base/GavError.h"

// The last step may leave m_pos one past the last row, which is Eof; a step from there raises.
void CRecordset::MoveNext() {
    if (Eof())
        throw GavError(Err::NoCurrentRow);
    ++m_pos;
}

// The exact spelling is tried first, which spares the lower-casing and tells apart columns that
// differ only in case. A column PlayerId asked for as playerid misses m_exact and is found through
// m_index.
int CRecordset::FieldIndex(const QString& name) const {
    auto exact = m_exact.constFind(name);
    if (exact != m_exact.constEnd())
        return exact.value();
    return m_index.value(name.toLower(), -1);
}

int CRecordset::indexOf(const QString& name) const {
    int i = FieldIndex(name);
    if (i < 0)
        throw GavError(Err::ItemNotFound,
                       QStringLiteral("Item not found in this collection: field '%1'.").arg(name));
    return i;
}

// The edit buffer comes before the Eof test, so the fields of an added row can be read even in an
// empty result. In a row-by-row read the reference points to m_liveValue, which the next call
// overwrites.
const QVariant& CRecordset::current(int pos) const {
    if (pos < 0 || pos >= FieldCount())
        throw GavError(Err::ItemNotFound);
    if (m_mode != EditMode::None)
        return m_buffer[pos];
    if (Eof())
        throw GavError(Err::NoCurrentRow);
    if (m_live) {
        // liveColumn steps over the row id column: with m_liveRowIdColumn at 2, field 1 reads
        // column 1 and field 2 reads column 3.
        m_liveValue = ColumnValue(m_live, liveColumn(pos));
        return m_liveValue;
    }
    if (m_pgCells) {
        m_liveValue = m_pgCells->Value(m_pgRow, pos);
        return m_liveValue;
    }
    if (!m_deleted.empty() && m_deleted[m_pos])
        throw GavError(Err::RowDeleted);
    return row(m_pos)[pos];
}

// take() stores SQLite's type code in the cell as it is, and the getters compare it with the
// LiveCell names, so the numbers must agree.
static_assert(LiveCell::Integer == SQLITE_INTEGER && LiveCell::Real == SQLITE_FLOAT &&
              LiveCell::Text == SQLITE_TEXT && LiveCell::Blob == SQLITE_BLOB &&
              LiveCell::Null == SQLITE_NULL);

// liveCell() calls this while the cell is Untaken. The value pointer holds only until the
// statement steps, so startLiveRow() has to clear the cells for each row.
void CRecordset::take(LiveCell& cell, int pos) const {
    if (m_pgCells) {
        m_pgCells->Take(m_pgRow, pos, &cell);
        return;
    }
    // The connection is used by one thread only, so the value may be read as it stands.
    sqlite3_value* value = sqlite3_column_value(m_live, liveColumn(pos));
    cell.value = value;
    cell.type = sqlite3_value_type(value);
    if (cell.type == SQLITE_INTEGER)
        cell.whole = sqlite3_value_int64(value);
}

QVariant CRecordset::ColumnValue(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(st, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(st, i));
        case SQLITE_TEXT:
            return QVariant(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                  sqlite3_column_bytes(st, i)));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)),
                                       sqlite3_column_bytes(st, i)));
        default:
            return QVariant();
    }
}

// Needs one value per column, because row() finds a row by multiplying with the column count. The
// insert may move the storage, so pointers from row() do not outlast it.
void CRecordset::appendRow(const std::vector<QVariant>& values) {
    m_cells.insert(m_cells.end(), values.begin(), values.end());
    ++m_rowCount;
}

QVariant CRecordset::Value(int pos) const {
    return current(pos);
}

qint64 CRecordset::WholeNumber(const QVariant& v) {
    if (v.isNull())
        throw GavError(Err::InvalidNull);
    if (v.typeId() == QMetaType::LongLong)  // what the file gives back for a whole number
        return *static_cast<const qlonglong*>(v.constData());
    bool ok = false;
    if (v.typeId() == QMetaType::Double) {
        double d = v.toDouble();
        // NaN is the one value unequal to itself. The bounds lie just inside the 64-bit range
        // (about 9.22e18), which keeps the cast below defined.
        if (d != d || d > 9.2e18 || d < -9.2e18)
            throw GavError(Err::Overflow);
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        return static_cast<qint64>(d < 0 ? d - 0.5 : d + 0.5);
    }
    qint64 n = v.toLongLong(&ok);
    if (!ok)
        throw GavError(Err::TypeMismatch);
    return n;
}

void CRecordset::overflow() {
    throw GavError(Err::Overflow);
}

double CRecordset::Double(int pos) const {
    if (const LiveCell* cell = liveCell(pos)) {
        if (cell->type == LiveCell::Integer)
            return static_cast<double>(cell->whole);  // as a whole number's value converts
        if (cell->type == LiveCell::Real)
            return m_pgCells ? PgCells::Real(*cell) : sqlite3_value_double(cell->value);
    }
    // Reached for a whole result, and for a live cell that holds text, a blob or Null; text that
    // reads as a number is converted.
    const QVariant& v = current(pos);
    if (v.isNull())
        throw GavError(Err::InvalidNull);
    bool ok = false;
    double d = v.toDouble(&ok);
    if (!ok)
        throw GavError(Err::TypeMismatch);
    return d;
}

QString CRecordset::Text(int pos) const {
    if (const LiveCell* cell = liveCell(pos); cell && cell->type == LiveCell::Text) {
        if (m_pgCells)
            return PgCells::Text(*cell);
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(cell->value)),
                                 sqlite3_value_bytes(cell->value));
    }
    const QVariant& v = current(pos);
    if (v.isNull())
        throw GavError(Err::InvalidNull);
    if (v.typeId() == QMetaType::QString)
        return *static_cast<const QString*>(v.constData());
    return v.toString();
}

void CRecordset::Edit() {
    if (!m_db)
        throw GavError(
            Err::ReadOnly,
            QStringLiteral(
                "Operation is not supported for this type of object: the result is read-only."));
    if (Eof())
        throw GavError(Err::NoCurrentRow);
    // The copy keeps the fields that are not set readable during the edit; the cleared flags keep
    // them out of the UPDATE.
    m_buffer.assign(row(m_pos), row(m_pos) + m_columns.size());
    m_dirty.assign(m_columns.size(), false);
    m_mode = EditMode::Edit;
}

// Needs no current row. Fields left unset read as Null but are not dirty, so on a server the
// INSERT leaves them to the column defaults.
void CRecordset::AddNew() {
    if (!m_db)
        throw GavError(
            Err::ReadOnly,
            QStringLiteral(
                "Operation is not supported for this type of object: the result is read-only."));
    m_buffer.assign(m_columns.size(), QVariant());
    m_dirty.assign(m_columns.size(), false);
    m_mode = EditMode::AddNew;
}

void CRecordset::SetValue(const QString& name, const QVariant& value) {
    if (m_mode == EditMode::None)
        throw GavError(Err::UpdateWithoutEdit);
    int i = indexOf(name);
    m_buffer[i] = value;
    // Marked even when the value equals the old one. A null value with this flag is what writes
    // NULL to the column.
    m_dirty[i] = true;
}

void CRecordset::Update() {
    if (m_mode == EditMode::None)
        throw GavError(Err::UpdateWithoutEdit);
    m_db->WriteRow(*this, m_mode == EditMode::AddNew);
    // Reached only when the write succeeded: after an exception the edit stays open with its
    // buffer, for another Update or a CancelUpdate.
    m_mode = EditMode::None;
}

void CRecordset::CancelUpdate() {
    m_mode = EditMode::None;
}

void CRecordset::Delete() {
    if (!m_db)
        throw GavError(
            Err::ReadOnly,
            QStringLiteral(
                "Operation is not supported for this type of object: the result is read-only."));
    if (Eof())
        throw GavError(Err::NoCurrentRow);
    m_db->DeleteRow(*this);
}

// The column names stay, so FieldIndex still answers, while Eof is true and, with m_db gone, Edit,
// AddNew and Delete raise ReadOnly.
void CRecordset::Close() {
    m_cells.clear();
    m_rowCount = 0;
    m_rowIds.clear();
    m_deleted.clear();
    m_pos = 0;
    m_db = nullptr;
    m_mode = EditMode::None;
}
