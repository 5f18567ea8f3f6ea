#pragma once

#include <QLabel>
#include <QListView>
#include <QStringList>

class QStringListModel;

// A list of tab-separated rows drawn with explicit tab stops, so that columns line up under a
// TabHeader. Rows live in a string model and are drawn only when visible, with uniform heights,
// so a list of ten thousand rows fills and scrolls in linear time.
class TabList : public QListView {
    Q_OBJECT
  public:
    explicit TabList(QWidget* parent = nullptr);

    void setRows(const QStringList& rows);
    void clear();
    QStringList rows() const;
    int count() const;
    QString row(int i) const;
    int currentRow() const;
    void setCurrentRow(int i);
    // Tab stops in pixels from the left edge of a row's text.
    void setTabStops(const QList<qreal>& stops);
    const QList<qreal>& tabStops() const { return m_stops; }

  private:
    QStringListModel* m_model;
    QList<qreal> m_stops;
};

// A one-line header whose tab-separated fields start at the same stops as a TabList's columns.
class TabHeader : public QLabel {
    Q_OBJECT
  public:
    explicit TabHeader(QWidget* parent = nullptr);
    void setTabStops(const QList<qreal>& stops);
    const QList<qreal>& tabStops() const { return m_stops; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QList<qreal> m_stops;
};
