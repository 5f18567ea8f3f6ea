#include "CYearSheetList.h"

#include "CPlayerList.h"
#include "WeekRows.h"
#include "base/GavError.h"
#include "store/CDatabase.h"

bool CYearSheetList::Fetch(CDatabase& db, qint16 iWeekId, qint16 iWeekStatus) {
    return FetchWeekRows<CYearSheet>(*this, m_loaded, db, QStringLiteral("YearSheetListGet"),
                                     iWeekId, iWeekStatus);
}

void CYearSheetList::FetchByPlayer(CDatabase& db, qint16 iWeekId, const CPlayerList& players) {
    RemoveAll();
    for (const CPlayerList::Ptr& player : players) {
        CRecordset rs =
            db.OpenRecordset(QStringLiteral("YearSheetListByPlayerGet"), dbOpenSnapshot,
                             {Param::I16(QStringLiteral("pWeekId"), iWeekId),
                              Param::I16(QStringLiteral("pPlayerId"), player->PlayerId())});
        db.Idle();
        auto sheet = std::make_shared<CYearSheet>();
        sheet->PlayerId(player->PlayerId());
        if (!rs.Eof())
            sheet->FetchMembers(rs);
        rs.Close();
        Add(sheet);
    }
}

bool CYearSheetList::Save(CDatabase& db, qint16 iWeekId) {
    bool all = true;
    for (const Ptr& sheet : *this)
        if (!sheet->Save(db, iWeekId))
            all = false;
    return all;
}
