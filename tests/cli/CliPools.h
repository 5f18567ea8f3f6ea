#pragma once

#include <libpq-fe.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "base/GavError.h"
#include "store/PgConnection.h"
#include "support/PgCluster.h"
#include "support/PoolFixture.h"
#include "support/SqliteFile.h"

// The pools the command-line tests run gavctl on. By default a pool is the file GAV.MDB in a
// folder the test names; with GAV_TEST_ENGINE=postgresql it is a database of a PostgreSQL
// server, one database for each folder the test names: the server $GAV_TEST_SERVER (a libpq
// connection string) names, else a throw-away cluster this process starts. gavctl is then given
// --server with that database's connection string in place of --pool, and what the tests read
// from the pool (a scalar, a digest of everything stored) comes from that database.
class CliPools {
  public:
    CliPools() = default;
    CliPools(const CliPools&) = delete;
    CliPools& operator=(const CliPools&) = delete;
    // The databases made on a server of the runner's are dropped; a cluster of its own goes
    // with everything in it.
    ~CliPools() {
        if (m_cluster || m_base.isEmpty())
            return;
        try {
            PgConnection admin;
            admin.Open(serverConnInfo(QStringLiteral("postgres")));
            for (const QString& name : std::as_const(m_made))
                admin.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        } catch (const GavError&) {
        }
    }

    // The run's engine switch, the one the pool fixtures read (GAV_TEST_ENGINE=postgresql).
    static bool ServerMode() { return PoolFixture::ServerEngine(); }

    // Finds the server when one is wanted (ServerMode() or needed), starting a cluster when the
    // runner gives none. False with why.
    bool Start(QString* why, bool needed = ServerMode()) {
        if (!needed || !m_base.isEmpty())
            return true;
        QString base = qEnvironmentVariable("GAV_TEST_SERVER");
        if (base.isEmpty()) {
            if (!PgCluster::Available(why))
                return false;
            auto cluster = std::make_unique<PgCluster>();
            if (!cluster->Start(why))
                return false;
            m_cluster = std::move(cluster);
            base = m_cluster->ConnInfo();
        }
        // The server's connection string without its database: each pool names its own.
        char* error = nullptr;
        PQconninfoOption* options = PQconninfoParse(base.toUtf8().constData(), &error);
        if (!options) {
            *why = QStringLiteral("GAV_TEST_SERVER is not a connection string: ") +
                   QString::fromUtf8(error ? error : "out of memory");
            PQfreemem(error);
            return false;
        }
        QStringList parts;
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (o->val && qstrcmp(o->keyword, "dbname") != 0)
                parts << QString::fromUtf8(o->keyword) + QLatin1Char('=') +
                             quoted(QString::fromUtf8(o->val));
        PQconninfoFree(options);
        m_base = parts.join(QLatin1Char(' '));
        return true;
    }

    // A new, empty database of the server; its connection string.
    QString NewDatabase() {
        const QString name = QStringLiteral("gavcli_%1_%2").arg(::getpid()).arg(++m_count);
        PgConnection admin;
        admin.Open(serverConnInfo(QStringLiteral("postgres")));
        admin.Execute(QStringLiteral("CREATE DATABASE %1").arg(name));
        m_made << name;
        return serverConnInfo(name);
    }

    // The connection string of the database that stands for folder (made when first named).
    QString ConnInfo(const QString& folder) {
        auto it = m_databases.find(folder);
        if (it == m_databases.end())
            it = m_databases.insert(folder, NewDatabase());
        return it.value();
    }

    // The global options of gavctl that name the pool of folder.
    QStringList Options(const QString& folder) {
        if (ServerMode())
            return {QStringLiteral("--server"), ConnInfo(folder)};
        return {QStringLiteral("--pool"), folder};
    }

    static QString FileOf(const QString& folder) { return folder + QStringLiteral("/GAV.MDB"); }

    // The first column of the first row of a query ("?" placeholders bound in order) on the pool
    // of folder; invalid when there is no row or the pool cannot be read.
    QVariant Scalar(const QString& folder, const QString& sql, const QVariantList& values = {}) {
        if (ServerMode())
            return ServerScalar(ConnInfo(folder), sql, values);
        return FileScalar(FileOf(folder), sql, values);
    }

