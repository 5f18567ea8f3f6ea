/*
 * Builds the rules dialog in code and keeps it in step with m_form, which holds the values and
 * decides what is enabled. Typed text and clicks go to the form as they happen, while eventFilter
 * tells it when a box has been left. Repaint then copies the form's whole state back to the
 * widgets. The constructor fills in no values, so FormLoad has to load and paint them before the
 * window is shown. OK and Cancel both ask the form first; if it refuses, the window stays open and
 * leads the user to what is missing.
 */
#include "FRules.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include "DialogBits.h"
#include "NumberBox.h"
#include "ShellEntries.h"
#include "Twips.h"
#include "UiHelpers.h"
#include "frmCRating.h"

namespace {

using Box = CRulesForm::Box;
using Check = CRulesForm::Check;
using CheckState = CRulesForm::CheckState;

// Unchecked leaves the switch and shares the last return, so a result is returned on every path.
Qt::CheckState QtState(CheckState s) {
    switch (s) {
        case CheckState::Checked:
            return Qt::Checked;
        case CheckState::Grayed:
            return Qt::PartiallyChecked;
        case CheckState::Unchecked:
            break;
    }
    return Qt::Unchecked;
}

// The parent owns the new group box, so callers keep a plain pointer and delete nothing.
QGroupBox* Frame(QWidget* parent, const QString& name, const QString& title) {
    auto* f = new QGroupBox(title, parent);
    f->setObjectName(name);
    return f;
}

}  // namespace

