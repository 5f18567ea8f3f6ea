#pragma once

#include <QDialog>
#include <QList>

class Pool;
class QLabel;
class TabHeader;
class TabList;

// The yearly winner window: the names of up to three first-place players over the winner
// picture, the congratulations picture and the players paid from the yearly pot with their
// rank and prize. Filled when it is made; the caller shows it modally. OK closes it.
class FYearWinner : public QDialog {
    Q_OBJECT
  public:
    explicit FYearWinner(Pool& pool, QWidget* parent = nullptr);

  private:
    void Load();

    Pool& m_pool;
    QList<QLabel*> m_winners;
    TabHeader* m_header = nullptr;
    TabList* m_list = nullptr;
};
