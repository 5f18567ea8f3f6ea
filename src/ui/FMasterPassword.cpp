/*
 * Lets a manager set a new master password by typing it twice in a small modal window. The
 * constructor builds the window once, and FormLoad() shows it and turns the dialog result into
 * true or false. Checking and storing are left to MasterPassword::Change, which gets both texts
 * from cmdOK_Click(): a true result closes the window, a false one empties the boxes for another
 * try.
 */
#include "FMasterPassword.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Twips.h"
#include "UiHelpers.h"
#include "app/Login.h"

FMasterPassword::FMasterPassword(Pool& pool, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_pool(pool) {
    setObjectName(QStringLiteral("FMasterPassword"));
    setWindowTitle(QStringLiteral("Master Password"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(Twips(240), Twips(240), Twips(240), Twips(240));
    grid->setHorizontalSpacing(Twips(120));
    grid->setVerticalSpacing(Twips(90));
    auto* lblInfo = new QLabel(
        QStringLiteral("The master password lets every pool manager log in under his own name."),
        this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    grid->addWidget(lblInfo, 0, 0, 1, 2);
    const auto addBox = [&](int row, const QString& name, const QString& caption) {
        auto* label = new QLabel(caption, this);
        // The first three letters are dropped for the label's name, so txtPassword gives
        // lblPassword; a box name therefore needs a three-letter prefix.
        label->setObjectName(QStringLiteral("lbl") + name.mid(3));
        auto* box = new QLineEdit(this);
        box->setObjectName(name);
        box->setEchoMode(QLineEdit::Password);
        box->setMaxLength(CLogin::kPasswordLength);
        box->setMinimumWidth(Twips(2400));
        label->setBuddy(box);
        SetAccessible(box, caption);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        return box;
    };
    m_txtPassword = addBox(1, QStringLiteral("txtPassword"), QStringLiteral("New Master Password"));
    m_txtVerPwd = addBox(2, QStringLiteral("txtVerPwd"), QStringLiteral("Verify Password"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    auto* cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* b : {cmdOK, cmdCancel}) {
        b->setMinimumWidth(Twips(1215));
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 3, 0, 1, 2);
    connect(cmdOK, &QPushButton::clicked, this, &FMasterPassword::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The size is frozen last, when the layout holds all its rows; a widget added after this line
    // would not make the window larger.
    setFixedSize(sizeHint());
}

bool FMasterPassword::FormLoad() {
    CenterForm(this);
    m_txtPassword->setFocus(Qt::OtherFocusReason);
    return exec() == QDialog::Accepted;
}

void FMasterPassword::cmdOK_Click() {
    if (MasterPassword::Change(m_pool, m_txtPassword->text(), m_txtVerPwd->text())) {
        accept();
        return;
    }
    // The window stays open after a false result. The typed characters are masked and cannot be
    // checked by eye, so both texts have to be typed again.
    m_txtPassword->clear();
    m_txtVerPwd->clear();
    m_txtPassword->setFocus(Qt::OtherFocusReason);
}
