/*
 * Checks the pictures and team helmets that Images renders, by turning pixmaps into ARGB32 images
 * and measuring pixels. Data-driven tests pass picture or team, size and device pixel ratio to
 * CheckRendered(), which tests the dimensions and how far the drawing fills its box. Other tests
 * cover null results for bad arguments, the pixmap cache, the mirroring of home helmets and the
 * distance between shell colours. The two fixed rectangles are in pixels of a 120 x 96 helmet and
 * hold for that size alone. The contact sheet is meant for the eye and is skipped unless a
 * directory is set.
 */
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QtTest>
#include <cmath>

#include "ui/Images.h"

using Images::Pic;
using Images::Side;

namespace {

// Team ids run from 1 to this number; 0 and kTeams + 1 are expected to give no helmet.
constexpr int kTeams = 30;
// Drives the render and description tests. A new picture gets neither until it is listed here.
const QList<Pic> kAllPics = {Pic::Open,      Pic::Lock,     Pic::CheckMark, Pic::Closed,
                             Pic::Unlock,    Pic::Medal,    Pic::Runner,    Pic::ArrowRight,
                             Pic::ArrowLeft, Pic::Key,      Pic::Splash,    Pic::About,
                             Pic::Winner,    Pic::Congrats, Pic::AppIcon};

// One common format lets the tests compare two images, since QImage treats images of different
// formats as unequal.
QImage ToImage(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// The box around the pixels that are not fully transparent.
QRect OpaqueBounds(const QImage& image) {
    // Starts as a null rectangle, which the union ignores, so the first visible pixel sets the
    // box. With no such pixel the result stays empty, and CheckRendered() reports that as nothing
    // drawn.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// Checks a rendered picture: the asked size at the asked ratio, and a drawing that fills the box
// along at least one side (proportions kept, nothing lost or shrunk to a dot).
void CheckRendered(const QPixmap& pixmap, const QSize& logical, qreal dpr) {
    // A failed check returns from this helper, not from the test that called it; the callers
    // therefore make it their last statement.
    QVERIFY(!pixmap.isNull());
    QCOMPARE(pixmap.devicePixelRatio(), dpr);
    // QPixmap::size() counts device pixels, so the asked size is scaled first and rounded: 25 x 20
    // at 1.5 is 37.5 x 30 and must come out as 38 x 30.
    QCOMPARE(pixmap.size(), (QSizeF(logical) * dpr).toSize());
    const QImage image = ToImage(pixmap);
    const QRect drawn = OpaqueBounds(image);
    QVERIFY2(!drawn.isEmpty(), "nothing drawn");
    // One side is enough because a picture with kept proportions may leave room along the other.
    // For 16 pixels the limit is 12.8, so the drawing has to span at least 13.
    const bool fillsWidth = drawn.width() >= image.width() * 0.8;
    const bool fillsHeight = drawn.height() >= image.height() * 0.8;
    QVERIFY2(fillsWidth || fillsHeight, qPrintable(QStringLiteral("drawing %1x%2 in %3x%4")
                                                       .arg(drawn.width())
                                                       .arg(drawn.height())
                                                       .arg(image.width())
                                                       .arg(image.height())));
}

// The average colour of a box of the image (premultiplied alpha ignored: the box is opaque).
QColor Average(const QImage& image, const QRect& box) {
    // The sums are divided by the pixel count at the end, so the box must hold at least one pixel
    // and lie inside the image. QRect's right() and bottom() are the last pixels inside, hence the
    // <= in both loops: kShellPatch gives 16 x 10 = 160 samples.
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
            ++n;
        }
    }
    return QColor(qRound(r / n), qRound(g / n), qRound(b / n));
}

// Straight-line distance in RGB, with alpha left out: colours that differ by 30 in red and 40 in
// green are 50 apart.
double Distance(const QColor& a, const QColor& b) {
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

// A plain patch of shell on the away helmet drawn at 120 x 96: below the letters, behind the
// ear, clear of the stripes.
const QRect kShellPatch(28, 61, 16, 10);
// Where the letters sit on either helmet (they read left to right on both, so they do not mirror).
const QRect kLetterBox(20, 32, 80, 30);

// Reads the fourth column of the team list in line order. If the file cannot be opened the list
// stays empty, which the contact sheet allows for by leaving the abbreviation out.
QStringList TeamAbbreviations() {
    QStringList result;
    QFile file(QStringLiteral(GAV_TEST_DATA "/../../data/season/teams.csv"));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Drops the first line, so that the sheet can look up a team's entry by team - 1.
        file.readLine();
        while (!file.atEnd()) {
            const QStringList fields = QString::fromUtf8(file.readLine()).trimmed().split(',');
            if (fields.size() > 3) {
                result << fields[3];
            }
        }
    }
    return result;
}

}  // namespace

