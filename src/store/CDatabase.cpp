/*
 * Runs the pool's stored queries, free SQL and recordset writes on one of two engines: an SQLite
 * file through m_handle, or a server through m_pg, which calls such as Fill, Execute and
 * BeginTrans test for first. Opening a file goes from the header test through guard() and
 * checkOpenedPool() to loadOwnQueries(), and a failure on the way ends in Close(). Reads pass from
 * read(), through a CQueryDef when a query is named, to Fill(); on a file, reads and writes share
 * the statements cached by prepared(). SQLite failures become GavError in raise(). m_depth counts
 * the open transaction levels of a file and decides savepoint names, batch units and whether a
 * busy read is tried again.
 */
#include "CDatabase.h"

#include <sqlite3.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <limits>

#include "KeptFile.h"
#include "PgConnection.h"
#include "PgSchema.h"
#include "Schema.h"
#include "base/GavError.h"
#include "base/OutputFile.h"

namespace {

// An updatable select carries its row id under this name. Fill() keeps such a column out of the
// visible fields and stores its values in m_rowIds, where WriteRow and DeleteRow find the row to
// change.
constexpr const char* kRowIdColumn = "_rowid_";

// Maps an SQLite result code (primary or extended) onto the program's error numbers.
int mapSqliteCode(int code, const QString& text) {
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff is 5, SQLITE_BUSY. Without the mask an extended code would fall through to Err::Engine.
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Err::RowLocked;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return Err::Damaged;
        case SQLITE_FULL:
        case SQLITE_NOMEM:
            return Err::DiskFull;
        case SQLITE_READONLY:
            return Err::ReadOnly;
        case SQLITE_CANTOPEN:
            return Err::FileAccess;
        case SQLITE_CONSTRAINT:
            // The mask above has dropped the kind of constraint, so the message has to tell a NOT
            // NULL failure from the rest, which are reported as DuplicateRow.
            if (text.contains(QLatin1String("NOT NULL")))
                return Err::InvalidNull;
            return Err::DuplicateRow;
        case SQLITE_ERROR:
            if (text.contains(QLatin1String("no such table")))
                return Err::UnknownQuery;
            return Err::Engine;
        default:
            return Err::Engine;
    }
}

// True is stored as -1 and false as 0, the same values SetParam and bindVariant use, so a flag
// written through a recordset matches one given as a parameter.
QVariant storable(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1 : 0;
    return v;
}

}  // namespace

GavError RowNotFound(const QString& table) {
    return GavError(Err::RowDeleted,
                    QStringLiteral("Record is deleted: the row of the table %1 that was to be "
                                   "written was not found, so nothing was stored.")
                        .arg(table));
}

GavError RowNotAdded(const QString& table) {
    return GavError(Err::Engine, QStringLiteral("Nothing was stored: the row for the table %1 "
                                                "was not added.")
                                     .arg(table));
}

// Called before a statement is prepared or a batch transaction begins, so a value out of range
// stops the call with nothing written.
void RequireFit(const Params& params) {
    for (const Param& p : params)
        if (!Param::Fits(p.kind, p.value))
            throw GavError(Err::Overflow);
}

// ---------------------------------------------------------------------------------------------
// CQueryDef

void CQueryDef::SetParam(const QString& name, Param::Kind kind, qint64 value) {
    // The lookup is case-sensitive, unlike the lookup of the query's own name in QueryDefs(),
    // which is lower-cased first.
    auto it = m_declared.constFind(name);
    if (it == m_declared.constEnd())
        throw GavError(
            Err::ItemNotFound,
            QStringLiteral("Item not found in this collection: parameter '%1' of query '%2'.")
                .arg(name, m_name));
    // The declared kind wins over the caller's: it decides the range check and is the kind stored.
    // A value of 5 for a parameter declared Bool becomes -1 before the check.
    Param::Kind declared = it.value();
    if (declared == Param::Kind::Bool || kind == Param::Kind::Bool)
        value = value ? -1 : 0;
    if (!Param::Fits(declared, value))
        throw GavError(Err::Overflow);
    // Setting a name again replaces its value instead of adding a second entry, so one query
    // object can be run repeatedly with new values.
    for (Param& p : m_params) {
        if (p.name == name) {
            p.value = value;
            return;
        }
    }
    m_params.push_back({name, declared, value, {}, 0});
}

CRecordset CQueryDef::OpenRecordset(RecordsetType type) {
    CRecordset rs;
    read(rs, type, nullptr);
    return rs;
}

void CQueryDef::read(CRecordset& rs, RecordsetType type, const RowSink* sink) {
    if (!m_db)
        throw GavError(Err::ItemNotFound);
    // SQLite reads an unbound parameter as NULL, and a comparison with NULL matches no row. A
    // forgotten parameter would look like an empty result, so it is refused here by name.
    for (auto it = m_declared.constBegin(); it != m_declared.constEnd(); ++it) {
        bool given = false;
        for (const Param& p : m_params)
            given = given || p.name == it.key();
        if (!given)
            throw GavError(Err::Engine,
                           QStringLiteral("Too few parameters: '%1' of query '%2' has no value.")
                               .arg(it.key(), m_name));
    }
    // WriteRow and DeleteRow build their statements from the table name, so a query declared
    // without one can be read as a snapshot but not as a dynaset.
    if (type == dbOpenDynaset && m_table.isEmpty())
        throw GavError(Err::ReadOnly,
                       QStringLiteral("The query '%1' is not updatable.").arg(m_name));
    m_db->Fill(rs, m_sql, m_params, m_table, type == dbOpenDynaset, sink);
}

// ---------------------------------------------------------------------------------------------
// CDatabase

CDatabase::CDatabase() = default;

