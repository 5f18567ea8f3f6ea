#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <vector>

#include "CRecordset.h"
#include "base/GavError.h"

struct sqlite3;
struct sqlite3_stmt;
class PgConnection;

// A typed query parameter. 16-bit and 32-bit values outside their range raise error 6.
struct Param {
    enum class Kind { Int16, Int32, Bool, Text, Double };
    QString name;
    Kind kind = Kind::Int16;
    qint64 value = 0;
    QString text;
    double real = 0;

    QVariant bound() const {
        if (kind == Kind::Double)
            return QVariant(real);
        if (kind != Kind::Text)
            return QVariant(value);
        return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
    }

    static Param I16(const QString& n, qint64 v) { return {n, Kind::Int16, v, {}, 0}; }
    static Param I32(const QString& n, qint64 v) { return {n, Kind::Int32, v, {}, 0}; }
    static Param B(const QString& n, bool v) { return {n, Kind::Bool, v ? -1 : 0, {}, 0}; }
    static Param T(const QString& n, const QString& v) { return {n, Kind::Text, 0, v, 0}; }
    static Param D(const QString& n, double v) { return {n, Kind::Double, 0, {}, v}; }

    // Whether v fits a parameter of that kind: 16-bit and 32-bit values have their ranges,
    // every engine refuses the others with error 6 before anything is sent.
    static bool Fits(Kind kind, qint64 v) {
        switch (kind) {
            case Kind::Int16:
                return v >= std::numeric_limits<qint16>::min() &&
                       v <= std::numeric_limits<qint16>::max();
            case Kind::Int32:
                return v >= std::numeric_limits<qint32>::min() &&
                       v <= std::numeric_limits<qint32>::max();
            case Kind::Bool:
            case Kind::Text:
            case Kind::Double:
                return true;
        }
        return false;
    }
};
using Params = std::vector<Param>;

// Raises error 6 when a value does not fit its parameter's kind: checked before anything runs.
void RequireFit(const Params& params);

// The errors of a write that was to touch one row and touched none: the row to be changed or
// deleted is not there (3167), or the row to be added was not added (3000). Nothing was stored
// by that write; the caller's transaction undoes the rest.
GavError RowNotFound(const QString& table);
GavError RowNotAdded(const QString& table);

// Takes one row of a result read row by row: the recordset holds just that row.
using RowSink = std::function<void(const CRecordset&)>;

class CDatabase;

// A stored, named query of the pool file: its SQL and the table its updatable results write to.
class CQueryDef {
  public:
    CQueryDef() = default;
    const QString& Name() const { return m_name; }
    // Sets a parameter by name; raises 3265 for a parameter the query does not have.
    void SetParam(const QString& name, Param::Kind kind, qint64 value);
    void SetInt16(const QString& name, qint64 v) { SetParam(name, Param::Kind::Int16, v); }
    void SetInt32(const QString& name, qint64 v) { SetParam(name, Param::Kind::Int32, v); }
    void SetBool(const QString& name, bool v) { SetParam(name, Param::Kind::Bool, v ? -1 : 0); }
    CRecordset OpenRecordset(RecordsetType type = dbOpenSnapshot);

  private:
    friend class CDatabase;
    void read(CRecordset& rs, RecordsetType type, const RowSink* sink);
    CDatabase* m_db = nullptr;
    QString m_name;
    QString m_sql;
    QString m_table;
    QHash<QString, Param::Kind> m_declared;
    Params m_params;
};

// The pool database, with the stored queries of the pool, transactions (a nested BeginTrans is a
// savepoint) and the error mapping of the program. Every failure raises GavError. The pool is
// either one SQLite file opened with the sqlite3 library (Open, Create: the default) or a database
// on a PostgreSQL server (OpenServer, CreateServer); everything above this class works the same on
// both.
class CDatabase {
  public:
    static inline const QString kFileName = QStringLiteral("GAV.MDB");
    static constexpr int kDefaultBusyTimeoutMs = 2000;

