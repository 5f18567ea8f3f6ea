/*
 * Shows one kept season at a time: a box picks it, and a status line and two lists show what the
 * form object holds for it. The form object keeps the data and the choice, and the widgets are
 * only a picture of it, redrawn by Repaint after the first load and after a pick. A pick travels
 * from the box to Choose, and from there back through Repaint into the lists.
 */
#include "FHistory.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Twips.h"
#include "UiHelpers.h"
#include "app/SeasonHistory.h"

namespace {

// A list of two columns; the column of numbers (rightAligned) stands at the right.
QTreeWidget* List(QWidget* parent, const char* name, const QStringList& headers, int rightAligned,
                  const QString& accessible) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setHeaderLabels(headers);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->header()->setStretchLastSection(true);
    // Aligns the header cell only. The cells below are aligned by Fill, so both must be given the
    // same column: 1 for the prizes, 0 for the ranks.
    list->headerItem()->setTextAlignment(rightAligned, Qt::AlignRight | Qt::AlignVCenter);
    SetAccessible(list, accessible);
    return list;
}

// Replaces all rows; the strings of a row go to the columns from left to right, so {"1", "Ann"}
// puts 1 under Rank and Ann under Player.
void Fill(QTreeWidget* list, const std::vector<QStringList>& rows, int rightAligned) {
    list->clear();
    for (const QStringList& row : rows) {
        // Naming the list as parent appends the item and makes the list its owner; the clear() of
        // the next fill deletes it.
        auto* item = new QTreeWidgetItem(list, row);
        item->setTextAlignment(rightAligned, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Measured after the rows are in; the second column stretches over the width that is left.
    list->resizeColumnToContents(0);
}

}  // namespace

FHistory::FHistory(CDatabase& pool, QWidget* parent)
    : QDialog(parent), m_form(std::make_unique<CHistoryForm>(pool)) {
    setObjectName(QStringLiteral("FHistory"));
    setWindowTitle(QStringLiteral("Past Seasons"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(Twips(120), Twips(120), Twips(120), Twips(120));
    main->setSpacing(Twips(90));
    auto* top = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Season:"), this);
    m_cboSeason = new QComboBox(this);
    m_cboSeason->setObjectName(QStringLiteral("cboSeason"));
    m_cboSeason->setMinimumWidth(Twips(3000));
    label->setBuddy(m_cboSeason);
    SetAccessible(m_cboSeason, QStringLiteral("Season"));
    top->addWidget(label);
    top->addWidget(m_cboSeason, 1);
    main->addLayout(top);
    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_lblStatus->setWordWrap(true);
    main->addWidget(m_lblStatus);

    auto* lists = new QHBoxLayout;
    lists->setSpacing(Twips(180));
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Yearly winners"), this));
    m_lstWinners = List(this, "lstWinners", {QStringLiteral("Player"), QStringLiteral("Prize")}, 1,
                        QStringLiteral("Yearly winners and their prizes"));
    m_lstWinners->setMinimumSize(TwipsSize(3600, 2400));
    left->addWidget(m_lstWinners, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Final yearly ranking"), this));
    m_lstRanks = List(this, "lstRanks", {QStringLiteral("Rank"), QStringLiteral("Player")}, 0,
                      QStringLiteral("Every player's final yearly rank"));
    m_lstRanks->setMinimumSize(TwipsSize(3600, 2400));
    right->addWidget(m_lstRanks, 1);
    lists->addLayout(left);
    lists->addLayout(right);
    main->addLayout(lists, 1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    ok->setMinimumSize(TwipsSize(1100, 300));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    main->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // activated comes only from the user's own choice, so setting the index in Repaint does not
    // lead back here. The index is the place in SeasonEntries, because the box is filled in that
    // order.
    connect(m_cboSeason, &QComboBox::activated, this, [this](int index) {
        m_form->Choose(index);
        Repaint();
    });

    // The first load runs inside the constructor, after the widgets exist, so the window is
    // already filled when the caller shows it.
    m_form->Load();
    Repaint();
    CenterForm(this);
}

// Defined here, where CHistoryForm is a complete type; the header only declares it, and unique_ptr
// could not delete it there.
FHistory::~FHistory() = default;

void FHistory::Repaint() {
    {
        // Clearing and refilling moves the box's current index; the blocker keeps these moves
        // silent until the inner block ends.
        const QSignalBlocker block(m_cboSeason);
        m_cboSeason->clear();
        m_cboSeason->addItems(m_form->SeasonEntries());
        // An empty box selects its first entry by itself when entries are added, so the form's
        // choice is set afterwards.
        m_cboSeason->setCurrentIndex(m_form->Chosen());
        m_cboSeason->setEnabled(m_cboSeason->count() > 0);
    }
    m_lblStatus->setText(m_form->Status());
    Fill(m_lstWinners, m_form->WinnerRows(), 1);
    Fill(m_lstRanks, m_form->RankRows(), 0);
}
