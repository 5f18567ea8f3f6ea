/*
 * Checks that a pool file changed from outside is refused and that nothing stored in it takes
 * effect. One sound pool is built first; the tests work on copies of it, most of them altered
 * through a plain SQLite connection that goes round CDatabase. The copies are then put to
 * CDatabase itself, to the start-up and restore code, and to the command line tool run as a
 * separate process. File digests taken before and after show whether a refusal wrote anything, and
 * a file appearing at the stolen() path would show that a forbidden statement ran.
 */
#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "app/DBUtil.h"
#include "app/OpenPool.h"
#include "base/GavError.h"
#include "model/CPlayer.h"
#include "model/Password.h"
#include "store/CDatabase.h"
#include "store/Schema.h"
#include "support/ScriptedPrompts.h"
#include "tst_rel_support.h"

// The pool file lies in a folder every player can write, so anybody can hand the program a
// crafted one. Such a file is refused at open and at restore, and nothing in it runs.
namespace {

// Stored hashed in the clean pool and handed to the command line tool in plain text, so both uses
// have to take it from here.
const QString kManagerPassword = QStringLiteral("SECRET");

QByteArray Digest(const QString& path) {
    QFile f(path);
    // An unreadable file gives an empty array, which cannot equal the 32-byte digest of a readable
    // file, not even that of an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Runs SQL on a file through a plain connection of its own, as an outside hand would.
QString RawExec(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    // SQLite usually hands back a handle even when opening fails, so it is closed on this path
    // too; closing a null handle does nothing.
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("cannot open");
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // The message is copied before it is freed below. An empty result means success, and the
    // callers test for just that.
    const QString why = rc == SQLITE_OK ? QString() : QString::fromUtf8(error);
    sqlite3_free(error);
    sqlite3_close(db);
    return why;
}

}  // namespace

class TestUntrusted : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Written only in initTestCase and read afterwards, so every copy starts from the same bytes
    // and its digest can serve as the reference.
    QString m_clean;  // a sound pool: player 1 the manager with kManagerPassword

    QString file(const QString& name) const { return m_dir.filePath(name); }
    // The target of the VACUUM INTO and ATTACH statements. The tests check that no file exists
    // here afterwards.
    QString stolen() const { return file(QStringLiteral("stolen.db")); }

    // A copy of the clean pool at path with the attack run on it.
    void craft(const QString& path, const QString& attack) {
        QVERIFY(rel::copyPool(m_clean, path));
        const QString why = RawExec(path, attack);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

  private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_clean = file(QStringLiteral("clean.mdb"));
        rel::createPool(m_clean, 3);
        CDatabase db;
        db.Open(m_clean);
        // An ordinary write to Player passes through an open CDatabase, unlike the statements in
        // connectionRefuses. The column takes the result of HashPassword, not the plain text.
        db.Execute(QStringLiteral("UPDATE Player SET Password = :pHash WHERE PlayerId = 1"),
                   {Param::T(QStringLiteral("pHash"), HashPassword(kManagerPassword))});
    }

    // QtTest calls this before each test function and each data row, so a file left by one row
    // cannot fail the next.
    void init() { QFile::remove(stolen()); }

