#pragma once

#include "CCollection.h"
#include "CTeamStandings.h"
#include "base/PoolConstants.h"

class CDatabase;

// The NFL standings as of one week, keyed by TeamId.
class CTeamStandingsList : public CCollection<CTeamStandings> {
  public:
    // Appends the record under its TeamId; an id already present raises GavError 457.
    bool Add(const Ptr& record) { return CCollection::Add(record, record->TeamId()); }

    // One record per team with its season totals through week iWeekId (preseason weeks from week
    // 1, later weeks from the first regular week) and the week's own game, in place of the list's
    // contents. Errors are raised.
    void Fetch(CDatabase& db, qint16 iWeekId);

    // The pool's preseason weeks (4 unless set): the regular season's totals start after them.
    qint16 PreseasonWeeks() const { return m_preseasonWeeks; }
    void PreseasonWeeks(qint16 v) { m_preseasonWeeks = v; }

    // Replaces the stored rows of week iWeekId by the list, in one transaction. On an error it
    // is rolled back and the result is false; nothing is shown.
    bool Save(CDatabase& db, qint16 iWeekId);

  private:
    qint16 m_preseasonWeeks = kDefaultPreseasonWeeks;
};