    CDatabase();
    ~CDatabase();
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    // Opens an existing pool file. A damaged file raises 3049, a file that is not a pool
    // database 3343, a missing file 53, and a pool file whose tables, columns, indexes or stored
    // queries are not exactly the program's own (a trigger, a view, another table, a changed
    // query) 3346, naming what differs. The file is untrusted input: the connection refuses
    // ATTACH, DETACH, VACUUM and every schema or pragma write the program does not make itself.
    void Open(const QString& path, int busyTimeoutMs = kDefaultBusyTimeoutMs);
    // Opens an existing pool file like Open, except that stored queries that are not the
    // program's own are not refused: the connection runs the program's own, and
    // ForeignQueries() names the stored ones that differ, for a repair to reinstall.
    void OpenWithOwnQueries(const QString& path, int busyTimeoutMs = kDefaultBusyTimeoutMs);
    // The stored queries found not to be the program's own by OpenWithOwnQueries.
    const QStringList& ForeignQueries() const { return m_foreignQueries; }
    // Creates a new, empty pool file (schema and stored queries, no rows); refuses an existing
    // file.
    void Create(const QString& path, int busyTimeoutMs = kDefaultBusyTimeoutMs);
    // Opens the pool held by a database on a PostgreSQL server. conninfo is a libpq connection
    // string or URI and holds no password (refused, 5): libpq's password file or environment
    // gives it. A server that cannot be reached raises 3043, a refused account 3029, a database
    // that holds no pool 3343, and a pool whose tables or stored queries are not exactly the
    // program's own 3346. busyTimeoutMs becomes the lock timeout: a wait past it raises 3186.
    void OpenServer(const QString& conninfo, int busyTimeoutMs = kDefaultBusyTimeoutMs);
    // Installs the pool's tables and stored queries into a server database that holds no pool
    // yet and opens it; refuses (3204) a database that holds one. fill writes the first rows
    // (a season, the rules) in the same transaction: when it fails, nothing at all is stored.
    void CreateServer(const QString& conninfo, int busyTimeoutMs = kDefaultBusyTimeoutMs,
                      const std::function<void(CDatabase&)>& fill = {});
    void Close();
    bool IsOpen() const;
    // The pool file's path; empty for a pool on a server.
    const QString& Path() const { return m_path; }
    // True while a pool on a server is open.
    bool IsServer() const { return m_pg != nullptr; }
    // The connection string of the open server pool; empty for a pool file.
    const QString& Server() const { return m_server; }
    // The server connection of an open server pool; null for a pool file.
    PgConnection* ServerConnection() const { return m_pg.get(); }

    CQueryDef QueryDefs(const QString& name);
    // Runs a stored query, or a literal SELECT when name starts with "select".
    CRecordset OpenRecordset(const QString& nameOrSql, RecordsetType type = dbOpenSnapshot,
                             const Params& params = {});
    // Runs a stored query or a literal SELECT like a snapshot, but hands the rows to sink one at
    // a time as they are read instead of keeping them: for long results that are used once.
    // The sink must not run the same query. An exception from the sink ends the read.
    void ForEachRow(const QString& nameOrSql, const Params& params, const RowSink& sink);
    // Runs a statement (DELETE, UPDATE, INSERT) with bound parameters; returns rows affected.
    int Execute(const QString& sql, const Params& params = {});
    // Runs a statement once per parameter set, in order; returns each run's rows affected. The
    // errors are Execute's, and every set is checked for range (6) before anything runs. The
    // batch is all or nothing: a failed run undoes every run of the batch and raises its error;
    // inside a transaction, the transaction goes on as it was before the call, outside one the
    // batch is a transaction of its own. On a server the runs go in a few round trips. (A server
    // connection set to leave a failed statement's transaction to be rolled back leaves a failed
    // batch's the same way.)
    std::vector<int> ExecuteMany(const QString& sql, const std::vector<Params>& rows);
    // Runs update once per parameter set, then insert for the sets whose update changed no row:
    // rows written where they are and added where they are not, in two batches, all or nothing.
    void UpdateElseInsertMany(const QString& update, const QString& insert,
                              std::vector<Params> rows);
    // Runs an INSERT of one row once per parameter set, as ExecuteMany; a run that added no row
    // is an error, and the batch is then undone.
    void InsertMany(const QString& insert, const std::vector<Params>& rows);

    // Starts a transaction that may write anything: on the file engine it holds the file's write
    // lock, on a server the pool's writer lock, so writers run one at a time on both engines.
    void BeginTrans();
    // Starts a transaction that writes one player's sheet and nothing else. On a server such
    // transactions of different players run side by side; each still waits for a running
    // BeginTrans writer (a lock, a correction) to end, and that writer for them, so a sheet saved
    // after reading the week's status under this transaction never lands in a week locked
    // meanwhile. On the file engine it is BeginTrans.
    void BeginSheetTrans(qint32 playerId);
    void CommitTrans();
    void Rollback();
    int TransactionDepth() const;

