/*
 * Builds the pick sheet and connects it to m_form, a CSheetForm that holds the state and makes the
 * decisions. Clicks, list choices and most menu commands go through Command, which lets the form
 * act, repaints the window from it and then moves the cursor if asked. Typed ratings and
 * tie-breaker points go to the form as they are edited, without a repaint. Games are numbered from
 * 1, while m_rows is indexed from 0. The widgets are built for a fixed number of games, so
 * FitRowsToPool rebuilds them when a new season changes that number.
 */
#include "FSheet.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "ShellEntries.h"
#include "base/Prompts.h"
#include "model/CPlayer.h"
#include "model/CWeek.h"
#include "model/Pool.h"
#include "ui/Images.h"
#include "ui/Twips.h"
#include "ui/UiHelpers.h"
#include "ui/WindowEntries.h"

namespace {

// What a screen reader says before each value of the band below the games.
const QString kNumberCorrect = QStringLiteral("Number correct");
const QString kRatingPoints = QStringLiteral("Confidence rating points");
const QString kSheetCount = QStringLiteral("Players");
const QString kPot = QStringLiteral("Pot");

// Geometry of a game row, in twips.
constexpr int kFrameWidth = 1980, kFrameHeight = 780;
// The 720 twips of height plus the margins of 30 above and below make up the 780 of the frame.
constexpr int kHelmetWidth = 900, kHelmetHeight = 720;
constexpr int kArrowWidth = 180, kArrowHeight = 165;
constexpr int kSpreadWidth = 480;
constexpr int kRatingWidth = 375;
constexpr int kCheckSize = 240;
constexpr int kStatusPicture = 360;
constexpr int kRowGap = 45;      // rows are 765 twips apart with frames of 780: a slight overlap
constexpr int kColumnGap = 240;  // between the two columns of rows

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// A control that keeps its place in the layout while hidden, so rows never move.
template <typename W>
W* Retained(W* w) {
    // sizePolicy() returns a copy, so the changed policy has to be set again. The widget itself is
    // returned, which lets callers wrap the expression that creates it.
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
    return w;
}

// Indexed("txtCRating", 3) gives "txtCRating_3".
QString Indexed(const char* name, int i) {
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i);
}

QFont Bold(QFont f) {
    f.setBold(true);
    return f;
}

// The kick-off's font: a little smaller than the window's.
QFont Small(QFont f) {
    // A 10 point font becomes 8 point. The font is a copy, so the caller's own stays as it was.
    f.setPointSizeF(f.pointSizeF() * 0.8);
    return f;
}

// The column between the frames: the kick-off (the day over the time), the spread and its
// arrow.
int SpreadColumnWidth(const QFont& font) {
    // The widest time decides once the font is large, and 480 twips is the least. The kick-off
    // labels and the column headers both take their width from here, which keeps them in line.
    return std::max(
        Twips(kSpreadWidth),
        QFontMetrics(Small(font)).horizontalAdvance(QStringLiteral("12:30 PM")) + Twips(60));
}

}  // namespace

// --- PickFrame

PickFrame::PickFrame(CSheetForm::Side side, int row, QWidget* parent) : QAbstractButton(parent) {
    const bool away = side == CSheetForm::Side::Away;
    const char* prefix = away ? "Away" : "Home";
    setObjectName(Indexed(away ? "imgAwayFrame" : "imgHomeFrame", row));
    // Qt toggles a checkable button before it emits clicked. FSheet::Repaint sets the state again
    // from the picked side, so the form has the last word on which frame is marked.
    setCheckable(true);
    // Reached by Tab and picked with Space; a mouse click leaves the cursor where it was.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    m_helmet = Retained(NewLabel(this, Indexed(away ? "imgAwayTeam" : "imgHomeTeam", row)));
    m_helmet->setFixedSize(TwipsSize(kHelmetWidth, kHelmetHeight));
    m_helmet->setAlignment(Qt::AlignCenter);
    m_city = NewLabel(this, QStringLiteral("lbl%1City_%2").arg(QLatin1String(prefix)).arg(row));
    m_city->setFont(Bold(m_city->font()));
    m_name = NewLabel(this, QStringLiteral("lbl%1Name_%2").arg(QLatin1String(prefix)).arg(row));
    m_record = NewLabel(this, QStringLiteral("lbl%1Record_%2").arg(QLatin1String(prefix)).arg(row));
    // The percentage keeps its room while hidden, so the record beside it does not move when it
    // appears.
    m_percent = Retained(
        NewLabel(this, QStringLiteral("lbl%1Percent_%2").arg(QLatin1String(prefix)).arg(row)));
    // Room for the longest city in bold, so no name is ever cut.
    m_city->setMinimumWidth(
        QFontMetrics(m_city->font()).horizontalAdvance(QStringLiteral("San Francisco")) +
        Twips(30));
    const Qt::Alignment align = away ? Qt::AlignLeft : Qt::AlignRight;
    for (QLabel* l : {m_city, m_name, m_record, m_percent})
        l->setAlignment(align | Qt::AlignVCenter);

    auto* text = new QVBoxLayout;
    text->setSpacing(0);
    text->addStretch();
    text->addWidget(m_city);
    text->addWidget(m_name);
    auto* numbers = new QHBoxLayout;
    numbers->setSpacing(Twips(90));
    // The two sides mirror each other: the record stands next to the helmet and the percentage
    // further in.
    if (away) {
        numbers->addWidget(m_record);
        numbers->addWidget(m_percent);
        numbers->addStretch();
    } else {
        numbers->addStretch();
        numbers->addWidget(m_percent);
        numbers->addWidget(m_record);
    }
    text->addLayout(numbers);
    text->addStretch();
    auto* box = new QHBoxLayout(this);
    // The side with the helmet gets 30 twips and the side with the text 60. These values suit the
    // away frame; the home branch below swaps them.
    box->setContentsMargins(Twips(30), Twips(30), Twips(60), Twips(30));
    box->setSpacing(Twips(60));
    // The helmets face each other: away at the left of its frame, home at the right.
    if (away) {
        box->addWidget(m_helmet);
        box->addLayout(text, 1);
    } else {
        box->setContentsMargins(Twips(60), Twips(30), Twips(30), Twips(30));
        box->addLayout(text, 1);
        box->addWidget(m_helmet);
    }
    setMinimumSize(TwipsSize(kFrameWidth, kFrameHeight));
}

// Follows the layout when a large font needs more room, but does not go below the fixed frame
// size.
QSize PickFrame::sizeHint() const {
    return layout()->sizeHint().expandedTo(TwipsSize(kFrameWidth, kFrameHeight));
}

