#pragma once

#include <QList>
#include <QString>

#include "ReportInputs.h"
#include "ReportOutput.h"

class CGameList;
class CSheet;
class CWeek;
class TextReport;

// The three list reports over a week's sheets. Each writes to `file` when it is not null (one
// copy), otherwise `copies` documents to out.printer(). Each traps its errors and shows them; the
// result is false when the report stopped on an error or the printer refused landscape (a text
// file is then not written, an existing one is left as it was).

// Every player's picks of the week as a grid, with his Monday night guess and his rank. Reloads
// the week's sheets and sorts them by player name. Printed in landscape at 8 point; in a text
// file 120 columns wide, the heading again after 42 players and then after every 41.
bool AllPicksReport(ReportOutput& out, const ReportInputs& in, CWeek& week, TextReport* file,
                    int copies);

// Every player with a sheet for the week, his phone, whether he played and whether he touched
// base. Reloads the week's sheets and sorts them by player name. Printed in the printer's own
// font and orientation; in a text file 80 columns wide, the heading again after 57 rows and then
// after every 56.
bool TouchedBaseReport(ReportOutput& out, const ReportInputs& in, CWeek& week, TextReport* file,
                       int copies);

// The weekly result and the yearly standing of every player with a sheet for the week, in the
// order the week's sheet list stands, then the week's and the year's pot. Uses the week's sheets
// and year sheets as loaded. Printed in landscape at 10 point (a failing row is passed over and
// printing goes on); in a text file 120 columns wide and continuous.
bool RankReport(ReportOutput& out, const ReportInputs& in, CWeek& week, TextReport* file,
                int copies);

// The width of an All Picks grid cell: 5 (two characters a club and a closing "|"), or 7 (three
// a club) when confidence ratings are used with a points table that gives a rating more than 99.
int PicksCellWidth(const CRules& rules);
// The three header lines of the All Picks grid with cells `cell` characters wide: line k holds,
// per game, the k-th letters of the away and the home club's abbreviations, each at the start
// of its club's characters (a blank where an abbreviation is shorter).
QStringList PicksHeaderLines(const CGameList& games, const CTeamList& teams, int cell = 5);
// A player's line of the All Picks grid: per game a cell of the away club's characters, the home
// club's and a closing "|", after an opening "|" (PicksCellWidth). The picked club shows "x" or,
// with confidence ratings, the points the player's rating earns in full (0 for a rating without
// points); a game without a rating, worth nothing, shows nothing.
QString PicksGridLine(const CSheet& sheet, const CGameList& games, const CRules& rules);

// A weekly tie-breaker difference as every list shows it: "N/A" for 255, the Monday night total
// not known, else the number.
QString TieBreakerDiffText(qint16 iDiff);
// A yearly rank as every list shows it: nothing for 32000 (below the minimum weeks; the weeks
// then carry the "*" of the note), else the number.
QString YearRankText(qint16 iRank);

// The start columns of the ranking report, ending with the end of the last column: in characters
// from 5 for a text file, in twips from 500 for the printer (measured in bold).
QList<int> RankColumns(const CRules& rules, ReportPrinter* printer);

// Numbers as the ranking report formats them: "#.000" (0.75 gives ".750"), "#,##0.00" and
// "#,###,##0.00" (1234.5 gives "1,234.50").
QString FormatRatio(double value);
QString FormatAmount(double value);
