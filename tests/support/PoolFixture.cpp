/*
 * Gives each test an empty pool of its own, in a file or in a server database, and writes rows
 * into it with plain SQL. The row helpers (teams, weeks, games, players, sheets, rules) end in
 * exec(), which sends the statement to the server connection, to a faster second connection on the
 * pool file, or to db() itself. On a server, one object per process holds an administrative
 * connection and a template database; each fixture copies that template and asks for its copy to
 * be dropped on destruction. Statement errors on every path come out through fail() as
 * std::runtime_error.
 */
#include "PoolFixture.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "app/Login.h"
#include "model/Password.h"
#include "store/PgConnection.h"
#include "support/PgCluster.h"
#include "support/SqliteFile.h"

namespace {

// The noreturn mark lets a function with a result end in a call to this, as the engine choice in
// ServerEngine() does.
[[noreturn]] void fail(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

// Runs on a connection the caller already has open. An error carries the SQL in front of the
// engine's text, so a failed helper shows which statement it built.
QList<QVariantList> run(sqlite3* connection, const QString& sql, const QVariantList& values) {
    SqliteFile file(connection);
    QList<QVariantList> rows;
    if (!file.Exec(sql, values, &rows))
        fail(sql + QStringLiteral(": ") + file.Error());
    return rows;
}

// Quotes a value for a libpq connection string, where a backslash escapes: it's becomes 'it\'s'.
// This is not SQL quoting, which doubles the quote instead.
QString quoted(QString v) {
    // Backslashes go first. The other way round, the backslash just put before a quote would
    // itself be doubled and the quote would end the value early.
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    v.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// The default master password's hash, as a new pool stores it: made once per process.
const QString& DefaultMasterHash() {
    static const QString hash = HashPassword(MasterPassword::kDefault);
    return hash;
}

// The server the fixtures of this process put their pools on, and the template every pool
// database is copied from: an empty pool installed once through CDatabase::CreateServer, so a
// fixture costs one CREATE DATABASE instead of the whole installation.
class TestServer {
  public:
    // The object is made on the first call and never deleted, so it is still there when End()
    // runs. If the constructor throws, the static stays unset and the next fixture tries again.
    static TestServer& Get() {
        static TestServer* server = [] {
            auto* s = new TestServer;
            // With a Qt application the clean-up runs while that application is being destroyed;
            // without one it waits for the normal exit of the process.
            if (QCoreApplication::instance())
                qAddPostRoutine(&TestServer::End);
            else
                std::atexit(&TestServer::End);
            return s;
        }();
        return *server;
    }

    // A connection string for database name of the server.
    QString ConnInfo(const QString& database) const {
        return m_base + QStringLiteral(" dbname=") + quoted(database);
    }

    // Creates a database holding an empty pool and gives its name.
    QString NewPool() {
        std::lock_guard<std::mutex> hold(m_lock);
        // The process id keeps test processes that share one server apart, and the counter keeps
        // the fixtures of one process apart: process 4321 makes gavfx_4321_1, then gavfx_4321_2.
        // The counter goes up even if the CREATE fails, so no name is tried twice.
        const QString name = QStringLiteral("gavfx_%1_%2").arg(getpid()).arg(++m_count);
        admin(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, m_template));
        return name;
    }

    // Drops a pool database, without waiting for the server to finish.
    void DropPool(const QString& name) {
        // Sends the DROP and returns; drain() collects its result before the connection is next
        // used. That result is thrown away, so a drop the server refuses raises no error here.
        // After End() the connection is null and the call does nothing.
        std::lock_guard<std::mutex> hold(m_lock);
        drain();
        if (m_admin &&
            PQsendQuery(
                m_admin,
                QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name).toUtf8()))
            m_pending = true;
    }

  private:
    // Finds or starts the server, reduces its connection string to m_base, connects and builds the
    // template. The order matters: ConnInfo() needs m_base, and admin() needs the connection. No
    // lock is taken, since no other thread can have the object before Get() returns it.
    TestServer() {
        const QByteArray given = qgetenv("GAV_TEST_SERVER");
        QString base = QString::fromLocal8Bit(given);
        if (given.isEmpty()) {
            QString why;
            if (!PgCluster::Available(&why))
                fail(why);
            m_cluster = std::make_unique<PgCluster>();
            if (!m_cluster->Start(&why))
                fail(QStringLiteral("the test cluster did not start: ") + why);
            base = m_cluster->ConnInfo();
        }
        // The given connection string (or URI) with its database left out: each pool names its
        // own.
        char* error = nullptr;
        // Takes both the key=value form and a URI, and returns one entry per option libpq knows,
        // set or not. Null means the string could not be parsed, or that memory ran out, in which
        // case there is no error text either.
        PQconninfoOption* options = PQconninfoParse(base.toUtf8().constData(), &error);
        if (!options) {
            const QString text = QString::fromUtf8(error ? error : "out of memory");
            PQfreemem(error);
            fail(QStringLiteral("GAV_TEST_SERVER is not a connection string: ") + text);
        }
        QStringList parts;
        // The array ends with an entry whose keyword is null. Options that were not given have a
        // null value and are left out, so libpq's own defaults still apply to them. Given
        // host=localhost port=5432 dbname=x, the result is host='localhost' port='5432', to which
        // ConnInfo() adds a dbname.
        for (PQconninfoOption* o = options; o->keyword; ++o) {
            if (!o->val || qstrcmp(o->keyword, "dbname") == 0)
                continue;
            parts << QString::fromUtf8(o->keyword) + QLatin1Char('=') +
                         quoted(QString::fromUtf8(o->val));
        }
        PQconninfoFree(options);
        m_base = parts.join(QLatin1Char(' '));
        // The administrative connection sits in the postgres database because a session cannot
        // drop the database it is connected to.
        m_admin = PQconnectdb(ConnInfo(QStringLiteral("postgres")).toUtf8().constData());
        if (PQstatus(m_admin) != CONNECTION_OK)
            fail(QStringLiteral("cannot reach the test server: ") +
                 QString::fromUtf8(PQerrorMessage(m_admin)));
        m_template = QStringLiteral("gavfx_%1_template").arg(getpid());
        admin(QStringLiteral("CREATE DATABASE %1").arg(m_template));
        CDatabase pool;
        pool.CreateServer(ConnInfo(m_template));
        // Stored in the template, so that every copy starts with the hash and no fixture has to
        // write it on the server.
        pool.SetSetting(MasterPassword::kSettingName, DefaultMasterHash());
        // PostgreSQL refuses to copy a template that has other sessions connected, so NewPool()
        // would fail if this connection stayed open.
        pool.Close();
    }

    // Waits for the last DROP still under way, then removes the template only on a server that was
    // named from outside; a cluster started here is simply let go. The connection is closed before
    // the cluster, and set to null so that a fixture destroyed later skips its drop.
    static void End() {
        TestServer& s = Get();
        std::lock_guard<std::mutex> hold(s.m_lock);
        if (s.m_admin) {
            s.drain();
            if (!s.m_cluster) {
                PGresult* r =
                    PQexec(s.m_admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                                          .arg(s.m_template)
                                          .toUtf8()
                                          .constData());
                PQclear(r);
            }
            PQfinish(s.m_admin);
            s.m_admin = nullptr;
        }
        s.m_cluster.reset();
    }

    void drain() {
        if (!m_pending)
            return;
        // A libpq connection takes no new command until the results of the last one have been read
        // up to the null that ends them. This waits for the server if the DROP is still running.
        while (PGresult* r = PQgetResult(m_admin))
            PQclear(r);
        m_pending = false;
    }

    // Runs one administrative statement to its end and throws if it fails. It uses the shared
    // connection, so once the object is published the caller must hold m_lock.
    void admin(const QString& sql) {
        drain();
        PGresult* r = PQexec(m_admin, sql.toUtf8().constData());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        const QString error = QString::fromUtf8(PQerrorMessage(m_admin));
        PQclear(r);
        if (!ok)
            fail(sql + QStringLiteral(": ") + error);
    }

    // Guards m_admin, m_count and m_pending: fixtures on different threads share the one
    // connection.
    std::mutex m_lock;
    std::unique_ptr<PgCluster> m_cluster;
    QString m_base;
    PGconn* m_admin = nullptr;
    QString m_template;
    int m_count = 0;
    // True from a DROP being sent until drain() has read its results.
    bool m_pending = false;
};

// "?" placeholders in order become $1, $2, ... (quoted text and names left alone).
QByteArray numbered(const QString& sql) {
    QString out;
    QChar quote;
    int n = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

// Runs sql on the server connection with the values as untyped text parameters (the server
// gives each the type of its place), Null for an invalid or null value; Booleans go as 1/0, as
// the file engine's driver binds them.
PGresult* runServer(pg_conn* conn, const QString& sql, const QVariantList& values) {
    std::vector<QByteArray> texts;
    std::vector<const char*> pointers;
    texts.reserve(values.size());
    for (const QVariant& v : values) {
        if (v.isNull()) {
            // An empty entry keeps texts in step with values, so that index i means the same
            // parameter in both.
            texts.emplace_back();
            continue;
        }
        switch (v.typeId()) {
            case QMetaType::Bool:
                texts.push_back(v.toBool() ? "1" : "0");
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                // Seventeen significant digits are enough for any double to be read back as
                // exactly the same number.
                texts.push_back(QByteArray::number(v.toDouble(), 'g', 17));
                break;
            default:
                texts.push_back(PgConnection::ServerText(v.toString()));
        }
    }
    // The pointers are taken only once texts is complete, as they point into its entries, which
    // must live until the call below returns. A null pointer is how libpq is told of an SQL Null;
    // an empty text would be a different value.
    for (int i = 0; i < values.size(); ++i)
        pointers.push_back(values.at(i).isNull() ? nullptr : texts[i].constData());
    // The null type list leaves the server to work out each parameter's type. The final 0 asks for
    // results as text, which cell() relies on.
    PGresult* r = PQexecParams(conn, numbered(sql).constData(), static_cast<int>(values.size()),
                               nullptr, pointers.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // The text belongs to the result, so it is copied before PQclear frees it.
        const QString error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        fail(sql + QStringLiteral(": ") + error);
    }
    return r;
}

// A cell of a server result as the file engine's driver gives it: whole numbers as qlonglong,
// real numbers as double, the rest as text.
QVariant cell(PGresult* r, int row, int column) {
    // Tested first because PQgetvalue gives an empty string for Null, which could not be told from
    // a real empty text afterwards.
    if (PQgetisnull(r, row, column))
        return {};
    const QString text =
        PgConnection::PoolText(PQgetvalue(r, row, column), PQgetlength(r, row, column));
    switch (PQftype(r, column)) {
        case 20:  // int8
        case 21:  // int2
        case 23:  // int4
            return text.toLongLong();
        case 700:   // float4
        case 701:   // float8
        case 1700:  // numeric
            return text.toDouble();
        case 16:  // bool
            // The server writes a Boolean as t or f; it becomes a whole number so that a test can
            // compare the same value on both engines.
            return text == QLatin1String("t") ? 1LL : 0LL;
        default:
            return text;
    }
}

// The device and inode of the file at path; false when there is none.
bool fileId(const QString& path, quint64* device, quint64* inode) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    *device = static_cast<quint64>(st.st_dev);
    *inode = static_cast<quint64>(st.st_ino);
    return true;
}

// One statement that only writes rows: INSERT, UPDATE or DELETE.
bool rowWrite(const QString& sql) {
    const QString text = sql.trimmed();
    if (text.indexOf(QLatin1Char(';')) >= 0 && text.indexOf(QLatin1Char(';')) != text.size() - 1)
        return false;
    const QString head = text.section(QLatin1Char(' '), 0, 0).toUpper();
    return head == QLatin1String("INSERT") || head == QLatin1String("UPDATE") ||
           head == QLatin1String("DELETE");
}

}  // namespace