// The labels are child widgets and paint themselves; just the two outlines are drawn here. The
// dotted one shows the keyboard focus and the solid one the pick, and a frame can have both.
void PickFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (hasFocus()) {
        QPen dots(palette().color(QPalette::WindowText), 0, Qt::DotLine);
        painter.setPen(dots);
        // drawRect covers one pixel more than the rectangle's width and height, hence the extra 1.
        // If 30 twips are 2 pixels and the frame is 100 wide, the line runs from pixel 2 to pixel
        // 97 and leaves 2 free on both sides.
        painter.drawRect(rect().adjusted(Twips(30), Twips(30), -Twips(30) - 1, -Twips(30) - 1));
    }
    if (!isChecked())
        return;
    // One device pixel inside the edge on every side, at any scaling.
    const qreal px = 1.0 / devicePixelRatioF();
    QPen pen(palette().color(QPalette::WindowText), px);
    painter.setPen(pen);
    // A pen is centred on its line, so the rectangle shrinks by half the pen's width. At a pixel
    // ratio of 2 the pen is 0.5 wide and the rectangle moves in by 0.25, which keeps the whole
    // line inside the widget.
    painter.drawRect(QRectF(rect()).adjusted(px / 2, px / 2, -px / 2, -px / 2));
}

// --- FSheet

FSheet::FSheet(Pool& pool, QWidget* parent)
    : QDialog(parent),
      m_pool(pool),
      m_form(std::make_unique<CSheetForm>(pool)),
      m_gameRows(std::clamp(pool.Shape.GameRows, kMinGameRows, kMaxGameRows)) {
    setObjectName(QStringLiteral("FSheet"));
    setWindowTitle(QStringLiteral("GAV 96"));
    setWindowIcon(Images::AppIcon());
    // There is no maximize button, because FitToScreen gives the window a fixed size.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The order matters: BuildWidgets creates the window's layout, BuildMenus hangs the menu bar
    // on it, and FitToScreen measures both.
    BuildWidgets();
    BuildMenus();
    m_scroll->setWidget(m_content);
    FitToScreen();
}

// Works out the window size from the content, the menu bar and the screen. It must run again
// whenever m_content has been replaced.
void FSheet::FitToScreen() {
    // Brings the layout up to date first, so the size hints read below are current.
    m_content->layout()->activate();
    const int menu = layout()->menuBar() ? layout()->menuBar()->sizeHint().height() : 0;
    // The sheet is never squeezed: a window smaller than it scrolls.
    m_content->setMinimumSize(m_content->sizeHint());
    const QSize wanted = m_content->sizeHint() + QSize(0, menu);
    const QScreen* screen = QGuiApplication::primaryScreen();
    QSize room = screen ? screen->availableGeometry().size() : wanted;
    // The window's frame and title bar take their share of the screen.
    const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    room -= QSize(2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8, title + 8);
    QSize size = wanted;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Say the sheet wants 1000 by 900, the room is 1200 by 800 and a scroll bar takes 16. The
    // height is cut to 800 and the width grows to 1016, which still fits, so no horizontal bar is
    // needed.
    if (size.height() > room.height()) {
        size.setHeight(room.height());
        size.rwidth() += bar;  // the vertical bar comes beside the sheet, never over it
    }
    // The width is tested after the vertical bar has been added, since the bar itself can make the
    // window too wide. The horizontal bar gets extra height just where the screen has room for it.
    if (size.width() > room.width()) {
        size.setWidth(room.width());
        if (size.height() + bar <= room.height())
            size.rheight() += bar;
    }
    setFixedSize(size);
}

FSheet::~FSheet() = default;

// Rebuilds the sheet if the pool's number of game rows has changed. The menus and the scroll area
// stay; everything under m_content is made anew. It fills in no values, so the caller has to
// repaint afterwards.
void FSheet::FitRowsToPool() {
    const int rows = std::clamp(m_pool.Shape.GameRows, kMinGameRows, kMaxGameRows);
    if (rows == m_gameRows)
        return;
    m_gameRows = rows;
    // Clears the pointers to the old widgets and also the notes of which team and arrow each row
    // shows. With those notes kept, Repaint would take the new, empty labels for painted ones.
    m_rows = {};
    std::fill(std::begin(m_rowBoxes), std::end(m_rowBoxes), nullptr);
    // No real status is -1, so the next Repaint is sure to see a change and load the picture into
    // the new label.
    m_statusShown = -1;
    m_playerStatusShown = -1;
    BuildWidgets();
    m_scroll->setWidget(m_content);  // the old sheet goes
    FitToScreen();
}

