#pragma once

#include <QDialog>
#include <QList>

class Pool;
class QLabel;

// The NFL standings window: every team's record and points as of a week, by conference (AFC,
// NFC) and division (East, Central, West). OK only hides it.
class FStandings : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kSlots = 30;

    explicit FStandings(Pool& pool, QWidget* parent = nullptr);

    // Fills the window for week iWeekId, titled "NFL Standings - " + sWeekName, and shows it
    // modally; returns once it is hidden.
    void FormLoad(qint16 iWeekId, const QString& sWeekName);
    // The filling step of FormLoad, without the modal show.
    void Fill(qint16 iWeekId, const QString& sWeekName);

  private:
    struct Slot {
        QLabel* team;
        QLabel* statistics;
        QLabel* pointsFor;
        QLabel* pointsAgainst;
    };

    Pool& m_pool;
    QList<Slot> m_slots;
};
