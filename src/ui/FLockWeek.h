#pragma once

#include <QDialog>

#include "admin/LockWeek.h"

class CWeek;
class Pool;
class QLabel;
class QPushButton;
class TabHeader;
class TabList;

// "Lock Week": how many sheets and quick picks the week has and who is not playing; "&Lock
// Week" locks the week.
class FLockWeek : public QDialog {
    Q_OBJECT
  public:
    explicit FLockWeek(Pool& pool, QWidget* parent = nullptr);

    // Shows the window modally for the week; true when the week was locked.
    bool FormLoad(CWeek& week);
    const CLockWeek& form() const { return m_form; }

  private:
    void FillWindow();
    void cmdOk_Click();

    CLockWeek m_form;
    QLabel* m_lblPlayerCountText;
    QLabel* m_lblPlayerCountValue;
    QLabel* m_lblQuikPikCount;
    QLabel* m_lblQPCount;
    TabHeader* m_txtHead1;
    TabList* m_lstPlayerList;
    QPushButton* m_cmdOk;
    QPushButton* m_cmdCancel;
};
