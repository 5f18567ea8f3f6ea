/*
 * Reads one yearly pay-out from a row and adds it as a new one, with Save wrapping Write to turn
 * an error into false.
 */
#include "CYearWinner.h"

#include "base/GavError.h"
#include "store/CDatabase.h"

void CYearWinner::FetchMembers(const CRecordset& rs) {
    if (!rs.IsNull(0))
        m_PlayerId = rs.Int32(0);
    if (!rs.IsNull(1))
        m_Account = rs.Double(1);
}

void CYearWinner::Write(CDatabase& db) const {
    CRecordset rs = db.OpenRecordset(QStringLiteral("YearWinnerListGet"), dbOpenDynaset);
    // Adds without looking for an existing row, so replacing winners needs a delete first, as
    // CYearWinnerList::Save does.
    rs.AddNew();
    rs.SetValue(QStringLiteral("PlayerId"), m_PlayerId);
    rs.SetValue(QStringLiteral("Account"), m_Account);
    rs.Update();
    rs.Close();
}

bool CYearWinner::Save(CDatabase& db) {
    try {
        Write(db);
        return true;
    } catch (const GavError&) {
        return false;
    }
}