class TstImages : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void picturesRender_data();
    void picturesRender();
    void helmetsRender_data();
    void helmetsRender();
    void unknownIdsAndSizesGiveNull();
    void weekStatusShowsTheStatusPictures();
    void repeatedRequestsComeFromTheCache();
    void homeHelmetMirrorsAway_data();
    void homeHelmetMirrorsAway();
    void helmetsTellTeamsApart();
    void everyPictureIsDescribed();
    void appIconHasSeveralSizes();
    void contactSheet();
};

void TstImages::picturesRender_data() {
    QTest::addColumn<int>("pic");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("dpr");
    for (Pic pic : kAllPics) {
        // A small square and a larger 4:3 box, at a whole and a fractional ratio, give 15 x 2 x 2
        // = 60 rows.
        for (const QSize& size : {QSize(16, 16), QSize(120, 90)}) {
            for (qreal dpr : {1.0, 1.5}) {
                QTest::addRow("%d %s %dx%d @%g", static_cast<int>(pic),
                              qPrintable(Images::Describe(pic)), size.width(), size.height(), dpr)
                    << static_cast<int>(pic) << size << dpr;
            }
        }
    }
}

void TstImages::picturesRender() {
    QFETCH(int, pic);
    QFETCH(QSize, size);
    QFETCH(qreal, dpr);
    CheckRendered(Images::Picture(static_cast<Pic>(pic), size, dpr), size, dpr);
}

void TstImages::helmetsRender_data() {
    QTest::addColumn<int>("team");
    QTest::addColumn<int>("side");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("dpr");
    // 30 teams, two sides, two sizes and two ratios make 240 rows. The 25 x 20 size at 1.5 is the
    // one whose width does not scale to a whole number of pixels.
    for (int team = 1; team <= kTeams; ++team) {
        for (Side side : {Side::Away, Side::Home}) {
            for (const QSize& size : {QSize(60, 48), QSize(25, 20)}) {
                for (qreal dpr : {1.0, 1.5}) {
                    QTest::addRow("team %d %s %dx%d @%g", team,
                                  side == Side::Away ? "away" : "home", size.width(), size.height(),
                                  dpr)
                        << team << static_cast<int>(side) << size << dpr;
                }
            }
        }
    }
}

void TstImages::helmetsRender() {
    QFETCH(int, team);
    QFETCH(int, side);
    QFETCH(QSize, size);
    QFETCH(qreal, dpr);
    CheckRendered(Images::Helmet(team, static_cast<Side>(side), size, dpr), size, dpr);
}

void TstImages::unknownIdsAndSizesGiveNull() {
    const QSize size(60, 48);
    // Both neighbours of the valid range 1 to 30, a negative id and the largest byte value.
    for (int team : {0, -1, kTeams + 1, 255}) {
        QVERIFY(Images::Helmet(team, Side::Away, size).isNull());
        QVERIFY(Images::Helmet(team, Side::Home, size).isNull());
    }
    for (int status : {0, 6, -1, 255}) {
        QVERIFY(Images::WeekStatus(status, size).isNull());
    }
    // An invalid size, a zero width, a zero ratio and an enum value outside the list have to end
    // in a null pixmap, so a caller can rely on isNull().
    QVERIFY(Images::Picture(Pic::Medal, QSize()).isNull());
    QVERIFY(Images::Picture(Pic::Medal, QSize(0, 20)).isNull());
    QVERIFY(Images::Helmet(1, Side::Away, size, 0.0).isNull());
    QVERIFY(Images::Picture(static_cast<Pic>(99), size).isNull());
    QVERIFY(Images::Describe(static_cast<Pic>(99)).isEmpty());
}

void TstImages::weekStatusShowsTheStatusPictures() {
    // Open, Locked, Correcting, Finished, Unlocked.
    const QList<Pic> expected = {Pic::Open, Pic::Lock, Pic::CheckMark, Pic::Closed, Pic::Unlock};
    const QSize size(32, 32);
    // Status numbers start at 1 and the list at 0: status 2 must look like expected[1], the lock.
    // Pixels are compared, so it does not matter whether both calls return the same cached pixmap.
    for (int status = 1; status <= 5; ++status) {
        QCOMPARE(ToImage(Images::WeekStatus(status, size, 1.5)),
                 ToImage(Images::Picture(expected[status - 1], size, 1.5)));
    }
    // The five pictures differ from one another.
    for (int a = 1; a <= 5; ++a) {
        // b starts above a, so the ten pairs are compared once and no picture is compared with
        // itself.
        for (int b = a + 1; b <= 5; ++b) {
            QVERIFY2(ToImage(Images::WeekStatus(a, size)) != ToImage(Images::WeekStatus(b, size)),
                     qPrintable(QStringLiteral("status %1 and %2 look the same").arg(a).arg(b)));
        }
    }
}

