#pragma once

#include <QDialog>

// "About GAV": the title, the version text and OK.
class frmAbout : public QDialog {
    Q_OBJECT
  public:
    explicit frmAbout(QWidget* parent = nullptr);

    // Shows the window modally until OK closes it.
    void FormLoad();
};
