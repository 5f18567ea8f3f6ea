/*
 * Asks for a player and a password and passes both to the login object, which alone decides.
 * FormLoad fills the player list, fixes the window's size and runs it modally; the buttons then
 * either close it or put the cursor where the input has to be mended. The results are read from
 * the login object afterwards, so OK and New Player can both close the window with accept().
 */
#include "FLogin.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "DialogBits.h"
#include "Images.h"
#include "ShellEntries.h"
#include "Twips.h"
#include "UiHelpers.h"
#include "app/Login.h"

// Only a reference to the login object is kept, so it must outlive the window.
FLogin::FLogin(CLogin& login, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_login(login) {
    setObjectName(QStringLiteral("FLogin"));
    setWindowTitle(QStringLiteral("GAV Login"));
    GreyBackground(this);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(Twips(180), Twips(180), Twips(180), Twips(180));
    grid->setHorizontalSpacing(Twips(120));
    grid->setVerticalSpacing(Twips(120));

    auto* imgKey = new QLabel(this);
    imgKey->setObjectName(QStringLiteral("imgKey"));
    // Sized before the picture is fetched, because the picture is asked for in the label's size
    // and the screen's pixel ratio.
    imgKey->setFixedSize(TwipsSize(480, 480));
    imgKey->setPixmap(Images::Picture(Images::Pic::Key, imgKey->size(), devicePixelRatioF()));
    SetAccessible(imgKey, Images::Describe(Images::Pic::Key));
    grid->addWidget(imgKey, 0, 0, 2, 1, Qt::AlignTop);

    auto* label1 = new QLabel(QStringLiteral("Player"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    grid->addWidget(label1, 0, 1);
    m_cboPlayerName = new QComboBox(this);
    m_cboPlayerName->setObjectName(QStringLiteral("cboPlayerName"));
    m_cboPlayerName->setEditable(false);
    m_cboPlayerName->setMinimumWidth(Twips(2400));
    // The box grows with its longest name, so the window's final size is known only after the
    // names are loaded; FormLoad therefore fixes it, not the constructor.
    m_cboPlayerName->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    label1->setBuddy(m_cboPlayerName);
    SetAccessible(m_cboPlayerName, label1->text());
    grid->addWidget(m_cboPlayerName, 0, 2);

    auto* label2 = new QLabel(QStringLiteral("Password"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    grid->addWidget(label2, 1, 1);
    m_txtPassword = new QLineEdit(this);
    m_txtPassword->setObjectName(QStringLiteral("txtPassword"));
    m_txtPassword->setEchoMode(QLineEdit::Password);
    m_txtPassword->setMaxLength(CLogin::kPasswordLength);
    label2->setBuddy(m_txtPassword);
    SetAccessible(m_txtPassword, label2->text());
    grid->addWidget(m_txtPassword, 1, 2);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(Twips(90));
    m_btnOk = new QPushButton(QStringLiteral("OK"), this);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnOk->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnNewPlayer = new QPushButton(QStringLiteral("&New Player"), this);
    m_btnNewPlayer->setObjectName(QStringLiteral("btnNewPlayer"));
    SetAccessible(m_btnNewPlayer, QStringLiteral("New Player"));
    for (QPushButton* b : {m_btnOk, m_btnCancel, m_btnNewPlayer}) {
        b->setMinimumWidth(Twips(1215));
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    // The buttons span three rows. The third is otherwise empty and takes the spare height, so the
    // player and password rows stay together at the top.
    grid->addLayout(buttons, 0, 3, 3, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(2, 1);

    connect(m_btnOk, &QPushButton::clicked, this, &FLogin::btnOk_Click);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnNewPlayer, &QPushButton::clicked, this, &FLogin::btnNewPlayer_Click);
    SetHelpTopic(this, CLogin::kHelpContextId);
}

bool FLogin::FormLoad() {
    // Must be restored before exec(), which returns only when the window closes; otherwise the
    // user would log in under a wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    LoadPlayerNames();
    setMinimumSize(TwipsSize(5100, 1860));
    // Takes the larger value in each direction: a layout wider than 5100 twips but lower than 1860
    // keeps its own width and gets the minimum height.
    setFixedSize(sizeHint().expandedTo(minimumSize()));
    CenterForm(this);
    QApplication::restoreOverrideCursor();
    exec();
    return m_login.LoggedIn();
}

bool FLogin::NewPlayer() const {
    return m_login.NewPlayer();
}

// Each entry shows the name and carries the player's id as its data, which btnOk_Click reads back.
void FLogin::LoadPlayerNames() {
    m_cboPlayerName->clear();
    for (const ComboEntry& e : m_login.PlayerNames())
        m_cboPlayerName->addItem(e.text, e.itemData);
    // The box selects the first name by itself when it is filled. Clearing that leaves the choice
    // to ComboSelect, so the first player in the list is not offered by accident.
    m_cboPlayerName->setCurrentIndex(-1);
    ComboSelect(m_cboPlayerName, m_login.SelectedPlayerId());
    // With a player chosen the cursor starts in the password box.
    if (m_cboPlayerName->currentIndex() >= 0) {
        // Tab goes round from the password through the buttons and reaches the player box last, as
        // it is already filled in.
        setTabOrder(m_txtPassword, m_btnOk);
        setTabOrder(m_btnOk, m_btnCancel);
        setTabOrder(m_btnCancel, m_btnNewPlayer);
        setTabOrder(m_btnNewPlayer, m_cboPlayerName);
        m_txtPassword->setFocus(Qt::OtherFocusReason);
    } else {
        // With nobody chosen, the order starts at the player box, followed by the password.
        setTabOrder(m_cboPlayerName, m_txtPassword);
        setTabOrder(m_txtPassword, m_btnOk);
        setTabOrder(m_btnOk, m_btnCancel);
        setTabOrder(m_btnCancel, m_btnNewPlayer);
        m_cboPlayerName->setFocus(Qt::OtherFocusReason);
    }
}

void FLogin::btnOk_Click() {
    const int index = m_cboPlayerName->currentIndex();
    // An index of -1 means that no player is chosen and is passed on as id 0.
    const qint32 id = index >= 0 ? m_cboPlayerName->itemData(index).toInt() : 0;
    const Outcome login = m_login.Ok(id, m_txtPassword->text());
    if (login) {
        accept();
    } else if (login.refusal() == Outcome::Refusal::Input) {
        m_cboPlayerName->setFocus(Qt::OtherFocusReason);  // no player selected
    } else {
        // After any other refusal the chosen player stays, and only the password has to be typed
        // again.
        m_txtPassword->clear();
        m_txtPassword->setFocus(Qt::OtherFocusReason);
    }
}

void FLogin::btnNewPlayer_Click() {
    // Noted before the window closes, because the caller asks NewPlayer() once FormLoad has
    // returned.
    m_login.ChooseNewPlayer();
    accept();
}
