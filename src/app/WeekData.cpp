/*
 * Loads a week's lists when they are first needed, and puts weeks in memory back after a workflow
 * that did not succeed. RunRestoringWeeks takes a WeekListRestore snapshot, runs the workflow, and
 * calls Restore unless it gave true. Restore writes the remembered values back first and then
 * reads lists again from the database, so the workflow must have ended its transaction by then.
 */
#include "WeekData.h"

#include <algorithm>

#include "GoOn.h"
#include "base/GavError.h"
#include "base/Prompts.h"
#include "model/Pool.h"

bool EnsureWeekGames(Pool& pool, CWeek& week) {
    // An empty list counts as not loaded, so a week without games is read again at each call.
    if (week.m_GameList.count() != 0)
        return true;
    // A game row read only in part is shown and the week goes on with it.
    if (!ShownOnError(
            [&] { week.m_GameList.Fetch(pool.Database, week.WeekId(), PassingOn(pool)); }))
        return false;
    GoOn(pool, [&] { week.m_TeamStandingsList.Fetch(pool.Database, week.WeekId()); });
    // Nobody can rate more games than the week has: with 13 games and a rule of 15 the week
    // requires 13 ratings, with 16 games it requires 15.
    if (pool.Rules.ConRating())
        week.ConRatingRequired(static_cast<qint16>(
            std::min<qint32>(week.m_GameList.count(), pool.Rules.ConRatingRequired())));
    return true;
}

WeekListRestore::WeekListRestore(Pool& pool, qint16 iFromWeekId, qint16 iToWeekId) : m_pool(pool) {
    for (const CWeekList::Ptr& week : pool.WeekList)
        if (week->WeekId() >= iFromWeekId && week->WeekId() <= iToWeekId)
            m_saved.push_back({week->WeekId(), week->WeekStatus(), week->WeekPot(), week->YearPot(),
                               week->WeekPoolPoints(), week->YearPoolPoints()});
}

void WeekListRestore::Restore() {
    for (const Saved& s : m_saved) {
        // Looked up again by its id, so a week that has left the list since the snapshot is
        // skipped.
        const CWeekList::Ptr week = m_pool.WeekList.ItemById(s.WeekId);
        if (!week)
            continue;
        week->WeekStatus(s.WeekStatus);
        week->WeekPot(s.WeekPot);
        week->YearPot(s.YearPot);
        week->WeekPoolPoints(s.WeekPoolPoints);
        week->YearPoolPoints(s.YearPoolPoints);
        // Fresh lists: a finished week's loaded lists would otherwise never be read again.
        week->m_SheetList = CSheetList();
        week->m_YearSheetList = CYearSheetList();
        week->Shape(week->Shape());  // an empty correction sheet and sheet list of its length
        try {
            // Tests the status just put back, not the one the workflow left, so the values must be
            // restored before this point.
            if (week->WeekStatus() > WeekStatusCode::Locked)
                week->m_CorrectionSheet.Fetch(m_pool.Database, week->WeekId());
        } catch (const GavError& e) {
            // Caught inside the loop, so the remaining weeks are still put back.
            ShowError(e);
        }
        // Standings that were not loaded stay unloaded; EnsureWeekGames reads them along with the
        // games.
        if (week->m_TeamStandingsList.count() != 0)
            GoOn(m_pool, [&] { week->m_TeamStandingsList.Fetch(m_pool.Database, week->WeekId()); });
    }
    if (m_pool.YearWinnerList.Loaded()) {
        m_pool.YearWinnerList = CYearWinnerList();
        GoOn(m_pool, [&] { m_pool.YearWinnerList.Fetch(m_pool.Database); });
    }
}

ComboEntries WeekComboEntries(const Pool& pool) {
    qint16 missing = 0;
    ComboEntries entries = pool.WeekList.ComboLoad(&missing);
    if (missing != 0)
        ShowErrorMessage(Err::ItemNotFound);
    return entries;
}

bool RunRestoringWeeks(Pool& pool, qint16 iFromWeekId, qint16 iToWeekId, const QString& waitText,
                       const std::function<bool()>& workflow) {
    prompts().WaitShow(waitText);
    // Must be built before the workflow runs, since it copies the values the workflow may change.
    WeekListRestore restore(pool, iFromWeekId, iToWeekId);
    // Stays false when the workflow throws, so an error and a plain false both lead to Restore.
    bool done = false;
    try {
        done = workflow();
    } catch (const GavError& e) {
        ShowError(e);
    }
    if (!done)
        restore.Restore();
    prompts().WaitClose();
    return done;
}
