// scripts/pg-cluster as root on a machine where the server's account does not exist yet: many
// clusters started at once all start, and they share the one account made for them.

#include <unistd.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <vector>

#include "support/PgCluster.h"

namespace {

// Asks getent, which looks in the same account sources as the rest of the system, and takes exit
// code 0 as found. It is asked anew on each call, so it sees accounts made or removed during the
// run.
bool accountExists(const QString& name) {
    QProcess p;
    p.start(QStringLiteral("getent"), {QStringLiteral("passwd"), name});
    p.waitForFinished(30000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

class TestPgCluster : public QObject {
    Q_OBJECT

  private:
    // A throw-away account of this run, never the one the other tests use.
    const QString m_account = QStringLiteral("gavpgt%1").arg(getpid());

    // Starts the script and returns at once, which is what lets several starts overlap. Error
    // output is merged into the normal output so that readAll gives the whole story of a failure.
    // The parent owns the process object.
    QProcess* script(const QStringList& args, QObject* parent) {
        auto* p = new QProcess(parent);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GAV_PG_ACCOUNT"), m_account);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(PgCluster::Script(), args);
        return p;
    }

  private Q_SLOTS:
    // A skip here skips the whole class. The account must be missing at the start, or the test
    // would not show that the script makes it.
    void initTestCase() {
        QString why;
        if (!PgCluster::Available(&why))
            QSKIP(qPrintable(why));
        if (geteuid() != 0)
            QSKIP("the server's account is made only when the script runs as root");
        QVERIFY2(!accountExists(m_account), qPrintable(m_account));
    }

    void cleanupTestCase() {
        if (geteuid() == 0 && accountExists(m_account))
            QProcess::execute(QStringLiteral("userdel"), {m_account});
    }

    void manyStartsMakeOneAccount() {
        // The first loop only starts the scripts and the second one waits for them, so the eight
        // runs compete to make the same account.
        constexpr int kClusters = 8;
        QObject owner;
        std::vector<std::unique_ptr<QTemporaryDir>> dirs;
        std::vector<QProcess*> starts;
        for (int i = 0; i < kClusters; ++i) {
            dirs.push_back(std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                           QStringLiteral("/gavpg-XXXXXX")));
            QVERIFY(dirs.back()->isValid());
            starts.push_back(
                script({QStringLiteral("start"), dirs.back()->path(), QStringLiteral("--owner"),
                        QString::number(QCoreApplication::applicationPid())},
                       &owner));
        }
        // Failures are collected instead of checked on the spot. A QVERIFY in the loop would
        // return early and leave clusters running.
        QStringList failed;
        for (int i = 0; i < kClusters; ++i) {
            starts[i]->waitForFinished(180000);
            if (starts[i]->exitStatus() != QProcess::NormalExit || starts[i]->exitCode() != 0)
                failed << QStringLiteral("cluster %1: %2")
                              .arg(i)
                              .arg(QString::fromLocal8Bit(starts[i]->readAll()));
        }
        // Every cluster stops again, as the account that owns it.
        for (int i = 0; i < kClusters; ++i) {
            QProcess* stop = script({QStringLiteral("stop"), dirs[i]->path()}, &owner);
            stop->waitForFinished(60000);
            // A cluster that never started is already in the list, so a failing stop is added only
            // if its start had succeeded.
            if (starts[i]->exitCode() == 0 && stop->exitCode() != 0)
                failed << QStringLiteral("stopping cluster %1: %2")
                              .arg(i)
                              .arg(QString::fromLocal8Bit(stop->readAll()));
        }
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char('\n'))));
        QVERIFY(accountExists(m_account));
        // The data folder has to belong to the new account, which shows that each cluster was set
        // up under it and not as root.
        for (const auto& dir : dirs)
            QCOMPARE(QFileInfo(dir->path() + QStringLiteral("/data")).owner(), m_account);
    }

    // An account name is given to useradd and runuser: only a plain system name is taken.
    void oddAccountNamesAreRefused() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The name begins with a hyphen and contains a space, so a command given it unchecked
        // could read it as an option.
        env.insert(QStringLiteral("GAV_PG_ACCOUNT"), QStringLiteral("-o root"));
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/gavpg-XXXXXX"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(PgCluster::Script(), {QStringLiteral("start"), dir.path()});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY2(p.readAll().contains("not a system account name"), "message");
        // The folder is still empty, so the name was refused before any cluster file was made.
        QVERIFY(QDir(dir.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPgCluster)
#include "tst_pgcluster.moc"