    // "ok", or the first problems the integrity check (quick: the faster check) reports. On a
    // server, whose storage the server itself keeps, it checks the pool's own consistency.
    QString IntegrityCheck(bool quick = false);

    // Pool settings kept in the file (the master password hash, ...).
    QString Setting(const QString& name, const QString& defaultValue = {});
    void SetSetting(const QString& name, const QString& value);

    // Lets the program's own schema work (creating the tables, reinstalling the stored queries)
    // past the connection's guard while it lives.
    class SchemaWrites {
      public:
        explicit SchemaWrites(CDatabase& db);
        ~SchemaWrites();
        SchemaWrites(const SchemaWrites&) = delete;
        SchemaWrites& operator=(const SchemaWrites&) = delete;

      private:
        CDatabase& m_db;
        bool m_before;
    };

    // The raw SQLite handle, for the online backup API; null for a server pool.
    sqlite3* Handle() const;

    // Copies every readable row of a damaged pool file into a fresh file built from the schema,
    // then swaps it in; the damaged file is kept beside it (its path is returned). A file that
    // is not a pool database is refused (3343) and left untouched.
    static QString Repair(const QString& path);
    // True when the file at path is an SQLite file that holds the pool schema.
    static bool IsPoolFile(const QString& path, QString* why = nullptr);

    // Used by CRecordset and CQueryDef. With a sink, each row is handed to it and not kept.
    void Fill(CRecordset& rs, const QString& sql, const Params& params, const QString& table,
              bool updatable, const RowSink* sink = nullptr);
    void WriteRow(CRecordset& rs, bool insert);
    void DeleteRow(CRecordset& rs);

  private:
    void read(CRecordset& rs, const QString& nameOrSql, RecordsetType type, const Params& params,
              const RowSink* sink);
    enum class Mode { Open, OwnQueries, Create };
    void open(const QString& path, int busyTimeoutMs, Mode mode);
    void openServer(const QString& conninfo, int busyTimeoutMs,
                    const std::function<void(CDatabase&)>* create);
    void loadOwnQueries(bool server);
    void beginServer(qint32 sheetOwner);
    void fillServer(CRecordset& rs, const QString& sql, const Params& params, const QString& table,
                    bool updatable, const RowSink* sink);
    void writeServerRow(CRecordset& rs, bool insert);
    QString serverConsistency();
    void checkOpenedPool(const QString& path, Mode mode);
    static constexpr int kOpenTries = 4;
    void guard();
    void setSchemaWrites(bool allowed);
    static int authorize(void* self, int action, const char* a, const char* b, const char* dbName,
                         const char* trigger);
    sqlite3_stmt* prepared(const QString& sql);
    void bind(sqlite3_stmt* st, const Params& params);
    void step(sqlite3_stmt* st);
    [[noreturn]] void raise(int sqliteCode, const QString& text);
    [[noreturn]] void raiseLast();
    QString m_path;
    int m_depth = 0;
    sqlite3* m_handle = nullptr;
    QHash<QString, sqlite3_stmt*> m_cache;  // prepared statements by SQL text
    QHash<sqlite3_stmt*, std::vector<std::pair<QString, int>>> m_paramIndex;  // see bind()
    QHash<QString, QString> m_writeSql;  // row-write statements by table and columns set
    QHash<QString, CQueryDef> m_queryDefs;
    QStringList m_foreignQueries;
    bool m_schemaWrites = false;
    std::unique_ptr<PgConnection> m_pg;  // set while a server pool is open
    QString m_server;
};

// Rolls back on destruction unless committed: the shape every writing procedure uses.
class CTransaction {
  public:
    explicit CTransaction(CDatabase& db) : m_db(db) {
        m_db.BeginTrans();
        m_open = true;
    }
    ~CTransaction() {
        if (m_open) {
            try {
                m_db.Rollback();
            } catch (...) {
            }
        }
    }
    void Commit() {
        m_db.CommitTrans();
        m_open = false;
    }
    CTransaction(const CTransaction&) = delete;
    CTransaction& operator=(const CTransaction&) = delete;

  private:
    CDatabase& m_db;
    bool m_open = false;
};