// An exception leaving a destructor would end the program, so a failure to close is dropped here.
CDatabase::~CDatabase() {
    try {
        Close();
    } catch (...) {
    }
}

void CDatabase::Open(const QString& path, int busyTimeoutMs) {
    open(path, busyTimeoutMs, Mode::Open);
}

// Differs from Open() in one test of checkOpenedPool(): stored queries that are not the program's
// own are noted in m_foreignQueries instead of stopping the open. The queries that can be run by
// name still come from the program.
void CDatabase::OpenWithOwnQueries(const QString& path, int busyTimeoutMs) {
    open(path, busyTimeoutMs, Mode::OwnQueries);
}

void CDatabase::Create(const QString& path, int busyTimeoutMs) {
    open(path, busyTimeoutMs, Mode::Create);
}

// Permission to change the schema lasts as long as this object. It restores the earlier value
// rather than false, so an inner scope that ends does not take the permission from the scope
// around it.
CDatabase::SchemaWrites::SchemaWrites(CDatabase& db) : m_db(db), m_before(db.m_schemaWrites) {
    m_db.setSchemaWrites(true);
}

CDatabase::SchemaWrites::~SchemaWrites() {
    m_db.setSchemaWrites(m_before);
}

void CDatabase::setSchemaWrites(bool allowed) {
    // Nested scopes that ask for the mode already set end here, which spares the cached statements
    // from being prepared again.
    if (m_schemaWrites == allowed)
        return;
    m_schemaWrites = allowed;
    // Setting the authorizer again expires the prepared statements, so that none prepared under
    // one mode runs unchecked under the other.
    if (m_handle)
        sqlite3_set_authorizer(m_handle, &CDatabase::authorize, this);
}

namespace {

bool named(const char* text, const char* name) {
    return text && sqlite3_stricmp(text, name) == 0;
}

bool schemaTable(const char* table) {
    return named(table, "sqlite_master") || named(table, "sqlite_schema") ||
           named(table, "sqlite_temp_master") || named(table, "sqlite_temp_schema");
}

}  // namespace

// The connection's guard against a crafted pool file: only what the program itself does runs.
int CDatabase::authorize(void* self, int action, const char* a, const char* b, const char*,
                         const char* trigger) {
    const bool schemaWrites = static_cast<CDatabase*>(self)->m_schemaWrites;
    // A pool has no triggers (a file with one is refused at open); one added later by another
    // hand runs nothing: the statement it is attached to is refused instead.
    if (trigger)
        return action == SQLITE_READ ? SQLITE_IGNORE : SQLITE_DENY;
    switch (action) {
        case SQLITE_ATTACH:  // also what VACUUM (and VACUUM INTO) does first
        case SQLITE_DETACH:
            return SQLITE_DENY;
        case SQLITE_CREATE_INDEX:
        case SQLITE_CREATE_TABLE:
        case SQLITE_CREATE_TEMP_INDEX:
        case SQLITE_CREATE_TEMP_TABLE:
        case SQLITE_CREATE_TEMP_TRIGGER:
        case SQLITE_CREATE_TEMP_VIEW:
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_CREATE_VIEW:
        case SQLITE_DROP_INDEX:
        case SQLITE_DROP_TABLE:
        case SQLITE_DROP_TEMP_INDEX:
        case SQLITE_DROP_TEMP_TABLE:
        case SQLITE_DROP_TEMP_TRIGGER:
        case SQLITE_DROP_TEMP_VIEW:
        case SQLITE_DROP_TRIGGER:
        case SQLITE_DROP_VIEW:
        case SQLITE_ALTER_TABLE:
        case SQLITE_REINDEX:
        case SQLITE_ANALYZE:
        case SQLITE_CREATE_VTABLE:
        case SQLITE_DROP_VTABLE:
            // New code that creates, alters or drops anything, or runs ANALYZE or REINDEX, needs a
            // SchemaWrites object alive while its statement is prepared.
            return schemaWrites ? SQLITE_OK : SQLITE_DENY;
        case SQLITE_INSERT:
        case SQLITE_DELETE:
            // The schema table is written only by the program's own CREATE statements (the
            // engine itself refuses any other update of it); the stored queries only when they
            // are installed.
            if (schemaTable(a) || named(a, "QueryDef"))
                return schemaWrites ? SQLITE_OK : SQLITE_DENY;
            return SQLITE_OK;
        case SQLITE_UPDATE:
            return named(a, "QueryDef") && !schemaWrites ? SQLITE_DENY : SQLITE_OK;
        case SQLITE_PRAGMA:
            // The pragmas the program runs, and only as it runs them.
            if (named(a, "journal_mode"))
                return !b || named(b, "DELETE") ? SQLITE_OK : SQLITE_DENY;
            // These pass with any argument, because the program gives them some: cache_size=-65536
            // and cache_spill=OFF in open(), quick_check(5) in IntegrityCheck().
            if (named(a, "cache_size") || named(a, "cache_spill") || named(a, "quick_check") ||
                named(a, "integrity_check") || named(a, "table_info"))
                return SQLITE_OK;
            if (named(a, "application_id") || named(a, "user_version") || named(a, "page_size") ||
                named(a, "page_count") || named(a, "freelist_count"))
                return !b || schemaWrites ? SQLITE_OK : SQLITE_DENY;
            return SQLITE_DENY;
        case SQLITE_FUNCTION:
            return named(b, "load_extension") ? SQLITE_DENY : SQLITE_OK;
        default:
            return SQLITE_OK;
    }
}

