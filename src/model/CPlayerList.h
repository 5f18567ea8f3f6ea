#pragma once

#include "CCollection.h"
#include "CPlayer.h"
#include "ComboEntry.h"

class CDatabase;

// All players of the pool, keyed by PlayerId. Unlike the other lists, Item raises GavError 5 for
// a missing player, and so does Remove for a missing key.
class CPlayerList : public CCollection<CPlayer> {
  public:
    // Appends the player under his PlayerId; an id already present raises GavError 457.
    bool Add(const Ptr& player) { return CCollection::Add(player, player->PlayerId()); }

    // The player with that key or at that 1-based position; GavError 5 when there is none.
    Ptr Item(const QString& sKey) const;
    Ptr Item(int position) const;
    // The same for the player with that id.
    Ptr PlayerById(qint64 id) const;
    const CPlayer& PlayerOf(qint64 id) const;

    // Removes the player with that key; raises GavError 5 when there is none.
    void Remove(const QString& sKey);

    // Adds one player per "PlayerListGet" row, in row order, to what the list already holds
    // (callers that reload call RemoveAll first). Errors are raised; the players read before
    // the error stay.
    void Fetch(CDatabase& db);

    // True when some player has these names, compared without regard to letter case.
    bool PlayerExist(const QString& sLastName, const QString& sFirstName) const;

    // The entries of a player drop-down list: every player's FullName with his PlayerId as item
    // data, sorted by text (letter case ignored), as a sorted combo box shows them.
    ComboEntries ComboLoad() const;
    // Replaces the entry whose item data is player's PlayerId by his current FullName, at its
    // sorted place. Without such an entry nothing changes.
    static void ComboUpdate(ComboEntries& entries, const CPlayer& player);
};
