#pragma once

#include <QDialog>
#include <array>

#include "admin/RatingPointsForm.h"

class Pool;
class QLineEdit;
class QPushButton;

// "Confidence Rating Points": the points each confidence rating 1 to 15 earns. Only a manager
// may change them; anybody else sees every control but Cancel disabled.
class frmCRating : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 41014;

    explicit frmCRating(Pool& pool, QWidget* parent = nullptr);

    // Fills the window and shows it modally; true when it was closed with OK.
    bool FormLoad();
    const CRatingPointsForm& form() const { return m_form; }

  public Q_SLOTS:
    void reject() override;

  private:
    void Repaint();
    void cmdOK_Click();
    void focusRating(int rating);

    CRatingPointsForm m_form;
    std::array<QLineEdit*, CRatingPointsForm::kRatings> m_txtCRPoints{};
    QPushButton* m_cmdOK;
    QPushButton* m_cmdCancel;
};
