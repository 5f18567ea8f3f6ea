#include "CTeamList.h"

#include "store/CDatabase.h"

void CTeamList::Fetch(CDatabase& db) {
    CRecordset rs = db.OpenRecordset(QStringLiteral("TeamListGet"), dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        auto team = std::make_shared<CTeam>();
        team->FetchMembers(rs);
        Add(team);
    }
}
