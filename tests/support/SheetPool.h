#pragma once

#include <QList>
#include <QVariantHash>

#include "model/Picks.h"
#include "support/PoolFixture.h"

// The pool the pick sheet tests play in: 30 teams, the 21 weeks (all Open), week 5 ("Week 1")
// with 15 games, week 6 ("Week 2") with 13 games (1 to 12 and the Monday night game 15), week 7
// with 14 games. Game g has home team 2g - 1 and away team 2g (game 15 the teams 29 and 30).
// Week 5's spreads run through every case of the spread label. Players: 1 Mary Manager (manager),
// 2 Pat Player, 3 Bartholomew Q. Finch, 4 Quincy Quick (quick picks).
namespace SheetPool {

constexpr qint16 kFull = 5;      // 15 games
constexpr qint16 kShort = 6;     // 13 games
constexpr qint16 kFourteen = 7;  // 14 games
constexpr qint32 kManager = 1, kPat = 2, kFinch = 3, kQuincy = 4;

inline qint16 Home(int g) {
    return static_cast<qint16>(g == 15 ? 29 : 2 * g - 1);
}
inline qint16 Away(int g) {
    return static_cast<qint16>(g == 15 ? 30 : 2 * g);
}
// The game ids of a week of n games.
inline QList<int> GameIds(int n) {
    QList<int> ids;
    for (int g = 1; g < n; ++g)
        ids << g;
    ids << 15;
    return ids;
}
inline QList<int> GameIdsOf(qint16 weekId) {
    return GameIds(weekId == kFull ? 15 : weekId == kShort ? 13 : weekId == kFourteen ? 14 : 0);
}

// Spreads of week 5 by game: none, even, home gets points, away gets points.
inline double Spread(int g) {
    static const double spreads[] = {-999, 0, 3.5, -3.5, 7, -10, 1, -999};
    return spreads[g % 8];
}

// A picks text with the home team picked in every game of ids.
inline QString HomePicks(const QList<int>& ids) {
    QString s = Picks::Blank();
    for (int g : ids)
        Picks::SetCode(s, g, Home(g));
    return s;
}

// Rules columns as booleans are stored (-1 for on).
inline QVariantHash Rules(bool spread, bool conRating, bool percentages, bool voyeurism = false,
                          int conRatingRequired = 15) {
    return {{QStringLiteral("Spread"), spread ? -1 : 0},
            {QStringLiteral("ConRating"), conRating ? -1 : 0},
            {QStringLiteral("ConRatingRequired"), conRating ? conRatingRequired : 0},
            {QStringLiteral("DisplayPercentage"), percentages ? -1 : 0},
            {QStringLiteral("Vouyerism"), voyeurism ? -1 : 0}};
}

inline void Fill(PoolFixture& f, const QVariantHash& rules = {}) {
    f.setRules(rules);
    f.addTeams(30);
    f.addSeasonWeeks();
    for (qint16 w : {kFull, kShort, kFourteen})
        for (int g : GameIdsOf(w))
            f.addGame(w, static_cast<qint16>(g), Home(g), Away(g), w == kFull ? Spread(g) : -999);
    f.addPlayer(kManager, QStringLiteral("Mary"), QStringLiteral("Manager"), true);
    f.addPlayer(kPat, QStringLiteral("Pat"), QStringLiteral("Player"));
    f.addPlayer(kFinch, QStringLiteral("Bartholomew Q."), QStringLiteral("Finch"));
    f.addPlayer(kQuincy, QStringLiteral("Quincy"), QStringLiteral("Quick"), false, true);
}

}  // namespace SheetPool
