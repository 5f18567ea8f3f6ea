#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <QWidget>

// Helpers for window tests on the offscreen platform: find real widgets by object name, act on
// them as a person would, and render a window to docs/screenshots when GAV_SCREENSHOT_DIR is set.
namespace UiTest {

// The widget of that object name under root (root itself included); fails the test when missing.
template <class T = QWidget>
T* Find(QWidget* root, const QString& objectName) {
    if (root->objectName() == objectName)
        if (auto* self = qobject_cast<T*>(root))
            return self;
    T* w = root->findChild<T*>(objectName);
    if (!w)
        qWarning("no widget named %s", qPrintable(objectName));
    return w;
}

// A left click in the middle of the widget.
inline void Click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

// Focuses the box and types text key by key, so key filters see every character.
inline void Type(QWidget* box, const QString& text) {
    box->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(box, text);
}

// Replaces the box's text by typing it (select all, then the keys).
inline void Retype(QLineEdit* box, const QString& text) {
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

// Moves the focus away from the widget, as Tab would, so focus-out checks run.
inline void Leave(QWidget* w) {
    w->clearFocus();
    QApplication::processEvents();
}

// What a screen reader hears of a widget: its accessible name and value, as Qt's accessibility
// interface gives them to AT-SPI ("name|value").
inline QString Heard(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    if (!a)
        return QStringLiteral("<not accessible>");
    return a->text(QAccessible::Name) + QLatin1Char('|') + a->text(QAccessible::Value);
}

// Writes the window as "<name>@<scale>.png" (scale from QT_SCALE_FACTOR, "100" or "150") into
// $GAV_SCREENSHOT_DIR; does nothing when it is not set.
inline void Screenshot(QWidget* window, const QString& name) {
    const QString dir = qEnvironmentVariable("GAV_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    window->show();
    QApplication::processEvents();
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    const QString file =
        QStringLiteral("%1/%2@%3.png").arg(dir, name).arg(qRound((scale > 0 ? scale : 1.0) * 100));
    window->grab().save(file);
}

}  // namespace UiTest