// Defences for a database file anyone may have written: no schema that runs code, no views,
// tight limits, and the guard above.
void CDatabase::guard() {
    // open() calls this before its first SQL statement, so the file's schema is not read until the
    // settings and the authorizer are in force.
    sqlite3_db_config(m_handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(m_handle, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(m_handle, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // Statements added later must stay within these limits: for example, a compound SELECT of more
    // than 4 terms, a LIKE pattern over 50 bytes, a call with more than 8 arguments or a statement
    // with more than 100 parameters fails. The length limit of 1000000 bytes holds for a single
    // text or blob and for a whole row.
    sqlite3_limit(m_handle, SQLITE_LIMIT_LENGTH, 1000000);
    sqlite3_limit(m_handle, SQLITE_LIMIT_SQL_LENGTH, 100000);
    sqlite3_limit(m_handle, SQLITE_LIMIT_COLUMN, 100);
    sqlite3_limit(m_handle, SQLITE_LIMIT_EXPR_DEPTH, 100);
    sqlite3_limit(m_handle, SQLITE_LIMIT_COMPOUND_SELECT, 4);
    sqlite3_limit(m_handle, SQLITE_LIMIT_VDBE_OP, 25000);
    sqlite3_limit(m_handle, SQLITE_LIMIT_FUNCTION_ARG, 8);
    sqlite3_limit(m_handle, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_limit(m_handle, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 50);
    sqlite3_limit(m_handle, SQLITE_LIMIT_VARIABLE_NUMBER, 100);
    sqlite3_limit(m_handle, SQLITE_LIMIT_TRIGGER_DEPTH, 1);
    // Each connection starts without the schema permission. The flag is set directly because the
    // authorizer is installed on the next line anyway.
    m_schemaWrites = false;
    sqlite3_set_authorizer(m_handle, &CDatabase::authorize, this);
}

void CDatabase::open(const QString& path, int busyTimeoutMs, Mode mode) {
    // The former connection goes first, so after a failed open the object is closed and not still
    // on the old pool.
    Close();
    const bool create = mode == Mode::Create;
    QFileInfo info(path);
    if (create) {
        // SQLITE_OPEN_CREATE would simply open a file that is already there, so an existing pool
        // has to be refused before SQLite sees the path.
        if (info.exists())
            throw GavError(Err::DatabaseExists,
                           QStringLiteral("Database '%1' already exists.").arg(path));
        if (!info.absoluteDir().exists())
            throw GavError(Err::PathNotFound,
                           QStringLiteral("Path not found: '%1'.").arg(info.absolutePath()));
    } else {
        if (!info.exists())
            throw GavError(Err::FileNotFound, QStringLiteral("File not found: '%1'.").arg(path));
        QString why;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw GavError(Err::FileAccess,
                           QStringLiteral("Couldn't open '%1': %2").arg(path, f.errorString()));
        QByteArray header = f.read(16);
        // The length is given because the signature is 15 characters and a zero byte. A file
        // shorter than 16 bytes fails here too; SQLite itself would take an empty file for a new
        // database.
        if (header != QByteArray("SQLite format 3\0", 16))
            throw GavError(Err::NotPoolDatabase,
                           QStringLiteral("Unrecognized database format '%1': not a pool database.")
                               .arg(path));
    }

    // The file is opened by the sqlite3 library the program links, in the connection's own
    // private cache; only Create may make a file.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) |
                      SQLITE_OPEN_PRIVATECACHE | SQLITE_OPEN_NOMUTEX;
    // SQLITE_OPEN_NOMUTEX leaves out the connection's own lock, so one connection must not be used
    // by two threads at the same time.
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open normally still gives a handle, which holds the detailed error and has to
        // be closed; it is null when there was no memory for one. The message is copied before the
        // close because it belongs to the handle.
        const int code = handle ? sqlite3_extended_errcode(handle) : rc;
        const QString text = handle ? QString::fromUtf8(sqlite3_errmsg(handle))
                                    : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(handle);
        throw GavError(mapSqliteCode(code, text),
                       QStringLiteral("Couldn't open '%1': %2").arg(path, text));
    }
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_timeout(handle, busyTimeoutMs);
    // Both members are set before the try block, so that Close() in its handler can release the
    // handle and the protection of the path.
    m_handle = handle;
    m_path = path;
    OutputFile::ProtectDatabase(m_path);  // no report or copy may ever be written over it
    m_foreignQueries.clear();
    if (create)
        KeptFile::ShareLikeFolder(path);
    try {
        guard();
        // A large write (a correction of a big pool) stays in memory until it commits instead of
        // spilling to the file early, which would shut the other copies' reads out until then.
        Execute(QStringLiteral("PRAGMA cache_size=-65536"));
        Execute(QStringLiteral("PRAGMA cache_spill=OFF"));
        // Another copy may be writing: reading the file is tried again, a few times, while it
        // stays busy past the timeout.
        for (int attempt = 1;; ++attempt) {
            // Both steps can meet a lock held by another copy. checkOpenedPool() rolls back its
            // own transaction when it fails, so the next attempt starts with none open.
            try {
                // Rollback journal: WAL needs shared memory, which is unsafe on shared folders.
                Execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
                if (!create)
                    checkOpenedPool(path, mode);
                break;
            } catch (const GavError& e) {
                // A lock is the one error worth another attempt. A foreign schema or damage is
                // passed on at once, and so is the lock when attempt reaches kOpenTries.
                if (e.number() != Err::RowLocked || attempt >= kOpenTries)
                    throw;
            }
        }
        // The authorizer is already in force, so the installation needs the schema permission for
        // its CREATE statements. It comes before the queries are loaded and is skipped for an
        // existing file.
        if (create)
            Schema::Install(*this);
        // The stored queries are the program's own (checked above, or just installed).
        loadOwnQueries(false);
    } catch (...) {
        Close();
        throw;
    }
}

namespace {

// A stored query's parameter list ("pWeekId:I16,pPlayerId:I32") as names and kinds.
QHash<QString, Param::Kind> declaredParams(const QString& list) {
    QHash<QString, Param::Kind> declared;
    // An empty list gives no parameters, and a stray comma adds none.
    for (const QString& decl : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = decl.section(QLatin1Char(':'), 0, 0);
        const QString kind = decl.section(QLatin1Char(':'), 1, 1);
        // Int16 is the fallback: "pFlag:B" gives Bool, while a name without a colon or with
        // another kind gives Int16.
        declared.insert(name, kind == QLatin1String("I32") ? Param::Kind::Int32
                              : kind == QLatin1String("B") ? Param::Kind::Bool
                                                           : Param::Kind::Int16);
    }
    return declared;
}

}  // namespace

// The connection runs the program's own stored queries, in the form of its engine.
void CDatabase::loadOwnQueries(bool server) {
    m_queryDefs.clear();
    auto add = [this](const QString& name, const QString& sql, const QString& table,
                      const QString& params) {
        CQueryDef q;
        // The definition points back to this database, and the copies handed out by QueryDefs() do
        // too, so they must not be used after it is gone.
        q.m_db = this;
        q.m_name = name;
        q.m_sql = sql;
        q.m_table = table;
        q.m_declared = declaredParams(params);
        // Keys are lower-cased here and in QueryDefs(), which makes query names independent of
        // case. Both places must keep doing the same.
        m_queryDefs.insert(name.toLower(), q);
    };
    if (server) {
        for (const PgSchema::QueryText& q : PgSchema::Queries())
            add(q.name, q.sql, q.table, q.params);
    } else {
        for (const Schema::StoredQuery& q : Schema::OwnQueries())
            add(q.name, q.sql, q.table, q.params);
    }
}

// The schema, the integrity and the stored queries of a pool just opened, all read under one
// read lock, so that another copy's commit in between cannot make the file look foreign.
void CDatabase::checkOpenedPool(const QString& path, Mode mode) {
    // A deferred transaction takes no lock until the first read, then holds the read lock to the
    // end of the checks. BeginTrans() would ask for the write lock instead and shut other writers
    // out. m_depth stays 0, as this transaction begins and ends here.
    if (sqlite3_exec(m_handle, "BEGIN DEFERRED", nullptr, nullptr, nullptr) != SQLITE_OK)
        raise(sqlite3_extended_errcode(m_handle), QString::fromUtf8(sqlite3_errmsg(m_handle)));
    try {
        // The schema first: a changed column must not pass for damage, which is repaired.
        QString why;
        switch (Schema::Check(m_handle, &why)) {
            case Schema::Verdict::Pool:
                break;
            case Schema::Verdict::NotPool:
                throw GavError(
                    Err::NotPoolDatabase,
                    QStringLiteral("Unrecognized database format '%1': %2").arg(path, why));
            case Schema::Verdict::Unreadable:
                throw GavError(Err::Damaged,
                               QStringLiteral("Database '%1' is damaged: %2").arg(path, why));
            case Schema::Verdict::Foreign:
                throw GavError(Err::ForeignSchema,
                               QStringLiteral("Refused to open '%1': %2. The file was left "
                                              "as it is; restore a backup.")
                                   .arg(path, why));
        }
        QString result = IntegrityCheck(true);
        // A sound file gives the single row "ok". Problems come back as one or more other lines,
        // so anything but this exact text counts as damage.
        if (result != QLatin1String("ok"))
            throw GavError(Err::Damaged,
                           QStringLiteral("Database '%1' is damaged: %2").arg(path, result));
        // The names are kept even when the mode lets the file open, so they remain known after the
        // open.
        m_foreignQueries = Schema::ForeignQueries(m_handle);
        if (!m_foreignQueries.isEmpty() && mode == Mode::Open)
            throw GavError(
                Err::ForeignSchema,
                QStringLiteral("Refused to open '%1': the stored queries %2 are not the "
                               "program's own. The file was left as it is; a pool manager's "
                               "\"gavctl repair\" reinstalls them.")
                    .arg(path, m_foreignQueries.join(QStringLiteral(", "))));
    } catch (...) {
        // Ends the read lock before the error goes on. The result of the rollback is ignored so
        // that it cannot replace the error being reported.
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    sqlite3_exec(m_handle, "COMMIT", nullptr, nullptr, nullptr);
}

void CDatabase::Close() {
    if (m_pg) {
        m_pg.reset();  // the server rolls back what was not committed
        m_server.clear();
        m_queryDefs.clear();
        return;
    }
    if (!m_handle)
        return;
    // A statement left unfinalized would make sqlite3_close_v2 postpone the real close and keep
    // the file open. m_paramIndex is cleared with the cache because its keys are these statements'
    // addresses, which a later statement may get again.
    for (sqlite3_stmt* st : std::as_const(m_cache))
        sqlite3_finalize(st);
    m_cache.clear();
    m_paramIndex.clear();
    // Whatever the nesting, one ROLLBACK ends the outer transaction and its savepoints, so work
    // not committed is undone.
    if (m_depth > 0 && m_handle)
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
    m_depth = 0;
    m_queryDefs.clear();
    sqlite3_close_v2(m_handle);
    m_handle = nullptr;
    if (!m_path.isEmpty())
        OutputFile::ReleaseDatabase(m_path);
    m_path.clear();
}

bool CDatabase::IsOpen() const {
    if (m_pg)
        return m_pg->IsOpen();
    return m_handle != nullptr;
}

int CDatabase::TransactionDepth() const {
    return m_pg ? m_pg->TransactionDepth() : m_depth;
}

sqlite3* CDatabase::Handle() const {
    return m_pg ? nullptr : m_handle;
}

void CDatabase::raise(int code, const QString& text) {
    // Does not return. A lock is reported in the program's words alone, damage in the program's
    // words with SQLite's text in brackets, and other errors with SQLite's text as it came.
    const int number = mapSqliteCode(code, text);
    if (number == Err::RowLocked)
        throw GavError(number, ErrorDescription(Err::RowLocked));
    if (number == Err::Damaged)
        throw GavError(number, ErrorDescription(Err::Damaged) + QStringLiteral(" (") + text +
                                   QLatin1Char(')'));
    throw GavError(number, text);
}

void CDatabase::raiseLast() {
    raise(sqlite3_extended_errcode(m_handle), QString::fromUtf8(sqlite3_errmsg(m_handle)));
}

// Statements are prepared once per SQL text and kept for the life of the connection: the pool's
// work is the same few statements run many times, on the sqlite3 handle directly.
sqlite3_stmt* CDatabase::prepared(const QString& sql) {
    if (!m_handle)
        throw GavError(Err::Engine, QStringLiteral("The database is not open."));
    auto it = m_cache.constFind(sql);
    if (it != m_cache.constEnd()) {
        // The reset comes first because SQLite refuses bindings on a statement that is being
        // stepped. Equal SQL texts share one statement, so a row sink must not run the very text
        // that feeds it: this reset would start that read again from its first row.
        sqlite3_reset(it.value());
        sqlite3_clear_bindings(it.value());
        return it.value();
    }
    sqlite3_stmt* st = nullptr;
    // SQLite compiles the first statement of a text and leaves the rest unread, so each text
    // passed here must hold a single statement.
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_handle, utf8.constData(), static_cast<int>(utf8.size()), &st,
                           nullptr) != SQLITE_OK) {
        // After a failed prepare st is null and this call does nothing, so the connection still
        // holds the error that raiseLast() reads.
        sqlite3_finalize(st);
        raiseLast();
    }
    m_cache.insert(sql, st);
    return st;
}

namespace {

void bindVariant(sqlite3_stmt* st, int index, const QVariant& v) {
    // A variant without a value becomes SQL NULL, and not 0 or an empty text as the conversions
    // below would make it.
    if (v.isNull()) {
        sqlite3_bind_null(st, index);
        return;
    }
    switch (v.typeId()) {
        case QMetaType::Bool:
            sqlite3_bind_int(st, index, v.toBool() ? -1 : 0);
            return;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            sqlite3_bind_int64(st, index, v.toLongLong());
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            sqlite3_bind_double(st, index, v.toDouble());
            return;
        case QMetaType::QByteArray: {
            // The bytes live in a local that is gone before the statement runs, so
            // SQLITE_TRANSIENT makes SQLite take its own copy. The text case below needs it for
            // the same reason.
            const QByteArray b = v.toByteArray();
            sqlite3_bind_blob(st, index, b.constData(), static_cast<int>(b.size()),
                              SQLITE_TRANSIENT);
            return;
        }
        // Types not listed above, strings among them, are stored as the UTF-8 form of toString().
        default: {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(st, index, t.constData(), static_cast<int>(t.size()),
                              SQLITE_TRANSIENT);
            return;
        }
    }
}

}  // namespace

void CDatabase::bind(sqlite3_stmt* st, const Params& params) {
    // A call site passes its parameters in the same order every time: the index found for the
    // k-th name is kept with the statement, so a repeated statement looks nothing up.
    std::vector<std::pair<QString, int>>& known = m_paramIndex[st];
    for (size_t k = 0; k < params.size(); ++k) {
        const Param& p = params[k];
        int index;
        // The name is compared too, since a position alone proves nothing. If a statement first
        // saw pName, pValue and now gets pValue, pName, both comparisons fail, the names are
        // looked up and the kept entries are replaced.
        if (k < known.size() && known[k].first == p.name) {
            index = known[k].second;
        } else {
            const QByteArray name = ":" + p.name.toUtf8();
            index = sqlite3_bind_parameter_index(st, name.constData());
            // SQLite numbers parameters from 1, so 0 means that the SQL has no parameter of this
            // name. A name in the SQL that params leaves out is not noticed here and stays NULL.
            if (index == 0)
                throw GavError(Err::ItemNotFound,
                               QStringLiteral("Item not found in this collection: parameter '%1'.")
                                   .arg(p.name));
            if (known.size() <= k)
                known.resize(k + 1);
            known[k] = {p.name, index};
        }
        if (p.kind == Param::Kind::Text || p.kind == Param::Kind::Double)
            bindVariant(st, index, p.bound());
        else
            sqlite3_bind_int64(st, index, p.value);
    }
}

// Gives a copy, so values set on it do not reach the stored definition and the next caller starts
// with no parameter set.
CQueryDef CDatabase::QueryDefs(const QString& name) {
    auto it = m_queryDefs.constFind(name.toLower());
    if (it == m_queryDefs.constEnd())
        throw GavError(Err::ItemNotFound,
                       QStringLiteral("Item not found in this collection: query '%1'.").arg(name));
    return it.value();
}

CRecordset CDatabase::OpenRecordset(const QString& nameOrSql, RecordsetType type,
                                    const Params& params) {
    CRecordset rs;
    read(rs, nameOrSql, type, params, nullptr);
    return rs;
}

// Hands the rows to sink one by one instead of collecting them. The recordset passed to it shows
// the statement's current row, so a sink must take what it needs before it returns.
void CDatabase::ForEachRow(const QString& nameOrSql, const Params& params, const RowSink& sink) {
    CRecordset rs;
    read(rs, nameOrSql, dbOpenSnapshot, params, &sink);
}

void CDatabase::read(CRecordset& rs, const QString& nameOrSql, RecordsetType type,
                     const Params& params, const RowSink* sink) {
    const QString trimmed = nameOrSql.trimmed();
    // Text that starts with "select" is run as SQL, and anything else is taken for the name of a
    // stored query. A statement that begins with WITH would therefore fail as an unknown query.
    if (!trimmed.startsWith(QLatin1String("select"), Qt::CaseInsensitive)) {
        CQueryDef q = QueryDefs(trimmed);
        for (const Param& p : params)
            q.SetParam(p.name, p.kind, p.value);
        q.read(rs, type, sink);
        return;
    }
    QString table;
    QString sql = trimmed;
    if (type == dbOpenDynaset) {
        // The word after the first FROM becomes the table that edits go to. On a file, "select
        // Value from PoolSetting" gives the table PoolSetting and the text "SELECT rowid AS
        // _rowid_, Value from PoolSetting"; mid(6) drops the old "select".
        static const QRegularExpression from(QStringLiteral("\\bfrom\\s+(\\w+)"),
                                             QRegularExpression::CaseInsensitiveOption);
        QRegularExpressionMatch m = from.match(sql);
        if (!m.hasMatch())
            throw GavError(Err::ReadOnly, QStringLiteral("The statement is not updatable."));
        table = m.captured(1);
        sql = (m_pg ? QStringLiteral("SELECT _rowid_, ")
                    : QStringLiteral("SELECT rowid AS _rowid_, ")) +
              sql.mid(6).trimmed();
    }
    RequireFit(params);
    Fill(rs, sql, params, table, type == dbOpenDynaset, sink);
}

void CDatabase::Fill(CRecordset& rs, const QString& sql, const Params& params, const QString& table,
                     bool updatable, const RowSink* sink) {
    if (m_pg) {
        fillServer(rs, sql, params, table, updatable, sink);
        return;
    }
    sqlite3_stmt* st = prepared(sql);
    bind(st, params);
    const int n = sqlite3_column_count(st);
    int rowIdCol = -1;
    rs = CRecordset();
    for (int i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(st, i));
        if (name == QLatin1String(kRowIdColumn)) {
            rowIdCol = i;
            continue;
        }
        const int pos = static_cast<int>(rs.m_columns.size());
        // pos counts visible columns only, so it can be one less than the statement's column i
        // once the row id column has been passed.
        rs.m_index.insert(name.toLower(), pos);
        rs.m_exact.insert(name, pos);
        rs.m_columns << name;
    }
    // Tested before the first step, so a dynaset without row ids fails without reading anything.
    if (updatable && rowIdCol < 0)
        throw GavError(Err::ReadOnly, QStringLiteral("The query result is not updatable."));
    // A read outside a transaction holds no lock, so when other copies keep the file busy past
    // the busy timeout (each committing in turn) it is simply tried again, a few times, before
    // the lock is reported.
    constexpr int kReadTries = 4;
    // The statement is reset however the read ends (a sink may throw): that frees the read lock.
    struct ResetAtEnd {
        sqlite3_stmt* st;
        ~ResetAtEnd() { sqlite3_reset(st); }
    } resetAtEnd{st};
    int rowsRead = 0;
    for (int attempt = 1;; ++attempt) {
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            ++rowsRead;
            if (sink) {
                // The sink reads the statement's row through the recordset.
                rs.m_live = st;
                rs.m_liveRowIdColumn = rowIdCol;
                rs.startLiveRow();
                // To the sink the recordset looks like a set of one row standing on that row. Both
                // values are set again for each row because the sink may have moved the position.
                rs.m_rowCount = 1;
                rs.m_pos = 0;
                (*sink)(rs);
                continue;
            }
            // Cells are appended row after row without gaps, and row ids go to their own list. In
            // a result with row ids, entry r of m_rowIds therefore belongs to the r-th group of
            // cells.
            for (int i = 0; i < n; ++i) {
                if (i == rowIdCol)
                    rs.m_rowIds.push_back(sqlite3_column_int64(st, i));
                else
                    rs.m_cells.push_back(CRecordset::ColumnValue(st, i));
            }
            ++rs.m_rowCount;
        }
        // The statement has no current row any more, so the recordset must stop reading from it
        // before a retry, an error or the return.
        if (sink)
            rs.endLiveRows();
        if (rc == SQLITE_DONE)
            break;
        // Code and text are taken before the reset, because they describe the connection's latest
        // call and a later one may change them.
        const int code = sqlite3_extended_errcode(m_handle);
        const QString text = QString::fromUtf8(sqlite3_errmsg(m_handle));
        sqlite3_reset(st);
        if (mapSqliteCode(code, text) == Err::RowLocked) {
            // A restart begins at the first row, so it is allowed only while no row was delivered;
            // otherwise rows would come twice. Inside a transaction the lock is reported at once
            // to the code that owns it. Attempts 1 to 3 can continue and the fourth throws, each
            // having waited up to the busy timeout.
            if (m_depth == 0 && attempt < kReadTries && rowsRead == 0)
                continue;
            throw GavError(Err::RowLocked,
                           QStringLiteral("Couldn't read; the pool is locked by another user "
                                          "for the moment."));
        }
        raise(code, text);
    }
    // A snapshot gets no database or table to write to. For a dynaset m_deleted gets one flag per
    // row, in step with m_rowIds.
    if (updatable) {
        rs.m_db = this;
        rs.m_table = table;
        rs.m_deleted.assign(static_cast<size_t>(rs.m_rowCount), false);
    }
}

