// The server engine of CDatabase: a pool in a PostgreSQL database, reached through PgConnection.

#include <QHash>
#include <QSet>
#include <iterator>

#include "CDatabase.h"
#include "PgConnection.h"
#include "PgSchema.h"
#include "Season.h"
#include "base/GavError.h"
#include "base/PoolConstants.h"

namespace {

// The pool's writer lock and the sheet locks are advisory locks of the server database. Their
// first key is the pool's schema (several pools may share one database, each in its schema),
// the second the player whose sheet is saved, or kPoolLock for the pool as a whole.
constexpr qint64 kPoolLock = -1;

// A value of a row being written, as a parameter of the column's kind.
Param columnParam(const QString& name, Param::Kind kind, const QVariant& value) {
    if (value.typeId() == QMetaType::Bool)
        return {name, kind, value.toBool() ? -1 : 0, {}, value.toBool() ? -1.0 : 0.0};
    switch (kind) {
        case Param::Kind::Text:
            return Param::T(name, value.toString());
        case Param::Kind::Double: {
            bool ok = false;
            const double d = value.toDouble(&ok);
            if (!ok)
                throw GavError(Err::TypeMismatch);
            return Param::D(name, d);
        }
        case Param::Kind::Int16:
        case Param::Kind::Int32:
        case Param::Kind::Bool: {
            bool ok = false;
            qint64 n = value.toLongLong(&ok);
            if (!ok && value.typeId() == QMetaType::Double) {
                const double d = value.toDouble();
                n = static_cast<qint64>(d < 0 ? d - 0.5 : d + 0.5);
                ok = d == d;
            }
            if (!ok)
                throw GavError(Err::TypeMismatch);
            return {name, kind, n, {}, 0};
        }
    }
    return Param::T(name, value.toString());
}

}  // namespace

void CDatabase::OpenServer(const QString& conninfo, int busyTimeoutMs) {
    openServer(conninfo, busyTimeoutMs, nullptr);
}

void CDatabase::CreateServer(const QString& conninfo, int busyTimeoutMs,
                             const std::function<void(CDatabase&)>& fill) {
    const std::function<void(CDatabase&)> nothing = [](CDatabase&) {};
    openServer(conninfo, busyTimeoutMs, fill ? &fill : &nothing);
}

// The messages do not repeat the connection string: the callers say which pool they opened.
void CDatabase::openServer(const QString& conninfo, int busyTimeoutMs,
                           const std::function<void(CDatabase&)>* create) {
    Close();
    auto pg = std::make_unique<PgConnection>();
    pg->Open(conninfo, busyTimeoutMs);
    QString why;
    const bool pool = PgSchema::Matches(*pg, &why);
    if (create) {
        PgRows marker = pg->Query(
            QStringLiteral("SELECT obj_description(to_regclass('querydef'), 'pg_class')"));
        if (pool || (!marker.Eof() && !marker.IsNull(0)))
            throw GavError(Err::DatabaseExists,
                           QStringLiteral("The server database already holds a pool."));
        // The tables, the stored queries and what fill writes commit together: a failed
        // creation leaves the database as it was.
        pg->BeginTrans();
        try {
            PgSchema::Install(*pg);
            m_pg = std::move(pg);
            m_server = conninfo;
            loadOwnQueries(true);
            (*create)(*this);
            m_pg->CommitTrans();
        } catch (...) {
            Close();
            throw;
        }
        return;
    }
    if (!pool)
        throw GavError(Err::NotPoolDatabase,
                       QStringLiteral("Unrecognized database format: %1.").arg(why));
    const QStringList differs = PgSchema::ForeignParts(*pg);
    if (!differs.isEmpty())
        throw GavError(
            Err::ForeignSchema,
            QStringLiteral("Refused to open the server database: %1 %2 not the "
                           "program's own. The database was left as it is.")
                .arg(differs.join(QStringLiteral(", ")),
                     differs.size() == 1 ? QStringLiteral("is") : QStringLiteral("are")));
    m_pg = std::move(pg);
    m_server = conninfo;
    m_foreignQueries.clear();
    loadOwnQueries(true);
}

