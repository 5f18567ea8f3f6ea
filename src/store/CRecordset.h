#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <limits>
#include <memory>
#include <vector>

class CDatabase;
class PgCells;
struct sqlite3_stmt;
struct sqlite3_value;

enum RecordsetType { dbOpenDynaset = 2, dbOpenSnapshot = 4 };

// One field of the current row in a row-by-row read: its storage class (the file's
// SQLITE_INTEGER ... SQLITE_NULL; a server cell is given the class of its column's type) and
// what the typed reads take from it.
struct LiveCell {
    enum Type { Untaken = 0, Integer = 1, Real = 2, Text = 3, Blob = 4, Null = 5 };
    int type = Untaken;
    qint64 whole = 0;                // an Integer cell's value
    sqlite3_value* value = nullptr;  // the file's value
    const char* text = nullptr;      // a server cell's text and its length in bytes
    int length = 0;
};

// The rows of one query result, held in memory (a snapshot: the rows as they were when opened).
// An updatable result (dynaset) also writes through to the query's table: Edit/AddNew, set the
// fields, Update; Delete removes the current row. Field positions are 0-based in the query's
// column order. Typed getters raise GavError 94 (invalid use of Null) on a Null column and 6
// (overflow) when the value does not fit; a getter on no current row raises 3021.
class CRecordset {
  public:
    CRecordset() = default;

    bool Eof() const { return m_pos >= m_rowCount || m_pos < 0; }
    void MoveNext();
    int RecordCount() const { return m_rowCount; }
    int AbsolutePosition() const { return m_pos; }

    int FieldCount() const { return static_cast<int>(m_columns.size()); }
    QString FieldName(int pos) const { return m_columns.value(pos); }
    int FieldIndex(const QString& name) const;  // -1 when the result has no such column

    // The value of column i of a statement's current row (Null is an invalid QVariant).
    static QVariant ColumnValue(sqlite3_stmt* st, int i);
    // A stored value as a whole number: 94 for Null, 6 beyond 64 bits, 13 for text that is not
    // one; a double is rounded.
    static qint64 WholeNumber(const QVariant& v);

    // Raw values (Null is an invalid/null QVariant).
    QVariant Value(int pos) const;
    QVariant Value(const QString& name) const { return Value(indexOf(name)); }
    bool IsNull(int pos) const {
        if (const LiveCell* cell = liveCell(pos))
            return cell->type == LiveCell::Null;
        return current(pos).isNull();
    }
    bool IsNull(const QString& name) const { return Value(name).isNull(); }

    // Typed reads that need a value.
    qint16 Int16(int pos) const { return fitted<qint16>(whole(pos)); }
    qint16 Int16(const QString& name) const { return Int16(indexOf(name)); }
    qint32 Int32(int pos) const { return fitted<qint32>(whole(pos)); }
    qint32 Int32(const QString& name) const { return Int32(indexOf(name)); }
    double Double(int pos) const;
    double Double(const QString& name) const { return Double(indexOf(name)); }
    bool Bool(int pos) const { return whole(pos) != 0; }
    bool Bool(const QString& name) const { return Bool(indexOf(name)); }
    QString Text(int pos) const;
    QString Text(const QString& name) const { return Text(indexOf(name)); }

    // Updatable results only.
    void Edit();
    void AddNew();
    void SetValue(const QString& name, const QVariant& value);
    void SetValue(int pos, const QVariant& value) { SetValue(FieldName(pos), value); }
    void SetBool(const QString& name, bool value) { SetValue(name, value ? -1 : 0); }
    void Update();
    void Delete();
    void CancelUpdate();
    void Close();

  private:
    friend class CDatabase;
    enum class EditMode { None, Edit, AddNew };
    int indexOf(const QString& name) const;
    const QVariant& current(int pos) const;

    // In a row-by-row read, field pos of the current row, taken from the statement (the file) or
    // the server's result when first asked; nothing otherwise or where current() would raise.
    // Only a value of the cell's own kind is read from it: every other read goes through
    // current(), as for a whole result.
    const LiveCell* liveCell(int pos) const {
        if (static_cast<size_t>(pos) >= m_liveCells.size() || Eof())
            return nullptr;
        LiveCell& cell = m_liveCells[static_cast<size_t>(pos)];
        if (cell.type == LiveCell::Untaken)
            take(cell, pos);
        return &cell;
    }
    void take(LiveCell& cell, int pos) const;
    // Starts a row-by-row read's next row: no field taken yet.
    void startLiveRow() { m_liveCells.assign(m_columns.size(), {}); }
    void endLiveRows() {
        m_liveCells.clear();
        m_live = nullptr;
        m_pgCells = nullptr;
        m_rowCount = 0;
    }

    qint64 whole(int pos) const {
        const LiveCell* cell = liveCell(pos);
        return cell && cell->type == LiveCell::Integer ? cell->whole : WholeNumber(current(pos));
    }
    template <typename T>
    static T fitted(qint64 n) {
        if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max())
            overflow();
        return static_cast<T>(n);
    }
    [[noreturn]] static void overflow();
    int liveColumn(int pos) const {
        return m_liveRowIdColumn >= 0 && pos >= m_liveRowIdColumn ? pos + 1 : pos;
    }
    const QVariant* row(int r) const {
        return m_cells.data() + static_cast<size_t>(r) * m_columns.size();
    }
    QVariant* row(int r) { return m_cells.data() + static_cast<size_t>(r) * m_columns.size(); }
    void appendRow(const std::vector<QVariant>& values);

    QStringList m_columns;
    QHash<QString, int> m_index;  // lower-cased column name -> position
    QHash<QString, int> m_exact;  // column name as the query spells it -> position
    // The rows' values one after the other, FieldCount() per row: one allocation for the result.
    std::vector<QVariant> m_cells;
    int m_rowCount = 0;
    std::vector<qint64> m_rowIds;  // rowid per row, for updatable results
    std::vector<bool> m_deleted;   // rows deleted through this result
    int m_pos = 0;

    // Row by row (CDatabase::ForEachRow): the one row is the statement's current row (file) or
    // row m_pgRow of the server's result, each cell read from it when asked, without copying
    // the row into m_cells. A cell is taken once per row: every sqlite3_column_* call locks the
    // connection, the sqlite3_value_* calls on the value taken do not; on a server its text,
    // length and Null test are libpq calls each.
    sqlite3_stmt* m_live = nullptr;
    int m_liveRowIdColumn = -1;
    const PgCells* m_pgCells = nullptr;
    int m_pgRow = 0;
    mutable QVariant m_liveValue;
    mutable std::vector<LiveCell> m_liveCells;  // one per field, empty outside a row-by-row read

    CDatabase* m_db = nullptr;  // set for updatable results
    QString m_table;            // the table updates land in
    EditMode m_mode = EditMode::None;
    std::vector<QVariant> m_buffer;  // the row being edited or added
    std::vector<bool> m_dirty;
};
