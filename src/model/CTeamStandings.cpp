/*
 * Copies a team's numbers from two different queries by column position: the season totals, then
 * the week's game and rank.
 */
#include "CTeamStandings.h"

#include "store/CRecordset.h"

void CTeamStandings::FetchSumMembers(const CRecordset& rs) {
    m_TeamId = rs.Int16(0);
    m_PointsFor = rs.Int16(1);
    m_PointsAgainst = rs.Int16(2);
    m_Win = rs.Int16(3);
    m_Loss = rs.Int16(4);
    m_Tie = rs.Int16(5);
}

void CTeamStandings::FetchMembers(const CRecordset& rs) {
    // Positions 0 and 1 are the week and the team, as CTeamStandingsList::Save writes them; the id
    // is already set by FetchSumMembers.
    m_GamePF = rs.Int16(2);
    m_GamePA = rs.Int16(3);
    m_GameW = rs.Int16(4);
    m_GameL = rs.Int16(5);
    m_GameT = rs.Int16(6);
    m_ConferenceRank = rs.Int16(7);
}
