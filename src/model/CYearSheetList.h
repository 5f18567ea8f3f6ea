#pragma once

#include <QHash>

#include "CCollection.h"
#include "CYearSheet.h"

class CDatabase;
class CPlayerList;

// The year sheets of one week, keyed by PlayerId. Like CSheetList it keeps a finished week's
// sheets once loaded.
class CYearSheetList : public CCollection<CYearSheet> {
  public:
    // Appends the sheet under its PlayerId; an id already present raises GavError 457.
    bool Add(const Ptr& sheet) { return CCollection::Add(sheet, sheet->PlayerId()); }

    // The stored year sheets of week iWeekId ("YearSheetListGet") in place of the list's
    // contents, unless a finished week's sheets are already loaded, each with its DiffWeeks
    // (NoDiffWeeksGet) and the average over them. iWeekStatus is the week's status; 4 (Finished)
    // keeps them. Errors are raised.
    void Fetch(CDatabase& db, qint16 iWeekId, qint16 iWeekStatus);

    // Exactly one year sheet per player of players, in their order: his totals to carry into
    // week iWeekId ("YearSheetListByPlayerGet"), or all zero when he has none. The loaded flag is
    // neither read nor set. Errors (GavError) are passed on.
    void FetchByPlayer(CDatabase& db, qint16 iWeekId, const CPlayerList& players);

    // Saves every sheet in list order, whatever each gives; true when every one was stored.
    bool Save(CDatabase& db, qint16 iWeekId);

    bool Loaded() const { return m_loaded; }

  private:
    bool m_loaded = false;
};

// Per player, the weeks up to and including iWeekId that he played without a Monday night
// difference: the weeks whose correction sheet has no Monday night total in which he had a sheet
// (with the difference 255) and a year sheet with weeks played, that is the weeks of the yearly
// pool. Their DiffWeeks is WeeksPlayed less this number. Players without such a week are left
// out. Errors (GavError) are passed on.
QHash<qint32, qint16> NoDiffWeeksGet(CDatabase& db, qint16 iWeekId);
