/*
 * Tests the storage layer of the pool: creating, opening and repairing it, stored queries, typed
 * reads, updatable results, nested transactions, batches and locks, on a file engine or a server
 * engine. Qt Test runs init before each test row, which builds a fresh pool from smallSeason and
 * opens it as m_db. The tests add rows through m_db with addPlayer and addSheet, and open a second
 * connection where they must see what was really committed or get in the way of the first.
 * m_server, null on the file engine, tells a test which engine runs, and tests that change the
 * file's bytes skip themselves on the server. Expected failures are caught as GavError and mostly
 * checked by number.
 */
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

#include "base/GavError.h"
#include "store/CDatabase.h"
#include "store/Schema.h"
#include "store/Season.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"
#include "support/SqliteFile.h"

namespace {

// Four teams in two divisions, week 1 with two games (ids 1 and 15), week 2 with none.
Season smallSeason() {
    Season s;
    s.teams = {{1, "Buffalo", "Bills", "BUF", 1, 1},
               {2, "Miami", "Dolphins", "MIA", 1, 1},
               {3, "Dallas", "Cowboys", "DAL", 4, 2},
               {4, "New York", "Giants", "NYG", 4, 2}};
    // Game 15 stands before game 1 on purpose of order: the GameListGet row expects game 1 first,
    // so insertion order alone can't satisfy it.
    s.games = {{1, 15, "1996-09-02 21:00", 3, 4}, {1, 1, "1996-09-01 13:00", 1, 2}};
    return s;
}

// Fifteen characters of code 255, used for both picks and ratings. Tests compare stored sheets
// with this exact text, so its length and code must stay the same wherever a sheet is written and
// checked.
QString blank() {
    return QString(15, QChar(0xFF));
}

// Stores one sheet with blank ratings. A null rank means that the Rank column must hold Null,
// which the tests rely on for sort order.
void addSheet(CDatabase& db, int player, int week, const QString& picks, QVariant rank) {
    Params params{Param::I32("p", player), Param::I16("w", week), Param::T("picks", picks),
                  Param::T("r", blank())};
    // A null QVariant turns into 0 through toInt, so it can't go through the Int16 parameter.
    // Leaving Rank out of the column list keeps it Null instead of storing a rank of 0.
    if (rank.isNull()) {
        db.Execute(QStringLiteral("INSERT INTO Sheet (PlayerId, WeekId, Picks, CRatings) "
                                  "VALUES (:p, :w, :picks, :r)"),
                   params);
        return;
    }
    params.push_back(Param::I16("rank", rank.toInt()));
    db.Execute(QStringLiteral("INSERT INTO Sheet (PlayerId, WeekId, Picks, CRatings, Rank) "
                              "VALUES (:p, :w, :picks, :r, :rank)"),
               params);
}

// Stores a player with the fixed last name Smith. The phone is passed as a QVariant so that a
// missing number can be told from a text.
void addPlayer(CDatabase& db, int id, const QString& first, bool quikPik, QVariant phone) {
    db.Execute(
        QStringLiteral("INSERT INTO Player (PlayerId, FirstName, LastName, QuikPik, PhoneExt) "
                       "VALUES (:id, :f, 'Smith', :q, :ph)"),
        {Param::I32("id", id), Param::T("f", first), Param::B("q", quikPik),
         Param::T("ph", phone.toString())});
    // The insert can only pass text for the phone, so a second statement sets the column to a real
    // Null. The NonPlayerGet rows depend on this: Nora's phone must read as Null, Quinn's as x12.
    if (phone.isNull())
        db.Execute(QStringLiteral("UPDATE Player SET PhoneExt = NULL WHERE PlayerId = :id"),
                   {Param::I32("id", id)});
}

}  // namespace

