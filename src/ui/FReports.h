#pragma once

#include <QDialog>
#include <memory>

#include "reports/ReportsForm.h"

class CWeek;
class Pool;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
struct ReportState;

// The Reports window ("GAV Reports") over CReportsForm: one of the six reports, the week, the
// player of the Player's Sheet and a comment; Print (or a double click on a report) prints it
// and the window stays open for more.
class FReports : public QDialog {
    Q_OBJECT
  public:
    FReports(Pool& pool, ReportState& reports, std::shared_ptr<CWeek> week,
             QWidget* parent = nullptr);

    // Shows the window modally; returns once it is closed.
    void FormLoad();

    CReportsForm& form() { return m_form; }
    void setPrinterFactory(PrinterFactory factory) { m_printers = std::move(factory); }

  private:
    void ReportClicked();
    void WeekClicked(int index);
    void PlayerClicked(int index);
    void CommentChanged();
    void PrintClicked();
    void Repaint();

    CReportsForm m_form;
    ReportState& m_reports;
    PrinterFactory m_printers;
    QListWidget* m_list = nullptr;
    QPlainTextEdit* m_comments = nullptr;
    QComboBox* m_player = nullptr;
    QComboBox* m_week = nullptr;
};