// The variable is read once, ignoring case, so changing it later in the run has no effect. An
// unknown value throws and leaves the static unset, so each later call fails in the same way
// instead of falling back to an engine.
bool PoolFixture::ServerEngine() {
    static const bool server = [] {
        const QByteArray engine = qgetenv("GAV_TEST_ENGINE").toLower();
        if (engine.isEmpty() || engine == "sqlite" || engine == "file")
            return false;
        if (engine == "postgresql")
            return true;
        fail(QStringLiteral("GAV_TEST_ENGINE is sqlite or postgresql, not ") +
             QString::fromLocal8Bit(engine));
    }();
    return server;
}

// On a file, m_conninfo stays empty, and that is what server() tests from then on. The file's
// identity is recorded straight after it is made, for setupWrite() to compare with.
PoolFixture::PoolFixture() {
    if (!m_dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    m_folder = m_dir.path();
    if (!ServerEngine()) {
        m_db.Create(path());
        m_db.SetSetting(MasterPassword::kSettingName, DefaultMasterHash());
        if (!fileId(path(), &m_fileDevice, &m_fileInode))
            fail(QStringLiteral("the new pool file is missing: ") + path());
        return;
    }
    TestServer& server = TestServer::Get();
    m_database = server.NewPool();
    m_conninfo = server.ConnInfo(m_database);
    try {
        m_db.OpenServer(m_conninfo);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the new database
        // has to be dropped here.
        server.DropPool(m_database);
        throw;
    }
}

// For a file the rest is left to the members: m_dir is declared before m_db and so is destroyed
// after it, and the folder goes last.
PoolFixture::~PoolFixture() {
    m_setup.reset();
    if (m_database.isEmpty())
        return;
    // An exception leaving a destructor would end the process. Swallowing it also lets the drop go
    // ahead, and its FORCE option ends a session that is still connected.
    try {
        m_db.Close();
    } catch (...) {
    }
    TestServer::Get().DropPool(m_database);
}

void PoolFixture::openPool(Pool& pool) const {
    if (!server()) {
        pool.Open(m_folder);
        return;
    }
    // Pool::Open is given a folder and no connection string, so on a server the database and the
    // folder are set one by one.
    pool.Database.OpenServer(m_conninfo);
    pool.Folder = m_folder;
}

void PoolFixture::openDatabase(CDatabase& db, int busyTimeoutMs) const {
    if (server())
        db.OpenServer(m_conninfo, busyTimeoutMs);
    else
        db.Open(path(), busyTimeoutMs);
}

QString PoolFixture::path() const {
    return m_folder + QLatin1Char('/') + CDatabase::kFileName;
}

// Tries the setup connection first on a file. When setupWrite() returns false it has left nothing
// behind, so running the statement again on db() cannot store a row twice. Statements other than
// row writes, such as CREATE TRIGGER, go straight to db().
void PoolFixture::exec(const QString& sql, const QVariantList& values) {
    if (server()) {
        PQclear(runServer(m_db.ServerConnection()->Handle(), sql, values));
        return;
    }
    if (setupWrite(sql, values))
        return;
    // Tests may change the schema as an outside hand would (dropping a table, say).
    CDatabase::SchemaWrites outsideHand(m_db);
    run(m_db.Handle(), sql, values);
}

// A durable commit per row (the journal and the file synced each time) made setting a pool up cost
// seconds on a busy disk. The setup connection commits without syncing. It takes a write only when
// the outcome cannot differ from db()'s: db() is open on the very file the fixture made and holds
// no transaction, and the write neither waits for a lock nor fails. Otherwise the write is undone
// there and runs on db() as it always did, with db()'s wait and db()'s error text.
bool PoolFixture::setupWrite(const QString& sql, const QVariantList& values) {
    if (!rowWrite(sql) || !m_db.IsOpen() || m_db.Path() != path())
        return false;
    sqlite3* handle = m_db.Handle();
    quint64 device = 0;
    quint64 inode = 0;
    // Autocommit is off while db() is inside a transaction. A write from a second connection would
    // then miss db()'s uncommitted rows and would not be undone by its rollback. The file is
    // looked up again on every call because a test may replace it, while m_setup would still be on
    // the old one.
    if (!handle || !sqlite3_get_autocommit(handle) || !fileId(path(), &device, &inode) ||
        device != m_fileDevice || inode != m_fileInode)
        return false;
    if (!m_setup) {
        // No busy handler: a file another connection holds is left to db() at once.
        auto setup = std::make_unique<SqliteFile>(path());
        // The setting belongs to this connection only and leaves db() as it was. The connection is
        // kept only if the setting took; otherwise the next write tries again.
        if (!setup->IsOpen() || !setup->Exec(QStringLiteral("PRAGMA synchronous=OFF")))
            return false;
        m_setup = std::move(setup);
    }
    // Takes the write lock at once, so a lock held elsewhere shows up here, before a row has been
    // touched.
    if (!m_setup->Exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    // The COMMIT can fail too, for instance while another connection is reading the file. The
    // ROLLBACK below then undoes the write and leaves this connection free for the next BEGIN.
    if (m_setup->Exec(sql, values) && m_setup->Exec(QStringLiteral("COMMIT")))
        return true;
    m_setup->Exec(QStringLiteral("ROLLBACK"));
    return false;
}

// A query without rows and a Null in the first cell both give an invalid QVariant; use rows() to
// tell them apart.
QVariant PoolFixture::scalar(const QString& sql, const QVariantList& values) {
    if (server()) {
        PGresult* r = runServer(m_db.ServerConnection()->Handle(), sql, values);
        const QVariant v = PQntuples(r) > 0 && PQnfields(r) > 0 ? cell(r, 0, 0) : QVariant();
        PQclear(r);
        return v;
    }
    const QList<QVariantList> found = run(m_db.Handle(), sql, values);
    return found.isEmpty() || found.first().isEmpty() ? QVariant() : found.first().first();
}

QList<QVariantList> PoolFixture::rows(const QString& sql, const QVariantList& values) {
    QList<QVariantList> out;
    if (server()) {
        PGresult* r = runServer(m_db.ServerConnection()->Handle(), sql, values);
        // Each cell is copied out as a QVariant, so the list stays valid after the result is
        // cleared.
        for (int i = 0; i < PQntuples(r); ++i) {
            QVariantList row;
            for (int c = 0; c < PQnfields(r); ++c)
                row << cell(r, i, c);
            out << row;
        }
        PQclear(r);
        return out;
    }
    return run(m_db.Handle(), sql, values);
}

// The counter gives each trigger a name of its own (Refuse1, Refuse2), so several refusals can be
// in force in one pool. The names, table and condition are put into the SQL as they are. Passing
// them to arg() in one call replaces all the places in a single pass, so a condition containing
// something like %1 is not filled in again.
void PoolFixture::refuseWrites(const QString& kind, const QString& table,
                               const QString& condition) {
    const QString name = QStringLiteral("Refuse%1").arg(++m_refusals);
    if (!server()) {
        // The file's connection runs no trigger: the statement it is attached to is refused.
        exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, "
                            "'refused'); END")
                 .arg(name, kind, table,
                      condition.isEmpty() ? QString() : QStringLiteral("WHEN ") + condition));
        return;
    }
    // PostgreSQL triggers call a function, so that is made first. Its body is itself a quoted
    // text, which is why the quotes around the message are doubled. The function always raises and
    // so needs no RETURN.
    exec(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                        "'BEGIN RAISE EXCEPTION ''%2''; END'")
             .arg(name, refusal()));
    // Here the condition must stand in parentheses, which SQLite does not ask for.
    exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 EXECUTE FUNCTION %1()")
             .arg(name, kind, table,
                  condition.isEmpty() ? QString()
                                      : QStringLiteral("WHEN (") + condition + QLatin1Char(')')));
}

