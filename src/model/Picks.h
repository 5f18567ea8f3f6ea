#pragma once

#include <QString>
#include <initializer_list>

#include "base/PoolConstants.h"

// The 15-character picks and ratings strings of a sheet. Character g (1 to 15) belongs to the game
// whose GameId is g; its code point (0 to 255) is the picked TeamId or the rating. 255 marks an
// empty cell, 254 a tie on the correction sheet. The stored form is the same text.
namespace Picks {

constexpr int kLength = kGameRows;
constexpr int kMaxCode = 255;

// 15 characters of code 255: no picks (or no ratings).
const QString& Blank();

// The code of character iGameId. A position outside 1 to 15 (or beyond the text) raises
// GavError 9.
int Code(const QString& s, int iGameId);
// Replaces character iGameId by the one of code iCode. A position outside 1 to 15 raises
// GavError 9, a code outside 0 to 255 GavError 5; s is then unchanged.
void SetCode(QString& s, int iGameId, int iCode);
// How many characters are not 255.
int Count(const QString& s);
// True when s is 15 characters of a valid code each.
bool IsValid(const QString& s);
// s itself when valid; otherwise raises GavError 13 with a description naming `what` (e.g.
// "Picks") and the fault: the wrong length or the first code above 255.
const QString& Checked(const QString& s, const QString& what);
// A 15-character text from up to 15 codes; the remaining cells are empty (255).
QString FromCodes(std::initializer_list<int> codes);

}  // namespace Picks
