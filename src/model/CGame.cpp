/*
 * Loads a game from a recordset row by column position, so the query's column order matters.
 */
#include "CGame.h"

#include "store/CRecordset.h"

void CGame::FetchMembers(const CRecordset& rs) {
    m_GameId = rs.Int16(1);
    m_GameDay = rs.Text(2);
    m_HomeId = rs.Int16(3);
    m_AwayId = rs.Int16(4);
    m_Spread = rs.Double(5);
    m_AwayOdds = rs.Int16(6);
    m_HomeOdds = rs.Int16(7);
}
