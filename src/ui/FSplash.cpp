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

    auto* inner = new QVBoxLayout(m_imgSplash);
    inner->setContentsMargins(Twips(480), Twips(480), Twips(480), Twips(480));
    inner->setSpacing(Twips(240));
    auto* lblTitle = new QLabel(QStringLiteral("GAV 96"), m_imgSplash);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont title = font();
    title.setPointSizeF(title.pointSizeF() * 3);
    title.setBold(true);
    lblTitle->setFont(title);
    lblTitle->setAlignment(Qt::AlignCenter);
    auto* lblVersion = new QLabel(VersionText(), m_imgSplash);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    QFont version = font();
    version.setPointSizeF(version.pointSizeF() * 1.3);
    lblVersion->setFont(version);
    lblVersion->setAlignment(Qt::AlignCenter);
    auto* lblWhat = new QLabel(QStringLiteral("The office football pool"), m_imgSplash);
    lblWhat->setObjectName(QStringLiteral("lblWhat"));
    lblWhat->setAlignment(Qt::AlignCenter);
    inner->addStretch(1);
    inner->addWidget(lblTitle);
    inner->addWidget(lblWhat);
    inner->addWidget(lblVersion);
    inner->addStretch(1);

    setMinimumSize(TwipsSize(5400, 3000));
    setFixedSize(sizeHint().expandedTo(minimumSize()));
}

void FSplash::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_imgSplash->setPixmap(
        Images::Picture(Images::Pic::Splash, m_imgSplash->size(), devicePixelRatioF()));
}

void FSplash::ShowNow() {
    show();
    CenterForm(this);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
