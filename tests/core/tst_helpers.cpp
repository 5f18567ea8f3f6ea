/*
 * Checks four helpers and the random source against fixed expected results: a key filter, the
 * number of spaces that fill a text's width, tab stops for a header and an index lookup by id. A
 * slot ending in _data fills a table, and Qt Test runs the slot of the same name once for each
 * row. Widths come from plain arithmetic instead of a font, so the expected numbers do not depend
 * on the machine's fonts.
 */
#include <QSet>
#include <QtTest>

#include "app/Helpers.h"
#include "base/Random.h"

namespace {

// A text width metric: every space is spaceWidth wide, every other character charWidth.
std::function<double(const QString&)> FixedMetric(double charWidth, double spaceWidth) {
    return [=](const QString& text) {
        double w = 0;
        for (QChar c : text)
            w += c == QLatin1Char(' ') ? spaceWidth : charWidth;
        return w;
    };
}

}  // namespace

using Widths = QHash<QString, double>;

class TstHelpers : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void validKey_data();
    void validKey();

    void spacesForWidth_data();
    void spacesForWidth();

    void listTabStops_data();
    void listTabStops();

    void comboSelectIndex_data();
    void comboSelectIndex();

    void randomSource();
};

void TstHelpers::validKey_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<bool>("passes");

    // These rows hold in all three modes: digits and backspace (8) pass, enter (13) and code 0 do
    // not. Further down, mode 1 takes neither point nor minus, mode 2 takes both and mode 3 only
    // the point.
    for (int mode = 1; mode <= 3; ++mode) {
        const QByteArray m = QByteArray::number(mode);
        QTest::newRow("m" + m + " digit 0") << mode << int('0') << "12" << 2 << true;
        QTest::newRow("m" + m + " digit 9") << mode << int('9') << "" << 0 << true;
        QTest::newRow("m" + m + " backspace") << mode << 8 << "1.5" << 3 << true;
        QTest::newRow("m" + m + " letter") << mode << int('a') << "" << 0 << false;
        QTest::newRow("m" + m + " plus") << mode << int('+') << "" << 0 << false;
        QTest::newRow("m" + m + " comma") << mode << int(',') << "1" << 1 << false;
        QTest::newRow("m" + m + " blank") << mode << int(' ') << "" << 0 << false;
        QTest::newRow("m" + m + " enter") << mode << 13 << "1" << 1 << false;
        QTest::newRow("m" + m + " code 0") << mode << 0 << "" << 0 << false;
    }
    QTest::newRow("m1 point") << 1 << int('.') << "" << 0 << false;
    QTest::newRow("m1 minus at start") << 1 << int('-') << "" << 0 << false;

    QTest::newRow("m2 first point") << 2 << int('.') << "-3" << 2 << true;
    QTest::newRow("m2 second point") << 2 << int('.') << "3.5" << 3 << false;
    // A point may go in at any cursor position; what blocks it is a point already in the text.
    QTest::newRow("m2 point before text") << 2 << int('.') << "35" << 0 << true;
    QTest::newRow("m2 minus at start, empty") << 2 << int('-') << "" << 0 << true;
    QTest::newRow("m2 minus at start of text") << 2 << int('-') << "7.5" << 0 << true;
    QTest::newRow("m2 minus after a digit") << 2 << int('-') << "7" << 1 << false;
    QTest::newRow("m2 minus in the middle") << 2 << int('-') << "75" << 1 << false;
    // The cursor is at 0, where a minus would pass, but the text already has one.
    QTest::newRow("m2 second minus") << 2 << int('-') << "-7" << 0 << false;

    QTest::newRow("m3 first point") << 3 << int('.') << "12" << 2 << true;
    QTest::newRow("m3 second point") << 3 << int('.') << "1.2" << 1 << false;
    QTest::newRow("m3 minus at start") << 3 << int('-') << "" << 0 << false;
    QTest::newRow("m3 minus on text") << 3 << int('-') << "12" << 0 << false;
}

void TstHelpers::validKey() {
    QFETCH(int, mode);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(bool, passes);

    // ValidKey changes its first argument: a refused key becomes 0, an accepted one stays. In the
    // code 0 rows only the return value tells the two apart.
    int keyAscii = key;
    QCOMPARE(ValidKey(keyAscii, KeyMode(mode), text, cursor), passes);
    QCOMPARE(keyAscii, passes ? key : 0);
}

// The rows fit a count that starts at one space, grows until the spaces are as wide as the text's
// rounded width, and ends at 1001. So 100 needs 3 spaces of 37.5 (112.5), 100.4 counts as 100 and
// needs 2 of 50, 100.6 counts as 101 and needs 3, and "abc" at 15000 stops at 1001.
void TstHelpers::spacesForWidth_data() {
    QTest::addColumn<double>("charWidth");
    QTest::addColumn<double>("spaceWidth");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    QTest::newRow("empty text") << 120.0 << 40.0 << "" << 1;
    QTest::newRow("fixed width") << 15.0 << 15.0 << "Player" << 6;
    QTest::newRow("sample name, fixed") << 15.0 << 15.0 << "Bartholomew Q. Finch" << 20;
    QTest::newRow("exact multiple") << 120.0 << 40.0 << "ab" << 6;
    QTest::newRow("one more space") << 100.0 << 37.5 << "a" << 3;
    QTest::newRow("rounded down") << 100.4 << 50.0 << "a" << 2;
    QTest::newRow("rounded up") << 100.6 << 50.0 << "a" << 3;
    QTest::newRow("exactly 1000") << 1000.0 << 1.0 << "a" << 1000;
    QTest::newRow("wider than 1000") << 1001.0 << 1.0 << "a" << 1001;
    QTest::newRow("far wider") << 5000.0 << 1.0 << "abc" << 1001;
}

