/*
 * Builds and runs the ranking window, weekly or yearly by the kind given to the constructor, as a
 * view on m_form, which does the loading, sorting and printing. LoadRankWindow has to run before
 * there is anything to show: it loads a week into m_form, then fills the header, the two combos
 * and the list. A later choice of week or sort order goes to m_form first, and FillRankList
 * redraws the rows, totals and column widths only if m_form returns true.
 */
#include "FRank.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "DialogBits.h"
#include "TabList.h"
#include "Twips.h"
#include "UiHelpers.h"
#include "model/CWeek.h"
#include "reports/QtPrinter.h"

namespace {

// What a screen reader says before each total.
const QString kTotalPlayers = QStringLiteral("Total players");
const QString kPot = QStringLiteral("Pot");

// Sample text for SpacesForWidth, which gets it together with the header on each load; the result
// is passed to CRankForm::Load.
const QString kSampleName = QStringLiteral("Bartholomew Q. Finch");

// Clears first, so that loading another week into the same window doesn't double the entries. The
// value kept as item data is what WeekClicked reads back.
void FillCombo(QComboBox* combo, const ComboEntries& entries) {
    combo->clear();
    for (const ComboEntry& e : entries)
        combo->addItem(e.text, e.itemData);
}

}  // namespace

FRank::FRank(Pool& pool, ReportState& reports, QWidget* parent)
    : FRank(CRankForm::Kind::Weekly, pool, reports, parent) {}

// m_form comes first because the object name, the title and Build all ask it for the kind.
// m_reports is only a reference, so the caller's ReportState must outlive the window.
// MakeQtPrinter is the factory until setPrinterFactory replaces it.
FRank::FRank(CRankForm::Kind kind, Pool& pool, ReportState& reports, QWidget* parent)
    : QDialog(parent), m_form(kind, pool), m_reports(reports), m_printers(MakeQtPrinter) {
    setObjectName(m_form.yearly() ? QStringLiteral("FYearRank") : QStringLiteral("FRank"));
    setWindowTitle(m_form.Caption());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    GreyBackground(this);
    Build();
}

