/*
 * Turns final scores into game results and measures each player's sheet against the week's
 * correction sheet. Correct never looks at scores: it compares pick codes row by row, so the
 * results must already be entered as picks on the correction sheet. The list version runs the
 * single-sheet one on each sheet and hands a GavError to the caller's handler.
 */
#include "SheetScoring.h"

#include <cstdlib>

#include "base/GavError.h"
#include "base/PoolConstants.h"
#include "model/CGame.h"
#include "model/CRules.h"
#include "model/CSheet.h"
#include "model/CSheetList.h"
#include "model/Picks.h"

namespace {}  // namespace

qint16 GameResult(const CGame& game, bool bSpread, int iAwayScore, int iHomeScore) {
    double home = iHomeScore;
    // kNoSpread is a marker, not points, so it must not reach the sum. With a Spread of -3, a home
    // win of 20 to 17 becomes 17 to 17 and gives kTieMarker.
    if (bSpread && game.Spread() != kNoSpread)
        home += game.Spread();
    if (home > iAwayScore)
        return game.HomeId();
    if (home < iAwayScore)
        return game.AwayId();
    return kTieMarker;
}

void Correct(CSheet& sheet, const CSheet& SheetCorrect, const CRules& rules, qint16 iWeekId) {
    Q_UNUSED(iWeekId);
    // The loop adds to these counters, so without the reset a second correction would count twice.
    sheet.CorrectCount(0);
    sheet.WrongCount(0);
    sheet.RatingPoints(0);
    const bool conRating = rules.ConRating();
    // Every game row of the week's results; a sheet of another length is an error.
    for (int g = 1; g <= SheetCorrect.Rows(); ++g) {
        const int result = Picks::Code(SheetCorrect.picks(), g);
        if (result == kEmptyMarker)
            continue;
        // Results equal to kEmptyMarker were skipped above, so a pick with that code cannot match
        // here and counts as wrong unless the game tied.
        if (Picks::Code(sheet.picks(), g) == result) {
            sheet.CorrectCount(static_cast<qint16>(sheet.CorrectCount() + 1));
            if (conRating) {
                const int rating = Picks::Code(sheet.CRatings(), g);
                // A rating whose points were never set earns nothing.
                if (rating != kEmptyMarker)
                    sheet.RatingPoints(sheet.RatingPoints() + rules.RatingPoints(rating));
            }
        } else if (result != kTieMarker) {
            sheet.WrongCount(static_cast<qint16>(sheet.WrongCount() + 1));
        }
    }

    const int actual = SheetCorrect.TieBreakerPoints();
    const int guess = sheet.TieBreakerPoints();
    int diff;
    // For an actual total of 40, a guess of 37 gives 3 either way. A guess of 41 gives 1 with
    // TotalOver; without it the guess itself becomes the difference, 41, which is worse than that
    // of any guess from 0 to 40.
    if (actual == kEmptyMarker)
        diff = kEmptyMarker;
    else if (rules.TotalOver())
        diff = std::abs(actual - guess);
    else
        diff = guess <= actual ? actual - guess : guess;
    sheet.TieBreakerDiff(static_cast<qint16>(diff));
}

void Correct(CSheetList& list, const CSheet& CorrectionSheet, const CRules& rules, qint16 iWeekId,
             const OnFault& onFault) {
    for (const CSheetList::Ptr& sheet : list) {
        // The try sits inside the loop so that a handler that returns lets the remaining sheets be
        // scored.
        try {
            Correct(*sheet, CorrectionSheet, rules, iWeekId);
        } catch (const GavError& e) {
            onFault(e);
        }
    }
}
