#pragma once

#include "CCollection.h"
#include "CGame.h"

class CDatabase;

// The games of one week, keyed by GameId, in ascending GameId.
class CGameList : public CCollection<CGame> {
  public:
    // Appends the game under its GameId; a GameId already present is shown as an error.
    bool Add(const Ptr& game) { return CCollection::Add(game, game->GameId()); }

    // Adds the week's games from "GameListGet" to the list (callers start from an empty list).
    // An error is shown and gives false.
    bool Fetch(CDatabase& db, qint16 iWeekId);
};