// m_pool is a reference that openRatingPoints uses later, so the pool must outlive the window.
FRules::FRules(Pool& pool, QWidget* parent)
    : QDialog(parent, kDialogFlags), m_form(pool), m_pool(pool) {
    setObjectName(QStringLiteral("FRules"));
    setWindowTitle(QStringLiteral("GAV Rules"));
    setAutoFillBackground(true);
    // palette() gives a copy. The window colour is changed in that copy and has no effect until
    // setPalette hands it back.
    QPalette grey = palette();
    grey.setColor(QPalette::Window, grey.color(QPalette::Button));
    setPalette(grey);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Twips(120), Twips(120), Twips(120), Twips(120));
    layout->setSpacing(Twips(120));
    auto* frames = new QHBoxLayout;
    frames->setSpacing(Twips(120));
    layout->addLayout(frames);

    // "Pool ": the contribution, the display and the weekly ranking.
    QGroupBox* pool_ = Frame(this, QStringLiteral("fraPool"), QStringLiteral("Pool "));
    auto* poolLayout = new QVBoxLayout(pool_);
    frames->addWidget(pool_, 1);

    QGroupBox* contribution =
        Frame(pool_, QStringLiteral("fraContribution"), QStringLiteral("Contribution"));
    auto* money = new QGridLayout(contribution);
    money->setHorizontalSpacing(Twips(90));
    // Lays one line into five columns: label, amount, "=", percentage, "%". An index below 0 means
    // a line without a percentage; the Total line uses this, and the percent box it passes is then
    // ignored.
    auto moneyRow = [&](int line, Box amount, const QString& name, const QString& label,
                        Box percent, int index) {
        QLineEdit* a = newBox(amount, name, label);
        auto* l = new QLabel(label, contribution);
        l->setBuddy(a);
        money->addWidget(l, line, 0);
        money->addWidget(a, line, 1);
        if (index < 0)
            return;
        QLineEdit* p = newBox(percent, QStringLiteral("txtPercentage_%1").arg(index),
                              label + QStringLiteral(" percent"));
        money->addWidget(new QLabel(QStringLiteral("="), contribution), line, 2, Qt::AlignCenter);
        money->addWidget(p, line, 3);
        money->addWidget(new QLabel(QStringLiteral("%"), contribution), line, 4);
    };
    moneyRow(0, Box::TotalPoints, QStringLiteral("txtTotalPoints"), QStringLiteral("Total"),
             Box::TotalPoints, -1);
    moneyRow(1, Box::PPW, QStringLiteral("txtPPW"), QStringLiteral("Weekly"), Box::Percentage0, 0);
    moneyRow(2, Box::PPY, QStringLiteral("txtPPY"), QStringLiteral("Yearly"), Box::Percentage1, 1);
    // The empty sixth column takes the spare width, which keeps the amounts and percentages close
    // together at the left.
    money->setColumnStretch(5, 1);
    poolLayout->addWidget(contribution);

    QGroupBox* display = Frame(pool_, QStringLiteral("fraDisplay"), QStringLiteral("Display"));
    auto* displayLayout = new QVBoxLayout(display);
    displayLayout->addWidget(newCheck(Check::DisplayPercentages,
                                      QStringLiteral("chkDisplayPercentages"),
                                      QStringLiteral("Display teams picked percentages")));
    displayLayout->addWidget(
        newCheck(Check::ViewPicks, QStringLiteral("chkViewPicks3d"),
                 QStringLiteral("View other player's picks while week is open")));
    displayLayout->addWidget(
        newCheck(Check::Spread, QStringLiteral("chkSpread"), QStringLiteral("Use spreads")));
    poolLayout->addWidget(display);

    QGroupBox* weekly =
        Frame(pool_, QStringLiteral("fraWeeklyRanking"), QStringLiteral("Weekly Ranking"));
    auto* weeklyLayout = new QGridLayout(weekly);
    weeklyLayout->setVerticalSpacing(Twips(30));
    weeklyLayout->addWidget(
        newCheck(Check::PointsOver, QStringLiteral("chkPointsOver3d"),
                 QStringLiteral("Total points tiebreaker can be over actual score")),
        0, 0, 1, 3);
    weeklyLayout->addWidget(newCheck(Check::Monday, QStringLiteral("chkMonday3d"),
                                     QStringLiteral("Use Monday night game only as tie breaker")),
                            1, 0, 1, 3);
    weeklyLayout->addWidget(
        newCheck(Check::CRating, QStringLiteral("chkCRating"), QStringLiteral("Confidence rating")),
        2, 0, 1, 2);
    m_cmdCRatingPoints = new QPushButton(QStringLiteral("&Points"), weekly);
    m_cmdCRatingPoints->setObjectName(QStringLiteral("cmdCRatingPoints"));
    // Push buttons in a dialog are auto-default, which lets Enter press them; this one is taken
    // out of that.
    m_cmdCRatingPoints->setAutoDefault(false);
    // Stays disabled until Repaint has asked the form through PointsEnabled.
    m_cmdCRatingPoints->setEnabled(false);
    weeklyLayout->addWidget(m_cmdCRatingPoints, 2, 2, Qt::AlignRight);
    weeklyLayout->addWidget(newCheck(Check::GamesCorrectTB0, QStringLiteral("chkGamesCorrectTB_0"),
                                     QStringLiteral("Use # of games correct as a tiebreaker.")),
                            3, 0, 1, 3);
    // Starts in column 1 instead of 0, so the 240 twips kept for column 0 below indent it under
    // the check box it refines.
    weeklyLayout->addWidget(newCheck(Check::GamesCorrectTB1, QStringLiteral("chkGamesCorrectTB_1"),
                                     QStringLiteral("Use before total points tiebreaker")),
                            4, 1, 1, 2);
    weeklyLayout->setColumnMinimumWidth(0, Twips(240));
    weeklyLayout->setColumnStretch(1, 1);
    poolLayout->addWidget(weekly);
    poolLayout->addStretch(1);

    // "Yearly Ranking": the order of the criteria, the limits and the pay-out.
    QGroupBox* yearly =
        Frame(this, QStringLiteral("fraYearlyRanking"), QStringLiteral("Yearly Ranking"));
    auto* yearlyLayout = new QVBoxLayout(yearly);
    frames->addWidget(yearly, 1);

    QGroupBox* rankBy = Frame(yearly, QStringLiteral("fraRankBy"), QStringLiteral("Rank By"));
    auto* rankLayout = new QGridLayout(rankBy);
    rankLayout->setVerticalSpacing(Twips(45));
    // Puts a box and its label on one grid line; boxFirst decides which of the two stands at the
    // left. The spoken name is trimmed, so " % - 1st Place" is read without the space that sets it
    // off on the screen.
    auto labelled = [&](QGridLayout* g, int line, Box b, const QString& name, const QString& label,
                        bool boxFirst) {
        QLineEdit* e = newBox(b, name, label.trimmed());
        auto* l = new QLabel(label, g->parentWidget());
        l->setBuddy(e);
        g->addWidget(e, line, boxFirst ? 0 : 1);
        g->addWidget(l, line, boxFirst ? 1 : 0);
    };
    labelled(rankLayout, 0, Box::RankBy1, QStringLiteral("txtRankYearlyTB_1"),
             QStringLiteral("Total correct"), true);
    labelled(rankLayout, 1, Box::RankBy2, QStringLiteral("txtRankYearlyTB_2"),
             QStringLiteral("Percentage correct"), true);
    labelled(rankLayout, 2, Box::RankBy3, QStringLiteral("txtRankYearlyTB_3"),
             QStringLiteral("Confidence rating points"), true);
    labelled(rankLayout, 3, Box::RankBy4, QStringLiteral("txtRankYearlyTB_4"),
             QStringLiteral("Monday night difference - lowest sum"), true);
    labelled(rankLayout, 4, Box::MinWeeksRequired, QStringLiteral("txtMinWeeksRequired"),
             QStringLiteral("Minimum weeks required"), true);
    QCheckBox* preseason = newCheck(Check::Preseason, QStringLiteral("chkPreseason"),
                                    QStringLiteral("Include preseason in yearly pool"));
    rankLayout->addWidget(preseason, 5, 0, 1, 2);
    rankLayout->setColumnStretch(1, 1);
    yearlyLayout->addWidget(rankBy);

    QGroupBox* pot =
        Frame(yearly, QStringLiteral("fraPotDistribution"), QStringLiteral("Pot Distribution"));
    auto* potLayout = new QGridLayout(pot);
    potLayout->setVerticalSpacing(Twips(45));
    labelled(potLayout, 0, Box::PotDist1st, QStringLiteral("txtPotDistribution_0"),
             QStringLiteral(" % - 1st Place"), true);
    labelled(potLayout, 1, Box::PotDist2nd, QStringLiteral("txtPotDistribution_1"),
             QStringLiteral(" % - 2nd Place"), true);
    labelled(potLayout, 2, Box::PotDist3rd, QStringLiteral("txtPotDistribution_2"),
             QStringLiteral(" % - 3rd Place"), true);
    potLayout->setColumnStretch(1, 1);
    yearlyLayout->addWidget(pot);
    yearlyLayout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // m_cmdOk and m_cmdCancel have no initial value in the class, so this call must come before
    // the connects that use them.
    AddOkCancel(this, buttons, m_cmdOk, m_cmdCancel);
    layout->addLayout(buttons);

    connect(m_cmdOk, &QPushButton::clicked, this, &FRules::cmdOk_Click);
    // Cancel goes to the overridden reject, which a QDialog also calls for Escape, so both ways
    // out ask the form first.
    connect(m_cmdCancel, &QPushButton::clicked, this, &FRules::reject);
    connect(m_cmdCRatingPoints, &QPushButton::clicked, this, &FRules::cmdCRatingPoints_Click);
    SetHelpTopic(this, kHelpTopic);
}

