/*
 * Shows the week's counts and the players who are not playing, then lets the user lock the week or
 * leave. FormLoad has the form object read the week, copies its answers into the widgets once and
 * runs the window modally. The lock itself is done by the form object, and its state gives the
 * result, not the way the window was closed.
 */
#include "FLockWeek.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "DialogBits.h"
#include "TabList.h"
#include "Twips.h"
#include "UiHelpers.h"
#include "model/CWeek.h"

namespace {

// A caption shown beside its value ("Number of Quik Picks:"), as the value's name reads it.
QString Caption(const QString& shown) {
    QString caption = shown.trimmed();
    // Tested after the trim, so a colon followed by blanks is found too: "Players: " becomes
    // "Players". Only one colon is cut.
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption;
}
QLabel* NewLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}
}  // namespace

FLockWeek::FLockWeek(Pool& pool, QWidget* parent) : QDialog(parent, kDialogFlags), m_form(pool) {
    setObjectName(QStringLiteral("FLockWeek"));
    setWindowTitle(QStringLiteral("Lock Week"));
    setAutoFillBackground(true);
    // Works on a copy of the palette: the window colour is replaced by the button colour, and the
    // copy is then set on the dialog, whose children inherit it.
    QPalette grey = palette();
    grey.setColor(QPalette::Window, grey.color(QPalette::Button));
    setPalette(grey);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Twips(240), Twips(240), Twips(240), Twips(240));
    layout->setSpacing(Twips(120));

    auto* counts = new QGridLayout;
    counts->setHorizontalSpacing(Twips(120));
    m_lblPlayerCountText = NewLabel(this, "lblPlayerCountText");
    m_lblPlayerCountValue = NewLabel(this, "lblPlayerCountValue");
    m_lblQuikPikCount = NewLabel(this, "lblQuikPikCount");
    m_lblQPCount = NewLabel(this, "lblQPCount");
    counts->addWidget(m_lblPlayerCountText, 0, 0);
    counts->addWidget(m_lblPlayerCountValue, 0, 1);
    counts->addWidget(m_lblQuikPikCount, 1, 0);
    counts->addWidget(m_lblQPCount, 1, 1);
    // Column 2 is empty and takes the spare width, so the numbers stay close to their captions.
    counts->setColumnStretch(2, 1);
    layout->addLayout(counts);

    auto* frame = new QGroupBox(CLockWeek::FrameCaption(), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* inFrame = new QVBoxLayout(frame);
    inFrame->setSpacing(0);
    m_txtHead1 = new TabHeader(frame);
    m_txtHead1->setObjectName(QStringLiteral("txtHead1"));
    m_lstPlayerList = new TabList(frame);
    m_lstPlayerList->setObjectName(QStringLiteral("lstPlayerList"));
    m_lstPlayerList->setMinimumHeight(Twips(1200));
    SetAccessible(m_lstPlayerList, CLockWeek::FrameCaption());
    inFrame->addWidget(m_txtHead1);
    inFrame->addWidget(m_lstPlayerList, 1);
    layout->addWidget(frame, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cmdOk = new QPushButton(QStringLiteral("&Lock Week"), this);
    m_cmdOk->setObjectName(QStringLiteral("cmdOk"));
    // Without auto-default this button does not become the default when it gets the cursor. Enter
    // therefore presses Cancel, and locking takes a click, the space bar or Alt+L.
    m_cmdOk->setAutoDefault(false);
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->setDefault(true);
    for (QPushButton* b : {m_cmdOk, m_cmdCancel}) {
        b->setMinimumSize(TwipsSize(1215, 375));
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    connect(m_cmdOk, &QPushButton::clicked, this, &FLockWeek::cmdOk_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The least height is 3540 twips less 400, so about 3140; the width stays at 4455.
    setMinimumSize(TwipsSize(4455, 3540) - QSize(0, Twips(400)));
}

// When the form refuses the week, the window is never shown and the answer is false.
bool FLockWeek::FormLoad(CWeek& week) {
    {
        // Lives only in this block, so the wait cursor is gone before exec() hands the window to
        // the user.
        const WaitCursor hourglass;
        if (!m_form.Load(week))
            return false;
        FillWindow();
        LayOutFilled(this);
        CenterForm(this);
    }
    exec();
    return m_form.Locked();
}

// Needs a loaded form, since the rows, counts and button state are read from it.
void FLockWeek::FillWindow() {
    // The sample name sets the width of the name column: its count of spaces goes into the header
    // text, and the header then gives the list its tab stops. The header must therefore be filled
    // before SetListTabStops.
    const int spaces = SpacesForWidth(m_txtHead1, QStringLiteral("Bartholomew Q. Finch"));
    ShowHeader(m_txtHead1, CLockWeek::HeaderText(spaces));
    QStringList rows;
    rows.reserve(m_form.NotPlaying().size());
    for (const CLockWeek::NonPlayer& p : m_form.NotPlaying())
        rows << CLockWeek::ListLine(p);
    m_lstPlayerList->setRows(rows);
    SetListTabStops(m_lstPlayerList, m_txtHead1);
    m_lblPlayerCountText->setText(m_form.PlayerCountCaption());
    // The caption label keeps its colon, while the value is named by the same text without it.
    ShowValue(m_lblPlayerCountValue, Caption(m_form.PlayerCountCaption()),
              QString::number(m_form.PlayerCount()));
    m_lblQuikPikCount->setText(CLockWeek::QuikPickCaption());
    ShowValue(m_lblQPCount, Caption(CLockWeek::QuikPickCaption()),
              QString::number(m_form.QuikPickCount()));
    m_cmdOk->setEnabled(m_form.LockEnabled());
}

// When the lock is refused the window stays open, and the user can try again or cancel.
void FLockWeek::cmdOk_Click() {
    if (m_form.Lock())
        accept();
}
