/*
 * Draws the program's SVG resources into pixmaps of a wanted size. Helmet, Picture and WeekStatus
 * check their argument and turn it into a file name or table entry, and Render does the drawing
 * and caching. Bad arguments or an unreadable drawing give a null pixmap, not an error. Describe
 * reads its text from the same table as Picture, so the order of kPics must match Pic.
 */
#include "ui/Images.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <array>
#include <mutex>

// The resource lives in a static library; its initialiser has to be named outside any namespace.
static void InitImageResource() {
    Q_INIT_RESOURCE(images);
}

namespace Images {
namespace {

constexpr int kTeamCount = 30;

struct PicEntry {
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
    // Written as a negated comparison so that a NaN ratio is refused as well.
    if (logicalSize.isEmpty() || !(dpr > 0.0)) {
        return {};
    }
    static std::once_flag once;
    std::call_once(once, InitImageResource);

    // Rounded to whole pixels: 16 x 16 at 1.25 gives 20 x 20. A tiny size at a ratio below 1 can
    // round to nothing, hence the second check.
    const QSize pixels = (QSizeF(logicalSize) * dpr).toSize();
    if (pixels.isEmpty()) {
        return {};
    }
    // Holds logical size and ratio, not pixels: 20 at 1.0 and 10 at 2.0 both need 20 pixels but
    // must be shown at different sizes.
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
    if (!renderer.isValid()) {
        return {};
    }
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the margins left by the kept proportions are never
    // painted.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is moved from.
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    pixmap = QPixmap::fromImage(std::move(image));
    // Set before the insert, so that cached copies carry the ratio too.
    pixmap.setDevicePixelRatio(dpr);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

const PicEntry* Entry(Pic pic) {
    // The unsigned cast turns a negative value into a huge one, so one comparison covers both
    // ends.
    const auto index = static_cast<std::size_t>(pic);
    return index < kPics.size() ? &kPics[index] : nullptr;
}

}  // namespace

QPixmap Helmet(int teamId, Side side, const QSize& logicalSize, qreal devicePixelRatio) {
    if (teamId < 1 || teamId > kTeamCount) {
        return {};
    }
    // Ids are padded to two digits: team 7 on the away side gives helmet_away_07.
    const QString name =
        QStringLiteral("helmet_%1_%2")
            .arg(side == Side::Away ? QStringLiteral("away") : QStringLiteral("home"))
            .arg(teamId, 2, 10, QLatin1Char('0'));
    return Render(name, logicalSize, devicePixelRatio);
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
    // Code 4 becomes index 3, the "closed" picture.
    return Picture(static_cast<Pic>(statusCode - 1), logicalSize, devicePixelRatio);
}

QString Describe(Pic pic) {
    const PicEntry* entry = Entry(pic);
    return entry ? QString::fromLatin1(entry->description) : QString();
}

QIcon AppIcon() {
    QIcon icon;
    // Several sizes let the platform pick a close one instead of scaling a single pixmap.
    for (int side : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addPixmap(Picture(Pic::AppIcon, QSize(side, side)));
    }
    return icon;
}

}  // namespace Images
