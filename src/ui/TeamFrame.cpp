/*
 * Paints a checkable button that shows nothing until it is checked, which adds a tinted fill and a
 * border, or focused, which adds a focus rectangle inside them.
 */
#include "TeamFrame.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

TeamFrame::TeamFrame(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void TeamFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The 2 pixel pen straddles the rectangle's edge, so the inset keeps the border from being
    // clipped.
    const QRect r = rect().adjusted(1, 1, -2, -2);
    if (isChecked()) {
        QColor fill = palette().color(QPalette::Highlight);
        // 40 of 255 is faint enough for what lies beneath to show through.
        fill.setAlpha(40);
        p.fillRect(r, fill);
        p.setPen(QPen(palette().color(QPalette::WindowText), 2));
        p.drawRect(r);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(4, 4, -4, -4);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}
