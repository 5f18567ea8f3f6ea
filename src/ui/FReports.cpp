/*
 * Lets the user pick a report, a week, a player and a comment, and prints the report. The
 * constructor fills the lists from m_form, and each handler passes the user's choice to m_form;
 * Repaint then brings the player combo back in line with it. PrintClicked hands the job to m_form
 * with the shared report state and the printer factory. FormLoad shows the window modally and
 * returns nothing, as printing happens while it is open.
 */
#include "FReports.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "DialogBits.h"
#include "ShellEntries.h"
#include "Twips.h"
#include "UiHelpers.h"
#include "model/CWeek.h"
#include "reports/QtPrinter.h"

// week is moved into m_form and is empty afterwards, so the body has to ask m_form.Week() instead.
// The ReportState is held by reference and must outlive the window.
FReports::FReports(Pool& pool, ReportState& reports, std::shared_ptr<CWeek> week, QWidget* parent)
    : QDialog(parent),
      m_form(pool, std::move(week)),
      m_reports(reports),
      m_printers(MakeQtPrinter) {
    setObjectName(QStringLiteral("FReports"));
    setWindowTitle(QStringLiteral("GAV Reports"));
    SetHelpTopic(this, CReportsForm::kHelpContextId);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    GreyBackground(this);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(Twips(240), Twips(240), Twips(240), Twips(180));
    grid->setHorizontalSpacing(Twips(225));
    grid->setVerticalSpacing(Twips(60));

    auto* typeLabel = new QLabel(QStringLiteral("Report Type"), this);
    typeLabel->setObjectName(QStringLiteral("lblReportType"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstReports"));
    m_list->setMinimumSize(TwipsSize(2775, 1395));
    m_list->addItems(CReportsForm::ReportEntries());
    typeLabel->setBuddy(m_list);
    SetAccessible(m_list, QStringLiteral("Report type"));

    auto* commentLabel = new QLabel(QStringLiteral("Report Comments"), this);
    commentLabel->setObjectName(QStringLiteral("Label2"));
    m_comments = new QPlainTextEdit(this);
    m_comments->setObjectName(QStringLiteral("txtComments"));
    m_comments->setMinimumSize(TwipsSize(3255, 1575));
    m_comments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control instead of putting a tab character into the comment.
    m_comments->setTabChangesFocus(true);
    commentLabel->setBuddy(m_comments);
    SetAccessible(m_comments, QStringLiteral("Report comments"));

    auto* choices = new QGridLayout;
    choices->setHorizontalSpacing(Twips(90));
    choices->setVerticalSpacing(Twips(90));
    auto* playerLabel = new QLabel(QStringLiteral("Player"), this);
    playerLabel->setObjectName(QStringLiteral("Label1"));
    m_player = new QComboBox(this);
    m_player->setObjectName(QStringLiteral("cboPlayer"));
    m_player->setMinimumWidth(Twips(2175));
    m_player->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    playerLabel->setBuddy(m_player);
    SetAccessible(m_player, QStringLiteral("Player"));
    auto* weekLabel = new QLabel(QStringLiteral("Week"), this);
    weekLabel->setObjectName(QStringLiteral("Label3_1"));
    m_week = new QComboBox(this);
    m_week->setObjectName(QStringLiteral("cboWeek"));
    m_week->setMinimumWidth(Twips(1425));
    weekLabel->setBuddy(m_week);
    SetAccessible(m_week, QStringLiteral("Week"));
    choices->addWidget(playerLabel, 0, 0);
    choices->addWidget(m_player, 0, 1, Qt::AlignLeft);
    choices->addWidget(weekLabel, 1, 0);
    choices->addWidget(m_week, 1, 1, Qt::AlignLeft);

    auto* print = new QPushButton(QStringLiteral("&Print"), this);
    print->setObjectName(QStringLiteral("btnPrint"));
    print->setDefault(true);
    print->setMinimumSize(TwipsSize(1100, 300));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setMinimumSize(TwipsSize(1100, 300));
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(Twips(75));
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(cancel);

    grid->addWidget(typeLabel, 0, 0);
    grid->addWidget(commentLabel, 0, 1);
    grid->addWidget(m_list, 1, 0);
    grid->addWidget(m_comments, 1, 1, 2, 1);
    grid->addLayout(choices, 2, 0, 2, 1, Qt::AlignBottom);
    grid->addLayout(buttons, 3, 1, Qt::AlignRight | Qt::AlignBottom);
    grid->setRowStretch(1, 1);

    // Fill: the week, the reports on "All Picks", the players on the logged-in one.
    for (const ComboEntry& e : m_form.WeekEntries())
        m_week->addItem(e.text, e.itemData);
    // Without a week there is nothing to look up, and the combo stays on its first entry, which Qt
    // selects when it is added.
    if (m_form.Week())
        m_week->setCurrentIndex(m_week->findData(m_form.Week()->WeekId()));
    // The widest name is measured in the combo's own font, in pixels, while the entries are added.
    int longest = 0;
    for (const ComboEntry& e : m_form.PlayerEntries()) {
        m_player->addItem(e.text, e.itemData);
        longest = std::max(longest, m_player->fontMetrics().horizontalAdvance(e.text));
    }
    // Room for the longest name beside the arrow, at any font size.
    m_player->setMinimumWidth(std::max(Twips(2175), longest + Twips(600)));
    // The signals are connected further down, so selecting the row here doesn't reach
    // ReportClicked. Repaint therefore shows the state m_form starts with.
    m_list->setCurrentRow(0);
    Repaint();

    connect(m_list, &QListWidget::currentRowChanged, this, &FReports::ReportClicked);
    // The first click of a double click has already made the row current, so m_form knows the
    // report by the time it is printed.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &FReports::PrintClicked);
    connect(m_week, &QComboBox::activated, this, &FReports::WeekClicked);
    connect(m_player, &QComboBox::activated, this, &FReports::PlayerClicked);
    connect(m_comments, &QPlainTextEdit::textChanged, this, &FReports::CommentChanged);
    connect(print, &QPushButton::clicked, this, &FReports::PrintClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The size is fixed before CenterForm, so that the window is centred by its final measurements.
void FReports::FormLoad() {
    adjustSize();
    setFixedSize(sizeHint());
    CenterForm(this);
    exec();
}

// Whether a player can be chosen depends on the report, so this follows each choice. A player id
// that isn't in the list gives -1; the combo then keeps its entry instead of going blank.
// setCurrentIndex doesn't emit activated, so PlayerClicked isn't called from here.
void FReports::Repaint() {
    m_player->setEnabled(m_form.PlayerListEnabled());
    const int index = m_player->findData(m_form.PlayerId());
    if (index >= 0)
        m_player->setCurrentIndex(index);
}

void FReports::ReportClicked() {
    m_form.SelectReport(m_list->currentRow());
    Repaint();
}

void FReports::WeekClicked(int index) {
    m_form.SelectWeek(static_cast<qint16>(m_week->itemData(index).toInt()));
    Repaint();
}

void FReports::PlayerClicked(int index) {
    m_form.SelectPlayer(m_player->itemData(index).toInt());
    Repaint();
}

// Runs on every change of the text and passes it to m_form once it fits. If a paste makes 300
// characters with the cursor at 280, the text is cut to 255 and the cursor put at 255; a cursor at
// 100 would stay at 100. The position is saved first because setPlainText sends the cursor back to
// the start.
void FReports::CommentChanged() {
    const QString text = m_comments->toPlainText();
    if (text.size() > CReportsForm::kCommentLength) {
        // The box holds at most 255 characters, as typed or pasted.
        QTextCursor cursor = m_comments->textCursor();
        const int position = std::min(cursor.position(), CReportsForm::kCommentLength);
        m_comments->setPlainText(text.left(CReportsForm::kCommentLength));
        cursor = m_comments->textCursor();
        cursor.setPosition(position);
        // textCursor returns a copy, so the moved cursor has no effect until it is set again.
        m_comments->setTextCursor(cursor);
        return;  // setPlainText comes back here with the shortened text
    }
    m_form.SetComment(text);
}

// Takes the player from the combo once more, because Repaint can leave the combo on an entry that
// differs from m_form's player; what is printed then matches what is shown. With an empty combo
// currentData is invalid and the id becomes 0. Both the button and a double click on a report end
// up here.
void FReports::PrintClicked() {
    m_form.SelectPlayer(m_player->currentData().toInt());
    m_form.Print(m_reports, m_printers);
}