void CDatabase::step(sqlite3_stmt* st) {
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        const int code = sqlite3_extended_errcode(m_handle);
        const QString text = QString::fromUtf8(sqlite3_errmsg(m_handle));
        sqlite3_reset(st);
        raise(code, text);
    }
    sqlite3_reset(st);
}

void CDatabase::WriteRow(CRecordset& rs, bool insert) {
    if (m_pg) {
        writeServerRow(rs, insert);
        return;
    }
    // The statement depends on the table, the kind of write and which columns were set.
    QString key = rs.m_table + (insert ? QLatin1Char('+') : QLatin1Char('='));
    // One digit per column marks what was set. If PoolSetting was read as Name, Value and only
    // Value changed, an update has the key "PoolSetting=01" and the SQL "UPDATE PoolSetting SET
    // Value=? WHERE rowid=?".
    for (int i = 0; i < rs.FieldCount(); ++i)
        key += rs.m_dirty[i] ? QLatin1Char('1') : QLatin1Char('0');
    auto cached = m_writeSql.constFind(key);
    if (cached == m_writeSql.constEnd()) {
        QStringList columns;
        for (int i = 0; i < rs.FieldCount(); ++i)
            if (rs.m_dirty[i])
                columns << rs.m_columns[i];
        QString sql;
        if (insert) {
            // SQL has no INSERT with an empty column list, so a new row with nothing set needs
            // this form and takes the table's defaults.
            if (columns.isEmpty()) {
                sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(rs.m_table);
            } else {
                QStringList marks;
                for (int i = 0; i < columns.size(); ++i)
                    marks << QStringLiteral("?");
                sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(rs.m_table, columns.join(QLatin1Char(',')),
                               marks.join(QLatin1Char(',')));
            }
        } else {
            QStringList sets;
            for (const QString& c : columns)
                sets << c + QStringLiteral("=?");
            // An empty text is cached for an update without changes; it tells the code below to
            // return without touching the database.
            sql = columns.isEmpty() ? QString()
                                    : QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?")
                                          .arg(rs.m_table, sets.join(QLatin1Char(',')));
        }
        cached = m_writeSql.insert(key, sql);
    }
    if (cached.value().isEmpty())
        return;  // an edit that changed nothing
    sqlite3_stmt* st = prepared(cached.value());
    // Marks are filled in the order the columns were collected above, so both loops must walk the
    // fields alike. After the last one index stands on the row id's mark in the WHERE clause.
    int index = 1;
    for (int i = 0; i < rs.FieldCount(); ++i)
        if (rs.m_dirty[i])
            bindVariant(st, index++, storable(rs.m_buffer[i]));
    if (!insert)
        sqlite3_bind_int64(st, index, rs.m_rowIds[rs.m_pos]);
    step(st);
    // The row read may be gone (another copy deleted it): nothing was written then.
    if (sqlite3_changes(m_handle) != 1)
        throw insert ? RowNotAdded(rs.m_table) : RowNotFound(rs.m_table);
    // The recordset follows only after the database took the row, so a failed write leaves it as
    // it was. An insert extends cells, row ids and deleted flags together, because they share one
    // row position.
    if (insert) {
        rs.appendRow(rs.m_buffer);
        rs.m_rowIds.push_back(sqlite3_last_insert_rowid(m_handle));
        rs.m_deleted.push_back(false);
    } else {
        std::copy(rs.m_buffer.begin(), rs.m_buffer.end(), rs.row(rs.m_pos));
    }
}

