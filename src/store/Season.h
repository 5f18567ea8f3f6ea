#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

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

// The season that comes with the program (resources ":/season/teams.csv" and
// ":/season/games.csv").
Season BundledSeason();
