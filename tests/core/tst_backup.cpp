/*
 * Tests backup and restore of the pool database through CDBUtil, and the restore offered at
 * startup, with the dialogs and messages answered from a script. Each test starts with a fixture
 * pool holding manager 17, who is logged in, and plain player 23. Backups go to a separate
 * temporary folder, so that leftovers there or beside the pool file can be detected. A test queues
 * the prompts it expects, runs the operation that raises them, then verifies the prompts and what
 * is on disk. Files are compared byte for byte where they must be unchanged, or reopened as pools
 * where they must be usable.
 */
#include <sqlite3.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/DBUtil.h"
#include "app/Login.h"
#include "base/GavError.h"
#include "model/Pool.h"
#include "store/CDatabase.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"

namespace {

const QString kBackupOk = QStringLiteral("Database backup successful.");
const QString kBackupFailed =
    QStringLiteral("Unable to backup database at this time. Shutdown GAV and try again.");
const QString kRestored = QStringLiteral("Database sucessfully restored. GAV96 will be shutdown.");
const QString kNotRestored = QStringLiteral("The database was not restored.");

// Returns an empty array both for an empty file and for one that cannot be opened, so two
// unreadable files compare equal. A test that relies on the content has to make sure it is not
// empty.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole content. A failed check in here returns only from this helper; the calling
// test runs on, already marked as failed.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Runs SQL on a file through a connection of its own.
void RawExec(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    // The result is kept rather than checked at once, because a failing QVERIFY2 returns
    // immediately and would skip the free and the close below.
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // The message must be copied before sqlite3_free releases its buffer. It is null when the SQL
    // succeeded, hence the empty fallback.
    const QString why = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(why));
}

// The file opened as a pool (which checks its schema and runs the quick check), its full
// integrity check, and its rows of a table.
struct Opened {
    QString integrity;
    // Stays -1 when the file cannot be opened or counted, which no real count can equal.
    int rows = -1;
};
// Never lets a GavError out: its description takes the place of the integrity result, so a caller
// comparing that with "ok" fails with the cause shown. The table name goes into the SQL as it is
// and must be a plain identifier.
Opened OpenAsPool(const QString& path, const QString& table) {
    Opened o;
    try {
        CDatabase db;
        db.Open(path);
        o.integrity = db.IntegrityCheck();
        CRecordset rs = db.OpenRecordset(QStringLiteral("select count(*) from ") + table);
        o.rows = rs.Int32(0);
    } catch (const GavError& e) {
        o.integrity = e.description();
    }
    return o;
}

}  // namespace

class TstBackup : public QObject {
    Q_OBJECT

    std::unique_ptr<PoolFixture> m_fx;
    // Opened on the fixture's file, so it has to go before m_fx does.
    std::unique_ptr<Pool> m_pool;
    std::unique_ptr<QTemporaryDir> m_elsewhere;  // where backups go

