#pragma once

#include <QDialog>
#include <QPointer>
#include <array>

class QLabel;

// "Please Wait...": a small topmost window that takes no input, shown while long work runs in
// the same thread. The window it was shown over is disabled until it closes.
class FWaitBox : public QDialog {
    Q_OBJECT
  public:
    explicit FWaitBox(QWidget* parent = nullptr);

    void FormLoad(QWidget* frmParent, const QString& msg1, const QString& msg2 = {},
                  const QString& msg3 = {});
    void UpdateMsg(int msgId, const QString& msg);
    void FormUnload();
    QString msg(int msgId) const;

  private:
    std::array<QLabel*, 3> m_lblMsg{};
    QPointer<QWidget> m_parent;
    bool m_cursorSet = false;
};
