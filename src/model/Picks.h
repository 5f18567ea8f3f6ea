#pragma once

#include <QString>
#include <initializer_list>

#include "base/PoolConstants.h"

// The picks and ratings strings of a sheet: one character per game row of the pool (15 for a
// 1996-shaped pool, 16 for today's league). Character g belongs to the game whose GameId is g;
// its code point (0 to 255) is the picked TeamId or the rating. 255 marks an empty cell, 254 a
// tie on the correction sheet. The stored form is the same text, and a stored text keeps its
// length for good.
namespace Picks {

constexpr int kMaxCode = 255;

// iRows characters of code 255 (15 when not given): no picks (or no ratings).
const QString& Blank();
QString Blank(int iRows);

// Raises GavError 9 for a position outside 1 to the text's length.
[[noreturn]] void RaiseBadPosition(const QString& s, int iGameId);

// The code of character iGameId. A position outside 1 to the text's length raises GavError 9.
// Inline: scoring and the reports read every game of every sheet.
inline int Code(const QString& s, int iGameId) {
    if (iGameId < 1 || iGameId > s.size())
        RaiseBadPosition(s, iGameId);
    return s.at(iGameId - 1).unicode();
}
// Replaces character iGameId by the one of code iCode. A position outside 1 to the text's length
// raises GavError 9, a code outside 0 to 255 GavError 5; s is then unchanged.
void SetCode(QString& s, int iGameId, int iCode);
// How many characters are not 255.
int Count(const QString& s);
// True when s is iRows characters (15 when not given) of a valid code each.
bool IsValid(const QString& s, int iRows = kDefaultGameRows);
// s itself when valid; otherwise raises GavError 13 with a description naming `what` (e.g.
// "Picks") and the fault: the wrong length or the first code above 255.
const QString& Checked(const QString& s, const QString& what, int iRows = kDefaultGameRows);
// A text of iRows characters (15 when not given) from up to that many codes; the remaining
// cells are empty (255).
QString FromCodes(std::initializer_list<int> codes);
QString FromCodes(int iRows, std::initializer_list<int> codes);

}  // namespace Picks