void CDatabase::beginServer(qint32 sheetOwner) {
    if (m_pg->TransactionDepth() > 0) {
        m_pg->BeginTrans();  // a savepoint inside the transaction that holds the locks
        return;
    }
    m_pg->BeginTrans();
    try {
        // The schema's key is the hash the server gives its name, so pools in different
        // schemas of one database never wait for each other.
        if (sheetOwner < 0) {
            m_pg->Execute(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(current_schema()), "
                                         ":pLock)"),
                          {Param::I32(QStringLiteral("pLock"), kPoolLock)});
        } else {
            m_pg->Execute(QStringLiteral("SELECT pg_advisory_xact_lock_shared("
                                         "hashtext(current_schema()), :pLock)"),
                          {Param::I32(QStringLiteral("pLock"), kPoolLock)});
            m_pg->Execute(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(current_schema()), "
                                         ":pPlayerId)"),
                          {Param::I32(QStringLiteral("pPlayerId"), sheetOwner)});
        }
    } catch (...) {
        m_pg->Rollback();
        throw;
    }
}

void CDatabase::fillServer(CRecordset& rs, const QString& sql, const Params& params,
                           const QString& table, bool updatable, const RowSink* sink) {
    rs = CRecordset();
    const auto takeColumns = [&](const QStringList& columns, bool hasRowIds) {
        if (updatable && !hasRowIds)
            throw GavError(Err::ReadOnly, QStringLiteral("The query result is not updatable."));
        rs.m_columns = columns;
        for (int i = 0; i < rs.m_columns.size(); ++i) {
            rs.m_index.insert(rs.m_columns[i].toLower(), i);
            rs.m_exact.insert(rs.m_columns[i], i);
        }
    };
    if (sink) {
        // The whole result is read first (the connection is free again for the sink); the sink
        // sees one row at a time, in a recordset that holds just that row, as on the file engine.
        // The recordset reads each cell from the server's result when the sink asks for it.
        m_pg->QueryCells(sql, params, [&](const PgCells& cells) {
            takeColumns(cells.Names(), cells.HasRowIds());
            rs.m_pgCells = &cells;
            rs.m_rowCount = 1;
            for (int row = 0; row < cells.RowCount(); ++row) {
                rs.m_pgRow = row;
                rs.m_pos = 0;
                rs.startLiveRow();
                (*sink)(rs);
            }
        });
        rs = CRecordset();
        return;
    }
    PgRows rows = m_pg->Query(sql, params);
    takeColumns(rows.m_columns, rows.m_hasRowIds);
    rs.m_cells = std::move(rows.m_cells);
    rs.m_rowIds = std::move(rows.m_rowIds);
    rs.m_rowCount = rows.m_rowCount;
    if (updatable) {
        rs.m_db = this;
        rs.m_table = table;
        rs.m_deleted.assign(static_cast<size_t>(rs.m_rowCount), false);
    }
}

void CDatabase::writeServerRow(CRecordset& rs, bool insert) {
    // The statement depends on the table, the kind of write, the columns set and which of them
    // are set to Null (sent as NULL: a parameter always carries a value).
    QString key = rs.m_table + (insert ? QLatin1Char('+') : QLatin1Char('='));
    for (int i = 0; i < rs.FieldCount(); ++i)
        key += !rs.m_dirty[i]            ? QLatin1Char('0')
               : rs.m_buffer[i].isNull() ? QLatin1Char('n')
                                         : QLatin1Char('1');
    auto cached = m_writeSql.constFind(key);
    if (cached == m_writeSql.constEnd()) {
        QStringList columns;
        QStringList values;
        for (int i = 0; i < rs.FieldCount(); ++i) {
            if (!rs.m_dirty[i])
                continue;
            columns << rs.m_columns[i];
            values << (rs.m_buffer[i].isNull() ? QStringLiteral("NULL")
                                               : QStringLiteral(":c%1").arg(i));
        }
        QString sql;
        if (insert) {
            sql = columns.isEmpty()
                      ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING _rowid_")
                            .arg(rs.m_table)
                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING _rowid_")
                            .arg(rs.m_table, columns.join(QLatin1Char(',')),
                                 values.join(QLatin1Char(',')));
        } else if (!columns.isEmpty()) {
            QStringList sets;
            for (int k = 0; k < columns.size(); ++k)
                sets << columns[k] + QLatin1Char('=') + values[k];
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE _rowid_ = :pRowId")
                      .arg(rs.m_table, sets.join(QLatin1Char(',')));
        }
        cached = m_writeSql.insert(key, sql);
    }
    if (cached.value().isEmpty())
        return;  // an edit that changed nothing
    Params params;
    for (int i = 0; i < rs.FieldCount(); ++i)
        if (rs.m_dirty[i] && !rs.m_buffer[i].isNull())
            params.push_back(columnParam(QStringLiteral("c%1").arg(i),
                                         PgSchema::ColumnKind(rs.m_table, rs.m_columns[i]),
                                         rs.m_buffer[i]));
    if (insert) {
        PgRows id = m_pg->Query(cached.value(), params);
        if (id.Eof())
            throw RowNotAdded(rs.m_table);
        rs.appendRow(rs.m_buffer);
        rs.m_rowIds.push_back(id.RowId());
        rs.m_deleted.push_back(false);
    } else {
        params.push_back(Param::I32(QStringLiteral("pRowId"), rs.m_rowIds[rs.m_pos]));
        if (m_pg->Execute(cached.value(), params) != 1)
            throw RowNotFound(rs.m_table);
        std::copy(rs.m_buffer.begin(), rs.m_buffer.end(), rs.row(rs.m_pos));
    }
}

