#pragma once

#include <QString>
#include <functional>

#include "app/Helpers.h"

class QLineEdit;

// Wires a number box to its form state. Every typed key goes through the form's key filter
// first (accept: the key code, changed to 0 when refused, and the cursor position); a refused
// key never reaches the box. A text pasted or typed that the box's kind cannot hold is refused
// too. A key typed over a selection is judged against the text without the selection, as the
// person typing sees it: setText hands the form that text first.
struct NumberBoxWiring {
    KeyMode mode = KeyMode::WholeNumber;
    std::function<bool(int& keyAscii, int cursorPos)> accept;
    std::function<void(const QString& text)> setText;
};
void WireNumberBox(QLineEdit* box, NumberBoxWiring wiring);

// Puts text into the box when it differs, without raising the box's edit signals and keeping
// the cursor where it is when the text is unchanged.
void ShowText(QLineEdit* box, const QString& text);
