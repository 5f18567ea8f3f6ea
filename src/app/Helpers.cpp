/*
 * Filters keystrokes and works out widths, tab stops and list positions without touching a
 * control. Callers pass in the box text, the item data or a function that measures text. Measured
 * widths and tab stops go through RoundHalfEven.
 */
#include "Helpers.h"

#include <QStringList>
#include <cmath>

namespace {

constexpr int kBackspace = 8;

// Rounds to the nearest whole number, halves to the even neighbour.
double RoundHalfEven(double x) {
    const double down = std::floor(x);
    const double diff = x - down;
    if (diff < 0.5)
        return down;
    if (diff > 0.5)
        return down + 1.0;
    // An exact half: 2.5 gives 2 and 3.5 gives 4.
    return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

}  // namespace

bool ValidKey(int& keyAscii, KeyMode mode, const QString& boxText, int cursorPos) {
    bool pass = (keyAscii >= '0' && keyAscii <= '9') || keyAscii == kBackspace;
    if (!pass && keyAscii == '.' && mode != KeyMode::WholeNumber)
        pass = !boxText.contains(QLatin1Char('.'));
    if (!pass && keyAscii == '-' && mode == KeyMode::SignedDecimal)
        pass = cursorPos == 0 && !boxText.contains(QLatin1Char('-'));
    if (!pass)
        keyAscii = 0;
    return pass;
}

int SpacesForWidth(const std::function<double(const QString&)>& widthTwips, const QString& text) {
    const double w = RoundHalfEven(widthTwips(text));
    // The first count that is wide enough wins: with spaces of 60 twips, a text of 130 gives 3. A
    // text of zero width still gives 1.
    for (int n = 1; n <= 1000; ++n) {
        if (widthTwips(QString(n, QLatin1Char(' '))) >= w)
            return n;
    }
    return 1001;
}

std::vector<qint32> ListTabStops(const std::function<double(const QString&)>& widthPixels,
                                 const QString& headerText) {
    static const QString sample =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const QStringList fields = headerText.split(QLatin1Char('\t'));
    std::vector<qint32> stops;
    if (fields.size() < 2)
        return stops;
    // Single precision, as list boxes measure it.
    const float avg = static_cast<float>(widthPixels(sample) / 52.0);
    // Written as a negated test so that NaN also returns here, before the division below.
    if (!(avg > 0.0f))
        return stops;
    stops.reserve(static_cast<size_t>(fields.size() - 1));
    double previous = 0.0;
    for (qsizetype k = 0; k + 1 < fields.size(); ++k) {
        const double w = widthPixels(fields.at(k));
        const double avgD = static_cast<double>(avg);
        // Each stop builds on the rounded one before it. With an average of 6 pixels, a first
        // field of 30 gives (30 + 12) / 6 * 4 = 28, and a second of 33 adds 30, giving 58.
        previous = RoundHalfEven(previous + (w + 2.0 * avgD) / avgD * 4.0);
        stops.push_back(static_cast<qint32>(previous));
    }
    return stops;
}

int ComboSelectIndex(const std::vector<qint32>& itemData, qint32 id) {
    for (size_t i = 0; i < itemData.size(); ++i)
        if (itemData[i] == id)
            return static_cast<int>(i);
    return -1;
}
