/*
 * Looks up, loads and removes players, and builds the alphabetical entries of a player combo box.
 * The lookups wrap those of CCollection and turn an empty result into a GavError, so callers need
 * no null test. ComboLoad sorts with entryLess and ComboUpdate searches by the same ordering, so
 * the entries given to ComboUpdate must already be sorted that way.
 */
#include "CPlayerList.h"

#include <algorithm>

#include "store/CDatabase.h"

namespace {

bool entryLess(const ComboEntry& a, const ComboEntry& b) {
    return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
}

}  // namespace

CPlayerList::Ptr CPlayerList::Item(const QString& sKey) const {
    Ptr p = CCollection::Item(sKey);
    if (!p)
        throw GavError(Err::InvalidCall);
    return p;
}

CPlayerList::Ptr CPlayerList::PlayerById(qint64 id) const {
    Ptr p = CCollection::ItemById(id);
    if (!p)
        throw GavError(Err::InvalidCall);
    return p;
}

const CPlayer& CPlayerList::PlayerOf(qint64 id) const {
    const CPlayer* p = Find(id);
    if (!p)
        throw GavError(Err::InvalidCall);
    return *p;
}

CPlayerList::Ptr CPlayerList::Item(int position) const {
    Ptr p = CCollection::Item(position);
    if (!p)
        throw GavError(Err::InvalidCall);
    return p;
}

void CPlayerList::Remove(const QString& sKey) {
    if (!CCollection::Item(sKey))
        throw GavError(Err::InvalidCall);
    CCollection::Remove(sKey);
}

void CPlayerList::Fetch(CDatabase& db) {
    db.ForEachRow(QStringLiteral("PlayerListGet"), {}, [this](const CRecordset& rs) {
        // Each row needs an object of its own: the list holds shared pointers, so a reused player
        // would change the entries added before.
        auto player = std::make_shared<CPlayer>();
        player->FetchMembers(rs);
        Add(player);
    });
}

bool CPlayerList::PlayerExist(const QString& sLastName, const QString& sFirstName) const {
    for (const Ptr& p : *this)
        if (QString::compare(p->FirstName(), sFirstName, Qt::CaseInsensitive) == 0 &&
            QString::compare(p->LastName(), sLastName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

ComboEntries CPlayerList::ComboLoad() const {
    ComboEntries entries;
    for (const Ptr& p : *this)
        entries.append({p->FullName(), p->PlayerId()});
    // Stable, so players whose names differ only in letter case keep their list order.
    std::stable_sort(entries.begin(), entries.end(), entryLess);
    return entries;
}

void CPlayerList::ComboUpdate(ComboEntries& entries, const CPlayer& player) {
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const ComboEntry& e) { return e.itemData == player.PlayerId(); });
    if (it == entries.end())
        return;
    // The old entry goes first, since its place fitted the old name only; the rest stays sorted,
    // as upper_bound requires. In b, d, m, renaming d to P gives b, m, P.
    entries.erase(it);
    const ComboEntry entry{player.FullName(), player.PlayerId()};
    entries.insert(std::upper_bound(entries.begin(), entries.end(), entry, entryLess), entry);
}