void FRank::Build() {
    const bool yearly = m_form.yearly();
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(Twips(240), Twips(yearly ? 180 : 120), Twips(240), Twips(180));
    main->setSpacing(Twips(45));

    m_header = new TabHeader(this);
    m_header->setObjectName(QStringLiteral("txtRankHeader"));
    m_header->setMinimumWidth(Twips(8760));
    ShowHeader(m_header, QString());
    main->addWidget(m_header);

    m_list = new TabList(this);
    m_list->setObjectName(QStringLiteral("lstRank"));
    m_list->setMinimumSize(TwipsSize(8715, 2565));
    SetAccessible(m_list, yearly ? QStringLiteral("Yearly ranking") : QStringLiteral("Ranking"));
    main->addWidget(m_list, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(Twips(135));
    main->addSpacing(Twips(120));
    main->addLayout(bottom);

    auto* lists = new QGridLayout;
    lists->setHorizontalSpacing(Twips(90));
    lists->setVerticalSpacing(Twips(60));
    auto* weekLabel = new QLabel(QStringLiteral("Week"), this);
    weekLabel->setObjectName(QStringLiteral("Label1_1"));
    m_week = new QComboBox(this);
    m_week->setObjectName(QStringLiteral("cboWeek"));
    m_week->setMinimumWidth(Twips(1425));
    weekLabel->setBuddy(m_week);
    SetAccessible(m_week, QStringLiteral("Week"));
    auto* sortLabel = new QLabel(QStringLiteral("Sort By"), this);
    sortLabel->setObjectName(QStringLiteral("Label1_0"));
    m_sortBy = new QComboBox(this);
    m_sortBy->setObjectName(QStringLiteral("cboSortBy"));
    m_sortBy->setMinimumWidth(Twips(1395));
    sortLabel->setBuddy(m_sortBy);
    SetAccessible(m_sortBy, QStringLiteral("Sort by"));
    lists->addWidget(weekLabel, 0, 0);
    lists->addWidget(m_week, 0, 1);
    lists->addWidget(sortLabel, 1, 0);
    lists->addWidget(m_sortBy, 1, 1);
    bottom->addLayout(lists);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setMinimumSize(TwipsSize(1815, 855));
    auto* totals = new QGridLayout(frame);
    totals->setContentsMargins(Twips(120), Twips(90), Twips(120), Twips(90));
    totals->setHorizontalSpacing(Twips(90));
    const auto label = [frame](const QString& name, const QString& text) {
        auto* l = new QLabel(text, frame);
        l->setObjectName(name);
        return l;
    };
    m_totalPlayers = label(QStringLiteral("lblTotalPlayersValue"), QString());
    m_pot = label(QStringLiteral("lblPotValue"), QString());
    m_totalPlayers->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pot->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ShowValue(m_totalPlayers, kTotalPlayers, QString());
    ShowValue(m_pot, kPot, QString());
    totals->addWidget(label(QStringLiteral("lblTotalPlayers"), QStringLiteral("Total Players:")), 0,
                      0);
    totals->addWidget(m_totalPlayers, 0, 1);
    totals->addWidget(label(QStringLiteral("lblPot"), QStringLiteral("Pot:")), 1, 0);
    totals->addWidget(m_pot, 1, 1);
    bottom->addWidget(frame, 0, Qt::AlignTop);

    // The star and its note exist only in the yearly window. In the weekly one m_star and
    // m_minWeeks stay null, and FillRankList tests m_star before it uses either.
    if (yearly) {
        auto* note = new QHBoxLayout;
        note->setSpacing(Twips(30));
        m_star = new QLabel(QStringLiteral("*"), this);
        m_star->setObjectName(QStringLiteral("lblStar"));
        QFont bold = m_star->font();
        bold.setBold(true);
        m_star->setFont(bold);
        m_minWeeks = new QLabel(this);
        m_minWeeks->setObjectName(QStringLiteral("lblMinWeeksReq"));
        m_minWeeks->setWordWrap(true);
        m_minWeeks->setMinimumWidth(Twips(3015));
        m_star->hide();
        m_minWeeks->hide();
        note->addWidget(m_star, 0, Qt::AlignTop);
        note->addWidget(m_minWeeks, 1, Qt::AlignTop);
        auto* noteBox = new QVBoxLayout;
        noteBox->addSpacing(Twips(315));
        noteBox->addLayout(note);
        noteBox->addStretch();
        bottom->addLayout(noteBox, 1);
    } else {
        bottom->addStretch(1);
    }

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(Twips(60));
    m_print = new QPushButton(QStringLiteral("&Print"), this);
    m_print->setObjectName(QStringLiteral("cmdPrint"));
    m_print->setDefault(true);
    m_print->setMinimumSize(TwipsSize(1100, 300));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setMinimumSize(TwipsSize(1100, 300));
    buttons->addWidget(m_print);
    buttons->addWidget(cancel);
    buttons->addStretch();
    bottom->addLayout(buttons);

    connect(m_sortBy, &QComboBox::activated, this, &FRank::SortClicked);
    connect(m_week, &QComboBox::activated, this, &FRank::WeekClicked);
    connect(m_print, &QPushButton::clicked, this, &FRank::PrintClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Loads before centring, because LoadRankWindow adjusts the window's size to the contents. The
// result of exec is dropped: Print leaves the window open and the return value is false however it
// was closed.
bool FRank::FormLoad(CWeek& week) {
    LoadRankWindow(week);
    CenterForm(this);
    exec();
    return false;
}

// The order matters: m_form is loaded first, as everything after it reads from there, and the
// header is set before FillRankList takes the tab stops from it. Each combo is filled before its
// entry is selected. It can be called again for another week.
void FRank::LoadRankWindow(CWeek& week) {
    // While this is set, SortClicked and WeekClicked return at once, so no choice can act on a
    // half-filled window.
    m_loading = true;
    {
        WaitCursor wait;
        m_form.Load(week, SpacesForWidth(m_header, kSampleName));
        ShowHeader(m_header, m_form.Header());
        FillCombo(m_week, m_form.WeekEntries());
        ComboSelect(m_week, week.WeekId());
        FillCombo(m_sortBy, m_form.SortEntries());
        m_sortBy->setCurrentIndex(m_form.SortIndex());
        FillRankList();
        adjustSize();
    }
    m_loading = false;
}

// Redraws all that depends on the week or the sort order. It runs after each load and each
// accepted choice, so the minimum widths are worked out afresh and can shrink again, down to the
// fixed lower bounds.
void FRank::FillRankList() {
    m_list->setRows(m_form.Rows());
    SetListTabStops(m_list, m_header);
    // The list and its header are at least as wide as the header's columns.
    const QList<qreal>& stops = m_header->tabStops();
    // Section -1 is the text after the last tab: "Name\tWins\tTotal" gives "Total". This column
    // has no tab stop after it, so its width has to be measured.
    const QString last = m_form.Header().section(QLatin1Char('\t'), -1);
    // The last column's start, its heading's width and 8 pixels of room. With a last stop at 500
    // and a heading 40.3 wide this is 548.3, which qCeil makes 549. The list needs its frame and
    // scroll bar on top: with a frame of 1 and a bar of 17 that is 568.
    const qreal columns = (stops.isEmpty() ? 0 : stops.last()) +
                          QFontMetricsF(m_list->font()).horizontalAdvance(last) + 8;
    m_header->setMinimumWidth(std::max(Twips(8760), qCeil(columns)));
    m_list->setMinimumWidth(
        std::max(Twips(8715), qCeil(columns) + 2 * m_list->frameWidth() +
                                  m_list->verticalScrollBar()->sizeHint().width()));
    ShowValue(m_totalPlayers, kTotalPlayers, QString::number(m_form.TotalPlayers()));
    ShowValue(m_pot, kPot, m_form.PotText());
    if (m_star) {
        m_minWeeks->setText(m_form.MinWeeksNote());
        m_star->setVisible(m_form.StarShown());
        m_minWeeks->setVisible(m_form.StarShown());
    }
    m_print->setEnabled(m_form.PrintEnabled());
}

// When SelectSort returns false the list stays as it is, which also keeps its rows from being set
// again for nothing.
void FRank::SortClicked(int index) {
    if (m_loading)
        return;
    WaitCursor wait;
    if (m_form.SelectSort(index))
        FillRankList();
}

// The week comes from the entry's item data, not from its position in the combo. The cast matches
// the 16-bit week number that SelectWeek gets.
void FRank::WeekClicked(int index) {
    if (m_loading)
        return;
    if (m_form.SelectWeek(static_cast<qint16>(m_week->itemData(index).toInt())))
        FillRankList();
}

// Prints from m_form, so the report follows the week and order last chosen there. The window stays
// open for another printout.
void FRank::PrintClicked() {
    m_form.Print(m_reports, m_printers);
}
