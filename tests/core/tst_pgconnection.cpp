// The pool server backend against a real PostgreSQL cluster, started in a temporary folder.
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "base/GavError.h"
#include "store/CDatabase.h"
#include "store/PgConnection.h"
#include "store/PgSchema.h"
#include "store/Schema.h"
#include "store/Season.h"
#include "support/PgCluster.h"

namespace {

// Turns an expected failure into a number that can be compared. The result 0 means that nothing
// was thrown, and the description is then left untouched. Exceptions of other types pass through
// and fail the test.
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

// The table name is joined into the statement because an identifier cannot be a bound parameter.
// Called on a second connection, it counts only what has been committed.
int countRows(PgConnection& db, const QString& table) {
    return db.Query(QStringLiteral("SELECT COUNT(*) FROM ") + table).Int32(0);
}

// Four teams in two divisions; week 1 with two games (ids 1 and 15), week 2 with one.
Season smallSeason() {
    Season s;
    s.teams = {{1, "Buffalo", "Bills", "BUF", 1, 1},
               {2, "Miami", "Dolphins", "MIA", 1, 1},
               {3, "Dallas", "Cowboys", "DAL", 4, 2},
               {4, "New York", "Giants", "NYG", 4, 2}};
    // Game 15 of week 1 is listed before game 1, so the order of the list differs from the order
    // of the ids.
    s.games = {{1, 15, "1996-09-02 21:00", 3, 4},
               {1, 1, "1996-09-01 13:00", 1, 2},
               {2, 15, "1996-09-09 21:00", 2, 3}};
    return s;
}

// Gives a text of 15 characters in which places without a code hold 0xFF. For {1, 3} the result is
// the codes 1 and 3 followed by thirteen times 0xFF. It takes at most 15 codes.
QString picksOf(std::initializer_list<int> codes) {
    QString p(15, QChar(0xFF));
    int g = 0;
    for (int c : codes)
        p[g++] = QChar(c);
    return p;
}

// A small pool file with rows in every table, Nulls where the pool allows them, and names that
// sort differently by code point than by a language's rules.
void fillPool(CDatabase& db) {
    const auto run = [&](const char* sql) { db.Execute(QString::fromUtf8(sql)); };
    // By code point every capital sorts before the small letters, so Zeller comes before de Vries;
    // English rules put de Vries first. A player without a last name shows where Nulls are sorted.
    run("INSERT INTO Player (PlayerId, LastName, FirstName, Password, PhoneExt, QuikPik, "
        "WeekResultsViewed, Email, Manager) VALUES "
        "(1, 'Manager', 'Pat', 'x', '101', 0, 1, 'pat@example.org', -1), "
        "(2, 'de Vries', 'Ann', 'y', NULL, -1, NULL, NULL, 0), "
        "(3, 'Zeller', 'bob', 'z', '7', 0, 0, NULL, 0), "
        "(4, NULL, 'Nemo', 'w', NULL, -1, 0, NULL, 0), "
        "(5, 'Able', 'Cy', 'v', '9', 0, 0, NULL, 0), (6, 'van Dam', 'Al', 'u', NULL, 0, 0, NULL, "
        "0)");
    const QString insertSheet = QStringLiteral(
        "INSERT INTO Sheet (PlayerId, WeekId, Picks, CRatings, TouchedBase, TieBreakerPoints, "
        "TieBreakerDiff, Rank, RatingPoints, CorrectCount, WrongCount, ChancesAre) VALUES "
        "(:pP, :pW, :pPicks, :pR, -1, 40, 3, :pRank, 12, 1, 1, '')");
    // Player 1 is stored first but has rank 2, and player 3 follows with rank 1, so the order of
    // storage and the order of rank differ. A query that forgot its sort order would show.
    db.Execute(insertSheet,
               {Param::I32("pP", 1), Param::I16("pW", 1), Param::T("pPicks", picksOf({1, 3})),
                Param::T("pR", picksOf({2, 1})), Param::I16("pRank", 2)});
    db.Execute(insertSheet,
               {Param::I32("pP", 3), Param::I16("pW", 1), Param::T("pPicks", picksOf({2, 4})),
                Param::T("pR", picksOf({1, 2})), Param::I16("pRank", 1)});
    // One parameter fills two columns here. The columns that are not named keep their defaults, so
    // this sheet differs from the two complete ones above.
    db.Execute(QStringLiteral("INSERT INTO Sheet (PlayerId, WeekId, Picks, CRatings) VALUES "
                              "(5, 1, :pPicks, :pPicks)"),
               {Param::T("pPicks", picksOf({1, 254}))});
    run("INSERT INTO CorrectionSheet (WeekId, Picks, TieBreakerPoints) VALUES (1, 'x', NULL)");
    // The last row has nothing but Nulls after its key, so calculations in the stored queries also
    // meet a player week without any results.
    run("INSERT INTO YearSheet VALUES (1, 1, 3, 2, 0, 12, 1, 1, 1), (3, 1, 5, 1, 8.5, 14, 2, 0, "
        "1), (1, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    // Player 3 appears twice, so this table has no unique player to sort or match rows by. The
    // three rows are counted on again when poolFileOnServer adds a fourth.
    run("INSERT INTO YearWinner VALUES (3, 60.25), (1, 30.5), (3, 9.75)");
    run("INSERT INTO TeamStandings VALUES (1, 1, 21, 17, 1, 0, 0, 1), (1, 2, 17, 21, 0, 1, 0, 2), "
        "(1, 3, 10, 10, 0, 0, 1, 1), (1, 4, 10, 10, 0, 0, 1, 1), (2, 2, 3, 0, 1, 0, 0, 1)");
    run("INSERT INTO RatingPoints VALUES (2, 2.5), (1, 1)");
    run("UPDATE Week SET WeekStatus = 4, WeekPot = 20, YearPot = 5, WeekPoolPoints = 4, "
        "YearPoolPoints = 1 WHERE WeekId = 1");
    run("UPDATE Game SET Spread = 3.5, AwayOdds = 40, HomeOdds = 60 WHERE WeekId = 1 AND GameId = "
        "1");
    run("INSERT INTO PoolSetting VALUES ('MasterHash', 'abc'), ('Empty', NULL)");
}

// The same value: Null alike, whole numbers alike, doubles alike, texts alike.
bool sameValue(const QVariant& a, const QVariant& b) {
    // A Null equals only another Null. It is not the same as 0 or as an empty text, which is a
    // difference a careless copy could lose.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const auto whole = [](const QVariant& v) { return v.typeId() == QMetaType::LongLong; };
    const auto real = [](const QVariant& v) { return v.typeId() == QMetaType::Double; };
    // Two whole numbers are compared as 64-bit integers. Comparing them as doubles would treat
    // some different numbers beyond 2^53 as equal.
    if (whole(a) && whole(b))
        return a.toLongLong() == b.toLongLong();
    if ((whole(a) || real(a)) && (whole(b) || real(b)))  // the file may give 4.0 as 4
        return a.toDouble() == b.toDouble();
    // Anything else must agree in type as well, so the text "4" does not pass for the number 4.
    return a.typeId() == b.typeId() && a == b;
}

// Builds values for a query from its declaration, a list of name:kind pairs separated by commas.
// Set 0 asks for week 1 and player 3, set 1 for week 2 and player 1, set 2 for week 2 and player
// 99, who does not exist in the test pool. A name that is not known here gets 0.
Params paramsFor(const QString& declared, int set) {
    Params params;
    // Skipping empty parts makes an empty declaration give an empty list, as a query without
    // parameters needs.
    for (const QString& decl : declared.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = decl.section(QLatin1Char(':'), 0, 0);
        const QString kind = decl.section(QLatin1Char(':'), 1, 1);
        qint64 v = 0;
        if (name == QLatin1String("pWeekId") || name == QLatin1String("pWeekId2"))
            v = set == 0 ? 1 : 2;
        else if (name == QLatin1String("pWeekId1"))
            v = set == 2 ? 2 : 1;
        else if (name == QLatin1String("pPlayerId"))
            v = set == 0 ? 3 : set == 1 ? 1 : 99;
        else if (name == QLatin1String("pTeamId"))
            v = set == 0 ? 2 : 1;
        else if (name == QLatin1String("pGameId"))
            v = set == 0 ? 1 : set == 1 ? 2 : 15;
        else if (name == QLatin1String("pQuikPik"))
            v = set == 1;
        // Kinds other than B and I32 fall through to the 16-bit kind, so a new kind in a
        // declaration needs its own branch here.
        if (kind == QLatin1String("B"))
            params.push_back(Param::B(name, v != 0));
        else if (kind == QLatin1String("I32"))
            params.push_back(Param::I32(name, v));
        else
            params.push_back(Param::I16(name, v));
    }
    return params;
}

}  // namespace

// One cluster serves the whole class. Tests of the connection share the database "gavtest" and
// begin by remaking the table t, while tests that need a whole pool make a database of their own,
// so the tests do not depend on each other's rows.
class TestPgConnection : public QObject {
    Q_OBJECT

