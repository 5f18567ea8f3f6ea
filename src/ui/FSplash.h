#pragma once

#include <QWidget>

class QLabel;

// The splash window of the start-up: borderless, centred, a picture with the program's title and
// version text; nothing on it acts.
class FSplash : public QWidget {
    Q_OBJECT
  public:
    explicit FSplash(QWidget* parent = nullptr);

    // Shows the window without waiting and lets the window system paint it.
    void ShowNow();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QLabel* m_imgSplash = nullptr;
};
