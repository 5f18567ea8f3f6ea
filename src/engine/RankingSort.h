#pragma once

#include <QList>
#include <QVariant>
#include <algorithm>
#include <vector>

// The partition sort and the ranking rule shared by the weekly sheets and the year sheets. A list
// is a CCollection of records; Fields knows how to read a record's field (Get) and whether the
// field's natural order is ascending (Ascending). Comparisons give 1 = strictly before,
// 2 = strictly after, 3 = equal in that order, reversed when bDesc is set.
namespace RankingSort {

// Compares two field values: numbers by value, texts by character codes. An empty value counts
// as 0 against a number and as the empty text against a text; two empty values are equal.
// Gives -1, 0 or 1.
int CompareValues(const QVariant& a, const QVariant& b);

// The 1/2/3 comparison result of value v against vCompareValue in a field whose natural order is
// ascending (or descending), reversed when bDesc is set.
qint16 CompareResult(const QVariant& v, const QVariant& vCompareValue, bool ascending, bool bDesc);

// (L + U) / 2 rounded to the nearest whole number, halves to the even one.
qint32 PivotPosition(qint32 lLowerBound, qint32 lUpperBound);

// A field value as the sort compares it, taken out of its QVariant once: texts compare as
// texts, numbers (whole or not) by value, Null as nothing (against a number it counts as 0).
struct SortKey {
    enum class Kind { Null, Number, Text } kind = Kind::Null;
    double number = 0;
    QString text;  // texts only
    // A text's first eight UTF-16 code units, four a number, the first in the highest bits and
    // a missing one as 0: two texts whose prefixes differ are in the order of their prefixes,
    // so most comparisons of names end here, without reading the texts.
    quint64 prefix[2] = {0, 0};
};
SortKey KeyOf(const QVariant& v);
// The key of a text.
SortKey TextKey(const QString& text);
// CompareKeys of two keys that are not both numbers.
int CompareMixedKeys(const SortKey& a, const SortKey& b);
// The same order as CompareValues on the values the keys came from. Two numbers, what a ranking
// compares, are compared here; a sort compares its keys many times over.
inline int CompareKeys(const SortKey& a, const SortKey& b) {
    if (a.kind == SortKey::Kind::Number && b.kind == SortKey::Kind::Number)
        return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
    if (a.kind == SortKey::Kind::Text && b.kind == SortKey::Kind::Text) {
        if (a.prefix[0] != b.prefix[0])
            return a.prefix[0] < b.prefix[0] ? -1 : 1;
        if (a.prefix[1] != b.prefix[1])
            return a.prefix[1] < b.prefix[1] ? -1 : 1;
        // Prefixes that hold both texts whole: the shorter first.
        if (a.text.size() <= 8 && b.text.size() <= 8)
            return a.text.size() < b.text.size() ? -1 : (b.text.size() < a.text.size() ? 1 : 0);
    }
    return CompareMixedKeys(a, b);
}

// The 1/2/3 result for a three-way comparison c (-1, 0, 1) of a value against another in a field
// whose order is ascending or not.
inline qint16 ResultOf(int c, bool ascending) {
    if (c == 0)
        return 3;
    return ascending ? (c < 0 ? 1 : 2) : (c > 0 ? 1 : 2);
}

// The sort field values of positions first..last of a list, read once before a sort or ranking
// (reading a value can be costly, a player's full name, and a sort compares each item many
// times). The keys of a position sit together and move with their item when the sort swaps.
template <typename List, typename Fields>
class KeyTable {
  public:
    KeyTable(const List& list, qint32 first, qint32 last, const QList<qint16>& fields,
             const Fields& f)
        : m_first(first), m_width(static_cast<size_t>(fields.size())) {
        for (qsizetype k = 0; k < fields.size(); ++k)
            m_ascending.push_back(f.Ascending(fields[k]));
        if (last >= first)
            m_keys.reserve(static_cast<size_t>(last - first + 1) * m_width);
        for (qint32 p = first; p <= last; ++p) {
            const auto item = list.Item(p);
            for (qint16 field : fields) {
                if constexpr (requires { f.Key(*item, field); })
                    m_keys.push_back(f.Key(*item, field));  // a key made without a value
                else
                    m_keys.push_back(KeyOf(f.Get(*item, field)));
            }
        }
    }

    const SortKey* At(qint32 position) const {
        return m_keys.data() + static_cast<size_t>(position - m_first) * m_width;
    }
    void Swap(qint32 a, qint32 b) {
        std::swap_ranges(m_keys.begin() + static_cast<std::ptrdiff_t>(index(a)),
                         m_keys.begin() + static_cast<std::ptrdiff_t>(index(a) + m_width),
                         m_keys.begin() + static_cast<std::ptrdiff_t>(index(b)));
    }