  private:
    // Stays empty when the tests are skipped, which is why cleanupTestCase looks before it stops
    // the cluster.
    std::unique_ptr<PgCluster> m_cluster;
    QString m_conninfo;  // the database "gavtest"

    // Tests that wait for a lock on purpose pass a shorter timeout than these two seconds.
    void open(PgConnection& db, int lockTimeoutMs = 2000) { db.Open(m_conninfo, lockTimeoutMs); }

    // An empty database of the cluster; gives its connection string. Its text sorts by English
    // rules (as on a typical server), not by code point as in the pool file.
    QString freshDatabase(const QString& name) {
        // Dropping and creating a database has to be done from another one, so this uses the
        // cluster's default connection. PostgreSQL refuses to drop a database that is in use, so
        // connections from an earlier row must be closed by then.
        PgConnection admin;
        admin.Open(m_cluster->ConnInfo());
        admin.Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        // A database whose locale differs from that of the usual template has to be made from
        // template0. The ICU locale decides how text is sorted, so a query that relies on code
        // point order must ask for it itself.
        admin.Execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 LOCALE_PROVIDER icu "
                                     "ICU_LOCALE 'en-US' LOCALE 'C.UTF-8'")
                          .arg(name));
        return m_cluster->ConnInfo(name);
    }

    // A scratch table t (id, s smallint, i integer, d double, b Yes/No, x text), emptied.
    void scratch(PgConnection& db) {
        // Dropping the table instead of only emptying it also gets rid of whatever a previous test
        // left in its columns.
        db.Execute(QStringLiteral("DROP TABLE IF EXISTS t"));
        db.Execute(
            QStringLiteral("CREATE TABLE t (id integer PRIMARY KEY, s smallint, "
                           "i integer, d double precision, b smallint, x text)"));
    }

  private Q_SLOTS:
    // Starts the cluster once, because that is slow compared with the tests. A missing PostgreSQL
    // skips the class, but a cluster that is there and does not start is a failure.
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

    // In these strings %1 stands for the working connection string and %2 for the cluster's
    // folder, which are known only at run time. The numbers separate a string that is refused as
    // such (5), an unknown account (3029) and a server or database that cannot be reached (3043).
    void openRefuses_data() {
        QTest::addColumn<QString>("conninfo");
        QTest::addColumn<int>("error");
        // The rest of the string is the working one, so the password alone has to be the reason
        // for the refusal. The next row does the same in the URI form.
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
        // An error text may be shown or logged, so it must not repeat the password. This is
        // checked for every row, though only two of them contain one.
        QVERIFY2(!description.contains(QLatin1String("secret")), qPrintable(description));
    }

    // Values go bound and typed; whole numbers outside their kind's range are refused (6)
    // before anything reaches the server.
    void typedParameters_data() {
        // The rows sit on both sides of each limit: 32767 passes and 32768 is refused, and
        // likewise 2147483647 and 2147483648.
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
        // The value arrives as a 64-bit number, so one that is too large is still whole at this
        // point and can be refused instead of being cut down to the column's size.
        const Param p = small ? Param::I16(QStringLiteral("pV"), value)
                              : Param::I32(QStringLiteral("pV"), value);
        QCOMPARE(errorOf([&] {
                     db.Execute(
                         QStringLiteral("INSERT INTO t (id, %1) VALUES (1, :pV)").arg(column), {p});
                 }),
                 error);
        // A refused value must leave no row behind, and an accepted one exactly one.
        QCOMPARE(countRows(db, QStringLiteral("t")), error ? 0 : 1);
        if (!error) {
            PgRows rows = db.Query(QStringLiteral("SELECT %1 FROM t").arg(column));
            QCOMPARE(small ? rows.Int16(0) : rows.Int32(0), value);
        }
    }

    // Stores one row full of awkward values and one with Nulls, then reads both back through the
    // typed getters. The numbers expected from the getters are 6 for a value that does not fit, 94
    // for a Null and 3021 for reading past the last row.
    void valuesRoundTrip() {
        PgConnection db;
        open(db);
        scratch(db);
        // Text that would change the statement if it were pasted in, and a picks string with
        // the empty-pick code 255 and a code 0 (a rating of 0), which server text cannot hold
        // as such.
        const QString hostile = QStringLiteral("O'Brien'); DROP TABLE t; --");
        QString picks(15, QChar(0xFF));
        // The special codes are placed at the start, in the middle and at the end, so a text that
        // is cut short at the code 0 or trimmed at its end would be noticed.
        picks[0] = QChar(3);
        picks[7] = QChar(0);
        picks[14] = QChar(254);
        // Execute returns the number of rows it touched, here 1. The parameters cover each kind
        // once, and -999.25 has an exact binary form, so it can be compared for equality later.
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
        // Yes is stored as -1 and not as 1. SQL that adds up or compares such a column has to
        // reckon with that.
        QCOMPARE(rows.Value(4).toLongLong(), -1LL);
        QCOMPARE(rows.Text(5), hostile);
        QCOMPARE(rows.Text(QStringLiteral("lit")), QStringLiteral(":pNot"));
        // Column names are found without regard to case, as TWO finds the column two. The value is
        // the parameter 1 cast to integer, plus 1.
        QCOMPARE(rows.Int16(QStringLiteral("TWO")), qint16(2));
        QCOMPARE(errorOf([&] { rows.Int16(2); }), 6);  // 70000 does not fit 16 bits
        rows.MoveNext();
        QVERIFY(rows.IsNull(1));
        // Reading a Null as a number is an error rather than a silent 0, so callers have to ask
        // IsNull first where a Null is possible.
        QCOMPARE(errorOf([&] { rows.Int16(1); }), 94);
        QVERIFY(!rows.Bool(4));
        QCOMPARE(rows.Text(5), picks);
        rows.MoveNext();
        QVERIFY(rows.Eof());
        // The server counts 15 characters, so the code 0 takes up one place like the others and
        // positions in the text stay the same for SQL that looks at single picks.
        QCOMPARE(db.Query(QStringLiteral("SELECT length(x) FROM t WHERE id = 2")).Int32(0), 15);
        QCOMPARE(errorOf([&] { rows.Text(5); }), 3021);
        // The hostile text was stored as plain data, since the table still exists and has its two
        // rows.
        QCOMPARE(countRows(db, QStringLiteral("t")), 2);

        // A parameter the statement does not have, and one it has without a value.
        QCOMPARE(errorOf([&] {
                     // A surplus parameter is an error even though the statement could run without
                     // it, which catches misspelt names. The opposite case, a name in the
                     // statement without a value, gives 3000.
                     db.Query(QStringLiteral("SELECT 1 FROM t WHERE id = :pId"),
                              {Param::I32("pId", 1), Param::I32("pOther", 2)});
                 }),
                 3265);
        QCOMPARE(errorOf([&] { db.Query(QStringLiteral("SELECT 1 FROM t WHERE id = :pId")); }),
                 3000);
    }

    // Server errors come back as the program's numbers.
    void errorNumbers_data() {
        // Each statement is run once alone and once inside a transaction and has to give the same
        // number both times. The table then holds the row with id 1, which the duplicate key and
        // the UPDATE rely on.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("error");
        QTest::newRow("duplicate key") << "INSERT INTO t (id) VALUES (1)" << 3022;
        QTest::newRow("Null in a required column") << "INSERT INTO t (id) VALUES (NULL)" << 94;
        QTest::newRow("no such table") << "SELECT * FROM nosuchtable" << 3078;
        // The number 40000 stands in the SQL itself, so no parameter check sees it. The server's
        // own range error must be turned into the same 6 a parameter would give.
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
        // PostgreSQL by itself refuses further statements in a transaction after an error. That
        // the next INSERT works shows that the failed statement was undone alone.
        QCOMPARE(errorOf([&] { db.Execute(sql); }), error);
        db.Execute(QStringLiteral("INSERT INTO t (id) VALUES (3)"));
        db.CommitTrans();
        // The rows are 1 from before and 2 and 3 from the transaction, on either side of the
        // failed statement.
        QCOMPARE(countRows(db, QStringLiteral("t")), 3);
    }

    // Nested calls of BeginTrans are followed through one transaction: an inner one is rolled
    // back, a later inner one is committed, and a second connection watches when the rows become
    // visible.
    void savepoints() {
        PgConnection db;
        open(db);
        scratch(db);
        const QString insert = QStringLiteral("INSERT INTO t (id) VALUES (:pId)");
        db.BeginTrans();
        db.Execute(insert, {Param::I32("pId", 1)});
        // The first BeginTrans opens the transaction and this one only sets a savepoint in it, so
        // the depth becomes 2. Each needs its own CommitTrans or Rollback.
        db.BeginTrans();
        QCOMPARE(db.TransactionDepth(), 2);
        db.Execute(insert, {Param::I32("pId", 2)});
        db.Rollback();  // undoes 2 only
        db.Execute(insert, {Param::I32("pId", 3)});
        db.BeginTrans();
        db.Execute(insert, {Param::I32("pId", 4)});
        // Committing an inner level only brings the depth back to 1. Row 4 still depends on the
        // outer commit, as the count of 0 on the other connection shows.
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
        // Row 2 went with the inner rollback. Row 3 was written after it at the outer level, and
        // row 4 came in through the inner commit.
        QCOMPARE(ids, (QList<int>{1, 3, 4}));
        QCOMPARE(errorOf([&] { db.CommitTrans(); }), 3000);  // nothing open
    }

    // Without statement rollback a failed statement stops the transaction: the commit reports
    // the failure and stores nothing.
    void abortedTransactionNeverCommits() {
        PgConnection db;
        open(db);
        scratch(db);
        // In this mode a failed statement is not undone by itself, so the error holds for the
        // whole transaction.
        db.SetStatementRollback(false);
        db.Execute(QStringLiteral("INSERT INTO t (id) VALUES (1)"));
        db.BeginTrans();
        db.Execute(QStringLiteral("INSERT INTO t (id) VALUES (2)"));
        QCOMPARE(errorOf([&] { db.Execute(QStringLiteral("INSERT INTO t (id) VALUES (1)")); }),
                 3022);
        QString description;
        // A harmless statement now fails as well, and its text has to say that the work was rolled
        // back, because the user would otherwise believe the earlier rows were stored.
        QCOMPARE(errorOf([&] { db.Execute(QStringLiteral("INSERT INTO t (id) VALUES (3)")); },
                         &description),
                 3000);
        QVERIFY2(description.contains(QLatin1String("rolled back")), qPrintable(description));
        // PostgreSQL answers the commit of a failed transaction with a rollback and not with an
        // error. The connection has to turn that into a failure, or the caller would take the work
        // as stored.
        QCOMPARE(errorOf([&] { db.CommitTrans(); }), 3000);
        QCOMPARE(db.TransactionDepth(), 0);
        // Only the row written before BeginTrans is left.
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
        // With 200 milliseconds the wait ends soon, which keeps the test short. The holder keeps
        // the usual two seconds.
        open(saver, 200);

        holder.BeginTrans();
        holder.Execute(QStringLiteral("UPDATE t SET s = 1 WHERE id = 1"));
        saver.BeginTrans();
        // This row is written before the write that times out and must still be there at the
        // commit, which shows that only the waiting statement was undone.
        saver.Execute(QStringLiteral("INSERT INTO t (id, s) VALUES (2, 2)"));
        const QString update = QStringLiteral("UPDATE t SET s = :pS WHERE id = 1");
        QString description;
        QCOMPARE(errorOf([&] { saver.Execute(update, {Param::I16("pS", 2)}); }, &description),
                 3186);
        // The user gets the program's fixed text for 3186 and not the server's message.
        QCOMPARE(description, ErrorDescription(3186));
        // A locking read waits the same way.
        QCOMPARE(
            errorOf([&] { saver.Query(QStringLiteral("SELECT s FROM t WHERE id = 1 FOR SHARE")); }),
            3186);
        holder.CommitTrans();
        // The holder has committed, so its lock is gone and the same statement in the same
        // transaction now touches its one row.
        QCOMPARE(saver.Execute(update, {Param::I16("pS", 2)}), 1);  // the retry
        saver.CommitTrans();
        // Both rows end with s = 2, the first from the retry and the second from the insert, so
        // the sum is 4. Had the holder's value 1 stayed, it would be 3.
        QCOMPARE(holder.Query(QStringLiteral("SELECT SUM(s) FROM t")).Int32(0), 4);
    }

    // A connection killed in the middle of a transaction: the server rolls it back, the
    // program is told so, a commit afterwards fails, and the next statement connects again.
    void lostConnection_data() {
        // Both modes are tried because with statement rollback a statement involves extra work on
        // the server, and the loss of the connection can then be met at a different step.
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
        // The process id is kept to name the victim to the other connection and to prove later
        // that a new server process answers.
        const int pid = victim.ServerPid();
        // Ends the server process from outside. The victim does not hear of it until it sends its
        // next statement.
        QVERIFY(killer
                    .Query(QStringLiteral("SELECT pg_terminate_backend(:pPid)"),
                           {Param::I32("pPid", pid)})
                    .Bool(0));
        QString description;
        // A silent reconnect would be wrong here: the first insert is lost, and the second would
        // be stored without it. So the statement fails with 3043 and the depth falls to 0.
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
        // A different server process answers, so the count above was made on a new connection.
        // Nothing was at stake outside a transaction, so no error is raised.
        QVERIFY(victim.ServerPid() != pid);
        victim.BeginTrans();
        victim.Execute(QStringLiteral("INSERT INTO t (id) VALUES (3)"));
        victim.CommitTrans();
        QCOMPARE(countRows(killer, QStringLiteral("t")), 1);
    }

    // A batch: one count per run, in as many pipelines as it takes; a failed run anywhere (in
    // the first pipeline, a later one, the last run) leaves nothing of the batch and raises its
    // error, and a transaction around it goes on as before the call.
    void batches_data() {
        // Six cases run once inside a transaction and once without one. The sizes follow
        // kBatchChunk, so the rows keep covering one and three pipelines if that constant is
        // changed.
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<int>("runs");
        QTest::addColumn<int>("failing");  // -1: none; else the run that repeats id 1
        for (const bool inTransaction : {true, false}) {
            const char* where = inTransaction ? "in a transaction" : "on its own";
            QTest::addRow("one pipeline, %s", where) << inTransaction << 7 << -1;
            // Two full pipelines and a third with 3 runs. With runs counted from 0, kBatchChunk +
            // 17 lies in the second pipeline and 2 * kBatchChunk + 2 is the very last run.
            QTest::addRow("three pipelines, %s", where)
                << inTransaction << 2 * PgConnection::kBatchChunk + 3 << -1;
            QTest::addRow("first run fails, %s", where) << inTransaction << 7 << 0;
            QTest::addRow("middle run fails, %s", where) << inTransaction << 7 << 3;
            QTest::addRow("run in a later pipeline fails, %s", where)
                << inTransaction << 2 * PgConnection::kBatchChunk + 3
                << PgConnection::kBatchChunk + 17;
            QTest::addRow("last run fails, %s", where)
                << inTransaction << 2 * PgConnection::kBatchChunk + 3
                << 2 * PgConnection::kBatchChunk + 2;
        }
    }
    void batches() {
        QFETCH(bool, inTransaction);
        QFETCH(int, runs);
        QFETCH(int, failing);
        PgConnection db;
        open(db);
        scratch(db);
        db.Execute(QStringLiteral("INSERT INTO t (id, s) VALUES (1, 0)"));
        std::vector<Params> rows;
        // The ids start at 100 to stay clear of the ids 1 and 2 used outside the batch. The
        // failing run takes id 1, which exists already. The run number is also stored in a 16-bit
        // column, so the number of runs must stay within that range.
        for (int i = 0; i < runs; ++i)
            rows.push_back({Param::I32("pId", i == failing ? 1 : 100 + i), Param::I16("pS", i)});
        const QString insert = QStringLiteral("INSERT INTO t (id, s) VALUES (:pId, :pS)");
        if (inTransaction) {
            db.BeginTrans();
            db.Execute(QStringLiteral("UPDATE t SET s = 5 WHERE id = 1"));
        }
        if (failing < 0) {
            const std::vector<int> counts = db.ExecuteMany(insert, rows);
            // Each insert adds one row, so every count is 1. The update below starts two ids
            // before the end of the batch, then beyond all ids, then at 0: that gives 2, then 0,
            // then the whole batch and the row with id 1.
            QCOMPARE(counts, std::vector<int>(static_cast<size_t>(runs), 1));
            // Counts that differ per run come back in order.
            QCOMPARE(db.ExecuteMany(QStringLiteral("UPDATE t SET x = 'u' WHERE id >= :pFrom"),
                                    {{Param::I32("pFrom", 100 + runs - 2)},
                                     {Param::I32("pFrom", 100000)},
                                     {Param::I32("pFrom", 0)}}),
                     (std::vector<int>{2, 0, runs + 1}));
        } else {
            QString description;
            QCOMPARE(errorOf([&] { db.ExecuteMany(insert, rows); }, &description), 3022);
            QVERIFY(!description.isEmpty());
        }
        // The batch must not change the depth, whether it succeeded or failed. Any savepoint or
        // transaction it uses for itself has to be closed again.
        QCOMPARE(db.TransactionDepth(), inTransaction ? 1 : 0);
        if (inTransaction) {
            // The transaction goes on: what it did before the batch is kept.
            db.Execute(QStringLiteral("INSERT INTO t (id, s) VALUES (2, 0)"));
            db.CommitTrans();
        }
        PgConnection other;
        open(other);
        const int batchRows = failing < 0 ? runs : 0;
        // One row was there from the start, the batch adds all of its runs or none, and the row
        // with id 2 exists only in the cases with a transaction.
        QCOMPARE(countRows(other, QStringLiteral("t")), 1 + batchRows + (inTransaction ? 1 : 0));
        // The value 5 was set in the transaction before the batch. Finding it after a failed batch
        // shows that only the batch was undone.
        QCOMPARE(other.Query(QStringLiteral("SELECT s FROM t WHERE id = 1")).Int16(0),
                 qint16(inTransaction ? 5 : 0));
        // An empty batch is allowed and gives an empty list of counts.
        QCOMPARE(db.ExecuteMany(insert, {}), std::vector<int>());
    }

    // Every parameter set is checked before anything is sent: the range error of the last run
    // is raised, not the duplicate key of the first; and with statement rollback off a failed
    // batch stops the transaction as a failed statement does.
    void batchErrors() {
        PgConnection db;
        open(db);
        scratch(db);
        db.Execute(QStringLiteral("INSERT INTO t (id) VALUES (1)"));
        const QString insert = QStringLiteral("INSERT INTO t (id, s) VALUES (:pId, :pS)");
        // The first run repeats id 1 and would give 3022 on the server. The third has 40000 for a
        // 16-bit value and would give 6. Getting 6 shows that the parameters of all runs are
        // looked at first.
        const std::vector<Params> overflowing{{Param::I32("pId", 1), Param::I16("pS", 0)},
                                              {Param::I32("pId", 2), Param::I16("pS", 0)},
                                              {Param::I32("pId", 3), Param::I16("pS", 40000)}};
        db.BeginTrans();
        QCOMPARE(errorOf([&] { db.ExecuteMany(insert, overflowing); }), 6);
        QCOMPARE(errorOf([&] {
                     db.ExecuteMany(insert, {{Param::I32("pId", 4), Param::I16("pNope", 0)}});
                 }),
                 3265);
        // Neither refused batch reached the server, so the transaction is still usable and this
        // run is stored.
        db.ExecuteMany(insert, {{Param::I32("pId", 5), Param::I16("pS", 0)}});
        db.CommitTrans();
        // The rows are 1 from before and 5 from the batch that went through.
        QCOMPARE(countRows(db, QStringLiteral("t")), 2);

        db.SetStatementRollback(false);
        db.BeginTrans();
        db.Execute(QStringLiteral("INSERT INTO t (id) VALUES (6)"));
        QCOMPARE(errorOf([&] {
                     db.ExecuteMany(insert, {{Param::I32("pId", 7), Param::I16("pS", 0)},
                                             {Param::I32("pId", 1), Param::I16("pS", 0)}});
                 }),
                 3022);
        // The commit fails as it does after a single failed statement, so row 6, written before
        // the batch, is lost as well and the count stays at 2.
        QCOMPARE(errorOf([&] { db.CommitTrans(); }), 3000);
        QCOMPARE(countRows(db, QStringLiteral("t")), 2);
    }

    // A connection killed before a batch in a transaction: 3043, the transaction is gone, and
    // the next batch outside one connects again.
    void batchOnLostConnection() {
        PgConnection victim;
        open(victim);
        scratch(victim);
        PgConnection killer;
        open(killer);
        victim.BeginTrans();
        victim.Execute(QStringLiteral("INSERT INTO t (id) VALUES (1)"));
        QVERIFY(killer
                    .Query(QStringLiteral("SELECT pg_terminate_backend(:pPid)"),
                           {Param::I32("pPid", victim.ServerPid())})
                    .Bool(0));
        std::vector<Params> rows;
        // Five runs more than one pipeline holds, so the loss of the connection also has to be
        // handled when more of the batch is waiting to be sent.
        for (int i = 0; i < PgConnection::kBatchChunk + 5; ++i)
            rows.push_back({Param::I32("pId", 10 + i)});
        const QString insert = QStringLiteral("INSERT INTO t (id) VALUES (:pId)");
        QString description;
        QCOMPARE(errorOf([&] { victim.ExecuteMany(insert, rows); }, &description), 3043);
        QVERIFY2(description.contains(QLatin1String("rolled back")), qPrintable(description));
        QCOMPARE(victim.TransactionDepth(), 0);
        QCOMPARE(countRows(killer, QStringLiteral("t")), 0);
        // The same batch now goes through on a new connection. The count afterwards equals the
        // batch alone, because the row with id 1 went down with the lost transaction.
        QCOMPARE(victim.ExecuteMany(insert, rows).size(), rows.size());
        QCOMPARE(countRows(killer, QStringLiteral("t")), static_cast<int>(rows.size()));
    }

    // Reads a result through a callback, one row at a time, so that a long result need not be held
    // in memory. The second half checks that a callback may throw and that the connection can be
    // used afterwards.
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
                          // The object given to the callback holds just the current row, so its
                          // count is 1 and says nothing about the size of the result.
                          QCOMPARE(row.RecordCount(), 1);
                          ++seen;
                          QCOMPARE(row.Int32(0), seen);
                          sum += row.Int16(QStringLiteral("s"));
                      });
        QCOMPARE(seen, 1000);
        // The values run through 0 to 99 ten times. One round adds up to 4950, so the sum is
        // 49500.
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
        // The callback was not called again after it threw, although 990 rows were still to come.
        QCOMPARE(seen, 10);
        // PostgreSQL takes no new statement while rows of an earlier one are outstanding. That
        // this one works shows the rest of the result was cleared away.
        db.Execute(QStringLiteral("DELETE FROM t WHERE id > 10"));
        db.CommitTrans();
        QCOMPARE(countRows(db, QStringLiteral("t")), 10);
    }

    // The server form of the pool: the file's tables and columns in the file's order, types
    // that keep the ranges, the row identity hidden, and the pool recognised by its marker.
    void schema() {
        // Installs the pool tables on the server and compares them, table by table and column by
        // column, with a pool file made for the purpose.
        PgConnection db;
        db.Open(freshDatabase(QStringLiteral("gavschema")));
        QString why;
        // An empty database is told apart from a pool, with a reason that can be shown. Install
        // must then be enough to make the same check pass.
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
            // PostgreSQL folds names without quotes to small letters, so the table is looked up
            // with lower() and the names found are turned back by Spelling. The hidden row
            // identity is left out, since the file's column list does not have it.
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
        // The values are chosen at the limits of what matters: 32767 is the top of 16 bits, and
        // 100000 needs a 32-bit column for the rating points.
        const Params sheet = {Param::I32("pPlayerId", 32767), Param::I16("pWeekId", 21),
                              Param::T("pPicks", picks),      Param::T("pRatings", picks),
                              Param::I16("pRank", 1),         Param::I32("pPoints", 100000)};
        db.Execute(insert, sheet);
        PgRows rows = db.Query(QStringLiteral("SELECT _rowid_, * FROM Sheet"));
        // The identity was selected as the first column but is not counted as a field, so field 0
        // is PlayerId and positions agree with those in a pool file. RowId gives it instead.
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

    // A pool file copied to the server: every table equal row by row, and every stored query
    // giving what the file's query gives, row for row and in the same order.
    void poolFileOnServer() {
        // Makes a pool file with Nulls and awkward names, copies it, and then compares the two
        // engines: first the tables, then the names of the stored queries, then their results.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("GAV.MDB"));
        Schema::CreatePool(path, smallSeason());
        CDatabase file;
        file.Open(path);
        fillPool(file);
        PgConnection db;
        db.Open(freshDatabase(QStringLiteral("gavcopy")));
        PgSchema::Install(db);
        PgSchema::CopyFromFile(file, db);

        for (const QString& table : Schema::Tables()) {
            // The stored query texts are left out here, because each engine has its own SQL. Their
            // names are compared further down.
            if (table == QLatin1String("QueryDef"))
                continue;
            // The columns are named one by one, because a star on the server would not promise the
            // same columns in the same order as the file.
            const QString columns = PgSchema::Columns(table).join(QStringLiteral(", "));
            // Both sides are read in the order of their row identity, so the copy has to keep the
            // order of the rows and not only their contents.
            CRecordset a = file.OpenRecordset(
                QStringLiteral("select %1 from %2 order by rowid").arg(columns, table));
            PgRows b =
                db.Query(QStringLiteral("SELECT %1 FROM %2 ORDER BY _rowid_").arg(columns, table));
            QCOMPARE(b.RecordCount(), a.RecordCount());
            for (; !a.Eof(); a.MoveNext(), b.MoveNext())
                for (int i = 0; i < a.FieldCount(); ++i)
                    QVERIFY2(sameValue(a.Value(i), b.Value(i)),
                             qPrintable(QStringLiteral("%1.%2: %3 / %4")
                                            .arg(table, a.FieldName(i), a.Value(i).toString(),
                                                 b.Value(i).toString())));
        }

        // The server holds the same named queries as the file.
        QStringList fileNames, serverNames;
        for (CRecordset rs = file.OpenRecordset(QStringLiteral("select Name from QueryDef"));
             !rs.Eof(); rs.MoveNext())
            fileNames << rs.Text(0);
        for (PgRows rows = db.Query(QStringLiteral("SELECT Name FROM QueryDef")); !rows.Eof();
             rows.MoveNext())
            serverNames << rows.Text(0);
        // Neither SELECT asks for an order, so the lists are sorted before they are compared.
        fileNames.sort();
        serverNames.sort();
        QCOMPARE(serverNames, fileNames);

        for (const PgSchema::QueryText& q : PgSchema::Queries()) {
            for (int set = 0; set < 3; ++set) {
                const Params params = paramsFor(q.params, set);
                // The file runs the query by its stored name, while the server is given the text
                // from PgSchema. Rows are compared in the order they arrive, so a query whose sort
                // order depends on the database's language rules fails here.
                CRecordset a = file.OpenRecordset(q.name, dbOpenSnapshot, params);
                PgRows b = db.Query(q.sql, params);
                const QString where = QStringLiteral("%1, parameter set %2").arg(q.name).arg(set);
                // The counts are compared first, because the loop below ends with the file's last
                // row and would not notice further rows on the server.
                QVERIFY2(b.RecordCount() == a.RecordCount(), qPrintable(where));
                QVERIFY2(b.FieldCount() == a.FieldCount(), qPrintable(where));
                for (int row = 0; !a.Eof(); a.MoveNext(), b.MoveNext(), ++row)
                    for (int i = 0; i < a.FieldCount(); ++i)
                        QVERIFY2(
                            sameValue(a.Value(i), b.Value(i)),
                            qPrintable(QStringLiteral("%1: row %2, column %3: %4 / %5")
                                           .arg(where)
                                           .arg(row)
                                           .arg(i)
                                           .arg(a.Value(i).toString(), b.Value(i).toString())));
                // The comparison has moved past the last row, and the identity can be read only on
                // a current row. An empty result has none, so it is let through.
                b.MoveFirst();
                if (!q.table.isEmpty())  // an updatable result knows its rows
                    QVERIFY2(b.RecordCount() == 0 || b.RowId() > 0, qPrintable(where));
            }
        }

        // Rows added later get identities after the copied ones.
        db.Execute(QStringLiteral("INSERT INTO YearWinner (PlayerId, Account) VALUES (5, 1)"));
        PgRows winners =
            db.Query(QStringLiteral("SELECT PlayerId FROM YearWinner ORDER BY _rowid_"));
        // The file had three rows in this table, so three steps lead to the fourth. A new identity
        // that was lower than the copied ones would put player 5 further up.
        for (int i = 0; i < 3; ++i)
            winners.MoveNext();
        QCOMPARE(winners.Int32(0), 5);

        // Copying into a pool that holds rows is refused, and changes nothing.
        QCOMPARE(errorOf([&] { PgSchema::CopyFromFile(file, db); }), 3204);
        // The three sheets of players 1, 3 and 5 are still there, once each.
        QCOMPARE(countRows(db, QStringLiteral("Sheet")), 3);
    }

    // The pool database on a server: what CDatabase promises of either engine.
    void serverPool() {
        // Follows one pool on the server through its life: refused while missing, created, written
        // and read through recordsets, checked, tampered with, and opened again once repaired.
        const QString conninfo = freshDatabase(QStringLiteral("gavpool"));
        QCOMPARE(errorOf([&] {
                     CDatabase none;
                     none.OpenServer(conninfo);
                 }),
                 3343);
        // A creation whose first rows fail stores nothing, not even the tables.
        QCOMPARE(errorOf([&] {
                     // The callback writes a Week without its required type, which gives 94.
                     // Tables and first rows have to be stored in one transaction for this to
                     // leave nothing.
                     CDatabase failed;
                     failed.CreateServer(conninfo, 2000, [](CDatabase& pool) {
                         pool.Execute(QStringLiteral("INSERT INTO Week (WeekId) VALUES (1)"));
                     });
                 }),
                 94);
        {
            PgConnection bare;
            bare.Open(conninfo);
            // to_regclass gives Null for a table that does not exist instead of raising an error,
            // so this shows that the tables are gone too.
            QVERIFY(bare.Query(QStringLiteral("SELECT to_regclass('querydef')")).IsNull(0));
        }
        CDatabase db;
        db.CreateServer(conninfo);
        QVERIFY(db.IsServer());
        QVERIFY(db.Path().isEmpty());
        QCOMPARE(db.Server(), conninfo);
        // Creating over an existing pool is refused, so its rows cannot be wiped by mistake.
        QCOMPARE(errorOf([&] {
                     CDatabase again;
                     again.CreateServer(conninfo);
                 }),
                 3204);

        // Rows written through an updatable stored query, read back through a snapshot.
        db.Execute(
            QStringLiteral("INSERT INTO Player (PlayerId, FirstName, LastName) VALUES "
                           "(7, 'Ann', 'Lee')"));
        const Params key{Param::I16("pWeekId", 3), Param::I32("pPlayerId", 7)};
        // The query finds no sheet yet, but its result is tied to one table and so can take a new
        // row through AddNew.
        CRecordset rs = db.OpenRecordset(QStringLiteral("SheetSaveGet"), dbOpenDynaset, key);
        QVERIFY(rs.Eof());
        rs.AddNew();
        rs.SetValue(QStringLiteral("PlayerId"), 7);
        rs.SetValue(QStringLiteral("WeekId"), 3);
        rs.SetValue(QStringLiteral("Picks"), picksOf({1, 2}));
        rs.SetValue(QStringLiteral("CRatings"), picksOf({}));
        rs.SetBool(QStringLiteral("TouchedBase"), true);
        // An empty QVariant stores a Null, which is read back as such below and not as 0.
        rs.SetValue(QStringLiteral("Rank"), QVariant());
        rs.Update();
        // The recordset is opened again so that the checks see what the server stored and not what
        // the object still remembers.
        rs = db.OpenRecordset(QStringLiteral("SheetSaveGet"), dbOpenDynaset, key);
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.Text(QStringLiteral("Picks")), picksOf({1, 2}));
        QCOMPARE(rs.Int16(QStringLiteral("TouchedBase")), qint16(-1));
        QVERIFY(rs.IsNull(QStringLiteral("Rank")));
        rs.Edit();
        rs.SetValue(QStringLiteral("TieBreakerPoints"), 44);
        rs.Update();
        // A SELECT given as text, and not as a stored name, can also be updated or deleted
        // through, here with all 12 columns of the table.
        CRecordset literal =
            db.OpenRecordset(QStringLiteral("select * from Sheet where PlayerId = :pPlayerId"),
                             dbOpenDynaset, {Param::I32("pPlayerId", 7)});
        QCOMPARE(literal.FieldCount(), 12);
        QCOMPARE(literal.Int16(QStringLiteral("TieBreakerPoints")), qint16(44));
        literal.Delete();
        QCOMPARE(db.OpenRecordset(QStringLiteral("SheetGet"), dbOpenSnapshot, key).RecordCount(),
                 0);
        // This stored query cannot be written through, so asking for a dynaset fails at once with
        // 3027 and not later at the first write.
        QCOMPARE(errorOf([&] { db.OpenRecordset(QStringLiteral("WeekListGet"), dbOpenDynaset); }),
                 3027);
        int seen = 0;
        db.ForEachRow(QStringLiteral("PlayerListGet"), {}, [&](const CRecordset& row) {
            QCOMPARE(row.Int32(QStringLiteral("PlayerId")), 7);
            ++seen;
        });
        QCOMPARE(seen, 1);
        db.SetSetting(QStringLiteral("Note"), QStringLiteral("one"));
        // Storing a setting under a name that exists replaces its value.
        db.SetSetting(QStringLiteral("Note"), QStringLiteral("two"));
        QCOMPARE(db.Setting(QStringLiteral("Note")), QStringLiteral("two"));

        // The consistency check names rows that point to nothing.
        QCOMPARE(db.IntegrityCheck(), QStringLiteral("ok"));
        // The database accepts a sheet of player 99, who does not exist, so it is left to
        // IntegrityCheck to find such rows.
        db.Execute(QStringLiteral("INSERT INTO Sheet (PlayerId, WeekId, Picks, CRatings) VALUES "
                                  "(99, 1, :pPicks, :pPicks)"),
                   {Param::T("pPicks", picksOf({}))});
        QVERIFY(db.IntegrityCheck().contains(QLatin1String("players the pool does not have")));
        db.Execute(QStringLiteral("DELETE FROM Sheet"));

        // A stored query or a trigger that is not the program's own refuses the pool.
        db.Execute(QStringLiteral("UPDATE QueryDef SET Sql = Sql || ' ' WHERE Name = 'SheetGet'"));
        QString why;
        QCOMPARE(errorOf(
                     [&] {
                         CDatabase other;
                         other.OpenServer(conninfo);
                     },
                     &why),
                 3346);
        QVERIFY2(why.contains(QLatin1String("SheetGet")), qPrintable(why));
        db.Execute(QStringLiteral("UPDATE QueryDef SET Sql = rtrim(Sql) WHERE Name = 'SheetGet'"));
        db.Execute(
            QStringLiteral("CREATE FUNCTION f() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$BEGIN RETURN NEW; END$$"));
        // The function changes nothing, but a trigger could do anything at each insert. So its
        // mere presence refuses the pool.
        db.Execute(
            QStringLiteral("CREATE TRIGGER spy BEFORE INSERT ON Sheet FOR EACH ROW "
                           "EXECUTE FUNCTION f()"));
        QCOMPARE(errorOf([&] {
                     CDatabase other;
                     other.OpenServer(conninfo);
                 }),
                 3346);
        db.Execute(QStringLiteral("DROP TRIGGER spy ON Sheet"));
        // With the query text restored and the trigger dropped the pool opens again, so the
        // refusal depends on what is there at the time and leaves no mark.
        CDatabase reopened;
        reopened.OpenServer(conninfo);
        QVERIFY(reopened.IsOpen());
    }

    // A server pool changed by another hand in ways the names of its columns do not show is
    // refused at open and named by the check of a copy that opened it before: a rule, a policy,
    // row-level security, a column's type, default or Null, a constraint, an index.
    void tamperedPoolsAreRefused_data() {
        // Each row gives the SQL that changes the pool and the phrase that must name the changed
        // object. The same phrase is looked for in the refusal at open and in the result of the
        // check.
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("named");  // in the message
        QTest::newRow("a rule that swallows a week's lock")
            << QStringList{"CREATE RULE keepopen AS ON UPDATE TO Week WHERE NEW.WeekId = 1 DO "
                           "INSTEAD NOTHING"}
            << "the rule keepopen on the table Week";
        QTest::newRow("a rule that swallows sheets")
            << QStringList{"CREATE RULE nosave AS ON INSERT TO Sheet DO INSTEAD NOTHING"}
            << "the rule nosave on the table Sheet";
        QTest::newRow("row-level security with a policy")
            << QStringList{"ALTER TABLE Sheet ENABLE ROW LEVEL SECURITY",
                           "CREATE POLICY hide ON Sheet USING (PlayerId <> 3)"}
            << "the policy hide on the table Sheet";
        QTest::newRow("row-level security alone")
            << QStringList{"ALTER TABLE Sheet ENABLE ROW LEVEL SECURITY"}
            << "the table Sheet (row-level security)";
        QTest::newRow("row-level security forced")
            << QStringList{"ALTER TABLE Player FORCE ROW LEVEL SECURITY"}
            << "the table Player (row-level security forced)";
        QTest::newRow("a column's type")
            << QStringList{"ALTER TABLE Week ALTER COLUMN WeekStatus TYPE integer"}
            << "the columns of the table Week";
        QTest::newRow("a default dropped")
            << QStringList{"ALTER TABLE Game ALTER COLUMN Spread DROP DEFAULT"}
            << "the columns of the table Game";
        QTest::newRow("a default changed")
            << QStringList{"ALTER TABLE Week ALTER COLUMN WeekStatus SET DEFAULT 2"}
            << "the columns of the table Week";
        QTest::newRow("a Null allowed")
            << QStringList{"ALTER TABLE Sheet ALTER COLUMN Picks DROP NOT NULL"}
            << "the columns of the table Sheet";
        QTest::newRow("a check constraint")
            << QStringList{"ALTER TABLE Player ADD CONSTRAINT few CHECK (PlayerId < 3)"}
            << "the constraints of the table Player";
        // This is the name PostgreSQL makes up for a unique key that was declared without one: the
        // table, the columns and "key".
        QTest::newRow("a key dropped")
            << QStringList{"ALTER TABLE Sheet DROP CONSTRAINT sheet_weekid_playerid_key"}
            << "the constraints of the table Sheet";
        QTest::newRow("a partial unique index")
            << QStringList{"CREATE UNIQUE INDEX oneeach ON Sheet (WeekId) WHERE Rank = 1"}
            << "the indexes of the table Sheet";
        QTest::newRow("an unlogged table") << QStringList{"ALTER TABLE YearSheet SET UNLOGGED"}
                                           << "the table YearSheet (not a logged table)";
        QTest::newRow("a table inheriting one")
            << QStringList{"CREATE TABLE more () INHERITS (Player)"}
            << "the table more inheriting from the table Player";
    }
    void tamperedPoolsAreRefused() {
        QFETCH(QStringList, statements);
        QFETCH(QString, named);
        // Every row gets a new database, so one change cannot hide behind another.
        const QString conninfo = freshDatabase(QStringLiteral("gavtampered"));
        {
            CDatabase create;
            create.CreateServer(conninfo);
        }
        // This connection is opened while the pool is still sound. It shows that a program that is
        // already running finds the change through IntegrityCheck, without opening the pool again.
        CDatabase before;
        before.OpenServer(conninfo);
        QCOMPARE(before.IntegrityCheck(), QStringLiteral("ok"));
        {
            PgConnection hand;
            hand.Open(conninfo);
            for (const QString& sql : statements)
                hand.Execute(sql);
        }
        QString why;
        QCOMPARE(errorOf(
                     [&] {
                         CDatabase other;
                         other.OpenServer(conninfo);
                     },
                     &why),
                 Err::ForeignSchema);
        QVERIFY2(why.contains(named), qPrintable(why));
        // The refusal at open and the check must agree on the object, and the check adds that it
        // is not the program's own.
        const QString check = before.IntegrityCheck();
        QVERIFY2(check.contains(named + QStringLiteral(": not the program's own")),
                 qPrintable(check));
    }

    // A rule added after a copy opened the pool swallows writes: each write that was to touch a
    // row and touched none is an error, and nothing of its transaction is stored.
    void swallowedWritesFail() {
        // A rule that does nothing instead makes the server report success with no rows touched.
        // The program therefore has to compare the number of rows with what it meant to write.
        const QString conninfo = freshDatabase(QStringLiteral("gavswallowed"));
        {
            CDatabase create;
            create.CreateServer(conninfo, 2000,
                                [](CDatabase& db) { Schema::InstallSeason(db, smallSeason()); });
        }
        CDatabase db;
        db.OpenServer(conninfo);
        PgConnection hand;
        hand.Open(conninfo);
        // The first rule concerns only week 1, the other two whole tables. Together they cover an
        // update, a delete and an insert.
        hand.Execute(QStringLiteral(
            "CREATE RULE keepopen AS ON UPDATE TO Week WHERE NEW.WeekId = 1 DO INSTEAD NOTHING"));
        hand.Execute(
            QStringLiteral("CREATE RULE nodelete AS ON DELETE TO Game DO INSTEAD NOTHING"));
        hand.Execute(
            QStringLiteral("CREATE RULE noadd AS ON INSERT TO YearSheet DO INSTEAD NOTHING"));

        // The row is read before the update, so the program knows it exists. An update that then
        // touches nothing cannot be normal.
        CRecordset week =
            db.OpenRecordset(QStringLiteral("WeekGet"), dbOpenDynaset, {Param::I16("pWeekId", 1)});
        db.BeginTrans();
        week.Edit();
        week.SetValue(QStringLiteral("WeekStatus"), 2);
        QString why;
        QCOMPARE(errorOf([&] { week.Update(); }, &why), Err::RowDeleted);
        QVERIFY2(why.contains(QLatin1String("Week")), qPrintable(why));
        db.Rollback();
        // The week still has status 1 and not the 2 that was set, which the program would have
        // believed stored without the error.
        QCOMPARE(db.OpenRecordset(QStringLiteral("WeekStatusGet"), dbOpenSnapshot,
                                  {Param::I16("pWeekId", 1)})
                     .Int16(0),
                 qint16(1));

        CRecordset games = db.OpenRecordset(QStringLiteral("GameListGet"), dbOpenDynaset,
                                            {Param::I16("pWeekId", 1)});
        QCOMPARE(errorOf([&] { games.Delete(); }), Err::RowDeleted);

        const QString insert = QStringLiteral(
            "INSERT INTO YearSheet (PlayerId, WeekId, Rank) VALUES (:pPlayerId, 1, 1)");
        QCOMPARE(errorOf([&] { db.InsertMany(insert, {{Param::I32("pPlayerId", 7)}}); }),
                 Err::Engine);
        // The update finds no row for player 7, which is normal and leads to the insert. The
        // insert is swallowed by the rule, and that has to be an error.
        QCOMPARE(errorOf([&] {
                     db.UpdateElseInsertMany(
                         QStringLiteral("UPDATE YearSheet SET Rank = 2 WHERE PlayerId = "
                                        ":pPlayerId AND WeekId = 1"),
                         insert, {{Param::I32("pPlayerId", 7)}});
                 }),
                 Err::Engine);
        QCOMPARE(countRows(hand, QStringLiteral("YearSheet")), 0);
    }

    // Any text the program stores on the server reads back exactly, U+0000 (a rating code 0)
    // and the noncharacters the server form uses for it included; what pools stored before
    // (U+0000 as U+FFFF) reads as it always did.
    void textsRoundTrip_data() {
        // The rows mix U+0000, U+FFFE and U+FFFF alone, next to each other and at both ends,
        // because a scheme that replaces one by another can go wrong where they meet. U+10FFFF
        // needs two QChars and must pass unchanged.
        QTest::addColumn<QString>("text");
        QTest::newRow("U+FFFF") << QStringLiteral("Car\uFFFFol");
        QTest::newRow("U+FFFE") << QStringLiteral("Car\uFFFEol");
        // The underscore is only a placeholder, which is replaced by the real code 0 at run time.
        QTest::newRow("U+0000") << QString(QStringLiteral("Car_ol")).replace(u'_', QChar(0));
        QTest::newRow("U+FFFE before U+FFFF") << QStringLiteral("\uFFFE\uFFFF");
        QTest::newRow("both at the ends") << QStringLiteral("\uFFFFx\uFFFE");
        QTest::newRow("U+0000 and U+FFFF")
            << QString(QStringLiteral("_\uFFFF_")).replace(u'_', QChar(0));
        QTest::newRow("U+10FFFF") << QStringLiteral("a\U0010FFFFb");
    }
    void textsRoundTrip() {
        QFETCH(QString, text);
        PgConnection db;
        open(db);
        scratch(db);
        db.Execute(QStringLiteral("INSERT INTO t (id, x) VALUES (1, :pX)"), {Param::T("pX", text)});
        QCOMPARE(db.Query(QStringLiteral("SELECT x FROM t")).Text(0), text);
        // A text used as a search value has to be converted like the stored one, or the row would
        // be saved but not found again.
        QCOMPARE(db.Query(QStringLiteral("SELECT id FROM t WHERE x = :pX"), {Param::T("pX", text)})
                     .RecordCount(),
                 1);
    }
    void earlierServerTextsReadAsBefore() {
        PgConnection db;
        open(db);
        scratch(db);
        // The texts are put together on the server with chr, so they do not pass through the
        // conversion of parameters. This is how values from older pools look in the table.
        db.Execute(
            QStringLiteral("INSERT INTO t (id, x) VALUES (1, 'a' || chr(65535) || 'b'), "
                           "(2, 'a' || chr(65534) || 'b')"));
        PgRows rows = db.Query(QStringLiteral("SELECT x FROM t ORDER BY id"));
        // A lone U+FFFF reads as U+0000, while the lone U+FFFE in the next row stays what it is.
        // Changing the reading side must keep both.
        QCOMPARE(rows.Text(0), QString(QStringLiteral("a_b")).replace(u'_', QChar(0)));
        rows.MoveNext();
        QCOMPARE(rows.Text(0), QStringLiteral("a\uFFFEb"));
    }

    // Two players' sheets are saved side by side; a writer of the whole pool waits for them and
    // they for it, and a wait past the timeout is 3186.
    void sheetTransactions() {
        // Uses several connections in one thread, so a lock that cannot be had shows up as 3186
        // after 200 milliseconds and not as a test that hangs.
        const QString conninfo = freshDatabase(QStringLiteral("gavlocks"));
        {
            CDatabase create;
            create.CreateServer(conninfo);
        }
        CDatabase one, two, manager;
        one.OpenServer(conninfo, 200);
        two.OpenServer(conninfo, 200);
        manager.OpenServer(conninfo, 200);
        one.BeginSheetTrans(1);
        two.BeginSheetTrans(2);  // does not wait for player 1
        QCOMPARE(errorOf([&] { manager.BeginTrans(); }), 3186);
        // A BeginTrans that could not get its lock must not leave a transaction open, or the next
        // one would only be a savepoint without the lock.
        QCOMPARE(manager.TransactionDepth(), 0);
        CDatabase sameSheet;
        sameSheet.OpenServer(conninfo, 200);
        // Two writers of the same player's sheet do exclude each other, unlike those of players 1
        // and 2 above.
        QCOMPARE(errorOf([&] { sameSheet.BeginSheetTrans(2); }), 3186);
        one.CommitTrans();
        two.CommitTrans();
        manager.BeginTrans();
        // The other direction: while the whole pool is being written, even a single sheet has to
        // wait.
        QCOMPARE(errorOf([&] { one.BeginSheetTrans(1); }), 3186);
        QCOMPARE(one.TransactionDepth(), 0);
        manager.BeginTrans();  // a savepoint: no second lock
        manager.CommitTrans();
        manager.CommitTrans();
        // The manager has now committed both levels, so the lock is free and the sheet transaction
        // starts at once.
        one.BeginSheetTrans(1);
        one.Rollback();
        // Pools in different schemas of one database never wait for each other.
        PgConnection admin;
        admin.Open(conninfo);
        admin.Execute(QStringLiteral("CREATE SCHEMA second"));
        // The search path sends the second pool's tables into their own schema, although both
        // pools are in one database.
        const QString secondInfo = conninfo + QStringLiteral(" options='-c search_path=second'");
        CDatabase other;
        other.CreateServer(secondInfo, 200);
        manager.BeginTrans();
        // Had the lock depended on the database alone, this would end with 3186 while the
        // manager's transaction is open.
        other.BeginTrans();
        other.CommitTrans();
        manager.CommitTrans();
    }

    // A file with a value no pool column can hold is refused whole: nothing reaches the server.
    void craftedFileWritesNothing_data() {
        // SQLite lets a column hold values beyond its declared type, so a file can contain these
        // although no server column could. A number out of range gives 6 and a value of the wrong
        // type gives 13.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("error");
        QTest::newRow("16-bit column beyond range") << "UPDATE Sheet SET Rank = 70000" << 6;
        // The value 5000000000 lies above 2147483647, the top of a 32-bit column.
        QTest::newRow("32-bit column beyond range")
            << "UPDATE Player SET PlayerId = 5000000000 WHERE PlayerId = 5" << 6;
        QTest::newRow("text where a number belongs") << "UPDATE Game SET HomeId = 'two'" << 13;
        QTest::newRow("a blob") << "UPDATE Player SET Email = x'00ff' WHERE PlayerId = 1" << 13;
    }
    void craftedFileWritesNothing() {
        QFETCH(QString, damage);
        QFETCH(int, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("GAV.MDB"));
        Schema::CreatePool(path, smallSeason());
        CDatabase file;
        file.Open(path);
        fillPool(file);
        // The damage is done after the pool is filled, so sound rows surround the bad value and
        // some of them may be copied before it is met.
        file.Execute(damage);
        PgConnection db;
        db.Open(freshDatabase(QStringLiteral("gavcrafted")));
        PgSchema::Install(db);
        QCOMPARE(errorOf([&] { PgSchema::CopyFromFile(file, db); }), error);
        // The failed copy has ended its own transaction, so the connection is free for further
        // work.
        QCOMPARE(db.TransactionDepth(), 0);
        // Every table is counted, because tables copied before the damaged one must be empty as
        // well. QueryDef is left out, since it holds the stored queries and not the players' data.
        for (const QString& table : PgSchema::Tables())
            if (table != QLatin1String("QueryDef"))
                QCOMPARE(countRows(db, table), 0);
    }
};

QTEST_GUILESS_MAIN(TestPgConnection)
#include "tst_pgconnection.moc"
