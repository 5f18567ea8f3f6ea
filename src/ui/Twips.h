#pragma once

#include <QSize>

// Window geometry is laid out in twips (1440 to the inch) and turned into logical pixels at the
// screen's logical DPI, so that a window grows with the system's scaling and font settings.
int Twips(int twips);
QSize TwipsSize(int width, int height);
// Logical pixels back to twips, rounded.
int PixelsToTwips(double pixels);
