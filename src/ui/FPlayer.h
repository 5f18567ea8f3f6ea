#pragma once

#include <QDialog>
#include <map>
#include <memory>

#include "app/PlayerForm.h"

class Pool;
class QCheckBox;
class QLineEdit;
class QPushButton;

// "New Player" / "Player Information": a player's names, password, phone, e-mail, Pool Manager
// and Quik Pix, over the player form state. Closing hides the window, so that the caller can read
// the results; unsaved changes are asked about first.
class FPlayer : public QDialog {
    Q_OBJECT
  public:
    // Over a form state the caller owns (start-up's registrations).
    FPlayer(CPlayerForm& form, QWidget* parent = nullptr);
    // With its own form state (the pick sheet's player commands).
    FPlayer(Pool& pool, QWidget* parent = nullptr);
    ~FPlayer() override;

    CPlayerForm& form() { return *m_form; }

    // Displays the form's player and shows the window modally. True when it was closed with OK
    // after a successful save.
    bool FormLoad();

    void reject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build();
    void Repaint();
    void focusField(CPlayerForm::Field field);
    void cmdOK_Click();

    std::unique_ptr<CPlayerForm> m_own;
    CPlayerForm* m_form = nullptr;
    std::map<CPlayerForm::Field, QLineEdit*> m_boxes;
    QCheckBox* m_chkManager = nullptr;
    QCheckBox* m_chkQuickPick = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCancel = nullptr;
};
