#pragma once

#include "CCollection.h"
#include "CWeek.h"
#include "ComboEntry.h"
#include "base/PoolConstants.h"

class CDatabase;
class CRules;

// The season's weeks, keyed by WeekId.
class CWeekList : public CCollection<CWeek> {
  public:
    // Appends the week under its WeekId; a WeekId already present raises GavError 457.
    bool Add(const Ptr& week) { return CCollection::Add(week, week->WeekId()); }

    // Adds one week per "WeekListGet" row to what the list already holds. Reading a week
    // computes its pot so far from the rules, so they must be loaded first. Engine errors are
    // passed on to the caller; an error in one week's row goes to onFault. Every week gets the
    // pool's season shape.
    void Fetch(CDatabase& db, const CRules& rules, const SeasonShape& shape = {},
               const OnFault& onFault = RaiseFault);

    // The entries of a week drop-down list: weeks 1 to 21 in id order, each its WeekName with
    // its WeekId as item data. A week missing from the list ends the list there; missing, when
    // given, then holds its WeekId (0 when none is missing) for the caller to report
    // (Err::ItemNotFound).
    ComboEntries ComboLoad(qint16* missing = nullptr) const;
};
