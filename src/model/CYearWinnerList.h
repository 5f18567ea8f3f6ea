#pragma once

#include "CCollection.h"
#include "CYearWinner.h"

class CDatabase;

// The yearly winners, keyed by PlayerId. Read from the database once per run; later changes are
// made to the list in memory.
class CYearWinnerList : public CCollection<CYearWinner> {
  public:
    // Appends the winner under his PlayerId; an id already present raises GavError 457.
    bool Add(const Ptr& winner) { return CCollection::Add(winner, winner->PlayerId()); }

    // Reads "YearWinnerListGet" the first time; later calls do nothing. Errors are raised (and
    // a later call reads again).
    void Fetch(CDatabase& db);

    // Replaces every stored winner by the list, in one transaction. On an error it is rolled
    // back and the error raised.
    void Save(CDatabase& db);

    bool Loaded() const { return m_loaded; }

  private:
    bool m_loaded = false;
};
