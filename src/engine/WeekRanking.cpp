#include "WeekRanking.h"

#include "RankingSort.h"
#include "base/GavError.h"
#include "model/CPlayerList.h"
#include "model/CRules.h"
#include "model/CSheet.h"
#include "model/CSheetList.h"

namespace {

bool ascendingField(qint16 iField) {
    return iField == SheetField::TieBreakerDiff || iField == SheetField::Rank ||
           iField == SheetField::FullName || iField == SheetField::TieBreakerPoints;
}

struct SheetFields {
    const CPlayerList* players;
    QVariant Get(const CSheet& s, qint16 iField) const { return MemberGet(s, iField, players); }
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
    return RankingSort::CompareResult(MemberGet(sheet, iField, players), vCompareValue,
                                      ascendingField(iField), bDesc);
}

void Sort(CSheetList& list, qint32 lLowerBound, qint32 lUpperBound,
          const QList<qint16>& iSortByFields, const CPlayerList* players) {
    RankingSort::Sort(list, lLowerBound, lUpperBound, iSortByFields, SheetFields{players});
}

QStringList SortByName(CSheetList& list, const CPlayerList& players) {
    const std::vector<RankingSort::SortKey> keys =
        RankingSort::Sort(list, 1, list.count(), {SheetField::FullName}, SheetFields{&players});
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
    if (rules.ConRatingCorrectTBFirst())
        return {RatingPoints, CorrectCount, TieBreakerDiff};
    return {RatingPoints, TieBreakerDiff, CorrectCount};
}

void Rank(CSheetList& list, const CRules& rules) {
    const QList<qint16> fields = WeekRankFields(rules);
    const SheetFields f{nullptr};
    RankingSort::Sort(list, 1, list.count(), fields, f);
    RankingSort::Rank(list, list.count(), fields, f);
}

void RankOnesGet(const CSheetList& list, CSheetList& InRunningSheetList) {
    RankingSort::RankOnesGet(list, InRunningSheetList);
}
