#include "CDatabase.h"

#include <sqlite3.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <limits>

#include "GavError.h"
#include "Schema.h"

namespace {

constexpr const char* kRowIdColumn = "_rowid_";

// Maps an SQLite result code (primary or extended) onto the program's error numbers.
int mapSqliteCode(int code, const QString& text) {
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

QVariant storable(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1 : 0;
    return v;
}

bool fitsKind(Param::Kind kind, qint64 v) {
    switch (kind) {
        case Param::Kind::Int16:
            return v >= std::numeric_limits<qint16>::min() &&
                   v <= std::numeric_limits<qint16>::max();
        case Param::Kind::Int32:
            return v >= std::numeric_limits<qint32>::min() &&
                   v <= std::numeric_limits<qint32>::max();
        case Param::Kind::Bool:
        case Param::Kind::Text:
            return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CQueryDef

void CQueryDef::SetParam(const QString& name, Param::Kind kind, qint64 value) {
    auto it = m_declared.constFind(name);
    if (it == m_declared.constEnd())
        throw GavError(
            Err::ItemNotFound,
            QStringLiteral("Item not found in this collection: parameter '%1' of query '%2'.")
                .arg(name, m_name));
    Param::Kind declared = it.value();
    if (declared == Param::Kind::Bool || kind == Param::Kind::Bool)
        value = value ? -1 : 0;
    if (!fitsKind(declared, value))
        throw GavError(Err::Overflow);
    for (Param& p : m_params) {
        if (p.name == name) {
            p.value = value;
            return;
        }
    }
    m_params.push_back({name, declared, value, {}});
}

CRecordset CQueryDef::OpenRecordset(RecordsetType type) {
    if (!m_db)
        throw GavError(Err::ItemNotFound);
    for (auto it = m_declared.constBegin(); it != m_declared.constEnd(); ++it) {
        bool given = false;
        for (const Param& p : m_params)
            given = given || p.name == it.key();
        if (!given)
            throw GavError(Err::Engine,
                           QStringLiteral("Too few parameters: '%1' of query '%2' has no value.")
                               .arg(it.key(), m_name));
    }
    if (type == dbOpenDynaset && m_table.isEmpty())
        throw GavError(Err::ReadOnly,
                       QStringLiteral("The query '%1' is not updatable.").arg(m_name));
    CRecordset rs;
    m_db->Fill(rs, m_sql, m_params, m_table, type == dbOpenDynaset);
    return rs;
}

// ---------------------------------------------------------------------------------------------
// CDatabase

CDatabase::CDatabase()
    : m_connection(QStringLiteral("gav-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

CDatabase::~CDatabase() {
    try {
        Close();
    } catch (...) {
    }
}

void CDatabase::Open(const QString& path, int busyTimeoutMs) {
    open(path, busyTimeoutMs, false);
}

void CDatabase::Create(const QString& path, int busyTimeoutMs) {
    open(path, busyTimeoutMs, true);
}

void CDatabase::open(const QString& path, int busyTimeoutMs, bool create) {
    Close();
    QFileInfo info(path);
    if (create) {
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
        if (header != QByteArray("SQLite format 3\0", 16))
            throw GavError(Err::NotPoolDatabase,
                           QStringLiteral("Unrecognized database format '%1': not a pool database.")
                               .arg(path));
    }

    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(path);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    if (!m_db.open()) {
        QSqlError e = m_db.lastError();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        throw GavError(mapSqliteCode(e.nativeErrorCode().toInt(), e.text()),
                       QStringLiteral("Couldn't open '%1': %2").arg(path, e.text()));
    }
    m_path = path;
    try {
        // Rollback journal: WAL needs shared memory, which is unsafe on shared folders.
        Execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
        if (create) {
            Schema::Install(*this);
        } else {
            QString result = IntegrityCheck(true);
            if (result != QLatin1String("ok"))
                throw GavError(Err::Damaged,
                               QStringLiteral("Database '%1' is damaged: %2").arg(path, result));
            QString why;
            if (!Schema::Matches(*this, &why))
                throw GavError(
                    Err::NotPoolDatabase,
                    QStringLiteral("Unrecognized database format '%1': %2").arg(path, why));
        }
        m_queryDefs.clear();
        CRecordset rs;
        Fill(rs, QStringLiteral("SELECT Name, Sql, UpdateTable, Params FROM QueryDef"), {}, {},
             false);
        for (; !rs.Eof(); rs.MoveNext()) {
            CQueryDef q;
            q.m_db = this;
            q.m_name = rs.Text(0);
            q.m_sql = rs.Text(1);
            q.m_table = rs.IsNull(2) ? QString() : rs.Text(2);
            const QString params = rs.IsNull(3) ? QString() : rs.Text(3);
            for (const QString& decl : params.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QString name = decl.section(QLatin1Char(':'), 0, 0);
                const QString kind = decl.section(QLatin1Char(':'), 1, 1);
                q.m_declared.insert(name, kind == QLatin1String("I32") ? Param::Kind::Int32
                                          : kind == QLatin1String("B") ? Param::Kind::Bool
                                                                       : Param::Kind::Int16);
            }
            m_queryDefs.insert(q.m_name.toLower(), q);
        }
    } catch (...) {
        Close();
        throw;
    }
}

void CDatabase::Close() {
    if (!m_db.isValid())
        return;
    if (m_depth > 0 && m_db.isOpen()) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("ROLLBACK"));
    }
    m_depth = 0;
    m_cache.clear();
    m_queryDefs.clear();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
    m_path.clear();
}

bool CDatabase::IsOpen() const {
    return m_db.isValid() && m_db.isOpen();
}

sqlite3* CDatabase::Handle() const {
    if (!IsOpen())
        return nullptr;
    QVariant v = m_db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

void CDatabase::raise(const QSqlError& error, const QString& context) {
    const int code = error.nativeErrorCode().toInt();
    const int number = mapSqliteCode(code, error.text());
    QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (number == Err::RowLocked)
        throw GavError(number, ErrorDescription(Err::RowLocked));
    if (number == Err::Damaged)
        throw GavError(number, ErrorDescription(Err::Damaged) + QStringLiteral(" (") + text +
                                   QLatin1Char(')'));
    if (!context.isEmpty())
        text = context + QStringLiteral(": ") + text;
    throw GavError(number, text);
}

QSqlQuery& CDatabase::prepared(const QString& sql) {
    if (!IsOpen())
        throw GavError(Err::Engine, QStringLiteral("The database is not open."));
    auto it = m_cache.find(sql);
    if (it == m_cache.end()) {
        auto q = std::make_shared<QSqlQuery>(m_db);
        q->setForwardOnly(true);
        if (!q->prepare(sql))
            raise(q->lastError());
        it = m_cache.insert(sql, q);
    }
    return *it.value();
}

CQueryDef CDatabase::QueryDefs(const QString& name) {
    auto it = m_queryDefs.constFind(name.toLower());
    if (it == m_queryDefs.constEnd())
        throw GavError(Err::ItemNotFound,
                       QStringLiteral("Item not found in this collection: query '%1'.").arg(name));
    return it.value();
}

CRecordset CDatabase::OpenRecordset(const QString& nameOrSql, RecordsetType type,
                                    const Params& params) {
    const QString trimmed = nameOrSql.trimmed();
    if (!trimmed.startsWith(QLatin1String("select"), Qt::CaseInsensitive)) {
        CQueryDef q = QueryDefs(trimmed);
        for (const Param& p : params)
            q.SetParam(p.name, p.kind, p.value);
        return q.OpenRecordset(type);
    }
    QString table;
    QString sql = trimmed;
    if (type == dbOpenDynaset) {
        static const QRegularExpression from(QStringLiteral("\\bfrom\\s+(\\w+)"),
                                             QRegularExpression::CaseInsensitiveOption);
        QRegularExpressionMatch m = from.match(sql);
        if (!m.hasMatch())
            throw GavError(Err::ReadOnly, QStringLiteral("The statement is not updatable."));
        table = m.captured(1);
        sql = QStringLiteral("SELECT rowid AS _rowid_, ") + sql.mid(6).trimmed();
    }
    for (const Param& p : params)
        if (!fitsKind(p.kind, p.value))
            throw GavError(Err::Overflow);
    CRecordset rs;
    Fill(rs, sql, params, table, type == dbOpenDynaset);
    return rs;
}

void CDatabase::Fill(CRecordset& rs, const QString& sql, const Params& params, const QString& table,
                     bool updatable) {
    QSqlQuery& q = prepared(sql);
    for (const Param& p : params)
        q.bindValue(QLatin1Char(':') + p.name, p.bound());
    if (!q.exec()) {
        QSqlError e = q.lastError();
        q.finish();
        raise(e);
    }
    const QSqlRecord record = q.record();
    int rowIdCol = -1;
    rs = CRecordset();
    for (int i = 0; i < record.count(); ++i) {
        if (record.fieldName(i) == QLatin1String(kRowIdColumn)) {
            rowIdCol = i;
            continue;
        }
        rs.m_index.insert(record.fieldName(i).toLower(), static_cast<int>(rs.m_columns.size()));
        rs.m_columns << record.fieldName(i);
    }
    if (updatable && rowIdCol < 0)
        throw GavError(Err::ReadOnly, QStringLiteral("The query result is not updatable."));
    const int n = record.count();
    while (q.next()) {
        std::vector<QVariant> row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) {
            if (i == rowIdCol)
                rs.m_rowIds.push_back(q.value(i).toLongLong());
            else
                row.push_back(q.value(i));
        }
        rs.m_rows.push_back(std::move(row));
    }
    QSqlError e = q.lastError();
    q.finish();  // releases the read lock at once
    if (e.isValid() && e.type() != QSqlError::NoError)
        raise(e);
    if (updatable) {
        rs.m_db = this;
        rs.m_table = table;
        rs.m_deleted.assign(rs.m_rows.size(), false);
    }
}

void CDatabase::WriteRow(CRecordset& rs, bool insert) {
    QStringList columns;
    std::vector<QVariant> values;
    for (int i = 0; i < rs.FieldCount(); ++i) {
        if (!rs.m_dirty[i])
            continue;
        columns << rs.m_columns[i];
        values.push_back(storable(rs.m_buffer[i]));
    }
    QString sql;
    if (insert) {
        if (columns.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(rs.m_table);
        } else {
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            sql =
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(rs.m_table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        }
    } else {
        if (columns.isEmpty())
            return;
        QStringList sets;
        for (const QString& c : columns)
            sets << c + QStringLiteral("=?");
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?")
                  .arg(rs.m_table, sets.join(QLatin1Char(',')));
    }
    QSqlQuery& q = prepared(sql);
    int i = 0;
    for (const QVariant& v : values)
        q.bindValue(i++, v);
    if (!insert)
        q.bindValue(i, rs.m_rowIds[rs.m_pos]);
    if (!q.exec()) {
        QSqlError e = q.lastError();
        q.finish();
        raise(e);
    }
    if (insert) {
        rs.m_rows.push_back(rs.m_buffer);
        rs.m_rowIds.push_back(q.lastInsertId().toLongLong());
        rs.m_deleted.push_back(false);
    } else {
        rs.m_rows[rs.m_pos] = rs.m_buffer;
    }
    q.finish();
}

void CDatabase::DeleteRow(CRecordset& rs) {
    if (rs.m_deleted[rs.m_pos])
        throw GavError(Err::RowDeleted);
    QSqlQuery& q = prepared(QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(rs.m_table));
    q.bindValue(0, rs.m_rowIds[rs.m_pos]);
    if (!q.exec()) {
        QSqlError e = q.lastError();
        q.finish();
        raise(e);
    }
    q.finish();
    rs.m_deleted[rs.m_pos] = true;
}

int CDatabase::Execute(const QString& sql, const Params& params) {
    for (const Param& p : params)
        if (!fitsKind(p.kind, p.value))
            throw GavError(Err::Overflow);
    QSqlQuery& q = prepared(sql);
    for (const Param& p : params)
        q.bindValue(QLatin1Char(':') + p.name, p.bound());
    if (!q.exec()) {
        QSqlError e = q.lastError();
        q.finish();
        raise(e);
    }
    int affected = q.numRowsAffected();
    while (q.next()) {
    }
    q.finish();
    return affected;
}

void CDatabase::BeginTrans() {
    if (m_depth == 0)
        Execute(QStringLiteral("BEGIN IMMEDIATE"));
    else
        Execute(QStringLiteral("SAVEPOINT sp%1").arg(m_depth));
    ++m_depth;
}

void CDatabase::CommitTrans() {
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
    if (m_depth == 0)
        return;
    --m_depth;
    if (m_depth == 0) {
        QSqlQuery& q = prepared(QStringLiteral("ROLLBACK"));
        q.exec();
        q.finish();
    } else {
        Execute(QStringLiteral("ROLLBACK TO sp%1").arg(m_depth));
        Execute(QStringLiteral("RELEASE sp%1").arg(m_depth));
    }
}

QString CDatabase::IntegrityCheck(bool quick) {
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
    return rs.Eof() || rs.IsNull(0) ? defaultValue : rs.Text(0);
}

void CDatabase::SetSetting(const QString& name, const QString& value) {
    CTransaction t(*this);
    Execute(QStringLiteral("INSERT INTO PoolSetting (Name, Value) VALUES (:pName, :pValue) "
                           "ON CONFLICT(Name) DO UPDATE SET Value = excluded.Value"),
            {Param::T(QStringLiteral("pName"), name), Param::T(QStringLiteral("pValue"), value)});
    t.Commit();
}
