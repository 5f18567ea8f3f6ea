#pragma once

#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QLayout>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

#include "Twips.h"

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

// The light grey background of the login, ranking, standings and reports windows.
inline void GreyBackground(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// The "OK" (default) and "Cancel" buttons of a dialog, 1095 x 375 twips, added to row.
inline void AddOkCancel(QWidget* window, QBoxLayout* row, QPushButton*& ok, QPushButton*& cancel,
                        Qt::Alignment alignment = {},
                        const QString& okName = QStringLiteral("cmdOk")) {
    ok = new QPushButton(QStringLiteral("OK"), window);
    ok->setObjectName(okName);
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), window);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setAutoDefault(false);
    for (QPushButton* b : {ok, cancel}) {
        b->setMinimumSize(TwipsSize(1095, 375));
        row->addWidget(b, 0, alignment);
    }
}
