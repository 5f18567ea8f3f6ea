/*
 * Fills sheets with random teams, a tie-breaker guess and confidence ratings, all drawn through
 * one helper. Ratings are given one cell at a time, and each draw is passed the sheet's current
 * ratings so that it avoids those already given.
 */
#include "QuickPicks.h"

#include "base/GavError.h"
#include "base/PoolConstants.h"
#include "base/Random.h"
#include "model/CGame.h"
#include "model/CGameList.h"
#include "model/CRules.h"
#include "model/CSheet.h"
#include "model/CWeek.h"
#include "model/Picks.h"

namespace {

constexpr int kDivisionByZero = 11;

// The whole part of n times a uniform draw from [0, 1): 0 to n - 1.
int draw(int n) {
    // The cast drops the fraction; the limit below keeps the result under n should the product
    // reach n.
    const int x = static_cast<int>(n * Rng().Rnd());
    return n > 0 && x >= n ? n - 1 : x;
}

}  // namespace

qint16 RandomTeam(const CGame& game) {
    return draw(10) < 6 ? game.HomeId() : game.AwayId();
}

qint16 RandomTieBreaker() {
    return static_cast<qint16>(draw(32) + 28);
}

// With q = 4 and other cells holding 3 and 4, a start at 3 moves to 4 and then to 1. Each move
// restarts the scan, because a cell already passed may hold the new value. The q-th clash means
// all q values are taken.
qint16 RandomRating(const QString& ratings, qint16 g, qint16 q) {
    int v = draw(q) + 1;
    int moves = 0;
    for (int i = 1; i <= ratings.size(); ++i) {
        if (i == g || Picks::Code(ratings, i) != v)
            continue;
        if (q < 1)
            throw GavError(kDivisionByZero, QStringLiteral("Division by zero"));
        // Every rating taken: moving on would never end.
        if (++moves >= q)
            throw GavError(Err::InvalidCall,
                           QStringLiteral("Every rating from 1 to %1 is already given.").arg(q));
        v = v % q + 1;
        i = 0;  // scan again from cell 1
    }
    return static_cast<qint16>(v);
}

void MakeQuickPicks(CSheet& sheet, const CWeek& week, const CRules& rules) {
    const CGameList& games = week.m_GameList;
    const qint32 n = games.count();
    for (qint32 k = 1; k < n; ++k) {
        const CGameList::Ptr game = games.Item(k);
        sheet.PicksTeamIdSet(game->GameId(), RandomTeam(*game));
    }
    if (n >= 1)
        sheet.PicksTeamIdSet(week.LastGameId(), RandomTeam(*games.Item(n)));
    sheet.TieBreakerPoints(RandomTieBreaker());
    if (rules.ConRating()) {
        // Old ratings are blanked first, or they would count as taken.
        sheet.CRatings(week.BlankPicks());
        const qint16 q = week.ConRatingRequired();
        for (qint16 g = 1; g <= q - 1; ++g)
            sheet.CRatingsRatingSet(g, RandomRating(sheet.CRatings(), g, q));
        const qint16 last = week.LastGameId();
        sheet.CRatingsRatingSet(last, RandomRating(sheet.CRatings(), last, q));
    }
}

void CompleteRatings(CSheet& sheet, const CGameList& games, qint16 q) {
    QList<qint16> order;
    // Skips cells already queued and cells without a game, so overlapping ranges are harmless.
    auto take = [&](qint16 cell) {
        if (!order.contains(cell) && games.ItemById(cell))
            order.append(cell);
    };
    for (qint16 cell = 1; cell <= q - 1; ++cell)
        take(cell);
    take(static_cast<qint16>(sheet.Rows()));  // the tie-breaker game, row G
    for (const CGameList::Ptr& game : games)
        take(game->GameId());
    for (const qint16 cell : order) {
        // Counted afresh each time, as every rating given raises it.
        if (sheet.CRatingsCount() >= q)
            break;
        if (Picks::Code(sheet.CRatings(), cell) == kEmptyMarker)
            sheet.CRatingsRatingSet(cell, RandomRating(sheet.CRatings(), cell, q));
    }
}