// Creates the box for b and registers it in m_boxes. Repaint uses every entry without a null
// check, so the constructor must call this once for each Box value. The dialog is the first
// parent; the layout that takes the box moves it into its frame.
QLineEdit* FRules::newBox(Box b, const QString& name, const QString& label) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMaxLength(CRulesForm::MaxLength(b));
    const int digits = CRulesForm::MaxLength(b);
    // The width is the larger of a fixed size and the room the digits need. A limit of 3 starts
    // from 420 twips and a limit of 7 from 900; with a wide font the width of that many zeros plus
    // 150 twips wins.
    e->setFixedWidth(
        qMax(Twips(digits >= 7 ? 900 : 420),
             e->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) + Twips(150)));
    e->setAlignment(Qt::AlignRight);
    SetAccessible(e, label);
    // Lets eventFilter see the box lose the focus.
    e->installEventFilter(this);
    m_boxes[static_cast<size_t>(b)] = e;
    // The callbacks run long after this method has returned, so they capture b by value.
    WireNumberBox(e, {CRulesForm::KeyModeOf(b),
                      [this, b](int& key, int cursor) { return m_form.AcceptKey(b, key, cursor); },
                      [this, b](const QString& text) { m_form.SetText(b, text); }});
    return e;
}

// Qt moves the box to its next state on a click, but the form decides the real one: the handler
// reports the click and Repaint overwrites what Qt has set. Like newBox, this must run once for
// each Check value.
QCheckBox* FRules::newCheck(Check c, const QString& name, const QString& text) {
    auto* box = new QCheckBox(text, this);
    box->setObjectName(name);
    box->setTristate(true);
    m_checks[static_cast<size_t>(c)] = box;
    connect(box, &QCheckBox::clicked, this, [this, c] {
        m_form.Click(c);
        Repaint();
    });
    // This is the one check box whose loss of focus matters to the form; eventFilter looks for it
    // by pointer.
    if (c == Check::Preseason)
        box->installEventFilter(this);
    return box;
}