QString PoolFixture::refusal() const {
    // The server text is the one refuseWrites() puts into its function, so the two agree by
    // construction. The file text is SQLite's own for a statement its authorizer turns down.
    return server() ? QStringLiteral("refused by a trigger") : QStringLiteral("not authorized");
}

// A hash has no fixed order, so columns, marks and values are filled in one pass to stay in step.
// TeamId and TeamCity give INSERT INTO Team (TeamId,TeamCity) VALUES (?,?), in either order.
// Values are bound, but table and column names go in as text. An empty row makes SQL that neither
// engine accepts, and so throws.
void PoolFixture::insert(const QString& table, const QVariantHash& row) {
    QStringList columns;
    QStringList marks;
    QVariantList values;
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        columns << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
             .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
         values);
}

void PoolFixture::addTeam(qint16 teamId, const QString& city, const QString& name,
                          const QString& abbrev, qint16 divisionId, qint16 conferenceId) {
    insert(QStringLiteral("Team"), {{QStringLiteral("TeamId"), teamId},
                                    {QStringLiteral("TeamCity"), city},
                                    {QStringLiteral("TeamName"), name},
                                    {QStringLiteral("TeamAbbrev"), abbrev},
                                    {QStringLiteral("DivisionId"), divisionId},
                                    {QStringLiteral("ConferenceId"), conferenceId}});
}

