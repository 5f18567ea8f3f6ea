#pragma once

#include <QList>
#include <QVariant>
#include <algorithm>
#include <type_traits>
#include <unordered_map>
#include <vector>

// The partition sort and the ranking rule shared by the weekly sheets and the year sheets. A list
// is a CCollection of records; Fields knows how to read a record's field (Get) and how to compare
// it with a value (Compare, giving 1 = strictly before, 2 = strictly after, 3 = equal in the
// field's natural order, reversed when bDesc is set).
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

// Compares item with the values of the sort fields (one value per field, same order), field by
// field while the result is 3.
template <typename Item, typename Fields>
qint16 CompareWith(const Item& item, const QList<qint16>& fields,
                   const std::vector<QVariant>& values, bool bDesc, const Fields& f) {
    qint16 result = 3;
    for (qsizetype k = 0; k < fields.size(); ++k) {
        result = f.Compare(item, fields[k], values[static_cast<size_t>(k)], bDesc);
        if (result != 3)
            break;
    }
    return result;
}

template <typename Item, typename Fields>
std::vector<QVariant> ValuesOf(const Item& item, const QList<qint16>& fields, const Fields& f) {
    std::vector<QVariant> values;
    values.reserve(static_cast<size_t>(fields.size()));
    for (qint16 field : fields)
        values.push_back(f.Get(item, field));
    return values;
}

// Sorts positions lLowerBound..lUpperBound of list by the sort fields. The pivot is the record at
// the middle position (halves to even); its values are taken before anything moves, and the scans
// stop before the pivot position instead of comparing the pivot with itself.
// A field value as the sort compares it, taken out of its QVariant once: texts compare as
// texts, numbers (whole or not) by value, Null as nothing (against a number it counts as 0).
struct SortKey {
    enum class Kind { Null, Number, Text } kind = Kind::Null;
    double number = 0;
    QString text;
};
SortKey KeyOf(const QVariant& v);
// The same order as CompareValues on the values the keys came from.
int CompareKeys(const SortKey& a, const SortKey& b);

// The field values of every item in the range, read once before a sort: reading a value can
// be costly (a player's full name) and the sort compares each item many times.
template <typename Item>
using ValueCache = std::unordered_map<const Item*, std::vector<SortKey>>;

template <typename Item, typename Fields>
qint16 CompareCached(const Item& item, const QList<qint16>& fields,
                     const std::vector<SortKey>& values, bool bDesc, const Fields& f,
                     const ValueCache<Item>& cache) {
    const std::vector<SortKey>& mine = cache.at(&item);
    for (qsizetype k = 0; k < fields.size(); ++k) {
        const size_t n = static_cast<size_t>(k);
        const int c = CompareKeys(mine[n], values[n]);
        if (c == 0)
            continue;
        const bool ascending = f.Ascending(fields[k]) != bDesc;
        return ascending ? (c < 0 ? 1 : 2) : (c > 0 ? 1 : 2);
    }
    return 3;
}

template <typename List, typename Fields, typename Item>
void SortRange(List& list, qint32 lLowerBound, qint32 lUpperBound, const QList<qint16>& fields,
               const Fields& f, const ValueCache<Item>& cache) {
    qint32 L = lLowerBound;
    const qint32 U = lUpperBound;
    // The second partition is handled by the loop (the same order as a second recursive call),
    // which keeps the recursion depth down on long lists.
    while (U >= L) {
        qint32 i = L;
        qint32 j = U;
        const qint32 m = PivotPosition(L, U);
        const std::vector<SortKey> pivot = cache.at(list.Item(m).get());
        while (i <= j) {
            while (i < U) {
                if (i == m)
                    break;
                if (CompareCached(*list.Item(i), fields, pivot, false, f, cache) == 1)
                    ++i;
                else
                    break;
            }
            while (j > L) {
                if (j == m)
                    break;
                if (CompareCached(*list.Item(j), fields, pivot, true, f, cache) == 1)
                    --j;
                else
                    break;
            }
            if (i <= j) {
                if (i != j)
                    list.Swap(i, j);
                ++i;
                --j;
            }
        }
        if (L < j)
            SortRange(list, L, j, fields, f, cache);
        if (i < U)
            L = i;
        else
            break;
    }
}

template <typename List, typename Fields>
void Sort(List& list, qint32 lLowerBound, qint32 lUpperBound, const QList<qint16>& fields,
          const Fields& f) {
    using Item = typename std::remove_cv_t<typename List::Ptr::element_type>;
    ValueCache<Item> cache;
    for (qint32 p = std::max(lLowerBound, 1); p <= std::min(lUpperBound, list.count()); ++p) {
        const auto item = list.Item(p);
        std::vector<SortKey> keys;
        keys.reserve(static_cast<size_t>(fields.size()));
        for (qint16 field : fields)
            keys.push_back(KeyOf(f.Get(*item, field)));
        cache.emplace(item.get(), std::move(keys));
    }
    SortRange(list, lLowerBound, lUpperBound, fields, f, cache);
}

template <typename List, typename Fields>
void Rank(List& list, qint32 count, const QList<qint16>& fields, const Fields& f) {
    if (count < 1)
        return;
    auto reference = list.Item(1);
    reference->Rank(1);
    const std::vector<QVariant> referenceValues = ValuesOf(*reference, fields, f);
    qint32 p = 2;
    QVariant groupValue;
    qint16 groupRank = 1;
    for (; p <= count; ++p) {
        auto item = list.Item(p);
        bool same = true;
        for (qsizetype k = 0; k < fields.size() && same; ++k)
            same = f.Compare(*item, fields[k], referenceValues[static_cast<size_t>(k)], false) == 3;
        if (same) {
            item->Rank(1);
            continue;
        }
        item->Rank(2);
        groupRank = 2;
        groupValue = fields.isEmpty() ? QVariant() : f.Get(*item, fields[0]);
        ++p;
        break;
    }
    for (; p <= count; ++p) {
        auto item = list.Item(p);
        if (f.Compare(*item, fields[0], groupValue, false) == 2) {
            groupRank = static_cast<qint16>(p);
            groupValue = f.Get(*item, fields[0]);
        }
        item->Rank(groupRank);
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
