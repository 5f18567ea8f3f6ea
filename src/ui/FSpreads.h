#pragma once

#include <QDialog>
#include <array>

#include "admin/SpreadsForm.h"

class CWeek;
class Pool;
class QLabel;
class QLineEdit;
class QPushButton;

// "Enter Spreads": a box per game for the points given to the home team, shown beside it the
// way the pick sheet will show it. OK saves every spread of the week at once.
class FSpreads : public QDialog {
    Q_OBJECT
  public:
    explicit FSpreads(Pool& pool, QWidget* parent = nullptr);

    // Shows the window modally for the week; true when spreads were saved.
    bool FormLoad(CWeek& week);
    const CSpreadsForm& form() const { return m_form; }

  public Q_SLOTS:
    void reject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct RowControls {
        QLabel* awayCity = nullptr;
        QLabel* awayName = nullptr;
        QLabel* at = nullptr;
        QLabel* homeCity = nullptr;
        QLabel* homeName = nullptr;
        QLineEdit* box = nullptr;  // txtSpread
        QLabel* spread = nullptr;  // how the pick sheet shows the spread
        QLabel* arrow = nullptr;
    };
    void DisplayGames();
    void ShowGameRow(int row, bool visible);
    void RepaintSpread(int row);
    void cmdOk_Click();

    CSpreadsForm m_form;
    std::array<RowControls, CSpreadsForm::kRows> m_rows{};
    QPushButton* m_cmdOk;
    QPushButton* m_cmdCancel;
};
