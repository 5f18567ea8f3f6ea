// The pool server backend against a real PostgreSQL cluster, started in a temporary folder.
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "base/GavError.h"
#include "store/CDatabase.h"
#include "store/PgConnection.h"
#include "store/PgSchema.h"
#include "store/Schema.h"
#include "support/PgCluster.h"

namespace {

int errorOf(const std::function<void()>& f, QString* description = nullptr) {
    try {
        f();
    } catch (const GavError& e) {
        if (description)
            *description = e.description();
        return e.number();
    }
    return 0;
}

int countRows(PgConnection& db, const QString& table) {
    return db.Query(QStringLiteral("SELECT COUNT(*) FROM ") + table).Int32(0);
}

}  // namespace

class TestPgConnection : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<PgCluster> m_cluster;
    QString m_conninfo;  // the database "gavtest"

    void open(PgConnection& db, int lockTimeoutMs = 2000) { db.Open(m_conninfo, lockTimeoutMs); }

    // A scratch table t (id, s smallint, i integer, d double, b Yes/No, x text), emptied.
    void scratch(PgConnection& db) {
        db.Execute(QStringLiteral("DROP TABLE IF EXISTS t"));
        db.Execute(
            QStringLiteral("CREATE TABLE t (id integer PRIMARY KEY, s smallint, "
                           "i integer, d double precision, b smallint, x text)"));
    }

  private Q_SLOTS:
    void initTestCase() {
        QString why;
        if (!PgCluster::Available(&why))
            QSKIP(qPrintable(why));
        m_cluster = std::make_unique<PgCluster>();
        QString error;
        QVERIFY2(m_cluster->Start(&error), qPrintable(error));
        PgConnection admin;
        admin.Open(m_cluster->ConnInfo());
        admin.Execute(QStringLiteral("CREATE DATABASE gavtest"));
        m_conninfo = m_cluster->ConnInfo(QStringLiteral("gavtest"));
    }

    void cleanupTestCase() {
        if (m_cluster)
            m_cluster->Stop();
    }

    void openRefuses_data() {
        QTest::addColumn<QString>("conninfo");
        QTest::addColumn<int>("error");
        QTest::newRow("password in a key/value string") << "%1 password=secret" << 5;
        QTest::newRow("password in a URI") << "postgresql://gav:secret@/gavtest?host=%2" << 5;
        QTest::newRow("malformed string") << "host='unterminated" << 5;
        QTest::newRow("unknown account") << "host=%2 user=nobody dbname=gavtest" << 3029;
        QTest::newRow("no server there") << "host=%2/missing dbname=gavtest" << 3043;
        QTest::newRow("unknown database") << "host=%2 user=gav dbname=nosuchpool" << 3043;
    }
    void openRefuses() {
        QFETCH(QString, conninfo);
        QFETCH(int, error);
        PgConnection db;
        QString description;
        QString info = conninfo;
        info.replace(QLatin1String("%1"), m_conninfo)
            .replace(QLatin1String("%2"), m_cluster->Folder());
        QCOMPARE(errorOf([&] { db.Open(info); }, &description), error);
        QVERIFY(!db.IsOpen());
        QVERIFY2(!description.contains(QLatin1String("secret")), qPrintable(description));
    }

    // Values go bound and typed; whole numbers outside their kind's range are refused (6)
    // before anything reaches the server.
    void typedParameters_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<int>("error");
        const int i16 = static_cast<int>(Param::Kind::Int16);
        const int i32 = static_cast<int>(Param::Kind::Int32);
        QTest::newRow("16-bit top") << i16 << 32767LL << 0;
        QTest::newRow("16-bit bottom") << i16 << -32768LL << 0;
        QTest::newRow("16-bit over") << i16 << 32768LL << 6;
        QTest::newRow("16-bit under") << i16 << -32769LL << 6;
        QTest::newRow("32-bit top") << i32 << 2147483647LL << 0;
        QTest::newRow("32-bit over") << i32 << 2147483648LL << 6;
        QTest::newRow("32-bit under") << i32 << -2147483649LL << 6;
    }
    void typedParameters() {
        QFETCH(int, kind);
        QFETCH(qlonglong, value);
        QFETCH(int, error);
        PgConnection db;
        open(db);
        scratch(db);
        const bool small = kind == static_cast<int>(Param::Kind::Int16);
        const QString column = small ? QStringLiteral("s") : QStringLiteral("i");
        const Param p = small ? Param::I16(QStringLiteral("pV"), value)
                              : Param::I32(QStringLiteral("pV"), value);
        QCOMPARE(errorOf([&] {
                     db.Execute(
                         QStringLiteral("INSERT INTO t (id, %1) VALUES (1, :pV)").arg(column), {p});
                 }),
                 error);
        QCOMPARE(countRows(db, QStringLiteral("t")), error ? 0 : 1);
        if (!error) {
            PgRows rows = db.Query(QStringLiteral("SELECT %1 FROM t").arg(column));
            QCOMPARE(small ? rows.Int16(0) : rows.Int32(0), value);
        }
    }

    void valuesRoundTrip() {
        PgConnection db;
        open(db);
        scratch(db);
        // Text that would change the statement if it were pasted in, and a picks string with
        // the empty-pick code 255.
        const QString hostile = QStringLiteral("O'Brien'); DROP TABLE t; --");
        QString picks(15, QChar(0xFF));
        picks[0] = QChar(3);
        picks[14] = QChar(254);
        QCOMPARE(
            db.Execute(QStringLiteral("INSERT INTO t VALUES (:pId, :pS, :pI, :pD, :pB, :pX)"),
                       {Param::I32("pId", 1), Param::I16("pS", -5), Param::I32("pI", 70000),
                        Param::D("pD", -999.25), Param::B("pB", true), Param::T("pX", hostile)}),
            1);
        db.Execute(QStringLiteral("INSERT INTO t (id, b, x) VALUES (:pId, :pB, :pX)"),
                   {Param::I32("pId", 2), Param::B("pB", false), Param::T("pX", picks)});
        // A name inside quotes and a :: cast are not parameters.
        PgRows rows = db.Query(
            QStringLiteral("SELECT id, s, i, d, b, x, ':pNot' AS lit, :pOne::integer + 1 AS two "
                           "FROM t WHERE id >= :pOne ORDER BY id"),
            {Param::I32("pOne", 1)});
        QCOMPARE(rows.RecordCount(), 2);
        QCOMPARE(rows.Int16(1), qint16(-5));
        QCOMPARE(rows.Int32(2), 70000);
        QCOMPARE(rows.Double(3), -999.25);
        QVERIFY(rows.Bool(4));
        QCOMPARE(rows.Value(4).toLongLong(), -1LL);
        QCOMPARE(rows.Text(5), hostile);
        QCOMPARE(rows.Text(QStringLiteral("lit")), QStringLiteral(":pNot"));
        QCOMPARE(rows.Int16(QStringLiteral("TWO")), qint16(2));
        QCOMPARE(errorOf([&] { rows.Int16(2); }), 6);  // 70000 does not fit 16 bits
        rows.MoveNext();
        QVERIFY(rows.IsNull(1));
        QCOMPARE(errorOf([&] { rows.Int16(1); }), 94);
        QVERIFY(!rows.Bool(4));
        QCOMPARE(rows.Text(5), picks);
        rows.MoveNext();
        QVERIFY(rows.Eof());
        QCOMPARE(errorOf([&] { rows.Text(5); }), 3021);
        QCOMPARE(countRows(db, QStringLiteral("t")), 2);

        // A parameter the statement does not have, and one it has without a value.
        QCOMPARE(errorOf([&] {
                     db.Query(QStringLiteral("SELECT 1 FROM t WHERE id = :pId"),
                              {Param::I32("pId", 1), Param::I32("pOther", 2)});
                 }),
                 3265);
        QCOMPARE(errorOf([&] { db.Query(QStringLiteral("SELECT 1 FROM t WHERE id = :pId")); }),
                 3000);
    }

    // Server errors come back as the program's numbers.
    void errorNumbers_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("error");
        QTest::newRow("duplicate key") << "INSERT INTO t (id) VALUES (1)" << 3022;
        QTest::newRow("Null in a required column") << "INSERT INTO t (id) VALUES (NULL)" << 94;
        QTest::newRow("no such table") << "SELECT * FROM nosuchtable" << 3078;
        QTest::newRow("value too large for the column")
            << "UPDATE t SET s = 40000 WHERE id = 1" << 6;
        QTest::newRow("syntax") << "SELEC 1" << 3000;
    }
    void errorNumbers() {
        QFETCH(QString, sql);
        QFETCH(int, error);
        PgConnection db;
        open(db);
        scratch(db);
        db.Execute(QStringLiteral("INSERT INTO t (id) VALUES (1)"));
        QCOMPARE(errorOf([&] { db.Execute(sql); }), error);
        // The same inside a transaction: only the statement is undone, the rest commits.
        db.BeginTrans();
        db.Execute(QStringLiteral("INSERT INTO t (id) VALUES (2)"));
        QCOMPARE(errorOf([&] { db.Execute(sql); }), error);
        db.Execute(QStringLiteral("INSERT INTO t (id) VALUES (3)"));
        db.CommitTrans();
        QCOMPARE(countRows(db, QStringLiteral("t")), 3);
    }

    void savepoints() {
        PgConnection db;
        open(db);
        scratch(db);
        const QString insert = QStringLiteral("INSERT INTO t (id) VALUES (:pId)");
        db.BeginTrans();
        db.Execute(insert, {Param::I32("pId", 1)});
        db.BeginTrans();
        QCOMPARE(db.TransactionDepth(), 2);
        db.Execute(insert, {Param::I32("pId", 2)});
        db.Rollback();  // undoes 2 only
        db.Execute(insert, {Param::I32("pId", 3)});
        db.BeginTrans();
        db.Execute(insert, {Param::I32("pId", 4)});
        db.CommitTrans();
        QCOMPARE(db.TransactionDepth(), 1);
        PgConnection other;
        open(other);
        QCOMPARE(countRows(other, QStringLiteral("t")), 0);  // nothing visible before the commit
        db.CommitTrans();
        QCOMPARE(db.TransactionDepth(), 0);
        PgRows rows = other.Query(QStringLiteral("SELECT id FROM t ORDER BY id"));
        QList<int> ids;
        for (; !rows.Eof(); rows.MoveNext())
            ids << rows.Int32(0);
        QCOMPARE(ids, (QList<int>{1, 3, 4}));
        QCOMPARE(errorOf([&] { db.CommitTrans(); }), 3000);  // nothing open
    }

    // Without statement rollback a failed statement stops the transaction: the commit reports
    // the failure and stores nothing.
    void abortedTransactionNeverCommits() {
        PgConnection db;
        open(db);
        scratch(db);
        db.SetStatementRollback(false);
        db.Execute(QStringLiteral("INSERT INTO t (id) VALUES (1)"));
        db.BeginTrans();
        db.Execute(QStringLiteral("INSERT INTO t (id) VALUES (2)"));
        QCOMPARE(errorOf([&] { db.Execute(QStringLiteral("INSERT INTO t (id) VALUES (1)")); }),
                 3022);
        QString description;
        QCOMPARE(errorOf([&] { db.Execute(QStringLiteral("INSERT INTO t (id) VALUES (3)")); },
                         &description),
                 3000);
        QVERIFY2(description.contains(QLatin1String("rolled back")), qPrintable(description));
        QCOMPARE(errorOf([&] { db.CommitTrans(); }), 3000);
        QCOMPARE(db.TransactionDepth(), 0);
        QCOMPARE(countRows(db, QStringLiteral("t")), 1);
    }

    // A row another connection holds makes a write wait no longer than the lock timeout, then
    // fail with 3186; the transaction stays usable, so the write can be tried again.
    void lockTimeout() {
        PgConnection holder;
        open(holder);
        scratch(holder);
        holder.Execute(QStringLiteral("INSERT INTO t (id, s) VALUES (1, 0)"));
        PgConnection saver;
        open(saver, 200);

        holder.BeginTrans();
        holder.Execute(QStringLiteral("UPDATE t SET s = 1 WHERE id = 1"));
        saver.BeginTrans();
        saver.Execute(QStringLiteral("INSERT INTO t (id, s) VALUES (2, 2)"));
        const QString update = QStringLiteral("UPDATE t SET s = :pS WHERE id = 1");
        QString description;
        QCOMPARE(errorOf([&] { saver.Execute(update, {Param::I16("pS", 2)}); }, &description),
                 3186);
        QCOMPARE(description, ErrorDescription(3186));
        // A locking read waits the same way.
        QCOMPARE(
            errorOf([&] { saver.Query(QStringLiteral("SELECT s FROM t WHERE id = 1 FOR SHARE")); }),
            3186);
        holder.CommitTrans();
        QCOMPARE(saver.Execute(update, {Param::I16("pS", 2)}), 1);  // the retry
        saver.CommitTrans();
        QCOMPARE(holder.Query(QStringLiteral("SELECT SUM(s) FROM t")).Int32(0), 4);
    }

    // A connection killed in the middle of a transaction: the server rolls it back, the
    // program is told so, a commit afterwards fails, and the next statement connects again.
    void lostConnection_data() {
        QTest::addColumn<bool>("statementRollback");
        QTest::newRow("statement rollback") << true;
        QTest::newRow("plain") << false;
    }
    void lostConnection() {
        QFETCH(bool, statementRollback);
        PgConnection victim;
        open(victim);
        victim.SetStatementRollback(statementRollback);
        scratch(victim);
        PgConnection killer;
        open(killer);

        victim.BeginTrans();
        victim.Execute(QStringLiteral("INSERT INTO t (id) VALUES (1)"));
        const int pid = victim.ServerPid();
        QVERIFY(killer
                    .Query(QStringLiteral("SELECT pg_terminate_backend(:pPid)"),
                           {Param::I32("pPid", pid)})
                    .Bool(0));
        QString description;
        QCOMPARE(errorOf([&] { victim.Execute(QStringLiteral("INSERT INTO t (id) VALUES (2)")); },
                         &description),
                 3043);
        QVERIFY2(description.contains(QLatin1String("rolled back")), qPrintable(description));
        QCOMPARE(victim.TransactionDepth(), 0);
        QVERIFY(errorOf([&] { victim.CommitTrans(); }) != 0);  // never a success
        victim.Rollback();                                     // harmless
        QCOMPARE(countRows(killer, QStringLiteral("t")), 0);

        // Outside a transaction the connection is made again.
        QCOMPARE(countRows(victim, QStringLiteral("t")), 0);
        QVERIFY(victim.ServerPid() != pid);
        victim.BeginTrans();
        victim.Execute(QStringLiteral("INSERT INTO t (id) VALUES (3)"));
        victim.CommitTrans();
        QCOMPARE(countRows(killer, QStringLiteral("t")), 1);
    }

    void rowByRow() {
        PgConnection db;
        open(db);
        scratch(db);
        db.BeginTrans();
        db.Execute(
            QStringLiteral("INSERT INTO t (id, s) SELECT g, g % 100 FROM "
                           "generate_series(1, 1000) g"));
        db.CommitTrans();
        int seen = 0;
        qint64 sum = 0;
        db.ForEachRow(QStringLiteral("SELECT id, s FROM t WHERE id <= :pTop ORDER BY id"),
                      {Param::I32("pTop", 1000)}, [&](const PgRows& row) {
                          QCOMPARE(row.RecordCount(), 1);
                          ++seen;
                          QCOMPARE(row.Int32(0), seen);
                          sum += row.Int16(QStringLiteral("s"));
                      });
        QCOMPARE(seen, 1000);
        QCOMPARE(sum, 49500);
        // A sink that fails ends the read; inside a transaction, the transaction goes on.
        db.BeginTrans();
        seen = 0;
        QCOMPARE(errorOf([&] {
                     db.ForEachRow(QStringLiteral("SELECT id FROM t"), {}, [&](const PgRows&) {
                         if (++seen == 10)
                             throw GavError(Err::Overflow);
                     });
                 }),
                 6);
        QCOMPARE(seen, 10);
        db.Execute(QStringLiteral("DELETE FROM t WHERE id > 10"));
        db.CommitTrans();
        QCOMPARE(countRows(db, QStringLiteral("t")), 10);
    }

    // The server form of the pool: the file's tables and columns in the file's order, types
    // that keep the ranges, the row identity hidden, and the pool recognised by its marker.
    void schema() {
        {
            PgConnection admin;
            admin.Open(m_cluster->ConnInfo());
            admin.Execute(QStringLiteral("DROP DATABASE IF EXISTS gavschema"));
            admin.Execute(QStringLiteral("CREATE DATABASE gavschema"));
        }
        PgConnection db;
        db.Open(m_cluster->ConnInfo(QStringLiteral("gavschema")));
        QString why;
        QVERIFY(!PgSchema::Matches(db, &why));
        QCOMPARE(why, QStringLiteral("the database is not a pool database"));
        PgSchema::Install(db);
        QVERIFY2(PgSchema::Matches(db, &why), qPrintable(why));
        QCOMPARE(PgSchema::Tables(), Schema::Tables());

        QTemporaryDir dir;
        CDatabase file;
        file.Create(dir.filePath(QStringLiteral("GAV.MDB")));
        for (const QString& table : Schema::Tables()) {
            QStringList fileColumns;
            CRecordset rs = file.OpenRecordset(
                QStringLiteral("select name from pragma_table_info(:pTable) order by cid"),
                dbOpenSnapshot, {Param::T(QStringLiteral("pTable"), table)});
            for (; !rs.Eof(); rs.MoveNext())
                fileColumns << rs.Text(0);
            QStringList serverColumns;
            PgRows cols = db.Query(QStringLiteral("SELECT column_name FROM "
                                                  "information_schema.columns WHERE table_name "
                                                  "= lower(:pTable) AND column_name <> '_rowid_' "
                                                  "ORDER BY ordinal_position"),
                                   {Param::T(QStringLiteral("pTable"), table)});
            for (; !cols.Eof(); cols.MoveNext())
                serverColumns << PgSchema::Spelling(cols.Text(0));
            QCOMPARE(serverColumns, fileColumns);
            QCOMPARE(PgSchema::Columns(table), fileColumns);
        }

        // A sheet written and read back: names as the pool spells them, Nulls kept, the row
        // identity apart from the fields.
        QString picks(15, QChar(0xFF));
        picks[1] = QChar(17);
        const QString insert = QStringLiteral(
            "INSERT INTO Sheet (PlayerId, WeekId, Picks, CRatings, Rank, RatingPoints) "
            "VALUES (:pPlayerId, :pWeekId, :pPicks, :pRatings, :pRank, :pPoints)");
        const Params sheet = {Param::I32("pPlayerId", 32767), Param::I16("pWeekId", 21),
                              Param::T("pPicks", picks),      Param::T("pRatings", picks),
                              Param::I16("pRank", 1),         Param::I32("pPoints", 100000)};
        db.Execute(insert, sheet);
        PgRows rows = db.Query(QStringLiteral("SELECT _rowid_, * FROM Sheet"));
        QCOMPARE(rows.FieldCount(), 12);
        QCOMPARE(rows.FieldName(0), QStringLiteral("PlayerId"));
        QCOMPARE(rows.FieldName(11), QStringLiteral("ChancesAre"));
        QVERIFY(rows.RowId() > 0);
        QCOMPARE(rows.Int32(QStringLiteral("PlayerId")), 32767);
        QCOMPARE(rows.Text(2), picks);
        QVERIFY(rows.IsNull(QStringLiteral("TouchedBase")));
        QCOMPARE(rows.Int32(8), 100000);
        QCOMPARE(errorOf([&] { db.Execute(insert, sheet); }), 3022);  // one sheet a week
        // A 16-bit column refuses a larger number that got past a 32-bit parameter.
        QCOMPARE(errorOf([&] {
                     db.Execute(QStringLiteral("UPDATE Sheet SET Rank = :pRank"),
                                {Param::I32("pRank", 40000)});
                 }),
                 6);
        QCOMPARE(
            errorOf([&] { db.Execute(QStringLiteral("INSERT INTO Week (WeekId) VALUES (1)")); }),
            94);  // WeekType is required
    }
};

QTEST_GUILESS_MAIN(TestPgConnection)
#include "tst_pgconnection.moc"
