#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A throw-away PostgreSQL cluster in a temporary folder, started through scripts/pg-cluster
// (a Unix socket in that folder, no TCP port) and stopped when the object goes. A watchdog of
// the script stops it too should this process end without stopping it.
class PgCluster {
  public:
    PgCluster() = default;
    ~PgCluster() { Stop(); }
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    static QString Script() {
#ifdef GAV_PG_CLUSTER_SCRIPT
        return QStringLiteral(GAV_PG_CLUSTER_SCRIPT);
#else
        return QDir::cleanPath(QStringLiteral(GAV_TEST_DATA "/../../scripts/pg-cluster"));
#endif
    }

    // True when the PostgreSQL 15 server programs are installed; otherwise why not.
    static bool Available(QString* why) {
        const QString bin = qEnvironmentVariable("GAV_PG_BIN", "/usr/lib/postgresql/15/bin");
        if (QFile::exists(bin + QStringLiteral("/initdb")) &&
            QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return true;
        *why = QStringLiteral(
                   "PostgreSQL 15 is not installed (%1/initdb is missing); "
                   "scripts/deps installs postgresql-15")
                   .arg(bin);
        return false;
    }

    // Creates and starts the cluster; on failure gives the script's output.
    bool Start(QString* error) {
        if (!m_tmp.isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        QString out;
        if (!run({QStringLiteral("start"), m_tmp.path(), QStringLiteral("--owner"),
                  QString::number(QCoreApplication::applicationPid())},
                 &out)) {
            *error = out;
            return false;
        }
        m_running = true;
        if (!run({QStringLiteral("env"), m_tmp.path()}, &out)) {
            *error = out;
            return false;
        }
        for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString key = line.section(QLatin1Char('='), 0, 0);
            const QString value = line.section(QLatin1Char('='), 1);
            if (key == QLatin1String("PGHOST"))
                m_host = value;
            else if (key == QLatin1String("PGPORT"))
                m_port = value;
            else if (key == QLatin1String("PGUSER"))
                m_user = value;
        }
        return true;
    }

    void Stop() {
        if (!m_running)
            return;
        QString out;
        run({QStringLiteral("stop"), m_tmp.path()}, &out);
        m_running = false;
    }

    // A libpq connection string for a database of the cluster (no password: the cluster trusts
    // connections through its socket, which only its owner can reach).
    QString ConnInfo(const QString& database = QStringLiteral("postgres")) const {
        return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
            .arg(quoted(m_host), quoted(m_port), quoted(m_user), quoted(database));
    }
    QString Folder() const {
        return m_tmp.path();
    }

  private:
    static QString quoted(QString v) {
        v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        v.replace(QLatin1Char('\''), QLatin1String("\\'"));
        return QLatin1Char('\'') + v + QLatin1Char('\'');
    }

    static bool run(const QStringList& args, QString* out) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(Script(), args);
        if (!p.waitForStarted(10000)) {
            *out = QStringLiteral("could not run %1: %2").arg(Script(), p.errorString());
            return false;
        }
        p.waitForFinished(120000);
        *out = QString::fromLocal8Bit(p.readAll());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QTemporaryDir m_tmp{QDir::tempPath() + QStringLiteral("/gavpg-XXXXXX")};
    bool m_running = false;
    QString m_host;
    QString m_port;
    QString m_user;
};