void PoolFixture::addTeams(int count) {
    for (int i = 1; i <= count; ++i) {
        // Whole-number division: teams 1 to 5 get division 1 and team 6 gets division 2. Team 16
        // gets 15 / 5 + 1 = 4, and so conference (4 - 1) / 3 + 1 = 2.
        const int division = (i - 1) / 5 + 1;
        addTeam(static_cast<qint16>(i), QStringLiteral("City %1").arg(i),
                QStringLiteral("Team %1").arg(i), QStringLiteral("T%1").arg(i),
                static_cast<qint16>(division), static_cast<qint16>((division - 1) / 3 + 1));
    }
}

void PoolFixture::addWeek(qint16 weekId, qint16 weekType, qint16 status, const QVariant& weekPot,
                          const QVariant& yearPot, const QVariant& weekPoolPoints,
                          const QVariant& yearPoolPoints) {
    exec(QStringLiteral("INSERT INTO Week (WeekId, WeekType, WeekStatus, WeekPot, YearPot, "
                        "WeekPoolPoints, YearPoolPoints) VALUES (?, ?, ?, ?, ?, ?, ?)"),
         {weekId, weekType, status, weekPot, yearPot, weekPoolPoints, yearPoolPoints});
}

void PoolFixture::addSeasonWeeks() {
    for (qint16 w = 1; w <= 21; ++w)
        addWeek(w, w <= 4 ? 1 : 2);
}

