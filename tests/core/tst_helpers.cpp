#include <QSet>
#include <QtTest>

#include "app/Helpers.h"
#include "base/Random.h"
#include "support/ScriptedPrompts.h"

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

// The value of the first pair of a scrambled text (its start value).
int StartValue(const QString& scrambled) {
    return scrambled.left(2).trimmed().toInt(nullptr, 16);
}

// True when every pair is two upper-case hex digits, or a blank and one digit below 16.
bool WellFormed(const QString& scrambled) {
    if (scrambled.size() % 2 != 0)
        return false;
    static const QString digits = QStringLiteral("0123456789ABCDEF");
    for (qsizetype j = 0; j < scrambled.size(); j += 2) {
        const QChar hi = scrambled.at(j);
        const QChar lo = scrambled.at(j + 1);
        if (!digits.contains(lo))
            return false;
        if (hi == QLatin1Char(' '))
            continue;
        if (!digits.contains(hi) || hi == QLatin1Char('0'))
            return false;
    }
    return true;
}

QString AllCodes() {
    QString t;
    for (int c = 1; c <= 254; ++c)
        t += QChar(static_cast<char16_t>(c));
    return t;
}

}  // namespace

using Widths = QHash<QString, double>;

class TstHelpers : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void validKey_data();
    void validKey();

    void doubleQuotes_data();
    void doubleQuotes();

    void scrambleRoundTrip_data();
    void scrambleRoundTrip();
    void scrambleStartValues();
    void scrambleLeadingBlank();
    void scrambleEmptyText();
    void scrambleCodeZero();
    void scrambleDiffersEachTime();
    void scrambleRefusesNonLatin1();
    void unscrambleBadText_data();
    void unscrambleBadText();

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
    QTest::newRow("m2 point before text") << 2 << int('.') << "35" << 0 << true;
    QTest::newRow("m2 minus at start, empty") << 2 << int('-') << "" << 0 << true;
    QTest::newRow("m2 minus at start of text") << 2 << int('-') << "7.5" << 0 << true;
    QTest::newRow("m2 minus after a digit") << 2 << int('-') << "7" << 1 << false;
    QTest::newRow("m2 minus in the middle") << 2 << int('-') << "75" << 1 << false;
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

    int keyAscii = key;
    QCOMPARE(ValidKey(keyAscii, KeyMode(mode), text, cursor), passes);
    QCOMPARE(keyAscii, passes ? key : 0);
}

void TstHelpers::doubleQuotes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("no quote") << "O'Brien"
                              << "O'Brien";
    QTest::newRow("one quote") << "\""
                               << "\"\"";
    QTest::newRow("two quotes") << "say \"hi\""
                                << "say \"\"hi\"\"";
    QTest::newRow("adjacent quotes") << "a\"\"b"
                                     << "a\"\"\"\"b";
}

void TstHelpers::doubleQuotes() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(DoubleQuotes(text), expected);
}

void TstHelpers::scrambleRoundTrip_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("one character") << "A";
    QTest::newRow("password") << "WOMBAT";
    QTest::newRow("with blanks") << "MY SECRET WORD";
    QTest::newRow("key length") << "ABCDEFGHIJKLMNOPQRST";
    QTest::newRow("past key length") << "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnop";
    QTest::newRow("latin-1 letters") << QStringLiteral("\u00c4\u00d6\u00dc\u00df\u00e9\u00fe");
    QTest::newRow("all codes 1 to 254") << AllCodes();
    QString reversed = AllCodes();
    std::reverse(reversed.begin(), reversed.end());
    QTest::newRow("all codes reversed") << reversed;
    QTest::newRow("code 254 repeated") << QString(60, QChar(254));
    QTest::newRow("code 1 repeated") << QString(60, QChar(1));
}

void TstHelpers::scrambleRoundTrip() {
    QFETCH(QString, text);
    ScriptedPrompts p;
    for (quint32 seed = 1; seed <= 60; ++seed) {
        Rng().Seed(seed);
        const QString s = Scramble(text);
        QCOMPARE(s.size(), 2 + 2 * text.size());
        QVERIFY2(WellFormed(s), qPrintable(s));
        QCOMPARE(Unscramble(s), text);
        // Blanks are ignored and lower-case digits read the same.
        QString zeros = s;
        zeros.replace(QLatin1Char(' '), QLatin1Char('0'));
        QCOMPARE(Unscramble(zeros), text);
        QCOMPARE(Unscramble(s.toLower()), text);
    }
    VERIFY_PROMPTS(p);
}

