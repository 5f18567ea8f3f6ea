/*
 * Copies one team row by column position, so the query's column order is fixed.
 */
#include "CTeam.h"

#include "store/CRecordset.h"

void CTeam::FetchMembers(const CRecordset& rs) {
    m_TeamId = rs.Int16(0);
    m_TeamCity = rs.Text(1);
    m_TeamName = rs.Text(2);
    m_TeamAbbrev = rs.Text(3);
    m_DivisionId = rs.Int16(4);
    m_ConferenceId = rs.Int16(5);
}
