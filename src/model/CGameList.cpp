#include "CGameList.h"

#include "base/GavError.h"
#include "base/PoolConstants.h"
#include "store/CDatabase.h"

void CGameList::Fetch(CDatabase& db, qint16 iWeekId, const OnFault& onFault) {
    CRecordset rs = db.OpenRecordset(QStringLiteral("GameListGet"), dbOpenSnapshot,
                                     {Param::I16(QStringLiteral("pWeekId"), iWeekId)});
    for (; !rs.Eof(); rs.MoveNext()) {
        auto game = std::make_shared<CGame>();
        // A game read only in part is kept, as far as it was read, when onFault lets it go on.
        try {
            game->FetchMembers(rs);
        } catch (const GavError& e) {
            onFault(e);
        }
        Add(game);
    }
}

void CGameList::WriteBack(CDatabase& db, qint16 iWeekId, const RowWriter& write) const {
    CRecordset rs = db.OpenRecordset(QStringLiteral("GameListGet"), dbOpenDynaset,
                                     {Param::I16(QStringLiteral("pWeekId"), iWeekId)});
    CTransaction trans(db);
    // The week's tie-breaker game, its highest GameId (row G), is the list's last entry.
    const Ptr last = count() > 0 ? Item(count()) : Ptr();
    for (; !rs.Eof(); rs.MoveNext()) {
        const qint16 gameId = rs.Int16(QStringLiteral("GameId"));
        const Ptr game = last && gameId == last->GameId() ? last : Item(int{gameId});
        if (!game)
            throw GavError(Err::SubscriptRange);
        rs.Edit();
        write(rs, *game);
        rs.Update();
    }
    trans.Commit();
}