void TstImages::repeatedRequestsComeFromTheCache() {
    // Equal cache keys mean that both pixmaps share the same data, which a second rendering with
    // identical pixels would not give.
    const QPixmap first = Images::Helmet(7, Side::Home, QSize(60, 48), 1.5);
    const QPixmap again = Images::Helmet(7, Side::Home, QSize(60, 48), 1.5);
    QCOMPARE(again.cacheKey(), first.cacheKey());
    // A different ratio or side is a different picture, not the cached one.
    QVERIFY(Images::Helmet(7, Side::Home, QSize(60, 48), 1.0).cacheKey() != first.cacheKey());
    QVERIFY(Images::Helmet(7, Side::Away, QSize(60, 48), 1.5).cacheKey() != first.cacheKey());
}

void TstImages::homeHelmetMirrorsAway_data() {
    QTest::addColumn<int>("team");
    for (int team = 1; team <= kTeams; ++team) {
        QTest::addRow("team %d", team) << team;
    }
}

void TstImages::homeHelmetMirrorsAway() {
    QFETCH(int, team);
    const QSize size(120, 96);
    const QImage away = ToImage(Images::Helmet(team, Side::Away, size));
    const QImage home = ToImage(Images::Helmet(team, Side::Home, size));
    // Flips left to right only. The letters come out backwards here but not on the home helmet, so
    // they are left out of the comparison.
    const QImage mirrored = away.mirrored(true, false);
    QVERIFY(mirrored != away);  // the helmet is not symmetric, so the test below means something

    int compared = 0;
    int differing = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // The box covers x 20 to 99, which leaves 20 columns on either side, so it lands on
            // itself when flipped and hides the letters of both images.
            if (kLetterBox.contains(x, y)) {
                continue;
            }
            const QRgb a = mirrored.pixel(x, y);
            const QRgb b = home.pixel(x, y);
            // The largest difference among the four channels. Up to 24 is accepted, since the
            // edges of a mirrored drawing need not be smoothed to exactly the same values.
            const int diff = qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))),
                                  qMax(qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))));
            ++compared;
            if (diff > 24) {
                ++differing;
            }
        }
    }
    // Less than 0.5 % may differ. Without the 80 x 30 letter box, 11520 - 2400 = 9120 pixels are
    // compared, so 45 differing pixels pass and 46 fail.
    QVERIFY2(differing * 200 < compared,
             qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(compared)));

    // The face mask is at the front: right on the away helmet, left on the home one.
    const auto opaqueIn = [](const QImage& image, int x0, int x1) {
        // Counts the pixels more than half opaque in rows 40 to 84; column x1 itself is not
        // included.
        int n = 0;
        for (int y = 40; y < 85; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
            }
        }
        return n;
    };
    // The column ranges are mirror images in a width of 120: 104 to 113 becomes 6 to 15, and 0 to
    // 2 becomes 117 to 119. The strip at the back has to be empty, so a helmet facing the wrong
    // way fails.
    QVERIFY(opaqueIn(away, 104, 114) > 30);
    QVERIFY(opaqueIn(away, 0, 3) == 0);
    QVERIFY(opaqueIn(home, 6, 16) > 30);
    QVERIFY(opaqueIn(home, 117, 120) == 0);
}

void TstImages::helmetsTellTeamsApart() {
    const QSize size(120, 96);
    QList<QColor> shells;
    for (int team = 1; team <= kTeams; ++team) {
        // The list index is the team minus 1, which the message below turns back. The away side is
        // drawn because kShellPatch is placed for it.
        shells << Average(ToImage(Images::Helmet(team, Side::Away, size)), kShellPatch);
    }
    // Larger than the greatest possible RGB distance (about 442), so the first pair replaces it.
    double closest = 1e9;
    QString pair;
    for (int a = 0; a < kTeams; ++a) {
        for (int b = a + 1; b < kTeams; ++b) {
            const double d = Distance(shells[a], shells[b]);
            if (d < closest) {
                closest = d;
                pair = QStringLiteral("teams %1 (%2) and %3 (%4)")
                           .arg(a + 1)
                           .arg(shells[a].name())
                           .arg(b + 1)
                           .arg(shells[b].name());
            }
        }
    }
    // Printed on a passing run too, so a margin shrinking towards the limit of 40 can be noticed.
    qInfo("closest shell colours: %s, %.1f apart", qPrintable(pair), closest);
    QVERIFY2(closest >= 40.0, qPrintable(pair));
}

void TstImages::everyPictureIsDescribed() {
    for (Pic pic : kAllPics) {
        QVERIFY(!Images::Describe(pic).isEmpty());
    }
    // Two exact texts tie pictures to their descriptions, which the check for non-empty text alone
    // would not do.
    QCOMPARE(Images::Describe(Pic::Lock), QStringLiteral("week locked"));
    QCOMPARE(Images::Describe(Pic::Medal), QStringLiteral("medal"));
}

