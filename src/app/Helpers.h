#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

// What a number box takes: whole numbers; signed decimals (one ".", one "-" at the start of the
// box); unsigned decimals (one ".").
enum class KeyMode { WholeNumber = 1, SignedDecimal = 2, UnsignedDecimal = 3 };

// Keystroke filter of number boxes. Digits and Backspace always pass. boxText and cursorPos
// describe the focused box. A refused key sets keyAscii to 0 and gives false.
bool ValidKey(int& keyAscii, KeyMode mode, const QString& boxText, int cursorPos);

// How many spaces are as wide as text: widthTwips measures a text in the control's font, in
// twips. Gives 1001 when 1000 spaces are still narrower than text.
int SpacesForWidth(const std::function<double(const QString&)>& widthTwips, const QString& text);

// Tab stops, in quarters of the average character width, that make the tab-separated columns of
// a list start under the fields of headerText: each column is as wide as its header field plus two
// average characters. widthPixels measures a text in the list's font, in pixels. One stop per tab.
std::vector<qint32> ListTabStops(const std::function<double(const QString&)>& widthPixels,
                                 const QString& headerText);

// The index of the first entry whose item data is id, or -1 when there is none (the caller then
// leaves the selection as it is).
int ComboSelectIndex(const std::vector<qint32>& itemData, qint32 id);
