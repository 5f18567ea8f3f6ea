#pragma once

#include <QtGlobal>

#include "base/GavError.h"

class CGame;
class CRules;
class CSheet;
class CSheetList;

// The result of one game as the pool scores it, from the scores: the winning TeamId, or 254 for
// a tie (a push against the spread). With spreads the game's Spread (points given to the home
// team; a spread never entered counts as 0) is added to the home score first.
qint16 GameResult(const CGame& game, bool bSpread, int iAwayScore, int iHomeScore);

// Scores sheet against the week's correction sheet: CorrectCount, WrongCount, RatingPoints (when
// the rules use confidence ratings) and TieBreakerDiff (255 while the actual Monday night total is
// missing). Games without a result count neither way, nor do ties. Nothing is saved. An error is
// raised; the counters changed so far stay changed. iWeekId is not used.
void Correct(CSheet& sheet, const CSheet& SheetCorrect, const CRules& rules, qint16 iWeekId);

// Correct on every sheet of the list, in list order. An error in one sheet goes to onFault; when
// onFault lets it go on, the next sheet is corrected.
void Correct(CSheetList& list, const CSheet& CorrectionSheet, const CRules& rules, qint16 iWeekId,
             const OnFault& onFault = RaiseFault);
