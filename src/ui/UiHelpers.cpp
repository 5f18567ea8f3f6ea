/*
 * Helpers the windows share for geometry, column alignment, combo selection and screen reader
 * names. Those that measure text wrap the widget's font metrics in a function and pass it to a
 * calculation that knows no widgets. GAV_ACCESSIBLE_IDS ties SetAccessible to
 * InstallAccessibleIds: when it is 1, descriptions belong to the event filter.
 */
#include "UiHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>
#include <QtMath>

#include "TabList.h"
#include "Twips.h"
#include "app/Helpers.h"

int TitleBarWidth(const QWidget* window) {
    QFont font = window->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    // Twips(1440) is one inch, so at 96 DPI a caption 200 pixels wide asks for 296.
    return qCeil(QFontMetricsF(font).horizontalAdvance(window->windowTitle())) + Twips(1440);
}

void CenterForm(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame's size includes the title bar and borders, so the window is centred as it is seen.
    const QSize size = window->frameGeometry().size();
    window->move(area.left() + (area.width() - size.width()) / 2,
                 area.top() + (area.height() - size.height()) / 2);
}

int SpacesForWidth(const QWidget* control, const QString& text) {
    const QFontMetricsF metrics(control->font());
    return SpacesForWidth(
        [&metrics](const QString& t) { return PixelsToTwips(metrics.horizontalAdvance(t)); }, text);
}

void SetListTabStops(TabList* list, TabHeader* header) {
    const QFontMetricsF metrics(list->font());
    const std::vector<qint32> stops = ListTabStops(
        [&metrics](const QString& t) { return metrics.horizontalAdvance(t); }, header->text());
    // Stops come in quarters of an average character width. If the 52 letters measure 364 pixels,
    // the average is 7 and a stop of 40 lands at 70 pixels. List and header get the same pixels,
    // which keeps them aligned.
    const double avg = metrics.horizontalAdvance(
                           QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) /
                       52.0;
    QList<qreal> pixels;
    for (const qint32 stop : stops)
        pixels << stop * avg / 4.0;
    list->setTabStops(pixels);
    header->setTabStops(pixels);
}

void ComboSelect(QComboBox* combo, qint32 id) {
    // Kept in entry order, so a position found here is also the combo's index. Data that is not a
    // number reads as 0.
    std::vector<qint32> data;
    data.reserve(combo->count());
    for (int i = 0; i < combo->count(); ++i)
        data.push_back(combo->itemData(i).toInt());
    const int index = ComboSelectIndex(data, id);
    if (index < 0)
        return;
    combo->setCurrentIndex(index);
    // setCurrentIndex alone does not raise activated.
    Q_EMIT combo->activated(index);  // windows react to activated, as to a user's choice
}

namespace {

bool AccessibleIdsOn() {
    return qEnvironmentVariableIntValue("GAV_ACCESSIBLE_IDS") == 1;
}

class AccessibleIdFilter final : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Polish comes before a widget is first shown; Show catches a name given after that.
        if (event->type() == QEvent::Polish || event->type() == QEvent::Show) {
            if (auto* w = qobject_cast<QWidget*>(watched); w && !w->objectName().isEmpty())
                w->setAccessibleDescription(w->objectName());
        }
        return false;
    }
};

}  // namespace

void SetAccessible(QWidget* widget, const QString& name, const QString& description) {
    widget->setAccessibleName(name);
    // With the ids on, a description set here would overwrite the object name that tools look for.
    if (!AccessibleIdsOn() && !description.isEmpty())
        widget->setAccessibleDescription(description);
}

void ShowValue(QLabel* label, const QString& caption, const QString& value) {
    label->setText(value);
    label->setAccessibleName(value.isEmpty() ? caption
                                             : QStringLiteral("%1: %2").arg(caption, value));
}

void ShowHeader(QLabel* header, const QString& text) {
    header->setText(text);
    // A single blank stays inside a caption: "Team Name", three blanks, "Pts", a tab and "Won"
    // give three captions.
    static const QRegularExpression gaps(QStringLiteral("\\t|  +"));
    QStringList captions;
    for (const QString& field : text.split(gaps, Qt::SkipEmptyParts))
        if (!field.trimmed().isEmpty())
            captions << field.trimmed();
    header->setAccessibleName(
        captions.isEmpty()
            ? QStringLiteral("Column headers")
            : QStringLiteral("Column headers: %1").arg(captions.join(QStringLiteral(", "))));
}

void InstallAccessibleIds(QApplication& app) {
    if (AccessibleIdsOn())
        app.installEventFilter(new AccessibleIdFilter(&app));
}