// Makes the widgets of one game and stores them in m_rows; row counts from 1. The texts and
// helmets come later from Repaint. The dialog is the parent until the caller's layout moves the
// row into the sheet.
QWidget* FSheet::BuildRow(int row) {
    auto* box = new QWidget(this);
    auto* grid = new QHBoxLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(Twips(45));
    RowWidgets& w = m_rows[row - 1];

    auto* ratingColumn = new QVBoxLayout;
    ratingColumn->setSpacing(Twips(30));
    w.correct = Retained(NewLabel(box, Indexed("imgCorrect", row)));
    w.correct->setFixedSize(TwipsSize(kCheckSize, kCheckSize));
    // The check mark picture is set once; Repaint just shows or hides the label.
    w.correct->setPixmap(Images::Picture(Images::Pic::CheckMark, TwipsSize(kCheckSize, kCheckSize),
                                         devicePixelRatioF()));
    SetAccessible(w.correct, Images::Describe(Images::Pic::CheckMark));
    w.correct->hide();
    w.rating = Retained(new QLineEdit(box));
    w.rating->setObjectName(Indexed("txtCRating", row));
    w.rating->setMaxLength(2);
    w.rating->setAlignment(Qt::AlignCenter);
    w.rating->setFixedWidth(Twips(kRatingWidth));
    SetAccessible(w.rating, QStringLiteral("Confidence rating, game %1").arg(row));
    // Keys and focus changes of this box go through eventFilter, which finds the game by searching
    // m_rows for the pointer.
    w.rating->installEventFilter(this);
    w.rating->hide();
    ratingColumn->addWidget(w.correct, 0, Qt::AlignLeft);
    ratingColumn->addWidget(w.rating);
    ratingColumn->addStretch();
    grid->addLayout(ratingColumn);

    w.away = Retained(new PickFrame(CSheetForm::Side::Away, row, box));
    w.home = Retained(new PickFrame(CSheetForm::Side::Home, row, box));
    // row is captured by value because the click comes later. The inner lambda may capture by
    // reference, since Command runs it before returning.
    connect(w.away, &QAbstractButton::clicked, this,
            [this, row] { Command([&] { m_form->Pick(row, CSheetForm::Side::Away); }); });
    connect(w.home, &QAbstractButton::clicked, this,
            [this, row] { Command([&] { m_form->Pick(row, CSheetForm::Side::Home); }); });

    auto* spreadColumn = new QVBoxLayout;
    spreadColumn->setSpacing(Twips(30));
    w.spread = Retained(NewLabel(box, Indexed("lblSpread", row)));
    w.spread->setAlignment(Qt::AlignCenter);
    // The spread is black whatever the window's palette says.
    QPalette black = w.spread->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    w.spread->setPalette(black);
    w.arrow = Retained(NewLabel(box, Indexed("imgArrow", row)));
    w.arrow->setFixedSize(TwipsSize(kArrowWidth, kArrowHeight));
    w.arrow->hide();
    // The kick-off over the spread in two small lines, the arrow beside the spread: the row
    // keeps the height of its frames.
    w.kickoff = Retained(NewLabel(box, Indexed("lblKickoff", row)));
    w.kickoff->setAlignment(Qt::AlignCenter);
    w.kickoff->setFont(Small(w.kickoff->font()));
    w.kickoff->setMinimumWidth(SpreadColumnWidth(font()));
    // Room for two lines is reserved from the start, because Repaint breaks the text into day and
    // time. The row has the same height while the text is still empty.
    w.kickoff->setMinimumHeight(2 * QFontMetrics(w.kickoff->font()).lineSpacing());
    auto* spreadLine = new QHBoxLayout;
    spreadLine->setSpacing(Twips(30));
    spreadLine->addStretch();
    spreadLine->addWidget(w.spread);
    spreadLine->addWidget(w.arrow, 0, Qt::AlignVCenter);
    spreadLine->addStretch();
    spreadColumn->addStretch();
    spreadColumn->addWidget(w.kickoff);
    spreadColumn->addLayout(spreadLine);
    spreadColumn->addStretch();

    grid->addWidget(w.away);
    grid->addLayout(spreadColumn);
    grid->addWidget(w.home);
    return box;
}

// Builds the lists, the commands and the totals under the left column. Values that change are kept
// in members for Repaint; plain captions are not.
QWidget* FSheet::BuildBottomBand() {
    auto* band = new QWidget(this);
    auto* lines = new QVBoxLayout(band);
    lines->setContentsMargins(0, Twips(60), 0, 0);
    lines->setSpacing(Twips(60));
    const QSize statusSize = TwipsSize(kStatusPicture, kStatusPicture);

    auto* lists = new QHBoxLayout;
    lists->setSpacing(Twips(60));
    m_cboPlayer = new QComboBox(band);
    m_cboPlayer->setObjectName(QStringLiteral("cboPlayer"));
    m_cboPlayer->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_cboPlayer->setMinimumContentsLength(20);  // "Bartholomew Q. Finch" and more
    SetAccessible(m_cboPlayer, QStringLiteral("Player"));
    m_imgPlayerStatus = Retained(NewLabel(band, QStringLiteral("imgPlayerStatus")));
    m_imgPlayerStatus->setFixedSize(statusSize);
    m_imgPlayerStatus->hide();
    m_cboWeek = new QComboBox(band);
    m_cboWeek->setObjectName(QStringLiteral("cboWeek"));
    m_cboWeek->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_cboWeek->setMinimumContentsLength(11);  // "Preseason 4"
    SetAccessible(m_cboWeek, QStringLiteral("Week"));
    m_imgWeekStatus = NewLabel(band, QStringLiteral("imgWeekStatus"));
    m_imgWeekStatus->setFixedSize(statusSize);
    lists->addWidget(m_cboPlayer, 1);
    lists->addWidget(m_imgPlayerStatus);
    lists->addSpacing(Twips(120));
    lists->addWidget(m_cboWeek);
    lists->addWidget(m_imgWeekStatus);
    lines->addLayout(lists);
    // activated comes from a choice by the user and not from setCurrentIndex, so repainting the
    // list does not select a player again. The id is read before Command runs, as the repaint may
    // refill the list.
    connect(m_cboPlayer, &QComboBox::activated, this, [this](int index) {
        const qint32 id = m_cboPlayer->itemData(index).toInt();
        Command([&] { m_form->SelectPlayer(id); });
    });
    // The item data holds the week's id as an int; it is cut back to the 16 bits the form uses.
    connect(m_cboWeek, &QComboBox::activated, this, [this](int index) {
        const auto id = static_cast<qint16>(m_cboWeek->itemData(index).toInt());
        Command([&] { m_form->SelectWeek(id); });
    });

    auto* commands = new QHBoxLayout;
    commands->setSpacing(Twips(90));
    m_chkTouchedBase = new QCheckBox(QStringLiteral("Touched Base"), band);
    m_chkTouchedBase->setObjectName(QStringLiteral("chkTouchedBase"));
    m_chkTouchedBase->setLayoutDirection(Qt::RightToLeft);  // the text left of the box
    connect(m_chkTouchedBase, &QCheckBox::clicked, this,
            [this](bool checked) { Command([&] { m_form->ClickTouchedBase(checked); }); });
    m_cmdSave = new QPushButton(QStringLiteral("&Save"), band);
    m_cmdSave->setObjectName(QStringLiteral("cmdSave"));
    // Keeps the button from becoming the one that Enter presses.
    m_cmdSave->setAutoDefault(false);
    connect(m_cmdSave, &QPushButton::clicked, this, &FSheet::RunSave);
    // The check mark array goes on past the game rows: imgCorrect(G + 1) marks the total.
    m_imgTotalCorrect = Retained(NewLabel(band, Indexed("imgCorrect", m_gameRows + 1)));
    m_imgTotalCorrect->setFixedSize(TwipsSize(kCheckSize, kCheckSize));
    m_imgTotalCorrect->setPixmap(Images::Picture(
        Images::Pic::CheckMark, TwipsSize(kCheckSize, kCheckSize), devicePixelRatioF()));
    SetAccessible(m_imgTotalCorrect, Images::Describe(Images::Pic::CheckMark));
    m_imgTotalCorrect->hide();
    m_lblNumberCorrect = NewLabel(band, QStringLiteral("lblNumberCorrect"));
    m_lblNumberCorrect->setMinimumWidth(Twips(270));
    ShowValue(m_lblNumberCorrect, kNumberCorrect, QString());
    // The caption and its value are a pair; Repaint shows both just when the rating headers are
    // visible.
    m_lblPoints[0] = Retained(
        NewLabel(band, QStringLiteral("lblConfidencePoints_0"), QStringLiteral("Points:")));
    m_lblPoints[1] = Retained(NewLabel(band, QStringLiteral("lblConfidencePoints_1")));
    m_lblPoints[1]->setMinimumWidth(Twips(360));
    ShowValue(m_lblPoints[1], kRatingPoints, QString());
    commands->addWidget(m_chkTouchedBase);
    commands->addWidget(m_cmdSave);
    commands->addSpacing(Twips(120));
    commands->addWidget(m_imgTotalCorrect);
    commands->addWidget(m_lblNumberCorrect);
    commands->addWidget(m_lblPoints[0]);
    commands->addWidget(m_lblPoints[1]);
    commands->addStretch();
    lines->addLayout(commands);

    auto* totals = new QHBoxLayout;
    totals->setSpacing(Twips(90));
    auto* players = NewLabel(band, QStringLiteral("Label3_1"), QStringLiteral("Players"));
    players->setFont(Bold(players->font()));
    m_lblSheetCount = NewLabel(band, QStringLiteral("lblSheetCount"));
    m_lblSheetCount->setMinimumWidth(Twips(450));
    ShowValue(m_lblSheetCount, kSheetCount, QString());
    auto* pot = NewLabel(band, QStringLiteral("Label3_0"), QStringLiteral("Pot"));
    pot->setFont(Bold(pot->font()));
    m_lblPot = NewLabel(band, QStringLiteral("lblPot"));
    m_lblPot->setMinimumWidth(Twips(1100));
    ShowValue(m_lblPot, kPot, QString());
    totals->addWidget(players);
    totals->addWidget(m_lblSheetCount);
    totals->addSpacing(Twips(120));
    totals->addWidget(pot);
    totals->addWidget(m_lblPot);
    totals->addStretch();
    lines->addLayout(totals);
    lines->addStretch();
    return band;
}

