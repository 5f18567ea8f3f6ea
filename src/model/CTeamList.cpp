#include "CTeamList.h"

#include "base/GavError.h"
#include "store/CDatabase.h"

void CTeamList::Fetch(CDatabase& db, const OnFault& onFault) {
    CRecordset rs = db.OpenRecordset(QStringLiteral("TeamListGet"), dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        auto team = std::make_shared<CTeam>();
        // A team read only in part is kept, as far as it was read, when onFault lets it go on.
        try {
            team->FetchMembers(rs);
        } catch (const GavError& e) {
            onFault(e);
        }
        Add(team);
    }
}
