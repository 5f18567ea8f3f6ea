#pragma once

#include <QString>

#include "base/PoolConstants.h"

class CRecordset;

// One game of a week. GameId G, the pool's last game row, is always the week's last game and
// its tie-breaker (in 1996 the Monday night game).
class CGame {
  public:
    qint16 GameId() const { return m_GameId; }
    void GameId(qint16 v) { m_GameId = v; }
    const QString& GameDay() const { return m_GameDay; }
    void GameDay(const QString& v) { m_GameDay = v; }
    qint16 HomeId() const { return m_HomeId; }
    void HomeId(qint16 v) { m_HomeId = v; }
    qint16 AwayId() const { return m_AwayId; }
    void AwayId(qint16 v) { m_AwayId = v; }
    double Spread() const { return m_Spread; }
    void Spread(double v) { m_Spread = v; }
    qint16 AwayOdds() const { return m_AwayOdds; }
    void AwayOdds(qint16 v) { m_AwayOdds = v; }
    qint16 HomeOdds() const { return m_HomeOdds; }
    void HomeOdds(qint16 v) { m_HomeOdds = v; }

    // Fills the game from positions 1 to 7 of the current "GameListGet" row. An error is raised;
    // the fields read before it keep their values.
    void FetchMembers(const CRecordset& rs);

  private:
    qint16 m_GameId = 0;
    QString m_GameDay;
    qint16 m_HomeId = 0;
    qint16 m_AwayId = 0;
    double m_Spread = 0;
    qint16 m_AwayOdds = 0;
    qint16 m_HomeOdds = 0;
};
