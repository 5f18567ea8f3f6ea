#pragma once

#include <QDialog>
#include <array>

#include "admin/CorrectionForm.h"

class CWeek;
class Pool;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TeamFrame;

// "Correction Sheet": the week's results, a row per game with both teams, the spread, the
// winner's frame or "Tie" and the scores, and the Monday night total. OK corrects the week.
// Read-only unless a manager opens a Locked, Correcting or Finished week.
class FCorrect : public QDialog {
    Q_OBJECT
  public:
    explicit FCorrect(Pool& pool, QWidget* parent = nullptr);

    // Shows the window modally for the week; true when the week was corrected.
    bool FormLoad(CWeek& week);
    // The correction finished the season's last week.
    bool YearOver() const { return m_form.YearOver(); }
    const CCorrectionForm& form() const { return m_form; }

  public Q_SLOTS:
    void reject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    using Side = CCorrectionForm::Side;
    struct SideControls {
        TeamFrame* frame = nullptr;  // imgAwayFrame / imgHomeFrame
        QLabel* helmet = nullptr;    // imgAwayTeam / imgHomeTeam
        QLabel* city = nullptr;
        QLabel* name = nullptr;
        QLineEdit* score = nullptr;
    };
    struct RowControls {
        SideControls away, home;
        QWidget* middle = nullptr;
        QCheckBox* tie = nullptr;
        QLabel* spread = nullptr;
        QLabel* arrow = nullptr;
    };

    void buildRow(int row);
    void FillWindow();
    void DisplayGames();
    void ShowGameRow(int row, bool visible);
    void EnableEditing();
    void RepaintRow(int row);
    void RepaintTotal();
    int focusedScoreRow() const;
    void cmdOK_Click();
    // The cursor to the box the form names after a refused correction.
    void focusRefused();

    CCorrectionForm m_form;
    std::array<RowControls, CCorrectionForm::kRows> m_rows{};
    QLineEdit* m_txtTieBreakerPoints;
    QPushButton* m_cmdOK;
    QPushButton* m_cmdCancel;
    bool m_busy = false;  // a correction is running: focus changes are not edits
};