    static QVariant FileScalar(const QString& path, const QString& sql,
                               const QVariantList& values = {}) {
        return SqliteFile(path, SqliteFile::Mode::ReadOnly).Scalar(sql, values);
    }

    static QVariant ServerScalar(const QString& conninfo, const QString& sql,
                                 const QVariantList& values = {}) {
        try {
            PgConnection db;
            db.Open(conninfo);
            QString named = sql;
            Params params;
            for (int i = 0; i < values.size(); ++i) {
                const QString name = QStringLiteral("p%1").arg(i);
                named.replace(named.indexOf(QLatin1Char('?')), 1, QLatin1Char(':') + name);
                const QVariant& v = values[i];
                if (v.typeId() == QMetaType::QString)
                    params.push_back(Param::T(name, v.toString()));
                else if (v.typeId() == QMetaType::Double)
                    params.push_back(Param::D(name, v.toDouble()));
                else
                    params.push_back(Param::I32(name, v.toLongLong()));
            }
            PgRows rows = db.Query(named, params);
            return rows.Eof() ? QVariant() : rows.Value(0);
        } catch (const GavError&) {
            return {};
        }
    }

    // A digest of everything the pool of folder holds: the file's bytes, or every table of the
    // database with every row and its identity. Equal digests: nothing was written.
    QByteArray Digest(const QString& folder) {
        if (!ServerMode()) {
            QFile f(FileOf(folder));
            if (!f.open(QIODevice::ReadOnly))
                return {};
            return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
        }
        return ServerDigest(ConnInfo(folder));
    }

    static QByteArray ServerDigest(const QString& conninfo) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        try {
            PgConnection db;
            db.Open(conninfo);
            PgRows tables = db.Query(
                QStringLiteral("SELECT table_name FROM information_schema.tables "
                               "WHERE table_schema = current_schema() ORDER BY table_name"));
            QStringList names;
            for (; !tables.Eof(); tables.MoveNext())
                names << tables.Text(0);
            for (const QString& table : names) {
                hash.addData(table.toUtf8() + '\n');
                // Table names come from the server's catalogue, quoted as identifiers.
                QString quoted = table;
                quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
                const bool hasRowId =
                    db.Query(QStringLiteral("SELECT COUNT(*) FROM information_schema.columns "
                                            "WHERE table_schema = current_schema() AND "
                                            "table_name = :pTable AND column_name = '_rowid_'"),
                             {Param::T(QStringLiteral("pTable"), table)})
                        .Int32(0) > 0;
                PgRows rows = db.Query(
                    QStringLiteral("SELECT * FROM \"%1\"%2")
                        .arg(quoted, hasRowId ? QStringLiteral(" ORDER BY _rowid_") : QString()));
                for (; !rows.Eof(); rows.MoveNext()) {
                    QByteArray line = QByteArray::number(rows.RowId());
                    for (int i = 0; i < rows.FieldCount(); ++i) {
                        const QVariant v = rows.Value(i);
                        line += v.isNull()
                                    ? QByteArray("|<null>")
                                    : '|' + QByteArray(v.typeName()) + ':' + v.toString().toUtf8();
                    }
                    hash.addData(line + '\n');
                }
            }
        } catch (const GavError& e) {
            hash.addData(e.what());
        }
        return hash.result();
    }

    // Whether there is a pool where folder names one: the file, or the pool's tables in the
    // database.
    bool HoldsPool(const QString& folder) {
        if (!ServerMode())
            return QFile::exists(FileOf(folder));
        return ServerScalar(ConnInfo(folder),
                            QStringLiteral("SELECT COUNT(*) FROM information_schema.tables "
                                           "WHERE table_schema = current_schema()"))
                   .toInt() > 0;
    }

  private:
    static QString quoted(QString v) {
        v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        v.replace(QLatin1Char('\''), QLatin1String("\\'"));
        return QLatin1Char('\'') + v + QLatin1Char('\'');
    }
    QString serverConnInfo(const QString& database) const {
        return m_base + QStringLiteral(" dbname=") + quoted(database);
    }

    std::unique_ptr<PgCluster> m_cluster;
    QString m_base;  // the server's connection string without a database
    QHash<QString, QString> m_databases;
    QStringList m_made;
    int m_count = 0;
};
