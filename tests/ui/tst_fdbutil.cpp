/*
 * Runs ShowBackup and ShowRestore on a real pool file in temporary folders and judges them by
 * return value, by the prompts raised and by what is left on disk. Each test starts from a fresh
 * pool with a manager (1) and a plain player (2), and must call openAs() first because m_pool is
 * empty until then. Answers are queued before the call that uses them and checked afterwards with
 * VERIFY_PROMPTS. A true result means the program has to end, which these tests expect only after
 * a completed restore.
 */
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "model/Pool.h"
#include "store/CDatabase.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"
#include "ui/ShellEntries.h"

using Answer = Prompts::Answer;

// Backup and restore as the pick sheet's File menu runs them, with the file dialogs and questions
// answered by the script.
class TstFDBUtil : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void backupCopiesUnderTheWaitBox();
    void backupOntoExistingFileAsks_data();
    void backupOntoExistingFileAsks();
    void restoreReplacesPoolAndEnds();
    void refusedRestoreLeavesPoolUntouched_data();
    void refusedRestoreLeavesPoolUntouched();
    void playersCannotBackUp();

  private:
    void openAs(qint32 id);
    QByteArray poolDigest() const;

    // Members are destroyed in reverse order, so even without cleanup() the pool would go before
    // the fixture and the folders.
    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<QTemporaryDir> m_out;
    std::unique_ptr<PoolFixture> m_fx;
    std::unique_ptr<Pool> m_pool;
};

// Qt Test calls this before each test function and each data row, so the Yes row leaves no files
// for the No row.
void TstFDBUtil::init() {
    m_config = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
    m_out = std::make_unique<QTemporaryDir>();
    m_fx = std::make_unique<PoolFixture>();
    m_fx->setRules();
    m_fx->addPlayer(1, QStringLiteral("Pat"), QStringLiteral("Boss"), true);
    m_fx->addPlayer(2, QStringLiteral("Lee"), QStringLiteral("Player"));
}

// The pool goes first because it has the fixture's file open, and the variable is unset before the
// folder it names is deleted.
void TstFDBUtil::cleanup() {
    m_pool.reset();
    m_fx.reset();
    m_out.reset();
    qunsetenv("XDG_CONFIG_HOME");
    m_config.reset();
}

// Opens the fixture's file a second time, beside the fixture's own connection, and sets Player
// directly instead of logging in.
void TstFDBUtil::openAs(qint32 id) {
    m_pool = std::make_unique<Pool>();
    m_pool->Open(m_fx->folder());
    m_pool->Load();
    m_pool->Player = m_pool->PlayerList.ItemById(id);
}

// Hashes the raw bytes of the pool file. An unreadable file gives an empty array, so callers must
// rule that out before comparing two digests.
QByteArray TstFDBUtil::poolDigest() const {
    QFile f(m_fx->path());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void TstFDBUtil::backupCopiesUnderTheWaitBox() {
    openAs(1);
    const QString target = m_out->filePath(QStringLiteral("gavbak.mdb"));
    ScriptedPrompts prompts;
    prompts.expectFile(target);
    prompts.expect(QStringLiteral("Database backup successful."));
    QVERIFY(!ShowBackup(nullptr, *m_pool));
    VERIFY_PROMPTS(prompts);
    QCOMPARE(prompts.records().first().text, QStringLiteral("[file] Backup Database To File"));
    QCOMPARE(prompts.records().first().title, QStringLiteral("gavbak.mdb"));  // proposed name
    QCOMPARE(prompts.waitLog(), QStringList{QStringLiteral("Backing up the database.")});
    QVERIFY(!prompts.waitOpen());
    QVERIFY(CDatabase::IsPoolFile(target));
    QVERIFY(m_pool->Database.IsOpen());  // the program goes on with its pool
}

void TstFDBUtil::backupOntoExistingFileAsks_data() {
    QTest::addColumn<Answer>("answer");
    QTest::newRow("Yes replaces it") << Answer::Yes;
    QTest::newRow("No keeps it") << Answer::No;
}

void TstFDBUtil::backupOntoExistingFileAsks() {
    QFETCH(Answer, answer);
    openAs(1);
    const QString target = m_out->filePath(QStringLiteral("old.mdb"));
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("an older file");
    }
    ScriptedPrompts prompts;
    prompts.expectFile(target);
    prompts.expect(QStringLiteral("already exists"), answer);
    // After No the script ends with the question, so no success message is expected.
    if (answer == Answer::Yes)
        prompts.expect(QStringLiteral("Database backup successful."));
    QVERIFY(!ShowBackup(nullptr, *m_pool));
    VERIFY_PROMPTS(prompts);
    // The old text is not a pool file, so this turns true only if the backup replaced it.
    QCOMPARE(CDatabase::IsPoolFile(target), answer == Answer::Yes);
}