void CDatabase::DeleteRow(CRecordset& rs) {
    // A second delete of the same row is refused here, before any SQL runs.
    if (rs.m_deleted[rs.m_pos])
        throw GavError(Err::RowDeleted);
    if (m_pg) {
        if (m_pg->Execute(QStringLiteral("DELETE FROM %1 WHERE _rowid_ = :pRowId").arg(rs.m_table),
                          {Param::I32(QStringLiteral("pRowId"), rs.m_rowIds[rs.m_pos])}) != 1)
            throw RowNotFound(rs.m_table);
        rs.m_deleted[rs.m_pos] = true;
        return;
    }
    sqlite3_stmt* st = prepared(QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(rs.m_table));
    sqlite3_bind_int64(st, 1, rs.m_rowIds[rs.m_pos]);
    step(st);
    if (sqlite3_changes(m_handle) != 1)
        throw RowNotFound(rs.m_table);
    // The row is flagged and not removed, so the positions of the other rows and their row ids
    // stay valid.
    rs.m_deleted[rs.m_pos] = true;
}

int CDatabase::Execute(const QString& sql, const Params& params) {
    if (m_pg)
        return m_pg->Execute(sql, params);
    RequireFit(params);
    sqlite3_stmt* st = prepared(sql);
    bind(st, params);
    step(st);
    return sqlite3_changes(m_handle);
}

