/*
 * Ties F1 in a window to the help call for its topic number.
 */
#include "HelpTopic.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include "base/Prompts.h"

void ShowHelpTopic(QWidget*, int) {
    // The help viewer is not part of the program yet.
    prompts().Message(QStringLiteral("Help is not available yet."));
}

void InstallHelpKey(QWidget* window, int topic) {
    // The window is both parent and connection context, so the shortcut goes with it and the
    // captured pointer is not used afterwards.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), window);
    f1->setObjectName(QStringLiteral("helpKey"));
    f1->setContext(Qt::WindowShortcut);
    QObject::connect(f1, &QShortcut::activated, window,
                     [window, topic] { ShowHelpTopic(window, topic); });
}
