#pragma once

#include <QDialog>

class CLogin;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "GAV Login": the player, his password, OK, Cancel and New Player, over the login form state.
// Closing hides the window, so that the caller can read the result.
class FLogin : public QDialog {
    Q_OBJECT
  public:
    FLogin(CLogin& login, QWidget* parent = nullptr);

    // Fills the player list, preselects the last player and shows the window modally. True when
    // a player logged in or New Player was chosen (NewPlayer() tells which).
    bool FormLoad();
    bool NewPlayer() const;

  private:
    void LoadPlayerNames();
    void btnOk_Click();
    void btnNewPlayer_Click();

    CLogin& m_login;
    QComboBox* m_cboPlayerName = nullptr;
    QLineEdit* m_txtPassword = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QPushButton* m_btnNewPlayer = nullptr;
};
