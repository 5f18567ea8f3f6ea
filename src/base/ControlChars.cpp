/*
 * Finds control characters in text and replaces them before the text is shown. HasControlCharacter
 * and WithoutControlCharacters go through the text with the single-character test; ShortValue cuts
 * first and replaces afterwards.
 */
#include "ControlChars.h"

bool IsControlCharacter(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x2029) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

bool HasControlCharacter(const QString& text) {
    for (const QChar c : text)
        if (IsControlCharacter(c.unicode()))
            return true;
    return false;
}

QString WithoutControlCharacters(const QString& text) {
    if (!HasControlCharacter(text))
        return text;
    QString out = text;
    for (QChar& c : out)
        if (IsControlCharacter(c.unicode()))
            c = u'?';
    return out;
}

QString ShortValue(const QString& value, int limit) {
    if (value.size() <= limit)
        return WithoutControlCharacters(value);
    // The limit does not count the dots: with limit 60, a 61-character value comes out 63 long.
    return WithoutControlCharacters(value.left(limit)) + QStringLiteral("...");
}
