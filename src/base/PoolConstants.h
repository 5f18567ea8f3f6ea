#pragma once

#include <QString>
#include <QtGlobal>

// The fixed shape of a pool season and the marker values stored in its fields. Every floor takes
// these from here; nothing keeps a copy of its own.

// The season's shape. A pool has G game rows a week (15 unless the pool says otherwise, at most
// 16), the last of which, row G, is the week's tie-breaker game: a week of n games numbers them 1
// to n-1 and G. Picks and ratings texts hold one character per row, and a rating table has one
// value per row. Weeks 1 to 21: the first P are the preseason (4 unless the pool says otherwise,
// "Preseason 1" to "Preseason P"), then the regular weeks ("Week 1" for WeekId P+1 on).
constexpr int kDefaultGameRows = 15;
constexpr int kMinGameRows = 15;
constexpr int kMaxGameRows = 16;
constexpr qint16 kWeekCount = 21;
constexpr qint16 kDefaultPreseasonWeeks = 4;
constexpr qint16 kMaxPreseasonWeeks = 4;

// A pool's game rows and preseason weeks. A pool file stores them as the settings "GameRows" and
// "PreseasonWeeks"; a file without them is a 1996-shaped pool and reads as the defaults.
struct SeasonShape {
    int GameRows = kDefaultGameRows;
    qint16 PreseasonWeeks = kDefaultPreseasonWeeks;

    // The tie-breaker game: the week's last row.
    qint16 LastGameId() const { return static_cast<qint16>(GameRows); }
    qint16 FirstRegularWeekId() const { return static_cast<qint16>(PreseasonWeeks + 1); }
    bool operator==(const SeasonShape&) const = default;
};

// One division of a season with its conference. A teams file that names its divisions numbers
// them 1, 2, ... in the order they first appear, and its conferences 1 and 2 likewise.
struct SeasonDivision {
    qint16 DivisionId = 0, ConferenceId = 0;
    QString Conference, Division;  // "AFC", "East"
};

// Codes of a picks or ratings character and of the tie-breaker fields. 255 marks an empty cell or
// an unknown value: no pick, no rating, no result on the correction sheet, a tie-breaker not
// entered, no actual total to measure a guess against. 254 is a tie on the correction sheet.
constexpr int kTieMarker = 254;
constexpr int kEmptyMarker = 255;

// The spread of a game whose spread has not been entered.
constexpr double kNoSpread = -999;

// Yearly rank of a player who has not played the minimum number of weeks.
constexpr qint16 kRankBelowMinimumWeeks = 32000;
