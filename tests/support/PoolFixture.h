#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantHash>
#include <QVariantList>
#include <memory>

#include "model/Picks.h"
#include "model/Pool.h"
#include "store/CDatabase.h"

class SqliteFile;

// A new, empty pool (its only row the default master password's hash, as every new pool has it)
// kept open in db(), plus helpers that put rows into it with plain SQL, behind
// the back of the model classes under test. A failing statement throws std::runtime_error with
// the SQL error.
//
// The engine is chosen for the whole test run by GAV_TEST_ENGINE: unset (or "sqlite") gives a
// pool file ("GAV.MDB" in a temporary folder, made by CDatabase::Create); "postgresql" gives a
// pool in a database of its own on a PostgreSQL server, the one $GAV_TEST_SERVER (a libpq
// connection string) names, else a throw-away cluster this process starts on first use and stops
// at its end. Every fixture gets its own pool either way; a server pool's database is dropped
// with the fixture. The temporary folder exists on both engines (reports, backups and the like
// go there).
class PoolFixture {
  public:
    PoolFixture();
    ~PoolFixture();
    PoolFixture(const PoolFixture&) = delete;
    PoolFixture& operator=(const PoolFixture&) = delete;

    // True when this run's pools are on a PostgreSQL server (GAV_TEST_ENGINE=postgresql).
    static bool ServerEngine();
    // Why a test function about the pool file itself is skipped on the server.
    static constexpr const char* kFileEngineOnly = "about the pool file: file engine only";

    bool server() const { return !m_conninfo.isEmpty(); }
    // The connection string of the fixture's server pool; empty for a pool file.
    const QString& conninfo() const { return m_conninfo; }
    const QString& folder() const { return m_folder; }
    // The pool file (folder()/GAV.MDB); on a server no file is there.
    QString path() const;
    // Where the pool is: the file's path or the conninfo.
    QString location() const { return server() ? m_conninfo : path(); }
    CDatabase& db() { return m_db; }

    // Opens the fixture's pool in pool (the way the program opens it, with Folder set to
    // folder()), or in another connection db, whichever the engine.
    void openPool(Pool& pool) const;
    void openDatabase(CDatabase& db, int busyTimeoutMs = CDatabase::kDefaultBusyTimeoutMs) const;
    // The pool as the arguments of a second process (gav_testhelper) name it: the file's path,
    // or "--server" and the connection string.
    QStringList processArguments() const {
        return server() ? QStringList{QStringLiteral("--server"), m_conninfo} : QStringList{path()};
    }

    // Every row of a query, each as its columns' values (Null as an invalid QVariant).
    QList<QVariantList> rows(const QString& sql, const QVariantList& values = {});

    // Runs one statement with values bound in order to its "?" placeholders, on the fixture's own
    // connection (tests keep to SQL both engines take; on a server the values go as untyped
    // text, each taking the type of its place, and Booleans as 1/0 as the file's driver binds
    // them). On a pool file a plain row write (INSERT, UPDATE, DELETE) made while db() holds no
    // transaction goes through a second connection of the fixture's that does not wait for the
    // disk: setting a pool up is not what a test measures the durability of. db() itself keeps
    // the program's settings. (The tests' throw-away server does not flush to disk at all.)
    void exec(const QString& sql, const QVariantList& values = {});
    // The first column of the first row of a query (invalid when there is no row).
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    // Another hand's fault in the open pool (a trigger): from now on the store refuses every
    // statement of kind ("INSERT", "UPDATE" or "DELETE") on table that touches a row for which
    // condition (on NEW or OLD; empty: every row) holds. refusal() is a part of the text of the
    // error the engine then reports.
    void refuseWrites(const QString& kind, const QString& table, const QString& condition = {});
    QString refusal() const;

    // Inserts one row: column names and values.
    void insert(const QString& table, const QVariantHash& row);

    void addTeam(qint16 teamId, const QString& city, const QString& name, const QString& abbrev,
                 qint16 divisionId = 1, qint16 conferenceId = 1);
    // Teams 1..count named "City n"/"Team n"/"Tn", five to a division, three divisions to a
    // conference.
    void addTeams(int count);

    // A Week row; an invalid QVariant stores Null.
    void addWeek(qint16 weekId, qint16 weekType, qint16 status = 1, const QVariant& weekPot = {},
                 const QVariant& yearPot = {}, const QVariant& weekPoolPoints = {},
                 const QVariant& yearPoolPoints = {});
    // Weeks 1 to 21: 1-4 preseason, 5-21 regular, all Open and without pots.
    void addSeasonWeeks();
    void setWeekStatus(qint16 weekId, qint16 status);

    void addGame(qint16 weekId, qint16 gameId, qint16 homeId, qint16 awayId, double spread = -999,
                 qint16 awayOdds = 0, qint16 homeOdds = 0,
                 const QString& gameDay = QStringLiteral("1996-09-01 13:00"));

    void addPlayer(qint32 playerId, const QString& firstName, const QString& lastName,
                   bool manager = false, bool quikPik = false);

    // A Sheet row; extra sets further columns by name (TieBreakerPoints, Rank, CorrectCount...).
    void addSheet(qint16 weekId, qint32 playerId, const QString& picks = Picks::Blank(),
                  const QString& ratings = Picks::Blank(), const QVariantHash& extra = {});
    void addCorrectionSheet(qint16 weekId, const QString& picks,
                            const QVariant& tieBreakerPoints = {});

    // The Rules row of a plain pool: 5 a week into the weekly pot, 1 into the yearly pot, no
    // confidence ratings, ranked by total correct, 50/30/20 pay-out, blank rating points.
    static QVariantHash defaultRules();
    // Replaces the Rules row by defaultRules() with the given columns changed.
    void setRules(const QVariantHash& changes = {});

  private:
    bool setupWrite(const QString& sql, const QVariantList& values);

    QTemporaryDir m_dir;
    QString m_folder;
    QString m_database;  // the server database of the pool; empty for a pool file
    QString m_conninfo;
    int m_refusals = 0;
    CDatabase m_db;
    // The pool file as made (device and inode): setup writes go beside db() only while the file
    // at path() is still this one.
    quint64 m_fileDevice = 0;
    quint64 m_fileInode = 0;
    std::unique_ptr<SqliteFile> m_setup;  // the setup connection; opened when first used
};