    // Compares the keys at a position with a set of keys, field by field while they are equal:
    // 1 = strictly before, 2 = strictly after, 3 = equal (the order reversed with bDesc).
    qint16 Compare(qint32 position, const SortKey* values, bool bDesc) const {
        const SortKey* mine = At(position);
        for (size_t k = 0; k < m_width; ++k) {
            const int c = CompareKeys(mine[k], values[k]);
            if (c != 0)
                return ResultOf(c, m_ascending[k] != bDesc);
        }
        return 3;
    }
    // The same for the first field alone.
    qint16 CompareFirst(qint32 position, const SortKey& value) const {
        return ResultOf(CompareKeys(At(position)[0], value), m_ascending[0]);
    }
    size_t Width() const { return m_width; }
    // The keys, the fields of each position together, in the positions' order.
    std::vector<SortKey> Take() && { return std::move(m_keys); }

  private:
    size_t index(qint32 position) const {
        return static_cast<size_t>(position - m_first) * m_width;
    }

    qint32 m_first;
    size_t m_width;
    std::vector<bool> m_ascending;
    std::vector<SortKey> m_keys;
};

// Sorts positions lLowerBound..lUpperBound of list by the sort fields. The pivot is the record at
// the middle position (halves to even); its values are taken before anything moves, and the scans
// stop before the pivot position instead of comparing the pivot with itself.
template <typename List, typename Keys>
void SortRange(List& list, qint32 lLowerBound, qint32 lUpperBound, Keys& keys) {
    qint32 L = lLowerBound;
    const qint32 U = lUpperBound;
    std::vector<SortKey> pivot(keys.Width());
    // The second partition is handled by the loop (the same order as a second recursive call),
    // which keeps the recursion depth down on long lists.
    while (U >= L) {
        qint32 i = L;
        qint32 j = U;
        const qint32 m = PivotPosition(L, U);
        std::copy_n(keys.At(m), keys.Width(), pivot.begin());
        while (i <= j) {
            while (i < U && i != m && keys.Compare(i, pivot.data(), false) == 1)
                ++i;
            while (j > L && j != m && keys.Compare(j, pivot.data(), true) == 1)
                --j;
            if (i <= j) {
                if (i != j) {
                    list.Swap(i, j);
                    keys.Swap(i, j);
                }
                ++i;
                --j;
            }
        }
        if (L < j)
            SortRange(list, L, j, keys);
        if (i < U)
            L = i;
        else
            break;
    }
}

// Gives the sort keys of the positions sorted in their new order, the fields of a position
// together (what a caller that needs the sorted values need not read again).
template <typename List, typename Fields>
std::vector<SortKey> Sort(List& list, qint32 lLowerBound, qint32 lUpperBound,
                          const QList<qint16>& fields, const Fields& f) {
    // Only positions the list has are sorted.
    lLowerBound = std::max(lLowerBound, 1);
    lUpperBound = std::min(lUpperBound, list.count());
    if (lUpperBound < lLowerBound)
        return {};
    KeyTable<List, Fields> keys(list, lLowerBound, lUpperBound, fields, f);
    SortRange(list, lLowerBound, lUpperBound, keys);
    return std::move(keys).Take();
}

// Ranks positions 1..count of a sorted list: rank 1 for every record equal to the first in all
// the fields, then each later record the rank of its position where its first field changes.
template <typename List, typename Fields>
void Rank(List& list, qint32 count, const QList<qint16>& fields, const Fields& f) {
    count = std::min(count, list.count());
    if (count < 1)
        return;
    const KeyTable<List, Fields> keys(list, 1, count, fields, f);
    const SortKey* reference = keys.At(1);
    list.Item(1)->Rank(1);
    qint32 p = 2;
    qint32 group = 0;  // the position whose first field the records are compared with
    qint16 groupRank = 1;
    for (; p <= count; ++p) {
        if (keys.Compare(p, reference, false) == 3) {
            list.Item(p)->Rank(1);
            continue;
        }
        list.Item(p)->Rank(2);
        groupRank = 2;
        group = p;
        ++p;
        break;
    }
    for (; p <= count; ++p) {
        if (fields.isEmpty() || keys.CompareFirst(p, keys.At(group)[0]) == 2) {
            groupRank = static_cast<qint16>(p);
            group = p;
        }
        list.Item(p)->Rank(groupRank);
    }
}

// Adds to out the records of rank 1 at the head of list, in order, up to the first that is not.
template <typename List>
void RankOnesGet(const List& list, List& out) {
    for (const auto& item : list) {
        if (item->Rank() != 1)
            break;
        out.Add(item);
    }
}

}  // namespace RankingSort
