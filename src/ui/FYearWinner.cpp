/*
 * Builds the yearly winner window and fills it in one go, so the caller only has to show it. The
 * constructor creates three hidden name labels on top of the winner picture, then a header and a
 * list beside it, and ends by calling Load. Load reads the winners and paid players from the pool
 * and spreads them over those widgets. Nothing refreshes the window afterwards; later changes in
 * the pool need a new one.
 */
#include "FYearWinner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Images.h"
#include "TabList.h"
#include "Twips.h"
#include "UiHelpers.h"
#include "reports/PoolViews.h"

FYearWinner::FYearWinner(Pool& pool, QWidget* parent) : QDialog(parent), m_pool(pool) {
    setObjectName(QStringLiteral("FYearWinner"));
    setWindowTitle(QStringLiteral("Yearly Winner"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // The pictures are rendered for the pixel ratio the window has at this moment.
    const qreal dpr = devicePixelRatioF();

    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(Twips(120), Twips(120), Twips(120), Twips(120));
    main->setSpacing(Twips(240));

    // The winner picture with the names over it.
    auto* winner = new QLabel(this);
    winner->setObjectName(QStringLiteral("imgWinner"));
    const QSize winnerSize = TwipsSize(3525, 4890);
    winner->setPixmap(Images::Picture(Images::Pic::Winner, winnerSize, dpr));
    winner->setFixedSize(winnerSize);
    winner->setAlignment(Qt::AlignCenter);
    SetAccessible(winner, Images::Describe(Images::Pic::Winner));
    // The layout sits on the picture label itself, which is what puts the names over the pixmap
    // instead of beside it.
    auto* names = new QVBoxLayout(winner);
    names->setContentsMargins(Twips(120), Twips(240), Twips(120), Twips(120));
    names->setSpacing(Twips(60));
    for (int i = 0; i < 3; ++i) {
        auto* name = new QLabel(winner);
        name->setObjectName(QStringLiteral("lblWinner_%1").arg(i));
        name->setAlignment(Qt::AlignCenter);
        name->setWordWrap(true);
        QFont f = name->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.4);
        name->setFont(f);
        name->setStyleSheet(QStringLiteral(
            "background: rgba(255,255,255,190); color: black; border-radius: 4px; padding: 2px;"));
        // Hidden until Load knows how many winners there are; a hidden label takes no room in the
        // layout.
        name->hide();
        names->addWidget(name);
        m_winners << name;
    }
    names->addStretch();
    main->addWidget(winner);

    auto* right = new QVBoxLayout;
    right->setSpacing(Twips(60));
    auto* congrats = new QLabel(this);
    congrats->setObjectName(QStringLiteral("imgCongrats"));
    const QSize congratsSize = TwipsSize(4230, 1095);
    congrats->setPixmap(Images::Picture(Images::Pic::Congrats, congratsSize, dpr));
    congrats->setFixedSize(congratsSize);
    SetAccessible(congrats, Images::Describe(Images::Pic::Congrats));
    right->addWidget(congrats);
    right->addSpacing(Twips(240));

    m_header = new TabHeader(this);
    m_header->setObjectName(QStringLiteral("txtWinner"));
    ShowHeader(m_header, QString());
    right->addWidget(m_header);
    m_list = new TabList(this);
    m_list->setObjectName(QStringLiteral("lstWinner"));
    m_list->setMinimumWidth(Twips(4215));
    SetAccessible(m_list, QStringLiteral("Players paid from the yearly pot"));
    right->addWidget(m_list, 1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    ok->setMinimumSize(TwipsSize(1100, 300));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    right->addLayout(buttons);
    main->addLayout(right);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Load must run before the size is fixed, since its texts enter into the size hint, and
    // centring needs the final size.
    Load();
    setFixedSize(sizeHint());
    CenterForm(this);
}

void FYearWinner::Load() {
    const YearWinnerView view = YearWinners(m_pool);
    // The loop runs over the labels, not the winners. Two winners fill labels 0 and 1 and hide
    // label 2; a fourth winner would not appear in the picture.
    for (int i = 0; i < m_winners.size(); ++i) {
        const bool shown = i < view.winners.size();
        m_winners[i]->setText(shown ? view.winners[i] : QString());
        m_winners[i]->setVisible(shown);
    }
    // The spacing handed to the header comes from a fixed sample name measured against the header
    // widget, so it does not vary with the names loaded.
    ShowHeader(m_header,
               YearWinnerHeader(SpacesForWidth(m_header, QStringLiteral("Bartholomew Q. Finch"))));
    m_list->setRows(view.paid);
    // The list takes its tab stops with the header at hand, so this follows the header text;
    // otherwise the columns could not be matched to it.
    SetListTabStops(m_list, m_header);
}
