/*
 * Drives the gavctl command line end to end: a test prepares a pool in a temporary folder,
 * launches the program with chosen arguments and environment, and judges exit status, stdout,
 * stderr, JSON, written files and stored rows. Most tests begin with makePool, which sets m_dir,
 * m_pool and m_members; save, week and show then go through gav, which adds the pool options and
 * the login. The expected statuses are 0 for success, 1 for a usage error and 2 for a refusal or
 * failure. Many refusals are backed by equal digests of the pool before and after. The tests run
 * on pool files or on a database server, as CliPools decides, and a test made for one engine skips
 * itself on the other.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <memory>

#include "cli/CliPools.h"
#include "store/PgSchema.h"
#include "support/GavctlRun.h"

namespace {

// GAV_TEST_DATA is a string literal supplied by the build, joined to "/cli/" at compile time. The
// folder is mostly read, but lastWeekBelowTheMinimum also writes an .actual file into it when a
// report differs.
const QString kData = QStringLiteral(GAV_TEST_DATA "/cli/");

// A player of the test pools: his id and his password.
struct Member {
    // Player ids in a pool start at 1, so the default 0 stands for nobody. Looking up an unknown
    // name in m_members gives such an empty Member instead of an error.
    qint32 id = 0;
    // Kept as it is typed. It reaches gavctl in an environment variable, never as an argument.
    QString password;
};

// Compares amounts to within half a cent, because they come back as doubles after divisions and
// percentages. An average of 10.0 / 3 matches a stored 3.33, since the two differ by only about
// 0.0033, while amounts a whole cent apart do not match.
bool SameMoney(double a, double b) {
    return std::abs(a - b) < 0.005;
}

// Turns a JSON array of codes into a list that QCOMPARE can print and compare as a whole. A value
// that is no array gives an empty list, so a missing field fails against any expected 15 cells.
QList<int> Codes(const QJsonValue& v) {
    QList<int> codes;
    for (const QJsonValue& c : v.toArray())
        codes << c.toInt();
    return codes;
}

// 15 codes: the given ones for games 1, 2 and 15, 255 elsewhere.
QList<int> Cells(int g1, int g2, int g15) {
    // A game's code sits at index GameId - 1, and 255 fills the places without one. The small
    // season uses GameIds 1, 2 and 15 in its weeks of three games, hence indexes 0, 1 and 14:
    // Cells(2, 4, 5) is team 2 in game 1, team 4 in game 2 and team 5 in game 15.
    QList<int> c(15, 255);
    c[0] = g1;
    c[1] = g2;
    c[14] = g15;
    return c;
}

}  // namespace

// Runs the real gavctl on pools in a temporary folder, with its own settings folder.
class TestGavctl : public QObject {
    Q_OBJECT

    CliPools m_pools;
    // Owns the folder with the pool, the settings and the reports. Assigning a new one deletes the
    // previous folder with all its contents. It must be set before any run, because
    // baseEnvironment and file ask it for paths without a null check.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_pool;                    // the folder that names the pool (a database in server mode)
    // Filled by makePool and by tests that add players of their own. Reading with operator[] adds
    // an empty entry for an unknown name, and newSeason logs in with every key found here, so only
    // use names that were added before.
    QHash<QString, Member> m_members;  // "ann", "bob", "cat", "dan"
    // Lets all rows of refusals share one prepared pool. makePool clears it, because the new
    // temporary folder takes the prepared pool away.
    bool m_refusalsReady = false;      // the pool of the refusals is made

    QString poolFile() const { return m_pool + QStringLiteral("/GAV.MDB"); }
    QString file(const QString& name) const { return m_dir->filePath(name); }

    // gavctl --pool <pool> [--as <who>] args; the password of `who` in GAV_PASSWORD ("wrong":
    // player 1 with a wrong password), newPassword in GAV_NEW_PASSWORD.
    // The environment of every run: settings (gav.ini) and the default pool folder of its own,
    // no pool folder and no passwords given.
    QProcessEnvironment baseEnvironment() const {
        // Starts from the real environment, so that the program still finds what it needs to run,
        // and then replaces only what could lead it to someone's own settings or pool.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Settings and default data go below m_dir and so vanish with it. A remembered login or a
        // gav.ini of one test cannot reach a test that makes a new folder.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir->filePath(QStringLiteral("data")));
        // Variables of the developer's shell would change results: a pool folder would alter the
        // choice of the pool, and a password would log in runs that are meant to have none. Tests
        // that need them insert them again.
        env.remove(QStringLiteral("GAV_POOL_DIR"));
        env.remove(QStringLiteral("GAV_PASSWORD"));
        env.remove(QStringLiteral("GAV_NEW_PASSWORD"));
        return env;
    }

    // gavctl with exactly these arguments and that environment.
    static Run launch(const QStringList& all, const QProcessEnvironment& env) {
        return LaunchGavctl(all, env);
    }

    // Runs gavctl on the test pool, or on `pool` when one is given. The pool options come first,
    // then --as with the id of `who`, then the command itself. Passwords travel in GAV_PASSWORD
    // and GAV_NEW_PASSWORD. An empty `who` means nobody is logged in, and "wrong" is player 1 with
    // a password that does not fit.
    Run gav(const QStringList& args, const QString& who = {}, const QString& newPassword = {},
            const QString& pool = {}) {
        QProcessEnvironment env = baseEnvironment();
        // Options gets the folder and turns it into the global options of the engine in use, so
        // callers need not know whether the pool is a file or a database.
        QStringList all = m_pools.Options(pool.isEmpty() ? m_pool : pool);
        // Kept apart from m_members, so that a refusal row can ask for a failed login by name
        // alone. It takes the id of player 1, who exists after makePool, so the refusal is about
        // the password and not about the player.
        if (who == QLatin1String("wrong")) {
            all << QStringLiteral("--as") << QStringLiteral("1");
            env.insert(QStringLiteral("GAV_PASSWORD"), QStringLiteral("not-it"));
        } else if (!who.isEmpty()) {
            const Member m = m_members.value(who);
            all << QStringLiteral("--as") << QString::number(m.id);
            env.insert(QStringLiteral("GAV_PASSWORD"), m.password);
        }
        // Without it the variable stays unset, and a command that needs a new password has none to
        // take: firstPlayer relies on this to see the program refuse.
        if (!newPassword.isEmpty())
            env.insert(QStringLiteral("GAV_NEW_PASSWORD"), newPassword);
        return launch(all + args, env);
    }

    // The first column of the first row of a query on the pool.
    QVariant scalar(const QString& sql, const QVariantList& values = {}) {
        return m_pools.Scalar(m_pool, sql, values);
    }

    // Everything the pool holds: equal digests, nothing was written.
    QByteArray digest() { return m_pools.Digest(m_pool); }

    // What a pool holds, table by table (the stored queries aside): each row's values joined, the
    // rows sorted. A pool moved between the engines holds the same.
    using Contents = QMap<QString, QStringList>;
    // Gives null a text of its own, so that a null and an empty string do not count as equal when
    // the contents of two pools are compared.
    static QString Cell(const QVariant& v) {
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }
    // Reads a pool file into the comparable form. The file is opened read-only, so looking at a
    // copy cannot change it. A file that does not open gives an empty map, which differs from the
    // contents of any readable pool.
    static Contents FileContents(const QString& path) {
        Contents tables;
        SqliteFile db(path, SqliteFile::Mode::ReadOnly);
        if (db.IsOpen()) {
            // The list of tables and their column order come from PgSchema for the file and for
            // the server alike, so the joined rows of both engines line up value by value.
            for (const QString& table : PgSchema::Tables()) {
                if (table == QLatin1String("QueryDef"))
                    continue;
                const QStringList columns = PgSchema::Columns(table);
                // Creates the entry even when the table turns out empty. An empty table then
                // counts as equal to an empty table, and differs from one that was not read.
                QStringList& rows = tables[table];
                QList<QVariantList> found;
                // A failed query leaves its error text in place of rows, so the comparison fails
                // and shows the reason instead of passing off the table as empty.
                if (!db.Exec(QStringLiteral("select %1 from %2")
                                 .arg(columns.join(QStringLiteral(", ")), table),
                             {}, &found))
                    rows << db.Error();
                for (const QVariantList& row : std::as_const(found)) {
                    QStringList cells;
                    // Runs over the columns and not over the row's values: a value that a short
                    // row lacks comes out as "<null>", and each line keeps the same number of
                    // cells.
                    for (int i = 0; i < columns.size(); ++i)
                        cells << Cell(row.value(i));
                    rows << cells.join(QLatin1Char('|'));
                }
                // The query has no order of its own, and two engines may return rows differently.
                // Sorting the joined lines makes the comparison depend on the contents alone.
                rows.sort();
            }
        }
        return tables;
    }
    // The same reading for a database, named by its connection string. newSeason also passes a
    // string with a search_path in it, which makes the unqualified table names below mean the kept
    // season.
    static Contents ServerContents(const QString& conninfo) {
        Contents tables;
        try {
            PgConnection db;
            db.Open(conninfo);
            for (const QString& table : PgSchema::Tables()) {
                if (table == QLatin1String("QueryDef"))
                    continue;
                const QStringList columns = PgSchema::Columns(table);
                QStringList& rows = tables[table];
                // Steps through the rows one at a time, where the file version gets them all in a
                // list. The lines built from them have the same form.
                for (PgRows r = db.Query(QStringLiteral("SELECT %1 FROM %2")
                                             .arg(columns.join(QStringLiteral(", ")), table));
                     !r.Eof(); r.MoveNext()) {
                    QStringList cells;
                    for (int i = 0; i < columns.size(); ++i)
                        cells << Cell(r.Value(i));
                    rows << cells.join(QLatin1Char('|'));
                }
                rows.sort();
            }
        } catch (const GavError& e) {
            // The error goes into the map under a name that is no table. The tables read so far
            // stay, so a comparison shows both how far the reading came and why it stopped.
            tables[QStringLiteral("error")] << e.description();
        }
        return tables;
    }
    // Runs one statement on the server pool of folder.
    void serverExec(const QString& folder, const QString& sql) {
        // Opens a connection of its own, outside gavctl, for changes that the program itself would
        // not make. An error is caught here, because an exception must not leave a Qt test
        // function.
        try {
            PgConnection db;
            db.Open(m_pools.ConnInfo(folder));
            db.Execute(sql);
        } catch (const GavError& e) {
            QFAIL(qPrintable(e.description()));
        }
    }
    // Runs statements on a pool file behind the program's back.
    static void fileExec(const QString& path, const QStringList& statements) {
        // Opened for writing, unlike in FileContents. The connection ends with this function, so
        // the file is released before the next gavctl run opens it.
        SqliteFile db(path);
        QVERIFY2(db.IsOpen(), qPrintable(db.Error()));
        // Stops at the first statement that fails and names it. The check returns from this helper
        // only; the calling test goes on, with its failure already recorded.
        for (const QString& sql : statements)
            QVERIFY2(db.Exec(sql), qPrintable(sql + QStringLiteral(": ") + db.Error()));
    }

    // gavctl with its global options given (no --pool or --server added) as `who`.
    Run gavWith(const QStringList& options, const QStringList& args, const QString& who = {},
                QProcessEnvironment env = {}) {
        // An environment passed in is used as given, apart from the login below. The default is
        // the same separate environment that gav uses.
        if (env.isEmpty())
            env = baseEnvironment();
        QStringList all = options;
        // Follows the order of gav: global options, then --as, then the command. There is no
        // "wrong" player here and no new password.
        if (!who.isEmpty()) {
            const Member m = m_members.value(who);
            all << QStringLiteral("--as") << QString::number(m.id);
            env.insert(QStringLiteral("GAV_PASSWORD"), m.password);
        }
        return launch(all + args, env);
    }

    // Week 5 of the small pool with spreads, the sheets of Ann and Bob, locked (Cat's quick
    // picks) and corrected: rows in every table of a pool.
    void playWeekFive() {
        // Needs a pool fresh from makePool: week 5 must be open, and spreads must be on. Each step
        // is checked before the next one, because a lock or a correction depends on what the
        // earlier steps stored.
        const QString ann = QStringLiteral("ann");
        // spreads5.csv leaves one game without a spread, which raises a question. Without --yes
        // the command would answer No and end with status 2, as scriptedSeason shows.
        Run r = week(ann, {QStringLiteral("spreads"), QStringLiteral("5"), QStringLiteral("--file"),
                           kData + "spreads5.csv", QStringLiteral("--yes")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = save(ann, ann, 5, QStringLiteral("1:BUF,2:PIT,15:CHI"), 40);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = save(QStringLiteral("bob"), QStringLiteral("bob"), 5,
                 QStringLiteral("1:MIA,2:DAL,15:CHI"), 30);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Cat asked for quick picks and has not saved, so the lock itself makes her sheet. That
        // gives three sheets in week 5, the number serverBackupAndRestore counts on.
        r = week(ann, {QStringLiteral("lock"), QStringLiteral("5")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The correction adds the correction sheet and the team standings, so that a copy of the
        // pool is tested on those tables with rows in them too.
        r = week(ann, {QStringLiteral("correct"), QStringLiteral("5"), QStringLiteral("--results"),
                       kData + "results5.csv"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
    }

    // Writes into the temporary folder, replacing an older file of that name. The file is closed
    // when `f` goes out of scope, so gavctl finds the whole text in its next run.
    void writeFile(const QString& name, const QString& text) {
        QFile f(file(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }

    // Finds the sheet of one player in the JSON of show week by his id, because the ids of all but
    // the first player differ from run to run. An empty object means he has no sheet, or that the
    // viewer may not see it.
    QJsonObject sheetOf(const QJsonObject& week, const QString& who) {
        for (const QJsonValue& s : week.value(QStringLiteral("Sheets")).toArray())
            if (s.toObject().value(QStringLiteral("PlayerId")).toInt() == m_members[who].id)
                return s.toObject();
        return {};
    }
    // The same search for any list with PlayerId in its rows, such as YearSheets of show yearrank.
    // A missing player gives an empty object, whose fields read as 0 or empty, so a test that
    // expects 0 should make sure of the row first.
    QJsonObject rowOf(const QJsonObject& view, const QString& list, const QString& who) {
        for (const QJsonValue& s : view.value(list).toArray())
            if (s.toObject().value(QStringLiteral("PlayerId")).toInt() == m_members[who].id)
                return s.toObject();
        return {};
    }
    // Teams are looked up by abbreviation, as the text stays the same whatever order the standings
    // come in. An unknown one gives an empty object.
    QJsonObject teamOf(const QJsonObject& standings, const QString& abbrev) {
        for (const QJsonValue& t : standings.value(QStringLiteral("Teams")).toArray())
            if (t.toObject().value(QStringLiteral("TeamAbbrev")).toString() == abbrev)
                return t.toObject();
        return {};
    }

    // A new pool with the small test season, the manager Ann (player 1), Bob, Cat (quick picks)
    // and Dan, contributions 5 and 2, spreads on.
    void makePool() {
        // The folder comes first, because every later step asks it for a path. The old folder, if
        // there is one, is deleted by this assignment.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_pool = m_dir->filePath(QStringLiteral("pool"));
        // Members of an earlier pool would carry ids that do not exist in the new one.
        m_members.clear();
        m_refusalsReady = false;
        // Runs without a login: a pool that does not exist yet has no players. The two csv files
        // give the small season of weeks 1, 5, 6 and 21 that the tests play.
        Run r = gav({QStringLiteral("init"), QStringLiteral("--teams"), kData + "teams.csv",
                     QStringLiteral("--games"), kData + "games.csv"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The first player is added with no login and becomes player 1 and a manager, a rule that
        // firstPlayer tests in full. The following players need her login, so she must come first.
        r = gav({QStringLiteral("player"), QStringLiteral("add"), QStringLiteral("--first"),
                 QStringLiteral("Ann"), QStringLiteral("--last"), QStringLiteral("Boss")},
                {}, QStringLiteral("annpw"));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.trimmed(), QByteArray("1"));
        m_members[QStringLiteral("ann")] = {1, QStringLiteral("annpw")};
        // Cat alone asks for quick picks, so a lock makes a sheet for her when she has saved none,
        // while Bob and Dan are simply left out of such a week. Dan has no last name, which covers
        // the player stored with a first name only.
        const struct {
            const char* key;
            const char* first;
            const char* last;
            bool quikPik;
        } others[] = {{"bob", "Bob", "Smith", false},
                      {"cat", "Cat", "Jones", true},
                      {"dan", "Dan", "", false}};
        for (const auto& o : others) {
            QStringList args{QStringLiteral("player"), QStringLiteral("add"),
                             QStringLiteral("--first"), QString::fromLatin1(o.first)};
            if (*o.last)
                args << QStringLiteral("--last") << QString::fromLatin1(o.last);
            if (o.quikPik)
                args << QStringLiteral("--quikpik");
            // The password is built from the key, for example "bobpw". The same text goes to
            // gavctl as the new password and into m_members for the later logins.
            const QString password = QString::fromLatin1(o.key) + QStringLiteral("pw");
            r = gav(args, QStringLiteral("ann"), password);
            QVERIFY2(r.code == 0, qPrintable(r.err));
            bool ok = false;
            // player add prints nothing but the new id on stdout. It has to be read back from
            // there, since the ids after the first are not predictable.
            const int id = r.out.trimmed().toInt(&ok);
            QVERIFY(ok && id >= 2 && id <= 32767);
            m_members[QString::fromLatin1(o.key)] = {id, password};
        }
        // Set after the players, because changing the rules takes a manager's login. With 5 for
        // the week and 2 for the year, three sheets give pots of 15 and 6, the numbers used
        // throughout scriptedSeason.
        r = gav({QStringLiteral("rules"), QStringLiteral("set"), QStringLiteral("WeekPoolPoints=5"),
                 QStringLiteral("YearPoolPoints=2"), QStringLiteral("Spread=true")},
                QStringLiteral("ann"));
        QVERIFY2(r.code == 0, qPrintable(r.err));
    }

    // sheet save for week w as `who` for player `of`.
    Run save(const QString& who, const QString& of, int w, const QString& picks, int tieBreaker,
             const QStringList& more = {}) {
        // `who` logs in and `of` owns the sheet. They differ when a manager saves for someone
        // else, which a plain player may not do. The picks are written as game:team, the team by
        // abbreviation or by id.
        QStringList args{QStringLiteral("sheet"),    QStringLiteral("save"),
                         QStringLiteral("--week"),   QString::number(w),
                         QStringLiteral("--player"), QString::number(m_members[of].id),
                         QStringLiteral("--picks"),  picks};
        // A negative number leaves the option out, which is different from a guess of 0: the
        // program then asks about the missing Monday night total.
        if (tieBreaker >= 0)
            args << QStringLiteral("--tiebreaker") << QString::number(tieBreaker);
        return gav(args + more, who);
    }
    Run week(const QString& who, const QStringList& args) {
        return gav(QStringList{QStringLiteral("week")} + args, who);
    }
    QJsonObject show(const QStringList& args, const QString& who = QStringLiteral("ann")) {
        const Run r = gav(QStringList{QStringLiteral("show")} + args, who);
        // A failed run is only logged. The JSON is returned all the same, so the test fails at its
        // own check of a field, with the reason from stderr printed above it.
        if (r.code != 0)
            qWarning("show %s: %s", qPrintable(args.join(u' ')), qPrintable(r.err));
        return r.json();
    }

  private Q_SLOTS:
    // Runs once before all tests. When Start fails, Qt Test skips the whole class, so a server
    // that is not there gives one clear message instead of a failure in every test.
    void initTestCase() {
        QString why;
        QVERIFY2(m_pools.Start(&why), qPrintable(why));
    }

    // A season on the small pool, from the first player to the yearly winners.
    void scriptedSeason() {
        makePool();
        const QString ann = QStringLiteral("ann"), bob = QStringLiteral("bob"),
                      cat = QStringLiteral("cat");

        // The rules are shown without a login. TotalPoints was never set in makePool: it is the
        // sum of both contributions, 5 + 2 = 7.
        const QJsonObject rules = gav({QStringLiteral("rules"), QStringLiteral("show")}).json();
        QCOMPARE(rules.value(QStringLiteral("WeekPoolPoints")).toDouble(), 5.0);
        QCOMPARE(rules.value(QStringLiteral("YearPoolPoints")).toDouble(), 2.0);
        QCOMPARE(rules.value(QStringLiteral("TotalPoints")).toDouble(), 7.0);
        QCOMPARE(rules.value(QStringLiteral("Spread")).toBool(), true);
        // Flags are stored as -1 for true and 0 for false, so the column is compared with -1
        // although the JSON gives a plain true.
        QCOMPARE(scalar(QStringLiteral("select Spread from Rules")).toInt(), -1);

        // Spreads of week 5: one left empty, which needs --yes.
        const QStringList spreads{QStringLiteral("spreads"), QStringLiteral("5"),
                                  QStringLiteral("--file"), kData + "spreads5.csv"};
        Run r = week(ann, spreads);
        // A question without a terminal counts as No: the status is 2, the question stands on
        // stderr with the answer in brackets, and none of the file's spreads is stored. The check
        // below finds game 1 still at -999, the marker of a game without a spread.
        QCOMPARE(r.code, 2);
        QVERIFY(
            r.err.contains("Not all spreads have been entered.  Do you wish to continue? [No]"));
        QCOMPARE(scalar(QStringLiteral("select Spread from Game where WeekId=5 and GameId=1"))
                     .toDouble(),
                 -999.0);
        r = week(ann, spreads + QStringList{QStringLiteral("--yes")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QJsonObject w5 = show({QStringLiteral("week"), QStringLiteral("5")});
        // A week of three games uses GameIds 1, 2 and 15, so the third entry of the list is game
        // 15 and not game 3. Its spread was left empty in the file and keeps the marker -999.
        const QJsonArray games = w5.value(QStringLiteral("Games")).toArray();
        QCOMPARE(games.size(), 3);
        QCOMPARE(games[0].toObject().value(QStringLiteral("Spread")).toDouble(), -3.0);
        QCOMPARE(games[1].toObject().value(QStringLiteral("Spread")).toDouble(), 2.5);
        QCOMPARE(games[2].toObject().value(QStringLiteral("Spread")).toDouble(), -999.0);
        QCOMPARE(games[2].toObject().value(QStringLiteral("GameId")).toInt(), 15);
        QCOMPARE(games[2].toObject().value(QStringLiteral("HomeAbbrev")).toString(),
                 QStringLiteral("CHI"));

        // Week 5 sheets (MIA at BUF, DAL at PIT, SF at CHI); Cat asked for quick picks.
        r = save(ann, ann, 5, QStringLiteral("1:BUF,2:PIT,15:CHI"), 40);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(!r.err.contains(QStringLiteral("Do you wish")));
        // Game 15 is missing from the picks. The refused save must not leave a partial sheet, so
        // the count below still finds Ann's sheet alone.
        r = save(bob, bob, 5, QStringLiteral("1:MIA,2:DAL"), 30);
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains("All games have not been selected.  Do you wish to continue? [No]"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from Sheet where WeekId=5")).toInt(), 1);
        // The same pick may be typed in any letter case or as a team id: "mia" is team 2, and 4 is
        // DAL. The stored codes are compared with Cells(2, 4, 5) below, where 5 is CHI.
        r = save(bob, bob, 5, QStringLiteral("1:mia,2:4,15:CHI"), 30);  // abbreviation or id
        QVERIFY2(r.code == 0, qPrintable(r.err));
        w5 = show({QStringLiteral("week"), QStringLiteral("5")}, bob);
        QCOMPARE(w5.value(QStringLiteral("WeekStatus")).toInt(), 1);
        // While the week is open a player learns how many sheets there are, 2, but the list next
        // to it holds his own sheet only.
        QCOMPARE(w5.value(QStringLiteral("SheetCount")).toInt(), 2);
        QCOMPARE(w5.value(QStringLiteral("Sheets")).toArray().size(), 1);  // only his own
        QCOMPARE(Codes(sheetOf(w5, bob).value(QStringLiteral("Picks"))), Cells(2, 4, 5));

        // Lock: Cat gets quick picks, Dan does not play.
        r = week(ann, {QStringLiteral("lock"), QStringLiteral("5")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        w5 = show({QStringLiteral("week"), QStringLiteral("5")}, bob);
        // The statuses met in this test are 1 open, 2 locked, 3 correcting, 4 finished and 5
        // unlocked again.
        QCOMPARE(w5.value(QStringLiteral("WeekStatus")).toInt(), 2);
        // Three sheets entered the lock: Ann's, Bob's and the one made for Cat. 3 x 5 goes into
        // the week's pot and 3 x 2 into the year's. Dan has no sheet and pays nothing.
        QCOMPARE(w5.value(QStringLiteral("WeekPot")).toDouble(), 15.0);
        QCOMPARE(w5.value(QStringLiteral("YearPot")).toDouble(), 6.0);
        QCOMPARE(w5.value(QStringLiteral("Sheets")).toArray().size(), 3);  // all, once locked
        QJsonObject quick = sheetOf(w5, cat);
        const QList<int> quickPicks = Codes(quick.value(QStringLiteral("Picks")));
        // Quick picks are random, so only their range can be tested: each must be one of the two
        // teams of its game, 1 or 2 in game 1, 3 or 4 in game 2, 5 or 6 in game 15.
        QVERIFY(quickPicks[0] == 1 || quickPicks[0] == 2);
        QVERIFY(quickPicks[1] == 3 || quickPicks[1] == 4);
        QVERIFY(quickPicks[14] == 5 || quickPicks[14] == 6);
        const int guess = quick.value(QStringLiteral("TieBreakerPoints")).toInt();
        // The guessed Monday night total is random as well and has to fall between 28 and 59, both
        // included.
        QVERIFY(guess >= 28 && guess <= 59);

        // Unlocked: only a manager may change sheets; he fixes Cat's, and locks again.
        r = week(ann, {QStringLiteral("unlock"), QStringLiteral("5")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // An unlocked week does not go back to status 1. It gets status 5, which the program can
        // tell from a week that was never locked, and that is why Bob is still refused below.
        QCOMPARE(scalar(QStringLiteral("select WeekStatus from Week where WeekId=5")).toInt(), 5);
        r = save(bob, bob, 5, QStringLiteral("1:MIA,2:DAL,15:CHI"), 31);
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains("This week has been locked.  It is too late to save picks."));
        // Replaces Cat's random picks with known ones. Without this step the results below could
        // not be computed in advance.
        r = save(ann, cat, 5, QStringLiteral("1:MIA,2:PIT,15:SF"), 50);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = week(ann, {QStringLiteral("lock"), QStringLiteral("5")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        w5 = show({QStringLiteral("week"), QStringLiteral("5")});
        // The second lock works the pots out afresh. If it added to the first lock's amounts, they
        // would be 30 and 12 here.
        QCOMPARE(w5.value(QStringLiteral("WeekPot")).toDouble(), 15.0);
        QCOMPARE(w5.value(QStringLiteral("YearPot")).toDouble(), 6.0);
        QCOMPARE(Codes(sheetOf(w5, cat).value(QStringLiteral("Picks"))), Cells(2, 3, 6));

        // Complete correction. Against the spreads BUF (24 - 3 > 20), DAL (14 + 2.5 < 17) and
        // CHI (21 > 10) win; the Monday night total comes from its scores: 31.
        const QStringList correct5{QStringLiteral("correct"), QStringLiteral("5"),
                                   QStringLiteral("--results"), kData + "results5.csv"};
        r = week(ann, correct5);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        w5 = show({QStringLiteral("week"), QStringLiteral("5")});
        QCOMPARE(w5.value(QStringLiteral("WeekStatus")).toInt(), 4);
        const QJsonObject results = w5.value(QStringLiteral("CorrectionSheet")).toObject();
        // The correction sheet holds the winner of each game in the same cells as a player's
        // picks: BUF is 1, DAL is 4 and CHI is 5. DAL wins because 14 + 2.5 = 16.5 stays below 17.
        QCOMPARE(Codes(results.value(QStringLiteral("Picks"))), Cells(1, 4, 5));
        QCOMPARE(results.value(QStringLiteral("TieBreakerPoints")).toInt(), 31);
        // One player's expected line in a corrected week. A `diff` of 255 means that no difference
        // exists yet, which the JSON shows as null.
        struct Expect {
            QString who;
            int correct, wrong, diff, rank;
            QString chances;
        };
        // Looks up each expected player and compares his result. A failing check returns from this
        // lambda only, so the test has to ask currentTestFailed after each call and return by
        // itself.
        const auto check = [&](const QJsonObject& weekJson, const QList<Expect>& expected) {
            for (const Expect& e : expected) {
                const QJsonObject s = sheetOf(weekJson, e.who);
                QVERIFY2(!s.isEmpty(), qPrintable(e.who));
                QCOMPARE(s.value(QStringLiteral("CorrectCount")).toInt(), e.correct);
                QCOMPARE(s.value(QStringLiteral("WrongCount")).toInt(), e.wrong);
                // A difference without the Monday night total is null, not its marker 255.
                if (e.diff == 255)
                    QVERIFY(s.value(QStringLiteral("TieBreakerDiff")).isNull());
                else
                    QCOMPARE(s.value(QStringLiteral("TieBreakerDiff")).toInt(), e.diff);
                QCOMPARE(s.value(QStringLiteral("Rank")).toInt(), e.rank);
                QCOMPARE(s.value(QStringLiteral("ChancesAre")).toString(), e.chances);
            }
        };
        // Ann has BUF and CHI right with a guess of 40, so her difference is 40 - 31 = 9. Bob has
        // DAL and CHI right with 30, a difference of 1. Both have 2 correct, and the smaller
        // difference makes Bob the winner. Cat has none right and is 50 - 31 = 19 away.
        check(w5, {{ann, 2, 1, 9, 2, {}},
                   {bob, 2, 1, 1, 1, QStringLiteral("Winner")},
                   {cat, 0, 3, 19, 3, {}}});
        if (QTest::currentTestFailed())
            return;
        QJsonObject rank = show({QStringLiteral("rank"), QStringLiteral("5")}, bob);
        // The list comes in rank order, so the position in the array is tested and not just the
        // Rank field. Names read "Last,First".
        const QJsonArray rankRows = rank.value(QStringLiteral("Sheets")).toArray();
        QCOMPARE(rankRows.size(), 3);
        QCOMPARE(rankRows[0].toObject().value(QStringLiteral("FullName")).toString(),
                 QStringLiteral("Smith,Bob"));
        QCOMPARE(rankRows[2].toObject().value(QStringLiteral("FullName")).toString(),
                 QStringLiteral("Jones,Cat"));
        QCOMPARE(rank.value(QStringLiteral("TotalPlayers")).toInt(), 3);
        QJsonObject year = show({QStringLiteral("yearrank"), QStringLiteral("5")});
        QCOMPARE(
            rowOf(year, QStringLiteral("YearSheets"), bob).value(QStringLiteral("Rank")).toInt(),
            1);
        // Bob won the week alone, so the whole pot of 15 is in his account. The yearly pot is not
        // paid out before the last week.
        QVERIFY(SameMoney(rowOf(year, QStringLiteral("YearSheets"), bob)
                              .value(QStringLiteral("Account"))
                              .toDouble(),
                          15));

        // The ranking report as a text file: the players in weekly rank order.
        const QString rankFile = file(QStringLiteral("RANK01.TXT"));
        // Cat is no manager: a locked week's ranking may be printed by any player who is logged
        // in.
        r = gav({QStringLiteral("report"), QStringLiteral("rank"), QStringLiteral("--week"),
                 QStringLiteral("5"), QStringLiteral("--out"), rankFile},
                cat);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QFile report(rankFile);
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(report.readAll());
        // The positions in the text must rise in rank order: Bob, Ann, Cat. The chain b >= 0, b <
        // a, a < c also proves that all three names were found, because a missing one gives -1.
        const qsizetype b = text.indexOf(QStringLiteral("Smith,Bob"));
        const qsizetype a = text.indexOf(QStringLiteral("Boss,Ann"));
        const qsizetype c = text.indexOf(QStringLiteral("Jones,Cat"));
        QVERIFY2(b >= 0 && b < a && a < c, qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("GAV 96")));
        // The report uses CR LF line ends on every platform, so the file has to be read without
        // text translation for this check to mean anything.
        QVERIFY(text.contains(QStringLiteral("\r\n")));
        // The other reports of the week: each a text file closed by the footer.
        const struct {
            const char* kind;
            const char* contains;
        } reports[] = {{"allpicks", "Jones,Cat"},
                       {"blank", "Buffalo"},
                       {"player", "Name:Bob Smith"},
                       {"correction", "Chicago"},
                       {"touchedbase", "Boss,Ann"}};
        for (const auto& rep : reports) {
            const QString out = file(QString::fromLatin1(rep.kind) + QStringLiteral(".TXT"));
            // --player is passed for every kind so that one call serves all of them. It decides
            // the contents of the "player" report, where Bob's name is looked for.
            r = gav({QStringLiteral("report"), QString::fromLatin1(rep.kind),
                     QStringLiteral("--week"), QStringLiteral("5"), QStringLiteral("--player"),
                     QString::number(m_members[bob].id), QStringLiteral("--out"), out},
                    ann);
            QVERIFY2(r.code == 0, qPrintable(QString::fromLatin1(rep.kind) + r.err));
            QFile f(out);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString body = QString::fromUtf8(f.readAll());
            QVERIFY2(body.contains(QString::fromLatin1(rep.contains)), qPrintable(body));
            // A report may end with the footer line or with a form feed after it. Both count as
            // closed; anything else means that the output broke off.
            QVERIFY2(body.trimmed().endsWith(QStringLiteral("GAV 96")) ||
                         body.endsWith(QStringLiteral("\f")) ||
                         body.endsWith(QStringLiteral("\f\r\n")),
                     qPrintable(body.right(40)));
        }
        // The reports as PDF, through the printer of the windows: a name ending ".pdf", or
        // --format pdf with any name; the paper and the orientation as asked, the ranking
        // always sideways.
        const QString rankPdf = file(QStringLiteral("RANK01.pdf"));
        // Asks for a PDF by the file name alone. The result is judged further down, where the two
        // builds, with and without PDF, expect different things.
        r = gav({QStringLiteral("report"), QStringLiteral("rank"), QStringLiteral("--week"),
                 QStringLiteral("5"), QStringLiteral("--paper"), QStringLiteral("a4"),
                 QStringLiteral("--out"), rankPdf},
                cat);
        const QString blankPdf = file(QStringLiteral("blank.out"));
        // Asks for a PDF with --format, under a name that does not end in .pdf. It needs a
        // variable of its own because `r` still holds the run before it.
        const Run blank =
            gav({QStringLiteral("report"), QStringLiteral("blank"), QStringLiteral("--week"),
                 QStringLiteral("5"), QStringLiteral("--format"), QStringLiteral("pdf"),
                 QStringLiteral("--landscape"), QStringLiteral("--out"), blankPdf},
                ann);
#ifdef GAV_PDF_REPORTS
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(blank.code == 0, qPrintable(blank.err));
        // Runs pdftotext with "-" as its output, which sends the text to stdout. The wait is at
        // most 60 seconds; a tool that fails gives an empty text, and the checks on it then fail.
        const auto pdfText = [](const QString& pdf, const QStringList& args) {
            QProcess tool;
            tool.start(QStringLiteral("pdftotext"), args + QStringList{pdf, QStringLiteral("-")});
            tool.waitForFinished(60000);
            return QString::fromUtf8(tool.readAllStandardOutput());
        };
        // Only the signature is read here, so this check works on machines without pdftotext.
        for (const QString& pdf : {rankPdf, blankPdf}) {
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.read(5) == "%PDF-");
        }
        // The contents are checked only where pdftotext is installed. Without it the test passes
        // on the signature alone.
        if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            const QString ranked = pdfText(rankPdf, {QStringLiteral("-layout")});
            // The title says Week 1 although the report was asked for week 5: the command line
            // takes the WeekId, while the reports print the week's own number.
            QVERIFY2(ranked.contains(QStringLiteral("Rank Report - Week 1")), qPrintable(ranked));
            QVERIFY(ranked.indexOf(QStringLiteral("Smith,Bob")) <
                    ranked.indexOf(QStringLiteral("Jones,Cat")));
            QVERIFY(ranked.contains(QStringLiteral("Pool Points")));
            // A4 turned sideways; the blank sheet on the printer's own paper, sideways as asked.
            const QRegularExpression size(
                QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\""));
            const QRegularExpressionMatch rankPage =
                size.match(pdfText(rankPdf, {QStringLiteral("-bbox")}));
            QVERIFY(rankPage.hasMatch());
            // PDF sizes are in points, 72 to the inch. A4 is 210 x 297 mm, or about 595 x 842
            // points, so a page turned sideways is 842 wide and 595 high.
            QVERIFY2(qAbs(rankPage.captured(1).toDouble() - 842) < 1 &&
                         qAbs(rankPage.captured(2).toDouble() - 595) < 1,
                     qPrintable(rankPage.captured(0)));
            const QString blankBox = pdfText(blankPdf, {QStringLiteral("-bbox")});
            const QRegularExpressionMatch m = size.match(blankBox);
            QVERIFY(m.hasMatch());
            // No paper was asked for, so the size depends on the default. Only the direction is
            // certain: wider than high.
            QVERIFY(m.captured(1).toDouble() > m.captured(2).toDouble());
            QVERIFY2(blankBox.contains(QStringLiteral(">Buffalo<")),
                     qPrintable(blankBox.right(4000)));
        }
#else
        // Without Qt's GUI modules there is no PDF, and nothing is written.
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QStringLiteral("cannot write PDF files")), qPrintable(r.err));
        QCOMPARE(blank.code, 2);
        QVERIFY(!QFile::exists(rankPdf));
        QVERIFY(!QFile::exists(blankPdf));
#endif
        // Paper and orientation belong to a PDF; an unknown paper or format is refused.
        for (const QStringList& bad :
             {QStringList{QStringLiteral("--paper"), QStringLiteral("b5"), QStringLiteral("--out"),
                          file(QStringLiteral("X.pdf"))},
              QStringList{QStringLiteral("--paper"), QStringLiteral("a4"), QStringLiteral("--out"),
                          file(QStringLiteral("X.TXT"))},
              QStringList{QStringLiteral("--landscape"), QStringLiteral("--out"),
                          file(QStringLiteral("X.TXT"))},
              QStringList{QStringLiteral("--format"), QStringLiteral("html"),
                          QStringLiteral("--out"), file(QStringLiteral("X.TXT"))}}) {
            // These are mistakes in the arguments, so the status is 1, not the 2 of a refused
            // action. No output file may appear for any of them, which is checked once after the
            // loop.
            r = gav(QStringList{QStringLiteral("report"), QStringLiteral("rank"),
                                QStringLiteral("--week"), QStringLiteral("5")} +
                        bad,
                    cat);
            QVERIFY2(r.code == 1, qPrintable(bad.join(QLatin1Char(' ')) + r.err));
        }
        QVERIFY(!QFile::exists(file(QStringLiteral("X.pdf"))));
        QVERIFY(!QFile::exists(file(QStringLiteral("X.TXT"))));

        r = gav({QStringLiteral("report"), QStringLiteral("correction"), QStringLiteral("--week"),
                 QStringLiteral("6"), QStringLiteral("--out"), file(QStringLiteral("C.TXT"))},
                cat);
        // The report is refused because week 6 has no results yet. The output file is not created
        // either, so a script cannot mistake an empty file for a report.
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(QStringLiteral("Week #6 hasn't been corrected yet!")));
        QVERIFY(!QFile::exists(file(QStringLiteral("C.TXT"))));

        // Week 6 (BUF at MIA, CHI at DAL, PIT at SF): a partial save needs --yes; Touched Base
        // is kept only from a manager.
        r = save(bob, bob, 6, QStringLiteral("1:MIA,2:CHI"), -1, {QStringLiteral("--yes")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(
            r.err.contains("All games have not been selected.  Do you wish to continue? [Yes]"));
        // Saving again replaces the partial sheet. Bob's --touched-base is not an error, the run
        // ends with 0, but the mark is dropped because he is no manager.
        r = save(bob, bob, 6, QStringLiteral("1:MIA,2:CHI,15:PIT"), 35,
                 {QStringLiteral("--touched-base")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = save(ann, ann, 6, QStringLiteral("1:MIA,2:DAL,15:SF"), 40,
                 {QStringLiteral("--touched-base")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = save(cat, cat, 6, QStringLiteral("1:BUF,2:CHI,15:PIT"), 45);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = week(ann, {QStringLiteral("lock"), QStringLiteral("6")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QJsonObject w6 = show({QStringLiteral("week"), QStringLiteral("6")});
        // The yearly pot runs on from week to week: 6 from week 5 and 3 x 2 from week 6.
        QCOMPARE(w6.value(QStringLiteral("YearPot")).toDouble(), 12.0);
        // Ann and Bob gave the same option. Only the manager's mark was kept.
        QCOMPARE(sheetOf(w6, ann).value(QStringLiteral("TouchedBase")).toBool(), true);
        QCOMPARE(sheetOf(w6, bob).value(QStringLiteral("TouchedBase")).toBool(), false);

        // Only the Monday night game open: no question, the week is Correcting, the chances say
        // who can still win (Bob with PIT, Bob or Ann with SF on the tie-breaker).
        r = week(ann, {QStringLiteral("correct"), QStringLiteral("6"), QStringLiteral("--results"),
                       kData + "results6-monday-open.csv"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(!r.err.contains(QStringLiteral("Do you wish")), qPrintable(r.err));
        w6 = show({QStringLiteral("week"), QStringLiteral("6")});
        // One game without a result leaves the week at status 3, Correcting. The finished status 4
        // needs the Monday night result as well.
        QCOMPARE(w6.value(QStringLiteral("WeekStatus")).toInt(), 3);
        // MIA and CHI have won, which gives Bob 2 right and Ann and Cat 1 each. With PIT Bob
        // reaches 3 and wins. With SF Ann draws level at 2, and the guesses of 40 and 35 decide:
        // their middle is 37.5, so a total up to 37 is Bob's and from 38 on it is Ann's. Cat
        // cannot win either way.
        check(w6, {{ann, 1, 1, 255, 2, QStringLiteral("SF 38 - *")},
                   {bob, 2, 0, 255, 1, QStringLiteral("PIT, SF 0 - 37")},
                   {cat, 1, 1, 255, 2, {}}});
        if (QTest::currentTestFailed())
            return;
        // The rank view must show the missing difference as null too, not only the week view
        // tested by the lambda.
        for (const QJsonValue& row :
             show({QStringLiteral("rank"), QStringLiteral("6")}).value("Sheets").toArray())
            QVERIFY(row.toObject().value(QStringLiteral("TieBreakerDiff")).isNull());
        // An unfinished week has no yearly rows at all, so the list is empty instead of repeating
        // the standing after week 5.
        QCOMPARE(show({QStringLiteral("yearrank"), QStringLiteral("6")})
                     .value(QStringLiteral("YearSheets"))
                     .toArray()
                     .size(),
                 0);

        // Week 5 corrected again with one result changed (PIT 17 + 2.5 beats DAL 14): the other
        // results stay, Ann now wins the week and its pot.
        r = week(ann, {QStringLiteral("correct"), QStringLiteral("5"), QStringLiteral("--results"),
                       kData + "results5-again.csv"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        w5 = show({QStringLiteral("week"), QStringLiteral("5")});
        QCOMPARE(w5.value(QStringLiteral("WeekStatus")).toInt(), 4);
        // PIT now counts as the winner of game 2, since 17 + 2.5 = 19.5 beats 14. Ann has all
        // three right. Bob and Cat are left with one each and share rank 2, although their
        // differences are 1 and 19. The differences are unchanged, because the Monday night game
        // still totals 31.
        check(w5, {{ann, 3, 0, 9, 1, QStringLiteral("Winner")},
                   {bob, 1, 2, 1, 2, {}},
                   {cat, 1, 2, 19, 2, {}}});
        if (QTest::currentTestFailed())
            return;
        // The pot has to move with the win: Ann gets 15 and Bob goes back to 0. Adding the new
        // payment without taking back the old one would leave 15 with both.
        year = show({QStringLiteral("yearrank"), QStringLiteral("5")});
        QVERIFY(SameMoney(rowOf(year, QStringLiteral("YearSheets"), ann)
                              .value(QStringLiteral("Account"))
                              .toDouble(),
                          15));
        QVERIFY(SameMoney(rowOf(year, QStringLiteral("YearSheets"), bob)
                              .value(QStringLiteral("Account"))
                              .toDouble(),
                          0));

        // Week 6 finished: PIT wins on Monday night, total 41.
        r = week(ann, {QStringLiteral("correct"), QStringLiteral("6"), QStringLiteral("--results"),
                       kData + "results6.csv"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        w6 = show({QStringLiteral("week"), QStringLiteral("6")});
        QCOMPARE(w6.value(QStringLiteral("WeekStatus")).toInt(), 4);
        // The total of 41 gives differences of 1 for Ann's 40, 6 for Bob's 35 and 4 for Cat's 45.
        // The number of correct picks comes first in the ranking, so Bob wins with 3 although his
        // guess is the furthest away.
        check(w6, {{ann, 1, 2, 1, 3, {}},
                   {bob, 3, 0, 6, 1, QStringLiteral("Winner")},
                   {cat, 2, 1, 4, 2, {}}});
        if (QTest::currentTestFailed())
            return;
        year = show({QStringLiteral("yearrank"), QStringLiteral("6")});
        // One player's expected line in the yearly ranking. `avg` is the mean of his weekly
        // tie-breaker differences.
        struct YearExpect {
            QString who;
            int rank, correct, wrong, weeks;
            double avg, account;
        };
        const auto checkYear = [&](const QJsonObject& y, const QList<YearExpect>& expected) {
            for (const YearExpect& e : expected) {
                const QJsonObject s = rowOf(y, QStringLiteral("YearSheets"), e.who);
                // Checked first, because the fields of an empty object read as 0 and could agree
                // with an expected 0.
                QVERIFY2(!s.isEmpty(), qPrintable(e.who));
                QCOMPARE(s.value(QStringLiteral("Rank")).toInt(), e.rank);
                QCOMPARE(s.value(QStringLiteral("CorrectCount")).toInt(), e.correct);
                QCOMPARE(s.value(QStringLiteral("WrongCount")).toInt(), e.wrong);
                QCOMPARE(s.value(QStringLiteral("WeeksPlayed")).toInt(), e.weeks);
                QVERIFY2(SameMoney(s.value(QStringLiteral("TieBreakerAvg")).toDouble(), e.avg),
                         qPrintable(e.who));
                QVERIFY2(SameMoney(s.value(QStringLiteral("Account")).toDouble(), e.account),
                         qPrintable(e.who));
            }
        };
        // Sums over weeks 5 and 6, with week 5 as corrected the second time. Ann and Bob both have
        // 4 right and 2 wrong, so the average difference decides: (9 + 1) / 2 = 5 for Ann and (1 +
        // 6) / 2 = 3.5 for Bob, who is first. Cat's average is (19 + 4) / 2 = 11.5.
        checkYear(
            year,
            {{ann, 2, 4, 2, 2, 5.0, 15}, {bob, 1, 4, 2, 2, 3.5, 15}, {cat, 3, 3, 3, 2, 11.5, 0}});
        if (QTest::currentTestFailed())
            return;
        const QJsonObject standings = show({QStringLiteral("standings"), QStringLiteral("6")});
        // The standings count real scores without the spreads. BUF beat MIA 24 to 20 in week 5, so
        // the totals of 34 and 40 mean a 10 to 20 loss in week 6.
        QCOMPARE(
            teamOf(standings, QStringLiteral("BUF")).value(QStringLiteral("Record")).toString(),
            QStringLiteral("1-1"));
        QCOMPARE(
            teamOf(standings, QStringLiteral("BUF")).value(QStringLiteral("PointsFor")).toInt(),
            34);
        QCOMPARE(
            teamOf(standings, QStringLiteral("BUF")).value(QStringLiteral("PointsAgainst")).toInt(),
            40);
        // PIT has 17 points from the corrected week 5 and 24 from week 6, together 41. Had the
        // first correction's 14 points been kept or added, this sum would be wrong, so the check
        // also proves that standings are rebuilt after a second correction.
        QCOMPARE(
            teamOf(standings, QStringLiteral("PIT")).value(QStringLiteral("Record")).toString(),
            QStringLiteral("2-0"));
        QCOMPARE(
            teamOf(standings, QStringLiteral("PIT")).value(QStringLiteral("PointsFor")).toInt(),
            41);

        // The last week: its correction pays out the yearly pot of 18 (60/30/10 %).
        QVERIFY(save(ann, ann, 21, QStringLiteral("1:BUF,15:CHI"), 30).code == 0);
        QVERIFY(save(bob, bob, 21, QStringLiteral("1:MIA,15:DAL"), 30).code == 0);
        QVERIFY(save(cat, cat, 21, QStringLiteral("1:MIA,15:DAL"), 20).code == 0);
        QVERIFY(week(ann, {QStringLiteral("lock"), QStringLiteral("21")}).code == 0);
        QCOMPARE(show({QStringLiteral("week"), QStringLiteral("21")})
                     .value(QStringLiteral("YearPot"))
                     .toDouble(),
                 18.0);
        r = week(ann, {QStringLiteral("correct"), QStringLiteral("21"), QStringLiteral("--results"),
                       kData + "results21.csv"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        year = show({QStringLiteral("yearrank"), QStringLiteral("21")});
        // Ann has both games right and gets the week's pot of 15 on top of her first 15, plus 60 %
        // of 18: 30 + 10.8 = 40.8. Bob has 15 + 5.4 and Cat 1.8. The averages now cover three
        // weeks: Bob's differences of 1, 6 and 0 make 7 / 3, Cat's 19, 4 and 10 make 11.
        checkYear(year, {{ann, 1, 6, 2, 3, 10.0 / 3, 40.8},
                         {bob, 2, 4, 4, 3, 7.0 / 3, 20.4},
                         {cat, 3, 3, 5, 3, 11.0, 1.8}});
        if (QTest::currentTestFailed())
            return;
        // Two lists come back: the winner of the last week, and the players paid from the yearly
        // pot. The second holds the prizes alone, 10.8, 5.4 and 1.8, without the weekly pots in
        // their accounts.
        const QJsonObject winners = show({QStringLiteral("winners")}, cat);
        const QJsonArray names = winners.value(QStringLiteral("Winners")).toArray();
        QCOMPARE(names.size(), 1);
        QCOMPARE(names[0].toObject().value(QStringLiteral("FirstName")).toString(),
                 QStringLiteral("Ann"));
        const QJsonArray paid = winners.value(QStringLiteral("YearWinners")).toArray();
        QCOMPARE(paid.size(), 3);
        const double prizes[] = {10.8, 5.4, 1.8};
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(paid[k].toObject().value(QStringLiteral("Rank")).toInt(), k + 1);
            QVERIFY(SameMoney(paid[k].toObject().value(QStringLiteral("Account")).toDouble(),
                              prizes[k]));
        }
        // After a whole season of locks, unlocks and repeated corrections, the program's own check
        // must still find the pool in order.
        QCOMPARE(gav({QStringLiteral("check")}).code, 0);
    }

    // The rules window's cases through rules set: what each typing stores.
    void rulesCasesThroughGavctl() {
        makePool();
        // Sets rules as Ann. Several values go in one call, and the cases depend on their being
        // applied one after another, as if typed into the window.
        const auto set = [&](const QStringList& values) {
            return gav(QStringList{QStringLiteral("rules"), QStringLiteral("set")} + values,
                       QStringLiteral("ann"));
        };
        // Reads the rules back through the program and joins the values with "|", so a case
        // compares one short text. A flag reads as true or false, and 5.0 as 5.
        const auto stored = [&](const QStringList& names) {
            const QJsonObject now = gav({QStringLiteral("rules"), QStringLiteral("show")}).json();
            QStringList values;
            for (const QString& n : names)
                values << now.value(n).toVariant().toString();
            return values.join(QLatin1Char('|'));
        };
        // Each case first brings the rules to a known state with `base`, then applies `values`,
        // then compares the rules in `names` with `expected`. `what` only labels a failure.
        const struct {
            const char* what;
            QStringList base;  // set first, from the stored rules
            QStringList values;
            QStringList names;
            const char* expected;
        } cases[] = {
            // Money typed without the leading zero; the weekly contribution stays 5.
            {".5",
             {"YearPoolPoints=2"},
             {"YearPoolPoints=.5"},
             {"YearPoolPoints", "YearPot", "WeekPoolPoints", "TotalPoints"},
             "0.5|true|5|5.5"},
            {"0.5",
             {"YearPoolPoints=2"},
             {"YearPoolPoints=0.5"},
             {"YearPoolPoints", "YearPot", "WeekPoolPoints"},
             "0.5|true|5"},
            {"5.",
             {"YearPoolPoints=2"},
             {"YearPoolPoints=5."},
             {"YearPoolPoints", "YearPot", "TotalPoints"},
             "5|true|10"},
            // The pay-out shares after each edit: stored -30 / 40 / 90 and the like before.
            {"1st 40 then 2nd 90",
             {"YearlyDist1st=50", "YearlyDist2nd=30", "YearlyDist3rd=20"},
             {"YearlyDist1st=40", "YearlyDist2nd=90"},
             {"YearlyDist1st", "YearlyDist2nd", "YearlyDist3rd"},
             "10|90|0"},
            {"2nd 40 then 3rd 90",
             {"YearlyDist1st=50", "YearlyDist2nd=30", "YearlyDist3rd=20"},
             {"YearlyDist2nd=40", "YearlyDist3rd=90"},
             {"YearlyDist1st", "YearlyDist2nd", "YearlyDist3rd"},
             "0|10|90"},
            {"100 in the third place",
             {"YearlyDist1st=50", "YearlyDist2nd=30", "YearlyDist3rd=20"},
             {"YearlyDist3rd=100"},
             {"YearlyDist1st", "YearlyDist2nd", "YearlyDist3rd"},
             "100|0|0"},
            {"0 everywhere but 1st",
             {"YearlyDist1st=50", "YearlyDist2nd=30", "YearlyDist3rd=20"},
             {"YearlyDist2nd=0", "YearlyDist3rd=0"},
             {"YearlyDist1st", "YearlyDist2nd", "YearlyDist3rd"},
             "100|0|0"},
            {"0 everywhere but 2nd",
             {"YearlyDist1st=50", "YearlyDist2nd=30", "YearlyDist3rd=20"},
             {"YearlyDist1st=0"},
             {"YearlyDist1st", "YearlyDist2nd", "YearlyDist3rd"},
             "0|100|0"},
            // Yearly positions without confidence ratings: 1 to 3, each once.
            {"3, 2, 2 without ratings",
             {"RankTotalCorrect=1", "RankPercentageCorrect=2", "RankByTBDifference=3"},
             {"RankTotalCorrect=3", "RankPercentageCorrect=2", "RankByTBDifference=2"},
             {"RankTotalCorrect", "RankPercentageCorrect", "RankByConRatingPoints",
              "RankByTBDifference"},
             "3|1|0|2"},
            {"4 without ratings",
             {"RankTotalCorrect=1", "RankPercentageCorrect=2", "RankByTBDifference=3"},
             {"RankTotalCorrect=4"},
             {"RankTotalCorrect", "RankPercentageCorrect", "RankByConRatingPoints",
              "RankByTBDifference"},
             "3|1|0|2"},
        };
        // All cases run on one pool in the order of the table. Each base therefore has to name
        // every rule that its case depends on, since the case before it has left its own values
        // behind. Whatever is typed, the shares of a pay-out case must add up to 100, as in 10, 90
        // and 0. A position of 4 lands on 3, the highest without ratings, and the other two close
        // up to 1 and 2.
        for (const auto& c : cases) {
            Run r = set(c.base);
            QVERIFY2(r.code == 0, qPrintable(r.err));
            r = set(c.values);
            QVERIFY2(r.code == 0, qPrintable(QString::fromLatin1(c.what) + r.err));
            QCOMPARE(stored(c.names), QString::fromLatin1(c.expected));
        }

        // Confidence ratings without rating points are refused, and nothing is stored.
        const QByteArray before = digest();
        Run r = set({QStringLiteral("ConRating=true")});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QStringLiteral("Confidence ratings need rating points.")),
                 qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("CRatings=")), qPrintable(r.err));
        QCOMPARE(digest(), before);
        // The same switch with its points in one command is accepted. Four points are given, so
        // the required number of ratings becomes 4.
        r = set({QStringLiteral("ConRating=true"), QStringLiteral("CRatings=10,20,30,40")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(stored({QStringLiteral("ConRating"), QStringLiteral("ConRatingRequired")}),
                 QStringLiteral("true|4"));
        // Yearly positions with confidence ratings: 1 to 4, each once (4, 2, 3, 5 before).
        r = set({QStringLiteral("RankTotalCorrect=1"), QStringLiteral("RankPercentageCorrect=2"),
                 QStringLiteral("RankByConRatingPoints=3"),
                 QStringLiteral("RankByTBDifference=4")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = set({QStringLiteral("RankTotalCorrect=3"), QStringLiteral("RankPercentageCorrect=2"),
                 QStringLiteral("RankByConRatingPoints=2")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(
            stored({QStringLiteral("RankTotalCorrect"), QStringLiteral("RankPercentageCorrect"),
                    QStringLiteral("RankByConRatingPoints"), QStringLiteral("RankByTBDifference")}),
            QStringLiteral("3|1|2|4"));
        // Once a pool has its points, switching the ratings off and on again needs none.
        QVERIFY(set({QStringLiteral("ConRating=false")}).code == 0);
        QCOMPARE(stored({QStringLiteral("RankByConRatingPoints")}), QStringLiteral("0"));
        r = set({QStringLiteral("ConRating=true")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
    }

    // A sheet saved with some of its ratings, one of them on the game the quick ratings leave
    // out (14 of 14 ratings in a week of 15 games, game 14), used to make the lock refuse for
    // everybody. The lock completes it: 14 different ratings, the player's own unchanged.
    void partlyRatedSheetDoesNotBlockTheLock() {
        makePool();
        // A second pool beside the small one, as the small season has no week of 15 games.
        // makePool was called for the temporary folder, and m_pool still names the small pool, so
        // every call here has to pass `pool`.
        const QString pool = m_dir->filePath(QStringLiteral("bundled"));
        Run r = gav({QStringLiteral("init")}, {}, {}, pool);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = gav({QStringLiteral("player"), QStringLiteral("add"), QStringLiteral("--first"),
                 QStringLiteral("Max"), QStringLiteral("--last"), QStringLiteral("Boss")},
                {}, QStringLiteral("maxpw"), pool);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Added to the same table, so that gav can log Max in by name. His id is the one printed
        // by the program.
        m_members[QStringLiteral("max")] = {r.out.trimmed().toInt(), QStringLiteral("maxpw")};
        const QString max = QStringLiteral("max");
        // Fourteen rating points mean that 14 games of a week are rated, so a week of 15 leaves
        // exactly one game without a rating.
        r = gav({QStringLiteral("rules"), QStringLiteral("set"), QStringLiteral("ConRating=true"),
                 QStringLiteral("CRatings=1,2,3,4,5,6,7,8,9,10,11,12,13,14")},
                max, {}, pool);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // A week of 15 games.
        int w = 0;
        QJsonArray games;
        // The number of the week is not fixed in the test but searched from week 5 on. The loop
        // stops as soon as `w` is set, so `games` then holds the games of that very week.
        for (int id = 5; id <= 21 && w == 0; ++id) {
            const Run show =
                gav({QStringLiteral("show"), QStringLiteral("week"), QString::number(id)}, max, {},
                    pool);
            games = show.json().value(QStringLiteral("Games")).toArray();
            if (games.size() == 15)
                w = id;
        }
        QVERIFY2(w != 0, "the bundled season has a week of 15 games");
        QStringList picks;
        // Picks the home team everywhere. Which teams are picked has no influence on the ratings.
        for (const QJsonValue& g : games)
            picks << QStringLiteral("%1:%2")
                         .arg(g.toObject().value(QStringLiteral("GameId")).toInt())
                         .arg(g.toObject().value(QStringLiteral("HomeId")).toInt());
        // The key is the game and the value its rating. The map sorts by game, so the order given
        // here does not matter.
        const QMap<int, int> own{{14, 5}, {1, 1}, {15, 2}, {7, 14}};
        QStringList ratings;
        for (auto it = own.begin(); it != own.end(); ++it)
            ratings << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
        // Four of 14 ratings are missing nothing but their company: the sheet is incomplete on
        // purpose, and --yes accepts that for the save.
        r = gav({QStringLiteral("sheet"), QStringLiteral("save"), QStringLiteral("--week"),
                 QString::number(w), QStringLiteral("--player"), QString::number(m_members[max].id),
                 QStringLiteral("--picks"), picks.join(u','), QStringLiteral("--ratings"),
                 ratings.join(u','), QStringLiteral("--tiebreaker"), QStringLiteral("40"),
                 QStringLiteral("--yes")},
                max, {}, pool);
        QVERIFY2(r.code == 0, qPrintable(r.err));

        r = gav({QStringLiteral("week"), QStringLiteral("lock"), QString::number(w)}, max, {},
                pool);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QJsonObject locked =
            gav({QStringLiteral("show"), QStringLiteral("week"), QString::number(w)}, max, {}, pool)
                .json();
        QCOMPARE(locked.value(QStringLiteral("WeekStatus")).toInt(), 2);
        const QJsonArray sheets = locked.value(QStringLiteral("Sheets")).toArray();
        QCOMPARE(sheets.size(), 1);
        // One code for each of the 15 places, 255 where a game has no rating. Game n is found at
        // index n - 1.
        const QList<int> got = Codes(sheets[0].toObject().value(QStringLiteral("CRatings")));
        for (auto it = own.begin(); it != own.end(); ++it)
            QCOMPARE(got[it.key() - 1], it.value());
        QList<int> held;
        for (int c : got)
            if (c != 255)
                held << c;
        // Sorted and without the 255, the ratings must be exactly 1 to 14. That shows in one
        // comparison that none is missing, none is given twice and none lies outside the range.
        std::sort(held.begin(), held.end());
        QList<int> all;
        for (int k = 1; k <= 14; ++k)
            all << k;
        QCOMPARE(held, all);
        // The one game left unrated is the last of the quick-rating order still unrated: 13.
        QCOMPARE(got[12], 255);
    }

    // The season's last week with a player below the minimum weeks: the ranking report shows
    // him without a rank (his weeks with the star, and the note), the JSON gives null.
    void lastWeekBelowTheMinimum() {
        makePool();
        const QString ann = QStringLiteral("ann"), bob = QStringLiteral("bob"),
                      cat = QStringLiteral("cat");
        // Two weeks are needed for a rank. The spreads are turned off, so the real scores decide
        // and no spreads have to be entered before the sheets.
        Run r = gav({QStringLiteral("rules"), QStringLiteral("set"),
                     QStringLiteral("MinRequiredWeeks=2"), QStringLiteral("Spread=false")},
                    ann);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(save(ann, ann, 5, QStringLiteral("1:BUF,2:PIT,15:CHI"), 40).code == 0);
        QVERIFY(save(bob, bob, 5, QStringLiteral("1:MIA,2:DAL,15:CHI"), 30).code == 0);
        QVERIFY(save(cat, cat, 5, QStringLiteral("1:MIA,2:DAL,15:SF"), 35).code == 0);
        QVERIFY(week(ann, {QStringLiteral("lock"), QStringLiteral("5")}).code == 0);
        r = week(ann, {QStringLiteral("correct"), QStringLiteral("5"), QStringLiteral("--results"),
                       kData + "results5.csv"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Week 21: Ann 2 right, Cat 1, Dan none (distinct ranks: the players' ids are drawn at
        // random, so equal ranks would come in any order); Bob does not play. Cat saves her own
        // sheet, so that no random quick picks come into the report.
        QVERIFY(save(ann, ann, 21, QStringLiteral("1:BUF,15:CHI"), 30).code == 0);
        QVERIFY(save(cat, cat, 21, QStringLiteral("1:BUF,15:DAL"), 25).code == 0);
        QVERIFY(save(QStringLiteral("dan"), QStringLiteral("dan"), 21,
                     QStringLiteral("1:MIA,15:DAL"), 44)
                    .code == 0);
        QVERIFY(week(ann, {QStringLiteral("lock"), QStringLiteral("21")}).code == 0);
        r = week(ann, {QStringLiteral("correct"), QStringLiteral("21"), QStringLiteral("--results"),
                       kData + "results21.csv"});
        QVERIFY2(r.code == 0, qPrintable(r.err));

        const QJsonObject year = show({QStringLiteral("yearrank"), QStringLiteral("21")});
        // The JSON gives no rank and says why in a flag of its own. Bob is below the minimum too,
        // having played week 5 alone, and gets null as well.
        const QJsonObject dan = rowOf(year, QStringLiteral("YearSheets"), QStringLiteral("dan"));
        QVERIFY(dan.value(QStringLiteral("Rank")).isNull());
        QCOMPARE(dan.value(QStringLiteral("BelowMinimumWeeks")).toBool(), true);
        QCOMPARE(rowOf(year, QStringLiteral("YearSheets"), cat).value("WeeksPlayed").toInt(), 2);
        QCOMPARE(rowOf(year, QStringLiteral("YearSheets"), ann).value("Rank").toInt(), 1);
        QVERIFY(rowOf(year, QStringLiteral("YearSheets"), bob).value("Rank").isNull());
        // In the table the missing rank is stored as 32000, which sorts after every real rank. The
        // number must not reach the JSON, as the null above shows.
        QCOMPARE(scalar(QStringLiteral("select Rank from YearSheet where WeekId = 21 and "
                                       "PlayerId = ?"),
                        {m_members[QStringLiteral("dan")].id})
                     .toInt(),
                 32000);

        const QString out = file(QStringLiteral("RANK21.TXT"));
        r = gav({QStringLiteral("report"), QStringLiteral("rank"), QStringLiteral("--week"),
                 QStringLiteral("21"), QStringLiteral("--out"), out},
                ann);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QFile got(out);
        QVERIFY(got.open(QIODevice::ReadOnly));
        QFile expected(kData + QStringLiteral("RANK21-MINWEEKS.TXT"));
        QVERIFY(expected.open(QIODevice::ReadOnly));
        // Compared byte by byte with the kept report, so spacing, line ends and the form feed
        // count as well.
        const QByteArray actual = got.readAll();
        if (actual != expected.readAll()) {
            // Saved next to the expected file, because the temporary folder is deleted after the
            // test. Failing to write it changes nothing: the test fails in any case.
            QFile keep(kData + QStringLiteral("RANK21-MINWEEKS.TXT.actual"));
            if (keep.open(QIODevice::WriteOnly))
                keep.write(actual);
            QFAIL("the ranking report differs from RANK21-MINWEEKS.TXT (see .actual)");
        }
    }

    // rules set goes through the rules window: its handlers adjust what is typed, and its OK
    // recomputes the yearly totals when the preseason rule changes.
    void rulesThroughTheRulesWindow() {
        makePool();
        const QString ann = QStringLiteral("ann"), bob = QStringLiteral("bob");
        const auto rules = [&] {
            return gav({QStringLiteral("rules"), QStringLiteral("show")}).json();
        };
        const auto set = [&](const QStringList& values) {
            return gav(QStringList{QStringLiteral("rules"), QStringLiteral("set")} + values, ann);
        };

        // A contribution keeps the other one; the pot distribution always adds up to 100.
        Run r = set({QStringLiteral("WeekPoolPoints=3")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QJsonObject now = rules();
        QCOMPARE(now.value(QStringLiteral("WeekPoolPoints")).toDouble(), 3.0);
        QCOMPARE(now.value(QStringLiteral("YearPoolPoints")).toDouble(), 2.0);
        QCOMPARE(now.value(QStringLiteral("TotalPoints")).toDouble(), 5.0);
        r = set({QStringLiteral("YearlyDist1st=50"), QStringLiteral("YearlyDist2nd=30"),
                 QStringLiteral("YearlyDist3rd=20")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        now = rules();
        QCOMPARE(now.value(QStringLiteral("YearlyDist1st")).toInt(), 50);
        QCOMPARE(now.value(QStringLiteral("YearlyDist2nd")).toInt(), 30);
        QCOMPARE(now.value(QStringLiteral("YearlyDist3rd")).toInt(), 20);
        // The remaining shares adapt to the typed one. With 60 for the first place the second gets
        // the other 40 and the third nothing.
        r = set({QStringLiteral("YearlyDist1st=60")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        now = rules();
        QCOMPARE(now.value(QStringLiteral("YearlyDist2nd")).toInt(), 40);
        QCOMPARE(now.value(QStringLiteral("YearlyDist3rd")).toInt(), 0);

        // A corrected preseason week counts for the year only with the preseason rule.
        QVERIFY(save(ann, ann, 1, QStringLiteral("1:MIA,15:DAL"), 30).code == 0);
        // Cat's own sheet, so that she gets no quick picks.
        QVERIFY(save(QStringLiteral("cat"), QStringLiteral("cat"), 1,
                     QStringLiteral("1:BUF,15:CHI"), 30)
                    .code == 0);
        QVERIFY(week(ann, {QStringLiteral("lock"), QStringLiteral("1")}).code == 0);
        r = week(ann, {QStringLiteral("correct"), QStringLiteral("1"), QStringLiteral("--results"),
                       kData + "results1.csv"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // A lambda, since the same row is read three times: before the rule is switched on, with
        // it, and after it is switched off again.
        const auto annInWeek1 = [&] {
            return rowOf(show({QStringLiteral("yearrank"), QStringLiteral("1")}),
                         QStringLiteral("YearSheets"), ann);
        };
        QJsonObject y = annInWeek1();
        // Without the rule the picks do not count for the year, yet the money does: two sheets at
        // 3 each make the pot of 6 that Ann has won.
        QCOMPARE(y.value(QStringLiteral("CorrectCount")).toInt(), 0);
        QCOMPARE(y.value(QStringLiteral("WeeksPlayed")).toInt(), 0);
        QVERIFY(SameMoney(y.value(QStringLiteral("Account")).toDouble(), 6));  // the week's pot
        // No correction is run in between. The yearly numbers must change through the rules
        // command alone, and change back when the rule is taken away.
        r = set({QStringLiteral("Preseason=true")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(rules().value(QStringLiteral("Preseason")).toBool(), true);
        y = annInWeek1();
        QCOMPARE(y.value(QStringLiteral("CorrectCount")).toInt(), 2);
        QCOMPARE(y.value(QStringLiteral("WeeksPlayed")).toInt(), 1);
        r = set({QStringLiteral("Preseason=false")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(annInWeek1().value(QStringLiteral("CorrectCount")).toInt(), 0);

        // Rating points need confidence ratings; turning them on puts their criterion first.
        r = set({QStringLiteral("CRatings=1,2,3")});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(QStringLiteral("CRatings can only be set while ConRating is on.")));
        QCOMPARE(rules().value(QStringLiteral("ConRatingRequired")).toInt(), 0);
        r = set({QStringLiteral("ConRating=true"), QStringLiteral("CRatings=1,2,5")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        now = rules();
        QCOMPARE(now.value(QStringLiteral("ConRating")).toBool(), true);
        // Three points are given, so three ratings are required, and the unused places of the list
        // read 255. Points need not run without gaps: 1, 2 and 5 are accepted.
        QCOMPARE(now.value(QStringLiteral("ConRatingRequired")).toInt(), 3);
        QCOMPARE(Codes(now.value(QStringLiteral("CRatings"))).mid(0, 4),
                 (QList<int>{1, 2, 5, 255}));
        // Switching the ratings on also turns the Monday tie-breaker off and moves the number of
        // correct picks to the second place, because the rating points take the first.
        QCOMPARE(now.value(QStringLiteral("MondayTieBreaker")).toBool(), false);
        QCOMPARE(now.value(QStringLiteral("RankByConRatingPoints")).toInt(), 1);
        QCOMPARE(now.value(QStringLiteral("RankTotalCorrect")).toInt(), 2);

        // Ratings on a sheet: each from 1 to the week's number, each once, all of them or a Yes.
        const QString picks = QStringLiteral("1:MIA,2:DAL,15:CHI");
        const struct {
            const char* ratings;
            const char* message;
        } refused[] = {
            {"1:1,2:2,15:2", "Rating 2 is given to more than one game."},
            {"1:4,2:2,15:1", "The rating of game 1 must be from 1 to 3."},
            {"1:1,2:2",
             "All Confidence Ratings have not been entered.  Do you wish to continue? [No]"},
        };
        for (const auto& c : refused) {
            r = save(bob, bob, 5, picks, 30,
                     {QStringLiteral("--ratings"), QString::fromLatin1(c.ratings)});
            QCOMPARE(r.code, 2);
            QVERIFY2(r.err.contains(QString::fromLatin1(c.message)), qPrintable(r.err));
        }
        // Three refused saves must have left no sheet behind, not even one with the picks and
        // without the ratings.
        QCOMPARE(scalar(QStringLiteral("select count(*) from Sheet where WeekId=5")).toInt(), 0);
        r = save(bob, bob, 5, picks, 30,
                 {QStringLiteral("--ratings"), QStringLiteral("1:3,2:1,15:2")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(Codes(sheetOf(show({QStringLiteral("week"), QStringLiteral("5")}), bob)
                           .value(QStringLiteral("CRatings"))),
                 Cells(3, 1, 2));

        // With the picked percentages shown, the lock stores those of the locked week.
        QVERIFY(set({QStringLiteral("DisplayPercentage=true")}).code == 0);
        r = save(QStringLiteral("cat"), QStringLiteral("cat"), 5,
                 QStringLiteral("1:BUF,2:DAL,15:CHI"), 25,
                 {QStringLiteral("--ratings"), QStringLiteral("1:1,2:2,15:3")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(week(ann, {QStringLiteral("lock"), QStringLiteral("5")}).code == 0);
        const QJsonArray games = show({QStringLiteral("week"), QStringLiteral("5")})
                                     .value(QStringLiteral("Games"))
                                     .toArray();
        QCOMPARE(games.size(), 3);
        // Away and home percentages by game. Bob has MIA and Cat BUF, which makes 50 to 50. Both
        // have DAL, the away team of game 2, hence 100 to 0, and both have CHI, the home team of
        // game 15, hence 0 to 100.
        const int odds[3][2] = {{50, 50}, {100, 0}, {0, 100}};
        for (int g = 0; g < 3; ++g) {
            QCOMPARE(games[g].toObject().value(QStringLiteral("AwayOdds")).toInt(), odds[g][0]);
            QCOMPARE(games[g].toObject().value(QStringLiteral("HomeOdds")).toInt(), odds[g][1]);
        }
    }

    // Every refusal ends with status 2, its reason on stderr and the pool file as it was.
    void refusals_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("csv");  // written to bad.csv, named by %CSV% in args
        QTest::addColumn<QString>("message");
        // The table is built before the pool exists, so paths and Bob's id are not known yet.
        // Markers stand in for them, and refusals replaces them just before the run.
        const QString csv = QStringLiteral("%CSV%");
        // `who` is a key of m_members, "wrong" for a failed login, or empty for nobody. The rows
        // share one pool: week 5 is locked and week 6 open.
        QTest::newRow("a player who is no manager locks")
            << "bob" << QStringList{"week", "lock", "6"} << QString()
            << "Only a pool manager can lock a week.";
        QTest::newRow("a save into a locked week")
            << "bob" << QStringList{"sheet",        "save",  "--week",  "5",
                                    "--player",     "%BOB%", "--picks", "1:MIA,2:DAL,15:CHI",
                                    "--tiebreaker", "30"}
            << QString() << "This week has been locked.  It is too late to save picks.";
        // Being a manager does not help while a week is locked. She has to unlock it first, as
        // scriptedSeason does before changing Cat's sheet.
        QTest::newRow("a manager's save into a locked week")
            << "ann" << QStringList{"sheet",        "save", "--week",  "5",
                                    "--player",     "1",    "--picks", "1:MIA,2:DAL,15:CHI",
                                    "--tiebreaker", "30"}
            << QString() << "This week has been locked.  It is too late to save picks.";
        QTest::newRow("another player's sheet")
            << "bob" << QStringList{"sheet",        "save", "--week",  "6",
                                    "--player",     "1",    "--picks", "1:MIA,2:DAL,15:PIT",
                                    "--tiebreaker", "30"}
            << QString() << "Only a pool manager can change another player's sheet.";
        // The teams of game 1 in week 6 are BUF and MIA. DAL is a known team, number 4, so the
        // refusal comes from the game and not from the name.
        QTest::newRow("a team that does not play in the game")
            << "bob" << QStringList{"sheet",        "save",  "--week",  "6",
                                    "--player",     "%BOB%", "--picks", "1:DAL,2:CHI,15:PIT",
                                    "--tiebreaker", "30"}
            << QString() << "Team 4 does not play in game 1.";
        // The tie-breaker is left out while all picks are there, so exactly one question comes up,
        // and without a terminal it is answered No.
        QTest::newRow("a question answered No")
            << "bob" << QStringList{"sheet",    "save",  "--week",  "6",
                                    "--player", "%BOB%", "--picks", "1:MIA,2:CHI,15:PIT"}
            << QString()
            << "Monday night's total points have not been entered.  Do you wish to continue? [No]";
        QTest::newRow("a spread that is no number")
            << "ann" << QStringList{"week", "spreads", "6", "--file", csv}
            << "GameId,Spread\n1,-3\n2,abc\n15,1\n"
            << "bad.csv: line 3: Spread \"abc\" is not a number";
        QTest::newRow("a spreads file without its header")
            << "ann" << QStringList{"week", "spreads", "6", "--file", csv} << "1,-3\n"
            << "bad.csv: line 1: the header must read \"GameId,Spread\"";
        QTest::newRow("a result with an unknown mark")
            << "ann" << QStringList{"week", "correct", "5", "--results", csv}
            << "GameId,AwayScore,HomeScore,Mark\n1,20,24,\n2,17,14,\n15,10,21,draw\n"
            << "bad.csv: line 4: Mark \"draw\"";
        // Games 1, 2 and 15 exist in a week of three, so 3 is unknown. The message says Week 1 for
        // WeekId 5, the same numbering as in the title of the reports.
        QTest::newRow("a result for a game the week does not have")
            << "ann" << QStringList{"week", "correct", "5", "--results", csv}
            << "GameId,AwayScore,HomeScore,Mark\n1,20,24,\n3,17,14,\n"
            << "bad.csv: line 3: Week 1 has no game 3";
        // The comma at the end counts. "1,20,24," has four fields, the last one empty, while
        // "1,20,24" has three and is refused.
        QTest::newRow("a result row with a field missing")
            << "ann" << QStringList{"week", "correct", "5", "--results", csv}
            << "GameId,AwayScore,HomeScore,Mark\n1,20,24\n"
            << "bad.csv: line 2: 3 fields where 4 are needed";
        QTest::newRow("a score of three digits")
            << "ann" << QStringList{"week", "correct", "5", "--results", csv}
            << "GameId,AwayScore,HomeScore,Mark\n1,20,124,\n"
            << "bad.csv: line 2: HomeScore \"124\" is not a score";
        QTest::newRow("a wrong password") << "wrong" << QStringList{"week", "lock", "6"}
                                          << QString() << "Invalid Password. Try Again.";
        // The file itself is good, so only the missing right can be the reason. The same holds for
        // the correction below.
        QTest::newRow("a player who is no manager enters spreads")
            << "bob" << QStringList{"week", "spreads", "6", "--file", csv}
            << "GameId,Spread\n1,-3\n2,1\n15,1\n"
            << "Only a pool manager can enter spreads.";
        QTest::newRow("a player who is no manager corrects")
            << "bob" << QStringList{"week", "correct", "5", "--results", csv}
            << "GameId,AwayScore,HomeScore,Mark\n1,20,24,\n"
            << "Only a pool manager can correct a week.";
        QTest::newRow("a player who is no manager sets the rules")
            << "bob" << QStringList{"rules", "set", "WeekPoolPoints=9"} << QString()
            << "Only a pool manager can change the rules.";
        QTest::newRow("a player who is no manager adds a player")
            << "bob" << QStringList{"player", "add", "--first", "Eve"} << QString()
            << "Only a pool manager can add players.";
        // Player 1 exists, but no --as is given. Without a login nobody counts as a manager.
        QTest::newRow("nobody logged in unlocks")
            << "" << QStringList{"week", "unlock", "5"} << QString()
            << "Only a pool manager can unlock a week.";
        QTest::newRow("correcting an open week")
            << "ann" << QStringList{"week", "correct", "6", "--results", csv}
            << "GameId,AwayScore,HomeScore,Mark\n1,20,24,\n"
            << "Only a locked, correcting or finished week can be corrected.";
        QTest::newRow("all picks of an open week")
            << "ann" << QStringList{"report", "allpicks", "--week", "6", "--out", "%DIR%/A.TXT"}
            << QString() << "Week #6 hasn't been locked yet!";
        QTest::newRow("another player's sheet of an open week")
            << "bob" << QStringList{"report",   "player", "--week", "6",
                                    "--player", "1",      "--out",  "%DIR%/P.TXT"}
            << QString() << "You may not print another player's sheet while the week is open.";
        QTest::newRow("a player who is no manager backs up")
            << "bob" << QStringList{"backup", "%DIR%/copy.mdb"} << QString()
            << "Only a pool manager can back up the database.";
        // A text file takes the place of the backup. It must be recognised before the pool in use
        // is touched.
        QTest::newRow("a restore from a file that is no pool")
            << "ann" << QStringList{"restore", csv} << "GameId,Spread\n"
            << "is not a sound GAV 96 pool database";
    }
    void refusals() {
        QFETCH(QString, who);
        QFETCH(QStringList, args);
        QFETCH(QString, csv);
        QFETCH(QString, message);
        // Built by the first row and used by all. This works because a refusal leaves the pool
        // unchanged, which every row proves with its digests.
        if (!m_refusalsReady) {
            makePool();
            // Week 5 locked with two sheets; Bob has a sheet for the open week 6.
            QVERIFY(save(QStringLiteral("ann"), QStringLiteral("ann"), 5,
                         QStringLiteral("1:BUF,2:PIT,15:CHI"), 40)
                        .code == 0);
            QVERIFY(save(QStringLiteral("bob"), QStringLiteral("bob"), 5,
                         QStringLiteral("1:MIA,2:DAL,15:CHI"), 30)
                        .code == 0);
            QVERIFY(
                week(QStringLiteral("ann"), {QStringLiteral("lock"), QStringLiteral("5")}).code ==
                0);
            // Bob's own sheet in the open week gives the refused saves something they could spoil.
            QVERIFY(save(QStringLiteral("bob"), QStringLiteral("bob"), 6,
                         QStringLiteral("1:MIA,2:CHI,15:PIT"), 30)
                        .code == 0);
            // Set at the very end: makePool clears it, and when a step above fails the next row
            // prepares the pool again.
            m_refusalsReady = true;
        }
        // Written only after the pool is ready, because makePool would replace the folder and the
        // file with it.
        if (!csv.isEmpty())
            writeFile(QStringLiteral("bad.csv"), csv);
        // A reference, so that the replacement changes the list that is passed on. Arguments
        // without a marker stay as they are.
        for (QString& a : args) {
            a.replace(QStringLiteral("%CSV%"), file(QStringLiteral("bad.csv")));
            a.replace(QStringLiteral("%DIR%"), m_dir->path());
            a.replace(QStringLiteral("%BOB%"),
                      QString::number(m_members[QStringLiteral("bob")].id));
        }
        // Taken after the preparations. The one gavctl run below is all that lies between the two
        // digests.
        const QByteArray before = digest();
        const Run r = gav(args, who);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Nothing may appear on stdout, so that a script reading the output does not take a
        // refusal for a result.
        QVERIFY2(r.out.isEmpty(), r.out.constData());
        QCOMPARE(digest(), before);
        // A journal left beside the pool file would point to a transaction that was neither
        // finished nor rolled back.
        QVERIFY(!QFile::exists(poolFile() + QStringLiteral("-journal")));
        // The output files named in some rows must not exist after a refusal. They are looked for
        // after every row, which costs nothing.
        QVERIFY(!QFile::exists(file(QStringLiteral("A.TXT"))));
        QVERIFY(!QFile::exists(file(QStringLiteral("P.TXT"))));
        QVERIFY(!QFile::exists(file(QStringLiteral("copy.mdb"))));
    }

    // A season file with a bad row creates no pool.
    void initRefusesABadSeason_data() {
        QTest::addColumn<QString>("teams");
        QTest::addColumn<QString>("games");
        QTest::addColumn<QString>("message");
        // The rows start from the good files and change a single place, so each message can have
        // only one cause.
        QFile t(kData + "teams.csv"), g(kData + "games.csv");
        QVERIFY(t.open(QIODevice::ReadOnly) && g.open(QIODevice::ReadOnly));
        const QString teams = QString::fromUtf8(t.readAll());
        const QString games = QString::fromUtf8(g.readAll());
        QTest::newRow("a team in the wrong conference")
            << QString(teams).replace(QStringLiteral("4,Dallas,Cowboys,DAL,4,2"),
                                      QStringLiteral("4,Dallas,Cowboys,DAL,4,1"))
            << games << "TEAMS.csv: line 5: DivisionId 4 belongs to ConferenceId 2, not 1";
        QTest::newRow("a game of an unknown team")
            << teams << games + QStringLiteral("7,1,1996-09-01 13:00,NYG,BUF\n")
            << "GAMES.csv: line 12: AwayAbbrev \"NYG\" is not a team of TEAMS.csv";
        // Game 2 of week 6 becomes game 3, which leaves the ids 1, 3 and 15. The rule is about the
        // whole week, so the message names the week and no line.
        QTest::newRow("a week whose game ids have a gap")
            << teams << QString(games).replace(QStringLiteral("6,2,"), QStringLiteral("6,3,"))
            << "GAMES.csv: week 6: a week of 3 games uses GameIds 1, 2 and 15";
    }
    void initRefusesABadSeason() {
        QFETCH(QString, teams);
        QFETCH(QString, games);
        QFETCH(QString, message);
        // Does not use makePool: the test is about a pool that must not come into being. The
        // folder for it is not created here either.
        m_dir = std::make_unique<QTemporaryDir>();
        m_pool = m_dir->filePath(QStringLiteral("pool"));
        m_members.clear();
        writeFile(QStringLiteral("TEAMS.csv"), teams);
        writeFile(QStringLiteral("GAMES.csv"), games);
        const Run r = gav({QStringLiteral("init"), QStringLiteral("--teams"),
                           file(QStringLiteral("TEAMS.csv")), QStringLiteral("--games"),
                           file(QStringLiteral("GAMES.csv"))});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!m_pools.HoldsPool(m_pool));
        // The bundled season, and a second init refused.
        QCOMPARE(gav({QStringLiteral("init")}).code, 0);
        const QByteArray made = digest();
        const Run again = gav({QStringLiteral("init")});
        // A pool with data in it is not overwritten by a second init, and the digest shows that
        // not a row was changed.
        QCOMPARE(again.code, 2);
        QVERIFY2(again.err.contains(QStringLiteral("already")), qPrintable(again.err));
        QCOMPARE(digest(), made);
        QCOMPARE(scalar(QStringLiteral("select count(*) from Team")).toInt(), 30);
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no command") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"frobnicate"};
        QTest::newRow("unknown global option") << QStringList{"--bogus", "check"};
        QTest::newRow("show week without a week") << QStringList{"show", "week"};
        QTest::newRow("show week 22") << QStringList{"show", "week", "22"};
        QTest::newRow("sheet save without a player")
            << QStringList{"sheet", "save", "--week", "5", "--picks", "1:BUF"};
        QTest::newRow("picks without a colon")
            << QStringList{"sheet", "save", "--week", "5", "--player", "1", "--picks", "1-BUF"};
        QTest::newRow("a game named twice") << QStringList{
            "sheet", "save", "--week", "5", "--player", "1", "--picks", "1:BUF,1:MIA"};
        QTest::newRow("a tie-breaker of three digits")
            << QStringList{"sheet",   "save",  "--week",       "5",  "--player", "1",
                           "--picks", "1:BUF", "--tiebreaker", "100"};
        QTest::newRow("an unknown rule") << QStringList{"rules", "set", "Foo=1"};
        QTest::newRow("a rule without a value") << QStringList{"rules", "set", "ConRating"};
        QTest::newRow("a flag that is no flag") << QStringList{"rules", "set", "Spread=maybe"};
        QTest::newRow("a report without --as")
            << QStringList{"report", "rank", "--week", "5", "--out", "x.txt"};
        QTest::newRow("an unknown report")
            << QStringList{"report", "ranking", "--week", "5", "--out", "x.txt"};
        QTest::newRow("init with only teams") << QStringList{"init", "--teams", "t.csv"};
        QTest::newRow("backup without a file") << QStringList{"backup"};
        QTest::newRow("week lock without a week") << QStringList{"week", "lock"};
    }
    // A usage error touches nothing: not even a missing pool folder is created.
    void usageErrors() {
        // Each row ends with status 1 before any pool is opened. That is why rows such as a report
        // without --as need no pool to fail in the expected way.
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        // A path inside a folder of this test's own, never created, so that its absence after the
        // run shows that nothing was touched.
        const QString pool = dir.filePath(QStringLiteral("nothing-here"));
        // The environment takes its folders from m_dir, so one must exist even though the pool
        // lies elsewhere. This matters when the test is run alone.
        if (!m_dir)
            m_dir = std::make_unique<QTemporaryDir>();
        const Run r = gav(args, {}, {}, pool);
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(QStringLiteral("usage: gavctl")));
        if (CliPools::ServerMode())
            QVERIFY(!m_pools.HoldsPool(pool));
        else
            QVERIFY(!QFileInfo::exists(pool));
    }

    // The first player of a new pool is player 1 and a manager; nobody else may add players
    // without logging in as one.
    void firstPlayer() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_pool = m_dir->filePath(QStringLiteral("pool"));
        m_members.clear();
        // Without csv files init takes the bundled season. The small one is not needed to add
        // players.
        QCOMPARE(gav({QStringLiteral("init")}).code, 0);
        // The missing password ends the command before a player is written, so the pool stays
        // without players and the next attempt is still the first.
        Run r = gav({QStringLiteral("player"), QStringLiteral("add"), QStringLiteral("--first"),
                     QStringLiteral("Zed")});
        QCOMPARE(r.code, 2);  // no password: no terminal and no GAV_NEW_PASSWORD
        QCOMPARE(scalar(QStringLiteral("select count(*) from Player")).toInt(), 0);
        r = gav({QStringLiteral("player"), QStringLiteral("add"), QStringLiteral("--first"),
                 QStringLiteral("Zed"), QStringLiteral("--phone"), QStringLiteral("123")},
                {}, QStringLiteral("zpw"));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.trimmed(), QByteArray("1"));
        // From now on there is a manager, and the same call without a login is refused although it
        // gives a password.
        r = gav({QStringLiteral("player"), QStringLiteral("add"), QStringLiteral("--first"),
                 QStringLiteral("Yan")},
                {}, QStringLiteral("ypw"));
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(QStringLiteral("Only a pool manager can add players.")));
        // The player list (phones, e-mail addresses) is shown to logged-in players only.
        m_members[QStringLiteral("zed")] = {1, QStringLiteral("ZPW")};  // any letter case
        const QJsonArray players = show({QStringLiteral("players")}, QStringLiteral("zed"))
                                       .value(QStringLiteral("Players"))
                                       .toArray();
        QCOMPARE(players.size(), 1);
        const QJsonObject zed = players[0].toObject();
        QCOMPARE(zed.value(QStringLiteral("PlayerId")).toInt(), 1);
        QCOMPARE(zed.value(QStringLiteral("Manager")).toBool(), true);
        QCOMPARE(zed.value(QStringLiteral("Phone")).toString(), QStringLiteral("123"));
        // The key itself must be missing from the JSON, not just empty.
        QVERIFY(!zed.contains(QStringLiteral("Password")));
        // The password is stored as a hash, and it lets him in.
        const QString stored = scalar(QStringLiteral("select Password from Player")).toString();
        // Both spellings are looked for, because either could have been stored before hashing was
        // applied.
        QVERIFY(!stored.contains(QStringLiteral("ZPW")) && !stored.contains(QStringLiteral("zpw")));
        r = gav({QStringLiteral("player"), QStringLiteral("add"), QStringLiteral("--first"),
                 QStringLiteral("Yan"), QStringLiteral("--manager")},
                QStringLiteral("zed"), QStringLiteral("ypw"));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // --manager is stored as -1, the same form of true as the other flags of the pool.
        QCOMPARE(scalar(QStringLiteral("select Manager from Player where FirstName='Yan'")).toInt(),
                 -1);
    }

    // The settings file cannot be written (its folder would have to be made inside a file): the
    // login is not remembered, which is a warning and no failure. The command does its work
    // once and exits 0.
    void rememberingTheLoginFails_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("player add") << QStringList{"player", "add", "--first", "Eve"};
        QTest::newRow("rules set") << QStringList{"rules", "set", "WeekPoolPoints=7"};
    }
    void rememberingTheLoginFails() {
        QFETCH(QStringList, args);
        makePool();
        const QString blocked = file(QStringLiteral("blocked"));
        writeFile(QStringLiteral("blocked"), QStringLiteral("a file where a folder would go"));
        QProcessEnvironment env = baseEnvironment();
        // Takes the place of the config folder of baseEnvironment. A folder below a plain file
        // cannot be made, and this fails for every user, which missing write permission would not.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), blocked);
        // Built by hand instead of through gav, since gav has no way to change the settings
        // folder.
        env.insert(QStringLiteral("GAV_PASSWORD"), m_members[QStringLiteral("ann")].password);
        env.insert(QStringLiteral("GAV_NEW_PASSWORD"), QStringLiteral("evepw"));
        const Run r = launch(m_pools.Options(m_pool) +
                                 QStringList{QStringLiteral("--as"), QStringLiteral("1")} + args,
                             env);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The warning has to appear, otherwise the test would not show that saving the settings
        // was really tried.
        QVERIFY2(r.err.contains(QStringLiteral("Error 76 occurred for reason: Path not found")),
                 qPrintable(r.err));
        if (args.first() == QLatin1String("player")) {
            bool ok = false;
            // The output must still be the bare id. The warning goes to stderr and does not mix
            // with it.
            const int id = r.out.trimmed().toInt(&ok);
            QVERIFY2(ok && id > 1, r.out.constData());
            // Exactly one Eve: the failure to remember the login must not make the command run a
            // second time or undo its work.
            QCOMPARE(scalar(QStringLiteral("select count(*) from Player where FirstName = 'Eve'"))
                         .toInt(),
                     1);
        } else {
            QVERIFY(r.out.isEmpty());
            QVERIFY(SameMoney(scalar(QStringLiteral("select WeekPoolPoints from Rules")).toDouble(),
                              7.0));
        }
    }

    // Backup and restore as the manager: the restored file replaces the pool, the previous one
    // stays beside it.
    // Runs one statement on the test pool behind the program's back.
    void breakPool(const QString& sql) {
        if (CliPools::ServerMode())
            serverExec(m_pool, sql);
        else
            fileExec(poolFile(), {sql});
    }

    // A pool damaged behind the program's back: the step that meets the damage raises its error,
    // gavctl shows it and the command fails, whatever the command had shown before.
    void damagedPoolFailsTheCommand_data() {
        // `damage` is the statement run on the pool, `args` the command that has to meet it, and
        // `error` a part of the message expected on stderr.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("fileOnly");  // a text in a number column: a pool file only
        // SQLite stores a text in a number column when it cannot be converted, so this damage is
        // possible in a file. A server refuses the statement itself, hence `fileOnly`.
        QTest::newRow("a game row with a text for a number, show week")
            << "UPDATE Game SET AwayOdds = 'x' WHERE WeekId = 5 AND GameId = 2"
            << QStringList{"show", "week", "5"} << "Error 13 occurred for reason" << true;
        QTest::newRow("a damaged sheet, show week")
            << "UPDATE Sheet SET Picks = 'x' WHERE WeekId = 5" << QStringList{"show", "week", "5"}
            << "Error 13 occurred for reason" << false;
        QTest::newRow("a damaged sheet, show rank")
            << "UPDATE Sheet SET Picks = 'x' WHERE WeekId = 5" << QStringList{"show", "rank", "5"}
            << "Error 13 occurred for reason" << false;
        // The command does not ask for teams. The error comes from the loading of the pool, which
        // every command goes through; the week and the rules rows below work the same way.
        QTest::newRow("a team row with a text for a number, the pool's loading")
            << "UPDATE Team SET ConferenceId = 'x' WHERE TeamId = 1"
            << QStringList{"show", "players"} << "Error 13 occurred for reason" << true;
        QTest::newRow("a week row with a text for a number, the pool's loading")
            << "UPDATE Week SET WeekPot = 'x' WHERE WeekId = 7" << QStringList{"show", "week", "5"}
            << "Error 13 occurred for reason" << true;
        QTest::newRow("no rules row, the pool's loading")
            << "DELETE FROM Rules" << QStringList{"show", "players"}
            << "Error 3021 occurred for reason" << false;
    }
    void damagedPoolFailsTheCommand() {
        QFETCH(QString, damage);
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        QFETCH(bool, fileOnly);
        if (fileOnly && CliPools::ServerMode())
            QSKIP("a server column holds only its own type");
        makePool();
        const QString ann = QStringLiteral("ann");
        // Gives the rows that damage a sheet something to change. On an empty table the UPDATE
        // would succeed without any effect.
        Run r = save(ann, ann, 5, QStringLiteral("1:BUF,2:PIT,15:CHI"), 40);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The same command has to succeed first. Only then can its failure after the damage be put
        // down to the damage.
        r = gav(args, ann);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        breakPool(damage);
        r = gav(args, ann);
        QVERIFY2(r.code == 2, qPrintable(r.err));
        QVERIFY2(r.err.contains(error), qPrintable(r.err));
    }

    // A correction whose NFL standings cannot be read back (a game of a team that is not in the
    // pool) fails: the error is shown, the command fails and the week stays as it was.
    void failedCorrectionKeepsTheWeek() {
        makePool();
        const QString ann = QStringLiteral("ann");
        Run r = save(ann, ann, 6, QStringLiteral("1:MIA,2:DAL,15:SF"), 40);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = week(ann, {QStringLiteral("lock"), QStringLiteral("6")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Team 99 does not exist. The change is made after the lock, which needs a sound week, and
        // before the correction, which has to look the team up.
        breakPool(QStringLiteral("UPDATE Game SET HomeId = 99 WHERE WeekId = 6 AND GameId = 1"));
        r = week(ann, {QStringLiteral("correct"), QStringLiteral("6"), QStringLiteral("--results"),
                       kData + "results6-monday-open.csv"});
        QVERIFY2(r.code == 2, qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("Error 3265 occurred for reason")),
                 qPrintable(r.err));
        // Status 2 means that the week is still just locked. Together with the empty standings
        // this shows that no part of the correction was kept.
        QCOMPARE(scalar(QStringLiteral("select WeekStatus from Week where WeekId = 6")).toInt(), 2);
        QCOMPARE(
            scalar(QStringLiteral("select count(*) from TeamStandings where WeekId = 6")).toInt(),
            0);
    }

    void backupAndRestore() {
        if (CliPools::ServerMode())
            QSKIP("a restore replaces a pool file; on a server see serverBackupAndRestore");
        makePool();
        // The copy lies outside the pool folder, so the search for kept files further down cannot
        // find it by mistake.
        const QString copy = file(QStringLiteral("gavbak.mdb"));
        Run r = gav({QStringLiteral("backup"), copy}, QStringLiteral("ann"));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("Database backup successful.")));
        QVERIFY(QFile::exists(copy));
        // A second backup onto the same file asks first.
        r = gav({QStringLiteral("backup"), copy}, QStringLiteral("ann"));
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(QStringLiteral("Do you want to replace it? [No]")));

        // A change made after the backup. The restore has to take it away, which is how the test
        // sees that the old contents are back.
        QVERIFY(save(QStringLiteral("ann"), QStringLiteral("ann"), 5,
                     QStringLiteral("1:BUF,2:PIT,15:CHI"), 40)
                    .code == 0);
        QCOMPARE(scalar(QStringLiteral("select count(*) from Sheet")).toInt(), 1);
        // Bob's attempt comes first and must leave the sheet in place. If it went through, the
        // manager's restore below would prove nothing.
        r = gav({QStringLiteral("restore"), copy}, QStringLiteral("bob"));
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(QStringLiteral("Only a pool manager can restore the database.")));
        QCOMPARE(scalar(QStringLiteral("select count(*) from Sheet")).toInt(), 1);
        r = gav({QStringLiteral("restore"), copy}, QStringLiteral("ann"));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The sheet is gone while the four players, who were there before the backup, remain.
        QCOMPARE(scalar(QStringLiteral("select count(*) from Sheet")).toInt(), 0);
        QCOMPARE(scalar(QStringLiteral("select count(*) from Player")).toInt(), 4);
        // The replaced pool is kept beside the new one under a name of its own. There is exactly
        // one, so Bob's refused attempt made none.
        const QStringList kept = QDir(m_pool).entryList({QStringLiteral("GAV.MDB.previous-*")});
        QCOMPARE(kept.size(), 1);

        // check and repair on a sound file: nothing changes.
        r = gav({QStringLiteral("check")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.trimmed(), QByteArray("ok"));
        // Repair may rewrite a file, so the digest is what shows that a sound pool keeps its
        // contents.
        const QByteArray sound = digest();
        r = gav({QStringLiteral("repair")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(digest(), sound);
    }

    // A pool whose master password hash was removed behind the program's back: WOMBAT does not
    // come back, check says so, and a manager's own password still works to set a new one.
    void masterPasswordHashRemoved() {
        makePool();
        // The pool has to pass before the row is deleted, so that the later complaint can only
        // come from the deletion.
        Run r = gav({QStringLiteral("check")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString remove =
            QStringLiteral("DELETE FROM PoolSetting WHERE Name = 'MasterPasswordHash'");
        if (CliPools::ServerMode())
            serverExec(m_pool, remove);
        else
            fileExec(poolFile(), {remove});
        const QStringList show{QStringLiteral("show"), QStringLiteral("winners")};
        QProcessEnvironment env = baseEnvironment();
        env.insert(QStringLiteral("GAV_PASSWORD"), QStringLiteral("wombat"));
        // Player 1 exists, but the text in GAV_PASSWORD is not her own password, and without the
        // stored hash nothing else can accept it.
        r = launch(m_pools.Options(m_pool) +
                       QStringList{QStringLiteral("--as"), QStringLiteral("1")} + show,
                   env);
        QCOMPARE(r.code, 2);
        // The refused login must not bring the row back by writing a default one.
        QVERIFY(scalar(QStringLiteral("SELECT COUNT(*) FROM PoolSetting WHERE Name = "
                                      "'MasterPasswordHash'"))
                    .toInt() == 0);
        r = gav({QStringLiteral("check")});
        QCOMPARE(r.code, 2);
        // check reports this on stdout as a finding about the pool, and ends with status 2.
        QVERIFY2(r.out.contains("The master password of this pool is missing"), r.out.constData());

        // The players' own logins do not depend on the missing row.
        QCOMPARE(gav(show, QStringLiteral("ann")).code, 0);
        env = baseEnvironment();
        env.insert(QStringLiteral("GAV_PASSWORD"), QStringLiteral("annpw"));
        env.insert(QStringLiteral("GAV_NEW_PASSWORD"), QStringLiteral("koala"));
        // Two passwords are needed at once: Ann's own to log in and the new master password to be
        // stored. Afterwards check has nothing left to report.
        r = launch(
            m_pools.Options(m_pool) + QStringList{QStringLiteral("--as"), QStringLiteral("1"),
                                                  QStringLiteral("master-password")},
            env);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = gav({QStringLiteral("check")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.trimmed(), QByteArray("ok"));
    }

    // A file that is no database: check fails, repair refuses to touch it.
    void checkADamagedFile() {
        if (CliPools::ServerMode())
            QSKIP("a damaged pool file");
        m_dir = std::make_unique<QTemporaryDir>();
        m_pool = m_dir->filePath(QStringLiteral("pool"));
        QVERIFY(QDir().mkpath(m_pool));
        QFile f(poolFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 bytes of "x" do not begin with the header of a database, so the file cannot be
        // opened as one although it is there and readable.
        f.write(QByteArray(4096, 'x'));
        // Closed by hand, because `f` lives to the end of the test and the bytes must be on disk
        // before the digest and the runs below.
        f.close();
        const QByteArray before = digest();
        Run r = gav({QStringLiteral("check")});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(QStringLiteral("Error ")));
        r = gav({QStringLiteral("repair")});
        QCOMPARE(r.code, 2);
        // Neither command may replace the file: what is left of a damaged pool must stay as it was
        // for other attempts to save it.
        QCOMPARE(digest(), before);
    }
    // init on a server: the same pool a new pool file gets; a second init, repair and a check
    // of a database without a pool change nothing.
    void serverInitCheckRepair() {
        if (!CliPools::ServerMode())
            QSKIP("a pool on a server");
        m_dir = std::make_unique<QTemporaryDir>();
        m_pool = m_dir->filePath(QStringLiteral("pool"));
        m_members.clear();
        Run r = gav({QStringLiteral("check")});
        QCOMPARE(r.code, 2);
        // There is no pool yet, and the message has to name the database that was tried. The check
        // must not create one on the way, as the next line shows.
        QVERIFY2(r.err.contains(m_pools.ConnInfo(m_pool)), qPrintable(r.err));
        QVERIFY(!m_pools.HoldsPool(m_pool));

        r = gav({QStringLiteral("init")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains("Created a pool on the server") &&
                     r.out.contains("The master password of this pool is the default"),
                 r.out.constData());
        const QString file = m_dir->filePath(QStringLiteral("file"));
        // Makes a pool file in the same test, whatever the engine of the run, by giving --pool
        // directly. It is the model for the contents on the server.
        r = gavWith({QStringLiteral("--pool"), file}, {QStringLiteral("init")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        Contents made = ServerContents(m_pools.ConnInfo(m_pool));
        Contents madeFile = FileContents(CliPools::FileOf(file));
        // Each holds the default master password's hash, with a salt of its own.
        for (Contents* c : {&made, &madeFile}) {
            // Taken out of both maps before they are compared. Each hash has its own random salt,
            // so two correct pools would always differ in this one table.
            const QStringList settings = c->take(QStringLiteral("PoolSetting"));
            QCOMPARE(settings.size(), 1);
            QVERIFY2(settings[0].startsWith(QStringLiteral("MasterPasswordHash|$argon2id$")),
                     qPrintable(settings[0]));
        }
        QCOMPARE(made, madeFile);
        QCOMPARE(made.value(QStringLiteral("Team")).size(), 30);
        QCOMPARE(made.value(QStringLiteral("Week")).size(), 21);
        QCOMPARE(made.value(QStringLiteral("Rules")).size(), 1);

        // Covers the two refusals below, a second init and a repair, neither of which may change
        // the pool.
        const QByteArray before = digest();
        r = gav({QStringLiteral("init")});
        QCOMPARE(r.code, 2);
        QVERIFY(r.out.isEmpty());
        QCOMPARE(digest(), before);

        r = gav({QStringLiteral("check")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.trimmed(), QByteArray("ok"));
        r = gav({QStringLiteral("repair")});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QStringLiteral("repair belongs to the pool file")),
                 qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(digest(), before);

        // The check finds what the pool's own rules forbid: a sheet of nobody.
        serverExec(m_pool, QStringLiteral("INSERT INTO Sheet (PlayerId, WeekId, Picks, CRatings) "
                                          "VALUES (999, 5, 'x', 'x')"));
        r = gav({QStringLiteral("check")});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.out.contains("sheets of players the pool does not have"), r.out.constData());
    }

    // A server pool backed up to a pool file holds the same, the file opens anywhere, and it
    // goes back into an empty database but never over a pool with rows.
    void serverBackupAndRestore() {
        if (!CliPools::ServerMode())
            QSKIP("a pool on a server");
        makePool();
        // Fills every kind of table, so that the comparison of the two engines is not made on
        // empty ones.
        playWeekFive();
        const QString server = m_pools.ConnInfo(m_pool);
        // The picture of the pool that the backup file, and later the database restored from it,
        // have to match row by row.
        const Contents original = ServerContents(server);
        QCOMPARE(original.value(QStringLiteral("Sheet")).size(), 3);
        QCOMPARE(original.value(QStringLiteral("CorrectionSheet")).size(), 1);
        QVERIFY(!original.value(QStringLiteral("TeamStandings")).isEmpty());

        // A folder with a file of the standard pool name in it, so that the backup can be used as
        // a pool by --pool without being renamed.
        const QString moved = m_dir->filePath(QStringLiteral("moved"));
        QVERIFY(QDir().mkpath(moved));
        const QString copy = CliPools::FileOf(moved);
        Run r = gav({QStringLiteral("backup"), copy}, QStringLiteral("bob"));
        QCOMPARE(r.code, 2);
        // The refused backup must not leave an empty file behind, which would make Ann's backup
        // ask about replacing it.
        QVERIFY(!QFile::exists(copy));
        r = gav({QStringLiteral("backup"), copy}, QStringLiteral("ann"));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("Database backup successful.")));
        // Hidden files are included in the list: no journal and no temporary file may be left
        // beside the finished copy.
        QCOMPARE(QDir(moved).entryList(QDir::Files | QDir::Hidden), QStringList{"GAV.MDB"});
        // Other users may neither read nor write the copy, as it holds the players' data and
        // password hashes.
        QCOMPARE(QFile::permissions(copy) & (QFile::ReadOther | QFile::WriteOther),
                 QFileDevice::Permissions());
        QCOMPARE(FileContents(copy), original);
        // The file is an ordinary pool file: checked, opened and logged in to as one.
        r = gavWith({QStringLiteral("--pool"), moved}, {QStringLiteral("check")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Read from the server, to be compared with the same view taken from the file and later
        // from the restored database.
        const QJsonObject week5 = show({QStringLiteral("week"), QStringLiteral("5")});
        QVERIFY(!week5.isEmpty());
        r = gavWith({QStringLiteral("--pool"), moved},
                    {QStringLiteral("show"), QStringLiteral("week"), QStringLiteral("5")},
                    QStringLiteral("ann"));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.json(), week5);

        // Not over a pool that holds rows: refused, nothing written.
        QVERIFY(save(QStringLiteral("bob"), QStringLiteral("bob"), 6,
                     QStringLiteral("1:MIA,2:CHI,15:PIT"), 30)
                    .code == 0);
        const QByteArray before = digest();
        r = gav({QStringLiteral("restore"), copy}, QStringLiteral("ann"));
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QStringLiteral("not empty")), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(digest(), before);

        // Into an empty database: the same pool, and it works.
        const QString back = m_dir->filePath(QStringLiteral("back"));
        // Runs without a login, because an empty database has no players who could log in. Over a
        // pool with rows the same command is refused.
        r = gav({QStringLiteral("restore"), copy}, {}, {}, back);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(ServerContents(m_pools.ConnInfo(back)), original);
        r = gav({QStringLiteral("check")}, {}, {}, back);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = gav({QStringLiteral("show"), QStringLiteral("week"), QStringLiteral("5")},
                QStringLiteral("ann"), {}, back);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.json(), week5);
        r = save(QStringLiteral("bob"), QStringLiteral("bob"), 5,
                 QStringLiteral("1:MIA,2:DAL,15:CHI"), 30);
        // The corrected state came over with the rows, so Bob's save is refused here just as in
        // the original pool.
        QCOMPARE(r.code, 2);  // week 5 stayed corrected
    }

    // A file that is not a sound pool of the program's own never reaches the server: refused,
    // and the database is left without a single table, even when the file is refused half-way
    // through its rows.
    void serverRestoreRefuses_data() {
        QTest::addColumn<QStringList>("statements");  // run on a new pool file
        QTest::addColumn<QByteArray>("bytes");        // else: the file's contents
        QTest::addColumn<QString>("message");
        // The rows come in two kinds. Those with `bytes` write the file as it is; the others let
        // init make a sound pool file and then change it with `statements`.
        QTest::newRow("a file that is no database")
            << QStringList{} << QByteArray(8192, 'x') << "is not a sound GAV 96 pool database";
        // A trigger or a further table would be no part of the program's own schema, so the file
        // is refused even though every row in it is in order.
        QTest::newRow("a trigger")
            << QStringList{"CREATE TRIGGER t AFTER INSERT ON Sheet BEGIN DELETE FROM Player; END"}
            << QByteArray() << "is not a sound GAV 96 pool database";
        QTest::newRow("another table") << QStringList{"CREATE TABLE Extra (x INTEGER)"}
                                       << QByteArray() << "is not a sound GAV 96 pool database";
        QTest::newRow("a stored query that is not the program's own")
            << QStringList{"UPDATE QueryDef SET Sql = 'SELECT * FROM Player' WHERE Name = "
                           "'WeekListGet'"}
            << QByteArray() << "is not a sound GAV 96 pool database";
        // 70000 does not fit a 16-bit column, whose limit is 32767. SQLite stores it all the same,
        // so the error appears only when the rows are on their way to the server.
        QTest::newRow("a number too large for its column")
            << QStringList{"UPDATE Team SET DivisionId = 70000 WHERE TeamId = 1"} << QByteArray()
            << "";
        QTest::newRow("a text where a number belongs")
            << QStringList{"UPDATE Game SET HomeId = 'abc' WHERE rowid = 3"} << QByteArray() << "";
    }
    void serverRestoreRefuses() {
        if (!CliPools::ServerMode())
            QSKIP("a pool on a server");
        QFETCH(QStringList, statements);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        m_dir = std::make_unique<QTemporaryDir>();
        m_pool = m_dir->filePath(QStringLiteral("pool"));
        const QString source = m_dir->filePath(QStringLiteral("source"));
        if (bytes.isEmpty()) {
            // Given with --pool, so the source is a file although the tests run on a server.
            QCOMPARE(gavWith({QStringLiteral("--pool"), source}, {QStringLiteral("init")}).code, 0);
            fileExec(CliPools::FileOf(source), statements);
        } else {
            QVERIFY(QDir().mkpath(source));
            QFile f(CliPools::FileOf(source));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        const Run r = gav({QStringLiteral("restore"), CliPools::FileOf(source)});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        // Rows may already have been sent when the error comes up. The database has to end up as
        // empty as it was, which takes one transaction around the tables and all their rows.
        QVERIFY(!m_pools.HoldsPool(m_pool));
    }

    // --server, else --pool, else Server= of gav.ini, else $GAV_POOL_DIR or the default folder.
    // The pool with a pool in it is "ini" (named by gav.ini); "other" is a database and "file" a
    // folder without one, so only a command on "ini" succeeds.
    void engineChoice_data() {
        QTest::addColumn<bool>("ini");  // gav.ini names the "ini" server
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("poolDir");  // GAV_POOL_DIR names the "file" folder
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("named");  // in stderr when it fails
        // Each row gives a set of sources and the status of check. Status 0 shows that the "ini"
        // pool was chosen; status 2 together with `named` shows which other place was tried.
        QTest::newRow("gav.ini") << true << QStringList{} << false << 0 << "";
        QTest::newRow("gav.ini over GAV_POOL_DIR") << true << QStringList{} << true << 0 << "";
        QTest::newRow("--server over gav.ini")
            << true << QStringList{"--server", "%OTHER%"} << false << 2 << "%OTHER%";
        QTest::newRow("--pool over gav.ini")
            << true << QStringList{"--pool", "%FILE%"} << false << 2 << "%FILE%";
        QTest::newRow("GAV_POOL_DIR without gav.ini")
            << false << QStringList{} << true << 2 << "%FILE%";
        QTest::newRow("the default folder")
            << false << QStringList{} << false << 2 << "%DIR%/data/GAV 96";
        QTest::newRow("--server without gav.ini")
            << false << QStringList{"--server", "%INI%"} << true << 0 << "";
        // Two explicit choices contradict each other. This is a usage error with status 1, and
        // neither of the two wins.
        QTest::newRow("--pool and --server together")
            << true << QStringList{"--pool", "%FILE%", "--server", "%INI%"} << false << 1
            << "give one";
        // The host is a folder path, which PostgreSQL clients take as the place of a local socket.
        // None exists there, so the connection fails without any network, and the message names
        // the connection string.
        QTest::newRow("a server that cannot be reached")
            << false << QStringList{"--server", "host=%DIR%/nowhere dbname=gav"} << false << 2
            << "host=%DIR%/nowhere dbname=gav";
        // The string would reach the right pool, but a password in it is refused. The message must
        // not repeat it, which is checked after every row.
        QTest::newRow("a password on the command line")
            << false << QStringList{"--server", "%INI% password=secret-pw"} << false << 2
            << "not shown";
    }
    void engineChoice() {
        if (!CliPools::ServerMode())
            QSKIP("a pool on a server");
        QFETCH(bool, ini);
        QFETCH(QStringList, options);
        QFETCH(bool, poolDir);
        QFETCH(int, code);
        QFETCH(QString, named);
        // The rows share one folder with one pool in it. The ending of its name tells it from the
        // folders of other tests, so the pool is made in the first row only, or again when another
        // test has replaced m_dir.
        if (!m_dir || !m_dir->path().endsWith(QStringLiteral("-choice"))) {
            m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                    QStringLiteral("/gavctl-XXXXXX-choice"));
            m_pool = m_dir->filePath(QStringLiteral("ini"));
            QCOMPARE(gav({QStringLiteral("init")}).code, 0);
        }
        const QString fileFolder = m_dir->filePath(QStringLiteral("file"));
        // Only a connection string is made here. Whether a pool exists behind it is checked at the
        // end.
        const QString other = m_pools.ConnInfo(m_dir->filePath(QStringLiteral("other")));
        // Replaces the markers of the table by this run's paths and strings. It is used for the
        // options and also for the expected message, so both name the same place.
        const auto fill = [&](QString text) {
            text.replace(QStringLiteral("%INI%"), m_pools.ConnInfo(m_pool));
            text.replace(QStringLiteral("%OTHER%"), other);
            text.replace(QStringLiteral("%FILE%"), fileFolder);
            text.replace(QStringLiteral("%DIR%"), m_dir->path());
            return text;
        };
        for (QString& o : options)
            o = fill(o);
        QProcessEnvironment env = baseEnvironment();
        // "GAV 96" below XDG_CONFIG_HOME is the folder where the program looks for gav.ini, and
        // baseEnvironment points XDG_CONFIG_HOME at "config".
        const QString config = m_dir->filePath(QStringLiteral("config/GAV 96"));
        QVERIFY(QDir().mkpath(config));
        {
            // The inner block closes the file, so its contents are written before gavctl starts.
            // It is truncated in every row: without `ini` it stays empty, and a Server= of the row
            // before cannot linger.
            QFile f(config + QStringLiteral("/gav.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            if (ini)
                f.write("[database]\nServer=" + m_pools.ConnInfo(m_pool).toUtf8() + "\n");
        }
        if (poolDir)
            env.insert(QStringLiteral("GAV_POOL_DIR"), fileFolder);
        // launch is used directly, since gav would add pool options of its own and take the choice
        // away from the program.
        const Run r = launch(options + QStringList{QStringLiteral("check")}, env);
        QVERIFY2(r.code == code, qPrintable(r.err));
        if (code == 0)
            QCOMPARE(r.out.trimmed(), QByteArray("ok"));
        else
            QVERIFY2(r.err.contains(fill(named)), qPrintable(r.err));
        QVERIFY2(!r.err.contains(QStringLiteral("secret-pw")), qPrintable(r.err));
        // A failed choice must not create what it did not find: no pool file in the folder and no
        // pool in the other database.
        QVERIFY(!QFile::exists(CliPools::FileOf(fileFolder)));
        QVERIFY(!m_pools.HoldsPool(m_dir->filePath(QStringLiteral("other"))));
    }

    // The small pool played to its end (weeks 5 and 21), then the next season: the players log
    // in with their old passwords, the rules stay, week 1 is Open and empty, and the finished
    // season is kept whole beside the pool, its winners shown by show history. A second new
    // season keeps the first season's copy and adds one of its own.
    void newSeason() {
        makePool();
        playWeekFive();
        const QString ann = QStringLiteral("ann"), cat = QStringLiteral("cat");
        // Ann and Cat play the last week, Bob does not. The correction of week 21 finishes the
        // season and fills the yearly winners that the history has to show later.
        QVERIFY(save(ann, ann, 21, QStringLiteral("1:BUF,15:CHI"), 30).code == 0);
        QVERIFY(save(cat, cat, 21, QStringLiteral("1:BUF,15:DAL"), 25).code == 0);
        QVERIFY(week(ann, {QStringLiteral("lock"), QStringLiteral("21")}).code == 0);
        Run r = week(ann, {QStringLiteral("correct"), QStringLiteral("21"),
                           QStringLiteral("--results"), kData + "results21.csv"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QJsonObject rules = gav({QStringLiteral("rules"), QStringLiteral("show")}).json();
        // Read before the change, because the new season empties the yearly tables. The prizes of
        // the kept season are compared with this list.
        const QJsonArray paid = show({QStringLiteral("winners")}).value("YearWinners").toArray();
        QVERIFY(!paid.isEmpty());
        const bool server = CliPools::ServerMode();
        const Contents before =
            server ? ServerContents(m_pools.ConnInfo(m_pool)) : FileContents(poolFile());

        r = gav({QStringLiteral("season"), QStringLiteral("new"), QStringLiteral("--yes")}, ann);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // stdout holds just the name of the kept season: a schema on a server, the path of a file
        // otherwise. The year in it is 1996, taken from the season that ended.
        const QString kept = QString::fromUtf8(r.out.trimmed());
        if (server) {
            QVERIFY2(kept.endsWith(QLatin1String("_1996")), qPrintable(kept));
        } else {
            QCOMPARE(kept, QDir::toNativeSeparators(m_pool + QStringLiteral("/GAV-1996.MDB")));
            // A kept season is history, so the file must not be writable, not even for its owner.
            QVERIFY(!(QFile::permissions(kept) & (QFile::WriteOwner | QFile::WriteOther)));
        }
        // The kept copy holds exactly the finished season.
        const QString keptConn = server
                                     ? m_pools.ConnInfo(m_pool) +
                                           QStringLiteral(" options='-c search_path=%1'").arg(kept)
                                     : QString();
        QCOMPARE(server ? ServerContents(keptConn) : FileContents(kept), before);

        // All four players must be let in with the passwords from before, including Dan, who did
        // not play at all.
        for (const QString& who : m_members.keys())
            QVERIFY2(gav({QStringLiteral("show"), QStringLiteral("week"), QStringLiteral("1")}, who)
                             .code == 0,
                     qPrintable(who));
        QCOMPARE(gav({QStringLiteral("rules"), QStringLiteral("show")}).json(), rules);
        const QJsonObject week1 = show({QStringLiteral("week"), QStringLiteral("1")});
        QCOMPARE(week1.value("WeekStatusName").toString(), QStringLiteral("Open"));
        QCOMPARE(week1.value("SheetCount").toInt(), 0);
        QCOMPARE(week1.value("Games").toArray().size(), 15);  // the bundled season's week 1
        // The tables of results have to be empty, while players and rules were shown to be kept. A
        // row left behind would count into the new year.
        for (const char* table :
             {"Sheet", "YearSheet", "YearWinner", "TeamStandings", "CorrectionSheet"})
            QCOMPARE(
                scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt(),
                0);
        QCOMPARE(scalar(QStringLiteral("select count(*) from Player")).toInt(), 4);
        QCOMPARE(scalar(QStringLiteral("select count(*) from Week where WeekStatus = 1")).toInt(),
                 21);

        QJsonArray seasons = show({QStringLiteral("history")}).value("Seasons").toArray();
        QCOMPARE(seasons.size(), 1);
        // The history is read from the kept copy, so it names the season by its year and gives the
        // last week that counted, 21.
        QJsonObject first = seasons.at(0).toObject();
        QCOMPARE(first.value("Year").toString(), QStringLiteral("1996"));
        QCOMPARE(first.value("LastWeekId").toInt(), 21);
        const QJsonArray winners = first.value("YearWinners").toArray();
        QCOMPARE(winners.size(), paid.size());
        // The same players must have won the same amounts. The order is left open, because winners
        // with equal ranks may be listed in any order. The history calls the amount Prize where
        // winners calls it Account.
        for (const QJsonValue& w : paid) {
            const QJsonObject o = w.toObject();
            bool found = false;
            for (const QJsonValue& k : winners)
                found = found || (k.toObject().value("PlayerId") == o.value("PlayerId") &&
                                  SameMoney(k.toObject().value("Prize").toDouble(),
                                            o.value("Account").toDouble()));
            QVERIFY2(found, qPrintable(o.value("FullName").toString()));
        }
        const QJsonArray ranks = first.value("YearRanks").toArray();
        QVERIFY(ranks.size() >= 3);
        QCOMPARE(ranks.at(0).toObject().value("Rank").toInt(), 1);

        // The new season's last week is not finished: --yes answers the second question too.
        // The bundled season is 1996 as well: the first copy stays, the second gets a name of its
        // own.
        r = gav({QStringLiteral("season"), QStringLiteral("new"), QStringLiteral("--teams"),
                 kData + "teams.csv", QStringLiteral("--games"), kData + "games.csv",
                 QStringLiteral("--yes")},
                ann);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The year is again 1996, so the name gets a number: _1996_2 or GAV-1996-2.MDB.
        // Overwriting the first copy would lose a finished season, hence the comparison with
        // `before` that follows.
        QVERIFY2(
            r.out.trimmed().endsWith(server ? QByteArray("_1996_2") : QByteArray("GAV-1996-2.MDB")),
            r.out.constData());
        QCOMPARE(server ? ServerContents(keptConn) : FileContents(kept), before);
        seasons = show({QStringLiteral("history")}).value("Seasons").toArray();
        QCOMPARE(seasons.size(), 2);
        // The first season comes first and is unchanged. The second is listed too, with no
        // winners, as it was never played.
        QCOMPARE(seasons.at(0).toObject().value("YearWinners").toArray(), winners);
        QVERIFY(seasons.at(1).toObject().value("YearWinners").toArray().isEmpty());
        QCOMPARE(
            show({QStringLiteral("week"), QStringLiteral("5")}).value("Games").toArray().size(), 3);
    }

    // A new season that is refused or declined changes nothing.
    void newSeasonRefused_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QStringList yes{QStringLiteral("--yes")};
        QTest::newRow("not a manager")
            << QStringLiteral("bob") << yes << QStringLiteral("Only a pool manager");
        // No --yes is given, so the first question ends the command with No. The text is a part of
        // that question.
        QTest::newRow("first question answered No")
            << QStringLiteral("ann") << QStringList() << QStringLiteral("Start a new season?");
        // A file of results takes the place of the games file. Its header is a different one, and
        // the message has to name the file.
        QTest::newRow("a bad season file")
            << QStringLiteral("ann")
            << QStringList{QStringLiteral("--teams"), kData + "teams.csv",
                           QStringLiteral("--games"), kData + "results5.csv",
                           QStringLiteral("--yes")}
            << QStringLiteral("results5.csv");
        // Teams and games belong to one season, so one of them alone is refused even with --yes.
        QTest::newRow("teams without games")
            << QStringLiteral("ann")
            << QStringList{QStringLiteral("--teams"), kData + "teams.csv", QStringLiteral("--yes")}
            << QStringLiteral("together");
    }
    void newSeasonRefused() {
        QFETCH(QString, who);
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // Every row gets a pool of its own, unlike in refusals, and its history starts out empty.
        makePool();
        const QByteArray before = digest();
        const Run r = gav(QStringList{QStringLiteral("season"), QStringLiteral("new")} + args, who);
        QVERIFY2(r.code != 0, r.out.constData());
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(digest(), before);
        // Besides the unchanged rows, no copy of the season may have been kept: a copy made before
        // the refusal would show up in the history.
        QVERIFY(show({QStringLiteral("history")}).value("Seasons").toArray().isEmpty());
    }
};

// Makes a main with a QCoreApplication, so the tests need no display. The moc file is included
// below it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestGavctl)
#include "tst_gavctl.moc"
