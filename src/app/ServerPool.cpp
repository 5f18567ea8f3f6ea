/*
 * Moves whole pools between a SQLite pool file and a PostgreSQL database, and starts new pools
 * there. A restore checks a private copy of the file and loads that copy in one server
 * transaction. A backup runs the other way: it reads one server snapshot into a new file beside
 * the target, which is touched only by the final rename. The table and column names both
 * directions work from come from PgSchema. Restoring, creating and copying report failure by
 * throwing GavError, while the backup turns it into false and a reason.
 */
#include "ServerPool.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include "app/DBUtil.h"
#include "app/Login.h"
#include "app/Settings.h"
#include "base/GavError.h"
#include "base/OutputFile.h"
#include "store/CDatabase.h"
#include "store/PgConnection.h"
#include "store/PgSchema.h"
#include "store/Schema.h"
#include "store/Season.h"

namespace {

QString Native(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// An error's own description wins; one without text falls back to the general text for its number.
QString Reason(const GavError& e) {
    return e.description().isEmpty() ? ErrorDescription(e.number()) : e.description();
}

// The column of a pool file's table that is its row id (a sole INTEGER PRIMARY KEY); empty when
// the table keeps a row id of its own.
QString RowIdAlias(sqlite3* db, const QString& table) {
    QString alias;
    int keys = 0;
    const QByteArray tableName = table.toUtf8();
    // The file's own metadata decides, column by column; a column the file cannot describe is
    // skipped like one outside the key.
    for (const QString& column : PgSchema::Columns(table)) {
        const char* type = nullptr;
        int primary = 0;
        if (sqlite3_table_column_metadata(db, "main", tableName.constData(),
                                          column.toUtf8().constData(), &type, nullptr, nullptr,
                                          &primary, nullptr) != SQLITE_OK ||
            !primary)
            continue;
        ++keys;
        if (type &&
            QString::fromUtf8(type).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
            alias = column;
    }
    // SQLite makes an INTEGER key column the row id only when it is the whole key. With a key of
    // two INTEGER columns alias is set but keys is 2, so the result is empty and the row id must
    // be copied separately.
    return keys == 1 ? alias : QString();
}

// Ends a read-only transaction of the server connection whatever happens, and puts the
// connection's statement rollback back on.
class ServerSnapshot {
  public:
    explicit ServerSnapshot(PgConnection& db) : m_db(db) {
        // SET TRANSACTION must be the transaction's first statement, outside any savepoint.
        m_db.SetStatementRollback(false);
        m_db.BeginTrans();
        m_open = true;
        m_db.Execute(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
    }
    // The transaction only read, so rolling it back loses nothing. Errors are swallowed because
    // this may run while another exception unwinds, where a second one would end the program.
    ~ServerSnapshot() {
        if (m_open) {
            try {
                m_db.Rollback();
            } catch (...) {
            }
        }
        m_db.SetStatementRollback(true);
    }
    // A copy would end the same transaction twice.
    ServerSnapshot(const ServerSnapshot&) = delete;
    ServerSnapshot& operator=(const ServerSnapshot&) = delete;

  private:
    PgConnection& m_db;
    bool m_open = false;
};

}  // namespace

void CreateServerPool(const QString& conninfo, const Season& season) {
    CDatabase db;
    // The tables, the season and the rules land together.
    db.CreateServer(conninfo, BusyTimeoutSetting(), [&](CDatabase& pool) {
        Schema::InstallSeason(pool, season);
        Schema::InstallDefaultRules(pool);
        MasterPassword::Install(pool);
    });
    db.Close();
}

void RestoreFileToServer(const QString& file, const QString& conninfo) {
    // Builds the error without throwing it; the number given is kept, so callers can still tell a
    // missing file from a damaged one.
    const auto refuse = [&](int number, const QString& why) {
        return GavError(number,
                        QStringLiteral("%1 is not a sound GAV 96 pool database (%2). Nothing was "
                                       "written on the server.")
                            .arg(Native(file), why));
    };
    const QFileInfo info(file);
    if (!info.exists())
        throw refuse(Err::FileNotFound, QStringLiteral("there is no such file"));
    if (!info.isFile())
        throw refuse(Err::FileAccess, QStringLiteral("it is not a file"));

    // What is checked is what is loaded: a copy nobody else writes to.
    QTemporaryDir aside(QDir::tempPath() + QStringLiteral("/gav-restore-XXXXXX"));
    const QString copy = aside.filePath(CDatabase::kFileName);
    if (!aside.isValid() || !QFile::copy(file, copy))
        throw GavError(Err::FileAccess, QStringLiteral("%1 could not be read. Nothing was "
                                                       "written on the server.")
                                            .arg(Native(file)));
    // Declared after aside, so it is destroyed before the temporary folder is removed.
    CDatabase source;
    try {
        source.Open(copy);
        const QString integrity = source.IntegrityCheck();
        // Text other than "ok" describes the damage. It travels as the description of this error,
        // and the handler below puts it in the brackets of the refusal.
        if (integrity != QLatin1String("ok"))
            throw GavError(Err::Damaged, integrity);
    } catch (const GavError& e) {
        throw refuse(e.number(), Reason(e));
    }

    // A pool already on the server must be the program's own (its queries too); a database
    // without one gets the pool's tables and queries in the same transaction as the rows.
    bool poolThere = true;
    try {
        CDatabase probe;
        probe.OpenServer(conninfo, BusyTimeoutSetting());
    } catch (const GavError& e) {
        // Just this number means that there is no pool yet; another error goes to the caller
        // unchanged, before the loading transaction begins.
        if (e.number() != Err::NotPoolDatabase)
            throw;
        poolThere = false;
    }
    PgConnection server;
    server.Open(conninfo, BusyTimeoutSetting());
    server.BeginTrans();
    try {
        // PostgreSQL rolls back created tables as it does rows, so a failed copy leaves no empty
        // pool behind.
        if (!poolThere)
            PgSchema::Install(server);
        PgSchema::CopyFromFile(source, server);
        server.CommitTrans();
    } catch (...) {
        // A rollback that fails too, as on a lost connection, must not replace the error that
        // caused it; the first one is rethrown.
        try {
            server.Rollback();
        } catch (...) {
        }
        throw;
    }
}

void CopyServerToFile(PgConnection& from, CDatabase& to) {
    ServerSnapshot snapshot(from);
    // One transaction spans all tables and is committed after the last, so an exception on the way
    // leaves the copied rows uncommitted.
    CTransaction t(to);
    for (const QString& table : PgSchema::Tables()) {
        if (table == QLatin1String("QueryDef"))
            continue;
        const QStringList columns = PgSchema::Columns(table);
        // Decides for the whole table whether the row id needs a column of its own in the INSERT.
        const QString alias = RowIdAlias(to.Handle(), table);
        // The names are the schema's own: nothing read from the server goes into a statement.
        from.ForEachRow(QStringLiteral("SELECT _rowid_, %1 FROM %2 ORDER BY _rowid_")
                            .arg(columns.join(QStringLiteral(", ")), table),
                        {}, [&](const PgRows& row) {
                            // The leading _rowid_ is read through RowId() and does not count as a
                            // field, so Value(0) belongs to columns[0]. A different count would
                            // shift values into the wrong columns.
                            if (row.FieldCount() != columns.size())
                                throw GavError(
                                    Err::Engine,
                                    QStringLiteral("The server table %1 does not have the pool's "
                                                   "columns.")
                                        .arg(table));
                            QStringList names;
                            QStringList values;
                            Params params;
                            // Without an alias the row id is written explicitly, since SQLite
                            // would otherwise number the rows itself. With one, the key column in
                            // the list below already carries it.
                            if (alias.isEmpty()) {
                                names << QStringLiteral("rowid");
                                values << QStringLiteral(":pRowId");
                                params.push_back(Param::I32(QStringLiteral("pRowId"), row.RowId()));
                            }
                            for (int i = 0; i < columns.size(); ++i) {
                                names << columns[i];
                                const QVariant v = row.Value(i);
                                // A null becomes a literal and gets no parameter, so the statement
                                // varies by row. For columns A, B, C with B null and no alias the
                                // text is (rowid, A, B, C) VALUES (:pRowId, :p0, NULL, :p2); the
                                // parameter numbers follow the column position and may have gaps.
                                if (v.isNull()) {
                                    values << QStringLiteral("NULL");
                                    continue;
                                }
                                const QString name = QStringLiteral("p%1").arg(i);
                                values << QLatin1Char(':') + name;
                                // The type of the value that arrived chooses the binding, not the
                                // column's declared type; integers take the default branch.
                                switch (v.typeId()) {
                                    case QMetaType::Double:
                                    case QMetaType::Float:
                                        params.push_back(Param::D(name, v.toDouble()));
                                        break;
                                    case QMetaType::QString:
                                        params.push_back(Param::T(name, v.toString()));
                                        break;
                                    case QMetaType::Bool:
                                        params.push_back(Param::B(name, v.toBool()));
                                        break;
                                    default:
                                        params.push_back(Param::I32(name, v.toLongLong()));
                                        break;
                                }
                            }
                            to.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                           .arg(table, names.join(QStringLiteral(", ")),
                                                values.join(QStringLiteral(", "))),
                                       params);
                        });
    }
    t.Commit();
}

bool BackupServerPool(const CDatabase& db, const QString& chosen, QString* why) {
    // Lets each failure leave in one statement; why may be null, and then the text is dropped.
    const auto fail = [&](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    // db only tells which server to read; the rows come over a separate connection opened below,
    // so its own transaction state is not involved.
    if (!db.IsServer())
        return fail(QStringLiteral("the pool is not on a server"));
    QString refusal;
    const QString target = BackupTarget(chosen, &refusal);
    if (target.isEmpty())
        return fail(refusal);
    const QFileInfo info(target);

    // A name of its own beside the target (the same file system, so the rename is one step).
    const QString fresh =
        info.absoluteDir().filePath(info.fileName() + QStringLiteral(".backup-") +
                                    QUuid::createUuid().toString(QUuid::Id128).left(12));
    // Removes the unfinished file and the side files SQLite may have left next to it. The ones
    // that do not exist are passed over.
    const auto discard = [&] {
        for (const char* tail : {"", "-journal", "-wal", "-shm"})
            QFile::remove(fresh + QLatin1String(tail));
    };
    try {
        CDatabase out;
        out.Create(fresh, BusyTimeoutSetting());
        {
            PgConnection server;
            server.Open(db.Server(), BusyTimeoutSetting());
            CopyServerToFile(server, out);
        }
        const QString integrity = out.IntegrityCheck();
        // Closed before the file is deleted, flushed or renamed, because some systems refuse that
        // for an open file.
        out.Close();
        if (integrity != QLatin1String("ok")) {
            discard();
            return fail(integrity);
        }
    } catch (const GavError& e) {
        // out and server are already destroyed when this handler runs.
        discard();
        return fail(Reason(e));
    }
    QString reason;
    // The data must reach the disk before the rename; otherwise a power cut could leave the
    // target's name on a file with missing content.
    if (!OutputFile::Sync(fresh, &reason)) {
        discard();
        return fail(reason);
    }
    // It holds every player's data: never readable by everybody.
    const QString like = info.exists() ? target : fresh;
    // Done before the rename, so the file gets its final mode before it takes the target's name. A
    // target with mode 0644 gives 0640; without a target the new file's own mode is the start.
    QFile::setPermissions(fresh, QFile::permissions(like) &
                                     ~(QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    if (!OutputFile::Replace(fresh, target, &reason)) {
        discard();
        return fail(reason);
    }
    return true;
}