// Each slot named with _data fills the table of rows for the slot of the same name without it.
// QFAIL, QVERIFY and QCOMPARE by default return from the enclosing function instead of throwing,
// so a QFAIL inside a try block is not swallowed by the catch below it. Inside a lambda they leave
// only the lambda.
class TestStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set on the file engine only; init returns before filling it when the server engine runs, so
    // a test must look at m_server before it uses this path.
    QString m_path;
    std::unique_ptr<PoolFixture> m_server;  // the pool on the server engine
    // Declared after m_dir and m_server, so it is destroyed before the directory or the server
    // fixture it may be connected to.
    CDatabase m_db;

    // Opens another connection to the pool, as another copy of the program would.
    void openOther(CDatabase& db, int busyTimeoutMs) {
        if (m_server)
            m_server->openDatabase(db, busyTimeoutMs);
        else
            db.Open(m_path, busyTimeoutMs);
    }

  private Q_SLOTS:
    // Gives each test row a pool of its own, so no row sees what an earlier one wrote. The
    // connection is closed before the fixture behind it is dropped. Both engines end with the same
    // season and with m_db opened with a timeout of 200 ms, which keeps the tests that run into a
    // lock short.
    void init() {
        m_db.Close();
        m_server.reset();
        if (PoolFixture::ServerEngine()) {
            m_server = std::make_unique<PoolFixture>();
            Schema::InstallSeason(m_server->db(), smallSeason());
            Schema::InstallDefaultRules(m_server->db());
            m_server->openDatabase(m_db, 200);
            return;
        }
        m_path = m_dir.filePath(QStringLiteral("GAV.MDB"));
        // m_dir lives as long as the test object, so the file of the previous test is still at
        // this path and has to go before a new pool is created there.
        QFile::remove(m_path);
        Schema::CreatePool(m_path, smallSeason());
        m_db.Open(m_path, 200);
    }
    // Runs after a failed test too, so a connection or a transaction left open by an early return
    // doesn't reach into the next row. The order is that of init: connection first, then fixture.
    void cleanup() {
        m_db.Close();
        m_server.reset();
    }

    // The pool fixture's rows land where db() would put them: committed between the test's own
    // transactions, part of a transaction db() holds open (and gone with its rollback), and
    // refused as db() refuses them once another hand has moved a file over the pool's path (the
    // new file there gets nothing).
    void fixtureRowsFollowTheConnection_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("kept");
        QTest::newRow("between transactions") << QStringLiteral("idle") << 1;
        QTest::newRow("inside an open transaction") << QStringLiteral("transaction") << 0;
        QTest::newRow("the file replaced behind db()") << QStringLiteral("replaced") << 0;
    }
    void fixtureRowsFollowTheConnection() {
        // The row names where the insert happens, and kept is the number of teams that must remain
        // afterwards, seen both by the fixture and by a new connection.
        QFETCH(QString, where);
        QFETCH(int, kept);
        PoolFixture f;
        const QString count = QStringLiteral("select count(*) from Team");
        const auto addTeam = [&f] {
            f.addTeam(1, QStringLiteral("City"), QStringLiteral("Team"), QStringLiteral("CT"));
        };
        if (where == QLatin1String("replaced")) {
            if (f.server())
                QSKIP(PoolFixture::kFileEngineOnly);
            // Puts another file at the path while f.db() still has the old one open. The copy has
            // the same content, so only the identity of the file differs.
            const QString copy = f.path() + QStringLiteral(".copy");
            QVERIFY(QFile::copy(f.path(), copy));
            // The C function is used because QFile::rename refuses a target that exists, while
            // rename replaces it in one step on POSIX systems. The open connection then still
            // holds the old file and the path names the new one.
            QCOMPARE(::rename(QFile::encodeName(copy).constData(),
                              QFile::encodeName(f.path()).constData()),
                     0);
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, addTeam());
            // Reads the new file directly instead of through the fixture, whose connection belongs
            // to the replaced file. A count of 0 shows that the refused insert didn't land here.
            SqliteFile atPath(f.path(), SqliteFile::Mode::ReadOnly);
            QCOMPARE(atPath.Scalar(count).toInt(), kept);
            return;
        }
        {
            // Holds a transaction only in the second case. It is not committed, so leaving this
            // block rolls it back: the count is 1 inside the block and 0 after it. With no
            // transaction the insert commits by itself and the count stays 1.
            std::unique_ptr<CTransaction> t;
            if (where == QLatin1String("transaction"))
                t = std::make_unique<CTransaction>(f.db());
            addTeam();
            QCOMPARE(f.scalar(count).toInt(), 1);
        }
        QCOMPARE(f.scalar(count).toInt(), kept);
        // A new connection sees committed rows only, so this tells a stored team from one visible
        // merely to the fixture's own connection.
        CDatabase other;
        f.openDatabase(other);
        QCOMPARE(other.OpenRecordset(count).Int32(0), kept);
    }

    // A copy that holds the file while it commits makes an open wait and, past the busy timeout,
    // report the pool as locked: never as a foreign, damaged or unknown file.
    void openWhileAnotherCopyCommits() {
        if (m_server)
            QSKIP(PoolFixture::kFileEngineOnly);
        m_db.Close();
        // A plain SQLite handle plays the other copy, so the lock is taken without the help of the
        // class under test.
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(m_path.toUtf8().constData(), &other), SQLITE_OK);
        // EXCLUSIVE takes the lock at once instead of at the first write, so the open below
        // already meets it although nothing is written.
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        CDatabase db;
        try {
            db.Open(m_path, 50);
            QFAIL("opened while another copy held the file");
        } catch (const GavError& e) {
            QCOMPARE(e.number(), Err::RowLocked);
        }
        QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        // The same CDatabase object is used again, so a failed Open must leave it in a state from
        // which it can be opened.
        db.Open(m_path, 50);
        QVERIFY(db.IsOpen());
    }

    // Tries to create a pool where m_db has one open. The refusal must leave the new object closed
    // and the old content untouched, which the four teams read through m_db confirm.
    void createRefusesExistingFile() {
        CDatabase other;
        try {
            if (m_server)
                other.CreateServer(m_server->conninfo());
            else
                other.Create(m_path);
            QFAIL("an existing pool was overwritten");
        } catch (const GavError& e) {
            QCOMPARE(e.number(), Err::DatabaseExists);
        }
        QVERIFY(!other.IsOpen());
        if (!m_server)
            QVERIFY(CDatabase::IsPoolFile(m_path));
        QCOMPARE(m_db.OpenRecordset("select count(*) from Team").Int32(0), 4);
    }

    void namedQueries_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QVariantList>("params");  // pairs of name, value
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("firstRow");  // positions joined by '|', Null as "~"
        QTest::newRow("games in GameId order") << "GameListGet" << QVariantList{"pWeekId", 1} << 2
                                               << "1|1|1996-09-01 13:00|2|1|-999|0|0";
        QTest::newRow("week without games")
            << "GameListGet" << QVariantList{"pWeekId", 2} << 0 << "";
        QTest::newRow("status") << "WeekStatusGet" << QVariantList{"pWeekId", 1} << 1 << "1";
        QTest::newRow("no sheets: count 0")
            << "SheetCountGet" << QVariantList{"pWeekId", 2} << 1 << "0";
        // The first row is player 7, whose Rank is Null. Columns that addSheet doesn't fill come
        // back as Null, not as 0 or empty text.
        QTest::newRow("sheets in Rank order, Null first")
            << "SheetListGet" << QVariantList{"pWeekId", 1} << 3
            << "7|1|picks7|" + blank() + "|~|~|~|~|~|~|~|~";
        QTest::newRow("no sheets") << "SheetListGet" << QVariantList{"pWeekId", 2} << 0 << "";
        // There are 21 weeks although the season has games in week 1 only, so weeks don't depend
        // on games being there.
        QTest::newRow("weeks") << "WeekListGet" << QVariantList{} << 21 << "1|1|1|~|~|~|~";
        QTest::newRow("teams") << "TeamListGet" << QVariantList{} << 4 << "1|Buffalo|Bills|BUF|1|1";
        // Four rows come back although standings are stored for fewer teams: a team without any
        // still gets its row.
        QTest::newRow("standings sum, every team, zero sums")
            << "TeamStandingsSumListGet" << QVariantList{"pWeekId1", 1, "pWeekId2", 2} << 4
            << "1|10|3|1|0|0";
        // Only player 10's picks begin with code 2, the id asked for, so the count for game 1 is
        // 1. Player 11 begins with code 1 and player 7 with the letter p.
        QTest::newRow("picked count")
            << "TeamPickedCountGet" << QVariantList{"pWeekId", 1, "pTeamId", 2, "pGameId", 1} << 1
            << "1";
        // Players 7 and 10 have a sheet in week 1, which leaves 8 and 9. The flag then splits
        // these two: Nora here, Quinn in the next row, where true shows as -1.
        QTest::newRow("non players without quik pix")
            << "NonPlayerGet" << QVariantList{"pWeekId", 1, "pQuikPik", false} << 1
            << "9|Nora|Smith|0|~";
        QTest::newRow("non players with quik pix")
            << "NonPlayerGet" << QVariantList{"pWeekId", 1, "pQuikPik", true} << 1
            << "8|Quinn|Smith|-1|x12";
        // One row holding Null, not an empty result: a caller has to test the value, since Eof
        // doesn't tell that no week is finished.
        QTest::newRow("no finished week") << "LastFinishedWeekIdGet" << QVariantList{} << 1 << "~";
        // Player 7 has year sheets for weeks 5, 6 and 9. Asked for week 9, the query gives week 6
        // with its account of 12.5: the week itself doesn't count. Asked for week 5, as in the
        // next row, it finds nothing earlier.
        QTest::newRow("year sheet of latest earlier week")
            << "YearSheetListByPlayerGet" << QVariantList{"pWeekId", 9, "pPlayerId", 7} << 1
            << "7|6|~|1|12.5|~|~|~|2";
        QTest::newRow("no earlier year sheet")
            << "YearSheetListByPlayerGet" << QVariantList{"pWeekId", 5, "pPlayerId", 7} << 0 << "";
    }
    void namedQueries() {
        QFETCH(QString, query);
        QFETCH(QVariantList, params);
        QFETCH(int, rows);
        QFETCH(QString, firstRow);
        // Fixture: three sheets in week 1 (ranks 2, Null, 1), standings for team 1 in week 1 only.
        addPlayer(m_db, 7, "Pat", false, QVariant());
        addPlayer(m_db, 8, "Quinn", true, "x12");
        addPlayer(m_db, 9, "Nora", false, QVariant());
        addPlayer(m_db, 10, "Mo", false, QVariant());
        QString picks7 = QStringLiteral("picks7");
        // A pick is the team's id stored as a character code, and game 1 has the first place. The
        // sheets go in with ranks 2, Null and 1, so the sorted result can't come from insertion
        // order.
        addSheet(m_db, 10, 1, QString(QChar(2)) + blank().mid(1), 2);
        addSheet(m_db, 7, 1, picks7, QVariant());
        addSheet(m_db, 11, 1, QString(QChar(1)) + blank().mid(1), 1);
        m_db.Execute("INSERT INTO TeamStandings VALUES (1, 1, 10, 3, 1, 0, 0, 1)");
        // The 99 must stay out of the first row of the standings query, which expects 10; if it
        // were added in, the sum would be 109.
        m_db.Execute("INSERT INTO TeamStandings VALUES (3, 1, 99, 3, 1, 0, 0, 1)");
        m_db.Execute(
            "INSERT INTO YearSheet (PlayerId, WeekId, Rank, Account, WeeksPlayed) VALUES (7, 5, 3, "
            "1, 1)");
        m_db.Execute(
            "INSERT INTO YearSheet (PlayerId, WeekId, Rank, Account, WeeksPlayed) VALUES (7, 6, 1, "
            "12.5, 2)");
        m_db.Execute(
            "INSERT INTO YearSheet (PlayerId, WeekId, Rank, Account, WeeksPlayed) VALUES (7, 9, 1, "
            "99, 3)");

        CQueryDef q = m_db.QueryDefs(query);
        // Takes the list two entries at a time, name then value. An empty list sets nothing, and a
        // last name without a value would be passed over.
        for (int i = 0; i + 1 < params.size(); i += 2) {
            const QString name = params[i].toString();
            // The type of the stored value chooses the setter: toInt would accept a bool as well,
            // so the test for Bool has to come before the integer case.
            if (params[i + 1].typeId() == QMetaType::Bool)
                q.SetBool(name, params[i + 1].toBool());
            else
                q.SetInt32(name, params[i + 1].toInt());
        }
        CRecordset rs = q.OpenRecordset();
        // The count is checked straight after opening, before any move, so RecordCount must
        // already give the full number of rows.
        QCOMPARE(rs.RecordCount(), rows);
        if (rows == 0) {
            QVERIFY(rs.Eof());
            return;
        }
        // Null is written as a tilde because toString would make it look the same as an empty
        // text.
        QStringList got;
        for (int i = 0; i < rs.FieldCount(); ++i)
            got << (rs.IsNull(i) ? QStringLiteral("~") : rs.Value(i).toString());
        // For this query the order matters too. Column 7 is Rank, and after the Null of the first
        // row it must give 1, then 2.
        if (query == "SheetListGet") {
            QCOMPARE(got.join('|'), firstRow);
            rs.MoveNext();
            QCOMPARE(rs.Int16(7), qint16(1));
            rs.MoveNext();
            QCOMPARE(rs.Int16(7), qint16(2));
            return;
        }
        QCOMPARE(got.join('|'), firstRow);
    }

    void standingsSumOrderIsConferenceThenDivision() {
        // No standings are stored in this test, so the teams can't be ordered by their sums, and
        // teams without standings must still appear in the result.
        CRecordset rs = m_db.OpenRecordset("TeamStandingsSumListGet", dbOpenSnapshot,
                                           {Param::I16("pWeekId1", 1), Param::I16("pWeekId2", 21)});
        QList<int> ids;
        for (; !rs.Eof(); rs.MoveNext())
            ids << rs.Int16(0);
        QCOMPARE(ids, (QList<int>{1, 2, 3, 4}));
    }

    void nullAndRangeErrors_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("error");
        QTest::newRow("Null read without a test") << "WeekPot" << Err::InvalidNull;
        QTest::newRow("missing column") << "NoSuchColumn" << Err::ItemNotFound;
    }
    void nullAndRangeErrors() {
        QFETCH(QString, column);
        QFETCH(int, error);
        // WeekPot of a newly created week is Null, while NoSuchColumn isn't a column at all, and
        // the two must raise different errors.
        CRecordset rs = m_db.OpenRecordset("WeekGet", dbOpenSnapshot, {Param::I16("pWeekId", 1)});
        try {
            rs.Double(column);
            QFAIL("no error raised");
        } catch (const GavError& e) {
            QCOMPARE(e.number(), error);
        }
        // The failed read must leave the result usable on the same row, and IsNull is the way to
        // look at a Null without an error.
        QVERIFY(rs.IsNull("WeekPot"));
    }

    // A row read row by row gives every typed read the value or the error of a whole result.
    void typedReadsAgreeRowByRow() {
        // Twelve columns, each at an edge of some read: 70000 is too large for Int16, 5000000000
        // for Int32, and the others cover a fraction, texts with and without digits, Null, a blob
        // and the limits of Int16 and Int64. The checks at the end find columns by position, so a
        // new one belongs at the end.
        const QString sql = QStringLiteral(
            "select 7 as i, 70000 as big, 5000000000 as huge, 2.6 as r, 'abc' as t, '12' as tn, "
            "null as n, x'00' as b, -1 as yes, -32768 as low, 9223372036854775807 as top, "
            "'' as empty");
        const auto outcomes = [](const CRecordset& rs) {
            QStringList out;
            // The order of these seven reads fixes where each outcome stands in the list: column
            // times 7 plus the number of the read. Adding or moving one shifts the indexes used
            // below.
            const std::vector<std::function<QString(int)>> reads = {
                [&](int c) { return QString::number(rs.Int16(c)); },
                [&](int c) { return QString::number(rs.Int32(c)); },
                [&](int c) { return QString::number(rs.Double(c)); },
                [&](int c) { return QString::number(rs.Bool(c)); },
                [&](int c) { return rs.Text(c); },
                [&](int c) { return QString::number(rs.IsNull(c)); },
                [&](int c) { return rs.Value(c).toString(); },
            };
            for (int c = 0; c <= rs.FieldCount(); ++c)  // one past the last: a missing field
                for (const auto& read : reads) {
                    // An error becomes an entry like any value, so both lists keep the same length
                    // and an error in one must face the same error in the other. With 12 columns
                    // and the missing one the list has 13 times 7, or 91, entries.
                    try {
                        out << read(c);
                    } catch (const GavError& e) {
                        out << QStringLiteral("error %1").arg(e.number());
                    }
                }
            return out;
        };
        const QStringList whole = outcomes(m_db.OpenRecordset(sql));
        QStringList byRow;
        // The outcomes are taken inside the sink, while the row is current. The statement gives a
        // single row, so byRow is set once; had the sink not run, it would stay empty and the
        // comparison would fail.
        m_db.ForEachRow(sql, {}, [&](const CRecordset& rs) { byRow = outcomes(rs); });
        QCOMPARE(byRow, whole);
        QVERIFY(whole.contains(QStringLiteral("error 94")));  // Null
        QVERIFY(whole.contains(QStringLiteral("error 6")));   // overflow
        // Column 4 is t and read 4 is Text, so the entry is number 32. In the same way entry 63 is
        // Int16 of low and entry 76 is Value of top.
        QCOMPARE(whole.at(4 * 7 + 4), QStringLiteral("abc"));
        QCOMPARE(whole.at(9 * 7), QStringLiteral("-32768"));                    // the lowest Int16
        QCOMPARE(whole.at(10 * 7 + 6), QStringLiteral("9223372036854775807"));  // 19 digits
    }

    // Any text stored through a parameter reads back as it was, row by row and as a whole
    // result, on either engine.
    void textsReadBackAsStored_data() {
        QTest::addColumn<QString>("text");
        QString allCodes;
        // Starts at code 0, so the text has a zero character in front; a QString carries its
        // length and isn't cut there, and the stored text mustn't be either.
        for (int c = 0; c <= 255; ++c)
            allCodes += QChar(static_cast<char16_t>(c));
        QTest::newRow("empty") << QString("");
        QTest::newRow("name") << QStringLiteral("O'Brien");
        QTest::newRow("codes 0 to 255") << allCodes;
        QTest::newRow("blank picks") << blank();
        // A read that stopped at the first zero code would return an empty text here.
        QTest::newRow("code 0 first") << QString(QChar(0)) + blank();
        // 255 is the last code that fits one byte and 256 the first that doesn't, so the two stand
        // side by side at the edge.
        QTest::newRow("U+0100") << QStringLiteral("\u00ff\u0100");
        QTest::newRow("accented name") << QStringLiteral("Jos\u00e9 M\u00fcller");
        QTest::newRow("CJK") << QStringLiteral("\u4e00\u4e8c");
        // Both codes are Unicode noncharacters, which some converters replace or reject. The last
        // letter is a plain b, since the escape takes four digits only.
        QTest::newRow("U+FFFF and U+FFFE") << QStringLiteral("a\uffff\ufffeb");
        // This character lies beyond U+FFFF and takes two UTF-16 units in a QString, which must
        // come back as the same pair.
        QTest::newRow("emoji") << QStringLiteral("\U0001F3C8");
    }
    void textsReadBackAsStored() {
        QFETCH(QString, text);
        addPlayer(m_db, 9, text, false, QVariant());
        const QString sql = QStringLiteral("select FirstName from Player where PlayerId = 9");
        QStringList byRow;
        m_db.ForEachRow(sql, {}, [&](const CRecordset& rs) { byRow << rs.Text(0); });
        CRecordset whole = m_db.OpenRecordset(sql);
        // Comparing with a list of one entry also checks that the sink ran exactly once.
        QCOMPARE(byRow, QStringList{text});
        QCOMPARE(whole.Text(0), text);
        QCOMPARE(whole.Value(0).toString(), text);
    }

    void parameterOverflowAndUnknownNames() {
        CQueryDef q = m_db.QueryDefs("WeekStatusGet");
        // 40000 is above the Int16 limit of 32767. The setter itself must raise the error; the
        // query isn't opened here.
        QVERIFY_THROWS_EXCEPTION(GavError, q.SetInt16("pWeekId", 40000));
        QVERIFY_THROWS_EXCEPTION(GavError, q.SetInt16("pNope", 1));
        QVERIFY_THROWS_EXCEPTION(GavError, m_db.QueryDefs("NoSuchQueryGet"));
        // A missing parameter value is an error, not a silent Null.
        QVERIFY_THROWS_EXCEPTION(GavError, m_db.QueryDefs("WeekStatusGet").OpenRecordset());
    }

    void updatableResultsLandInTheirTable() {
        // Player 5 has no sheet yet, so the result is empty. It still knows its table, and AddNew
        // works on it without a current row.
        CRecordset rs = m_db.OpenRecordset("SheetSaveGet", dbOpenDynaset,
                                           {Param::I16("pWeekId", 1), Param::I32("pPlayerId", 5)});
        QVERIFY(rs.Eof());
        m_db.BeginTrans();
        rs.AddNew();
        rs.SetValue("PlayerId", 5);
        rs.SetValue("WeekId", 1);
        rs.SetValue("Picks", blank());
        rs.SetValue("CRatings", blank());
        rs.SetBool("TouchedBase", true);
        rs.Update();
        m_db.CommitTrans();

        CRecordset back = m_db.OpenRecordset(
            "SheetGet", dbOpenSnapshot, {Param::I16("pWeekId", 1), Param::I32("pPlayerId", 5)});
        QCOMPARE(back.RecordCount(), 1);
        QCOMPARE(back.Text(2), blank());
        // Checks the code itself, so a conversion that changed both sides of the comparison above
        // in the same way would still be noticed.
        QCOMPARE(back.Text(2).at(0).unicode(), ushort(255));
        QVERIFY(back.Bool(4));
        QCOMPARE(back.Value(4).toInt(), -1);  // Yes/No columns hold -1 for true

        // Opened again because the sheet exists now. This one result then serves for an edit and a
        // delete in two separate transactions, so it must keep its hold on the row after the first
        // commit.
        CRecordset edit = m_db.OpenRecordset(
            "SheetSaveGet", dbOpenDynaset, {Param::I16("pWeekId", 1), Param::I32("pPlayerId", 5)});
        m_db.BeginTrans();
        edit.Edit();
        edit.SetValue("Rank", 4);
        edit.Update();
        m_db.CommitTrans();
        QCOMPARE(m_db.OpenRecordset("SheetGet", dbOpenSnapshot,
                                    {Param::I16("pWeekId", 1), Param::I32("pPlayerId", 5)})
                     .Int16(7),
                 qint16(4));

        m_db.BeginTrans();
        edit.Delete();
        m_db.CommitTrans();
        QVERIFY(m_db.OpenRecordset("SheetGet", dbOpenSnapshot,
                                   {Param::I16("pWeekId", 1), Param::I32("pPlayerId", 5)})
                    .Eof());
        QVERIFY_THROWS_EXCEPTION(GavError, edit.Value(0));  // the row is gone
    }

    // A write through an updatable result that finds its row gone (another copy deleted it)
    // stored nothing, and says so: never a success.
    void writesThatTouchNoRowFail_data() {
        QTest::addColumn<QString>("write");
        QTest::newRow("edit") << "edit";
        QTest::newRow("delete") << "delete";
    }
    void writesThatTouchNoRowFail() {
        QFETCH(QString, write);
        // The row has to be read before the other connection deletes it; opened later, the result
        // would be empty and there would be nothing to edit or delete.
        CRecordset week = m_db.OpenRecordset("WeekGet", dbOpenDynaset, {Param::I16("pWeekId", 1)});
        QCOMPARE(week.RecordCount(), 1);
        CDatabase other;
        openOther(other, 200);
        // Runs before m_db begins its transaction, which would otherwise hold the write lock and
        // block this delete.
        other.Execute(QStringLiteral("DELETE FROM Week WHERE WeekId = 1"));
        m_db.BeginTrans();
        try {
            if (write == QLatin1String("edit")) {
                week.Edit();
                week.SetValue("WeekStatus", 2);
                week.Update();
            } else {
                week.Delete();
            }
            QFAIL("a write that touched no row reported success");
        } catch (const GavError& e) {
            QCOMPARE(e.number(), Err::RowDeleted);
            // The message must name the table, so that a user can tell which write was lost.
            QVERIFY2(e.description().contains(QLatin1String("Week")), qPrintable(e.description()));
        }
        // The failed write doesn't end the transaction, so the test has to do it before it looks
        // again through m_db.
        m_db.Rollback();
        QVERIFY(m_db.OpenRecordset("WeekGet", dbOpenSnapshot, {Param::I16("pWeekId", 1)}).Eof());
    }

    void snapshotsAreReadOnly() {
        // Opened without a type, the result refuses Edit. Asking for this query as a dynaset fails
        // at the open already, unlike WeekGet or SheetSaveGet, which other tests open that way.
        CRecordset rs = m_db.OpenRecordset("WeekListGet");
        QVERIFY_THROWS_EXCEPTION(GavError, rs.Edit());
        QVERIFY_THROWS_EXCEPTION(GavError, m_db.OpenRecordset("WeekListGet", dbOpenDynaset));
    }

    // A long result read row by row: the same rows in the same order, one at a time, and a read
    // ended by its sink leaves no lock behind.
    void rowByRowReads() {
        // Rank of players 1 to 5 in turn. Sorted with Null first they give 4, then 2 and 5 with
        // rank 1, then 3 and 1; the tie keeps the lower player first.
        const QList<QVariant> ranks = {3, 1, 2, QVariant(), 1};
        for (int p = 1; p <= ranks.size(); ++p)
            addSheet(m_db, p, 1, blank(), ranks[p - 1]);
        QList<int> whole;
        CRecordset rs =
            m_db.OpenRecordset("SheetListGet", dbOpenSnapshot, {Param::I16("pWeekId", 1)});
        for (; !rs.Eof(); rs.MoveNext())
            whole << rs.Int32(0);
        QList<int> byRow;
        m_db.ForEachRow("SheetListGet", {Param::I16("pWeekId", 1)}, [&](const CRecordset& row) {
            // The sink sees a result of one row, whatever the length of the whole, so it can't
            // learn the total from RecordCount.
            QCOMPARE(row.RecordCount(), 1);
            QCOMPARE(row.IsNull(7), byRow.isEmpty());  // the Null rank comes first
            byRow << row.Int32(0);
        });
        QCOMPARE(byRow, (QList<int>{4, 2, 5, 3, 1}));
        QCOMPARE(byRow, whole);

        int seen = 0;
        // An error thrown by the sink passes through ForEachRow and ends the read. Of the five
        // sheets only two are visited.
        QVERIFY_THROWS_EXCEPTION(
            GavError, m_db.ForEachRow("select PlayerId from Sheet", {}, [&](const CRecordset&) {
                if (++seen == 2)
                    throw GavError(Err::InvalidCall);
            }));
        QCOMPARE(seen, 2);
        CDatabase other;
        openOther(other, 200);
        other.BeginTrans();
        // If the broken-off read still held its lock, this write or its commit would fail with an
        // error after the 200 ms timeout.
        other.Execute("UPDATE Week SET WeekStatus = 2 WHERE WeekId = 1");
        other.CommitTrans();  // no read lock of ours left in the way

        // An unknown parameter name must be refused before the sink is called for the first row.
        QVERIFY_THROWS_EXCEPTION(
            GavError, m_db.ForEachRow("SheetListGet", {Param::I16("pNoSuch", 1)},
                                      [](const CRecordset&) { QFAIL("no row expected"); }));
    }

    void literalStatementsBindTheirId() {
        addPlayer(m_db, 7, "Pat", false, QVariant());
        // Uses plain SQL instead of a stored query's name; OpenRecordset takes both, and a simple
        // select on one table can be updated as well.
        CRecordset rs = m_db.OpenRecordset("select * from Player where PlayerId = :pPlayerId",
                                           dbOpenDynaset, {Param::I32("pPlayerId", 7)});
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.FieldName(0), QStringLiteral("PlayerId"));  // the row id stays hidden
        m_db.BeginTrans();
        rs.Edit();
        // Quotes and a semicolon would break a statement put together as text. The value must be
        // stored exactly as given, which the read below compares.
        rs.SetValue("FirstName", "Pat'rick \"P\"; DROP TABLE Player");
        rs.Update();
        m_db.CommitTrans();
        QCOMPARE(m_db.OpenRecordset("select FirstName from Player where PlayerId = :id",
                                    dbOpenSnapshot, {Param::I32("id", 7)})
                     .Text(0),
                 QStringLiteral("Pat'rick \"P\"; DROP TABLE Player"));
        // Execute returns the number of rows it touched. One player is deleted here; the statement
        // after it finds no sheet and returns 0 without an error.
        QCOMPARE(m_db.Execute("delete from Player where PlayerId = :pPlayerId",
                              {Param::I32("pPlayerId", 7)}),
                 1);
        QCOMPARE(m_db.Execute("delete from Sheet where PlayerId = :pPlayerId",
                              {Param::I32("pPlayerId", 7)}),
                 0);
    }

    void nestedTransactionsRollBackOnlyTheirPart() {
        // The outer transaction sets week 1 to 2. The first inner one sets week 2 to 3 and is
        // rolled back, the second sets week 3 to 4 and is committed, then the outer one commits.
        // This leaves 2, 1 and 4, where the 1 is the status week 2 was created with.
        m_db.BeginTrans();
        m_db.Execute("UPDATE Week SET WeekStatus = 2 WHERE WeekId = 1");
        m_db.BeginTrans();
        m_db.Execute("UPDATE Week SET WeekStatus = 3 WHERE WeekId = 2");
        QCOMPARE(m_db.TransactionDepth(), 2);
        m_db.Rollback();
        m_db.BeginTrans();
        m_db.Execute("UPDATE Week SET WeekStatus = 4 WHERE WeekId = 3");
        m_db.CommitTrans();
        m_db.CommitTrans();
        QCOMPARE(m_db.TransactionDepth(), 0);
        CRecordset rs =
            m_db.OpenRecordset("select WeekStatus from Week where WeekId <= 3 order by WeekId");
        QList<int> got;
        for (; !rs.Eof(); rs.MoveNext())
            got << rs.Int16(0);
        QCOMPARE(got, (QList<int>{2, 1, 4}));

        // With no outer transaction the rollback takes everything back, to the 2 committed above
        // and not to the 1 the week started with.
        m_db.BeginTrans();
        m_db.Execute("UPDATE Week SET WeekStatus = 5 WHERE WeekId = 1");
        m_db.Rollback();
        QCOMPARE(m_db.OpenRecordset("WeekStatusGet", dbOpenSnapshot, {Param::I16("pWeekId", 1)})
                     .Int16(0),
                 qint16(2));
    }

    // A batch gives one count per run, in order, on either engine; a failed run (a duplicate
    // key) anywhere in it, even past the first few hundred runs, leaves nothing of the batch,
    // raises 3022, and a transaction around it goes on as before the call.
    void batchedWrites_data() {
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<int>("runs");
        QTest::addColumn<int>("failing");  // -1: none; else the run that repeats a stored name
        // Each of the four cases runs with and without a transaction around it, since a failed
        // batch must undo its own runs in both, but may touch nothing else of the transaction.
        for (const bool inTransaction : {true, false}) {
            const char* where = inTransaction ? "in a transaction" : "on its own";
            QTest::addRow("small, %s", where) << inTransaction << 5 << -1;
            QTest::addRow("large, %s", where) << inTransaction << 1203 << -1;
            QTest::addRow("middle run fails, %s", where) << inTransaction << 5 << 2;
            QTest::addRow("late run of a large batch fails, %s", where)
                << inTransaction << 1203 << 1100;
        }
    }
    void batchedWrites() {
        QFETCH(bool, inTransaction);
        QFETCH(int, runs);
        QFETCH(int, failing);
        // This stored name is the key that the failing run repeats, and its value later shows
        // whether the surrounding transaction survived.
        m_db.SetSetting(QStringLiteral("kept"), QStringLiteral("before"));
        // Padding to five digits makes the text order equal to the number order, which the
        // comparison with pFrom below needs: batch00010 sorts after batch00009, while batch10
        // would sort before batch9.
        const auto name = [](int i) { return QStringLiteral("batch%1").arg(i, 5, 10, QChar('0')); };
        std::vector<Params> rows;
        for (int i = 0; i < runs; ++i)
            rows.push_back({Param::T("pName", i == failing ? QStringLiteral("kept") : name(i)),
                            Param::T("pValue", QString::number(i))});
        const QString insert =
            QStringLiteral("INSERT INTO PoolSetting (Name, Value) VALUES (:pName, :pValue)");
        if (inTransaction) {
            m_db.BeginTrans();
            // Work done before the batch in the same transaction. It must still be there after a
            // failed batch, so undoing the batch can't mean rolling back the whole transaction.
            m_db.Execute(
                QStringLiteral("UPDATE PoolSetting SET Value = 'during' WHERE Name = "
                               "'kept'"));
        }
        if (failing < 0) {
            QCOMPARE(m_db.ExecuteMany(insert, rows),
                     std::vector<int>(static_cast<size_t>(runs), 1));
            // With 1203 runs the first set starts at batch01201 and touches two rows, the second
            // sorts after all the names and touches none, and the third touches all 1203. Rows
            // that already hold x count again, since the count is of rows matched, not of values
            // changed.
            QCOMPARE(
                m_db.ExecuteMany(
                    QStringLiteral("UPDATE PoolSetting SET Value = 'x' WHERE Name LIKE 'batch%' "
                                   "AND Name >= :pFrom"),
                    {{Param::T("pFrom", name(runs - 2))},
                     {Param::T("pFrom", QStringLiteral("zzz"))},
                     {Param::T("pFrom", name(0))}}),
                (std::vector<int>{2, 0, runs}));
        } else {
            try {
                m_db.ExecuteMany(insert, rows);
                QFAIL("the batch with a duplicate name was stored");
            } catch (const GavError& e) {
                QCOMPARE(e.number(), 3022);
            }
        }
        // ExecuteMany must leave the depth as it found it, after success and failure alike: a
        // nested level it opened and forgot would show here.
        QCOMPARE(m_db.TransactionDepth(), inTransaction ? 1 : 0);
        if (inTransaction) {
            // Shows that the transaction still takes statements after a failed batch and isn't
            // merely still open.
            m_db.Execute(
                QStringLiteral("INSERT INTO PoolSetting (Name, Value) VALUES "
                               "('after', 'y')"));
            m_db.CommitTrans();
        }
        // Reads through a new connection, so only committed rows count: all the runs or none of
        // them, never a part.
        CDatabase other;
        openOther(other, 200);
        QCOMPARE(other.OpenRecordset("select count(*) from PoolSetting where Name like 'batch%'")
                     .Int32(0),
                 failing < 0 ? runs : 0);
        QCOMPARE(other.Setting(QStringLiteral("kept")),
                 inTransaction ? QStringLiteral("during") : QStringLiteral("before"));
        QCOMPARE(other.Setting(QStringLiteral("after")),
                 inTransaction ? QStringLiteral("y") : QString());
        // An empty batch is no error and gives an empty list of counts.
        QCOMPARE(m_db.ExecuteMany(insert, {}), std::vector<int>());
    }

    // Every parameter set is checked before anything runs: the range error of the last run is
    // raised, not the duplicate key of the first, and nothing is written.
    void batchRangeErrorsComeFirst() {
        m_db.SetSetting(QStringLiteral("kept"), QStringLiteral("before"));
        const QString insert = QStringLiteral(
            "INSERT INTO Player (PlayerId, FirstName, LastName, QuikPik) VALUES (:pId, :pName, "
            "'Smith', :pQuik)");
        // The first two sets share id 1, which would be a duplicate key, and the last has 40000
        // where an Int16 goes up to 32767. Error 6 instead of 3022 proves that the ranges are
        // checked before the first insert runs.
        const std::vector<Params> rows{
            {Param::I32("pId", 1), Param::T("pName", "Ann"), Param::I16("pQuik", 0)},
            {Param::I32("pId", 1), Param::T("pName", "Bob"), Param::I16("pQuik", 0)},
            {Param::I32("pId", 2), Param::T("pName", "Cy"), Param::I16("pQuik", 40000)}};
        for (const bool inTransaction : {false, true}) {
            if (inTransaction)
                m_db.BeginTrans();
            try {
                m_db.ExecuteMany(insert, rows);
                QFAIL("an out-of-range value was stored");
            } catch (const GavError& e) {
                QCOMPARE(e.number(), 6);
            }
            // Commits instead of rolling back, so a row written before the error would be kept and
            // show up in the count below.
            if (inTransaction)
                m_db.CommitTrans();
            QCOMPARE(m_db.OpenRecordset("select count(*) from Player").Int32(0), 0);
        }
    }

    void secondProcessHoldingTheLockGives3186() {
        QProcess holder;
        holder.start(QStringLiteral(GAV_HELPER_PATH),
                     QStringList{"hold-lock"}
                         << (m_server ? m_server->processArguments() : QStringList{m_path})
                         << "3000");
        // Waits for the helper to report the lock before trying to take it; without this m_db
        // could be first and the test would fail by chance.
        QVERIFY(holder.waitForReadyRead(10000));
        QVERIFY(holder.readAll().contains("locked"));
        try {
            // The error has to come from the constructor: a transaction takes the write lock when
            // it begins, not at its first write.
            CTransaction t(m_db);
            QFAIL("the write lock of the other process was not seen");
        } catch (const GavError& e) {
            QCOMPARE(e.number(), Err::RowLocked);
        }
        // The failed begin must not count as an open level, or the next transaction would be taken
        // for a nested one and its commit would store nothing by itself.
        QCOMPARE(m_db.TransactionDepth(), 0);
        QVERIFY(holder.waitForFinished(10000));
        CTransaction t(m_db);  // free again
        t.Commit();
    }

    void damagedPageIsReportedAndRepaired() {
        if (m_server)
            QSKIP(PoolFixture::kFileEngineOnly);
        // Enough sheets for many table pages; then overwrite one page in the middle of the table.
        m_db.BeginTrans();
        // Rank is set to the player's id in each sheet, which gives the check after the repair a
        // relation that a wrongly rebuilt row would break.
        for (int p = 1; p <= 2000; ++p)
            addSheet(m_db, p, 1, blank(), p);
        m_db.CommitTrans();
        // dbstat is SQLite's virtual table with one row per page. Leaf pages are the ones that
        // hold the rows of a table.
        CRecordset pages = m_db.OpenRecordset(
            "select pageno from dbstat where name = 'Sheet' and pagetype = 'leaf' order by pageno");
        QVERIFY(pages.RecordCount() > 10);
        pages.AbsolutePosition();
        for (int i = 0; i < pages.RecordCount() / 2; ++i)
            pages.MoveNext();
        const qint64 page = pages.Value(0).toLongLong();
        // The number of cells on the chosen leaf is the number of rows stored there, which is the
        // most the repair may lose.
        CRecordset cells = m_db.OpenRecordset(
            QStringLiteral("select ncell from dbstat where name = 'Sheet' and pageno = %1")
                .arg(page));
        const int lostRows = cells.Int32(0);
        // Closed before the file is changed from outside, so the connection neither hides the
        // damage behind its cache nor writes over it.
        m_db.Close();
        {
            QFile f(m_path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // SQLite numbers pages from 1, and this pool's pages have 4096 bytes. For page 10 the
            // offset is 9 times 4096 plus 8, or 36872. The 8 bytes are the header of a leaf page,
            // which stays intact; what gets overwritten is the list of cell positions behind it.
            f.seek((page - 1) * 4096 + 8);
            f.write(QByteArray(200, '\x5a'));
        }
        try {
            m_db.Open(m_path);
            QFAIL("a damaged file opened");
        } catch (const GavError& e) {
            QCOMPARE(e.number(), Err::Damaged);
        }
        // Another copy repairing at the same time has its own file, which this repair leaves
        // alone; this one leaves none behind.
        const QString otherRepair = m_path + QStringLiteral(".repairing");
        {
            QFile other(otherRepair);
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write("another copy's repair");
        }
        // Repair needs the pool closed and returns the path of a file it leaves behind, which must
        // exist afterwards.
        const QString kept = CDatabase::Repair(m_path);
        QVERIFY(QFile::exists(kept));
        {
            QFile other(otherRepair);
            QVERIFY(other.open(QIODevice::ReadOnly));
            QCOMPARE(other.readAll(), QByteArray("another copy's repair"));
        }
        // Removed before the listing, whose pattern matches this name too; what the listing then
        // finds could only be left by the repair itself.
        QFile::remove(otherRepair);
        QCOMPARE(QDir(m_dir.path())
                     .entryList({QStringLiteral("GAV.MDB.repairing*")}, QDir::Files)
                     .size(),
                 0);
        m_db.Open(m_path);
        QCOMPARE(m_db.IntegrityCheck(), QStringLiteral("ok"));
        // Every row of the undamaged pages is kept, and nothing but genuine rows comes back.
        const int kept_rows = m_db.OpenRecordset("select count(*) from Sheet").Int32(0);
        // If the page held 40 rows, 1960 to 1999 sheets may remain. The upper limit is strict,
        // because a full 2000 would mean that the page was never damaged.
        QVERIFY2(kept_rows >= 2000 - lostRows && kept_rows < 2000,
                 qPrintable(QString::number(kept_rows)));
        // Counts only sheets that look exactly as they were written. Equal to the total, it shows
        // that no row was made up from the overwritten bytes.
        QCOMPARE(
            m_db.OpenRecordset("select count(*) from Sheet where PlayerId = Rank and WeekId = 1 "
                               "and Picks = :b and PlayerId between 1 and 2000",
                               dbOpenSnapshot, {Param::T("b", blank())})
                .Int32(0),
            kept_rows);
        QCOMPARE(m_db.OpenRecordset("TeamListGet").RecordCount(), 4);
        QCOMPARE(m_db.OpenRecordset("WeekListGet").RecordCount(), 21);
        QVERIFY(!m_db.QueryDefs("SheetListGet").Name().isEmpty());
    }

    // With the page of the table definitions damaged no b-tree can be found; the rows still come
    // back from the table leaf pages, each into the table whose columns it fits.
    void damagedSchemaPageKeepsEveryRow() {
        if (m_server)
            QSKIP(PoolFixture::kFileEngineOnly);
        m_db.BeginTrans();
        for (int p = 1; p <= 500; ++p)
            addSheet(m_db, p, 1, blank(), p);
        m_db.CommitTrans();
        m_db.Close();
        {
            QFile f(m_path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // The file header of SQLite takes the first 100 bytes and is left as it is, so the
            // file can still be recognised. The bytes behind it on page 1 belong to the table that
            // lists all other tables.
            f.seek(100);
            f.write(QByteArray(400, '\x5a'));
        }
        QVERIFY_THROWS_EXCEPTION(GavError, m_db.Open(m_path));
        CDatabase::Repair(m_path);
        m_db.Open(m_path);
        // All 500 must return, unlike in the test above, because no page with sheets was touched.
        // The counts after it check that teams, weeks, games and rules went back to their own
        // tables.
        QCOMPARE(m_db.OpenRecordset("select count(*) from Sheet where PlayerId = Rank").Int32(0),
                 500);
        QCOMPARE(m_db.OpenRecordset("TeamListGet").RecordCount(), 4);
        QCOMPARE(m_db.OpenRecordset("WeekListGet").RecordCount(), 21);
        QCOMPARE(m_db.OpenRecordset("GameListGet", dbOpenSnapshot, {Param::I16("pWeekId", 1)})
                     .RecordCount(),
                 2);
        QCOMPARE(m_db.OpenRecordset("select count(*) from Rules").Int32(0), 1);
    }

    void foreignFilesAreRefusedAndLeftAlone_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("sqlite");
        QTest::newRow("text file") << QByteArray("just some text\r\n") << false;
        // The content stays empty in this row because the test builds the file with SQLite itself.
        QTest::newRow("foreign SQLite file") << QByteArray() << true;
    }
    void foreignFilesAreRefusedAndLeftAlone() {
        if (m_server)
            QSKIP(PoolFixture::kFileEngineOnly);
        QFETCH(QByteArray, content);
        QFETCH(bool, sqlite);
        const QString path = m_dir.filePath("foreign.db");
        // Both rows use the same path in the shared directory, and init clears only the pool's own
        // file.
        QFile::remove(path);
        if (sqlite) {
            QProcess p;
            SqliteFile raw(path);
            QVERIFY(raw.IsOpen());
            // Makes a valid SQLite file without anything of a pool in it, so the refusal can't
            // rest on the file format alone. The handle closes at the end of the block, before the
            // bytes are read.
            raw.Exec("CREATE TABLE t (x)");
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The whole content is kept, to be compared after both the open and the repair were
        // refused.
        const QByteArray before = f.readAll();
        f.close();
        QVERIFY(!CDatabase::IsPoolFile(path));
        CDatabase db;
        try {
            db.Open(path);
            QFAIL("a foreign file opened as a pool");
        } catch (const GavError& e) {
            QCOMPARE(e.number(), Err::NotPoolDatabase);
        }
        try {
            CDatabase::Repair(path);
            QFAIL("a foreign file was repaired");
        } catch (const GavError& e) {
            QCOMPARE(e.number(), Err::NotPoolDatabase);
        }
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // Only the file itself may match the pattern: neither the refused open nor the refused
        // repair may leave a journal or a copy beside it.
        QCOMPARE(QDir(m_dir.path()).entryList({"foreign.db*"}).size(), 1);
    }

    // The default is returned only while the setting isn't stored. A second SetSetting of the same
    // name replaces the first value instead of failing on the duplicate, and the apostrophe must
    // survive.
    void poolSettings() {
        QCOMPARE(m_db.Setting("MasterPassword", "none"), QStringLiteral("none"));
        m_db.SetSetting("MasterPassword", "hash'1");
        m_db.SetSetting("MasterPassword", "hash'2");
        QCOMPARE(m_db.Setting("MasterPassword"), QStringLiteral("hash'2"));
    }
};

// Builds a main with a QCoreApplication, so the tests run without a display. The moc file is
// included below because a class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
