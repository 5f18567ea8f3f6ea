#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

#include "CDatabase.h"

struct pg_conn;
struct pg_result;

// The rows of one result read from the pool server, held in memory. A column named _rowid_ (the
// row's identity on the server) is kept apart and not counted among the fields. Typed getters
// raise GavError 94 (invalid use of Null) on a Null column, 6 (overflow) when the value does not
// fit and 3021 when there is no current row.
class PgRows {
  public:
    bool Eof() const { return m_pos >= m_rowCount || m_pos < 0; }
    void MoveNext();
    void MoveFirst() { m_pos = 0; }
    int RecordCount() const { return m_rowCount; }

    int FieldCount() const { return static_cast<int>(m_columns.size()); }
    QString FieldName(int pos) const { return m_columns.value(pos); }
    int FieldIndex(const QString& name) const;  // -1 when the result has no such column
    // The server identity of the current row (its _rowid_ column); -1 when the result has none.
    qint64 RowId() const;

    QVariant Value(int pos) const;
    QVariant Value(const QString& name) const { return Value(indexOf(name)); }
    bool IsNull(int pos) const { return Value(pos).isNull(); }
    bool IsNull(const QString& name) const { return Value(name).isNull(); }
    qint16 Int16(int pos) const;
    qint16 Int16(const QString& name) const { return Int16(indexOf(name)); }
    qint32 Int32(int pos) const;
    qint32 Int32(const QString& name) const { return Int32(indexOf(name)); }
    double Double(int pos) const;
    double Double(const QString& name) const { return Double(indexOf(name)); }
    bool Bool(int pos) const;
    bool Bool(const QString& name) const { return Bool(indexOf(name)); }
    QString Text(int pos) const;
    QString Text(const QString& name) const { return Text(indexOf(name)); }

  private:
    friend class PgConnection;
    friend class CDatabase;  // moves the rows into its own result
    int indexOf(const QString& name) const;
    const QVariant& current(int pos) const;
    qint64 whole(int pos) const;

    QStringList m_columns;
    QHash<QString, int> m_index;  // lower-cased column name -> position
    std::vector<QVariant> m_cells;
    std::vector<qint64> m_rowIds;
    bool m_hasRowIds = false;  // the result had a _rowid_ column
    int m_rowCount = 0;
    int m_pos = 0;
};

// Takes one row of a result read row by row: the rows object holds just that row.
using PgRowSink = std::function<void(const PgRows&)>;

// A whole result as the server sent it, for a reader that takes each cell once, straight from
// libpq's text: no value is made for a cell nobody asks for. Fields are counted as in PgRows
// (the _rowid_ columns left out). A cell reads as PgRows would read it.
class PgCells {
  public:
    int RowCount() const { return m_rows; }
    const QStringList& Names() const { return m_names; }  // spelled as the pool spells them
    bool HasRowIds() const { return m_hasRowIds; }

    QVariant Value(int row, int field) const;
    // Takes a cell for a row-by-row read: Null, a whole number (Booleans as -1/0), a real
    // number's or a text's text, or (bytes) a Blob to be read through Value.
    void Take(int row, int field, LiveCell* cell) const;
    // A taken Real or Text cell's value.
    static double Real(const LiveCell& cell);
    static QString Text(const LiveCell& cell);

  private:
    friend class PgConnection;
    const pg_result* m_result = nullptr;
    QStringList m_names;
    std::vector<int> m_columns;  // field -> column of the result
    std::vector<unsigned int> m_types;
    std::vector<int> m_kinds;  // per field, the LiveCell type of a cell that is not Null
    int m_rows = 0;
    bool m_hasRowIds = false;
};

// One connection to a pool on a PostgreSQL server, through libpq. SQL names its parameters
// :pName, as the file engine does; they are always sent bound and typed (16-bit, 32-bit, Boolean
// as -1/0, double, text), never pasted into the text, and whole numbers outside their kind's
// range raise error 6 before anything is sent. Every statement is prepared once per connection.
// Failures raise GavError with the program's error numbers (MapSqlState).
class PgConnection {
  public:
    PgConnection();
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Connects with a libpq connection string or URI. A password in it is refused (error 5): the
    // account's password comes from libpq's own password file or environment. An unknown account
    // or a wrong password raises 3029, a server that cannot be reached 3043. busyTimeoutMs
    // becomes the session's lock timeout. The session's commits are synchronous: a commit that
    // returned survives the server stopping hard.
    void Open(const QString& conninfo, int busyTimeoutMs = CDatabase::kDefaultBusyTimeoutMs);
    void Close();
    bool IsOpen() const;
    // The server process serving this connection.
    int ServerPid() const;
    pg_conn* Handle() const { return m_conn; }

