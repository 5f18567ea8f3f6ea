#pragma once

#include <QApplication>
#include <QCursor>
#include <QLayout>
#include <QWidget>

// A dialog window's frame without minimise and maximise buttons.
inline constexpr Qt::WindowFlags kDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Lays a window out for the texts just filled in: the layouts of its frames first, so that the
// window's size hint counts every text in full.
inline void LayOutFilled(QWidget* window) {
    window->ensurePolished();  // the style's fonts and margins count in the size hints
    const QList<QWidget*> children = window->findChildren<QWidget*>();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        (*it)->ensurePolished();
        if (QLayout* l = (*it)->layout())
            l->activate();
    }
    if (QLayout* l = window->layout())
        l->activate();
    window->adjustSize();
}

// The hourglass pointer while a window fills itself.
class WaitCursor {
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