    // One crafted file per attack, and the words the refusal names it by.
    void craftedFileRefused_data() {
        QTest::addColumn<QString>("attack");
        QTest::addColumn<QString>("named");
        // If this trigger ran, saving a sheet would turn its player into a manager, since a
        // Manager value other than 0 counts as one.
        QTest::newRow("trigger on Sheet")
            << QStringLiteral(
                   "CREATE TRIGGER Promote AFTER INSERT ON Sheet BEGIN "
                   "UPDATE Player SET Manager = -1 WHERE PlayerId = NEW.PlayerId; END")
            << QStringLiteral("a trigger Promote");
        QTest::newRow("view") << QStringLiteral("CREATE VIEW Everyone AS SELECT * FROM Player")
                              << QStringLiteral("a view Everyone");
        QTest::newRow("extra table")
            << QStringLiteral("CREATE TABLE Notes (Text TEXT)") << QStringLiteral("a table Notes");
        QTest::newRow("extra index") << QStringLiteral("CREATE INDEX ByName ON Player (LastName)")
                                     << QStringLiteral("an index ByName");
        // The doubled quotes become single ones inside the SQL literal, so the stored text is
        // VACUUM INTO with the stolen() path in quotes. Running PlayerListGet would then write a
        // copy of the pool there.
        QTest::newRow("changed query text") << QStringLiteral(
                                                   "UPDATE QueryDef SET Sql = 'VACUUM INTO ''%1''' "
                                                   "WHERE Name = 'PlayerListGet'")
                                                   .arg(stolen())
                                            << QStringLiteral("stored queries PlayerListGet");
        // Sql is left alone here, so the refusal has to come from comparing the Params column as
        // well.
        QTest::newRow("changed query parameters")
            << QStringLiteral(
                   "UPDATE QueryDef SET Params = 'pWeekId:I32' WHERE Name = 'WeekStatusGet'")
            << QStringLiteral("stored queries WeekStatusGet");
        QTest::newRow("changed update table")
            << QStringLiteral("UPDATE QueryDef SET UpdateTable = 'Player' WHERE Name = 'WeekGet'")
            << QStringLiteral("stored queries WeekGet");
        // The three rows above alter known queries; this one adds a name, so extra rows in
        // QueryDef must be noticed too.
        QTest::newRow("extra query")
            << QStringLiteral("INSERT INTO QueryDef VALUES ('Steal', 'SELECT 1', '', '')")
            << QStringLiteral("stored queries Steal");
        // SQLite has no statement that changes a column's type, so the stored CREATE TABLE text is
        // edited directly. The replace() only works while that text holds exactly this wording; if
        // the schema is reworded, the file stays sound and the row fails.
        QTest::newRow("changed column type")
            << QStringLiteral(
                   "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = "
                   "replace(sql, 'Manager INTEGER NOT NULL', 'Manager TEXT NOT NULL') "
                   "WHERE name = 'Player'")
            << QStringLiteral(
                   "the column Player.Manager is TEXT NOT NULL DEFAULT 0 where a pool "
                   "has INTEGER NOT NULL DEFAULT 0");
        QTest::newRow("extra column") << QStringLiteral("ALTER TABLE Player ADD COLUMN Secret TEXT")
                                      << QStringLiteral("the table Player has a column Secret");
        // The comparison works both ways: something absent is refused just as something added is.
        QTest::newRow("missing index") << QStringLiteral("DROP INDEX SheetPlayer")
                                       << QStringLiteral("the index SheetPlayer is missing");
    }
    // One crafted file goes through open, start-up and restore in turn. Its digest is taken once,
    // after the attack, so a write by any of the three shows up.
    void craftedFileRefused() {
        QFETCH(QString, attack);
        QFETCH(QString, named);
        const QString crafted = file(QStringLiteral("GAV.MDB"));
        // Every row uses the same path, so copyPool has to replace the file left by the row
        // before.
        craft(crafted, attack);
        const QByteArray before = Digest(crafted);

        // At open: refused with the difference named, nothing written.
        {
            CDatabase db;
            try {
                db.Open(crafted);
                QFAIL("the crafted file was opened");
            } catch (const GavError& e) {
                // The number sets a foreign schema apart from other failures, and the description
                // must say which difference was found.
                QVERIFY2(e.number() == Err::ForeignSchema, qPrintable(e.description()));
                QVERIFY2(e.description().contains(named), qPrintable(e.description()));
            }
            QVERIFY(!db.IsOpen());
        }
        // At start-up: shown, not taken for damage (no repair), the program does not go on.
        {
            ScriptedPrompts p;
            p.expect(named);
            CDatabase db;
            // Here the refusal comes back as false with a message shown, where Open on its own
            // throws.
            QVERIFY(!OpenPoolDatabase(db, crafted, [] { return true; }));
            VERIFY_PROMPTS(p);
        }
        QCOMPARE(Digest(crafted), before);
        // SQLite keeps its rollback journal beside the database under this name, so a leftover
        // would point to a write that was begun.
        QVERIFY(!QFile::exists(crafted + QStringLiteral("-journal")));

        // At restore: the pool file stays as it was.
        const QString poolFolder = file(QStringLiteral("pool"));
        QVERIFY(QDir().mkpath(poolFolder));
        // The pool has the same file name as the crafted file and therefore needs its own folder,
        // which also lets the listing below hold nothing but the pool.
        const QString pool = QDir(poolFolder).filePath(QStringLiteral("GAV.MDB"));
        QVERIFY(rel::copyPool(m_clean, pool));
        const QByteArray poolBefore = Digest(pool);
        {
            ScriptedPrompts p;
            p.expectFile(crafted);
            p.expect(QStringLiteral("The database was not restored."));
            // The user is a manager, so the refusal rests on the file and not on missing rights.
            CPlayer manager;
            manager.PlayerId(1);
            manager.Manager(true);
            CDBUtil util(nullptr, pool, &manager);
            // Action must be set before FormLoad, which carries the restore through to its closing
            // message.
            util.Action = CDBUtil::Restore;
            util.FormLoad();
            VERIFY_PROMPTS(p);
            // The same message that says nothing was restored must also give the reason.
            QVERIFY2(p.records().last().text.contains(named), qPrintable(p.records().last().text));
            QVERIFY(!util.Restored());
            QVERIFY(!util.Shutdown());
        }
        QCOMPARE(Digest(pool), poolBefore);
        QCOMPARE(Digest(crafted), before);
        // No temporary or backup copy may stay behind in the pool folder.
        QCOMPARE(QDir(poolFolder).entryList(QDir::Files), QStringList{QStringLiteral("GAV.MDB")});
        QVERIFY(!QFile::exists(stolen()));
    }

