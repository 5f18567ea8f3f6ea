/*
 * Supplies the program's pictures as pixmaps at a requested logical size and pixel ratio. Named
 * pictures and numbered helmets go through Render, which draws an SVG from the resource; a team
 * without a helmet number gets one painted in code with its abbreviation. Both paths keep their
 * results in QPixmapCache under keys made of everything that affects the drawing. Requests that
 * cannot be met give a null pixmap, not an error.
 */
#include "ui/Images.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <array>
#include <mutex>

#include "store/Season.h"

// The resource lives in a static library; its initialiser has to be named outside any namespace.
static void InitImageResource() {
    Q_INIT_RESOURCE(images);
}

namespace Images {
namespace {

// The highest helmet number Helmet accepts; numbering starts at 1.
constexpr int kTeamCount = 30;

struct PicEntry {
    // The resource name without folder or extension; Render adds both.
    const char* file;
    const char* description;
};

// Indexed by Pic.
constexpr std::array<PicEntry, 15> kPics{{
    {"open", "week open"},
    {"lock", "week locked"},
    {"check", "check mark"},
    {"closed", "week finished"},
    {"unlock", "week unlocked"},
    {"medal", "medal"},
    {"runner", "runner"},
    {"arrow_right", "arrow pointing at the home team"},
    {"arrow_left", "arrow pointing at the away team"},
    {"key", "key"},
    {"splash", "GAV 96"},
    {"about", "GAV 96"},
    {"winner", "trophy"},
    {"congrats", "Congratulations"},
    {"app", "GAV 96"},
}};

// Renders an SVG of the resource into a pixmap of logicalSize at the given ratio, keeping the
// drawing's proportions (centred, the rest transparent). Rendered pixmaps are kept by key.
QPixmap Render(const QString& name, const QSize& logicalSize, qreal dpr) {
    // Written as a negation so that a NaN ratio is turned away along with zero and negative ones.
    if (logicalSize.isEmpty() || !(dpr > 0.0)) {
        return {};
    }
    // The resource has to be registered before the first lookup of a drawing, and once is enough.
    static std::once_flag once;
    std::call_once(once, InitImageResource);

    // A 16 x 16 picture at ratio 1.5 gets 24 x 24 pixels. A tiny size at a low ratio can round to
    // nothing, hence the second check.
    const QSize pixels = (QSizeF(logicalSize) * dpr).toSize();
    if (pixels.isEmpty()) {
        return {};
    }
    // The ratio belongs in the key: 16 at ratio 2 and 32 at ratio 1 have equal pixels but must
    // show at different sizes.
    const QString key = QStringLiteral("gav-images/%1/%2x%3/%4")
                            .arg(name)
                            .arg(logicalSize.width())
                            .arg(logicalSize.height())
                            .arg(dpr);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) {
        return pixmap;
    }
    QSvgRenderer renderer(QStringLiteral(":/images/%1.svg").arg(name));
    // A missing or broken drawing is not cached, so the next request tries it again.
    if (!renderer.isValid()) {
        return {};
    }
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this the margins around the drawing would show
    // them.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is moved from, since an image must not
        // be given away while it is being painted.
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    pixmap = QPixmap::fromImage(std::move(image));
    // Set only after painting, which works in raw pixels. It makes Qt show the 24 pixels of the
    // example above as 16 units.
    pixmap.setDevicePixelRatio(dpr);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

const PicEntry* Entry(Pic pic) {
    // The unsigned cast turns a negative value into a huge one, so a single comparison catches
    // both ends of the range.
    const auto index = static_cast<std::size_t>(pic);
    return index < kPics.size() ? &kPics[index] : nullptr;
}

}  // namespace

QPixmap Helmet(int teamId, Side side, const QSize& logicalSize, qreal devicePixelRatio) {
    if (teamId < 1 || teamId > kTeamCount) {
        return {};
    }
    // The number is padded to two digits: team 7 on the away side gives helmet_away_07.
    const QString name =
        QStringLiteral("helmet_%1_%2")
            .arg(side == Side::Away ? QStringLiteral("away") : QStringLiteral("home"))
            .arg(teamId, 2, 10, QLatin1Char('0'));
    return Render(name, logicalSize, devicePixelRatio);
}

namespace {

// A plain helmet in code: a grey shell facing the other side with a face mask, and the team's
// abbreviation on it.
QPixmap PlainHelmet(const QString& abbrev, Side side, const QSize& logicalSize, qreal dpr) {
    const QSize pixels = (QSizeF(logicalSize) * dpr).toSize();
    if (pixels.isEmpty())
        return {};
    // The extra "plain" part keeps these keys apart from those of Render, and the side is included
    // because the two drawings are mirrored.
    const QString key = QStringLiteral("gav-images/plain/%1/%2/%3x%4/%5")
                            .arg(abbrev)
                            .arg(side == Side::Away ? 0 : 1)
                            .arg(logicalSize.width())
                            .arg(logicalSize.height())
                            .arg(dpr);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Drawn facing right in a 120 x 96 box, like the other helmets; home ones mirrored.
        const qreal scale = qMin(pixels.width() / 120.0, pixels.height() / 96.0);
        // Centres the box in whatever the smaller scale leaves over. At 240 x 96 pixels the scale
        // is min(2, 1) = 1, so the drawing moves 60 to the right and 0 down.
        p.translate((pixels.width() - 120 * scale) / 2, (pixels.height() - 96 * scale) / 2);
        p.scale(scale, scale);
        if (side == Side::Home) {
            // Together these map x to 120 - x, so the mask's edge at 112 lands at 8.
            p.translate(120, 0);
            p.scale(-1, 1);
        }
        QPainterPath shell;
        shell.moveTo(99, 46);
        shell.cubicTo(101, 41, 101, 35, 98, 29);
        shell.cubicTo(92, 15, 76, 6, 56, 6);
        shell.cubicTo(37, 6, 18, 14, 10, 33);
        shell.cubicTo(4, 48, 7, 68, 18, 79);
        shell.cubicTo(27, 81, 37, 78, 48, 81);
        shell.cubicTo(60, 85, 78, 86, 91, 83);
        shell.cubicTo(95, 82, 96, 77, 92, 75);
        shell.lineTo(84, 70);
        shell.cubicTo(78, 67, 75, 63, 75, 57);
        shell.cubicTo(75, 52, 78, 48, 84, 47);
        shell.closeSubpath();
        p.setPen(QPen(QColor(0x3a, 0x3f, 0x46), 2));
        p.setBrush(QColor(0x8a, 0x92, 0x9c));
        p.drawPath(shell);
        // The face mask.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x3a, 0x3f, 0x46), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(84, 50), QPointF(112, 50));
        p.drawLine(QPointF(86, 62), QPointF(112, 62));
        p.drawLine(QPointF(92, 74), QPointF(110, 74));
        p.drawLine(QPointF(112, 48), QPointF(110, 76));
        if (side == Side::Home) {  // the letters read the right way round
            // The same flip again cancels the first, as 120 - (120 - x) = x. From here on
            // coordinates are those of the unmirrored box.
            p.translate(120, 0);
            p.scale(-1, 1);
        }
        QFont font;
        font.setBold(true);
        // Three letters or more get a smaller font to suit the 66-wide box. The size is in box
        // units, so the painter's scale enlarges it with the helmet.
        font.setPixelSize(abbrev.size() > 2 ? 24 : 28);
        p.setFont(font);
        p.setPen(Qt::white);
        // The home rectangle is the away one mirrored by hand: 10 to 76 becomes 44 to 110.
        const QRectF letters = side == Side::Away ? QRectF(10, 24, 66, 40) : QRectF(44, 24, 66, 40);
        p.drawText(letters, Qt::AlignCenter, abbrev);
    }
    pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(dpr);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

}  // namespace

QPixmap TeamHelmet(const QString& cityAndName, const QString& abbrev, Side side,
                   const QSize& logicalSize, qreal devicePixelRatio) {
    // A positive club number selects the drawn helmet; otherwise the plain one stands in, provided
    // there is an abbreviation to write on it.
    const int club = HelmetClubId(cityAndName);
    if (club > 0)
        return Helmet(club, side, logicalSize, devicePixelRatio);
    if (abbrev.isEmpty())
        return {};
    return PlainHelmet(abbrev, side, logicalSize, devicePixelRatio);
}

QPixmap Picture(Pic pic, const QSize& logicalSize, qreal devicePixelRatio) {
    const PicEntry* entry = Entry(pic);
    return entry ? Render(QString::fromLatin1(entry->file), logicalSize, devicePixelRatio)
                 : QPixmap();
}

QPixmap WeekStatus(int statusCode, const QSize& logicalSize, qreal devicePixelRatio) {
    // Status codes 1..5 are Open, Locked, Correcting, Finished, Unlocked, in the order of Pic.
    if (statusCode < 1 || statusCode > 5) {
        return {};
    }
    // Codes start at 1 and Pic at 0, so code 3 becomes index 2, the check mark. Reordering the
    // first five entries of Pic would change what each status shows.
    return Picture(static_cast<Pic>(statusCode - 1), logicalSize, devicePixelRatio);
}

QString Describe(Pic pic) {
    const PicEntry* entry = Entry(pic);
    return entry ? QString::fromLatin1(entry->description) : QString();
}

QIcon AppIcon() {
    QIcon icon;
    // Each size is rendered from the SVG separately, so the icon stays sharp where it would
    // otherwise be scaled from another size.
    for (int side : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addPixmap(Picture(Pic::AppIcon, QSize(side, side)));
    }
    return icon;
}

}  // namespace Images
