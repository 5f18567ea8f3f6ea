#pragma once

#include "CCollection.h"
#include "CTeam.h"
#include "base/GavError.h"

class CDatabase;

// The NFL teams, keyed by TeamId.
class CTeamList : public CCollection<CTeam> {
  public:
    // Appends the team under its TeamId; a TeamId already present raises GavError 457.
    bool Add(const Ptr& team) { return CCollection::Add(team, team->TeamId()); }

    // Adds one team per "TeamListGet" row, in row order, to what the list already holds.
    // Engine errors are passed on to the caller; an error in one team's row goes to onFault.
    void Fetch(CDatabase& db, const OnFault& onFault = RaiseFault);
};