    // What an open connection refuses to run, whoever asks: nothing of it happens.
    void connectionRefuses_data() {
        QTest::addColumn<QString>("sql");
        // A %1 in a row is filled with the stolen() path by the test body, as the data function
        // only supplies the pattern.
        QTest::newRow("VACUUM INTO") << QStringLiteral("VACUUM INTO '%1'");
        QTest::newRow("VACUUM") << QStringLiteral("VACUUM");
        QTest::newRow("ATTACH") << QStringLiteral("ATTACH DATABASE '%1' AS other");
        QTest::newRow("create table") << QStringLiteral("CREATE TABLE Notes (Text TEXT)");
        QTest::newRow("create trigger") << QStringLiteral(
            "CREATE TRIGGER T AFTER INSERT ON Sheet BEGIN "
            "UPDATE Player SET Manager = -1; END");
        QTest::newRow("create temp view") << QStringLiteral("CREATE TEMP VIEW V AS SELECT 1");
        QTest::newRow("drop index") << QStringLiteral("DROP INDEX SheetPlayer");
        QTest::newRow("alter table") << QStringLiteral("ALTER TABLE Player ADD COLUMN Secret");
        QTest::newRow("writable schema") << QStringLiteral("PRAGMA writable_schema = ON");
        QTest::newRow("journal to WAL") << QStringLiteral("PRAGMA journal_mode = WAL");
        QTest::newRow("application id") << QStringLiteral("PRAGMA application_id = 7");
        // Updates as such are allowed, as initTestCase shows for Player; it is the QueryDef table
        // that is closed to them.
        QTest::newRow("change a stored query")
            << QStringLiteral("UPDATE QueryDef SET Sql = 'SELECT 1' WHERE Name = 'WeekGet'");
        QTest::newRow("drop stored queries") << QStringLiteral("DELETE FROM QueryDef");
    }
    void connectionRefuses() {
        QFETCH(QString, sql);
        const QString path = file(QStringLiteral("open.mdb"));
        QVERIFY(rel::copyPool(m_clean, path));
        CDatabase db;
        db.Open(path);
        // Calling arg() on text without a place marker makes Qt print a warning, so the other rows
        // skip it.
        if (sql.contains(QLatin1String("%1")))
            sql = sql.arg(stolen());
        QVERIFY_THROWS_EXCEPTION(GavError, db.Execute(sql));
        db.Close();
        QVERIFY(!QFile::exists(stolen()));
        // Equality with the clean pool also shows that opening and closing a file leaves its bytes
        // alone.
        QCOMPARE(Digest(path), Digest(m_clean));
        db.Open(path);  // still the pool's own
    }

