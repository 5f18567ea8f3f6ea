/*
 * Edits one player's data over a form object that holds the fields and the rules. Each edit goes
 * to the form object at once, and Repaint copies its fields back into the widgets, so the two
 * agree whenever OK or Cancel is handled. The form object also says which controls are enabled,
 * which field gets the cursor and whether the window may close. After OK the window can stay open,
 * either to mend the input or to take another player.
 */
#include "FPlayer.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "Twips.h"
#include "UiHelpers.h"

using Field = CPlayerForm::Field;

// The form belongs to the caller here and must outlive the window; m_own stays empty.
FPlayer::FPlayer(CPlayerForm& form, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_form(&form) {
    build();
}

// The window makes and owns its form. m_form is taken from m_own, so m_own must stand first in the
// class: members are initialised in the order of their declaration, not in the order written here.
FPlayer::FPlayer(Pool& pool, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_own(std::make_unique<CPlayerForm>(pool)),
      m_form(m_own.get()) {
    build();
}

FPlayer::~FPlayer() = default;

// Shared by both constructors; m_form must be set before any control can be used, since the
// handlers write to it.
void FPlayer::build() {
    setObjectName(QStringLiteral("FPlayer"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(Twips(240), Twips(240), Twips(240), Twips(240));
    grid->setHorizontalSpacing(Twips(120));
    grid->setVerticalSpacing(Twips(90));

    struct Box {
        Field field;
        const char* name;
        const char* label;
        bool password;
    };
    // The order of this table gives both the grid rows and the tab order, so a new box is placed
    // by its position here.
    static const Box boxes[] = {
        {Field::FirstName, "txtFirstName", "First Name", false},
        {Field::LastName, "txtLastName", "Last Name", false},
        {Field::Password, "txtPassword", "Password", true},
        {Field::VerPwd, "txtVerPwd", "Verify Password", true},
        {Field::PhoneExt, "txtPhoneExt", "Phone/Ext.", false},
        {Field::Email, "txtEmail", "Email", false},
    };
    int row = 0;
    QWidget* previous = nullptr;
    for (const Box& b : boxes) {
        auto* label = new QLabel(QString::fromLatin1(b.label), this);
        // Cuts the "txt" prefix: "txtFirstName" gives "lblFirstName".
        label->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(b.name).mid(3));
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(b.name));
        box->setMaxLength(CPlayerForm::MaxLength(b.field));
        if (b.password)
            box->setEchoMode(QLineEdit::Password);
        box->setMinimumWidth(Twips(2400));
        label->setBuddy(box);
        SetAccessible(box, label->text());
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        m_boxes[b.field] = box;
        const Field field = b.field;
        // textEdited reports typing but not setText, so Repaint can fill the boxes without writing
        // back into the form.
        connect(box, &QLineEdit::textEdited, this,
                [this, field](const QString& text) { m_form->SetText(field, text); });
        // The email box is left out, so its text is not selected when it gets the cursor;
        // focusField makes the same exception.
        if (field != Field::Email)
            box->installEventFilter(this);
        if (previous)
            setTabOrder(previous, box);
        previous = box;
        ++row;
    }

    auto* checks = new QHBoxLayout;
    checks->setSpacing(Twips(360));
    m_chkManager = new QCheckBox(QStringLiteral("Pool Manager"), this);
    m_chkManager->setObjectName(QStringLiteral("chkManager"));
    m_chkQuickPick = new QCheckBox(QStringLiteral("Quik Pix"), this);
    m_chkQuickPick->setObjectName(QStringLiteral("chkQuickPick"));
    checks->addWidget(m_chkManager);
    checks->addWidget(m_chkQuickPick);
    checks->addStretch(1);
    grid->addLayout(checks, row++, 0, 1, 2);
    // clicked, unlike toggled, is not sent by setChecked, so Repaint does not set off these
    // handlers.
    connect(m_chkManager, &QCheckBox::clicked, this,
            [this](bool checked) { m_form->SetManager(checked); });
    connect(m_chkQuickPick, &QCheckBox::clicked, this,
            [this](bool checked) { m_form->SetQuikPick(checked); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Twips(120));
    buttons->addStretch(1);
    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* b : {m_cmdOK, m_cmdCancel}) {
        b->setMinimumWidth(Twips(1215));
        buttons->addWidget(b);
    }
    // The six boxes fill rows 0 to 5 and the checks row 6; this spacer takes row 7 and leaves row
    // 8 for the buttons.
    grid->addItem(new QSpacerItem(0, Twips(60)), row++, 0);
    grid->addLayout(buttons, row, 0, 1, 2);
    // After the loop, previous is the last box of the table, so the tab order goes on from there
    // to the checks and buttons.
    setTabOrder(previous, m_chkManager);
    setTabOrder(m_chkManager, m_chkQuickPick);
    setTabOrder(m_chkQuickPick, m_cmdOK);
    setTabOrder(m_cmdOK, m_cmdCancel);
    connect(m_cmdOK, &QPushButton::clicked, this, &FPlayer::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &FPlayer::reject);

    setMinimumSize(TwipsSize(4185, 3660));
    setFixedSize(sizeHint().expandedTo(minimumSize()));
}

// Display prepares the form's fields first, as everything after it reads them. The enabled states
// are set only here; Repaint leaves them alone.
bool FPlayer::FormLoad() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_form->Display();
    Repaint();
    const bool enabled = m_form->TextEnabled();
    for (auto& [field, box] : m_boxes)
        box->setEnabled(enabled);
    m_chkQuickPick->setEnabled(m_form->QuikPickEnabled());
    m_cmdOK->setEnabled(m_form->OkEnabled());
    m_chkManager->setEnabled(m_form->ManagerEnabled());
    CenterForm(this);
    QApplication::restoreOverrideCursor();
    // A disabled box cannot take the cursor, so with the text boxes off None is passed, and Cancel
    // gets it.
    focusField(enabled ? m_form->Focus() : Field::None);
    exec();
    return m_form->Saved();
}

// Overwrites every box, yet loses no typing, because each edit has already reached the form
// through SetText.
void FPlayer::Repaint() {
    const CPlayerForm::Fields& f = m_form->fields();
    setWindowTitle(m_form->Caption());
    m_boxes[Field::FirstName]->setText(f.FirstName);
    m_boxes[Field::LastName]->setText(f.LastName);
    m_boxes[Field::Password]->setText(f.Password);
    m_boxes[Field::VerPwd]->setText(f.VerPwd);
    m_boxes[Field::PhoneExt]->setText(f.PhoneExt);
    m_boxes[Field::Email]->setText(f.Email);
    m_chkManager->setChecked(f.Manager);
    m_chkQuickPick->setChecked(f.QuikPick);
}

void FPlayer::focusField(Field field) {
    if (field == Field::None) {
        m_cmdCancel->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The lookup would add a null entry for a field that has no box, so apart from None only
    // fields of the table in build() may be passed.
    QLineEdit* box = m_boxes[field];
    box->setFocus(Qt::OtherFocusReason);
    if (field != Field::Email)
        box->selectAll();
}

bool FPlayer::eventFilter(QObject* watched, QEvent* event) {
    // The whole text is selected when a name, password or phone box gets the cursor; after a
    // click the selection waits until the click has placed the cursor.
    if (event->type() == QEvent::FocusIn)
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, box, [box] {
                // Asked again when the timer fires, as the cursor may have moved on by then. The
                // box is also the timer's context, so the call is dropped if the box is destroyed
                // first.
                if (box->hasFocus())
                    box->selectAll();
            });
    // The event is only watched here and still goes to the box, which needs it to show its cursor.
    return QDialog::eventFilter(watched, event);
}

void FPlayer::cmdOK_Click() {
    // Refused, or stored with another player to add: the window stays open.
    if (m_form->Ok() && m_form->Saved()) {
        accept();
        return;
    }
    // Shows what the form holds now, be it the refused input or the fields for the next player,
    // and puts the cursor where the form wants it.
    Repaint();
    focusField(m_form->Focus());
}

void FPlayer::reject() {
    // Cancel, Escape and the title bar's close: unsaved changes are asked about first.
    if (!m_form->QueryClose()) {
        Repaint();
        focusField(m_form->Focus());
        return;
    }
    // Calls the base class, which really closes the window; accept() does not pass through here,
    // so a successful OK asks no question.
    QDialog::reject();
}
