#pragma once

#include <functional>

#include "CCollection.h"
#include "CGame.h"
#include "base/GavError.h"

class CDatabase;
class CRecordset;

// The games of one week, keyed by GameId, in ascending GameId.
class CGameList : public CCollection<CGame> {
  public:
    // Appends the game under its GameId; a GameId already present raises GavError 457.
    bool Add(const Ptr& game) { return CCollection::Add(game, game->GameId()); }

    // Adds the week's games from "GameListGet" to the list (callers start from an empty list).
    // An error is raised; an error in one game's row goes to onFault.
    void Fetch(CDatabase& db, qint16 iWeekId, const OnFault& onFault = RaiseFault);

    // Writes values of the games back to the week's stored rows ("GameListGet" for update), in
    // one transaction: the row of game g takes the g-th game of the list, the week's last game
    // (row G, the tie-breaker) the last one; write sets the row's columns from the game. A
    // stored row without its game is error 9. Errors are raised (GavError).
    using RowWriter = std::function<void(CRecordset& row, const CGame& game)>;
    void WriteBack(CDatabase& db, qint16 iWeekId, const RowWriter& write) const;
};
