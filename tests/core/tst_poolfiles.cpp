#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "app/DBUtil.h"
#include "model/CPlayer.h"
#include "store/CDatabase.h"
#include "store/Schema.h"
#include "store/Season.h"
#include "support/ScriptedPrompts.h"
#include "tst_rel_support.h"

// The pool file is shared by the office through its folder: the files the program makes and
// replaces there keep everybody's access, kept copies never overwrite each other, and backups
// are not open to everybody.
namespace {

struct stat Stat(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

mode_t Mode(const QString& path) {
    return Stat(path).st_mode & 07777;
}

// A group other than the file's own that this user may give files to; -1 when there is none.
gid_t OtherGroup(const QString& path) {
    const gid_t own = Stat(path).st_gid;
    gid_t groups[64];
    const int n = ::getgroups(64, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] != own)
            return groups[i];
    if (::geteuid() == 0)
        return own == 100 ? 101 : 100;
    return static_cast<gid_t>(-1);
}

// Sets the process umask for the life of the object.
class Umask {
  public:
    explicit Umask(mode_t mask) : m_before(::umask(mask)) {}
    ~Umask() { ::umask(m_before); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

  private:
    mode_t m_before;
};

}  // namespace

class TestPoolFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_pool;  // GAV.MDB in its own folder

    QString file(const QString& name) const { return m_dir->filePath(name); }

    // Restores chosen over the pool as a manager; the result of the restore.
    bool restore(const QString& chosen) {
        ScriptedPrompts p;
        p.expectFile(chosen);
        p.expect(QStringLiteral("Database sucessfully restored"));
        CPlayer manager;
        manager.PlayerId(1);
        manager.Manager(true);
        CDBUtil util(nullptr, m_pool, &manager);
        util.Action = CDBUtil::Restore;
        util.FormLoad();
        return p.ok() && util.Restored();
    }

    // A backup of the pool at target, with the given players.
    void makeBackup(const QString& target, int players) {
        const QString made = file(QStringLiteral("made.mdb"));
        QFile::remove(made);
        rel::createPool(made, players);
        QVERIFY(QFile::copy(made, target));
    }

  private Q_SLOTS:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir().mkpath(file(QStringLiteral("pool"))));
        m_pool = file(QStringLiteral("pool/GAV.MDB"));
    }
    void cleanup() { m_dir.reset(); }

    void newPoolSharedLikeItsFolder_data() {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("poolMode");
        QTest::newRow("group-writable folder") << 02775 << 0664;
        QTest::newRow("private folder") << 0755 << 0644;
    }
    void newPoolSharedLikeItsFolder() {
        QFETCH(int, folderMode);
        QFETCH(int, poolMode);
        const Umask mask(022);
        QCOMPARE(::chmod(QFile::encodeName(file(QStringLiteral("pool"))).constData(),
                         static_cast<mode_t>(folderMode)),
                 0);
        Schema::CreatePool(m_pool, BundledSeason());
        QCOMPARE(int(Mode(m_pool)), poolMode);
    }

    // Repair and restore replace the pool file: the new one has the old one's mode and group,
    // whatever the umask of the manager who runs them.
    void replacedPoolKeepsModeAndGroup_data() {
        QTest::addColumn<bool>("repair");
        QTest::newRow("repair") << true;
        QTest::newRow("restore") << false;
    }
    void replacedPoolKeepsModeAndGroup() {
        QFETCH(bool, repair);
        rel::createPool(m_pool, 3);
        const QByteArray pool = QFile::encodeName(m_pool);
        QCOMPARE(::chmod(pool.constData(), 0660), 0);
        const gid_t group = OtherGroup(m_pool);
        const bool groupChanged =
            group != static_cast<gid_t>(-1) && ::chown(pool.constData(), -1, group) == 0;
        const gid_t expectedGroup = Stat(m_pool).st_gid;
        const ino_t before = Stat(m_pool).st_ino;
        const Umask mask(077);
        if (repair) {
            CDatabase::Repair(m_pool);
        } else {
            const QString backup = file(QStringLiteral("gavbak.mdb"));
            makeBackup(backup, 5);
            QVERIFY(restore(backup));
        }
        QVERIFY(Stat(m_pool).st_ino != before);  // a new file took its place
        QCOMPARE(Mode(m_pool), mode_t(0660));
        QCOMPARE(Stat(m_pool).st_gid, expectedGroup);
        if (!groupChanged)
            qInfo("no second group to give the pool file: only the mode was checked");
    }

    // A backup holds every player's data: it is never readable by everybody.
    void backupNotWorldReadable_data() {
        QTest::addColumn<int>("poolMode");
        QTest::addColumn<int>("targetMode");  // 0: no file there yet
        QTest::addColumn<int>("backupMode");
        QTest::newRow("new backup of a shared pool") << 0664 << 0 << 0660;
        QTest::newRow("replacing a readable file") << 0664 << 0644 << 0640;
        QTest::newRow("private pool") << 0600 << 0 << 0600;
    }
    void backupNotWorldReadable() {
        QFETCH(int, poolMode);
        QFETCH(int, targetMode);
        QFETCH(int, backupMode);
        rel::createPool(m_pool, 3);
        QCOMPARE(::chmod(QFile::encodeName(m_pool).constData(), static_cast<mode_t>(poolMode)), 0);
        const QString target = file(QStringLiteral("gavbak.mdb"));
        if (targetMode != 0) {
            makeBackup(target, 2);
            QCOMPARE(
                ::chmod(QFile::encodeName(target).constData(), static_cast<mode_t>(targetMode)), 0);
        }
        CDatabase db;
        db.Open(m_pool);
        QString why;
        QVERIFY2(BackupDatabase(db.Handle(), target, &why), qPrintable(why));
        QCOMPARE(int(Mode(target)), backupMode);
    }

    // Two restores, or two repairs, in the same second each keep the file they replace.
    void keptCopiesNeverCollide_data() {
        QTest::addColumn<bool>("repair");
        QTest::newRow("restores") << false;
        QTest::newRow("repairs") << true;
    }
    void keptCopiesNeverCollide() {
        QFETCH(bool, repair);
        rel::createPool(m_pool, 3);
        const QMap<QString, QByteArray> first = rel::digest(m_pool);
        QMap<QString, QByteArray> second;
        const QString kind = repair ? QStringLiteral("damaged") : QStringLiteral("previous");
        if (repair) {
            CDatabase::Repair(m_pool);
            second = rel::digest(m_pool);
            CDatabase::Repair(m_pool);
        } else {
            const QString backup = file(QStringLiteral("gavbak.mdb"));
            makeBackup(backup, 5);
            QVERIFY(restore(backup));
            second = rel::digest(m_pool);
            QVERIFY(restore(backup));
        }
        const QDir folder(file(QStringLiteral("pool")));
        const QStringList kept =
            folder.entryList({QStringLiteral("GAV.MDB.%1-*").arg(kind)}, QDir::Files, QDir::Name);
        QCOMPARE(kept.size(), 2);
        QList<QMap<QString, QByteArray>> held;
        for (const QString& name : kept)
            held << rel::digest(folder.filePath(name));
        QVERIFY(held.contains(first));
        QVERIFY(held.contains(second));
        if (!repair)
            QVERIFY(first != second);
    }
};

QTEST_GUILESS_MAIN(TestPoolFiles)
#include "tst_poolfiles.moc"
