#include "CGameList.h"

#include "base/GavError.h"
#include "base/PoolConstants.h"
#include "store/CDatabase.h"

bool CGameList::Fetch(CDatabase& db, qint16 iWeekId) {
    try {
        CRecordset rs = db.OpenRecordset(QStringLiteral("GameListGet"), dbOpenSnapshot,
                                         {Param::I16(QStringLiteral("pWeekId"), iWeekId)});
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

void CGameList::WriteBack(CDatabase& db, qint16 iWeekId, const RowWriter& write) const {
    CRecordset rs = db.OpenRecordset(QStringLiteral("GameListGet"), dbOpenDynaset,
                                     {Param::I16(QStringLiteral("pWeekId"), iWeekId)});
    CTransaction trans(db);
    for (; !rs.Eof(); rs.MoveNext()) {
        const qint16 gameId = rs.Int16(QStringLiteral("GameId"));
        const Ptr game = gameId == kMondayGameId ? Item(count()) : Item(int{gameId});
        if (!game)
            throw GavError(Err::SubscriptRange);
        rs.Edit();
        write(rs, *game);
        rs.Update();
    }
    trans.Commit();
}
