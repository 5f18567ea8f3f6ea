#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "base/PoolConstants.h"

class CDatabase;
class CTeamList;
class CTeamStandings;
class CTeamStandingsList;

// Sets the week's result of a team: GameW, GameL, GameT.
void NFLRecordSet(CTeamStandings& record, qint16 iW, qint16 iL, qint16 iT);

// The season record as text: wins-losses, and -ties only when there are ties ("10-3", "9-6-1").
QString NFLRecord(const CTeamStandings& record);

// How the manager marked a game on the correction sheet.
enum class GameMark { None, AwayWins, HomeWins, Tie };

// The week's game values of the away team Away and the home team Home: the result from the mark,
// the points from the scores (0 for an empty score box). With spreads the marks show the result
// against the spread, so when either score is not 0 the result is taken from the scores instead.
void GameStandingsSet(CTeamStandings& Away, CTeamStandings& Home, GameMark mark, int iAwayScore,
                      int iHomeScore, bool bSpread);

// Writes the week's records (replacing its stored rows) and reads them back, so that every team's
// season totals include the week. False when the save failed (the list keeps the values
// entered); an error while reading back is raised.
bool UpdateStandings(CTeamStandingsList& list, CDatabase& db, qint16 iWeekId);

// A team's winning percentage as standings give it: a tie counts half a win; 0 before any game.
double WinningPercentage(const CTeamStandings& record);

// One division of the standings: its teams as standings list them, by winning percentage, then
// points for (both highest first), then TeamId.
struct DivisionStandings {
    SeasonDivision division;
    std::vector<std::shared_ptr<CTeamStandings>> teams;
};
// The records of the list by the pool's divisions, in the divisions' order. A team whose
// division is not one of them is left out.
std::vector<DivisionStandings> StandingsByDivision(const CTeamStandingsList& list,
                                                   const CTeamList& teams,
                                                   const std::vector<SeasonDivision>& divisions);
