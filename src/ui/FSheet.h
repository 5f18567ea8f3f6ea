#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <array>
#include <memory>

#include "admin/SheetForm.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class Pool;

// One team's frame of a game row: the helmet with city, name, record and percentage beside it.
// A click anywhere in it (the labels pass their clicks on) picks; the single border shows the
// picked team. Checkable, so that it tells assistive tools whether the team is picked; its
// checked state follows the form, never its own toggling.
class PickFrame : public QAbstractButton {
    Q_OBJECT
  public:
    PickFrame(CSheetForm::Side side, int row, QWidget* parent = nullptr);
    QLabel* Helmet() const { return m_helmet; }
    QLabel* City() const { return m_city; }
    QLabel* Name() const { return m_name; }
    QLabel* Record() const { return m_record; }
    QLabel* Percent() const { return m_percent; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

  private:
    QLabel* m_helmet;
    QLabel *m_city, *m_name, *m_record, *m_percent;
};

// The pick sheet: the main window. It shows what its CSheetForm holds, forwards every click,
// key and focus change to it and repaints; the commands that open other windows go through
// WindowEntries.h. Closing it ends the program.
class FSheet : public QDialog {
    Q_OBJECT
  public:
    explicit FSheet(Pool& pool, QWidget* parent = nullptr);
    ~FSheet() override;

    // Fills the window for week weekId and player playerId and shows it (not modally).
    void Load(qint16 weekId, qint32 playerId);
    // Load, then modally until the window closes.
    int FormLoad(qint16 weekId, qint32 playerId);

    CSheetForm& form() { return *m_form; }
    // Puts every control in line with the form state.
    void Repaint();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

  private:
    struct RowWidgets {
        PickFrame* away = nullptr;
        PickFrame* home = nullptr;
        QLabel* spread = nullptr;
        QLabel* arrow = nullptr;
        QLabel* kickoff = nullptr;
        QLineEdit* rating = nullptr;
        QLabel* correct = nullptr;
        qint16 awayTeam = -1, homeTeam = -1;
        int arrowShown = -1;
    };

    // The sheet inside the scroll area, with m_gameRows rows (the scroll area made first).
    void BuildWidgets();
    // After a new season of another shape: the sheet built again with the pool's rows.
    void FitRowsToPool();
    // The window's size: the whole sheet, or as much as the screen holds with scroll bars.
    void FitToScreen();
    void BuildMenus();
    QWidget* BuildRow(int row);
    QWidget* BuildBottomBand();
    void RepaintCombo(QComboBox* combo, const ComboEntries& entries, qint32 selected);
    void RunSave();
    void Command(const std::function<void()>& run);  // runs one command, then repaints
    int RatingRow(QObject* box) const;

    void OnFileMenu();
    void OnManagerMenu();
    void OnNewSeason();  // Manager > New Season...
    void OnLock();
    void OnCorrect();
    void OnSpreads();
    void OnRules();
    void OnPrint();
    void OnBackup();
    void ShowPlayer();  // Manager > Player > Modify, View > Player

    Pool& m_pool;
    std::unique_ptr<CSheetForm> m_form;
    int m_gameRows;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;  // the sheet inside the scroll area  // the pool's game rows: the
                                   // rows the window has
    std::array<RowWidgets, kMaxGameRows> m_rows{};
    QWidget* m_rowBoxes[kMaxGameRows] = {};
    QLabel* m_ratingHeader[2] = {};
    QLabel* m_spreadHeader[2] = {};
    QComboBox* m_cboPlayer = nullptr;
    QComboBox* m_cboWeek = nullptr;
    QLabel* m_imgPlayerStatus = nullptr;
    QLabel* m_imgWeekStatus = nullptr;
    QCheckBox* m_chkTouchedBase = nullptr;
    QPushButton* m_cmdSave = nullptr;
    QLabel* m_imgTotalCorrect = nullptr;
    QLabel* m_lblNumberCorrect = nullptr;
    QLabel* m_lblPoints[2] = {};
    QLabel* m_lblSheetCount = nullptr;
    QLabel* m_lblPot = nullptr;
    QLineEdit* m_txtTieBreaker = nullptr;

    QMenu* m_mnuManager = nullptr;
    QAction *m_mnuSave = nullptr, *m_mnuBackup = nullptr, *m_mnuRestore = nullptr;
    QAction *m_mnuLockWeek = nullptr, *m_mnuCorrectWeek = nullptr, *m_mnuUnlock = nullptr,
            *m_mnuSpreads = nullptr, *m_mnuDelete = nullptr;
    QAction *m_mnuYearWinner = nullptr, *m_mnuErase = nullptr, *m_mnuQuickPix = nullptr;
    qint16 m_statusShown = -1;
    int m_playerStatusShown = -1;
    bool m_closing = false;
};
