#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// Drives a window that a modal FormLoad shows: act runs on it as soon as it is the active modal
// window of that object name, from inside its modal loop. A window that does not come within
// five seconds is reported through missed().
namespace UiTest {

class ModalDriver {
  public:
    template <class T>
    void When(const QString& objectName, std::function<void(T*)> act) {
        auto* timer = new QTimer;
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        QObject::connect(timer, &QTimer::timeout, [this, timer, clock, objectName, act] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->objectName() == objectName && modal->isVisible()) {
                timer->stop();
                timer->deleteLater();
                if (T* w = qobject_cast<T*>(modal)) {
                    act(w);
                    // A failed check inside act leaves the window open: end its modal loop.
                    if (QTest::currentTestFailed() && w->isVisible())
                        if (auto* dialog = qobject_cast<QDialog*>(w))
                            dialog->done(QDialog::Rejected);
                } else
                    m_missed << objectName + QStringLiteral(" has another type");
                return;
            }
            if (clock->elapsed() > 5000) {
                timer->stop();
                timer->deleteLater();
                m_missed << objectName;
                // Whatever is open instead is closed, so the test does not hang.
                if (modal)
                    modal->close();
            }
        });
        timer->start(5);
    }
    const QStringList& missed() const { return m_missed; }

  private:
    QStringList m_missed;
};

// Runs drive on the modal window the next call opens (nested windows included), once it is
// active; a window drive leaves open is closed and counted as a failure, so the test never
// hangs.
inline void OnModal(const std::function<void(QDialog*)>& drive) {
    QTimer::singleShot(0, [drive] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QFAIL("no modal window");
            return;
        }
        // The offscreen platform leaves a nested modal window inactive unless told.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(dialog);
        QT_WARNING_POP
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        drive(dialog);
        if (dialog->isVisible()) {
            dialog->done(QDialog::Rejected);
            QFAIL("the window stayed open");
        }
    });
}

}  // namespace UiTest
