#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantHash>
#include <QVariantList>

#include "model/Picks.h"
#include "store/CDatabase.h"

// A new, empty pool file ("GAV.MDB" in a temporary folder, created through CDatabase::Create and
// kept open in db()) plus helpers that put rows into it with plain SQL, behind the back of the
// model classes under test. A failing statement throws std::runtime_error with the SQL error.
class PoolFixture {
  public:
    PoolFixture();
    PoolFixture(const PoolFixture&) = delete;
    PoolFixture& operator=(const PoolFixture&) = delete;

    const QString& folder() const { return m_folder; }
    QString path() const;
    CDatabase& db() { return m_db; }

    // Runs one statement with values bound in order to its "?" placeholders.
    void exec(const QString& sql, const QVariantList& values = {});
    // The first column of the first row of a query (invalid when there is no row).
    QVariant scalar(const QString& sql, const QVariantList& values = {});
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
    QTemporaryDir m_dir;
    QString m_folder;
    CDatabase m_db;
};
