// Moving a pool between a pool file and a PostgreSQL server, both ways: every table, every row
// and its identity; a consistent backup while a writer holds its lock; files that are refused
// with nothing written on the server; the backup and restore windows on a server pool.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/DBUtil.h"
#include "app/ServerPool.h"
#include "base/GavError.h"
#include "model/CPlayer.h"
#include "model/Pool.h"
#include "store/CDatabase.h"
#include "store/PgConnection.h"
#include "store/PgSchema.h"
#include "store/Schema.h"
#include "store/Season.h"
#include "support/PgCluster.h"
#include "support/ScriptedPrompts.h"
#include "support/SqliteFile.h"

namespace {

// One table as rows of "identity|value|value...", in the order of the identities.
using Table = QStringList;
using Tables = QMap<QString, Table>;

QString Cell(const QVariant& v) {
    if (v.isNull())
        return QStringLiteral("<null>");
    // Whole numbers and doubles print alike on both engines; texts are kept as code points.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

// Every table of a pool file (the stored queries too) with each row's rowid.
Tables FileTables(const QString& path) {
    Tables tables;
    SqliteFile db(path, SqliteFile::Mode::ReadOnly);
    if (!db.IsOpen()) {
        tables[QStringLiteral("error")] << db.Error();
        return tables;
    }
    for (const QString& table : PgSchema::Tables()) {
        const QStringList columns = PgSchema::Columns(table);
        QList<QVariantList> rows;
        if (!db.Exec(QStringLiteral("select rowid, %1 from %2 order by rowid")
                         .arg(columns.join(QStringLiteral(", ")), table),
                     {}, &rows))
            tables[table] << db.Error();
        for (const QVariantList& row : std::as_const(rows)) {
            QStringList cells;
            for (int i = 0; i <= columns.size(); ++i)
                cells << Cell(row.value(i));
            tables[table] << cells.join(QLatin1Char('|'));
        }
    }
    for (const QVariantList& row :
         db.Rows(QStringLiteral("select type, name from sqlite_master order by name")))
        tables[QStringLiteral("(schema)")]
            << row.value(0).toString() + u' ' + row.value(1).toString();
    return tables;
}

// Every table of a server pool but its stored queries, with each row's _rowid_.
Tables ServerTables(const QString& conninfo) {
    Tables tables;
    PgConnection db;
    db.Open(conninfo);
    for (const QString& table : PgSchema::Tables()) {
        if (table == QLatin1String("QueryDef"))
            continue;
        const QStringList columns = PgSchema::Columns(table);
        for (PgRows r = db.Query(QStringLiteral("SELECT _rowid_, %1 FROM %2 ORDER BY _rowid_")
                                     .arg(columns.join(QStringLiteral(", ")), table));
             !r.Eof(); r.MoveNext()) {
            QStringList cells{QString::number(r.RowId())};
            for (int i = 0; i < columns.size(); ++i)
                cells << Cell(r.Value(i));
            tables[table] << cells.join(QLatin1Char('|'));
        }
    }
    return tables;
}

int ServerTableCount(const QString& conninfo) {
    PgConnection db;
    db.Open(conninfo);
    return db
        .Query(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables "
                              "WHERE table_schema = current_schema()"))
        .Int32(0);
}

void Exec(const QString& path, const QStringList& statements) {
    SqliteFile db(path);
    QVERIFY2(db.IsOpen(), qPrintable(db.Error()));
    for (const QString& sql : statements)
        QVERIFY2(db.Exec(sql), qPrintable(sql + QStringLiteral(": ") + db.Error()));
}

}  // namespace

class TstServerCopy : public QObject {
    Q_OBJECT

    std::unique_ptr<PgCluster> m_cluster;
    QTemporaryDir m_dir;
    int m_databases = 0;

    QString newDatabase() {
        const QString name = QStringLiteral("copy_%1").arg(++m_databases);
        PgConnection admin;
        admin.Open(m_cluster->ConnInfo());
        admin.Execute(QStringLiteral("CREATE DATABASE %1").arg(name));
        return m_cluster->ConnInfo(name);
    }