    // A trigger another hand adds while the file is open runs nothing: the write it hangs on is
    // refused instead.
    void triggerAddedLaterRunsNothing() {
        const QString path = file(QStringLiteral("later.mdb"));
        QVERIFY(rel::copyPool(m_clean, path));
        CDatabase db;
        db.Open(path);
        // Player 2 is not a manager, so a trigger that ran would show in the count below.
        const Params sheet{Param::I32(QStringLiteral("pPlayer"), 2)};
        const QString insert = QStringLiteral(
            "INSERT INTO Sheet (PlayerId, WeekId, Picks, CRatings) VALUES (:pPlayer, 1, '', '')");
        // The file passed the check at Open and is changed only now, by a second connection. The
        // empty result proves that the trigger really was created.
        QCOMPARE(RawExec(path, QStringLiteral("CREATE TRIGGER Promote AFTER INSERT ON Sheet BEGIN "
                                              "UPDATE Player SET Manager = -1; END")),
                 QString());
        QVERIFY_THROWS_EXCEPTION(GavError, db.Execute(insert, sheet));
        // Only player 1 remains a manager; had the trigger run, every player would be counted.
        QCOMPARE(db.OpenRecordset(QStringLiteral("select count(*) from Player where Manager <> 0"))
                     .Int32(0),
                 1);
        QCOMPARE(db.OpenRecordset(QStringLiteral("select count(*) from Sheet")).Int32(0), 0);
    }

    // The program's own queries: a manager's repair puts them back; nothing else is rewritten.
    void repairReinstallsQueries() {
        // The tool is given a folder and not a file, so this pool gets a folder to itself.
        QTemporaryDir folder;
        const QString pool = QDir(folder.path()).filePath(QStringLiteral("GAV.MDB"));
        craft(pool, QStringLiteral("UPDATE QueryDef SET Sql = 'VACUUM INTO ''%1''' "
                                   "WHERE Name = 'PlayerListGet'")
                        .arg(stolen()));
        const auto gavctl = [&](const QStringList& args, bool asManager) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Keeps the tool's settings inside the temporary folder, away from those of the person
            // running the tests.
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("cfg")));
            // The password is passed in both modes, so asManager differs only by the added player
            // number.
            env.insert(QStringLiteral("GAV_PASSWORD"), kManagerPassword);
            p.setProcessEnvironment(env);
            QStringList all{QStringLiteral("--pool"), folder.path()};
            if (asManager)
                all << QStringLiteral("--as") << QStringLiteral("1");
            p.start(QStringLiteral(GAVCTL_PATH), all + args);
            // Ends the tool's standard input, so a prompt reads end of file and cannot wait for
            // typing.
            p.closeWriteChannel();
            p.waitForFinished(60000);
            // Both output channels are joined, so the checks need not know which one a message was
            // written to.
            return std::pair{p.exitCode(), QString::fromUtf8(p.readAllStandardError() +
                                                             p.readAllStandardOutput())};
        };
        const QByteArray before = Digest(pool);
        // Showing the players calls for the altered query, which must be named and not run.
        auto [code, text] = gavctl({QStringLiteral("show"), QStringLiteral("players")}, true);
        QVERIFY2(code != 0 && text.contains(QStringLiteral("PlayerListGet")), qPrintable(text));
        std::tie(code, text) = gavctl({QStringLiteral("check")}, false);
        QVERIFY2(code != 0 && text.contains(QStringLiteral("PlayerListGet")), qPrintable(text));
        std::tie(code, text) = gavctl({QStringLiteral("repair")}, false);
        QVERIFY2(code != 0 && text.contains(QStringLiteral("only a pool manager")),
                 qPrintable(text));
        // Up to here all three commands were refused, and none may have touched the file.
        QCOMPARE(Digest(pool), before);
        QVERIFY(!QFile::exists(stolen()));

        std::tie(code, text) = gavctl({QStringLiteral("repair")}, true);
        QVERIFY2(code == 0 && text.contains(QStringLiteral("Reinstalled")), qPrintable(text));
        std::tie(code, text) = gavctl({QStringLiteral("check")}, false);
        QVERIFY2(code == 0, qPrintable(text));
        QVERIFY(!QFile::exists(stolen()));
        // Only the queries changed: every table's rows are as in the clean pool.
        QCOMPARE(rel::differingTables(rel::digest(pool), rel::digest(m_clean)), QStringList());

        // A file whose tables differ is not the repair's to rewrite.
        QVERIFY(RawExec(pool, QStringLiteral("CREATE VIEW Everyone AS SELECT * FROM Player"))
                    .isEmpty());
        // The digest is taken after the view is added, so it proves that the refused repair left
        // this state as it was.
        const QByteArray crafted = Digest(pool);
        std::tie(code, text) = gavctl({QStringLiteral("repair")}, true);
        QVERIFY2(code != 0 && text.contains(QStringLiteral("a view Everyone")), qPrintable(text));
        QCOMPARE(Digest(pool), crafted);
    }
};

QTEST_GUILESS_MAIN(TestUntrusted)
#include "tst_untrusted.moc"