    // When on (the default), a statement that fails inside a transaction is undone alone and the
    // transaction goes on as it was before it, as on the file engine: a save that met a locked row
    // can be tried again without starting over. Costs a savepoint per statement in a
    // transaction. When off, a failed statement leaves the transaction to be rolled back.
    void SetStatementRollback(bool on) { m_statementRollback = on; }

    // Runs a statement; returns the rows it affected.
    int Execute(const QString& sql, const Params& params = {});
    // Runs a statement once per parameter set; returns each run's affected rows. Every set is
    // checked (error 6) before anything is sent; the runs go to the server in pipelines of
    // kBatchChunk, one round trip each. The batch is all or nothing: in a transaction with
    // statement rollback on, a failed run undoes the whole batch and the transaction goes on as
    // before the call; outside a transaction the batch is a transaction of its own. With
    // statement rollback off, a failed run leaves the transaction to be rolled back. The first
    // failure is raised.
    std::vector<int> ExecuteMany(const QString& sql, const std::vector<Params>& rows);
    static constexpr int kBatchChunk = 500;
    // Runs a query and reads its whole result.
    PgRows Query(const QString& sql, const Params& params = {});
    // Runs a query, reads its whole result and hands it to take as it stands; the cells are
    // valid during the call only.
    void QueryCells(const QString& sql, const Params& params,
                    const std::function<void(const PgCells&)>& take);
    // Runs a query and hands its rows to sink one at a time as they arrive, keeping none. The
    // sink must not use this connection; an exception from it ends the read (and is rethrown).
    void ForEachRow(const QString& sql, const Params& params, const PgRowSink& sink);

    // A BeginTrans inside an open transaction is a savepoint; CommitTrans and Rollback end the
    // innermost level. A transaction that the server aborted is rolled back by CommitTrans, which
    // then raises an error: a failed save never reports success.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    int TransactionDepth() const { return m_depth; }

    // A pool text holds any code from 0 up (a pick or a rating may be code 0), PostgreSQL text
    // no U+0000: on the server U+0000 is kept as U+FFFF (as pools have always kept it), and a
    // real U+FFFF or U+FFFE as U+FFFE followed by it, so every text reads back exactly. These
    // give a text its server form (UTF-8) and back; every text parameter and result goes
    // through them.
    static QByteArray ServerText(const QString& text);
    static QString PoolText(const char* data, int length);

    // The error number for a server error's SQLSTATE (five characters).
    static int MapSqlState(const QByteArray& sqlState);

  private:
    struct Statement {
        QByteArray name;                 // of the prepared statement on the server
        std::vector<QString> callNames;  // the call's parameter names and kinds, in its order
        std::vector<Param::Kind> callKinds;
        std::vector<int> order;           // parameter k of the call -> $n - 1
        std::vector<unsigned int> types;  // per $n
        bool matches(const Params& params) const;
    };
    struct Translated {
        QByteArray sql;     // with $1, $2, ... in place of the names
        QStringList names;  // the names in $n order
    };
    struct Bound;

    void ensureConnected();
    void setUpSession();
    const Translated& translate(const QString& sql);
    const Statement& prepare(const QString& sql, const Params& params);
    pg_result* run(const QString& sql, const Params& params, int* affected);
    // Inside a transaction: SAVEPOINT, the one command `send` queues, and RELEASE in one round
    // trip; gives the command's result. A failed command is rolled back to the savepoint (the
    // transaction goes on) and raised.
    pg_result* underSavepoint(const std::function<void()>& send);
    void exec(const char* sql);
    void check(pg_result* result, bool duringCommit = false);
    [[noreturn]] void raise(pg_result* result, bool duringCommit);
    [[noreturn]] void lost(const QString& message, bool duringCommit);
    void fill(PgRows& rows, pg_result* result, bool append);
    // How a result's fields become cells: each column's type, the hidden _rowid_ columns and the
    // one that gives the row's identity (-1: none).
    struct Layout {
        std::vector<unsigned int> types;
        std::vector<bool> hidden;
        int rowIdCol = -1;
    };
    static Layout fillColumns(PgRows& rows, pg_result* result, bool append);
    static void fillRow(PgRows& rows, pg_result* result, int row, const Layout& layout);

    pg_conn* m_conn = nullptr;
    int m_lockTimeoutMs = CDatabase::kDefaultBusyTimeoutMs;
    bool m_statementRollback = true;
    int m_depth = 0;
    int m_nextStatement = 0;
    QHash<QString, Translated> m_translated;
    // By SQL text; one per set of parameter names and kinds the text was run with.
    QHash<QString, std::vector<Statement>> m_statements;
};