    // Looks the player up in the list already fetched, so PlayerList.Fetch must have run and the
    // id must be one that was added before it.
    void logIn(qint32 id) { m_pool->Player = m_pool->PlayerList.ItemById(id); }
    QString there(const QString& name) const { return m_elsewhere->filePath(name); }
    // Runs one operation as the logged-in player.
    CDBUtil run(qint16 action) {
        CDBUtil util(*m_pool);
        // Action selects the operation and has to be set before FormLoad, which carries it out.
        // The Outcome returned by FormLoad is dropped here; backupOutcomes makes its own CDBUtil
        // to keep it.
        util.Action = action;
        util.FormLoad();
        return util;
    }
    // A good backup of the pool as it is now, holding the players 17 and 23.
    QString goodBackup() {
        const QString path = there(QStringLiteral("good.mdb"));
        if (!QFileInfo::exists(path))
            BackupDatabase(m_fx->db().Handle(), path);
        return path;
    }
    // Hidden files are included so that a leftover temporary file would show. Sorting by name
    // makes two listings comparable and the position of an entry predictable.
    QStringList poolFolder() const {
        return QDir(m_fx->folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

  private Q_SLOTS:
    // Qt Test calls init and cleanup around each data row as well as each plain test, so no row
    // sees the pool or the backups of another.
    void init();
    void cleanup();

    void backupWhileAnotherProcessWrites();
    void backupNothingChosen_data();
    void backupNothingChosen();
    void backupOverExistingFile_data();
    void backupOverExistingFile();
    void backupIntoMissingFolder();
    void backupFailure();
    void backupRefusedTargets_data();
    void backupRefusedTargets();
    void managersOnly_data();
    void managersOnly();
    void backupOutcomes_data();
    void backupOutcomes();
    void restoreRefused_data();
    void restoreRefused();
    void restoreReplacesAndKeepsPrevious();
    void restoreNothingChosen();
    void startupRestore_data();
    void startupRestore();
};

void TstBackup::init() {
    m_fx = std::make_unique<PoolFixture>();
    m_fx->addPlayer(17, QStringLiteral("Mia"), QStringLiteral("Boss"), true);
    m_fx->addPlayer(23, QStringLiteral("Joe"), QStringLiteral("Plain"));
    m_elsewhere = std::make_unique<QTemporaryDir>();
    QVERIFY(m_elsewhere->isValid());
    m_pool = std::make_unique<Pool>();
    m_fx->openPool(*m_pool);
    // The players must be in the database before this fetch, and the fetch must precede logIn,
    // which searches the list.
    m_pool->PlayerList.Fetch(m_pool->Database);
    logIn(17);
}

void TstBackup::cleanup() {
    // The pool is released first, then the fixture whose file it has open, then the backup folder.
    // The resets also work when a test has already released the pool, as startupRestore does.
    m_pool.reset();
    m_fx.reset();
    m_elsewhere.reset();
}

void TstBackup::backupWhileAnotherProcessWrites() {
    // Another copy of the program keeps adding sheets, k to a transaction. Every backup taken
    // meanwhile is a sound pool file holding a whole number of those transactions.
    constexpr int k = 250;
    QProcess writer;
    // Only the helper's error output is passed on to the test's own; its standard output stays
    // readable here for the handshake below.
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QStringLiteral(GAV_HELPER_PATH), {QStringLiteral("write-sheets"), m_fx->path(),
                                                   QStringLiteral("1000000"), QString::number(k)});
    QVERIFY(writer.waitForStarted());
    // Waits until the helper reports that it is writing, so that the first backup does not run
    // against an idle database.
    QVERIFY(writer.waitForReadyRead(30000));
    QCOMPARE(writer.readLine().trimmed(), QByteArray("writing"));

    ScriptedPrompts p;
    QList<int> counts;
    const auto backup = [&](int i) {
        const QString target = there(QStringLiteral("during%1.mdb").arg(i));
        p.expectFile(target);
        p.expect(kBackupOk);
        const CDBUtil util = run(CDBUtil::Backup);
        QVERIFY(!util.Shutdown());
        QCOMPARE(writer.state(), QProcess::Running);  // it was still writing meanwhile
        const Opened o = OpenAsPool(target, QStringLiteral("Sheet"));
        QCOMPARE(o.integrity, QStringLiteral("ok"));
        // A copy that caught a transaction halfway would break the multiple: with k at 250, 500
        // rows are two whole transactions, while 620 would mean 120 rows of an unfinished one.
        // Zero is excluded because it would satisfy the remainder test without proving anything.
        QVERIFY2(o.rows > 0 && o.rows % k == 0, qPrintable(QString::number(o.rows)));
        counts << o.rows;
    };
    // Back to back, so that backups meet the writer's commits; then on until one shows the
    // writer's progress: the backups follow it.
    for (int i = 0; i < 200 && (i < 12 || counts.last() == counts.first()); ++i) {
        backup(i);
        // A failed check inside the lambda returns only from the lambda, so the failure has to be
        // looked up here to end the test.
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(counts.last() > counts.first());
    writer.kill();
    // Waits for the process to be gone, so that it no longer holds the pool file when cleanup
    // removes the fixture. On the early returns QProcess's destructor ends the helper instead.
    writer.waitForFinished();
    VERIFY_PROMPTS(p);
    QVERIFY(m_pool->Database.IsOpen());
}

void TstBackup::backupNothingChosen_data() {
    QTest::addColumn<bool>("cancel");
    QTest::newRow("dialog cancelled") << true;
    QTest::newRow("empty name") << false;
}

void TstBackup::backupNothingChosen() {
    QFETCH(bool, cancel);
    ScriptedPrompts p;
    // The two cases differ in the optional: without a value the dialog was cancelled, with an
    // empty string it was accepted but named no file. Both must end the same way.
    p.expectFile(cancel ? std::nullopt : std::optional<QString>(QString()));
    const CDBUtil util = run(CDBUtil::Backup);
    VERIFY_PROMPTS(p);
    QCOMPARE(p.records().size(), 1);  // the dialog only, no message
    QCOMPARE(p.records().first().text, QStringLiteral("[file] Backup Database To File"));
    QCOMPARE(p.records().first().title, QStringLiteral("gavbak.mdb"));  // the proposed name
    QVERIFY(!util.Shutdown());
    QVERIFY(QDir(m_elsewhere->path()).isEmpty());
    QVERIFY(m_pool->Database.IsOpen());
}

void TstBackup::backupOverExistingFile_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("replace it") << int(Prompts::Answer::Yes);
    QTest::newRow("keep it") << int(Prompts::Answer::No);
}

void TstBackup::backupOverExistingFile() {
    QFETCH(int, answer);
    const bool replace = answer == int(Prompts::Answer::Yes);
    const QString target = there(QStringLiteral("gavbak.mdb"));
    WriteAll(target, "an older backup");
    ScriptedPrompts p;
    p.expectFile(target);
    p.expect(QStringLiteral("already exists"), Prompts::Answer(answer));
    if (replace)
        p.expect(kBackupOk);
    run(CDBUtil::Backup);
    VERIFY_PROMPTS(p);
    // Record 0 is the file dialog, so the replace question is record 1. Its default must be No, so
    // that a hasty confirmation does not overwrite an older backup.
    const auto& question = p.records().at(1);
    QCOMPARE(question.buttons, Prompts::Buttons::YesNo);
    QCOMPARE(question.defaultAnswer, Prompts::Answer::No);
    if (replace) {
        const Opened o = OpenAsPool(target, QStringLiteral("Player"));
        QCOMPARE(o.integrity, QStringLiteral("ok"));
        QCOMPARE(o.rows, 2);
    } else {
        QCOMPARE(ReadAll(target), QByteArray("an older backup"));
    }
    // One entry in either case: the target itself, with no temporary or set-aside file next to it.
    QCOMPARE(QDir(m_elsewhere->path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TstBackup::backupRefusedTargets_data() {
    QTest::addColumn<QString>("target");  // "@pool...": the pool file's own name
    QTest::addColumn<QString>("message");

    QTest::newRow("the pool's journal") << "@pool-journal"
                                        << "cannot be written: it is the pool database or its "
                                           "journal.";
    QTest::newRow("a link to the pool") << "link"
                                        << "cannot be written: it is the pool database or its "
                                           "journal.";
    QTest::newRow("a device") << "/dev/null"
                              << "/dev/null cannot be written: it is not a regular file.";
}

void TstBackup::backupRefusedTargets() {
    QFETCH(QString, target);
    QFETCH(QString, message);
    // Made for every row, not just the one that uses it, so that the final folder listing is the
    // same for all of them.
    QVERIFY(QFile::link(m_fx->path(), there(QStringLiteral("link"))));
    // Dropping the five characters of "@pool" leaves the suffix: "@pool-journal" becomes the
    // pool's path followed by "-journal". A leading slash marks a path used as it stands, and
    // other names are placed in the backup folder.
    const QString path = target.startsWith(u'@')   ? m_fx->path() + target.mid(5)
                         : target.startsWith(u'/') ? target
                                                   : there(target);
    const QByteArray before = ReadAll(m_fx->path());
    ScriptedPrompts p;
    p.expectFile(path);
    p.expect(message);
    const CDBUtil util = run(CDBUtil::Backup);
    VERIFY_PROMPTS(p);
    QVERIFY(!util.Shutdown());
    QCOMPARE(ReadAll(m_fx->path()), before);
    // The refusal must come before the target is created. A stray file of this name would be taken
    // by SQLite for the pool's rollback journal.
    QVERIFY(!QFileInfo::exists(m_fx->path() + QStringLiteral("-journal")));
    QVERIFY(QFileInfo(QStringLiteral("/dev/null")).exists());
    // The link must still be there, and nothing may have been added beside it.
    QCOMPARE(QDir(m_elsewhere->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("link")});
}

void TstBackup::backupIntoMissingFolder() {
    const QString target = there(QStringLiteral("no/such/folder/gavbak.mdb"));
    ScriptedPrompts p;
    p.expectFile(target);
    p.expect(QStringLiteral("does not exist"));
    const CDBUtil util = run(CDBUtil::Backup);
    VERIFY_PROMPTS(p);
    // The message must name the missing folder, not just the file, and in the platform's own path
    // notation.
    QVERIFY(p.records().last().text.contains(
        QDir::toNativeSeparators(there(QStringLiteral("no/such/folder")))));
    // Checks the topmost missing level, which shows that no part of the path was created.
    QVERIFY(!QFileInfo::exists(there(QStringLiteral("no"))));
    QVERIFY(!util.Shutdown());
}

void TstBackup::backupFailure() {
    // A folder of that name is in the way: it is refused as a target before anything is
    // copied. The program goes on, with the pool open.
    const QString target = there(QStringLiteral("taken.mdb"));
    // Creating the subfolder makes the target itself a folder, and one that is not empty.
    QVERIFY(QDir().mkpath(target + QStringLiteral("/inside")));
    ScriptedPrompts p;
    p.expectFile(target);
    p.expect(QStringLiteral("cannot be written: it is a folder."));
    const CDBUtil util = run(CDBUtil::Backup);
    VERIFY_PROMPTS(p);
    QVERIFY(!util.Shutdown());
    QVERIFY(m_pool->Database.IsOpen());
    QVERIFY(QFileInfo(target).isDir());
    // QDir::Files leaves the folder itself out of the count, so zero means that no partial copy
    // was left.
    QCOMPARE(QDir(m_elsewhere->path()).entryList(QDir::Files | QDir::Hidden).size(), 0);

    // Nor can the pool file be its own backup.
    const QByteArray before = ReadAll(m_fx->path());
    p.expectFile(m_fx->path());
    p.expect(QStringLiteral("cannot be written: it is the pool database or its journal."));
    run(CDBUtil::Backup);
    VERIFY_PROMPTS(p);
    QCOMPARE(ReadAll(m_fx->path()), before);
}

void TstBackup::managersOnly_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("message");
    QTest::newRow("backup") << int(CDBUtil::Backup)
                            << "Only a pool manager can back up the database.";
    QTest::newRow("restore") << int(CDBUtil::Restore)
                             << "Only a pool manager can restore the database.";
}

void TstBackup::managersOnly() {
    QFETCH(int, action);
    QFETCH(QString, message);
    const QByteArray before = ReadAll(m_fx->path());
    // 23 is logged in without being a manager, and 0 stands for nobody logged in. Both must be
    // refused alike.
    for (qint32 who : {23, 0}) {
        if (who)
            logIn(who);
        else
            m_pool->Player.reset();
        ScriptedPrompts p;
        p.expect(message);  // refused before any file dialog
        const CDBUtil util = run(static_cast<qint16>(action));
        VERIFY_PROMPTS(p);
        QVERIFY(!util.Shutdown());
    }
    QVERIFY(m_pool->Database.IsOpen());
    QCOMPARE(ReadAll(m_fx->path()), before);
}

// A backup's outcome, which a front end acts on (gavctl's exit status): done only when the copy
// was made; a kept file and a cancelled dialog are refusals with their cause.
void TstBackup::backupOutcomes_data() {
    QTest::addColumn<QString>("target");  // in the backup folder; empty: the dialog cancelled
    QTest::addColumn<bool>("existing");   // the target exists
    QTest::addColumn<int>("answer");      // to the replace question
    QTest::addColumn<qint32>("player");   // logged in
    QTest::addColumn<int>("kind");        // Outcome::Kind
    QTest::addColumn<int>("error");
    const int yes = int(Prompts::Answer::Yes);
    const int no = int(Prompts::Answer::No);
    const int done = int(Outcome::Kind::Done);
    const int refused = int(Outcome::Kind::Refused);
    QTest::newRow("a new file") << "new.mdb" << false << no << 17 << done << 0;
    QTest::newRow("replaced") << "old.mdb" << true << yes << 17 << done << 0;
    // The error code tells refusals apart: a kept file gives FileExists and a cancelled dialog
    // gives Cancelled, while a missing manager right gives 0 and is known by its kind alone.
    QTest::newRow("kept") << "old.mdb" << true << no << 17 << refused << Err::FileExists;
    QTest::newRow("cancelled") << "" << false << no << 17 << refused << Err::Cancelled;
    QTest::newRow("not a manager") << "new.mdb" << false << no << 23 << refused << 0;
}

void TstBackup::backupOutcomes() {
    QFETCH(QString, target);
    QFETCH(bool, existing);
    QFETCH(int, answer);
    QFETCH(qint32, player);
    QFETCH(int, kind);
    QFETCH(int, error);
    logIn(player);
    const QString path = target.isEmpty() ? QString() : there(target);
    if (existing)
        WriteAll(path, "an older backup");
    ScriptedPrompts p;
    // The right is checked first, so player 23 gets the refusal and no file dialog. For the others
    // the dialog comes first, then the replace question if the file exists, then the success
    // message.
    if (player == 23) {
        p.expect(QStringLiteral("Only a pool manager can back up the database."));
    } else {
        p.expectFile(target.isEmpty() ? std::nullopt : std::optional<QString>(path));
        if (existing)
            p.expect(QStringLiteral("already exists"), Prompts::Answer(answer));
        if (kind == int(Outcome::Kind::Done))
            p.expect(kBackupOk);
    }
    CDBUtil util(*m_pool);
    util.Action = CDBUtil::Backup;
    const Outcome outcome = util.FormLoad();
    VERIFY_PROMPTS(p);
    QCOMPARE(int(outcome.kind()), kind);
    QCOMPARE(outcome.error(), error);
    if (!outcome.done())
        QVERIFY(outcome.told());  // every message has gone through the prompts
    // The file is there if it was before or if the backup was made. For player 23 neither holds,
    // so new.mdb must not have appeared.
    if (!path.isEmpty())
        QCOMPARE(QFileInfo::exists(path), existing || outcome.done());
    if (existing && !outcome.done())
        QCOMPARE(ReadAll(path), QByteArray("an older backup"));
}

void TstBackup::restoreRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a text file") << "text";
    QTest::newRow("a foreign SQLite file") << "foreign";
    QTest::newRow("a pool-marked file lacking a table") << "incomplete";
    QTest::newRow("a damaged pool file") << "damaged";
    QTest::newRow("no such file") << "missing";
}

// Each kind prepares a chosen file that fails in a different way, and all must end with the same
// message and an untouched pool. "missing" has no branch below because the file is simply never
// created.
void TstBackup::restoreRefused() {
    QFETCH(QString, kind);
    const QString chosen = there(QStringLiteral("chosen.mdb"));
    if (kind == QLatin1String("text")) {
        WriteAll(chosen, "Week 1 picks: BUF MIA\r\n");
    } else if (kind == QLatin1String("foreign")) {
        RawExec(chosen, "CREATE TABLE Foo (x); INSERT INTO Foo VALUES (1);");
    } else if (kind == QLatin1String("incomplete")) {
        // Starts from a real backup so that just the dropped table sets the file apart from a good
        // one.
        QVERIFY(BackupDatabase(m_fx->db().Handle(), chosen));
        RawExec(chosen, "DROP TABLE YearWinner;");
    } else if (kind == QLatin1String("damaged")) {
        // Adds enough data for the file to reach well past the part that is overwritten below.
        for (int i = 0; i < 1500; ++i)
            m_fx->addSheet(5, 1000 + i);
        QVERIFY(BackupDatabase(m_fx->db().Handle(), chosen));
        QByteArray bytes = ReadAll(chosen);
        const int page = 4096;
        QVERIFY(bytes.size() > 8 * page);
        // Overwrites bytes 16384 to 24575, two blocks of 4096. The start of the file stays intact,
        // so the damage is not visible from its header and a deeper check has to find it.
        for (int i = 4 * page; i < 6 * page; ++i)
            bytes[i] = char(0xA5);
        WriteAll(chosen, bytes);
        QVERIFY(CDatabase::IsPoolFile(chosen));  // it passes the first look
    }
    // Read after the preparation, because the damaged case adds sheets to the pool itself. The
    // check that it is not empty keeps the later comparison from passing on two failed reads.
    const QByteArray before = ReadAll(m_fx->path());
    QVERIFY(!before.isEmpty());
    const QStringList filesBefore = poolFolder();

    ScriptedPrompts p;
    p.expectFile(chosen);
    p.expect(kNotRestored);
    const CDBUtil util = run(CDBUtil::Restore);
    VERIFY_PROMPTS(p);
    QVERIFY(
        p.records().last().text.contains(QStringLiteral("is not a sound GAV 96 pool database")));
    QVERIFY(!util.Restored());
    QVERIFY(!util.Shutdown());
    QCOMPARE(ReadAll(m_fx->path()), before);  // the pool file as it was, byte for byte
    QCOMPARE(poolFolder(), filesBefore);      // and nothing left beside it
    QVERIFY(m_pool->Database.IsOpen());
}

void TstBackup::restoreReplacesAndKeepsPrevious() {
    // Taken before player 99 is added, so the backup holds two players and the current pool three.
    // The count after the restore then tells which of them is in place.
    const QString backup = goodBackup();
    m_fx->addPlayer(99, QStringLiteral("Late"), QStringLiteral("Comer"));
    // Gives the pool file group write access, so that a replacement created with ordinary default
    // permissions would be likely to differ.
    QFile::setPermissions(m_fx->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::WriteGroup);
    const QByteArray before = ReadAll(m_fx->path());
    // Read back instead of reusing the flags set above, since Qt may also report those of the
    // current user.
    const auto permissions = QFile::permissions(m_fx->path());

    ScriptedPrompts p;
    p.expectFile(backup);
    p.expect(kRestored);
    const CDBUtil util = run(CDBUtil::Restore);
    VERIFY_PROMPTS(p);
    QCOMPARE(p.records().first().text, QStringLiteral("[file] Restore Database From File"));
    QVERIFY(util.Restored());
    QVERIFY(util.Shutdown());
    QVERIFY(!m_pool->Database.IsOpen());  // the program ends now

    QCOMPARE(ReadAll(m_fx->path()), ReadAll(backup));
    QCOMPARE(QFile::permissions(m_fx->path()), permissions);
    const Opened o = OpenAsPool(m_fx->path(), QStringLiteral("Player"));
    QCOMPARE(o.integrity, QStringLiteral("ok"));
    QCOMPARE(o.rows, 2);
    // The previous pool file is kept beside it, unchanged.
    const QStringList files = poolFolder();
    // Exactly the restored pool and the kept previous file, so no working copy was left behind.
    // The kept name sorts last.
    QCOMPARE(files.size(), 2);
    QVERIFY(files.last().startsWith(QStringLiteral("GAV.MDB.previous-")));
    QCOMPARE(ReadAll(QDir(m_fx->folder()).filePath(files.last())), before);
}

void TstBackup::restoreNothingChosen() {
    const QByteArray before = ReadAll(m_fx->path());
    ScriptedPrompts p;
    p.expectFile(std::nullopt);
    const CDBUtil util = run(CDBUtil::Restore);
    VERIFY_PROMPTS(p);
    QCOMPARE(p.records().size(), 1);
    QVERIFY(!util.Shutdown());
    QVERIFY(m_pool->Database.IsOpen());
    QCOMPARE(ReadAll(m_fx->path()), before);
}

void TstBackup::startupRestore_data() {
    QTest::addColumn<QString>("steps");  // the answer to the question, then the file chosen
    QTest::addColumn<bool>("goOn");

    QTest::newRow("No") << "no" << false;
    QTest::newRow("Yes, a good backup") << "yes good" << true;
    QTest::newRow("Yes, a text file") << "yes text" << false;
    QTest::newRow("Yes, then cancel") << "yes cancel" << false;
}

void TstBackup::startupRestore() {
    QFETCH(QString, steps);
    QFETCH(bool, goOn);
    // Must come before the connections are closed, since the backup is made through the fixture's
    // open database.
    const QString backup = goodBackup();
    const QString text = there(QStringLiteral("notes.mdb"));
    WriteAll(text, "not a database");
    // The pool file is beyond repair.
    m_pool.reset();
    // Both connections have to be closed before the file is overwritten beneath them.
    m_fx->db().Close();
    QByteArray damaged = ReadAll(m_fx->path());
    // With a size given, fill also resizes the array, so half the length remains and none of the
    // old content. The 15 characters put in front bring a file of 40960 bytes to 20480 + 15 =
    // 20495.
    damaged.fill(char(0x5A), damaged.size() / 2);
    damaged.prepend("SQLite format 3");
    WriteAll(m_fx->path(), damaged);
    const QByteArray before = ReadAll(m_fx->path());

    ScriptedPrompts p;
    const bool yes = steps.startsWith(QLatin1String("yes"));
    p.expect(QStringLiteral("Could not repair database.  Do you wish to restore?"),
             yes ? Prompts::Answer::Yes : Prompts::Answer::No);
    if (steps.endsWith(QLatin1String("good")))
        p.expectFile(backup);
    if (steps.endsWith(QLatin1String("text"))) {
        p.expectFile(text);
        // Only the unsuitable file brings up a further message. Cancelling the dialog ends the
        // restore silently.
        p.expect(kNotRestored);
    }
    if (steps.endsWith(QLatin1String("cancel")))
        p.expectFile(std::nullopt);
    // StartupRestore returns a callable bound to the path, and the second pair of parentheses runs
    // it. Its result says whether the program may go on starting, which is so only after a
    // successful restore.
    QCOMPARE(StartupRestore(m_fx->path())(), goOn);
    VERIFY_PROMPTS(p);  // a restore that works says nothing
    QCOMPARE(p.records().first().buttons, Prompts::Buttons::YesNo);
    if (goOn) {
        QCOMPARE(ReadAll(m_fx->path()), ReadAll(backup));
        CDatabase db;
        db.Open(m_fx->path());
        QCOMPARE(db.IntegrityCheck(), QStringLiteral("ok"));
    } else {
        // An attempt that was declined, cancelled or refused must leave even a ruined pool file as
        // it was.
        QCOMPARE(ReadAll(m_fx->path()), before);
    }
}

// A QCoreApplication is enough because the prompts are scripted and no window is shown. The moc
// output is included below because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TstBackup)
#include "tst_backup.moc"