// Runs from the constructor and again from FitRowsToPool. The scroll area is made the first time
// and kept; m_content is new on each run. The caller must then pass m_content to setWidget, which
// also deletes the sheet shown before.
void FSheet::BuildWidgets() {
    // The sheet scrolls when the screen is too small for it (a large scaling); where it fits, the
    // scroll area has neither frame nor scroll bars and shows it as it is.
    if (!m_scroll) {
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        m_scroll = new QScrollArea(this);
        m_scroll->setObjectName(QStringLiteral("scrSheet"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        // The sheet grows with the scroll area. It does not shrink below the minimum size that
        // FitToScreen sets, and from there on it scrolls.
        m_scroll->setWidgetResizable(true);
        // A click on a frame leaves the cursor where it was.
        m_scroll->setFocusPolicy(Qt::NoFocus);
        outer->addWidget(m_scroll);
    }
    m_content = new QWidget(m_scroll);
    m_content->setObjectName(QStringLiteral("picSheet"));
    auto* main = new QVBoxLayout(m_content);
    main->setContentsMargins(Twips(120), Twips(60), Twips(120), Twips(120));
    auto* columns = new QHBoxLayout;
    columns->setSpacing(Twips(kColumnGap));
    main->addLayout(columns);

    // The division rounds down, so with an odd number the extra game goes to the right column.
    const int leftRows = m_gameRows / 2;
    const int rightRows = 8;  // the right column's last row: the tie-breaker game
    for (int c = 0; c < 2; ++c) {
        auto* column = new QGridLayout;
        column->setVerticalSpacing(Twips(kRowGap) - Twips(60));
        column->setHorizontalSpacing(0);
        auto* headers = new QHBoxLayout;
        headers->setSpacing(Twips(45));
        m_ratingHeader[c] =
            Retained(NewLabel(this, Indexed("lblCRatingHeader", c), QStringLiteral("Rating")));
        m_spreadHeader[c] =
            Retained(NewLabel(this, Indexed("lblSpreadHeader", c), QStringLiteral("Spread")));
        // The numbers run on over both columns: 0 and 1 on the left, 2 and 3 on the right.
        auto* awayHeader = NewLabel(this, Indexed("Label1", 2 * c), QStringLiteral("Away "));
        auto* homeHeader = NewLabel(this, Indexed("Label1", 2 * c + 1), QStringLiteral("Home "));
        for (QLabel* h : {m_ratingHeader[c], m_spreadHeader[c], awayHeader, homeHeader})
            h->setFont(Bold(h->font()));
        m_ratingHeader[c]->setMinimumWidth(Twips(kRatingWidth));
        m_spreadHeader[c]->setMinimumWidth(SpreadColumnWidth(font()));
        m_spreadHeader[c]->setAlignment(Qt::AlignCenter);
        awayHeader->setMinimumWidth(Twips(kFrameWidth));
        homeHeader->setMinimumWidth(Twips(kFrameWidth));
        awayHeader->setAlignment(Qt::AlignCenter);
        homeHeader->setAlignment(Qt::AlignCenter);
        headers->addWidget(m_ratingHeader[c]);
        headers->addWidget(awayHeader, 1);
        headers->addWidget(m_spreadHeader[c]);
        headers->addWidget(homeHeader, 1);
        column->addLayout(headers, 0, 0, 1, 2);
        // Rows 1 to G/2 on the left, the others on the right, the tie-breaker game G at the
        // bottom of the right column: 7 and 8 rows for 15 games, 8 and 8 for 16.
        const int first = c == 0 ? 1 : leftRows + 1;
        const int last = c == 0 ? leftRows : m_gameRows;
        for (int row = first; row <= last; ++row) {
            const int at = c == 0 ? row : row == m_gameRows ? rightRows : row - leftRows;
            m_rowBoxes[row - 1] = Retained(BuildRow(row));
            column->addWidget(m_rowBoxes[row - 1], at, 0, 1, 2);
        }
        if (c == 0) {
            column->addWidget(BuildBottomBand(), leftRows + 1, 0, 2, 2);
        } else {
            m_txtTieBreaker = new QLineEdit(this);
            m_txtTieBreaker->setObjectName(QStringLiteral("txtTieBreakerPoints"));
            m_txtTieBreaker->setMaxLength(2);
            m_txtTieBreaker->setAlignment(Qt::AlignCenter);
            m_txtTieBreaker->setFixedWidth(Twips(kRatingWidth));
            // The tie-breaker is the week's last game: in a 15-row pool the Monday night game.
            const bool monday = m_gameRows == kDefaultGameRows;
            const QString what = monday ? QStringLiteral("Monday night's total points")
                                        : QStringLiteral("The last game's total points");
            m_txtTieBreaker->setToolTip(what);
            SetAccessible(m_txtTieBreaker, what);
            m_txtTieBreaker->installEventFilter(this);
            // textEdited reports typing but not setText, so Repaint can write the box without
            // sending the value back to the form.
            connect(m_txtTieBreaker, &QLineEdit::textEdited, this,
                    [this](const QString& text) { m_form->SetTieBreaker(text); });
            // Under the tie-breaker game, at the right, with a caption so a player knows what
            // the lone box asks for.
            auto* tieBreaker = new QHBoxLayout;
            tieBreaker->addStretch(1);
            auto* caption = new QLabel(
                monday ? QStringLiteral("Monday night total:") : QStringLiteral("Last game total:"),
                this);
            caption->setObjectName(QStringLiteral("lblTieBreaker"));
            caption->setBuddy(m_txtTieBreaker);
            tieBreaker->addWidget(caption);
            tieBreaker->addWidget(m_txtTieBreaker);
            column->addLayout(tieBreaker, rightRows + 1, 0, 1, 2);
        }
        column->setRowStretch(std::max(leftRows + 3, rightRows + 2), 1);
        columns->addLayout(column);
    }
    // Tab goes through the games in order, then the Monday night box and the bottom band.
    QWidget* previous = nullptr;
    // Links a widget to the one passed before it; the first call has no predecessor and is just
    // remembered. The calls below therefore have to come in the wanted order.
    const auto chain = [&previous](QWidget* next) {
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    };
    for (int row = 1; row <= m_gameRows; ++row) {
        const RowWidgets& w = m_rows[row - 1];
        chain(w.rating);
        chain(w.away);
        chain(w.home);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_txtTieBreaker, m_cboPlayer, m_cboWeek,
                                                      m_chkTouchedBase, m_cmdSave})
        chain(w);
    // Typing updates the form but does not repaint. That waits until the box is left, in
    // eventFilter.
    for (int row = 1; row <= m_gameRows; ++row) {
        QLineEdit* box = m_rows[row - 1].rating;
        connect(box, &QLineEdit::textEdited, this,
                [this, row](const QString& text) { m_form->SetRating(row, text); });
    }
}

// Runs once, after BuildWidgets, because it needs the window's layout for the menu bar. Actions
// whose state changes later are kept in members.
void FSheet::BuildMenus() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("menuBar"));
    layout()->setMenuBar(bar);
    // handler may be a method of FSheet or a lambda. The action is returned so that the caller can
    // keep it or give it a shortcut.
    const auto add = [this](QMenu* menu, const char* name, const QString& caption, auto&& handler) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    // A null parent puts the menu on the bar, otherwise it becomes a submenu. The name is also
    // given to the menu's action, which is the entry the user sees.
    const auto menu = [bar](QMenu* parent, const char* name, const QString& caption) {
        QMenu* m = parent ? parent->addMenu(caption) : bar->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name));
        return m;
    };

    QMenu* file = menu(nullptr, "mnuFile", QStringLiteral("&File"));
    connect(file, &QMenu::aboutToShow, this, &FSheet::OnFileMenu);
    m_mnuSave = add(file, "mnuSave", QStringLiteral("&Save"), &FSheet::RunSave);
    // Repaint disables this action when the sheet may not be edited, and a disabled action ignores
    // its shortcut as well.
    m_mnuSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    add(file, "mnuReports", QStringLiteral("&Print"), &FSheet::OnPrint)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    file->addSeparator()->setObjectName(QStringLiteral("mnuSep1"));
    m_mnuBackup = add(file, "mnuBackup", QStringLiteral("&Backup"), &FSheet::OnBackup);
    m_mnuRestore = add(file, "mnuRestore", QStringLiteral("&Restore"), [this] {
        // done closes the window directly, without the question that reject puts to the form.
        if (ShowRestore(this, m_pool))
            done(QDialog::Rejected);  // a restore ends the program
    });
    file->addSeparator()->setObjectName(QStringLiteral("mnuSep2"));
    add(file, "mnuExit", QStringLiteral("E&xit"), [this] { close(); });

    m_mnuManager = menu(nullptr, "mnuManager", QStringLiteral("&Manager"));
    connect(m_mnuManager, &QMenu::aboutToShow, this, &FSheet::OnManagerMenu);
    QMenu* week = menu(m_mnuManager, "mnuWeekGroup", QStringLiteral("&Week"));
    m_mnuLockWeek = add(week, "mnuLockWeek", QStringLiteral("&Lock "), &FSheet::OnLock);
    m_mnuCorrectWeek = add(week, "mnuCorrectWeek", QStringLiteral("&Correct "), &FSheet::OnCorrect);
    m_mnuUnlock = add(week, "mnuUnlock", QStringLiteral("&Unlock"),
                      [this] { Command([&] { m_form->Unlock(); }); });
    m_mnuSpreads = add(week, "mnuSpreads", QStringLiteral("&Spreads"), &FSheet::OnSpreads);
    QMenu* player = menu(m_mnuManager, "mnuPlayerGroup", QStringLiteral("&Player"));
    // A null player stands for a new one. The form is told afterwards however the window was
    // closed.
    add(player, "mnuPlayer_1", QStringLiteral("&Add "), [this] {
        ShowPlayerWindow(this, m_pool, nullptr);
        Command([&] { m_form->PlayersAdded(); });
    });
    add(player, "mnuPlayer_2", QStringLiteral("&Modify"), [this] { ShowPlayer(); });
    m_mnuDelete = add(player, "mnuPlayer_3", QStringLiteral("&Delete"),
                      [this] { Command([&] { m_form->DeleteShownPlayer(); }); });
    add(m_mnuManager, "mnuRules", QStringLiteral("&Rules"), &FSheet::OnRules);
    add(m_mnuManager, "mnuMasterPassword", QStringLiteral("&Master Password"),
        [this] { ShowMasterPassword(this, m_pool); });
    m_mnuManager->addSeparator()->setObjectName(QStringLiteral("mnuSep5"));
    add(m_mnuManager, "mnuNewSeason", QStringLiteral("New &Season..."), &FSheet::OnNewSeason);

    QMenu* view = menu(nullptr, "mnuView", QStringLiteral("&View"));
    m_mnuYearWinner = add(view, "mnuYearWinner", QStringLiteral("&Winners"),
                          [this] { ShowYearWinner(this, m_pool); });
    // Hidden until Repaint learns from the form that there are winners to show.
    m_mnuYearWinner->setVisible(false);
    QMenu* rankings = menu(view, "mnuGAVRankings", QStringLiteral("&GAV Rankings"));
    add(rankings, "mnuRankings_1", QStringLiteral("&Weekly"), [this] {
        // Week() can be null and is dereferenced in the call, so without a week the command does
        // nothing.
        if (m_form->Week())
            ShowRank(this, m_pool, *m_form->Week());
    });
    add(rankings, "mnuRankings_2", QStringLiteral("&Yearly"), [this] {
        if (m_form->Week())
            ShowYearRank(this, m_pool, *m_form->Week());
    });
    add(view, "mnuNFLStanding", QStringLiteral("&NFL Standings"), [this] {
        if (m_form->Week())
            ShowStandings(this, m_pool, *m_form->Week());
    });
    add(view, "mnuHistory", QStringLiteral("Past &Seasons"), [this] { ShowHistory(this, m_pool); });
    view->addSeparator()->setObjectName(QStringLiteral("mnuSep3"));
    add(view, "mnuPlayerInfo", QStringLiteral("&Player"), [this] { ShowPlayer(); });
    add(view, "mnuViewCorrect", QStringLiteral("&Correction Sheet"), &FSheet::OnCorrect);
    add(view, "mnuRulesView", QStringLiteral("R&ules"), [this] { ShowRules(this, m_pool); });
    view->addSeparator()->setObjectName(QStringLiteral("mnuSep4"));
    m_mnuErase = add(view, "mnuErase", QStringLiteral("&Erase Picks"),
                     [this] { Command([&] { m_form->ErasePicks(); }); });
    m_mnuQuickPix = add(view, "mnuQuickPix", QStringLiteral("&Quick Picks"),
                        [this] { Command([&] { m_form->QuickPicks(); }); });
    m_mnuQuickPix->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    add(view, "mnuRefresh", QStringLiteral("Re&fresh"),
        [this] { Command([&] { m_form->Refresh(); }); });

    QMenu* help = menu(nullptr, "mnuHelp", QStringLiteral("&Help"));
    add(help, "mnuContents", QStringLiteral("&Contents"), [this] { ShowHelpContents(this); });
    add(help, "mnuHelpSearch", QStringLiteral("&Search for help on..."),
        [this] { ShowHelpSearch(this); });
    help->addSeparator()->setObjectName(QStringLiteral("mnuSep9"));
    add(help, "mnuAbout", QStringLiteral("&About..."), [this] { ShowAbout(this); });
}

