#include "Images.h"

#include <QPainter>

// Placeholder drawings until the picture store's own artwork lands.
namespace Images {

namespace {
QPixmap Filled(const QSize& size, qreal dpr, const QColor& colour) {
    QPixmap pm(size * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(colour);
    return pm;
}
}  // namespace

QPixmap Helmet(int teamId, Side side, const QSize& logicalSize, qreal devicePixelRatio) {
    if (teamId < 1 || teamId > 30)
        return {};
    return Filled(logicalSize, devicePixelRatio,
                  QColor::fromHsv((teamId * 37) % 360, 200, side == Side::Away ? 200 : 160));
}

QPixmap Picture(Pic pic, const QSize& logicalSize, qreal devicePixelRatio) {
    return Filled(logicalSize, devicePixelRatio, QColor::fromHsv(int(pic) * 23 % 360, 120, 220));
}

QPixmap WeekStatus(int statusCode, const QSize& logicalSize, qreal devicePixelRatio) {
    static const Pic pics[] = {Pic::Open, Pic::Lock, Pic::CheckMark, Pic::Closed, Pic::Unlock};
    if (statusCode < 1 || statusCode > 5)
        return {};
    return Picture(pics[statusCode - 1], logicalSize, devicePixelRatio);
}

QString Describe(Pic pic) {
    switch (pic) {
        case Pic::Open:
            return QStringLiteral("week open");
        case Pic::Lock:
            return QStringLiteral("week locked");
        case Pic::CheckMark:
            return QStringLiteral("check mark");
        case Pic::Closed:
            return QStringLiteral("week finished");
        case Pic::Unlock:
            return QStringLiteral("week unlocked");
        case Pic::Medal:
            return QStringLiteral("medal");
        case Pic::Runner:
            return QStringLiteral("runner");
        case Pic::ArrowRight:
            return QStringLiteral("arrow pointing at the home team");
        case Pic::ArrowLeft:
            return QStringLiteral("arrow pointing at the away team");
        case Pic::Key:
            return QStringLiteral("key");
        case Pic::Splash:
            return QStringLiteral("GAV 96");
        case Pic::About:
            return QStringLiteral("GAV 96");
        case Pic::Winner:
            return QStringLiteral("trophy");
        case Pic::Congrats:
            return QStringLiteral("Congratulations");
        case Pic::AppIcon:
            return QStringLiteral("GAV 96");
    }
    return {};
}

QIcon AppIcon() {
    return QIcon(Picture(Pic::AppIcon, QSize(32, 32)));
}

}  // namespace Images
