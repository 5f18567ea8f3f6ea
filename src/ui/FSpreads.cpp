/*
 * Shows the modal window in which the spread of each game of a week is typed in. The constructor
 * builds a fixed set of game rows once; FormLoad fills them from m_form, sizes the window and
 * waits until it closes. The text of each box is kept in m_form: keys and changes go there first,
 * and the label and arrow beside the box are then painted from what it holds. OK and Cancel both
 * ask m_form, whose answer decides whether the window may close.
 */
#include "FSpreads.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "DialogBits.h"
#include "Images.h"
#include "NumberBox.h"
#include "Twips.h"
#include "UiHelpers.h"
#include "model/CGame.h"
#include "model/CWeek.h"

namespace {

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text = {}) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// Rows 1 to 7 on the left, 8 to 15 on the right.
constexpr int kLeftRows = 7;

}  // namespace

FSpreads::FSpreads(Pool& pool, QWidget* parent) : QDialog(parent, kDialogFlags), m_form(pool) {
    setObjectName(QStringLiteral("FSpreads"));
    setWindowTitle(QStringLiteral("Enter Spreads"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Twips(180), Twips(120), Twips(180), Twips(180));
    layout->setSpacing(Twips(120));
    auto* columns = new QHBoxLayout;
    columns->setSpacing(Twips(360));
    layout->addLayout(columns);

    // One grid for each half of the games. Row 0 holds the heading above the boxes, and the two
    // team columns share the spare width.
    std::array<QGridLayout*, 2> grids{};
    for (int c = 0; c < 2; ++c) {
        grids[c] = new QGridLayout;
        grids[c]->setHorizontalSpacing(Twips(180));
        grids[c]->setVerticalSpacing(0);
        QLabel* head = NewLabel(this, QStringLiteral("Label2_%1").arg(c), QStringLiteral("Spread"));
        QFont bold = head->font();
        bold.setBold(true);
        head->setFont(bold);
        grids[c]->addWidget(head, 0, 3, Qt::AlignHCenter);
        grids[c]->setColumnStretch(0, 1);
        grids[c]->setColumnStretch(2, 1);
        columns->addLayout(grids[c]);
    }

    for (int row = 1; row <= CSpreadsForm::kRows; ++row) {
        // Rows count from 1, as in the form and the object names, while m_rows counts from 0.
        RowControls& r = m_rows[static_cast<size_t>(row - 1)];
        r.awayCity = NewLabel(this, QStringLiteral("lblAwayCity_%1").arg(row));
        r.awayName = NewLabel(this, QStringLiteral("lblAwayName_%1").arg(row));
        r.at = NewLabel(this, QStringLiteral("lblAt_%1").arg(row), QStringLiteral("At"));
        r.homeCity = NewLabel(this, QStringLiteral("lblHomeCity_%1").arg(row));
        r.homeName = NewLabel(this, QStringLiteral("lblHomeName_%1").arg(row));
        r.box = new QLineEdit(this);
        r.box->setObjectName(QStringLiteral("txtSpread_%1").arg(row));
        // Measured in the box's own font, so that a larger font does not cut off a text as wide as
        // "-00.5"; the fixed minimum holds for small fonts.
        r.box->setFixedWidth(
            qMax(Twips(500),
                 r.box->fontMetrics().horizontalAdvance(QStringLiteral("-00.5")) + Twips(150)));
        r.box->setMinimumHeight(Twips(280));
        r.box->installEventFilter(this);
        r.spread = NewLabel(this, QStringLiteral("lblSpread_%1").arg(row));
        r.spread->setMinimumWidth(
            r.spread->fontMetrics().horizontalAdvance(QStringLiteral("00.5")));
        r.spread->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        r.arrow = NewLabel(this, QStringLiteral("imgArrow_%1").arg(row));
        r.arrow->setFixedSize(TwipsSize(180, 165));

        const int c = row <= kLeftRows ? 0 : 1;
        const int line = 1 + 2 * (row <= kLeftRows ? row - 1 : row - kLeftRows - 1);
        QGridLayout* g = grids[c];
        g->addWidget(r.awayCity, line, 0);
        g->addWidget(r.awayName, line + 1, 0);
        g->addWidget(r.at, line, 1, 2, 1, Qt::AlignCenter);
        g->addWidget(r.homeCity, line, 2);
        g->addWidget(r.homeName, line + 1, 2);
        g->addWidget(r.box, line, 3, 2, 1, Qt::AlignCenter);
        auto* shown = new QHBoxLayout;
        shown->setSpacing(Twips(30));
        shown->addWidget(r.spread);
        shown->addWidget(r.arrow);
        g->addLayout(shown, line, 4, 2, 1);
        g->setRowMinimumHeight(line, Twips(240));
        g->setRowMinimumHeight(line + 1, Twips(240));
        for (QWidget* w : {static_cast<QWidget*>(r.awayCity), static_cast<QWidget*>(r.awayName),
                           static_cast<QWidget*>(r.at), static_cast<QWidget*>(r.homeCity),
                           static_cast<QWidget*>(r.homeName), static_cast<QWidget*>(r.box),
                           static_cast<QWidget*>(r.spread), static_cast<QWidget*>(r.arrow)}) {
            // A hidden control keeps its space, so a week with fewer games leaves the remaining
            // rows where they are.
            QSizePolicy p = w->sizePolicy();
            p.setRetainSizeWhenHidden(true);
            w->setSizePolicy(p);
        }
        // The row number is captured by value, so each box keeps its own. The text must reach the
        // form before the repaint, because RepaintSpread reads it from there and not from the box.
        WireNumberBox(r.box, {KeyMode::SignedDecimal,
                              [this, row](int& key, int cursor) {
                                  return m_form.AcceptKey(row, key, cursor);
                              },
                              [this, row](const QString& text) {
                                  m_form.SetText(row, text);
                                  RepaintSpread(row);
                              }});
    }

    // Rows keep their height and line up across both columns.
    for (QGridLayout* g : grids)
        g->setRowStretch(g->rowCount(), 1);

    auto* bottom = new QHBoxLayout;
    auto* note = new QGroupBox(QStringLiteral("Note:"), this);
    note->setObjectName(QStringLiteral("Frame1"));
    auto* noteLines = new QVBoxLayout(note);
    noteLines->addWidget(
        NewLabel(note, QStringLiteral("Label1_2"),
                 QStringLiteral("Spread is the points assigned to the Home Team.")));
    noteLines->addWidget(
        NewLabel(note, QStringLiteral("Label1_3"),
                 QStringLiteral("Ex. If Home Team is favored by 7, the spread is -7.")));
    bottom->addWidget(note);
    bottom->addStretch(1);
    AddOkCancel(this, bottom, m_cmdOk, m_cmdCancel, Qt::AlignBottom);
    layout->addLayout(bottom);

    connect(m_cmdOk, &QPushButton::clicked, this, &FSpreads::cmdOk_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &FSpreads::reject);
}

// Returns true only if the form reports a save. When loading fails it returns false without
// showing the window.
bool FSpreads::FormLoad(CWeek& week) {
    {
        // The inner block ends the wait cursor before exec, which would otherwise keep it on for
        // as long as the window is open.
        const WaitCursor hourglass;
        if (!m_form.Load(week))
            return false;
        DisplayGames();
        // The order matters: the size hint depends on the texts just filled in, and centring needs
        // the final size.
        LayOutFilled(this);
        setFixedSize(sizeHint());
        CenterForm(this);
    }
    exec();
    return m_form.Saved();
}

void FSpreads::DisplayGames() {
    for (int row = 1; row <= CSpreadsForm::kRows; ++row) {
        const CSpreadsForm::Row& g = m_form.row(row);
        // A hidden row is skipped after this, so its labels may still hold earlier texts.
        ShowGameRow(row, g.Visible);
        if (!g.Visible)
            continue;
        RowControls& r = m_rows[static_cast<size_t>(row - 1)];
        r.awayCity->setText(g.AwayCity);
        r.awayName->setText(g.AwayName);
        r.homeCity->setText(g.HomeCity);
        r.homeName->setText(g.HomeName);
        ShowText(r.box, g.Spread);
        SetAccessible(r.box, QStringLiteral("Spread: %1 %2 at %3 %4")
                                 .arg(g.AwayCity, g.AwayName, g.HomeCity, g.HomeName));
        RepaintSpread(row);
    }
}

void FSpreads::ShowGameRow(int row, bool visible) {
    RowControls& r = m_rows[static_cast<size_t>(row - 1)];
    for (QWidget* w : {static_cast<QWidget*>(r.awayCity), static_cast<QWidget*>(r.awayName),
                       static_cast<QWidget*>(r.at), static_cast<QWidget*>(r.homeCity),
                       static_cast<QWidget*>(r.homeName), static_cast<QWidget*>(r.box),
                       static_cast<QWidget*>(r.spread), static_cast<QWidget*>(r.arrow)})
        w->setVisible(visible);
}

void FSpreads::RepaintSpread(int row) {
    RowControls& r = m_rows[static_cast<size_t>(row - 1)];
    const QString& text = m_form.row(row).Spread;
    // Nothing until the box holds a number ("-" alone is not one yet).
    bool number = false;
    for (const QChar c : text)
        number = number || c.isDigit();
    // Empty text has no digit either and counts as kNoSpread, while "-7" is converted by
    // BoxNumber.
    const SpreadDisplay shown = SpreadDisplayFor(number ? BoxNumber(text) : kNoSpread);
    r.spread->setText(shown.label);
    // The accessible name goes together with the picture, or a screen reader would still announce
    // the previous direction.
    if (shown.arrow == SpreadArrow::None) {
        r.arrow->clear();
        r.arrow->setAccessibleName(QString());
        return;
    }
    const Images::Pic pic =
        shown.arrow == SpreadArrow::Left ? Images::Pic::ArrowLeft : Images::Pic::ArrowRight;
    r.arrow->setPixmap(Images::Picture(pic, r.arrow->size(), devicePixelRatioF()));
    SetAccessible(r.arrow, Images::Describe(pic));
}

bool FSpreads::eventFilter(QObject* watched, QEvent* event) {
    // Entering a spread box selects its whole text, however the cursor came there.
    if (event->type() == QEvent::FocusIn) {
        // The selection waits for the next turn of the event loop, because a mouse press that
        // brings the focus is handled after this event and would clear it. By then the focus may
        // have moved on, hence the second check; with the box as context, the call is dropped if
        // the box is destroyed.
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, box, [box] {
                if (box->hasFocus())
                    box->selectAll();
            });
    } else if (event->type() == QEvent::FocusOut) {
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            box->deselect();
    }
    // The event is passed on, so the box still does its own focus handling.
    return QDialog::eventFilter(watched, event);
}

// If the form refuses, the window stays open with the entries as they are. Accepting does not pass
// through reject, so QueryClose is not asked.
void FSpreads::cmdOk_Click() {
    if (m_form.Ok())
        accept();
}

// Escape and the title bar's close button arrive here as well as Cancel, so overriding this one
// method covers them all. Without the base call the dialog stays open.
void FSpreads::reject() {
    if (m_form.QueryClose())
        QDialog::reject();
}
