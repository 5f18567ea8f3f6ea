#pragma once

#include <QDialog>

#include "reports/RankForm.h"

class CWeek;
class Pool;
class QComboBox;
class QLabel;
class QPushButton;
class TabHeader;
class TabList;
struct ReportState;

// The weekly ranking window ("Weekly Rankings") over CRankForm: every sheet of a week with its
// result, sorted by a column, with the number of players and the pot, and the ranking report
// printed in the list's order. Cancel and the close box only hide it.
class FRank : public QDialog {
    Q_OBJECT
  public:
    FRank(Pool& pool, ReportState& reports, QWidget* parent = nullptr);

    // Fills the window for week and shows it modally; returns (false) once it is hidden.
    bool FormLoad(CWeek& week);
    // Fills the window for week without showing it (FormLoad without the modal show).
    void LoadRankWindow(CWeek& week);

    const CRankForm& form() const { return m_form; }
    // What the print button does; the printer factory can be replaced (tests print to PDF).
    void setPrinterFactory(PrinterFactory factory) { m_printers = std::move(factory); }

  protected:
    FRank(CRankForm::Kind kind, Pool& pool, ReportState& reports, QWidget* parent);

  private:
    void Build();
    void FillRankList();
    void SortClicked(int index);
    void WeekClicked(int index);
    void PrintClicked();

    CRankForm m_form;
    ReportState& m_reports;
    PrinterFactory m_printers;
    bool m_loading = false;
    TabHeader* m_header = nullptr;
    TabList* m_list = nullptr;
    QComboBox* m_week = nullptr;
    QComboBox* m_sortBy = nullptr;
    QLabel* m_totalPlayers = nullptr;
    QLabel* m_pot = nullptr;
    QLabel* m_star = nullptr;
    QLabel* m_minWeeks = nullptr;
    QPushButton* m_print = nullptr;
};

// The yearly ranking window ("Year Ranking"): every player's yearly standing up to the week,
// with the star note for players below the minimum weeks.
class FYearRank : public FRank {
    Q_OBJECT
  public:
    FYearRank(Pool& pool, ReportState& reports, QWidget* parent = nullptr)
        : FRank(CRankForm::Kind::Yearly, pool, reports, parent) {}
};