// The pool's own consistency: rows that point to nothing, picks of the wrong length, statuses
// and ratings out of range. The server keeps its storage sound itself.
QString CDatabase::serverConsistency() {
    struct Check {
        const char* sql;
        const char* problem;
    };
    static const Check kChecks[] = {
        {"SELECT COUNT(*) FROM Sheet s WHERE NOT EXISTS "
         "(SELECT 1 FROM Player p WHERE p.PlayerId = s.PlayerId)",
         "sheets of players the pool does not have"},
        {"SELECT COUNT(*) FROM Sheet s WHERE NOT EXISTS "
         "(SELECT 1 FROM Week w WHERE w.WeekId = s.WeekId)",
         "sheets of weeks the pool does not have"},
        {"SELECT COUNT(*) FROM Sheet WHERE length(Picks) <> :pLength OR length(CRatings) <> "
         ":pLength",
         "sheets whose picks or ratings are not one per game row"},
        {"SELECT COUNT(*) FROM CorrectionSheet WHERE length(Picks) <> :pLength",
         "correction sheets whose results are not one per game row"},
        {"SELECT COUNT(*) FROM Week WHERE WeekStatus NOT BETWEEN 1 AND 5",
         "weeks with an unknown status"},
        {"SELECT COUNT(*) FROM Game g WHERE NOT EXISTS (SELECT 1 FROM Week w WHERE w.WeekId = "
         "g.WeekId) OR NOT EXISTS (SELECT 1 FROM Team t WHERE t.TeamId = g.HomeId) OR NOT "
         "EXISTS (SELECT 1 FROM Team t WHERE t.TeamId = g.AwayId)",
         "games of a week or a team the pool does not have"},
        {"SELECT COUNT(*) FROM Game WHERE GameId NOT BETWEEN 1 AND :pLength",
         "games outside the game rows"},
        {"SELECT COUNT(*) FROM YearSheet y WHERE NOT EXISTS "
         "(SELECT 1 FROM Player p WHERE p.PlayerId = y.PlayerId)",
         "yearly totals of players the pool does not have"},
        {"SELECT GREATEST(COUNT(*) - 1, 0) FROM Rules", "more than one row of rules"},
    };
    QStringList problems;
    for (const QString& part : PgSchema::ForeignParts(*m_pg))
        problems << QStringLiteral("%1: not the program's own").arg(part);
    // Every stored picks text and game row follows the pool's own game rows.
    const qint16 rows = ReadSeasonShape(*this).LastGameId();
    for (const Check& check : kChecks) {
        const QString sql = QString::fromLatin1(check.sql);
        Params params;
        if (sql.contains(QLatin1String(":pLength")))
            params.push_back(Param::I16(QStringLiteral("pLength"), rows));
        const qint64 count = m_pg->Query(sql, params).Value(0).toLongLong();
        if (count > 0)
            problems << QStringLiteral("%1 %2").arg(count).arg(QLatin1String(check.problem));
    }
    return problems.isEmpty() ? QStringLiteral("ok") : problems.join(QLatin1Char('\n'));
}
