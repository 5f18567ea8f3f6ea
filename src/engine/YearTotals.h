#pragma once

#include <QList>
#include <QVariant>
#include <array>

#include "base/GavError.h"
#include "base/PoolConstants.h"

class CDatabase;
class CPlayerList;
class CRules;
class CSheetList;
class CWeekList;
class CYearSheet;
class CYearSheetList;
class CYearWinnerList;

// Field codes of a year sheet, through which year sheets are compared, sorted and ranked. Codes 1
// to 4 are also the yearly ranking criteria of the rules.
namespace YearField {
constexpr qint16 CorrectCount = 1;       // descending
constexpr qint16 CorrectPercentage = 2;  // descending
constexpr qint16 RatingPoints = 3;       // descending
constexpr qint16 TieBreakerAvg = 4;      // ascending
constexpr qint16 Rank = 9;               // ascending
constexpr qint16 Account = 11;           // descending
constexpr qint16 FullName = 12;          // ascending; the player's name from the player list
constexpr qint16 WrongCount = 14;        // descending
}  // namespace YearField

QVariant MemberGet(const CYearSheet& sheet, qint16 iField, const CPlayerList* players = nullptr);
qint16 MemberCompare(const CYearSheet& sheet, qint16 iField, const QVariant& vCompareValue,
                     bool bDesc, const CPlayerList* players = nullptr);
void Sort(CYearSheetList& list, qint32 lLowerBound, qint32 lUpperBound,
          const QList<qint16>& iSortByFields, const CPlayerList* players = nullptr);

// Sorts by the yearly criteria of the rules and ranks with the weekly ranking rule. An error is
// raised; the list keeps the order and ranks it had reached.
void Rank(CYearSheetList& list, const CRules& rules);

// Adds to InRunningYearSheetList the year sheets of rank 1 at the head of list (shared).
void RankOnesGet(const CYearSheetList& list, CYearSheetList& InRunningYearSheetList);

// Adds the player's own sheet of week iWeekId (found in WeekSheetList by PlayerId) to his totals.
// A player without a sheet keeps his totals. A sheet without a Monday night difference (255, the
// total not known) counts as played but adds nothing to the difference sum, whose average is over
// the weeks that had one (DiffWeeks). A week before the yearly pool clears every total but
// the Account.
void CalcTotals(CYearSheet& sheet, const CSheetList& WeekSheetList, qint16 iWeekId,
                const CRules& rules, const SeasonShape& shape = {});

// CalcTotals for every year sheet; then the week's pot dWeekPot is split evenly among the week's
// rank-1 sheets (WeekSheetList must be in ranked order), each share added to the winner's Account
// and his sheet marked "Winner". An error is raised and ends the crediting of the week.
void CalcTotals(CYearSheetList& list, CSheetList& WeekSheetList, qint16 iWeekId, double dWeekPot,
                const CRules& rules, const SeasonShape& shape = {});

// The prize each year sheet at places 1, 2 and 3 gets from the yearly pot dPot, given the numbers
// of year sheets at those ranks and the rules' percentages; 0 where a place gets nothing.
std::array<double, 3> YearlyPrizes(double dPot, int iCount1, int iCount2, int iCount3, int iDist1st,
                                   int iDist2nd, int iDist3rd);

// Ends the year: year sheets below the rules' minimum weeks get rank 32000 and stand last, the
// others are ranked again among themselves; with a yearly pot, the prizes of dYearPot are added to
// the winners' Accounts and YearWinnerList is replaced by the winners and saved. Engine errors are
// raised (GavError).
void FinishYear(CYearSheetList& list, const CRules& rules, double dYearPot,
                CYearWinnerList& YearWinnerList, CDatabase& db);

// Recomputes, ranks and saves the year sheets of week iWeekId and of every later corrected week,
// in order, each from the stored totals of the week before; the last week, once finished, also
// ends the year. Week iWeekId's sheets must be in its sheet list, corrected and ranked; later
// weeks' sheets are read from the database. Everything runs in one transaction: on an error it is
// rolled back (the stored totals, the weeks' year sheet lists and YearWinnerList stay as they
// were) and the error is raised. An error while one week's winnings are credited or its year
// sheets ranked goes to onFault; when onFault lets it go on, so do the totals.
void CalcYearTotals(CWeekList& weeks, qint16 iWeekId, const CRules& rules,
                    const CPlayerList& players, CYearWinnerList& YearWinnerList, CDatabase& db,
                    const OnFault& onFault = RaiseFault);
