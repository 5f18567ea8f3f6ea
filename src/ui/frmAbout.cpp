/*
 * Builds the fixed-size About window from a picture beside three rows of text, with OK beneath.
 * The constructor lays everything out in twips; FormLoad() then centres the finished window and
 * blocks in exec() until it is closed.
 */
#include "frmAbout.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "Images.h"
#include "Twips.h"
#include "UiHelpers.h"
#include "base/Globals.h"

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About GAV"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(Twips(240), Twips(240), Twips(240), Twips(240));
    grid->setHorizontalSpacing(Twips(240));
    grid->setVerticalSpacing(Twips(120));

    auto* imgAbout = new QLabel(this);
    imgAbout->setObjectName(QStringLiteral("imgAbout"));
    imgAbout->setFixedSize(TwipsSize(960, 960));
    imgAbout->setPixmap(Images::Picture(Images::Pic::About, imgAbout->size(), devicePixelRatioF()));
    SetAccessible(imgAbout, Images::Describe(Images::Pic::About));
    // The picture spans the three text rows in column 0, so its 960 twips do not stretch the title
    // row alone.
    grid->addWidget(imgAbout, 0, 0, 3, 1, Qt::AlignTop);

    auto* lblTitle = new QLabel(QStringLiteral("GAV 96"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont title = font();
    // Scales from the dialog's own font: 10 points become 16.
    title.setPointSizeF(title.pointSizeF() * 1.6);
    title.setBold(true);
    lblTitle->setFont(title);
    grid->addWidget(lblTitle, 0, 1);

    auto* lblVersion = new QLabel(VersionText(), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    grid->addWidget(lblVersion, 1, 1);

    auto* lblWhat = new QLabel(QStringLiteral("The office football pool"), this);
    lblWhat->setObjectName(QStringLiteral("lblWhat"));
    grid->addWidget(lblWhat, 2, 1, Qt::AlignTop);

    auto* cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setMinimumWidth(Twips(1215));
    grid->addWidget(cmdOK, 3, 0, 1, 2, Qt::AlignRight);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    setMinimumWidth(Twips(4200));
    // Must come after the last widget is added: the size hint covers only what the layout holds by
    // then, and the window cannot be resized by the user afterwards.
    setFixedSize(sizeHint().expandedTo(minimumSize()));
}

void frmAbout::FormLoad() {
    CenterForm(this);
    exec();
}
