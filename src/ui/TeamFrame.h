#pragma once

#include <QAbstractButton>

// The frame around a team in a game row: a checkable control whose single-line border shows
// that the team is marked (picked, or the winner). The helmet and the labels inside it pass
// their clicks on to it.
class TeamFrame : public QAbstractButton {
    Q_OBJECT
  public:
    explicit TeamFrame(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};