void PoolFixture::setWeekStatus(qint16 weekId, qint16 status) {
    // A week that does not exist is no error: the UPDATE then changes no row.
    exec(QStringLiteral("UPDATE Week SET WeekStatus = ? WHERE WeekId = ?"), {status, weekId});
}

void PoolFixture::addGame(qint16 weekId, qint16 gameId, qint16 homeId, qint16 awayId, double spread,
                          qint16 awayOdds, qint16 homeOdds, const QString& gameDay) {
    exec(QStringLiteral("INSERT INTO Game (WeekId, GameId, GameDay, HomeId, AwayId, Spread, "
                        "AwayOdds, HomeOdds) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
         {weekId, gameId, gameDay, homeId, awayId, spread, awayOdds, homeOdds});
}

void PoolFixture::addPlayer(qint32 playerId, const QString& firstName, const QString& lastName,
                            bool manager, bool quikPik) {
    // The two flags are stored as -1 for true, not 1, so SQL that compares them with 1 finds
    // nothing.
    insert(QStringLiteral("Player"), {{QStringLiteral("PlayerId"), playerId},
                                      {QStringLiteral("FirstName"), firstName},
                                      {QStringLiteral("LastName"), lastName},
                                      {QStringLiteral("Password"), QStringLiteral("")},
                                      {QStringLiteral("PhoneExt"), QStringLiteral("")},
                                      {QStringLiteral("QuikPik"), quikPik ? -1 : 0},
                                      {QStringLiteral("WeekResultsViewed"), 0},
                                      {QStringLiteral("Manager"), manager ? -1 : 0}});
}

void PoolFixture::addSheet(qint16 weekId, qint32 playerId, const QString& picks,
                           const QString& ratings, const QVariantHash& extra) {
    // The named arguments are put in after extra and replace any entry of the same name, so extra
    // cannot change WeekId, PlayerId, Picks or CRatings.
    QVariantHash row = extra;
    row.insert(QStringLiteral("WeekId"), weekId);
    row.insert(QStringLiteral("PlayerId"), playerId);
    row.insert(QStringLiteral("Picks"), picks);
    row.insert(QStringLiteral("CRatings"), ratings);
    insert(QStringLiteral("Sheet"), row);
}

void PoolFixture::addCorrectionSheet(qint16 weekId, const QString& picks,
                                     const QVariant& tieBreakerPoints) {
    exec(QStringLiteral(
             "INSERT INTO CorrectionSheet (WeekId, Picks, TieBreakerPoints) VALUES (?, ?, ?)"),
         {weekId, picks, tieBreakerPoints});
}

// Each key is used as a column name when setRules() inserts the row, so it has to match the Rules
// table exactly.
QVariantHash PoolFixture::defaultRules() {
    return {{QStringLiteral("WeekPoolPoints"), 5.0},
            {QStringLiteral("YearPoolPoints"), 1.0},
            {QStringLiteral("YearPot"), -1},
            {QStringLiteral("MondayTieBreaker"), 0},
            {QStringLiteral("TotalOver"), 0},
            {QStringLiteral("Vouyerism"), 0},
            {QStringLiteral("ConRating"), 0},
            {QStringLiteral("DisplayPercentage"), 0},
            {QStringLiteral("ConRatingCorrectTB"), 0},
            {QStringLiteral("ConRatingCorrectTBFirst"), 0},
            {QStringLiteral("ConRatingRequired"), 0},
            {QStringLiteral("RankTotalCorrect"), 1},
            {QStringLiteral("RankPercentageCorrect"), 0},
            {QStringLiteral("RankByConRatingPoints"), 0},
            {QStringLiteral("RankByTBDifference"), 0},
            {QStringLiteral("YearlyDist1st"), 50},
            {QStringLiteral("YearlyDist2nd"), 30},
            {QStringLiteral("YearlyDist3rd"), 20},
            {QStringLiteral("Playoffs"), 0},
            {QStringLiteral("Preseason"), 0},
            {QStringLiteral("NumberOfDropWeeks"), 0},
            {QStringLiteral("Spread"), 0},
            {QStringLiteral("MinRequiredWeeks"), 0},
            {QStringLiteral("CRatings"), Picks::Blank()}};
}

// Starts from the defaults on every call, so changes do not add up: setting Playoffs in one call
// and Preseason in the next leaves Playoffs at 0. An unknown column name makes the INSERT throw
// after the DELETE has already run, which outside a transaction leaves Rules empty.
void PoolFixture::setRules(const QVariantHash& changes) {
    QVariantHash row = defaultRules();
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        row.insert(it.key(), it.value());
    exec(QStringLiteral("DELETE FROM Rules"));
    insert(QStringLiteral("Rules"), row);
}
