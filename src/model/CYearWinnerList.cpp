#include "CYearWinnerList.h"

#include "base/GavError.h"
#include "store/CDatabase.h"

void CYearWinnerList::Fetch(CDatabase& db) {
    if (m_loaded)
        return;
    RemoveAll();
    CRecordset rs = db.OpenRecordset(QStringLiteral("YearWinnerListGet"));
    while (!rs.Eof()) {
        auto winner = std::make_shared<CYearWinner>();
        winner->FetchMembers(rs);
        Add(winner);
        rs.MoveNext();
    }
    rs.Close();
    m_loaded = true;
}

void CYearWinnerList::Save(CDatabase& db) {
    CTransaction trans(db);
    db.Execute(QStringLiteral("delete from YearWinner"));
    // A winner that cannot be written fails the whole save, so the old winners stay.
    for (const Ptr& winner : *this)
        winner->Write(db);
    trans.Commit();
}
