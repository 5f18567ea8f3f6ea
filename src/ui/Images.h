#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// The program's own pictures, drawn from SVG in the resource at any size (crisp at any scaling).
namespace Images {

enum class Side { Away, Home };
enum class Pic {
    Open,
    Lock,
    CheckMark,
    Closed,
    Unlock,  // week status 1..5 (CheckMark also marks a correct game)
    Medal,
    Runner,
    ArrowRight,
    ArrowLeft,
    Key,
    Splash,
    About,
    Winner,
    Congrats,
    AppIcon
};

// The helmet of team 1..30 for one side, facing the other side (away helmets face right, home
// helmets face left), in the team's colours; a null pixmap for an unknown team id.
QPixmap Helmet(int teamId, Side side, const QSize& logicalSize, qreal devicePixelRatio = 1.0);
// The helmet of a pool's team, by the club it is ("Buffalo Bills"): the club's own helmet where
// the program has one, whatever the pool's TeamId for it; otherwise a plain grey helmet with the
// team's abbreviation, so no team ever wears another club's helmet.
QPixmap TeamHelmet(const QString& cityAndName, const QString& abbrev, Side side,
                   const QSize& logicalSize, qreal devicePixelRatio = 1.0);
QPixmap Picture(Pic pic, const QSize& logicalSize, qreal devicePixelRatio = 1.0);
// The week status picture for status codes 1..5; a null pixmap otherwise.
QPixmap WeekStatus(int statusCode, const QSize& logicalSize, qreal devicePixelRatio = 1.0);
// What the picture shows, for accessible names ("Buffalo helmet", "week locked", "medal").
QString Describe(Pic pic);
QIcon AppIcon();

}  // namespace Images