void CDatabase::UpdateElseInsertMany(const QString& update, const QString& insert,
                                     std::vector<Params> rows) {
    // Both batches are one unit: a row that was not added undoes the updates too.
    CTransaction t(*this);
    // The same parameters serve both statements, so update and insert must use the same names:
    // bind() throws on a name that the SQL lacks.
    const std::vector<int> updated = ExecuteMany(update, rows);
    std::vector<Params> missing;
    // The counts stand in the order of the rows. With counts 1, 0, 1 the second row alone matched
    // nothing and is moved to the insert batch.
    for (size_t i = 0; i < rows.size(); ++i)
        if (updated[i] == 0)
            missing.push_back(std::move(rows[i]));
    InsertMany(insert, missing);
    t.Commit();
}

void CDatabase::InsertMany(const QString& insert, const std::vector<Params>& rows) {
    CTransaction t(*this);
    // Each set of parameters must add exactly one row, so an INSERT that skips conflicts or adds
    // several rows is treated as a failure here. The table name is cut from the SQL only for the
    // message.
    for (int added : ExecuteMany(insert, rows))
        if (added != 1) {
            static const QRegularExpression into(QStringLiteral("\\binto\\s+(\\w+)"),
                                                 QRegularExpression::CaseInsensitiveOption);
            throw RowNotAdded(into.match(insert).captured(1));
        }
    t.Commit();
}

