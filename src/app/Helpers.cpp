/*
 * Filters keystrokes for number boxes, doubles quotes, scrambles text reversibly and does the
 * width and index arithmetic for lists and combo boxes. Results depend on the arguments alone,
 * except for the random start value in Scramble. Scramble and Unscramble step through kKey in the
 * same order and chain each character to the pair before it, so a change to one must be mirrored
 * in the other.
 */
#include "Helpers.h"

#include <QStringList>
#include <cmath>
#include <optional>
#include <string_view>

#include "base/GavError.h"
#include "base/Prompts.h"
#include "base/Random.h"

namespace {

constexpr int kBackspace = 8;

// The fixed key of the scramble; both directions use it, so changing it makes every stored text
// unreadable.
constexpr std::string_view kKey = "Gridiron Office Pool";
static_assert(kKey.size() == 20);

// Two upper-case hexadecimal digits, right-aligned with a blank below 16.
QString HexPair(int value) {
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char(' ')).toUpper();
}

// The value of a hexadecimal pair, blanks ignored; nothing when it holds no digit or a character
// that is not a hexadecimal digit.
std::optional<int> ReadHexPair(QStringView pair) {
    int value = 0;
    bool anyDigit = false;
    for (QChar c : pair) {
        const char16_t u = c.unicode();
        int digit = 0;
        if (u == u' ')
            continue;
        else if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else
            return std::nullopt;
        value = value * 16 + digit;
        anyDigit = true;
    }
    if (!anyDigit)
        return std::nullopt;
    return value;
}

// Rounds to the nearest whole number, halves to the even neighbour.
double RoundHalfEven(double x) {
    const double down = std::floor(x);
    const double diff = x - down;
    if (diff < 0.5)
        return down;
    if (diff > 0.5)
        return down + 1.0;
    // 2.5 has the even floor 2 and gives 2; 3.5 has the odd floor 3 and gives 4.
    return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

}  // namespace

bool ValidKey(int& keyAscii, KeyMode mode, const QString& boxText, int cursorPos) {
    bool pass = (keyAscii >= '0' && keyAscii <= '9') || keyAscii == kBackspace;
    if (!pass && keyAscii == '.' && mode != KeyMode::WholeNumber)
        pass = !boxText.contains(QLatin1Char('.'));
    // In a box holding 12 the minus passes only with the cursor before the 1, and a second minus
    // is refused.
    if (!pass && keyAscii == '-' && mode == KeyMode::SignedDecimal)
        pass = cursorPos == 0 && !boxText.contains(QLatin1Char('-'));
    if (!pass)
        keyAscii = 0;
    return pass;
}

QString DoubleQuotes(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return out;
}

QString Scramble(const QString& text) {
    // The whole text is checked first, so a refused text draws no random number. Above 255 the sum
    // modulo 255 could not be undone.
    for (QChar c : text) {
        if (c.unicode() > 0xFF) {
            ShowErrorMessage(Err::InvalidCall);
            return QString();
        }
    }
    const int start = static_cast<int>(RoundHalfEven(Rng().Rnd() * 10000.0)) % 255 + 1;
    QString out = HexPair(start);
    out.reserve(2 + 2 * text.size());
    int prev = start;
    size_t i = 0;
    for (QChar c : text) {
        // With start 10, 'A' (65) gives 75, which XOR 'G' (71) is 12, stored as a blank and C.
        // That 12 is then added to the next character.
        int v = (c.unicode() + prev) % 255;
        i = i < kKey.size() ? i + 1 : 1;
        v ^= static_cast<unsigned char>(kKey[i - 1]);
        out += HexPair(v);
        prev = v;
    }
    return out;
}

QString Unscramble(const QString& text) {
    // Empty input is not an error here, although Scramble turns even an empty text into a start
    // pair.
    if (text.isEmpty())
        return QString();
    const std::optional<int> first = ReadHexPair(QStringView(text).left(2));
    if (!first) {
        ShowErrorMessage(Err::TypeMismatch);
        return QString();
    }
    int a = *first;
    QString out;
    out.reserve(text.size() / 2);
    size_t i = 0;
    for (qsizetype j = 2; j < text.size(); j += 2) {
        const std::optional<int> p = ReadHexPair(QStringView(text).mid(j, 2));
        if (!p) {
            ShowErrorMessage(Err::TypeMismatch);
            return QString();
        }
        i = i < kKey.size() ? i + 1 : 1;
        const int x = *p ^ static_cast<unsigned char>(kKey[i - 1]);
        // Undoes the sum modulo 255: a 10 and x 75 give 65; with a 200 and x 45 the sum had
        // wrapped, and 45 - 200 + 255 gives 100.
        const int c = a < x ? x - a : x - a + 255;
        out += QChar(static_cast<char16_t>(c));
        a = *p;
    }
    return out;
}

int SpacesForWidth(const std::function<double(const QString&)>& widthTwips, const QString& text) {
    const double w = RoundHalfEven(widthTwips(text));
    // The count starts at one space, so a text of width 0 still gives 1.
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
    // Written as a negation so that NaN is caught too; avg is a divisor below.
    if (!(avg > 0.0f))
        return stops;
    stops.reserve(static_cast<size_t>(fields.size() - 1));
    double previous = 0.0;
    for (qsizetype k = 0; k + 1 < fields.size(); ++k) {
        const double w = widthPixels(fields.at(k));
        const double avgD = static_cast<double>(avg);
        // With avg 8 and a field of 30 pixels the step is (30 + 16) / 8 * 4 = 23. The next stop
        // builds on this rounded value.
        previous = RoundHalfEven(previous + (w + 2.0 * avgD) / avgD * 4.0);
        stops.push_back(static_cast<qint32>(previous));
    }
    return stops;
}

int ComboSelectIndex(const std::vector<qint32>& itemData, qint32 id) {
    // Duplicate ids resolve to the lowest index; an empty list falls through to -1.
    for (size_t i = 0; i < itemData.size(); ++i)
        if (itemData[i] == id)
            return static_cast<int>(i);
    return -1;
}
