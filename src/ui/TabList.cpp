/*
 * Draws tab-separated text so that a list's columns line up with the header above it. TabDelegate
 * paints the rows and TabHeader::paintEvent the heading, both with the options made by TabOption
 * and the same 2 pixel inset. The two widgets keep separate copies of the stops, so the caller
 * must give both the same list.
 */
#include "TabList.h"

#include <QPainter>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTextOption>

namespace {

// With stops 60 and 140, "A\tB\tC" puts A at 0, B at 60 and C at 140 pixels. Wrapping is off
// because a row is one line high.
QTextOption TabOption(const QList<qreal>& stops) {
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::NoWrap);
    QList<QTextOption::Tab> tabs;
    for (const qreal stop : stops)
        tabs << QTextOption::Tab(stop, QTextOption::LeftTab);
    option.setTabs(tabs);
    return option;
}

class TabDelegate final : public QStyledItemDelegate {
  public:
    // The list becomes the delegate's parent and so outlives m_list; the cast is there because a
    // QObject parent cannot be const.
    explicit TabDelegate(const TabList* list)
        : QStyledItemDelegate(const_cast<TabList*>(list)), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // With the text removed, the style draws only the background, selection and focus; the
        // text follows below with its tab stops, which the style would not apply.
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        if (style)
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        painter->save();
        const bool selected = opt.state & QStyle::State_Selected;
        painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect r = opt.rect.adjusted(2, 0, -2, 0);
        // The stops are read at each paint, so a change needs only a repaint.
        painter->drawText(r, text, TabOption(m_list->tabStops()));
        painter->restore();
    }

  private:
    const TabList* m_list;
};

}  // namespace

TabList::TabList(QWidget* parent) : QListView(parent), m_model(new QStringListModel(this)) {
    setModel(m_model);
    // Lets the view measure one row for all instead of each in turn.
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new TabDelegate(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TabList::setRows(const QStringList& rows) {
    // This resets the model, so the current row and the selection are lost; a caller that wants
    // them back must set them again.
    m_model->setStringList(rows);
}

void TabList::clear() {
    m_model->setStringList({});
}

QStringList TabList::rows() const {
    return m_model->stringList();
}

int TabList::count() const {
    return m_model->rowCount();
}

QString TabList::row(int i) const {
    // An index outside the list is invalid and gives an empty string.
    return m_model->index(i).data().toString();
}

int TabList::currentRow() const {
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void TabList::setCurrentRow(int i) {
    setCurrentIndex(m_model->index(i));
}

void TabList::setTabStops(const QList<qreal>& stops) {
    m_stops = stops;
    // The stops are not part of the model, so the view would not repaint by itself.
    viewport()->update();
}

TabHeader::TabHeader(QWidget* parent) : QLabel(parent) {
    // Keeps markup in the text from being interpreted when QLabel measures it, as paintEvent draws
    // it literally.
    setTextFormat(Qt::PlainText);
}

void TabHeader::setTabStops(const QList<qreal>& stops) {
    m_stops = stops;
    update();
}

QSize TabHeader::sizeHint() const {
    const QFontMetrics fm(font());
    // One text line plus the frame on both sides and 4 pixels of air: a font height of 16 and a
    // frame of 1 give 22.
    return {QLabel::sizeHint().width(), fm.height() + 2 * frameWidth() + 4};
}

void TabHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect().adjusted(2, 0, -2, 0), text(), TabOption(m_stops));
}