std::vector<int> CDatabase::ExecuteMany(const QString& sql, const std::vector<Params>& rows) {
    if (m_pg)
        return m_pg->ExecuteMany(sql, rows);
    for (const Params& params : rows)
        RequireFit(params);
    std::vector<int> counts;
    if (rows.empty())
        return counts;
    counts.reserve(rows.size());
    prepared(sql);  // a statement that does not compile fails before the batch starts
    // The batch is one unit: a transaction of its own outside one, under a savepoint inside.
    const bool own = m_depth == 0;
    // IMMEDIATE takes the write lock now, so a busy pool fails before the first row and not in the
    // middle of the batch. m_depth is not raised, because the unit ends inside this method; the
    // savepoint's name differs from the sp names of BeginTrans().
    Execute(own ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT gav_batch"));
    try {
        for (const Params& params : rows) {
            // From the second row on this finds the cached statement, and its reset and cleared
            // bindings keep one row's values from reaching the next.
            sqlite3_stmt* st = prepared(sql);
            bind(st, params);
            step(st);
            counts.push_back(sqlite3_changes(m_handle));
        }
        // Inside the try block on purpose: a commit that fails rolls the batch back, whereas
        // CommitTrans() leaves its transaction open for the caller.
        Execute(own ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE gav_batch"));
    } catch (...) {
        // A failure that ended the whole transaction leaves no savepoint: these then fail
        // harmlessly.
        if (own)
            sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
        else
            sqlite3_exec(m_handle, "ROLLBACK TO gav_batch; RELEASE gav_batch", nullptr, nullptr,
                         nullptr);
        throw;
    }
    return counts;
}

void CDatabase::BeginTrans() {
    if (m_pg) {
        beginServer(-1);
        return;
    }
    // The depth picks the statement. The first call runs BEGIN IMMEDIATE and makes the depth 1,
    // the second runs SAVEPOINT sp1 and makes it 2; the matching commits run RELEASE sp1 and then
    // COMMIT. The count rises after the statement, so a failed begin leaves it unchanged.
    if (m_depth == 0)
        Execute(QStringLiteral("BEGIN IMMEDIATE"));
    else
        Execute(QStringLiteral("SAVEPOINT sp%1").arg(m_depth));
    ++m_depth;
}

// The player's id matters to the server alone. On a file this is a plain BeginTrans(), whose write
// lock covers the whole pool.
void CDatabase::BeginSheetTrans(qint32 playerId) {
    if (m_pg)
        beginServer(playerId);
    else
        BeginTrans();
}

void CDatabase::CommitTrans() {
    if (m_pg) {
        m_pg->CommitTrans();
        return;
    }
    if (m_depth == 0)
        throw GavError(Err::Engine, QStringLiteral("Commit without a transaction."));
    if (m_depth == 1) {
        Execute(QStringLiteral("COMMIT"));  // stays open on busy, so Rollback still works
    } else {
        Execute(QStringLiteral("RELEASE sp%1").arg(m_depth - 1));
    }
    --m_depth;
}

void CDatabase::Rollback() {
    if (m_pg) {
        m_pg->Rollback();
        return;
    }
    // Without a transaction this returns quietly, where CommitTrans() throws, so error handling
    // may call it without asking first.
    if (m_depth == 0)
        return;
    // Lowered first, which also gives the savepoint's number: from depth 2 it becomes 1, and the
    // level opened as sp1 is undone.
    --m_depth;
    if (m_depth == 0) {
        // The result is ignored because SQLite ends a transaction by itself after some errors, a
        // full disk for one, and ROLLBACK would then fail with nothing left to undo.
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        // ROLLBACK TO undoes the work but leaves the savepoint standing. The RELEASE removes it,
        // so that the next SAVEPOINT of this name does not pile up on it.
        Execute(QStringLiteral("ROLLBACK TO sp%1").arg(m_depth));
        Execute(QStringLiteral("RELEASE sp%1").arg(m_depth));
    }
}

QString CDatabase::IntegrityCheck(bool quick) {
    if (m_pg)
        return serverConsistency();
    QStringList problems;
    try {
        CRecordset rs;
        Fill(rs,
             quick ? QStringLiteral("PRAGMA quick_check(5)")
                   : QStringLiteral("PRAGMA integrity_check(20)"),
             {}, {}, false);
        for (; !rs.Eof(); rs.MoveNext())
            problems << rs.Text(0);
    } catch (const GavError& e) {
        // Damage that stops the check itself is returned as text like the other findings. A lock
        // or another error says nothing about the file's state and is thrown on.
        if (e.number() != Err::Damaged)
            throw;
        return e.description();
    }
    return problems.join(QLatin1Char('\n'));
}

QString CDatabase::Setting(const QString& name, const QString& defaultValue) {
    CRecordset rs =
        OpenRecordset(QStringLiteral("select Value from PoolSetting where Name = :pName"),
                      dbOpenSnapshot, {Param::T(QStringLiteral("pName"), name)});
    // The default stands in for a missing row and for a NULL value, while a stored empty text is
    // returned as it is. IsNull() is asked only when there is a row.
    return rs.Eof() || rs.IsNull(0) ? defaultValue : rs.Text(0);
}

// Writes with one statement whether the name exists or not, so no other copy can add it between a
// test and an insert. ON CONFLICT(Name) requires a unique key on Name.
void CDatabase::SetSetting(const QString& name, const QString& value) {
    CTransaction t(*this);
    Execute(QStringLiteral("INSERT INTO PoolSetting (Name, Value) VALUES (:pName, :pValue) "
                           "ON CONFLICT(Name) DO UPDATE SET Value = excluded.Value"),
            {Param::T(QStringLiteral("pName"), name), Param::T(QStringLiteral("pValue"), value)});
    t.Commit();
}