void TstHelpers::scrambleStartValues() {
    QSet<int> seen;
    for (quint32 seed = 1; seed <= 3000; ++seed) {
        Rng().Seed(seed);
        const int start = StartValue(Scramble(QStringLiteral("X")));
        QVERIFY2(start >= 1 && start <= 255, qPrintable(QString::number(start)));
        seen.insert(start);
    }
    // Every value from 1 to 255 can come up.
    QCOMPARE(seen.size(), 255);
}

void TstHelpers::scrambleLeadingBlank() {
    ScriptedPrompts p;
    int found = 0;
    int blankPairs = 0;
    for (quint32 seed = 1; seed <= 2000; ++seed) {
        Rng().Seed(seed);
        const QString text = QStringLiteral("LEADING BLANK TEST");
        const QString s = Scramble(text);
        for (qsizetype j = 2; j < s.size(); j += 2)
            if (s.at(j) == QLatin1Char(' '))
                ++blankPairs;
        const int start = StartValue(s);
        if (start >= 16)
            continue;
        ++found;
        QCOMPARE(s.at(0), QLatin1Char(' '));
        QCOMPARE(s.mid(1, 1), QString::number(start, 16).toUpper());
        QCOMPARE(Unscramble(s), text);
    }
    QVERIFY(found > 0);
    QVERIFY(blankPairs > 0);  // enciphered values below 16 occur too, and round-trip above
    VERIFY_PROMPTS(p);
}

void TstHelpers::scrambleEmptyText() {
    ScriptedPrompts p;
    for (quint32 seed = 1; seed <= 50; ++seed) {
        Rng().Seed(seed);
        const QString s = Scramble(QString());
        QCOMPARE(s.size(), 2);
        QVERIFY(WellFormed(s));
        QCOMPARE(Unscramble(s), QString());
    }
    QCOMPARE(Unscramble(QString()), QString());
    VERIFY_PROMPTS(p);
}

void TstHelpers::scrambleCodeZero() {
    ScriptedPrompts p;
    int checked = 0;
    for (quint32 seed = 1; seed <= 100; ++seed) {
        Rng().Seed(seed);
        const QString text = QString(QChar(0)) + QStringLiteral("AB");
        const QString s = Scramble(text);
        // Offset by a start value of 255, code 0 stays 0; any other start turns it into 255.
        if (StartValue(s) == 255)
            continue;
        ++checked;
        QCOMPARE(Unscramble(s), QString(QChar(255)) + QStringLiteral("AB"));
    }
    QVERIFY(checked > 90);
    VERIFY_PROMPTS(p);
}

void TstHelpers::scrambleDiffersEachTime() {
    Rng().Seed(7);
    QSet<QString> forms;
    for (int i = 0; i < 20; ++i)
        forms.insert(Scramble(QStringLiteral("SECRET")));
    QVERIFY(forms.size() > 10);
    for (const QString& s : std::as_const(forms))
        QCOMPARE(Unscramble(s), QStringLiteral("SECRET"));
}

void TstHelpers::scrambleRefusesNonLatin1() {
    ScriptedPrompts p;
    p.expect(QStringLiteral("Error 5 occurred for reason: "));
    QCOMPARE(Scramble(QStringLiteral("EURO \u20ac")), QString());
    VERIFY_PROMPTS(p);
}

void TstHelpers::unscrambleBadText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("start not hex") << "ZZ4142";
    QTest::newRow("pair not hex") << "1A4G42";
    QTest::newRow("minus sign") << "1A-142";
    QTest::newRow("two blanks") << "1A  42";
    QTest::newRow("hex prefix") << "0x4142";
    QTest::newRow("plain password") << "WOMBAT";
}

void TstHelpers::unscrambleBadText() {
    QFETCH(QString, text);
    ScriptedPrompts p;
    p.expect(QStringLiteral("Error 13 occurred for reason: Type mismatch"));
    QCOMPARE(Unscramble(text), QString());
    VERIFY_PROMPTS(p);
    QCOMPARE(p.records().front().icon, Prompts::Icon::Critical);
}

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
    const auto metric = [&](const QString& text) {
        return widths.contains(text) ? widths.value(text) : 6.0 * text.size();
    };
    const std::vector<qint32> stops = ListTabStops(metric, header);
    QCOMPARE(QList<qint32>(stops.begin(), stops.end()), expected);
}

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