void TstImages::appIconHasSeveralSizes() {
    const QIcon icon = Images::AppIcon();
    QVERIFY(!icon.isNull());
    QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
    QVERIFY(icon.availableSizes().contains(QSize(256, 256)));
    // 32 x 32 is not required to be among the listed sizes; QIcon can scale a larger one down for
    // it.
    QVERIFY(!icon.pixmap(QSize(32, 32)).isNull());
}

// With GAV_SCREENSHOT_DIR set, draws every helmet pair and every picture on one sheet
// (pictures.png): the helmets at the size of the pick sheet at 100 % and at 200 %, the small
// pictures at 16 and 48 pixels, the large ones as their windows show them.
void TstImages::contactSheet() {
    const QString dir = qEnvironmentVariable("GAV_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        QSKIP("GAV_SCREENSHOT_DIR not set");
    }
    const QStringList abbrevs = TeamAbbreviations();
    const int columns = 6;
    const QSize cell(260, 170);
    // Five rows of six cells hold the 30 teams, and the 480 pixels below them take the pictures,
    // so the sheet is 1560 x 1330.
    const int helmetsHeight = 5 * cell.height();
    QImage sheet(columns * cell.width(), helmetsHeight + 480, QImage::Format_ARGB32);
    sheet.fill(QColor(0xf0, 0xf0, 0xf0));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(13);
    p.setFont(font);

    for (int team = 1; team <= kTeams; ++team) {
        // Fills the grid row by row: team 8 has index 7, so it goes to column 1 and row 1, at
        // (260, 170).
        const QPoint origin(((team - 1) % columns) * cell.width(),
                            ((team - 1) / columns) * cell.height());
        const QString label = QStringLiteral("%1 %2").arg(team).arg(
            team - 1 < abbrevs.size() ? abbrevs[team - 1] : QString());
        p.setPen(Qt::black);
        p.drawText(origin + QPoint(8, 16), label);
        // As the pick sheet shows them at 100 %.
        p.drawPixmap(origin + QPoint(70, 4), Images::Helmet(team, Side::Away, QSize(60, 48)));
        p.drawPixmap(origin + QPoint(136, 4), Images::Helmet(team, Side::Home, QSize(60, 48)));
        // Twice as large.
        p.drawPixmap(origin + QPoint(8, 56), Images::Helmet(team, Side::Away, QSize(120, 96)));
        p.drawPixmap(origin + QPoint(132, 56), Images::Helmet(team, Side::Home, QSize(120, 96)));
    }

    int x = 8;
    int y = helmetsHeight + 10;
    for (Pic pic : {Pic::Open, Pic::Lock, Pic::CheckMark, Pic::Closed, Pic::Unlock, Pic::Medal,
                    Pic::Runner, Pic::Key, Pic::AppIcon}) {
        p.drawPixmap(x, y, Images::Picture(pic, QSize(48, 48)));
        // The offsets put the three sizes on one bottom edge: 32 + 16 and 24 + 24 both equal 48.
        p.drawPixmap(x + 56, y + 32, Images::Picture(pic, QSize(16, 16)));
        p.drawPixmap(x + 80, y + 24, Images::Picture(pic, QSize(24, 24)));
        p.drawText(x, y + 66, Images::Describe(pic));
        x += 150;
    }
    // The spread arrows at their size on the pick sheet and larger.
    p.drawPixmap(x, y, Images::Picture(Pic::ArrowLeft, QSize(12, 11)));
    p.drawPixmap(x + 20, y, Images::Picture(Pic::ArrowRight, QSize(12, 11)));
    p.drawPixmap(x, y + 20, Images::Picture(Pic::ArrowLeft, QSize(36, 33)));
    p.drawPixmap(x + 44, y + 20, Images::Picture(Pic::ArrowRight, QSize(36, 33)));

    y += 90;
    p.drawPixmap(8, y, Images::Picture(Pic::Splash, QSize(480, 300)));
    p.drawPixmap(500, y, Images::Picture(Pic::About, QSize(120, 120)));
    p.drawPixmap(640, y, Images::Picture(Pic::Winner, QSize(235, 326)));
    p.drawPixmap(890, y, Images::Picture(Pic::Congrats, QSize(282, 73)));
    p.drawPixmap(890, y + 90, Images::Picture(Pic::Congrats, QSize(423, 110)));
    // The painter has to be finished before the image it draws on is saved.
    p.end();

    QDir().mkpath(dir);
    QVERIFY(sheet.save(QDir(dir).filePath(QStringLiteral("pictures.png"))));
}

QTEST_MAIN(TstImages)
#include "tst_images.moc"
