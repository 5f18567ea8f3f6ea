#pragma once

#include <QDialog>
#include <QList>

class Pool;
class QLabel;

// The NFL standings window: every team's record and points as of a week, in a frame per
// conference with the conference's divisions from top to bottom (a 1996 pool: AFC and NFC, each
// East, Central, West). The slots lblTeam(k)... run through the divisions in that order, one per
// team of the division. OK only hides it.
class FStandings : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kSlots = 30;  // a 1996 pool's: 6 divisions of 5

    explicit FStandings(Pool& pool, QWidget* parent = nullptr);

    // Fills the window for week iWeekId, titled "NFL Standings - " + sWeekName, and shows it
    // modally; returns once it is hidden.
    void FormLoad(qint16 iWeekId, const QString& sWeekName);
    // The filling step of FormLoad, without the modal show.
    void Fill(qint16 iWeekId, const QString& sWeekName);
    // The number of team slots: the pool's teams in its divisions.
    int SlotCount() const { return static_cast<int>(m_slots.size()); }

  private:
    struct Slot {
        QLabel* team;
        QLabel* statistics;
        QLabel* pointsFor;
        QLabel* pointsAgainst;
    };
    struct Division {
        qint16 divisionId;
        int firstSlot, slots;
    };

    Pool& m_pool;
    QList<Slot> m_slots;
    QList<Division> m_divisions;  // in the window's order
    // A 1996-shaped pool lists the records in the order the standings query gives them; any
    // other lists each division by record, as standings are read.
    bool m_queryOrder;
};
