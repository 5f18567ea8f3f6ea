#include "CGameList.h"

#include "store/CDatabase.h"

bool CGameList::Fetch(CDatabase& db, qint16 iWeekId) {
    try {
        CRecordset rs = db.OpenRecordset(QStringLiteral("GameListGet"), dbOpenSnapshot,
                                         {Param::I16(QStringLiteral("pWeekId"), iWeekId)});
        db.Idle();
        for (; !rs.Eof(); rs.MoveNext()) {
            auto game = std::make_shared<CGame>();
            game->FetchMembers(rs);
            Add(game);
        }
        return true;
    } catch (const GavError& e) {
        ShowError(e);
        return false;
    }
}
