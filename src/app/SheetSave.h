#pragma once

#include <QString>

#include "base/Outcome.h"
#include "model/CSheet.h"

class CDatabase;
class CWeek;
class Pool;

// Stores sheet with CSheet::Save and retry. While another copy keeps the row locked past the
// policy's tries, the lock error's description is asked with Retry and Cancel (critical icon),
// outside the save's transaction, and Retry saves again. Done when stored; refused when mayWrite
// said no (no message) or on Cancel (Err::RowLocked); failed after any other error, which is
// shown.
Outcome SaveSheetAsking(CSheet& sheet, CDatabase& db, qint16 iWeekId,
                        const CSheet::SaveCheck& mayWrite = {},
                        const CSheet::RetryPolicy& retry = {});

// Whether the logged-in player may change player iPlayerId's sheet of week as the week stands
// in memory: a manager any sheet of an Open or Unlocked week, any other player only his own
// sheet of an Open week.
bool MayChangeSheet(const Pool& pool, const CWeek& week, qint32 iPlayerId);

// What does not fit the week in a sheet's entries: a pick for a game the week does not have or
// of a team that does not play in it, a rating outside 1 to the week's ConRatingRequired or
// given to two games, a rating for a game the week does not have, a Monday night guess above 99.
// The empty text when everything fits. The week's games must be loaded.
QString SheetEntryFault(const Pool& pool, const CWeek& week, const CSheet& entered);

// Saves the pick sheet the user filled in (its picks, ratings, Monday night guess and Touched
// Base) as player iPlayerId's sheet of week, with the checks of the pick sheet's Save:
// 1. the week's status is read again: a week that is locked for the user (another copy may have
//    locked it meanwhile) is refused with "This week has been locked.  It is too late to save
//    picks.", and so is another player's sheet for anybody but a manager;
// 2. the sheet is collected: ratings only with confidence ratings, Touched Base only from a
//    manager (anybody else's sheet is stored with it off); entries that do not fit the week
//    (SheetEntryFault) are refused;
// 3. a sheet with every game picked but no Monday night guess asks "Monday night's total points
//    have not been entered.  Do you wish to continue?", a partly picked one "All games have not
//    been selected.  Do you wish to continue?", and with confidence ratings too few ratings
//    "All Confidence Ratings have not been entered.  Do you wish to continue?";
// 4. the sheet is stored (CSheet::Save, which retries a row locked by another copy) with the
//    wait box "Saving sheet."; then the week's sheet list holds it, and the week's pot and,
//    when the rules show them, the picked percentages are computed again.
// Done when stored; refused, with the reason shown, at 1. and 2. (entries that do not fit as
// input); declined on No at 3. (tieBreakerDeclined, when given, is then set when the No was to
// the Monday night question: the cursor goes to the tie-breaker box); failed when the database
// reported an error (shown) or Cancel was chosen on a row locked by another copy. The week's
// games are loaded when they are not yet.
Outcome SaveSheet(Pool& pool, CWeek& week, qint32 iPlayerId, const CSheet& entered,
                  bool* tieBreakerDeclined = nullptr);