void TstFDBUtil::restoreReplacesPoolAndEnds() {
    openAs(1);
    const QString backup = m_out->filePath(QStringLiteral("gavbak.mdb"));
    {
        ScriptedPrompts prompts;
        prompts.expectFile(backup);
        prompts.expect(QStringLiteral("Database backup successful."));
        ShowBackup(nullptr, *m_pool);
        VERIFY_PROMPTS(prompts);
    }
    // The live pool now has one player and the backup two, so the final count of 2 can only come
    // from the restored file.
    m_fx->exec(QStringLiteral("DELETE FROM Player WHERE PlayerId = 2"));
    // Closes the fixture's connection before the file beneath it is replaced.
    m_fx->db().Close();
    ScriptedPrompts prompts;
    prompts.expectFile(backup);
    prompts.expect(QStringLiteral("Database sucessfully restored. GAV96 will be shutdown."));
    QVERIFY(ShowRestore(nullptr, *m_pool));  // the program must end
    VERIFY_PROMPTS(prompts);
    QCOMPARE(prompts.records().first().text, QStringLiteral("[file] Restore Database From File"));
    QCOMPARE(prompts.waitLog(), QStringList{QStringLiteral("Restoring the database.")});
    // A new connection reads what is on disk, not what m_pool loaded earlier.
    CDatabase restored;
    restored.Open(m_fx->path());
    QCOMPARE(restored.OpenRecordset(QStringLiteral("SELECT count(*) FROM Player")).Int32(0), 2);
}

void TstFDBUtil::refusedRestoreLeavesPoolUntouched_data() {
    QTest::addColumn<QByteArray>("content");  // of the chosen file; empty: the dialog cancelled
    QTest::addColumn<QString>("message");
    QTest::newRow("not a database") << QByteArray("GAV 96 pick list, not a database")
                                    << QStringLiteral("is not a sound GAV 96 pool database");
    QTest::newRow("dialog cancelled") << QByteArray() << QString();
}

void TstFDBUtil::refusedRestoreLeavesPoolUntouched() {
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    openAs(1);
    const QByteArray before = poolDigest();
    // Without this, two failed reads would compare equal at the end.
    QVERIFY(!before.isEmpty());
    ScriptedPrompts prompts;
    if (content.isEmpty()) {
        prompts.expectFile(std::nullopt);
    } else {
        const QString chosen = m_out->filePath(QStringLiteral("picks.mdb"));
        QFile f(chosen);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        // Closing flushes the buffered text, so the restore finds the whole content.
        f.close();
        prompts.expectFile(chosen);
        prompts.expect(message);
    }
    QVERIFY(!ShowRestore(nullptr, *m_pool));
    VERIFY_PROMPTS(prompts);
    QVERIFY(!prompts.waitOpen());
    QCOMPARE(poolDigest(), before);
    QVERIFY(m_pool->Database.IsOpen());
}

// No file answer is queued, since the refusal is expected before any file dialog.
void TstFDBUtil::playersCannotBackUp() {
    openAs(2);
    ScriptedPrompts prompts;
    prompts.expect(QStringLiteral("Only a pool manager can back up the database."));
    prompts.expect(QStringLiteral("Only a pool manager can restore the database."));
    QVERIFY(!ShowBackup(nullptr, *m_pool));
    QVERIFY(!ShowRestore(nullptr, *m_pool));
    VERIFY_PROMPTS(prompts);
}

QTEST_MAIN(TstFDBUtil)
#include "tst_fdbutil.moc"
