#pragma once

#include <QString>

#include "base/GavError.h"

class CDatabase;
class CGame;
class CGameList;
class CRules;
class CSheetList;
class CTeamList;
class CWeek;

// A percentage rounded to the nearest whole number, halves to the even one (12.5 gives 12).
qint16 RoundPercent(double dPercent);

// Sets the game's AwayOdds and HomeOdds: the whole percentages of the week's saved sheets that
// picked either team (both 0 when nobody picked either). An error is raised.
void CalcOdds(CGame& game, CDatabase& db, qint16 iWeekId);
// CalcOdds for every game of the list.
void CalcOdds(CGameList& games, CDatabase& db, qint16 iWeekId);

// Writes every game's AwayOdds and HomeOdds into the week's stored game rows, in one transaction:
// the row of game g takes the list's game at position g, the last game's row (G) the
// last game. An error is rolled back and raised.
void SaveOdds(const CGameList& games, CDatabase& db, qint16 iWeekId);

// CalcOdds for every game of the list and then SaveOdds, as one step inside the caller's
// transaction, so that a caller's failure leaves the stored percentages as they were. On an error
// the games in memory keep their old percentages.
void StoreOdds(CGameList& games, CDatabase& db, qint16 iWeekId);

// Sets the ChancesAre of every sheet of the list to sChancesAre.
void ChancesAre(CSheetList& list, const QString& sChancesAre);

// For sheets that would share the win under one Monday night outcome, appends to each sheet's
// ChancesAre the range of Monday night totals (" low - high", "*" for no upper limit) for which it
// wins on the tie-breaker. Sorts the list by the guess.
void AddTieBreakerRanges(CSheetList& list, const CRules& rules);

// While only the Monday night game of the week is open (its correction sheet cell G is empty):
// corrects and ranks the week's sheets once for either Monday night winner and sets each sheet's
// ChancesAre to the outcomes that make it a winner, with tie-breaker ranges where several would
// tie. True when the same single sheet wins either way. The correction sheet's cell G is empty
// again afterwards, whatever happens. An error is raised; an error in correcting one sheet goes
// to onFault (the next sheet is corrected when onFault lets it go on).
bool ComputeChances(CWeek& week, const CRules& rules, const CTeamList& teams,
                    const OnFault& onFault = RaiseFault);
