/*
 * Builds a frameless window of fixed size from one picture label, with the version text laid over
 * it. The constructor sets up the labels and the size but loads no picture. The resize that comes
 * with showing the window does that. ShowNow shows, centres and paints it in one call, so the
 * caller needs no running event loop.
 */
#include "FSplash.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "Images.h"
#include "Twips.h"
#include "UiHelpers.h"
#include "base/Globals.h"

FSplash::FSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FSplash"));
    setWindowTitle(QStringLiteral("GAV 96"));
    SetAccessible(this, QStringLiteral("GAV 96"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_imgSplash = new QLabel(this);
    m_imgSplash->setObjectName(QStringLiteral("imgSplash"));
    m_imgSplash->setFrameShape(QFrame::Box);
    SetAccessible(m_imgSplash, Images::Describe(Images::Pic::Splash));
    outer->addWidget(m_imgSplash);

    // The picture carries the title; the version text sits in its dark band at the bottom.
    auto* inner = new QVBoxLayout(m_imgSplash);
    inner->setContentsMargins(Twips(240), Twips(240), Twips(240), Twips(240));
    auto* lblVersion = new QLabel(VersionText(), m_imgSplash);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    QFont version = font();
    version.setPointSizeF(version.pointSizeF() * 1.3);
    version.setBold(true);
    lblVersion->setFont(version);
    lblVersion->setAlignment(Qt::AlignCenter);
    QPalette light = lblVersion->palette();
    light.setColor(QPalette::WindowText, Qt::white);
    lblVersion->setPalette(light);
    inner->addStretch(1);
    inner->addWidget(lblVersion);

    // The picture's own shape, 8 by 5.
    setFixedSize(TwipsSize(6000, 3750));
}

// The layout has already given the label its new size here, so the picture is drawn to fit it at
// the screen's pixel density.
void FSplash::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_imgSplash->setPixmap(
        Images::Picture(Images::Pic::Splash, m_imgSplash->size(), devicePixelRatioF()));
}

// Pending events are handled once so that the window appears while the caller goes on working.
// Clicks and keys stay queued for a later event loop instead of being delivered now.
void FSplash::ShowNow() {
    show();
    CenterForm(this);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