    // A pool file with rows in every table: the bundled season, players with ids far apart,
    // sheets with every kind of cell (Nulls, control characters, the blank pick 0xFF), a
    // corrected week, yearly rows and winners, rating points, a pool setting, and rows deleted
    // on the way so that the row ids have gaps.
    QString richPoolFile(const QString& name) {
        const QString path = m_dir.filePath(name);
        Schema::CreatePool(path, BundledSeason());
        const QString blank(15, QChar(0xFF));
        QString picks = blank;
        picks[0] = QChar(1);
        picks[1] = QChar(30);
        Exec(path,
             {QStringLiteral("INSERT INTO Player VALUES (1, 'Boss', 'Ann', 'h1', '4711', 0, 4, "
                             "'ann@example.org', -1)"),
              QStringLiteral("INSERT INTO Player VALUES (7, NULL, 'Bob', 'h7', NULL, -1, 0, "
                             "NULL, 0)"),
              QStringLiteral("INSERT INTO Player VALUES (30000, 'O''Neil', 'Cat', 'h3', '', 0, "
                             "NULL, '', 0)"),
              QStringLiteral("INSERT INTO Sheet VALUES (1, 5, '%1', '%2', -1, 40, 3, 1, 12, 2, "
                             "1, 'x')")
                  .arg(picks, blank),
              QStringLiteral("INSERT INTO Sheet VALUES (7, 5, '%1', '%1', 0, NULL, NULL, NULL, "
                             "NULL, NULL, NULL, NULL)")
                  .arg(blank),
              QStringLiteral("INSERT INTO Sheet VALUES (30000, 5, '%1', '%1', 0, 31, 0, 2, 0, 0, "
                             "0, NULL)")
                  .arg(blank),
              QStringLiteral("DELETE FROM Sheet WHERE PlayerId = 7"),
              QStringLiteral("INSERT INTO Sheet VALUES (7, 6, '%1', '%1', 0, 20, NULL, NULL, "
                             "NULL, NULL, NULL, NULL)")
                  .arg(picks),
              QStringLiteral("INSERT INTO CorrectionSheet VALUES (5, '%1', 31)").arg(picks),
              QStringLiteral("INSERT INTO YearSheet VALUES (1, 5, 3, 1, 12.345, 12, 2, 1, 1)"),
              QStringLiteral("INSERT INTO YearSheet VALUES (30000, 5, 0, 2, -0.1, 0, 0, 0, 1)"),
              QStringLiteral("INSERT INTO YearWinner VALUES (1, 600.5)"),
              QStringLiteral("INSERT INTO YearWinner VALUES (7, 300)"),
              QStringLiteral("INSERT INTO YearWinner VALUES (30000, 100.25)"),
              QStringLiteral("DELETE FROM YearWinner WHERE PlayerId = 7"),
              QStringLiteral("INSERT INTO TeamStandings VALUES (5, 1, 24, 20, 1, 0, 0, 1)"),
              QStringLiteral("INSERT INTO TeamStandings VALUES (5, 30, 20, 24, 0, 1, 0, 5)"),
              QStringLiteral("INSERT INTO RatingPoints VALUES (1, 0.5)"),
              QStringLiteral("INSERT INTO RatingPoints VALUES (2, 1e-3)"),
              QStringLiteral("INSERT INTO PoolSetting VALUES ('MasterPasswordHash', 'hash')"),
              QStringLiteral("UPDATE Week SET WeekStatus = 4, WeekPot = 15, YearPot = 6.75, "
                             "WeekPoolPoints = 5, YearPoolPoints = 2 WHERE WeekId = 5"),
              QStringLiteral("UPDATE Game SET Spread = -3.5, AwayOdds = 40, HomeOdds = 60 "
                             "WHERE WeekId = 5 AND GameId = 1"),
              QStringLiteral("DELETE FROM Game WHERE WeekId = 21 AND GameId = 15")});
        return path;
    }

  private Q_SLOTS:
    void initTestCase() {
        QString why;
        if (!PgCluster::Available(&why))
            QSKIP(qPrintable(why));
        m_cluster = std::make_unique<PgCluster>();
        QVERIFY2(m_cluster->Start(&why), qPrintable(why));
        QVERIFY(m_dir.isValid());
    }

