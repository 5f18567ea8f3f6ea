#pragma once

#include <QDialog>
#include <optional>

#include "base/Prompts.h"
#include "reports/PrintSetupForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The print dialog of the reports over CPrintSetupForm: the printer (a system printer or a PDF
// file), the paper, "Print to file" for the report's text file, the number of copies and the
// orientation (fixed on landscape for a report that always prints so);
// Properties opens the system's own dialog for a real printer. Shown by GuiPrompts.
class FPrinter : public QDialog {
    Q_OBJECT
  public:
    FPrinter(const QStringList& printers, const QString& defaultPrinter,
             const Prompts::PrintSetup& initial, const QString& folder, QWidget* parent = nullptr);

    // Shows the dialog modally: the choice, or nothing when cancelled.
    std::optional<Prompts::PrintSetup> FormLoad();

    const CPrintSetupForm& form() const { return m_form; }

    void accept() override;

  private:
    void Repaint();
    void Browse();
    void Properties();

    CPrintSetupForm m_form;
    QComboBox* m_printer = nullptr;
    QComboBox* m_paper = nullptr;
    QCheckBox* m_toFile = nullptr;
    QLineEdit* m_pdfFile = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_properties = nullptr;
    QSpinBox* m_copies = nullptr;
    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscape = nullptr;
};
