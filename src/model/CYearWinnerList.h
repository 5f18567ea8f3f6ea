#pragma once

#include "CCollection.h"
#include "CYearWinner.h"

class CDatabase;

// The yearly winners, keyed by PlayerId. Read from the database once per run; later changes are
// made to the list in memory.
class CYearWinnerList : public CCollection<CYearWinner> {
  public:
    // Appends the winner under his PlayerId; an id already present is shown as an error.
    bool Add(const Ptr& winner) { return CCollection::Add(winner, winner->PlayerId()); }

    // Reads "YearWinnerListGet" the first time; later calls do nothing. Errors are shown; the
    // result is false (and a later call reads again).
    bool Fetch(CDatabase& db);

    // Replaces every stored winner by the list, in one transaction. On an error it is rolled
    // back, the error shown and the result false.
    bool Save(CDatabase& db);

    bool Loaded() const { return m_loaded; }

  private:
    bool m_loaded = false;
};
