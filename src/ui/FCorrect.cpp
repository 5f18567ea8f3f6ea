/*
 * Builds and runs the modal sheet on which a week's game results are corrected. The state lives in
 * m_form: user input is handed to it, and the widgets are then repainted from what it holds, so
 * they show what it accepted and not merely what was typed. The constructor creates the widgets
 * once for the pool's number of game rows, and FormLoad then loads a week, fills them and runs the
 * dialog. OK and closing both ask m_form first; when it refuses, the window stays open and the
 * focus goes to the box it points at.
 */
#include "FCorrect.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "DialogBits.h"
#include "Images.h"
#include "NumberBox.h"
#include "TeamFrame.h"
#include "Twips.h"
#include "UiHelpers.h"
#include "base/PoolConstants.h"
#include "model/CWeek.h"
#include "model/Pool.h"

namespace {

// Limits typing in the score boxes of every row but the last, and sets the width of the total's
// box.
constexpr int kScoreLength = 2;

// The word goes into object names, so the away frame of row 3 becomes "imgAwayFrame_3".
QString SideName(CCorrectionForm::Side side) {
    return side == CCorrectionForm::Side::Away ? QStringLiteral("Away") : QStringLiteral("Home");
}

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text = {}) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QLabel* BoldLabel(QWidget* parent, const QString& name, const QString& text) {
    QLabel* l = NewLabel(parent, name, text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// A score box wide enough for its digits in the box's own font.
void SizeScoreBox(QLineEdit* box, int digits) {
    // Measures a run of zeros, so the box follows the font in use; short texts still get at least
    // 300 twips.
    const int text = box->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0')));
    box->setFixedWidth(qMax(Twips(300), text + Twips(150)));
    box->setMinimumHeight(Twips(280));
}

}  // namespace

// The row count is taken from the pool's shape here and stays fixed for this window, so every loop
// below and the choice of the last row depend on it.
FCorrect::FCorrect(Pool& pool, QWidget* parent)
    : QDialog(parent, kDialogFlags), m_form(pool), m_pool(pool), m_rowCount(pool.Shape.GameRows) {
    setObjectName(QStringLiteral("FCorrect"));
    setWindowTitle(QStringLiteral("Correction Sheet"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(Twips(120), Twips(60), Twips(120), Twips(120));
    grid->setHorizontalSpacing(Twips(60));
    grid->setVerticalSpacing(Twips(15));
    // Column 3 stays empty as the gap between the left half (columns 0 to 2) and the right half
    // (columns 4 to 6).
    grid->setColumnMinimumWidth(3, Twips(240));

    // Column headers over each column of rows.
    for (int c = 0; c < 2; ++c) {
        // The first grid column of this half: 0 for the left, 4 for the right, which steps over
        // the gap column.
        const int base = c * 4;
        grid->addWidget(
            BoldLabel(this, QStringLiteral("Label1_%1").arg(2 * c), QStringLiteral("Away ")), 0,
            base, Qt::AlignLeft | Qt::AlignBottom);
        grid->addWidget(
            BoldLabel(this, QStringLiteral("lblTie_%1").arg(c + 1), QStringLiteral("Tie")), 0,
            base + 1, Qt::AlignHCenter | Qt::AlignBottom);
        grid->addWidget(
            BoldLabel(this, QStringLiteral("Label1_%1").arg(2 * c + 1), QStringLiteral("Home ")), 0,
            base + 2, Qt::AlignRight | Qt::AlignBottom);
    }

    // 15 rows: 1 to 7 on the left, 8 to 14 on the right, the last game below them; 16 rows: 8
    // and 8, the last game at the foot of the right column.
    const int left = m_rowCount / 2;
    // With an odd count the last game has no partner on the left and gets a grid row of its own.
    const bool odd = m_rowCount % 2 != 0;
    for (int row = 1; row <= m_rowCount; ++row) {
        buildRow(row);
        RowControls& r = m_rows[static_cast<size_t>(row - 1)];
        // Grid row 0 holds the headers, so games start at 1. With 15 rows left is 7: game 7 lands
        // in row 7, game 8 in row 1, game 14 in row 7 and game 15 in row 8. With 16 rows left is
        // 8: game 9 lands in row 1 and game 16 in row 8.
        const int gridRow = row <= left ? row : (row < m_rowCount || !odd ? row - left : left + 1);
        const int base = row <= left ? 0 : 4;
        grid->addWidget(r.away.frame, gridRow, base);
        grid->addWidget(r.middle, gridRow, base + 1);
        grid->addWidget(r.home.frame, gridRow, base + 2);
    }

    // Bottom left: the buttons and the note.
    auto* bottomLeft = new QHBoxLayout;
    bottomLeft->setSpacing(Twips(120));
    AddOkCancel(this, bottomLeft, m_cmdOK, m_cmdCancel, Qt::AlignTop, QStringLiteral("cmdOK"));
    auto* note = new QVBoxLayout;
    note->setSpacing(0);
    note->addWidget(BoldLabel(this, QStringLiteral("Label2_1"), QStringLiteral("NOTE:")));
    note->addWidget(NewLabel(this, QStringLiteral("Label2_0"),
                             QStringLiteral("Game scores are not required.")));
    note->addStretch(1);
    bottomLeft->addSpacing(Twips(120));
    bottomLeft->addLayout(note);
    bottomLeft->addStretch(1);
    // Spans two grid rows from the one after the left column's last game. With 15 rows these are 8
    // and 9, beside the last game and the total; with 16 rows they start at 9, level with the
    // total.
    grid->addLayout(bottomLeft, left + 1, 0, 2, 3);

    // Bottom right, under the tie-breaker game (in a 15-row pool the Monday night game): its
    // total.
    const QString totalText = m_rowCount == kDefaultGameRows
                                  ? QStringLiteral("Monday night total score")
                                  : QStringLiteral("Last game total score");
    auto* total = new QHBoxLayout;
    total->addStretch(1);
    total->addWidget(NewLabel(this, QStringLiteral("Label2_2"), totalText));
    m_txtTieBreakerPoints = new QLineEdit(this);
    m_txtTieBreakerPoints->setObjectName(QStringLiteral("txtTieBreakerPoints"));
    // The form keeps a typed total to two digits; the Monday night scores may add up to more.
    SizeScoreBox(m_txtTieBreakerPoints, kScoreLength);
    SetAccessible(m_txtTieBreakerPoints, totalText);
    total->addWidget(m_txtTieBreakerPoints);
    // The total goes directly under the last game: grid row 9 in both shapes, as 7 + 2 for 15 rows
    // and 8 + 1 for 16.
    grid->addLayout(total, odd ? left + 2 : left + 1, 4, 1, 3);
    // The first callback judges a key against the present text and cursor; the second passes the
    // text to the form and repaints, so the box shows the total as the form keeps it.
    WireNumberBox(m_txtTieBreakerPoints, {KeyMode::WholeNumber,
                                          [this](int& key, int cursor) {
                                              return ValidKey(key, KeyMode::WholeNumber,
                                                              m_txtTieBreakerPoints->text(),
                                                              cursor);
                                          },
                                          [this](const QString& text) {
                                              m_form.SetTotal(text);
                                              RepaintTotal();
                                          }});

    // Tab goes through each row from left to right, then to the total and the buttons.
    QWidget* previous = nullptr;
    // setTabOrder links two widgets at a time, so the last one is remembered by reference between
    // calls and the first call merely records its widget.
    auto chain = [&previous](QWidget* w) {
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    };
    // Entries of m_rows beyond the pool's row count were never built and hold null pointers, hence
    // the test on the frame.
    for (const RowControls& r : m_rows)
        if (r.away.frame)
            for (QWidget* w :
                 {static_cast<QWidget*>(r.away.frame), static_cast<QWidget*>(r.away.score),
                  static_cast<QWidget*>(r.tie), static_cast<QWidget*>(r.home.score),
                  static_cast<QWidget*>(r.home.frame)})
                chain(w);
    chain(m_txtTieBreakerPoints);
    chain(m_cmdOK);
    chain(m_cmdCancel);

    connect(m_cmdOK, &QPushButton::clicked, this, &FCorrect::cmdOK_Click);
    // reject is overridden below, so Cancel takes the same path as Esc and the title bar's close
    // button, and the form can refuse.
    connect(m_cmdCancel, &QPushButton::clicked, this, &FCorrect::reject);
}

// Creates the widgets of one game and wires them to m_form, but leaves their place in the grid to
// the constructor. Rows count from 1, as in m_form, while m_rows counts from 0. The callbacks
// capture row and side by value because they run long after this method has returned.
void FCorrect::buildRow(int row) {
    RowControls& r = m_rows[static_cast<size_t>(row - 1)];
    for (Side side : {Side::Away, Side::Home}) {
        SideControls& s = side == Side::Away ? r.away : r.home;
        const QString kind = SideName(side);
        s.frame = new TeamFrame(this);
        s.frame->setObjectName(QStringLiteral("img%1Frame_%2").arg(kind).arg(row));
        s.frame->setMinimumSize(TwipsSize(1980, 780));
        s.helmet = NewLabel(s.frame, QStringLiteral("img%1Team_%2").arg(kind).arg(row));
        s.helmet->setFixedSize(TwipsSize(900, 720));
        s.city = NewLabel(s.frame, QStringLiteral("lbl%1City_%2").arg(kind).arg(row));
        s.name = NewLabel(s.frame, QStringLiteral("lbl%1Name_%2").arg(kind).arg(row));
        s.score = new QLineEdit(s.frame);
        s.score->setObjectName(QStringLiteral("txt%1Score_%2").arg(kind).arg(row));
        const bool monday = row == m_rowCount;
        // A QLineEdit cuts even text set by the program to its maximum length, so the last row's
        // boxes get no limit and room for three digits.
        if (!monday)
            s.score->setMaxLength(kScoreLength);
        SizeScoreBox(s.score, monday ? 3 : kScoreLength);
        // The filter lets eventFilter see the box lose the focus.
        s.score->installEventFilter(this);
        // The box pointer is copied into the callback, as the reference s ends with this pass of
        // the loop.
        WireNumberBox(s.score, {KeyMode::WholeNumber,
                                [box = s.score](int& key, int cursor) {
                                    return ValidKey(key, KeyMode::WholeNumber, box->text(), cursor);
                                },
                                [this, row, side](const QString& text) {
                                    m_form.SetScore(row, side, text);
                                    RepaintRow(row);
                                }});

        // Away: helmet on the left, the labels and the score box on its right; home mirrored.
        auto* inner = new QGridLayout(s.frame);
        inner->setContentsMargins(Twips(30), Twips(30), Twips(45), Twips(30));
        inner->setHorizontalSpacing(Twips(60));
        inner->setVerticalSpacing(0);
        const bool away = side == Side::Away;
        const int helmetCol = away ? 0 : 2;
        const int textCol = 1;
        inner->addWidget(s.helmet, 0, helmetCol, 2, 1, Qt::AlignVCenter);
        const Qt::Alignment textAlign = (away ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
        s.city->setAlignment(textAlign);
        s.name->setAlignment(textAlign);
        auto* nameLine = new QHBoxLayout;
        nameLine->setSpacing(Twips(60));
        if (away) {
            nameLine->addWidget(s.name, 1);
            nameLine->addWidget(s.score, 0, Qt::AlignBottom);
        } else {
            nameLine->addWidget(s.score, 0, Qt::AlignBottom);
            nameLine->addWidget(s.name, 1);
        }
        inner->addWidget(s.city, 0, textCol);
        inner->addLayout(nameLine, 1, textCol);
        inner->setColumnStretch(textCol, 1);

        // The whole row is repainted and not just the clicked frame, so the other team's mark and
        // the tie box also follow what the form decided.
        connect(s.frame, &TeamFrame::clicked, this, [this, row, side] {
            m_form.ClickTeam(row, side);
            RepaintRow(row);
        });
    }

    // One widget holds the tie box, spread and arrow, so ShowGameRow can hide them together.
    r.middle = new QWidget(this);
    auto* middle = new QVBoxLayout(r.middle);
    middle->setContentsMargins(0, Twips(30), 0, Twips(30));
    middle->setSpacing(Twips(30));
    r.tie = new QCheckBox(QStringLiteral("Tie"), r.middle);
    r.tie->setObjectName(QStringLiteral("chkTie_%1").arg(row));
    middle->addWidget(r.tie, 0, Qt::AlignHCenter);
    auto* spread = new QHBoxLayout;
    spread->setSpacing(Twips(30));
    r.spread = NewLabel(r.middle, QStringLiteral("lblSpread_%1").arg(row));
    r.spread->setAlignment(Qt::AlignCenter);
    r.arrow = NewLabel(r.middle, QStringLiteral("imgArrow_%1").arg(row));
    r.arrow->setFixedSize(TwipsSize(180, 165));
    spread->addStretch(1);
    spread->addWidget(r.spread);
    spread->addWidget(r.arrow);
    spread->addStretch(1);
    middle->addLayout(spread);
    middle->addStretch(1);
    // clicked comes from the user and not from setChecked, so RepaintRow can set the box without
    // calling SetTie again.
    connect(r.tie, &QCheckBox::clicked, this, [this, row](bool checked) {
        m_form.SetTie(row, checked);
        RepaintRow(row);
    });

    // A hidden row keeps its place, so the Monday night game stays at the bottom.
    for (QWidget* w :
         {static_cast<QWidget*>(r.away.frame), r.middle, static_cast<QWidget*>(r.home.frame)}) {
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
    }
}

// Returns false without showing the window when the week can't be loaded; otherwise it blocks
// until the dialog closes and tells whether the form saved.
bool FCorrect::FormLoad(CWeek& week) {
    {
        // The inner block ends the hourglass before exec; without it the wait pointer would stay
        // for as long as the dialog is open.
        const WaitCursor hourglass;
        if (!m_form.Load(week))
            return false;
        FillWindow();
        // The order matters: the texts must be in place before the layout measures them, the size
        // is fixed from that measure, and centring needs the final size.
        LayOutFilled(this);
        setFixedSize(sizeHint());
        CenterForm(this);
    }
    exec();
    return m_form.Saved();
}

void FCorrect::FillWindow() {
    DisplayGames();
    EnableEditing();
}

// Sets what stays the same while the week is shown, such as names, helmets and accessible texts,
// and leaves marks, scores and spreads to RepaintRow. A row that isn't visible is hidden and its
// game data is not used.
void FCorrect::DisplayGames() {
    const qreal dpr = devicePixelRatioF();
    for (int row = 1; row <= m_rowCount; ++row) {
        const CCorrectionForm::Row& g = m_form.row(row);
        ShowGameRow(row, g.Visible);
        if (!g.Visible)
            continue;
        RowControls& r = m_rows[static_cast<size_t>(row - 1)];
        for (Side side : {Side::Away, Side::Home}) {
            SideControls& s = side == Side::Away ? r.away : r.home;
            const bool away = side == Side::Away;
            const QString& city = away ? g.AwayCity : g.HomeCity;
            const QString& name = away ? g.AwayName : g.HomeName;
            s.city->setText(city);
            s.name->setText(name);
            const QString team = city + QLatin1Char(' ') + name;
            // The lookup may find no club, in which case the helmet is asked for with an empty
            // abbreviation.
            const auto club = m_pool.TeamList.ItemById(away ? g.AwayId : g.HomeId);
            s.helmet->setPixmap(Images::TeamHelmet(team, club ? club->TeamAbbrev() : QString(),
                                                   away ? Images::Side::Away : Images::Side::Home,
                                                   s.helmet->size(), dpr));
            SetAccessible(s.frame,
                          team + (away ? QStringLiteral(", away") : QStringLiteral(", home")));
            SetAccessible(s.helmet, team + QStringLiteral(" helmet"));
            SetAccessible(s.score, team + QStringLiteral(" score"));
        }
        SetAccessible(r.tie, QStringLiteral("Tie: %1 at %2").arg(g.AwayName, g.HomeName));
        RepaintRow(row);
    }
    // Repainting the last row also repaints the total, but a hidden last row is skipped above, so
    // the total is painted here in any case.
    RepaintTotal();
}

void FCorrect::ShowGameRow(int row, bool visible) {
    RowControls& r = m_rows[static_cast<size_t>(row - 1)];
    r.away.frame->setVisible(visible);
    r.middle->setVisible(visible);
    r.home.frame->setVisible(visible);
}

// Cancel is left out, so a read-only sheet can still be closed. The team frames are left out too,
// so their clicks still reach the form.
void FCorrect::EnableEditing() {
    const bool edit = !m_form.IsReadOnly();
    for (RowControls& r : m_rows) {
        // Skips the entries of m_rows that this pool's row count left unbuilt.
        if (!r.away.score)
            continue;
        r.away.score->setEnabled(edit);
        r.home.score->setEnabled(edit);
        r.tie->setEnabled(edit);
    }
    m_cmdOK->setEnabled(edit);
    m_txtTieBreakerPoints->setEnabled(edit);
}

// Copies the form's state of one row to its widgets and never the other way, so it can be called
// after any change to the form.
void FCorrect::RepaintRow(int row) {
    const CCorrectionForm::Row& g = m_form.row(row);
    RowControls& r = m_rows[static_cast<size_t>(row - 1)];
    r.away.frame->setChecked(g.AwayMarked);
    r.home.frame->setChecked(g.HomeMarked);
    r.tie->setChecked(g.Tie);
    ShowText(r.away.score, g.AwayScore);
    ShowText(r.home.score, g.HomeScore);
    r.spread->setText(g.Spread.label);
    if (g.Spread.arrow == SpreadArrow::None) {
        // The accessible name goes with the picture, or a screen reader would still announce the
        // former arrow.
        r.arrow->clear();
        r.arrow->setAccessibleName(QString());
    } else {
        const Images::Pic pic =
            g.Spread.arrow == SpreadArrow::Left ? Images::Pic::ArrowLeft : Images::Pic::ArrowRight;
        r.arrow->setPixmap(Images::Picture(pic, r.arrow->size(), devicePixelRatioF()));
        SetAccessible(r.arrow, Images::Describe(pic));
    }
    // The total belongs to the last game, so it is refreshed whenever that row is.
    if (row == m_rowCount)
        RepaintTotal();
}

void FCorrect::RepaintTotal() {
    ShowText(m_txtTieBreakerPoints, m_form.Total());
}

// Gives the row, from 1, whose score box has the focus, or 0 for none. Enter presses the default
// OK button without moving the focus, so no FocusOut has been handled for that box; OK and reject
// therefore pass this row to the form.
int FCorrect::focusedScoreRow() const {
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return 0;
    for (int row = 1; row <= m_rowCount; ++row) {
        const RowControls& r = m_rows[static_cast<size_t>(row - 1)];
        if (focus == r.away.score || focus == r.home.score)
            return row;
    }
    return 0;
}

bool FCorrect::eventFilter(QObject* watched, QEvent* event) {
    // Leaving a score box, by Tab or by a click elsewhere in the window, marks the row's winner.
    if (event->type() == QEvent::FocusOut && !m_busy) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a popup such as the box's context menu doesn't
        // count as leaving, as the user may come back to go on typing.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            for (int row = 1; row <= m_rowCount; ++row) {
                const RowControls& r = m_rows[static_cast<size_t>(row - 1)];
                if (watched == r.away.score || watched == r.home.score) {
                    m_form.LeaveScore(row);
                    RepaintRow(row);
                    break;
                }
            }
        }
    }
    // The event is passed on, so the box still does its own handling of the lost focus.
    return QDialog::eventFilter(watched, event);
}

// Lets the form try the correction, and closes the dialog only if that succeeds.
void FCorrect::cmdOK_Click() {
    const int row = focusedScoreRow();
    // While m_busy is set, eventFilter ignores focus changes, so LeaveScore can't alter a row in
    // the middle of the form's own work.
    m_busy = true;
    const bool corrected = m_form.Ok(row).done();
    m_busy = false;
    // The form may have changed rows other than the focused one, so all visible rows are
    // repainted, also after a refusal.
    for (int r = 1; r <= m_rowCount; ++r)
        if (m_form.row(r).Visible)
            RepaintRow(r);
    RepaintTotal();
    if (corrected) {
        accept();
        return;
    }
    focusRefused();
}

// Puts the focus where the form says the refusal arose: the total, or a score box of the row it
// names. For any other answer, or a row outside 1 to m_rowCount, the focus stays where it is.
void FCorrect::focusRefused() {
    if (m_form.focus() == CCorrectionForm::Focus::Total) {
        m_txtTieBreakerPoints->setFocus(Qt::OtherFocusReason);
        return;
    }
    const int row = m_form.focusRow();
    if (m_form.focus() != CCorrectionForm::Focus::Score || row < 1 || row > m_rowCount)
        return;
    // The box of the row whose score is out of range: the away box unless only the home one is.
    const RowControls& r = m_rows[static_cast<size_t>(row - 1)];
    const QString& away = m_form.row(row).AwayScore;
    // The length is tested first because toInt gives 0 for a number too big for an int, which
    // would otherwise look in range. An empty away score also gives 0, so the home box is chosen
    // then.
    const bool awayBad = away.size() > QString::number(CCorrectionForm::kMaxScore).size() ||
                         away.toInt() > CCorrectionForm::kMaxScore;
    (awayBad ? r.away.score : r.home.score)->setFocus(Qt::OtherFocusReason);
}

// Asks the form before closing, handing it the row still being edited. m_busy keeps eventFilter
// out during the question, as in cmdOK_Click.
void FCorrect::reject() {
    const int row = focusedScoreRow();
    m_busy = true;
    const bool close = m_form.QueryClose(row);
    m_busy = false;
    for (int r = 1; r <= m_rowCount; ++r)
        if (m_form.row(r).Visible)
            RepaintRow(r);
    // The base class is named explicitly, since a plain reject() would call this override again
    // without end.
    if (close)
        QDialog::reject();
    else
        focusRefused();
}
