#pragma once

#include <QString>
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
    std::vector<SeasonTeam> teams;  // in file order
    std::vector<SeasonGame> games;  // in file order
    SeasonShape shape;              // its game rows and preseason weeks
};

// Parses the two CSV texts (teams: TeamId,TeamCity,TeamName,TeamAbbrev,DivisionId,ConferenceId;
// games: WeekId,GameId,GameDay,AwayAbbrev,HomeAbbrev). A bad row throws
// GavError(Err::InvalidCall, "<file>: line N: <what is wrong>"); a week whose game ids are not
// 1 to n-1 and 15 throws "<file>: week W: ...".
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

// The season that comes with the program (resources ":/season/teams.csv" and
// ":/season/games.csv").
Season BundledSeason();