    // File -> server -> file: the server holds every row with the file's row ids, and the
    // backup is the original table by table, row ids, stored queries and schema included.
    void roundTrip() {
        const QString original = richPoolFile(QStringLiteral("rich.mdb"));
        const Tables before = FileTables(original);
        QVERIFY(before.value(QStringLiteral("YearWinner")).size() == 2);
        const QString server = newDatabase();
        RestoreFileToServer(original, server);

        Tables expected = before;
        expected.remove(QStringLiteral("QueryDef"));
        expected.remove(QStringLiteral("(schema)"));
        for (auto it = expected.begin(); it != expected.end();)
            it = it->isEmpty() ? expected.erase(it) : std::next(it);
        QCOMPARE(ServerTables(server), expected);

        CDatabase db;
        db.OpenServer(server);
        QCOMPARE(db.IntegrityCheck(), QStringLiteral("ok"));
        const QString back = m_dir.filePath(QStringLiteral("back.mdb"));
        QString why;
        QVERIFY2(BackupServerPool(db, back, &why), qPrintable(why));
        const Tables after = FileTables(back);
        for (const QString& table : before.keys())
            QCOMPARE(after.value(table), before.value(table));
        QCOMPARE(after.keys(), before.keys());
        CDatabase file;
        file.Open(back);
        QCOMPARE(file.IntegrityCheck(), QStringLiteral("ok"));
        QVERIFY(QDir(m_dir.path()).entryList({QStringLiteral("back.mdb.*")}).isEmpty());
    }

    // Rows born on the server come back too: a table keyed by its row id keeps the key, the
    // others the server's identity; new identities follow the copied ones.
    void rowsAddedOnTheServer() {
        const QString server = newDatabase();
        RestoreFileToServer(richPoolFile(QStringLiteral("added.mdb")), server);
        CDatabase db;
        db.OpenServer(server);
        db.Execute(
            QStringLiteral("INSERT INTO Player (PlayerId, FirstName, Password, QuikPik, "
                           "Manager) VALUES (12345, 'Dan', 'h', 0, 0)"));
        db.Execute(QStringLiteral("INSERT INTO YearWinner (PlayerId, Account) VALUES (12345, 1)"));
        const QString back = m_dir.filePath(QStringLiteral("added-back.mdb"));
        QString why;
        QVERIFY2(BackupServerPool(db, back, &why), qPrintable(why));
        const Tables file = FileTables(back);
        QVERIFY(file.value(QStringLiteral("Player"))
                    .contains(QStringLiteral("12345|12345|<null>|Dan|h|<null>|0|0|<null>|0")));
        const QStringList winners = file.value(QStringLiteral("YearWinner"));
        QCOMPARE(winners.size(), 3);
        QCOMPARE(winners.first(), QStringLiteral("1|1|600.5"));
        QCOMPARE(winners.at(1), QStringLiteral("3|30000|100.25"));  // the file's gap kept
        QCOMPARE(winners.last(), QStringLiteral("4|12345|1"));      // after the copied ones
        QCOMPARE(ServerTables(server).value(QStringLiteral("YearWinner")).last(),
                 QStringLiteral("4|12345|1"));
    }

    // A backup reads one committed state and does not wait for a writer that holds the pool's
    // writer lock: what the writer has not committed is not in it.
    void backupBesideAWriter() {
        const QString server = newDatabase();
        RestoreFileToServer(richPoolFile(QStringLiteral("busy.mdb")), server);
        CDatabase writer;
        writer.OpenServer(server);
        writer.BeginTrans();
        writer.Execute(QStringLiteral("DELETE FROM Sheet"));
        writer.Execute(QStringLiteral("UPDATE Rules SET WeekPoolPoints = 99"));
        CDatabase reader;
        reader.OpenServer(server);
        const QString copy = m_dir.filePath(QStringLiteral("busy-back.mdb"));
        QString why;
        QVERIFY2(BackupServerPool(reader, copy, &why), qPrintable(why));
        writer.Rollback();
        const Tables file = FileTables(copy);
        QCOMPARE(file.value(QStringLiteral("Sheet")).size(), 3);
        QVERIFY(file.value(QStringLiteral("Rules")).first().contains(QStringLiteral("|4|1|")));
    }

