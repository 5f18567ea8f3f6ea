/*
 * Gives the shared RankingSort routines what they need to sort and rank a week's sheets. Small
 * adapter structs supply a field's value or ready sort key and its direction, while WeekRankFields
 * turns the pool's rules into the list of fields to rank by. Rank expects scored sheets, since it
 * reads the counts, points and differences that correction sets.
 */
#include "WeekRanking.h"

#include <optional>
#include <vector>

#include "RankingSort.h"
#include "base/GavError.h"
#include "model/CPlayerList.h"
#include "model/CRules.h"
#include "model/CSheet.h"
#include "model/CSheetList.h"

namespace {

// The one place that decides direction for sorting, ranking and MemberCompare. A field not named
// here, even an unknown code, counts as descending.
bool ascendingField(qint16 iField) {
    return iField == SheetField::TieBreakerDiff || iField == SheetField::Rank ||
           iField == SheetField::FullName || iField == SheetField::TieBreakerPoints;
}

struct SheetFields {
    const CPlayerList* players;
    QVariant Get(const CSheet& s, qint16 iField) const { return MemberGet(s, iField, players); }
    bool Ascending(qint16 iField) const { return ascendingField(iField); }
};

// The players' names by PlayerId, each made once, walking the player list in its own order:
// its records lie in memory in that order, where a week's sheets in rank order would reach them
// at random, one cache miss after another.
class PlayerNames {
  public:
    explicit PlayerNames(const CPlayerList& players) : m_players(players) {
        for (const CPlayerList::Ptr& player : players) {
            const qint64 id = player->PlayerId();
            // The limit keeps one very large id from blowing up the table, and a negative id would
            // turn into a huge index in the cast.
            if (id < 0 || id >= kTableSize)
                continue;  // looked up in the list itself
            if (static_cast<size_t>(id) >= m_names.size())
                m_names.resize(static_cast<size_t>(id) + 1);
            m_names[static_cast<size_t>(id)] = player->FullName();
        }
    }
    // The name of that player; GavError 5 for one the list does not have, as MemberGet.
    QString Of(qint64 id) const {
        // An empty optional marks an id that no player filled, which keeps it apart from a player
        // whose name is blank.
        if (id >= 0 && static_cast<size_t>(id) < m_names.size() && m_names[static_cast<size_t>(id)])
            return *m_names[static_cast<size_t>(id)];
        return m_players.PlayerOf(id).FullName();
    }

  private:
    static constexpr qint64 kTableSize = 1 << 16;  // every id a pool gives (1 to 32,767)
    // Only a reference is held, so the player list must outlive this object.
    const CPlayerList& m_players;
    std::vector<std::optional<QString>> m_names;
};

// Supplies the finished text key instead of a QVariant. Key ignores the field code, so this
// adapter fits only a sort by FullName.
struct NameFields {
    const PlayerNames& names;
    RankingSort::SortKey Key(const CSheet& s, qint16) const {
        return RankingSort::TextKey(names.Of(s.PlayerId()));
    }
    bool Ascending(qint16 iField) const { return ascendingField(iField); }
};

}  // namespace

QVariant MemberGet(const CSheet& sheet, qint16 iField, const CPlayerList* players) {
    switch (iField) {
        case SheetField::CorrectCount:
            return sheet.CorrectCount();
        case SheetField::RatingPoints:
            return sheet.RatingPoints();
        case SheetField::TieBreakerDiff:
            return sheet.TieBreakerDiff();
        case SheetField::Rank:
            return sheet.Rank();
        case SheetField::FullName: {
            if (!players)
                return QString();
            return players->PlayerOf(sheet.PlayerId()).FullName();
        }
        case SheetField::TieBreakerPoints:
            return sheet.TieBreakerPoints();
        case SheetField::WrongCount:
            return sheet.WrongCount();
        default:
            return QVariant();
    }
}

qint16 MemberCompare(const CSheet& sheet, qint16 iField, const QVariant& vCompareValue, bool bDesc,
                     const CPlayerList* players) {
    // A TieBreakerDiff of 3 against 7 gives 1, because lower comes first; a CorrectCount of 3
    // against 7 gives 2. bDesc swaps the two answers.
    return RankingSort::CompareResult(MemberGet(sheet, iField, players), vCompareValue,
                                      ascendingField(iField), bDesc);
}

void Sort(CSheetList& list, qint32 lLowerBound, qint32 lUpperBound,
          const QList<qint16>& iSortByFields, const CPlayerList* players) {
    RankingSort::Sort(list, lLowerBound, lUpperBound, iSortByFields, SheetFields{players});
}

QStringList SortByName(CSheetList& list, const CPlayerList& players) {
    const PlayerNames table(players);
    // The sort hands back the keys it used, so the names are read from them without a second
    // lookup per sheet.
    const std::vector<RankingSort::SortKey> keys =
        RankingSort::Sort(list, 1, list.count(), {SheetField::FullName}, NameFields{table});
    QStringList names;
    names.reserve(static_cast<qsizetype>(keys.size()));
    for (const RankingSort::SortKey& key : keys)
        names.append(key.text);
    return names;
}

QList<qint16> WeekRankFields(const CRules& rules) {
    using namespace SheetField;
    if (!rules.ConRating())
        return {CorrectCount, TieBreakerDiff};
    if (!rules.ConRatingCorrectTB())
        return {RatingPoints, TieBreakerDiff};
    // Take two sheets with equal rating points, one with 10 correct and a difference of 5, the
    // other with 9 and 2. The first leads when the number correct comes first, the second when the
    // difference does.
    if (rules.ConRatingCorrectTBFirst())
        return {RatingPoints, CorrectCount, TieBreakerDiff};
    return {RatingPoints, TieBreakerDiff, CorrectCount};
}

void Rank(CSheetList& list, const CRules& rules) {
    const QList<qint16> fields = WeekRankFields(rules);
    // No player list is needed, as WeekRankFields never returns FullName, the one field that uses
    // it.
    const SheetFields f{nullptr};
    // Ranks follow from positions, so the sort must come first and use the same fields. Without
    // ratings, sheets of 12 correct with difference 3, 12 with 5, 11 with 2 and 11 with 6 get
    // ranks 1, 2, 3 and 3.
    RankingSort::Sort(list, 1, list.count(), fields, f);
    RankingSort::Rank(list, list.count(), fields, f);
}

void RankOnesGet(const CSheetList& list, CSheetList& InRunningSheetList) {
    RankingSort::RankOnesGet(list, InRunningSheetList);
}
