#pragma once

#include <QDialog>

class Pool;
class QLineEdit;

// "Master Password": a manager types the new master password twice.
class FMasterPassword : public QDialog {
    Q_OBJECT
  public:
    FMasterPassword(Pool& pool, QWidget* parent = nullptr);

    // Shows the window modally; true when a new master password was stored.
    bool FormLoad();

  private:
    void cmdOK_Click();

    Pool& m_pool;
    QLineEdit* m_txtPassword = nullptr;
    QLineEdit* m_txtVerPwd = nullptr;
};
