/*
 * Finds the characters a name may not hold and replaces them with '?'. The check and the
 * replacement both walk the UTF-16 units through refusedAt, so they agree on what is refused.
 */
#include "ControlChars.h"

bool IsNoncharacter(char32_t c) {
    // The mask drops the plane and the lowest bit: U+1FFFE and U+1FFFF both give 0xFFFE and match,
    // U+1FFFD gives 0xFFFC and does not.
    return (c >= 0xFDD0 && c <= 0xFDEF) || (c <= 0x10FFFF && (c & 0xFFFE) == 0xFFFE);
}

bool IsControlCharacter(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x2029) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || IsNoncharacter(c);
}

namespace {

// How many UTF-16 units at i make one character to refuse (a noncharacter beyond U+FFFF takes
// two); 0 when the character there is fine.
int refusedAt(const QString& text, qsizetype i) {
    const char16_t c = text[i].unicode();
    if (IsControlCharacter(c))
        return 1;
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate() &&
        IsNoncharacter(QChar::surrogateToUcs4(c, text[i + 1].unicode())))
        return 2;
    return 0;
}

}  // namespace

bool HasControlCharacter(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (refusedAt(text, i) > 0)
            return true;
    return false;
}

QString WithoutControlCharacters(const QString& text) {
    if (!HasControlCharacter(text))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int units = refusedAt(text, i);
        if (units == 0) {
            out += text[i];
            continue;
        }
        out += u'?';
        // The loop adds one itself, so a surrogate pair moves on by two and leaves a single '?'.
        i += units - 1;
    }
    return out;
}

QString ShortValue(const QString& value, int limit) {
    if (value.size() <= limit)
        return WithoutControlCharacters(value);
    // The dots come on top of the limit: 61 units with a limit of 60 give 63.
    return WithoutControlCharacters(value.left(limit)) + QStringLiteral("...");
}
