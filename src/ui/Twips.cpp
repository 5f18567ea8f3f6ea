/*
 * Converts between twips and logical pixels at the primary screen's horizontal DPI, or 96 without
 * one.
 */
#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace {

double LogicalDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return dpi > 0 ? dpi : 96.0;
}

}  // namespace

int Twips(int twips) {
    // At 96 DPI, 15 twips make a pixel: 1000 twips are 66.67, rounded to 67.
    return static_cast<int>(std::lround(twips * LogicalDpi() / 1440.0));
}

QSize TwipsSize(int width, int height) {
    return {Twips(width), Twips(height)};
}

int PixelsToTwips(double pixels) {
    return static_cast<int>(std::lround(pixels * 1440.0 / LogicalDpi()));
}
