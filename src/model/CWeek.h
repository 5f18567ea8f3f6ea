#pragma once

#include <QString>

#include "CGameList.h"
#include "CSheet.h"
#include "CSheetList.h"
#include "CTeamStandingsList.h"
#include "CYearSheetList.h"
#include "base/GavError.h"
#include "base/PoolConstants.h"

class CDatabase;
class CRecordset;
class CRules;

// Week status codes.
namespace WeekStatusCode {
constexpr qint16 Open = 1;        // players may save their sheets
constexpr qint16 Locked = 2;      // picks closed, quick picks made
constexpr qint16 Correcting = 3;  // results entered for part of the games
constexpr qint16 Finished = 4;    // every result in; scored and final
constexpr qint16 Unlocked = 5;    // reopened: only a manager may change sheets
}  // namespace WeekStatusCode

// Week types.
namespace WeekTypeCode {
constexpr qint16 Preseason = 1;
constexpr qint16 Regular = 2;
constexpr qint16 Playoffs = 3;
}  // namespace WeekTypeCode

// One week of the season with its status and money. The week owns everything loaded for it:
// its games, pick sheets, year sheets, NFL standings and correction sheet. Windows fill these
// lists on demand and change them in place.
class CWeek {
  public:
    CWeek();

    CGameList m_GameList;
    CSheetList m_SheetList;
    CYearSheetList m_YearSheetList;
    CTeamStandingsList m_TeamStandingsList;
    CSheet m_CorrectionSheet;  // the week's results

    qint16 WeekId() const { return m_WeekId; }
    void WeekId(qint16 v) { m_WeekId = v; }
    qint16 WeekType() const { return m_WeekType; }
    void WeekType(qint16 v) { m_WeekType = v; }
    qint16 WeekStatus() const { return m_WeekStatus; }
    void WeekStatus(qint16 v) { m_WeekStatus = v; }
    double WeekPot() const { return m_WeekPot; }
    void WeekPot(double v) { m_WeekPot = v; }
    double YearPot() const { return m_YearPot; }
    void YearPot(double v) { m_YearPot = v; }
    double WeekPoolPoints() const { return m_WeekPoolPoints; }
    void WeekPoolPoints(double v) { m_WeekPoolPoints = v; }
    double YearPoolPoints() const { return m_YearPoolPoints; }
    void YearPoolPoints(double v) { m_YearPoolPoints = v; }
    const QString& WeekName() const { return m_WeekName; }
    void WeekName(const QString& v) { m_WeekName = v; }
    // How many confidence ratings a sheet of this week must hold; set by the pick sheet window.
    qint16 ConRatingRequired() const { return m_ConRatingRequired; }
    void ConRatingRequired(qint16 v) { m_ConRatingRequired = v; }

    // The pool's season shape, which the week list hands to every week it reads: the week's game
    // rows (its sheets' picks and ratings texts are that long, and row GameRows is the
    // tie-breaker game) and the preseason weeks its name and abbreviation count from. Setting it
    // empties the correction sheet to the new length.
    const SeasonShape& Shape() const { return m_Shape; }
    void Shape(const SeasonShape& v);
    int GameRows() const { return m_Shape.GameRows; }
    qint16 LastGameId() const { return m_Shape.LastGameId(); }
    // A picks or ratings text of the week's length with every cell empty.
    QString BlankPicks() const;

    // The display name of a week: "Preseason n", "Week n" (n = id - 4), "Playoffs", or empty
    // for an unknown type.
    static QString NameFor(qint16 iWeekType, qint16 iWeekId,
                           qint16 iPreseasonWeeks = kDefaultPreseasonWeeks);

    // Fills the week from the current "WeekListGet" row. A week without a stored pot gets the
    // pot so far from the rules' weekly contribution; a week past Locked reads its correction
    // sheet. An error is raised; the fields read before it keep their values. An error while
    // the sheets are counted for the pot goes to onFault (the pot stays 0 when it lets the
    // reading go on).
    void FetchMembers(const CRecordset& rs, const CRules& rules, CDatabase& db,
                      const OnFault& onFault = RaiseFault);

    // Re-reads the week's status ("WeekStatusGet"): another copy of the program may have locked
    // the week meanwhile. An error is raised.
    void FetchWeekStatus(CDatabase& db);

    // The number of saved sheets of the week ("SheetCountGet"). A finished week asks once and
    // keeps a count that is not 0. An error is raised.
    qint16 FetchSheetCount(CDatabase& db);

    // WeekPot = dPoolPoints times the week's sheet count.
    void CalcWeekPot(CDatabase& db, double dPoolPoints);

    // Writes the week's status and money ("WeekGet"), adding the week's row when it has none.
    // An error is raised; the stored row stays as it was.
    void Save(CDatabase& db);

    // Whether the player may no longer change sheets of this week: an Open week is never
    // locked, an Unlocked week only for players who are not managers, any other always.
    bool Locked(bool playerIsManager) const;

    // The short label used in report file names: "P1" to "P4", then "01" to "17".
    QString WeekAbbrev() const;

  private:
    SeasonShape m_Shape;
    qint16 m_WeekId = 0;
    qint16 m_WeekType = 0;
    qint16 m_WeekStatus = 0;
    double m_WeekPot = 0;
    double m_YearPot = 0;
    double m_WeekPoolPoints = 0;
    double m_YearPoolPoints = 0;
    QString m_WeekName;
    qint16 m_ConRatingRequired = 0;
    qint16 m_sheetCount = 0;  // cached count of a finished week, 0 until known
};