// Shows, fills and paints the window without starting an event loop; FormLoad adds that. Repaint
// has to follow LoadWindow, since it shows whatever the form holds at that moment.
void FSheet::Load(qint16 weekId, qint32 playerId) {
    show();
    CenterForm(this);
    m_form->LoadWindow(weekId, playerId);
    CloseSplash();
    Repaint();
    m_cboWeek->setFocus(Qt::OtherFocusReason);  // not into a box, whose checks would then run
}

int FSheet::FormLoad(qint16 weekId, qint32 playerId) {
    Load(weekId, playerId);
    return exec();
}

// The one path for actions that change the form. The cursor is moved last, because a disabled box
// cannot take the focus and Repaint decides whether the box is enabled.
void FSheet::Command(const std::function<void()>& run) {
    run();
    Repaint();
    if (m_form->TakeFocusRequest() == CSheetForm::Focus::TieBreaker)
        m_txtTieBreaker->setFocus(Qt::OtherFocusReason);
}

void FSheet::RunSave() {
    Command([&] { m_form->SaveSheet(); });
}

// --- repainting

void FSheet::RepaintCombo(QComboBox* combo, const ComboEntries& entries, qint32 selected) {
    // Refilling the list and setting the index emit change signals; they are blocked, as no user
    // made the choice.
    QSignalBlocker block(combo);
    // The list is compared entry by entry and refilled just when a text or an id differs, which
    // spares an unchanged list on each repaint.
    bool same = combo->count() == entries.size();
    for (int i = 0; same && i < entries.size(); ++i)
        same = combo->itemText(i) == entries[i].text &&
               combo->itemData(i).toInt() == entries[i].itemData;
    if (!same) {
        combo->clear();
        for (const ComboEntry& e : entries)
            combo->addItem(e.text, e.itemData);
    }
    // If the selected id is not in the list, findData gives -1 and the list keeps the entry it
    // has.
    const int index = combo->findData(selected);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

// Copies the form's whole state into the widgets and changes nothing in the form. It runs after
// each command, so pictures are made again only when what they show has changed, and text boxes
// are written only when their text differs.
void FSheet::Repaint() {
    const CSheetForm& f = *m_form;
    const qreal dpr = devicePixelRatioF();
    const QSize helmetSize = TwipsSize(kHelmetWidth, kHelmetHeight);
    const QSize arrowSize = TwipsSize(kArrowWidth, kArrowHeight);
    for (int i = 1; i <= m_gameRows; ++i) {
        const CSheetForm::Row& r = f.row(i);
        RowWidgets& w = m_rows[i - 1];
        // Fills one team's frame; the same steps serve both sides. shownTeam refers to the row's
        // own note of the team on display, so setting it here is remembered for the next repaint.
        const auto side = [&](PickFrame* frame, const CSheetForm::Team& team, qint16& shownTeam,
                              Images::Side which, bool picked) {
            frame->setVisible(r.Visible);
            if (shownTeam != team.TeamId) {
                shownTeam = team.TeamId;
                // The team may not be in the pool's list; the helmet is then made with an empty
                // abbreviation.
                const auto club = m_pool.TeamList.ItemById(team.TeamId);
                frame->Helmet()->setPixmap(Images::TeamHelmet(
                    team.City + QLatin1Char(' ') + team.Name, club ? club->TeamAbbrev() : QString(),
                    which, helmetSize, dpr));
                SetAccessible(frame->Helmet(),
                              QStringLiteral("%1 %2 helmet").arg(team.City, team.Name));
            }
            // The frame is what a screen reader reads: the record and the picked percentage it
            // shows belong in its name.
            QString name = QStringLiteral("%1 %2, %3 team, game %4")
                               .arg(team.City, team.Name,
                                    which == Images::Side::Away ? QStringLiteral("away")
                                                                : QStringLiteral("home"))
                               .arg(i);
            if (!team.Record.isEmpty())
                name += QStringLiteral(", record %1").arg(team.Record);
            if (r.PercentVisible && !team.Percent.isEmpty())
                name += QStringLiteral(", picked by %1").arg(team.Percent);
            SetAccessible(frame, name);
            frame->City()->setText(team.City);
            frame->Name()->setText(team.Name);
            frame->Record()->setText(team.Record);
            frame->Percent()->setText(team.Percent);
            frame->Percent()->setVisible(r.PercentVisible);
            // setChecked does not emit clicked, so painting a pick does not make a new one.
            frame->setChecked(picked);
            frame->update();
        };
        side(w.away, r.Away, w.awayTeam, Images::Side::Away, r.Picked == CSheetForm::Side::Away);
        side(w.home, r.Home, w.homeTeam, Images::Side::Home, r.Picked == CSheetForm::Side::Home);
        w.spread->setVisible(r.SpreadVisible);
        w.spread->setText(r.Spread);
        w.kickoff->setVisible(r.Visible);
        // The day over the time, so the column stays narrow.
        QString kickoff = r.Kickoff;
        // Just the first space becomes a line break: "Sun 12:30 PM" turns into "Sun" over "12:30
        // PM", and the space before PM stays. A text without a space is left as it is.
        const qsizetype space = kickoff.indexOf(QLatin1Char(' '));
        if (space > 0)
            kickoff[space] = QLatin1Char('\n');
        w.kickoff->setText(kickoff);
        SetAccessible(w.kickoff, QStringLiteral("Kick-off, game %1").arg(i));
        const bool arrow = r.SpreadVisible && r.SpreadArrow != CSheetForm::Arrow::None;
        // arrowShown keeps the last picture's direction while the arrow is hidden, so the same
        // arrow can come back without being loaded again.
        if (arrow && w.arrowShown != int(r.SpreadArrow)) {
            w.arrowShown = int(r.SpreadArrow);
            const Images::Pic pic = r.SpreadArrow == CSheetForm::Arrow::Right
                                        ? Images::Pic::ArrowRight
                                        : Images::Pic::ArrowLeft;
            w.arrow->setPixmap(Images::Picture(pic, arrowSize, dpr));
            SetAccessible(w.arrow, Images::Describe(pic));
        }
        w.arrow->setVisible(arrow);
        w.rating->setVisible(r.RatingVisible);
        w.rating->setEnabled(f.EditEnabled());
        // setText moves the cursor to the end, so an unchanged text is not written again while
        // someone is typing in the box.
        if (w.rating->text() != r.Rating)
            w.rating->setText(r.Rating);
        w.correct->setVisible(r.CorrectVisible);
    }
    for (int c = 0; c < 2; ++c) {
        m_ratingHeader[c]->setVisible(f.RatingHeadersVisible());
        m_spreadHeader[c]->setVisible(f.SpreadHeadersVisible());
    }
    m_lblPoints[0]->setVisible(f.RatingHeadersVisible());
    m_lblPoints[1]->setVisible(f.RatingHeadersVisible());
    ShowValue(m_lblPoints[1], kRatingPoints, f.ConfidencePoints());

    RepaintCombo(m_cboWeek, f.WeekEntries(), f.ShownWeekId());
    RepaintCombo(m_cboPlayer, f.PlayerEntries(), f.ShownPlayerId());
    m_cboPlayer->setEnabled(f.PlayerListEnabled());

    const QSize statusSize = TwipsSize(kStatusPicture, kStatusPicture);
    // A status of 0 has no picture, so the label keeps the one it has.
    if (f.ShownWeekStatus() != m_statusShown && f.ShownWeekStatus() != 0) {
        m_statusShown = f.ShownWeekStatus();
        m_imgWeekStatus->setPixmap(Images::WeekStatus(m_statusShown, statusSize, dpr));
        static const Images::Pic pics[] = {Images::Pic::Open, Images::Pic::Lock,
                                           Images::Pic::CheckMark, Images::Pic::Closed,
                                           Images::Pic::Unlock};
        // The table starts at status 1, hence the minus 1: status 1 takes Open and status 5 takes
        // Unlock. A status above 5 would read past its end.
        SetAccessible(m_imgWeekStatus, Images::Describe(pics[m_statusShown - 1]));
    }
    // Compared as an int so that -1 can stand for "nothing shown yet".
    const int status = int(f.ShownPlayerStatus());
    if (status != m_playerStatusShown) {
        m_playerStatusShown = status;
        const bool medal = f.ShownPlayerStatus() == CSheetForm::PlayerStatus::Medal;
        const Images::Pic pic = medal ? Images::Pic::Medal : Images::Pic::Runner;
        m_imgPlayerStatus->setPixmap(Images::Picture(pic, statusSize, dpr));
        SetAccessible(m_imgPlayerStatus, Images::Describe(pic));
        m_imgPlayerStatus->setVisible(f.ShownPlayerStatus() != CSheetForm::PlayerStatus::Hidden);
    }

    {
        QSignalBlocker block(m_chkTouchedBase);
        // The third state is allowed just while the form reports Grayed. Left on, a click by the
        // user could also land on the half-checked state.
        m_chkTouchedBase->setTristate(f.TouchedBase() == CSheetForm::Check::Grayed);
        m_chkTouchedBase->setCheckState(f.TouchedBase() == CSheetForm::Check::Checked ? Qt::Checked
                                        : f.TouchedBase() == CSheetForm::Check::Grayed
                                            ? Qt::PartiallyChecked
                                            : Qt::Unchecked);
        m_chkTouchedBase->setEnabled(f.TouchedBaseEnabled());
    }
    m_cmdSave->setEnabled(f.EditEnabled());
    m_mnuSave->setEnabled(f.EditEnabled());
    m_mnuErase->setEnabled(f.EditEnabled());
    m_mnuQuickPix->setEnabled(f.EditEnabled());
    m_txtTieBreaker->setEnabled(f.EditEnabled());
    if (m_txtTieBreaker->text() != f.TieBreaker())
        m_txtTieBreaker->setText(f.TieBreaker());
    m_imgTotalCorrect->setVisible(f.TotalCorrectVisible());
    ShowValue(m_lblNumberCorrect, kNumberCorrect, f.NumberCorrect());
    ShowValue(m_lblSheetCount, kSheetCount, f.SheetCount());
    ShowValue(m_lblPot, kPot, f.Pot());
    m_mnuManager->setEnabled(f.ManagerMenuEnabled());
    m_mnuManager->menuAction()->setEnabled(f.ManagerMenuEnabled());
    m_mnuYearWinner->setVisible(f.WinnersVisible());
}

// --- events

int FSheet::RatingRow(QObject* box) const {
    // Returns the game's number counted from 1, which leaves 0 free to mean "not a rating box".
    // The tie-breaker box gives 0 too, so eventFilter tests for it separately.
    for (int i = 0; i < m_gameRows; ++i)
        if (m_rows[i].rating == box)
            return i + 1;
    return 0;
}

// Handles the rating boxes and the tie-breaker box; anything else goes straight to the base class.
// That test comes first because the cast to QLineEdit below relies on it.
bool FSheet::eventFilter(QObject* watched, QEvent* event) {
    const int row = RatingRow(watched);
    if (row == 0 && watched != m_txtTieBreaker)
        return QDialog::eventFilter(watched, event);
    auto* box = static_cast<QLineEdit*>(watched);
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // The form checks a character code: 8 for Backspace, otherwise the code of the typed
            // character, such as 55 for "7". Ctrl combinations give no printable text and so reach
            // the box unchecked.
            int ascii = 0;
            if (key->key() == Qt::Key_Backspace)
                ascii = 8;
            else if (!key->text().isEmpty() && key->text().at(0).isPrint())
                ascii = key->text().at(0).unicode();
            else
                break;  // cursor keys, Tab, Delete: the box handles them
            // The form gets the text as it was before the key, together with the cursor position,
            // and can judge what the key would make of it.
            const bool ok = row ? m_form->RatingKey(ascii, box->text(), box->cursorPosition())
                                : m_form->TieBreakerKey(ascii, box->text(), box->cursorPosition());
            if (!ok)
                return true;  // the key is discarded
            break;
        }
        case QEvent::FocusIn:
            if (row)
                m_form->RatingFocusIn(row);
            break;
        case QEvent::FocusOut: {
            // A menu or a message box only borrows the focus: the cursor comes back to the box.
            const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
            if (why == Qt::PopupFocusReason || why == Qt::ActiveWindowFocusReason ||
                why == Qt::MenuBarFocusReason)
                break;
            // Leaving a rating box lets the form check it, and the result is painted at once. For
            // the tie-breaker box row is 0 and nothing needs to be done.
            if (row) {
                m_form->RatingLostFocus(row);
                Repaint();
            }
            break;
        }
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

void FSheet::keyPressEvent(QKeyEvent* event) {
    // Escape does not close the program's main window; Enter presses no default button.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        // The key is marked as handled, so it does not travel on to a parent widget.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FSheet::reject() {
    // Every way of closing comes here: the close box, File > Exit (through closeEvent).
    if (m_closing || m_form->QueryClose()) {
        // Remembers that the form has agreed. If closing leads here a second time, the user is not
        // asked again.
        m_closing = true;
        QDialog::reject();
    }
}

// --- menus

void FSheet::OnFileMenu() {
    // Set when the menu opens and not in Repaint, so the answer is as fresh as the click.
    m_mnuBackup->setEnabled(m_form->BackupEnabled());
    m_mnuRestore->setEnabled(m_form->BackupEnabled());
}

// The form works out the five states in one call as the menu opens; the entries may be out of date
// until then.
void FSheet::OnManagerMenu() {
    const CSheetForm::ManagerMenu m = m_form->ManagerMenuOpened();
    m_mnuLockWeek->setEnabled(m.Lock);
    m_mnuCorrectWeek->setEnabled(m.Correct);
    m_mnuUnlock->setEnabled(m.Unlock);
    m_mnuSpreads->setEnabled(m.Spreads);
    m_mnuDelete->setEnabled(m.Delete);
}

void FSheet::OnLock() {
    if (!m_form->Week())
        return;
    const bool locked = ShowLockWeek(this, m_pool, *m_form->Week());
    // The form is told the outcome even when nothing was locked, and the sheet is repainted in
    // both cases.
    Command([&] { m_form->AfterLock(locked); });
}

void FSheet::OnCorrect() {
    // The week is kept in a local, so the ranking at the end belongs to the corrected week even if
    // AfterCorrect changes the one the form shows.
    const auto week = m_form->Week();
    if (!week)
        return;
    const CorrectResult r = ShowCorrect(this, m_pool, *week);
    bool corrected = false;
    // Command runs the lambda before it returns, so corrected holds the form's answer when it is
    // tested below.
    Command([&] { corrected = m_form->AfterCorrect(r.corrected, r.yearOver); });
    if (!corrected)
        return;
    // When the correction ends the year, the winners come first and the week's ranking after them.
    if (r.yearOver)
        ShowYearWinner(this, m_pool);
    ShowRank(this, m_pool, *week);
}

void FSheet::OnSpreads() {
    if (!m_form->Week())
        return;
    const bool saved = ShowSpreads(this, m_pool, *m_form->Week());
    Command([&] { m_form->AfterSpreads(saved); });
}

void FSheet::OnRules() {
    const bool changeHeaders = ShowRules(this, m_pool);
    Command([&] { m_form->AfterRules(changeHeaders); });
}

void FSheet::OnPrint() {
    // A week can be chosen in the reports window too, so the one it returns is handed to the form,
    // and the sheet is repainted after that.
    const auto week = ShowReports(this, m_pool, m_form->Week());
    Command([&] { m_form->AfterReports(week); });
}

// Serves both the manager's Modify entry and the Player entry of the View menu. Just a changed
// name is passed on to the form; otherwise the sheet is not repainted.
void FSheet::ShowPlayer() {
    if (!m_form->Player())
        return;
    const PlayerWindowResult r = ShowPlayerWindow(this, m_pool, m_form->Player());
    if (r.nameChanged)
        Command([&] { m_form->PlayerRenamed(); });
}

void FSheet::OnNewSeason() {
    bool goOn = false;
    // BeforeBackup can stop the new season; goOn stays false then and the window for it is not
    // opened.
    Command([&] { goOn = m_form->BeforeBackup(); });
    if (goOn && ShowNewSeason(m_pool)) {
        // The rows have to fit the new season before Command repaints, because Repaint goes
        // through m_gameRows rows.
        FitRowsToPool();
        Command([&] { m_form->AfterNewSeason(); });
    }
}

void FSheet::OnBackup() {
    bool goOn = false;
    // The same check as for a new season: the backup window opens only if the form agrees.
    Command([&] { goOn = m_form->BeforeBackup(); });
    if (goOn && ShowBackup(this, m_pool))
        done(QDialog::Rejected);  // the backup could not reopen the pool: the program ends
}