void TstHelpers::spacesForWidth() {
    QFETCH(double, charWidth);
    QFETCH(double, spaceWidth);
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(SpacesForWidth(FixedMetric(charWidth, spaceWidth), text), expected);
}

void TstHelpers::listTabStops_data() {
    QTest::addColumn<Widths>("widths");  // field widths; letters are 6 px
    QTest::addColumn<QString>("header");
    QTest::addColumn<QList<qint32>>("expected");

    const Widths none;
    // avg 6: stop = previous + (w + 12) / 6 * 4
    QTest::newRow("no tab") << none << "Player" << QList<qint32>{};
    QTest::newRow("empty header") << none << "" << QList<qint32>{};
    // "Player" 36 px: (36 + 12) / 6 * 4 = 32; "Wins" 24 px: 32 + 24 = 56
    QTest::newRow("three fields") << none << "Player\tWins\tTotal" << QList<qint32>{32, 56};
    QTest::newRow("trailing tab") << none << "Player\t" << QList<qint32>{32};
    // an empty field is two average characters wide
    QTest::newRow("empty fields") << none << "\t\t\t" << QList<qint32>{8, 16, 24};
    // 1 px: 8.667 -> 9; then 2.5 px: 9 + 9.667 = 18.667 -> 19
    QTest::newRow("rounding") << Widths{{"A", 1.0}, {"B", 2.5}} << "A\tB\tC"
                              << QList<qint32>{9, 19};
    // 0.75 px: 8.5 -> 8 (even); then 2.25 px: 8 + 9.5 = 17.5 -> 18 (even)
    QTest::newRow("halves to even")
        << Widths{{"A", 0.75}, {"B", 2.25}} << "A\tB\tC" << QList<qint32>{8, 18};
}

void TstHelpers::listTabStops() {
    QFETCH(Widths, widths);
    QFETCH(QString, header);
    QFETCH(QList<qint32>, expected);
    // Widths are looked up for whole strings: "A" may be 1 px wide while a longer text containing
    // A still measures 6 px a character.
    const auto metric = [&](const QString& text) {
        return widths.contains(text) ? widths.value(text) : 6.0 * text.size();
    };
    const std::vector<qint32> stops = ListTabStops(metric, header);
    QCOMPARE(QList<qint32>(stops.begin(), stops.end()), expected);
}

// The answer is a zero-based position, or -1 when the id is not in the list. An id of 0 is looked
// up like any other.
void TstHelpers::comboSelectIndex_data() {
    QTest::addColumn<QList<qint32>>("items");
    QTest::addColumn<qint32>("id");
    QTest::addColumn<int>("expected");
    QTest::newRow("first") << QList<qint32>{5, 7, 9} << 5 << 0;
    QTest::newRow("middle") << QList<qint32>{5, 7, 9} << 7 << 1;
    QTest::newRow("last") << QList<qint32>{5, 7, 9} << 9 << 2;
    QTest::newRow("first of equal ids") << QList<qint32>{3, 4, 4} << 4 << 1;
    QTest::newRow("missing") << QList<qint32>{5, 7, 9} << 6 << -1;
    QTest::newRow("empty list") << QList<qint32>{} << 0 << -1;
    QTest::newRow("id 0 not in list") << QList<qint32>{1, 2} << 0 << -1;
}

void TstHelpers::comboSelectIndex() {
    QFETCH(QList<qint32>, items);
    QFETCH(qint32, id);
    QFETCH(int, expected);
    QCOMPARE(ComboSelectIndex(std::vector<qint32>(items.begin(), items.end()), id), expected);
}

void TstHelpers::randomSource() {
    Random& r = Rng();
    r.Seed(42);
    QList<double> first;
    for (int i = 0; i < 5; ++i)
        first << r.Rnd();
    r.Seed(42);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(r.Rnd(), first.at(i));

    // The draws continue from the fixed seed, so they repeat from run to run. Since each b lies in
    // 2 to 7, six different values in seen mean that both 2 and 7 came up.
    QSet<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const double x = r.Rnd();
        QVERIFY(x >= 0.0 && x < 1.0);
        const int b = r.Between(2, 7);
        QVERIFY(b >= 2 && b <= 7);
        seen.insert(b);
    }
    QCOMPARE(seen.size(), 6);  // both ends included
    QCOMPARE(r.Between(5, 5), 5);
}

QTEST_GUILESS_MAIN(TstHelpers)
#include "tst_helpers.moc"
