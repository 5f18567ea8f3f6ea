#include "StartWeek.h"

#include "app/Login.h"
#include "app/PlayerForm.h"
#include "app/Settings.h"
#include "base/GavError.h"
#include "model/Pool.h"
#include "store/CDatabase.h"

namespace {

// Column 0 of the current row as a whole number; 0 when there is no row or the value is Null.
qint16 FirstValue(const CRecordset& rs) {
    return rs.Eof() || rs.IsNull(0) ? 0 : rs.Int16(0);
}

}  // namespace

qint16 StartWeekId(CDatabase& db, qint32 playerId, int weekCount) {
    try {
        const qint16 last = FirstValue(db.OpenRecordset(QStringLiteral("LastFinishedWeekIdGet")));
        if (last == 0)
            return 1;
        const Params player{Param::I32(QStringLiteral("pPlayerId"), playerId)};
        const QString viewed = QStringLiteral("LastWeekIdResultsViewedGet");
        if (FirstValue(db.OpenRecordset(viewed, dbOpenSnapshot, player)) >= last)
            return static_cast<qint16>(qMin<int>(last + 1, weekCount));
        // He has not yet been shown the results of the last finished week: he sees them now.
        CTransaction trans(db);
        CRecordset rs = db.OpenRecordset(viewed, dbOpenDynaset, player);
        // Without his row (another copy deleted him) there is nothing to mark: adding a row here
        // would make a player without a name.
        if (!rs.Eof()) {
            rs.Edit();
            rs.SetValue(0, last);
            rs.Update();
        }
        trans.Commit();
        return last;
    } catch (const GavError& e) {
        ShowError(e);
        return 0;
    }
}

qint16 StartWeekId(Pool& pool) {
    return StartWeekId(pool.Database, pool.Player ? pool.Player->PlayerId() : 0,
                       pool.WeekList.count());
}

bool IsNewPool(Pool& pool) {
    if (pool.PlayerList.count() != 0)
        return false;
    // An empty list may only mean that a player row could not be read: the pool is new only
    // when the table itself is empty, or anybody could register over player 1.
    try {
        return pool.Database.OpenRecordset(QStringLiteral("select count(*) from Player"))
                   .Int32(0) == 0;
    } catch (const GavError& e) {
        ShowError(e);
        return false;
    }
}

bool RegisterFirstPlayer(Pool& pool, const StartUpForms& forms) {
    auto first = std::make_shared<CPlayer>();
    first->PlayerId(1);
    first->Manager(true);
    first->FirstOfPool(true);
    if (!pool.PlayerList.Add(first))
        return false;
    pool.Player = first;
    CPlayerForm form(pool);
    form.m_Player = first;
    form.Display();
    if (forms.player)
        forms.player(form);
    if (!form.Saved()) {
        // Nobody was registered: the pool stays new, and nobody is logged in.
        pool.Player.reset();
        try {
            pool.PlayerList.Remove(QStringLiteral("1"));
        } catch (const GavError&) {
        }
        return false;
    }
    RememberLogin(*first);
    MasterPassword::ShowNoticeIfDefault(pool);
    if (forms.rules)
        forms.rules(pool);
    return true;
}

bool LoginOrRegister(Pool& pool, const StartUpForms& forms) {
    if (IsNewPool(pool))
        return RegisterFirstPlayer(pool, forms);
    CLogin login(pool);
    login.LoadPlayerNames();
    if (forms.login)
        forms.login(login);
    bool goOn = login.LoggedIn();
    if (goOn && login.NewPlayer()) {
        CPlayerForm form(pool);
        form.NewPlayer = true;
        form.Display();
        if (forms.player)
            forms.player(form);
        goOn = form.Saved();
    }
    return goOn && pool.Player != nullptr;
}