bool FRules::FormLoad() {
    {
        // The inner block ends the wait cursor before exec starts; otherwise it would last as long
        // as the window is open. Loading comes before Repaint, and the layout is done last because
        // it works on the filled widgets.
        const WaitCursor hourglass;
        m_form.Load();
        Repaint();
        LayOutFilled(this);
        CenterForm(this);
    }
    return exec() == QDialog::Accepted;
}

void FRules::Repaint() {
    // Disabling the widget that has the focus makes it lose it. The flag stops eventFilter from
    // taking that for the user leaving a box, which would call the form and Repaint again from
    // within this one.
    m_repainting = true;
    // A player reads the rules: everything but Cancel is disabled for him.
    const bool edit = m_form.OkEnabled();
    for (int i = 0; i < CRulesForm::kBoxCount; ++i) {
        const auto b = static_cast<Box>(i);
        ShowText(box(b), m_form.text(b));
        box(b)->setEnabled(edit && m_form.enabled(b));
    }
    for (int i = 0; i < CRulesForm::kCheckCount; ++i) {
        const auto c = static_cast<Check>(i);
        // setCheckState emits change signals; they are held back here because the change comes
        // from the form and not from the user.
        const QSignalBlocker block(check(c));
        check(c)->setCheckState(QtState(m_form.state(c)));
        check(c)->setEnabled(edit && m_form.enabled(c));
    }
    m_cmdCRatingPoints->setEnabled(edit && m_form.PointsEnabled());
    m_cmdOk->setEnabled(edit);
    m_repainting = false;
}

// The focus is set from the event loop, after the current event is done, since a focus change
// still in progress would override it. A disabled box is skipped. With e as the context object,
// the call is dropped if the box is gone by then.
void FRules::focusBox(Box b) {
    QLineEdit* e = box(b);
    if (e->isEnabled())
        QTimer::singleShot(0, e, [e] { e->setFocus(Qt::OtherFocusReason); });
}

// Leaves b untouched when it returns false, so callers must test the result before they read b.
bool FRules::focusedBox(Box& b) const {
    const QWidget* focus = QApplication::focusWidget();
    for (int i = 0; i < CRulesForm::kBoxCount; ++i) {
        if (m_boxes[static_cast<size_t>(i)] == focus) {
            b = static_cast<Box>(i);
            return true;
        }
    }
    return false;
}

// Runs before the watched widget handles the event and passes it on at the end, so the box still
// does its own focus work.
bool FRules::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !m_repainting) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a context menu does not count as leaving the box,
        // because the cursor comes back to it.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == check(Check::Preseason)) {
                m_form.PreseasonLostFocus();
                Repaint();
            } else {
                for (int i = 0; i < CRulesForm::kBoxCount; ++i) {
                    if (watched != m_boxes[static_cast<size_t>(i)])
                        continue;
                    const auto b = static_cast<Box>(i);
                    m_form.LostFocus(b);
                    Repaint();
                    // An emptied total takes the cursor back.
                    if (b == Box::TotalPoints && m_form.text(b).isEmpty())
                        focusBox(Box::TotalPoints);
                    break;
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FRules::cmdOk_Click() {
    // Enter with the cursor still in a box: its handler runs first, as if it had been left.
    Box b;
    if (focusedBox(b)) {
        m_form.LostFocus(b);
        Repaint();
    }
    if (m_form.Ok()) {
        accept();
        return;
    }
    Repaint();
    // If the points window is cancelled, Ok is not asked a second time and the rules stay open.
    if (m_form.NeedsRatingPoints()) {
        // Confidence ratings without their points: the points first, then the rules once more.
        if (openRatingPoints() && m_form.Ok()) {
            accept();
            return;
        }
        Repaint();
        return;
    }
    focusBox(m_form.focus());
}

// The points window lives on the stack: FormLoad is modal and returns before it is destroyed.
bool FRules::openRatingPoints() {
    frmCRating points(m_pool, this);
    return points.FormLoad();
}

void FRules::cmdCRatingPoints_Click() {
    openRatingPoints();
}

// When the form refuses, the window stays open. That holds after the points window too, whatever
// its result: the user has to close the rules again.
void FRules::reject() {
    if (m_form.QueryClose()) {
        QDialog::reject();
        return;
    }
    Repaint();
    if (m_form.NeedsRatingPoints()) {
        openRatingPoints();
        return;
    }
    focusBox(m_form.focus());
}
