#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

#include "base/PoolConstants.h"

class CDatabase;

// The season's teams, weeks and games as they are put into a new pool: the bundled season or
// one the manager gives as two CSV files.

struct SeasonTeam {
    qint16 TeamId = 0;
    QString TeamCity, TeamName, TeamAbbrev;
    qint16 DivisionId = 0, ConferenceId = 0;
};

struct SeasonGame {
    qint16 WeekId = 0, GameId = 0;
    QString GameDay;  // "YYYY-MM-DD HH:MM"
    qint16 AwayId = 0, HomeId = 0;
};

struct Season {
    std::vector<SeasonTeam> teams;          // in file order
    std::vector<SeasonGame> games;          // in file order
    std::vector<SeasonDivision> divisions;  // empty for a 1996-form teams file (DivisionId 1-6)
    SeasonShape shape;                      // its game rows and preseason weeks
};

// Parses the two CSV texts. Each comes in two forms, told apart by its header (docs/season.md):
// teams "TeamId,TeamCity,TeamName,TeamAbbrev,DivisionId,ConferenceId" (the 1996 divisions 1 to
// 6) or "TeamId,TeamCity,TeamName,TeamAbbrev,Conference,Division" (named divisions, up to 5
// teams each, 2 conferences); games "WeekId,GameId,GameDay,AwayAbbrev,HomeAbbrev" (stored ids,
// 4 preseason weeks) or "Week,GameDay,AwayAbbrev,HomeAbbrev" (weeks P1.. and 1..; each week's
// games numbered in kick-off order, the last taking row G). The season has G = max(15, teams/2)
// game rows, so at most 32 teams. A bad row throws GavError(Err::InvalidCall, "<file>: line N:
// <what is wrong>"); a week whose game ids are not 1 to n-1 and G throws "<file>: week W: ...".
Season ParseSeason(const QString& teamsCsv, const QString& gamesCsv,
                   const QString& teamsName = QStringLiteral("TEAMS.csv"),
                   const QString& gamesName = QStringLiteral("GAMES.csv"));

// Reads and parses the two files (UTF-8). A missing file throws GavError(Err::FileNotFound) with
// its path, an unreadable one GavError(Err::FileAccess).
Season ReadSeasonFiles(const QString& teamsPath, const QString& gamesPath);

// The pool's game rows and preseason weeks: the settings "GameRows" and "PreseasonWeeks", 15
// and 4 when absent (every pool made before they were stored). A stored value outside 15 to 16
// or 0 to 4 is a damaged pool: GavError(Err::TypeMismatch) naming the setting.
SeasonShape ReadSeasonShape(CDatabase& db);
// Stores the shape in a new pool. A 1996-shaped season stores nothing, so its pool file is the
// same as before.
void WriteSeasonShape(CDatabase& db, const SeasonShape& shape);
// Removes the shape and the conference and division names a pool stores, so that a new season
// written over an old one (the next season) keeps none of the old one's.
void ClearSeasonSettings(CDatabase& db);

// A season that comes with the program: "1996" (resources ":/season/teams.csv" and
// ":/season/games.csv", the default) or "current" (":/season-current/..."). Another name throws
// GavError(Err::InvalidCall) naming the ones there are.
Season BundledSeason(const QString& name = QStringLiteral("1996"));
// The names BundledSeason takes.
QStringList BundledSeasonNames();
// The club's TeamId in the bundled 1996 season ("City Name", e.g. "New York Giants"), for which
// the helmet pictures were drawn: 0 for a club that season lacks.
int HelmetClubId(const QString& cityAndName);

// The names of a season's conferences and divisions that a pool stores (the settings
// "Conference<ConferenceId>" and "Division<DivisionId>"): only a pool made from a teams file
// that names its divisions has them; a 1996 pool's are the 1996 names.
struct SeasonNames {
    QHash<int, QString> conferences, divisions;
};
void WriteSeasonNames(CDatabase& db, const std::vector<SeasonDivision>& divisions);
SeasonNames ReadSeasonNames(CDatabase& db, const QList<int>& conferenceIds,
                            const QList<int>& divisionIds);
