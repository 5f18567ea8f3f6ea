/*
 * Builds, edits, counts and checks texts in which each character's code point is the value of one
 * game. Nothing is remembered between calls. Cells are written through SetCode, which FromCodes
 * also uses, so both share its range checks. IsValid and Checked apply the same two tests, one
 * answering with a bool, the other raising or handing its argument back.
 */
#include "Picks.h"

#include "base/GavError.h"
#include "base/Globals.h"

namespace Picks {

void RaiseBadPosition(const QString& s, int iGameId) {
    throw GavError(Err::SubscriptRange,
                   QStringLiteral("Subscript out of range: game %1 is not 1 to %2.")
                       .arg(iGameId)
                       .arg(s.size()));
}

const QString& Blank() {
    return BlankPicks();
}

QString Blank(int iRows) {
    return iRows == kDefaultGameRows ? BlankPicks() : QString(iRows, QChar(kEmptyMarker));
}

void SetCode(QString& s, int iGameId, int iCode) {
    if (iGameId < 1 || iGameId > s.size())
        RaiseBadPosition(s, iGameId);
    // Tested before the cast, which would wrap: -1 would become 65535 and 65536 would become 0.
    if (iCode < 0 || iCode > kMaxCode)
        throw GavError(Err::InvalidCall,
                       QStringLiteral("Invalid procedure call or argument: code %1 is not 0 to %2.")
                           .arg(iCode)
                           .arg(kMaxCode));
    s[iGameId - 1] = QChar(static_cast<char16_t>(iCode));
}

int Count(const QString& s) {
    int n = 0;
    // Only 255 is left out; a tie (254) and code 0 both count.
    for (QChar c : s)
        if (c.unicode() != kEmptyMarker)
            ++n;
    return n;
}

bool IsValid(const QString& s, int iRows) {
    if (s.size() != iRows)
        return false;
    // unicode() is unsigned, so only the upper bound needs a test.
    for (QChar c : s)
        if (c.unicode() > kMaxCode)
            return false;
    return true;
}

// The result refers to the caller's own s and must not outlive it.
const QString& Checked(const QString& s, const QString& what, int iRows) {
    if (s.size() != iRows)
        throw GavError(Err::TypeMismatch,
                       QStringLiteral("The stored %1 text has %2 characters; %3 are needed.")
                           .arg(what)
                           .arg(s.size())
                           .arg(iRows));
    for (int i = 0; i < s.size(); ++i)
        if (s.at(i).unicode() > kMaxCode)
            throw GavError(Err::TypeMismatch,
                           QStringLiteral("The stored %1 text holds code %2 for game %3; codes "
                                          "are 0 to %4.")
                               .arg(what)
                               .arg(s.at(i).unicode())
                               .arg(i + 1)
                               .arg(kMaxCode));
    return s;
}

QString FromCodes(std::initializer_list<int> codes) {
    return FromCodes(kDefaultGameRows, codes);
}

QString FromCodes(int iRows, std::initializer_list<int> codes) {
    QString s = Blank(iRows);
    int g = 1;
    // With 15 rows, a 16th code reaches SetCode as game 16 and raises GavError 9.
    for (int c : codes)
        SetCode(s, g++, c);
    return s;
}

}  // namespace Picks
