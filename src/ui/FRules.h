#pragma once

#include <QDialog>
#include <array>

#include "admin/RulesForm.h"

class Pool;
class QCheckBox;
class QLineEdit;
class QPushButton;

// "GAV Rules": the pool's contribution and its split, what the pick sheet shows, the weekly
// tie-breaks, confidence ratings and their points, the yearly ranking and its pay-out. A player
// may read the rules; only a manager may change and store them.
class FRules : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kHelpTopic = 41012;

    explicit FRules(Pool& pool, QWidget* parent = nullptr);

    // Fills the window from the rules and shows it modally; true when it was closed with OK.
    bool FormLoad();
    // The spread or confidence rating check box was clicked.
    bool ChangeHeaders() const { return m_form.ChangeHeaders(); }
    const CRulesForm& form() const { return m_form; }

  public Q_SLOTS:
    void reject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    using Box = CRulesForm::Box;
    using Check = CRulesForm::Check;

    QLineEdit* box(Box b) const { return m_boxes[static_cast<size_t>(b)]; }
    QCheckBox* check(Check c) const { return m_checks[static_cast<size_t>(c)]; }
    QLineEdit* newBox(Box b, const QString& name, const QString& label);
    QCheckBox* newCheck(Check c, const QString& name, const QString& text);
    void Repaint();
    void focusBox(Box b);
    // The box that has the cursor, if any (its lost-focus handler has not run yet).
    bool focusedBox(Box& b) const;
    void cmdOk_Click();
    void cmdCRatingPoints_Click();
    // Shows the rating points window; true when it was closed with OK.
    bool openRatingPoints();

    CRulesForm m_form;
    Pool& m_pool;
    std::array<QLineEdit*, CRulesForm::kBoxCount> m_boxes{};
    std::array<QCheckBox*, CRulesForm::kCheckCount> m_checks{};
    QPushButton* m_cmdCRatingPoints;
    QPushButton* m_cmdOk;
    QPushButton* m_cmdCancel;
    bool m_repainting = false;
};
