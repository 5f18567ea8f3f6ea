#pragma once

#include <QString>

// Control characters have no place in a name or a team's text: a line break, an escape sequence
// or a change of writing direction in a name would forge or hide lines of a report or a
// terminal. They are the C0 controls (NUL to US, TAB, CR and LF among them), DEL, the C1 controls
// (U+0080 to U+009F), the direction marks and embeddings (U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069, U+061C) and the line and paragraph separators (U+2028, U+2029). The
// noncharacters (U+FDD0 to U+FDEF and the last two of every plane, U+FFFE, U+FFFF, U+1FFFE...)
// are refused with them: they are no text to show, and stores use them as markers.

bool IsControlCharacter(char16_t c);
bool IsNoncharacter(char32_t c);

// True when text holds one of them (a noncharacter beyond U+FFFF as its surrogate pair).
bool HasControlCharacter(const QString& text);

// The text with each of them replaced by '?': what a report prints of a text it did not check.
QString WithoutControlCharacters(const QString& text);

// Shows at most `limit` characters of a value in a message: longer values are cut and end in
// "...", and control characters are shown as '?'.
QString ShortValue(const QString& value, int limit = 60);
