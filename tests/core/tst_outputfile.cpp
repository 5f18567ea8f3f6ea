/*
 * Checks how files are saved: which targets are refused, what the user is asked, and that a failed
 * save leaves the old file as it was and no extra file beside it. Most tests compare the bytes of
 * the target before and after a save, and list its folder with LeftOver to catch temporary files.
 * The data functions supply the rows, and init and cleanup give each row its own pool. Two pieces
 * of state belong to the whole process and must be put back after use: the injected write failure
 * in OutputFile and the variable XDG_CONFIG_HOME, which decides where the settings file lies.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/ConfirmTarget.h"
#include "app/DBUtil.h"
#include "app/Settings.h"
#include "base/GavError.h"
#include "base/OutputFile.h"
#include "reports/TextReport.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"
#include "support/SmallDisk.h"

namespace {

// A file that cannot be opened reads as an empty array, just like an empty file. A
// before-and-after comparison therefore proves something only when the first reading is not empty.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes straight to the path without going through OutputFile, so a test can set up old contents
// independently of the code it checks. An existing file is emptied first, and a short write counts
// as a failure.
bool WriteRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The names in a folder other than the ones given: what a failed write left behind.
QStringList LeftOver(const QString& dir, const QStringList& expected) {
    // Hidden brings in names that start with a dot, and System brings in fifos and links that lead
    // nowhere, which a plain file listing leaves out. Folders are not listed, so a test need not
    // name the ones it made.
    QStringList names =
        QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : expected)
        names.removeAll(e);
    // Only unexpected names remain. An expected name that is missing from the folder goes
    // unnoticed here, so the presence of a file has to be checked by reading it.
    return names;
}

// Turns the injected write failure off again at the end of a test, whatever happens.
struct WriteFailure {
    // The limit is set through a static function, so it applies to whatever is written through
    // OutputFile while this object lives, not to one file. Declare it after the old contents are
    // in place.
    explicit WriteFailure(qint64 bytes) { OutputFile::FailWritesAfter(bytes); }
    // A failed QVERIFY returns from the test function at once, so the reset has to sit in a
    // destructor. The value -1 means no limit.
    ~WriteFailure() { OutputFile::FailWritesAfter(-1); }
};

}  // namespace

// QtTest runs each private slot as a test, and a slot ending in _data fills the table whose rows
// the slot of the same name is run with. The init and cleanup slots run around every row, not once
// per class.
class TstOutputFile : public QObject {
    Q_OBJECT

    std::unique_ptr<PoolFixture> m_fx;
    QByteArray m_oldConfigHome;

  private Q_SLOTS:
    void init() { m_fx = std::make_unique<PoolFixture>(); }
    // Resets the write limit a second time, independently of WriteFailure, before the fixture goes
    // away, so that neither the closing of the pool nor the next row meets an injected failure.
    void cleanup() {
        OutputFile::FailWritesAfter(-1);
        m_fx.reset();
    }

    void refusedTargets_data();
    void refusedTargets();
    void writableTargets_data();
    void writableTargets();
    void replaceQuestion();
    void plantedLinks_data();
    void plantedLinks();
    void injectedFailureKeepsOldFile_data();
    void injectedFailureKeepsOldFile();
    void fullDisk();
};

// Each row pairs a target with the exact words of its refusal. Relative names are taken inside the
// pool's folder, and the same words must come back from each way of asking.
void TstOutputFile::refusedTargets_data() {
    QTest::addColumn<QString>("target");  // made in the pool's folder by refusedTargets()
    QTest::addColumn<QString>("reason");

    QTest::newRow("the pool file") << "GAV.MDB"
                                   << "it is the pool database or its journal";
    // The text of this path differs from the pool's own path, so comparing strings is not enough.
    // It resolves because the test makes the folder "sub" first.
    QTest::newRow("the pool by another path") << "sub/../GAV.MDB"
                                              << "it is the pool database or its journal";
    QTest::newRow("its journal") << "GAV.MDB-journal"
                                 << "it is the pool database or its journal";
    // This name is not among those the closing LeftOver check expects, so the target has to be
    // refused without being created. The same goes for the journal and the shared-memory file.
    QTest::newRow("a WAL file") << "GAV.MDB-wal"
                                << "it is the pool database or its journal";
    QTest::newRow("a shared-memory file") << "GAV.MDB-shm"
                                          << "it is the pool database or its journal";
    QTest::newRow("a link to the pool") << "link-to-pool"
                                        << "it is the pool database or its journal";
    QTest::newRow("a link to a link to the pool") << "link-to-link"
                                                  << "it is the pool database or its journal";
    // A hard link is an ordinary directory entry with nothing to follow. Only the identity of the
    // file itself, its device and inode, shows that it is the pool.
    QTest::newRow("a hard link to the pool") << "hard-link"
                                             << "it is the pool database or its journal";
    QTest::newRow("a folder") << "sub"
                              << "it is a folder";
    QTest::newRow("a device") << "/dev/null"
                              << "it is not a regular file";
    QTest::newRow("a link to a device") << "link-to-device"
                                        << "it is not a regular file";
    // Opening a fifo for writing blocks until somebody reads from it, so this target has to be
    // recognised before it is opened. Otherwise the test would hang instead of failing.
    QTest::newRow("a fifo") << "fifo"
                            << "it is not a regular file";
    QTest::newRow("a link in a circle") << "circle"
                                        << "it is a chain of links that does not end";
}

// Makes every special target in the pool's folder, then tries the one its row names in four ways:
// the bare check, a write, the question before a save, and a text report. Each must refuse, and
// the pool must keep its bytes.
void TstOutputFile::refusedTargets() {
    QFETCH(QString, target);
    QFETCH(QString, reason);
    const QDir dir(m_fx->folder());
    QVERIFY(dir.mkpath(QStringLiteral("sub")));
    QVERIFY(QFile::link(m_fx->path(), dir.filePath(QStringLiteral("link-to-pool"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("link-to-pool")),
                        dir.filePath(QStringLiteral("link-to-link"))));
    // QFile::link makes symbolic links, so the hard link needs the system call, with the paths
    // encoded as the file system expects them.
    QCOMPARE(::link(QFile::encodeName(m_fx->path()).constData(),
                    QFile::encodeName(dir.filePath(QStringLiteral("hard-link"))).constData()),
             0);
    QVERIFY(
        QFile::link(QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("link-to-device"))));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600),
             0);
    // The first link points at a name that does not exist yet, which a symbolic link may do. The
    // second one closes the circle: circle leads to circle2, which leads back to circle.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("circle")),
                        dir.filePath(QStringLiteral("circle2"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("circle2")),
                        dir.filePath(QStringLiteral("circle"))));
    // An absolute target such as /dev/null is used as it stands; the others are joined to the
    // pool's folder.
    const QString path = target.startsWith(u'/') ? target : dir.filePath(target);
    const QByteArray poolBefore = ReadAll(m_fx->path());

    QCOMPARE(OutputFile::Refusal(path), reason);
    QString why;
    QVERIFY(!OutputFile::Write(path, QByteArrayLiteral("report\r\n"), &why));
    QCOMPARE(why, reason);

    // The question of every save reports it and never asks to replace it.
    ScriptedPrompts p;
    // The reason is a clause that fits into a longer sentence. For the row "a folder" the message
    // contains "cannot be written: it is a folder."
    p.expect(QStringLiteral("cannot be written: ") + reason + QLatin1Char('.'));
    QVERIFY(!OutputFile::ConfirmTarget(path));
    VERIFY_PROMPTS(p);

    // A text report aimed at it fails before anything is written.
    TextReport report;
    QVERIFY_THROWS_EXCEPTION(GavError, report.open(path));

    QCOMPARE(ReadAll(m_fx->path()), poolBefore);
    QCOMPARE(m_fx->db().IntegrityCheck(), QStringLiteral("ok"));
    struct stat st {};
    // A save that renames a finished file over its target would, when run as root, replace the
    // device by a regular file. The device must still be a character device after the attempts.
    QCOMPARE(::stat("/dev/null", &st), 0);
    QVERIFY(S_ISCHR(st.st_mode));
    // These are the pool and the entries made above, apart from "sub", which is a folder and so is
    // not listed. Any other name would be a temporary file or a target that was created in spite
    // of the refusal.
    QVERIFY(LeftOver(m_fx->folder(), {QStringLiteral("GAV.MDB"), QStringLiteral("link-to-pool"),
                                      QStringLiteral("link-to-link"), QStringLiteral("hard-link"),
                                      QStringLiteral("link-to-device"), QStringLiteral("fifo"),
                                      QStringLiteral("circle"), QStringLiteral("circle2")})
                .isEmpty());
}

void TstOutputFile::writableTargets_data() {
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("throughLink");

    QTest::newRow("a new file") << false << false;
    QTest::newRow("an existing file") << true << false;
    QTest::newRow("a link to an existing file") << true << true;
}

// Writes through OutputFile and then checks the real file rather than the path that was given, so
// the row with a link shows that the contents arrive behind the link.
void TstOutputFile::writableTargets() {
    QFETCH(bool, exists);
    QFETCH(bool, throughLink);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString real = dir.filePath(QStringLiteral("RANK03.TXT"));
    if (exists) {
        QVERIFY(WriteRaw(real, QByteArrayLiteral("old report")));
        // Sets mode 0660, which differs from the 0644 a new file gets under the common umask 022.
        // A replacement that did not carry the old mode over would show up below.
        QVERIFY(QFile::setPermissions(
            real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup));
    }
    const QString path = throughLink ? dir.filePath(QStringLiteral("latest.txt")) : real;
    if (throughLink)
        QVERIFY(QFile::link(real, path));

    QCOMPARE(OutputFile::Refusal(path), QString());
    QString why;
    QVERIFY2(OutputFile::Write(path, QByteArrayLiteral("new report"), &why), qPrintable(why));
    QCOMPARE(ReadAll(real), QByteArrayLiteral("new report"));
    if (throughLink)
        QVERIFY(QFileInfo(path).isSymLink());  // the link stays and points at the new contents
    if (exists) {                              // an existing file keeps its mode
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(real).constData(), &st), 0);
        // The mask 0777 drops the bits of st_mode that tell the file type. What is left must be
        // 0660, read and write for owner and group.
        QCOMPARE(st.st_mode & 0777, 0660u);
    }
    QStringList expected{QStringLiteral("RANK03.TXT")};
    if (throughLink)
        expected << QStringLiteral("latest.txt");
    QCOMPARE(LeftOver(dir.path(), expected), QStringList());
}

// Goes through the three outcomes in order: no file and no question, a file and the answer No, a
// file and the answer Yes. ConfirmTarget returns true only when the save may go ahead.
void TstOutputFile::replaceQuestion() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("gavbak.mdb"));
    ScriptedPrompts p;
    QVERIFY(OutputFile::ConfirmTarget(path));  // a new file: no question
    VERIFY_PROMPTS(p);

    QVERIFY(WriteRaw(path, "old"));
    p.expect(QStringLiteral("gavbak.mdb already exists.\nDo you want to replace it?"),
             Prompts::Answer::No);
    QVERIFY(!OutputFile::ConfirmTarget(path));
    // Part of the question is enough for the script to match it; the whole text was given for the
    // first answer.
    p.expect(QStringLiteral("already exists"), Prompts::Answer::Yes);
    QVERIFY(OutputFile::ConfirmTarget(path));
    VERIFY_PROMPTS(p);
    // The default answer is No, so confirming the question without reading it does not replace a
    // file.
    QCOMPARE(p.records().last().buttons, Prompts::Buttons::YesNo);
    QCOMPARE(p.records().last().defaultAnswer, Prompts::Answer::No);
    // ConfirmTarget only asks. Even after Yes the old contents are still there, because replacing
    // them is the job of the write that follows.
    QCOMPARE(ReadAll(path), QByteArray("old"));
}

// Four writers times two places for the link make eight rows with another user's link, and the
// ninth row has the user's own link, which is to be followed.
void TstOutputFile::plantedLinks_data() {
    QTest::addColumn<QString>("writer");   // what writes: "file", "report", "backup", "settings"
    QTest::addColumn<QString>("planted");  // "target" (the file's own name) or "folder"
    QTest::addColumn<QString>("owner");    // of the link: "other" or "me"

    for (const char* writer : {"file", "report", "backup", "settings"}) {
        for (const char* planted : {"target", "folder"})
            QTest::newRow(qPrintable(QStringLiteral("%1: another user's link at the %2")
                                         .arg(QLatin1String(writer), QLatin1String(planted))))
                << writer << planted << "other";
    }
    QTest::newRow("file: my own link in the shared folder") << "file"
                                                            << "target"
                                                            << "me";
}

void TstOutputFile::plantedLinks() {
    // A folder everybody may write, sticky like /tmp, where another user planted a link to a
    // file of the victim (the user running the program may write it).
    QFETCH(QString, writer);
    QFETCH(QString, planted);
    QFETCH(QString, owner);
    if (::geteuid() != 0)
        QSKIP("giving a link to another user needs root");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString home = dir.filePath(QStringLiteral("victim"));
    // The settings writer takes no path from its caller but works it out from XDG_CONFIG_HOME. So
    // the link has to be planted where that path will lead.
    const bool settings = writer == QLatin1String("settings");
    // The settings file is "GAV 96/gav.ini" in the configuration folder: here the shared one.
    const QString base = settings ? QDir(shared).filePath(QStringLiteral("GAV 96")) : shared;
    const QString name = writer == QLatin1String("backup") ? QStringLiteral("GAVBAK.MDB")
                         : settings                        ? QStringLiteral("gav.ini")
                                                           : QStringLiteral("RANK01.TXT");
    QVERIFY(QDir().mkpath(shared) && QDir().mkpath(home));
    // The mode is set with chmod because the permissions of a new folder are cut down by the
    // umask. In the number 01777 the leading 1 is the sticky bit.
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString victim = QDir(home).filePath(name);
    QVERIFY(WriteRaw(victim, "the victim's own file\n"));
    QString link;
    // The link stands at the very name the program will write. For the settings that is inside
    // "GAV 96", which is made and opened to everybody here; for the others base is the shared
    // folder itself.
    if (planted == QLatin1String("target")) {
        QVERIFY(QDir().mkpath(base));
        QCOMPARE(::chmod(QFile::encodeName(base).constData(), 01777), 0);
        link = QDir(base).filePath(name);
        QVERIFY(QFile::link(victim, link));
    } else {
        // Here the link is a folder on the way. For a report, shared/reports leads to the victim's
        // folder, so shared/reports/RANK01.TXT is really victim/RANK01.TXT. For the settings the
        // link takes the place of the folder "GAV 96".
        link = settings ? base : QDir(shared).filePath(QStringLiteral("reports"));
        QVERIFY(QFile::link(home, link));
    }
    const uid_t nobody = 65534;
    // lchown changes the owner of the link itself. Plain chown would follow it and give away the
    // victim's file or folder instead.
    if (owner == QLatin1String("other"))
        QCOMPARE(::lchown(QFile::encodeName(link).constData(), nobody, nobody), 0);
    const QString path = planted == QLatin1String("target") ? link : QDir(link).filePath(name);
    const QByteArray before = ReadAll(victim);

    if (owner == QLatin1String("me")) {
        // One's own link is followed, and the question names the file it replaces.
        QCOMPARE(OutputFile::Refusal(path), QString());
        ScriptedPrompts p;
        p.expect(QDir::toNativeSeparators(victim) +
                     QStringLiteral(" already exists.\nDo you want to replace it?"),
                 Prompts::Answer::No);
        QVERIFY(!OutputFile::ConfirmTarget(path));
        VERIFY_PROMPTS(p);
        QString why;
        QVERIFY2(OutputFile::Write(path, "new\n", &why), qPrintable(why));
        QCOMPARE(ReadAll(victim), QByteArray("new\n"));
        return;
    }

    // The wording tells the two cases apart: the target itself is the link, or a folder above it
    // is. In the second case the message names the link, since the user did not type it as the
    // target.
    const QString reason =
        planted == QLatin1String("target")
            ? QStringLiteral("it is a link that another user owns")
            : QStringLiteral("it leads through %1, a link that another user owns")
                  .arg(QDir::toNativeSeparators(link));
    QCOMPARE(OutputFile::Refusal(path), reason);
    ScriptedPrompts p;
    p.expect(QStringLiteral("cannot be written: ") + reason + QLatin1Char('.'));
    QVERIFY(!OutputFile::ConfirmTarget(path));
    VERIFY_PROMPTS(p);
    QString why;
    // Each writer is reached through its own entry point and reports in its own way: a reason in a
    // string, an exception, an empty path or a failed Outcome.
    if (writer == QLatin1String("file")) {
        QVERIFY(!OutputFile::Write(path, "planted\n", &why));
        QCOMPARE(why, reason);
    } else if (writer == QLatin1String("report")) {
        TextReport report;
        QVERIFY_THROWS_EXCEPTION(GavError, report.open(path));
    } else if (writer == QLatin1String("backup")) {
        QVERIFY(BackupTarget(path, &why).isEmpty());
        QCOMPARE(why, reason);
    } else {
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(shared));
        // Makes sure the settings really resolve to the planted path. Without this the write could
        // go to some other file and the checks below would pass for nothing.
        QCOMPARE(SettingsFilePath(), path);
        ScriptedPrompts shown;
        shown.allow(QStringLiteral("another user owns"));  // the failed write is reported
        const Outcome written = WriteSetting(QStringLiteral("user"), QStringLiteral("FirstName"),
                                             QStringLiteral("Mallory"));
        // The variable is put back before the result is checked, because a failed QVERIFY returns
        // from the function at once.
        qputenv("XDG_CONFIG_HOME", oldConfig);
        QVERIFY(!written);
        QVERIFY2(written.message().contains(QStringLiteral("another user owns")),
                 qPrintable(written.message()));
    }
    QCOMPARE(ReadAll(victim), before);
    // In the rows with a linked folder, a temporary file made next to the target would land in the
    // victim's folder, so the listing must show the one file and nothing more.
    QCOMPARE(QDir(home).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

void TstOutputFile::injectedFailureKeepsOldFile_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<qint64>("bytes");  // written before the disk is full

    for (const char* what : {"report", "settings", "backup"}) {
        QTest::addRow("%s, nothing fits", what) << QString::fromLatin1(what) << qint64(0);
        if (QByteArray(what) != "backup")  // the database copy is written by SQLite itself
            QTest::addRow("%s, the disk fills half-way", what)
                << QString::fromLatin1(what) << qint64(7);
    }
}

// Makes an old file, switches the failure on and saves again by the same route. The failure has to
// be reported to the caller, and the old file must survive with the same bytes and no stray file
// beside it.
void TstOutputFile::injectedFailureKeepsOldFile() {
    QFETCH(QString, what);
    QFETCH(qint64, bytes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    // Runs on every way out of the function, including the early return of a failed check, so
    // later tests do not write into a temporary folder that is gone.
    const auto restoreConfig = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", oldConfig); });

    ScriptedPrompts p;
    QString target;
    QByteArray before;
    if (what == QLatin1String("report")) {
        target = dir.filePath(QStringLiteral("RANK03.TXT"));
        QVERIFY(WriteRaw(target, "the old ranking\r\n"));
        before = ReadAll(target);
        TextReport report;
        report.open(target);
        report.writeLine(QStringLiteral("a new ranking that does not fit on the disk"));
        // The limit starts after open and writeLine, which therefore have to succeed. The
        // exception must come from close. With 7 bytes the text is cut inside its first words.
        const WriteFailure full(bytes);
        QVERIFY_THROWS_EXCEPTION(GavError, report.close());
    } else if (what == QLatin1String("settings")) {
        // Two settings are stored before the failure, so there is an old file whose contents the
        // failed third write could lose.
        QVERIFY(WriteSetting(QStringLiteral("database"), QStringLiteral("BusyTimeoutMs"),
                             QStringLiteral("4000")));
        QVERIFY(WriteSetting(QStringLiteral("user"), QStringLiteral("FirstName"),
                             QStringLiteral("Ann")));
        target = SettingsFilePath();
        before = ReadAll(target);
        const WriteFailure full(bytes);
        const Outcome written = WriteSetting(QStringLiteral("user"), QStringLiteral("LastName"),
                                             QStringLiteral("Boss"));
        QVERIFY(written.failed());
        // These are the C library's words for the error ENOSPC, so the injected failure is
        // expected to read like a real full disk.
        QVERIFY2(written.message().contains(QStringLiteral("No space left on device")),
                 qPrintable(written.message()));
    } else {
        target = dir.filePath(QStringLiteral("gavbak.mdb"));
        QVERIFY(BackupDatabase(m_fx->db().Handle(), target));
        before = ReadAll(target);
        // The pool is changed after the first backup, so a second copy would differ from it.
        // Otherwise equal bytes below would not show which copy is there.
        m_fx->addPlayer(7, QStringLiteral("New"), QStringLiteral("Row"));
        QString why;
        const WriteFailure full(bytes);
        QVERIFY(!BackupDatabase(m_fx->db().Handle(), target, &why));
        QCOMPARE(why, QStringLiteral("No space left on device"));
    }
    VERIFY_PROMPTS(p);
    // ReadAll gives an empty array for a file it cannot read, so two empty readings would compare
    // equal and prove nothing.
    QVERIFY(!before.isEmpty());
    QCOMPARE(ReadAll(target), before);
    QCOMPARE(LeftOver(QFileInfo(target).absolutePath(), {QFileInfo(target).fileName()}),
             QStringList());
    if (what == QLatin1String("settings"))
        QCOMPARE(ReadSettingIn(QStringLiteral("database"), QStringLiteral("BusyTimeoutMs")),
                 QStringLiteral("4000"));
}

// Repeats the checks on a real file system that is really full, where the errors come from the
// system and from SQLite instead of the injected limit. The old files and the settings must be
// written before the disk is filled.
void TstOutputFile::fullDisk() {
    SmallDisk disk(256);
    if (!disk.isMounted())
        QSKIP("a small file system cannot be mounted here (needs root)");
    const QString report = disk.filePath(QStringLiteral("RANK03.TXT"));
    const QString backup = disk.filePath(QStringLiteral("gavbak.mdb"));
    QVERIFY(WriteRaw(report, "the old ranking\r\n"));
    QVERIFY(BackupDatabase(m_fx->db().Handle(), backup));
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(disk.path()));
    const auto restoreConfig = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", oldConfig); });
    QVERIFY(WriteSetting(QStringLiteral("database"), QStringLiteral("BusyTimeoutMs"),
                         QStringLiteral("4000")));
    const QByteArray reportBefore = ReadAll(report);
    const QByteArray backupBefore = ReadAll(backup);
    const QByteArray settingsBefore = ReadAll(SettingsFilePath());
    // The rows hold at least 200 times 1000 = 200,000 characters. They are added after the first
    // backup, so the old copy is still small enough to fit.
    for (int i = 0; i < 200; ++i)  // a backup bigger than what is left
        m_fx->addPlayer(100 + i, QStringLiteral("Player %1").arg(i), QString(1000, u'x'));
    QVERIFY(disk.fill());

    TextReport text;
    text.open(report);
    text.writeLine(QString(8000, u'r'));
    QVERIFY_THROWS_EXCEPTION(GavError, text.close());

    ScriptedPrompts p;
    const Outcome written =
        WriteSetting(QStringLiteral("user"), QStringLiteral("FirstName"), QString(200, u'a'));
    QVERIFY(written.failed());
    QVERIFY2(written.message().contains(QStringLiteral("No space left on device")),
             qPrintable(written.message()));
    VERIFY_PROMPTS(p);

    QVERIFY(!BackupDatabase(m_fx->db().Handle(), backup));

    QCOMPARE(ReadAll(report), reportBefore);
    QCOMPARE(ReadAll(backup), backupBefore);
    QCOMPARE(ReadAll(SettingsFilePath()), settingsBefore);
    // Only files directly in the top folder are listed, so the folder that holds the settings is
    // not reported. The name "filler" belongs to the file that uses up the space.
    QCOMPARE(LeftOver(disk.path(), {QStringLiteral("RANK03.TXT"), QStringLiteral("gavbak.mdb"),
                                    QStringLiteral("filler")}),
             QStringList());
}

QTEST_GUILESS_MAIN(TstOutputFile)
#include "tst_outputfile.moc"
