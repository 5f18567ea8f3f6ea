#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

#include "model/ComboEntry.h"

class CWeek;
class Pool;

// The week drop-down list of a window (CWeekList::ComboLoad); a week missing from the pool's
// list ends it there, and error 3265 is shown.
ComboEntries WeekComboEntries(const Pool& pool);

// Loads the week's games and NFL standings when they were never loaded, the way the pick sheet
// does on first display: with confidence ratings, the week's ConRatingRequired becomes the
// smaller of the rules' number and the number of games. Errors are shown; false when the games
// could not be read.
bool EnsureWeekGames(Pool& pool, CWeek& week);

// The stored state of the weeks a workflow is about to change, so that after a rolled-back
// transaction the weeks in memory match the database again: the status and money of every
// week are put back and the lists loaded from the changed rows are dropped (windows load them
// again on demand).
class WeekListRestore {
  public:
    // Remembers the weeks iFromWeekId to iToWeekId of the pool.
    WeekListRestore(Pool& pool, qint16 iFromWeekId, qint16 iToWeekId);
    // Puts the remembered values back, drops the sheet and year sheet lists of those weeks and
    // reads their correction sheets, standings and the yearly winners again.
    void Restore();

  private:
    struct Saved {
        qint16 WeekId;
        qint16 WeekStatus;
        double WeekPot;
        double YearPot;
        double WeekPoolPoints;
        double YearPoolPoints;
    };
    Pool& m_pool;
    std::vector<Saved> m_saved;
};

// Runs one workflow (the lock, the correction) behind the wait box with waitText: an error it
// raises is shown, and when it fails the weeks iFromWeekId to iToWeekId in memory are put back
// as they were before. True when it succeeded.
bool RunRestoringWeeks(Pool& pool, qint16 iFromWeekId, qint16 iToWeekId, const QString& waitText,
                       const std::function<bool()>& workflow);
