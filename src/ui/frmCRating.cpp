/*
 * Edits the points of each confidence rating in a modal dialog. The constructor builds one number
 * box per rating and routes its keys and text to m_form, which holds the values and decides what
 * is accepted; FormLoad loads m_form, copies it into the boxes with Repaint and runs the dialog.
 * OK and Cancel both ask m_form first, and a refusal keeps the window open with the focus on the
 * rating it names. Ratings count from 1 but the box array from 0, so each access subtracts one.
 */
#include "frmCRating.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "DialogBits.h"
#include "NumberBox.h"
#include "ShellEntries.h"
#include "Twips.h"
#include "UiHelpers.h"

namespace {
// Ratings 1 to 8 on the left, 9 to 15 on the right.
constexpr int kLeftRatings = 8;

QLabel* BoldLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}
}  // namespace

frmCRating::frmCRating(Pool& pool, QWidget* parent) : QDialog(parent, kDialogFlags), m_form(pool) {
    setObjectName(QStringLiteral("frmCRating"));
    setWindowTitle(QStringLiteral("Confidence Rating Points"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Twips(240), Twips(180), Twips(240), Twips(180));
    layout->setSpacing(Twips(180));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(Twips(180));
    grid->setVerticalSpacing(Twips(45));
    // Columns 0 and 1 hold the left half, 3 and 4 the right one; column 2 stays empty as the gap,
    // hence the 3 * c below.
    grid->setColumnMinimumWidth(2, Twips(360));
    for (int c = 0; c < 2; ++c) {
        grid->addWidget(
            BoldLabel(this, QStringLiteral("lblRatingHead_%1").arg(c), QStringLiteral("Rating")), 0,
            3 * c, Qt::AlignHCenter);
        grid->addWidget(
            BoldLabel(this, QStringLiteral("lblPointsHead_%1").arg(c), QStringLiteral("Points")), 0,
            3 * c + 1, Qt::AlignHCenter);
    }
    for (int r = 1; r <= CRatingPointsForm::kRatings; ++r) {
        const int c = r <= kLeftRatings ? 0 : 1;
        const int line = r <= kLeftRatings ? r : r - kLeftRatings;
        auto* number = new QLabel(QString::number(r), this);
        number->setObjectName(QStringLiteral("lblRating_%1").arg(r));
        number->setAlignment(Qt::AlignCenter);
        auto* box = new QLineEdit(this);
        // Named by array index, unlike the label: rating 1 has lblRating_1 and txtCRPoints_0.
        box->setObjectName(QStringLiteral("txtCRPoints_%1").arg(r - 1));
        box->setMaxLength(CRatingPointsForm::kMaxLength);
        box->setFixedWidth(qMax(
            Twips(495), box->fontMetrics().horizontalAdvance(QStringLiteral("000")) + Twips(150)));
        box->setAlignment(Qt::AlignRight);
        SetAccessible(box, QStringLiteral("Points for rating %1").arg(r));
        number->setBuddy(box);
        grid->addWidget(number, line, 3 * c);
        grid->addWidget(box, line, 3 * c + 1, Qt::AlignHCenter);
        m_txtCRPoints[static_cast<size_t>(r - 1)] = box;
        // r is captured by value, so each box goes on reporting its own rating after the loop has
        // ended.
        WireNumberBox(box,
                      {KeyMode::WholeNumber,
                       [this, r](int& key, int cursor) { return m_form.AcceptKey(r, key, cursor); },
                       [this, r](const QString& text) { m_form.SetText(r, text); }});
    }
    layout->addLayout(grid);

    auto* note = new QLabel(
        QStringLiteral("NOTE: Any Ratings left blank will automatically be assigned 1 point."),
        this);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Must come before the connects: it fills m_cmdOK and m_cmdCancel, which nothing else sets.
    AddOkCancel(this, buttons, m_cmdOK, m_cmdCancel, {}, QStringLiteral("cmdOK"));
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(m_cmdOK, &QPushButton::clicked, this, &frmCRating::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmCRating::reject);
    SetHelpTopic(this, kHelpTopic);
}

bool frmCRating::FormLoad() {
    {
        // The inner block ends the life of hourglass before exec(), which returns only when the
        // dialog closes.
        const WaitCursor hourglass;
        m_form.Load();
        Repaint();
        LayOutFilled(this);
        resize(sizeHint()
                   .expandedTo(TwipsSize(3795, 4995) - QSize(0, Twips(400)))
                   .expandedTo(QSize(TitleBarWidth(this), 0)));
        CenterForm(this);
    }
    return exec() == QDialog::Accepted;
}

void frmCRating::Repaint() {
    const bool edit = m_form.Enabled();
    for (int r = 1; r <= CRatingPointsForm::kRatings; ++r) {
        QLineEdit* box = m_txtCRPoints[static_cast<size_t>(r - 1)];
        ShowText(box, m_form.text(r));
        box->setEnabled(edit);
    }
    // For anybody but a manager only Cancel stays.
    for (QWidget* w : findChildren<QWidget*>())
        if (w != m_cmdCancel && !qobject_cast<QLineEdit*>(w))
            w->setEnabled(edit);
    // The loop above passes over the line edits, already set from edit, and over Cancel, which
    // must stay usable as the way out of a read-only window.
    m_cmdCancel->setEnabled(true);
}

// A rating outside 1 to kRatings leaves the focus where it is, which also keeps the array access
// in range.
void frmCRating::focusRating(int rating) {
    if (rating >= 1 && rating <= CRatingPointsForm::kRatings)
        m_txtCRPoints[static_cast<size_t>(rating - 1)]->setFocus(Qt::OtherFocusReason);
}

void frmCRating::cmdOK_Click() {
    if (m_form.Ok()) {
        accept();
        return;
    }
    focusRating(m_form.focus());
}

// The Cancel button, the Esc key and closing the window all arrive here, so m_form.QueryClose() is
// asked whichever way is taken. Leaving out QDialog::reject() is what keeps the window open.
void frmCRating::reject() {
    if (m_form.QueryClose()) {
        QDialog::reject();
        return;
    }
    focusRating(m_form.focus());
}
