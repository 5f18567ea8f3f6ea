#pragma once

#include <QtGlobal>

// The fixed shape of a pool week: game rows 1 to 15, of which the last is always the Monday
// night game (a week of n games numbers them 1 to n-1 and 15). Picks and ratings texts hold one
// character per row, and a rating table has one value per row.
constexpr int kGameRows = 15;
constexpr qint16 kMondayGameId = 15;