    // Refused files: nothing on the server, not even the tables, even when the refusal comes
    // half-way through the rows; a server pool with rows is never loaded into.
    void refusals_data() {
        QTest::addColumn<QStringList>("craft");  // statements run on a rich pool file
        QTest::addColumn<QByteArray>("bytes");   // else the file's whole contents
        QTest::addColumn<int>("error");          // -1: any
        QTest::newRow("not a database") << QStringList{} << QByteArray(4096, 'x') << -1;
        QTest::newRow("an empty file") << QStringList{} << QByteArray() << -1;
        QTest::newRow("a view") << QStringList{"CREATE VIEW Everyone AS SELECT * FROM Player"}
                                << QByteArray() << Err::ForeignSchema;
        QTest::newRow("a column more") << QStringList{"ALTER TABLE Player ADD COLUMN Salary REAL"}
                                       << QByteArray() << Err::ForeignSchema;
        QTest::newRow("a changed stored query")
            << QStringList{"UPDATE QueryDef SET Sql = 'SELECT 1' WHERE Name = 'RulesGet'"}
            << QByteArray() << Err::ForeignSchema;
        QTest::newRow("a 16-bit column out of range, in the last table copied")
            << QStringList{"UPDATE Team SET ConferenceId = 40000 WHERE TeamId = 30"} << QByteArray()
            << -1;
        QTest::newRow("a blob") << QStringList{"UPDATE Player SET Email = x'00ff' WHERE "
                                               "PlayerId = 7"}
                                << QByteArray() << Err::TypeMismatch;
    }
    void refusals() {
        QFETCH(QStringList, craft);
        QFETCH(QByteArray, bytes);
        QFETCH(int, error);
        const QString path = m_dir.filePath(QStringLiteral("crafted-%1.mdb").arg(m_databases));
        if (craft.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        } else {
            QFile::copy(richPoolFile(QStringLiteral("to-craft-%1.mdb").arg(m_databases)), path);
            Exec(path, craft);
        }
        const QString server = newDatabase();
        try {
            RestoreFileToServer(path, server);
            QFAIL("the file was loaded");
        } catch (const GavError& e) {
            if (error > 0)
                QCOMPARE(e.number(), error);
        }
        QCOMPARE(ServerTableCount(server), 0);
        QVERIFY(QFile::exists(path));
    }

    // A pool the server holds without a single row takes a file as a database without one does.
    void intoAnEmptyPool() {
        const QString server = newDatabase();
        {
            CDatabase made;
            made.CreateServer(server);
        }
        const QString file = richPoolFile(QStringLiteral("empty-pool.mdb"));
        RestoreFileToServer(file, server);
        QCOMPARE(ServerTables(server).value(QStringLiteral("Sheet")),
                 FileTables(file).value(QStringLiteral("Sheet")));
    }

    void notOverAPoolWithRows() {
        const QString server = newDatabase();
        const QString file = richPoolFile(QStringLiteral("twice.mdb"));
        RestoreFileToServer(file, server);
        const Tables before = ServerTables(server);
        try {
            RestoreFileToServer(file, server);
            QFAIL("loaded over a pool with rows");
        } catch (const GavError& e) {
            QCOMPARE(e.number(), Err::DatabaseExists);
        }
        QCOMPARE(ServerTables(server), before);
    }

    // The windows on a server pool: a backup writes a pool file; a restore is refused before a
    // file is chosen, and the pool stays as it was.
    void windowsOnAServerPool() {
        const QString server = newDatabase();
        RestoreFileToServer(richPoolFile(QStringLiteral("windows.mdb")), server);
        Pool pool;
        pool.Database.OpenServer(server);
        // The program keeps a player's last week seen; the file above left one Null.
        pool.Database.Execute(QStringLiteral(
            "UPDATE Player SET WeekResultsViewed = 0 WHERE WeekResultsViewed IS NULL"));
        pool.Load(ShowError);  // as the start-up loads it
        pool.Player = pool.PlayerList.ItemById(1);
        QVERIFY(pool.Player && pool.Player->Manager());
        const Tables before = ServerTables(server);

        const QString target = m_dir.filePath(QStringLiteral("window-backup.mdb"));
        {
            ScriptedPrompts p;
            p.expectFile(target);
            p.expect(QStringLiteral("Database backup successful."));
            CDBUtil util(pool);
            util.Action = CDBUtil::Backup;
            util.FormLoad();
            VERIFY_PROMPTS(p);
        }
        const Tables file = FileTables(target);
        QCOMPARE(file.value(QStringLiteral("Sheet")), before.value(QStringLiteral("Sheet")));
        {
            ScriptedPrompts p;
            p.expect(QStringLiteral("is not replaced from here"));
            CDBUtil util(pool);
            util.Action = CDBUtil::Restore;
            util.FormLoad();
            VERIFY_PROMPTS(p);
            QVERIFY(!util.Restored());
            QVERIFY(!util.Shutdown());
        }
        QCOMPARE(ServerTables(server), before);
        QVERIFY(pool.Database.IsOpen());
    }
};

QTEST_GUILESS_MAIN(TstServerCopy)
#include "tst_servercopy.moc"
