/*
 * Loads and saves the yearly totals of all players for one week. Fetch reads the week's rows and
 * then corrects each sheet's tie-breaker average, using NoDiffWeeksGet to learn how many played
 * weeks had no Monday night total. FetchByPlayer instead goes through the player list, so players
 * without a row appear too, and leaves the averages over all weeks played.
 */
#include "CYearSheetList.h"

#include <algorithm>

#include "CPlayerList.h"
#include "WeekRows.h"
#include "base/GavError.h"
#include "base/PoolConstants.h"
#include "store/CDatabase.h"

void CYearSheetList::Fetch(CDatabase& db, qint16 iWeekId, qint16 iWeekStatus) {
    if (m_loaded)
        return;
    FetchWeekRows<CYearSheet>(*this, m_loaded, db, QStringLiteral("YearSheetListGet"), iWeekId,
                              iWeekStatus);
    // The rows are in the list by now, but their averages still divide by all weeks played. If the
    // count fails, clearing the flag keeps these unadjusted sheets from being taken as final.
    try {
        const QHash<qint32, qint16> without = NoDiffWeeksGet(db, iWeekId);
        // A player with 10 weeks played and 1 without a total gets 9. Players missing from the
        // hash subtract 0, and the result is held at 0 or above.
        for (const Ptr& sheet : *this)
            sheet->DiffWeeks(static_cast<qint16>(
                std::max(0, sheet->WeeksPlayed() - without.value(sheet->PlayerId(), 0))));
    } catch (const GavError&) {
        m_loaded = false;  // a later call reads again
        throw;
    }
}

// Returns, per player id, the number of weeks up to iWeekId that were played but have no
// tie-breaker difference; players with none are absent.
QHash<qint32, qint16> NoDiffWeeksGet(CDatabase& db, qint16 iWeekId) {
    QHash<qint32, qint16> weeks;
    // Only a week whose Monday night total is not entered has such sheets; most seasons have
    // none, and then the week's sheets need not be read at all.
    QList<qint16> open;
    // A missing total may be stored as Null or as kEmptyMarker, so both are tested.
    db.ForEachRow(QStringLiteral("SELECT WeekId FROM CorrectionSheet WHERE WeekId <= :pWeekId "
                                 "AND (TieBreakerPoints IS NULL OR TieBreakerPoints = :pNoTotal)"),
                  {Param::I16(QStringLiteral("pWeekId"), iWeekId),
                   Param::I16(QStringLiteral("pNoTotal"), kEmptyMarker)},
                  [&open](const CRecordset& rs) { open << rs.Int16(0); });
    // A sheet counts only if it holds the marker itself and the player's year row for that week
    // shows at least one week played. A player found in two such weeks ends with 2, since a new
    // hash entry starts at 0.
    for (const qint16 w : open)
        db.ForEachRow(QStringLiteral("SELECT s.PlayerId FROM Sheet s JOIN YearSheet y "
                                     "ON y.WeekId = s.WeekId AND y.PlayerId = s.PlayerId "
                                     "WHERE s.WeekId = :pWeekId AND y.WeeksPlayed > 0 "
                                     "AND s.TieBreakerDiff = :pNoTotal"),
                      {Param::I16(QStringLiteral("pWeekId"), w),
                       Param::I16(QStringLiteral("pNoTotal"), kEmptyMarker)},
                      [&weeks](const CRecordset& rs) { ++weeks[rs.Int32(0)]; });
    return weeks;
}

void CYearSheetList::FetchByPlayer(CDatabase& db, qint16 iWeekId, const CPlayerList& players) {
    RemoveAll();
    for (const CPlayerList::Ptr& player : players) {
        CRecordset rs =
            db.OpenRecordset(QStringLiteral("YearSheetListByPlayerGet"), dbOpenSnapshot,
                             {Param::I16(QStringLiteral("pWeekId"), iWeekId),
                              Param::I16(QStringLiteral("pPlayerId"), player->PlayerId())});
        auto sheet = std::make_shared<CYearSheet>();
        // The id is set before the row is read, so a player without a row still gets a sheet of
        // their own with zero totals.
        sheet->PlayerId(player->PlayerId());
        if (!rs.Eof())
            sheet->FetchMembers(rs);
        rs.Close();
        Add(sheet);
    }
}

bool CYearSheetList::Save(CDatabase& db, qint16 iWeekId) {
    bool all = true;
    // Each sheet saves in its own transaction: after a failure the loop goes on, and sheets
    // already stored stay stored although the result is false.
    for (const Ptr& sheet : *this)
        if (!sheet->Save(db, iWeekId))
            all = false;
    return all;
}
