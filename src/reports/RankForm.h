#pragma once

#include <QString>
#include <QStringList>

#include "ReportOutput.h"
#include "model/ComboEntry.h"

class CPlayerList;
class CSheet;
class CWeek;
class CYearSheet;
class Pool;

// The weekly and the yearly ranking windows without their widgets: the header, the week and
// sort lists, the rows, the totals, the star note and printing the ranking report.

// One weekly row: name, rank, [rating points,] correct, wrong, tie-breaker difference ("N/A"
// without a Monday night total, TieBreakerDiffText), chances, separated by tabs. The name comes
// from players (empty for an unknown player).
QString WeekRankRow(const CSheet& sheet, const CPlayerList& players, bool bConRating);
// One yearly row: name, rank (none below the minimum weeks, YearRankText), weeks played (with
// "*" below the minimum weeks), [rating points,] correct, wrong, correct percentage ".500",
// tie-breaker average and pool points "1,234.50". Sets *star when the row carries the star.
QString YearRankRow(const CYearSheet& sheet, const CPlayerList& players, bool bConRating,
                    qint16 iMinimumWeeks, bool* star = nullptr);

// The header of the list: "Player" followed by nameSpaces spaces, then the column names, all
// separated by tabs; the rating points column only with confidence ratings.
QString RankHeader(bool yearly, bool bConRating, int nameSpaces);
// The sort list: entries with the field code each sorts by as item data.
ComboEntries RankSortEntries(bool yearly, bool bConRating);
// The sort keys of a sort entry's code: the yearly list orders equal correct counts, correct
// percentages and rating points by yearly rank.
QList<qint16> RankSortKeys(bool yearly, qint16 iCode);

class CRankForm {
  public:
    enum class Kind { Weekly, Yearly };

    CRankForm(Kind kind, Pool& pool);

    Kind kind() const { return m_kind; }
    bool yearly() const { return m_kind == Kind::Yearly; }
    // "Weekly Rankings" or "Year Ranking".
    QString Caption() const;

    // Fills the form for week: the header with the name column nameSpaces spaces wide, the week
    // list, the sort list on "Rank" and the rows. Errors are shown; what was filled stays.
    void Load(CWeek& week, int nameSpaces);

    const QString& Header() const { return m_header; }
    const ComboEntries& WeekEntries() const { return m_weekEntries; }
    const ComboEntries& SortEntries() const { return m_sortEntries; }
    int SortIndex() const { return m_sortIndex; }
    CWeek* Week() const { return m_week; }

    // A choice in the sort list (an index into SortEntries) or the week list (a WeekId). The
    // entry already shown changes nothing. True when the rows were filled again.
    bool SelectSort(int index);
    bool SelectWeek(qint16 iWeekId);

    const QStringList& Rows() const { return m_rows; }
    int TotalPlayers() const { return static_cast<int>(m_rows.size()); }
    // The week's pot (weekly) or the yearly pot (yearly), "#,###,##0.00".
    const QString& PotText() const { return m_pot; }
    // Whether some yearly row has fewer weeks than the rules require, and the note that says so.
    bool StarShown() const { return m_star; }
    QString MinWeeksNote() const;
    bool PrintEnabled() const { return !m_rows.isEmpty(); }

    // Prints the ranking report of the current week in the order the list stands, for the
    // logged-in player, through RunReport (print dialog, optional text file). True when the
    // report was produced to its end.
    bool Print(ReportState& state, const PrinterFactory& printers);

  private:
    // Reads the week's sheets or year sheets, sorts them by the selected entry and builds the
    // rows and totals. Errors are shown; the result is false.
    bool Fill();

    Kind m_kind;
    Pool& m_pool;
    CWeek* m_week = nullptr;
    bool m_ratings = false;
    QString m_header;
    ComboEntries m_weekEntries;
    ComboEntries m_sortEntries;
    int m_sortIndex = -1;
    QStringList m_rows;
    QString m_pot;
    bool m_star = false;
};
