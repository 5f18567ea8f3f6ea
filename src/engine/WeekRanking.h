#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

class CPlayerList;
class CRules;
class CSheet;
class CSheetList;

// Field codes of a week's sheet, through which sheets are compared, sorted and ranked.
namespace SheetField {
constexpr qint16 CorrectCount = 5;       // descending
constexpr qint16 RatingPoints = 6;       // descending
constexpr qint16 TieBreakerDiff = 7;     // ascending
constexpr qint16 Rank = 8;               // ascending
constexpr qint16 FullName = 12;          // ascending; the player's name from the player list
constexpr qint16 TieBreakerPoints = 13;  // ascending
constexpr qint16 WrongCount = 15;        // descending
}  // namespace SheetField

// The value of field iField of sheet; empty for an unknown code. The name (12) is looked up in
// players; without a player list it is empty.
QVariant MemberGet(const CSheet& sheet, qint16 iField, const CPlayerList* players = nullptr);

// 1 when the sheet's value of iField belongs strictly before vCompareValue in the field's natural
// order, 2 strictly after, 3 equal; bDesc reverses the order.
qint16 MemberCompare(const CSheet& sheet, qint16 iField, const QVariant& vCompareValue, bool bDesc,
                     const CPlayerList* players = nullptr);

// Sorts positions lLowerBound..lUpperBound of list by the sort fields (the first decides first).
// Nothing happens when lUpperBound < lLowerBound. Sorting by the name (12) needs players.
void Sort(CSheetList& list, qint32 lLowerBound, qint32 lUpperBound,
          const QList<qint16>& iSortByFields, const CPlayerList* players = nullptr);

// Sorts the whole list by the players' names (12) and gives the names in the new order, the
// first sheet's first.
QStringList SortByName(CSheetList& list, const CPlayerList& players);

// The week's ranking fields from the rules: 5, 7 without confidence ratings; with them 6, 7, or
// 6, 5, 7 / 6, 7, 5 when the number correct is a tie-breaker (before / after the difference).
QList<qint16> WeekRankFields(const CRules& rules);

// Sorts the whole list by the week's ranking fields and sets every sheet's Rank: rank 1 for the
// sheets equal to the first on every field; from rank 2 on, sheets share a rank while their first
// field is equal, and a new rank is the sheet's position. An error is raised; the list keeps the
// order and ranks it had reached.
void Rank(CSheetList& list, const CRules& rules);

// Adds to InRunningSheetList (caller-made, normally empty) the sheets of rank 1 at the head of
// list, in order, up to the first that is not. The sheets are shared, not copied.
void RankOnesGet(const CSheetList& list, CSheetList& InRunningSheetList);
