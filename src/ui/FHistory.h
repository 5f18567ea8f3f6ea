#pragma once

#include <QDialog>
#include <memory>

class CDatabase;
class CHistoryForm;
class QComboBox;
class QLabel;
class QTreeWidget;

// The past seasons window: the kept seasons in a list, and for the chosen one its yearly
// winners with their prizes and every player's final yearly rank, read from its kept copy.
// Opened from the pick sheet (View > History); OK closes it.
class FHistory : public QDialog {
    Q_OBJECT
  public:
    explicit FHistory(CDatabase& pool, QWidget* parent = nullptr);
    ~FHistory() override;

    CHistoryForm& form() { return *m_form; }

  private:
    void Repaint();

    std::unique_ptr<CHistoryForm> m_form;
    QComboBox* m_cboSeason = nullptr;
    QLabel* m_lblStatus = nullptr;
    QTreeWidget* m_lstWinners = nullptr;
    QTreeWidget* m_lstRanks = nullptr;
};
