#pragma once

#include <QtGlobal>

// The fixed shape of a pool season and the marker values stored in its fields. Every floor takes
// these from here; nothing keeps a copy of its own.

// Game rows 1 to 15, of which the last is always the Monday night game (a week of n games
// numbers them 1 to n-1 and 15). Picks and ratings texts hold one character per row, and a
// rating table has one value per row.
constexpr int kGameRows = 15;
constexpr qint16 kMondayGameId = 15;

// Weeks 1 to 21: the preseason weeks 1 to 4 ("Preseason 1" to "Preseason 4"), then the regular
// weeks ("Week 1" for WeekId 5 on) and the playoffs.
constexpr qint16 kWeekCount = 21;
constexpr qint16 kPreseasonWeeks = 4;
constexpr qint16 kFirstRegularWeekId = kPreseasonWeeks + 1;

// Codes of a picks or ratings character and of the tie-breaker fields. 255 marks an empty cell or
// an unknown value: no pick, no rating, no result on the correction sheet, a tie-breaker not
// entered, no actual total to measure a guess against. 254 is a tie on the correction sheet.
constexpr int kTieMarker = 254;
constexpr int kEmptyMarker = 255;

// The spread of a game whose spread has not been entered.
constexpr double kNoSpread = -999;

// Yearly rank of a player who has not played the minimum number of weeks.
constexpr qint16 kRankBelowMinimumWeeks = 32000;
