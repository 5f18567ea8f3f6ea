#pragma once

#include <QString>

class CGame;
class CGameList;
class CRules;
class CSheet;
class CWeek;

// Random picks, drawn from the process-wide random source (Rng()).

// The home team with probability 6/10, else the away team.
qint16 RandomTeam(const CGame& game);

// A Monday night total guess from 28 to 59, uniformly.
qint16 RandomTieBreaker();

// A rating from 1 to q that no cell of ratings other than cell g holds: a random start value,
// moved on by one (q is followed by 1) while another cell holds it. Raises GavError when every
// rating from 1 to q is held by another cell (or q is below 1 and rating 1 is taken).
qint16 RandomRating(const QString& ratings, qint16 g, qint16 q);

// Fills sheet at random for week: a team for every game, the Monday night guess and, when the
// rules use confidence ratings, the week's ConRatingRequired ratings (cells 1 to q-1, then the
// last game's cell G). Nothing is saved. An error is raised.
void MakeQuickPicks(CSheet& sheet, const CWeek& week, const CRules& rules);

// Completes a saved sheet's confidence ratings for the lock: while the sheet holds fewer than q
// ratings, the next unrated game gets a rating of 1 to q that the sheet lacks, drawn by
// RandomRating. The unrated games are taken in the order the quick ratings use (the games 1 to
// q-1, then the last game G), then the week's other games in game order. A rating the
// player gave is never changed, so a sheet that already rated a game the quick ratings leave
// out still ends with q different ratings. Raises nothing: a lacking rating always exists while
// fewer than q are held.
void CompleteRatings(CSheet& sheet, const CGameList& games, qint16 q);
