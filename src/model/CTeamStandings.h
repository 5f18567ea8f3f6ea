#pragma once

#include <QtGlobal>

class CRecordset;

// One NFL team's result in one week with its season totals through that week.
class CTeamStandings {
  public:
    qint16 TeamId() const { return m_TeamId; }
    void TeamId(qint16 v) { m_TeamId = v; }
    // Season totals through the week.
    qint16 PointsFor() const { return m_PointsFor; }
    void PointsFor(qint16 v) { m_PointsFor = v; }
    qint16 PointsAgainst() const { return m_PointsAgainst; }
    void PointsAgainst(qint16 v) { m_PointsAgainst = v; }
    qint16 Win() const { return m_Win; }
    void Win(qint16 v) { m_Win = v; }
    qint16 Loss() const { return m_Loss; }
    void Loss(qint16 v) { m_Loss = v; }
    qint16 Tie() const { return m_Tie; }
    void Tie(qint16 v) { m_Tie = v; }
    qint16 ConferenceRank() const { return m_ConferenceRank; }
    void ConferenceRank(qint16 v) { m_ConferenceRank = v; }
    // The week's own game.
    qint16 GamePF() const { return m_GamePF; }
    void GamePF(qint16 v) { m_GamePF = v; }
    qint16 GamePA() const { return m_GamePA; }
    void GamePA(qint16 v) { m_GamePA = v; }
    qint16 GameW() const { return m_GameW; }
    void GameW(qint16 v) { m_GameW = v; }
    qint16 GameL() const { return m_GameL; }
    void GameL(qint16 v) { m_GameL = v; }
    qint16 GameT() const { return m_GameT; }
    void GameT(qint16 v) { m_GameT = v; }

    // TeamId and the five season totals from positions 0 to 5 of a "TeamStandingsSumListGet"
    // row. Errors (GavError) are passed on.
    void FetchSumMembers(const CRecordset& rs);
    // GamePF, GamePA, GameW, GameL, GameT, ConferenceRank from positions 2 to 7 of a
    // "TeamStandingsListGet" row. Errors (GavError) are passed on.
    void FetchMembers(const CRecordset& rs);

  private:
    qint16 m_TeamId = 0;
    qint16 m_PointsFor = 0;
    qint16 m_PointsAgainst = 0;
    qint16 m_Win = 0;
    qint16 m_Loss = 0;
    qint16 m_Tie = 0;
    qint16 m_ConferenceRank = 0;
    qint16 m_GamePF = 0;
    qint16 m_GamePA = 0;
    qint16 m_GameW = 0;
    qint16 m_GameL = 0;
    qint16 m_GameT = 0;
};
