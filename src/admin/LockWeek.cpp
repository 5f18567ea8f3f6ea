#include "LockWeek.h"

#include "app/GoOn.h"
#include "app/Login.h"
#include "app/WeekData.h"
#include "base/GavError.h"
#include "base/PoolConstants.h"
#include "base/Prompts.h"
#include "engine/Odds.h"
#include "engine/QuickPicks.h"
#include "model/Picks.h"
#include "model/Pool.h"
#include "store/CDatabase.h"

namespace {

Param weekParam(qint16 iWeekId) {
    return Param::I16(QStringLiteral("pWeekId"), iWeekId);
}

CRecordset nonPlayers(CDatabase& db, qint16 iWeekId, bool bQuikPik) {
    CRecordset rs =
        db.OpenRecordset(QStringLiteral("NonPlayerGet"), dbOpenSnapshot,
                         {weekParam(iWeekId), Param::B(QStringLiteral("pQuikPik"), bQuikPik)});
    return rs;
}

QString text(const CRecordset& rs, const QString& column) {
    return rs.IsNull(column) ? QString() : rs.Text(column);
}

QString quickPickMessage(const QString& first, const QString& last) {
    return QStringLiteral("Making Quick Pick for ") + first + QLatin1Char(' ') + last;
}

}  // namespace

CLockWeek::CLockWeek(Pool& pool) : m_pool(pool) {}

bool CLockWeek::Load(CWeek& week) {
    m_Week = &week;
    m_Loaded = false;
    m_Locked = false;
    m_PlayerCount = 0;
    m_QuikPickCount = 0;
    m_NotPlaying.clear();
    CDatabase& db = m_pool.Database;
    // The names shown and used in the wait box must be current. A list or a count that cannot
    // be read is shown, and the window opens with what there is.
    m_pool.PlayerList.RemoveAll();
    GoOn(m_pool, [&] { m_pool.PlayerList.Fetch(db); });
    GoOn(m_pool, [&] { m_PlayerCount = week.FetchSheetCount(db); });
    try {
        m_QuikPickCount = static_cast<qint16>(nonPlayers(db, week.WeekId(), true).RecordCount());
        for (CRecordset rs = nonPlayers(db, week.WeekId(), false); !rs.Eof(); rs.MoveNext()) {
            NonPlayer p;
            p.PlayerId = rs.Int32(0);
            const QString first = text(rs, QStringLiteral("FirstName"));
            const QString last = text(rs, QStringLiteral("LastName"));
            p.Name = last.isEmpty() ? first : last + QLatin1Char(',') + first;
            p.Phone = text(rs, QStringLiteral("PhoneExt"));
            m_NotPlaying.append(p);
        }
    } catch (const GavError& e) {
        ShowError(e);
        return false;
    }
    m_Loaded = true;
    return true;
}

QString CLockWeek::PlayerCountCaption() const {
    return QStringLiteral("Number of players for ") + (m_Week ? m_Week->WeekName() : QString()) +
           QLatin1Char(':');
}

QString CLockWeek::HeaderText(int spaces) {
    return QStringLiteral("Player") + QString(qMax(0, spaces), QLatin1Char(' ')) +
           QLatin1Char('\t') + QStringLiteral("Phone");
}

QString CLockWeek::ListLine(const NonPlayer& player) {
    return player.Name + QLatin1Char('\t') + player.Phone;
}

bool CLockWeek::LockEnabled() const {
    return m_Loaded && (m_PlayerCount != 0 || m_QuikPickCount != 0);
}

double CLockWeek::YearPotBefore(Pool& pool, qint16 iWeekId) {
    CDatabase& db = pool.Database;
    CRecordset rs = db.OpenRecordset(QStringLiteral("WeekListGet"));
    double pot = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        // Rows come in ascending WeekId: the last earlier week that was locked wins.
        if (rs.Int16(0) >= iWeekId)
            break;
        if (rs.Int16(2) != WeekStatusCode::Open)
            pot = rs.IsNull(4) ? 0 : rs.Double(4);
    }
    return pot;
}

Outcome CLockWeek::Lock() {
    if (!m_Week || !m_Loaded)
        return Outcome::Refused(QStringLiteral("The week's counts could not be read."));
    if (Outcome manager =
            RequireManager(m_pool, QStringLiteral("Only a pool manager can lock a week."));
        !manager)
        return manager;
    // Another copy of the program may have locked the week meanwhile (a status that cannot be
    // read is shown, and the one known is kept).
    GoOn(m_pool, [&] { m_Week->FetchWeekStatus(m_pool.Database); });
    const qint16 status = m_Week->WeekStatus();
    if (status != WeekStatusCode::Open && status != WeekStatusCode::Unlocked) {
        const QString refusal = QStringLiteral("Only an open or unlocked week can be locked.");
        prompts().Message(refusal);
        return Outcome::Refused(refusal);
    }
    // The window disables "&Lock Week" instead of saying so.
    if (!LockEnabled())
        return Outcome::Refused(
            QStringLiteral("%1 has no sheets and no quick-pick players to lock.")
                .arg(m_Week->WeekName()),
            false);

    if (!RunRestoringWeeks(m_pool, m_Week->WeekId(), m_Week->WeekId(),
                           QStringLiteral("Locking Week."), [this] { return lock(); }))
        return Outcome::FailedShown();
    m_Locked = true;
    return Outcome::Done();
}

bool CLockWeek::lock() {
    CDatabase& db = m_pool.Database;
    const CRules& rules = m_pool.Rules;
    CWeek& week = *m_Week;
    const qint16 w = week.WeekId();
    CTransaction trans(db);

    // The counts as they stand now, under the write lock.
    CRecordset count =
        db.OpenRecordset(QStringLiteral("SheetCountGet"), dbOpenSnapshot, {weekParam(w)});
    m_PlayerCount = count.Eof() ? qint16{0} : count.Int16(0);
    CRecordset quikPix = nonPlayers(db, w, true);
    m_QuikPickCount = static_cast<qint16>(quikPix.RecordCount());

    week.WeekStatus(WeekStatusCode::Locked);
    const int n = m_PlayerCount + m_QuikPickCount;
    week.WeekPot(rules.WeekPoolPoints() * n);
    week.YearPot(YearPotBefore(m_pool, w) + rules.YearPoolPoints() * n);
    week.WeekPoolPoints(rules.WeekPoolPoints());
    week.YearPoolPoints(rules.YearPoolPoints());
    week.Save(db);

    if (!EnsureWeekGames(m_pool, week))
        return false;
    week.m_SheetList.Fetch(db, w, week.WeekStatus());
    const CGameList& games = week.m_GameList;
    const qint32 g = games.count();
    const qint16 q = week.ConRatingRequired();

    // Complete the saved sheets. The sheets that change, and the new quick-pick sheets, are
    // written together at the end, inside the lock's transaction.
    CSheetList changed;
    for (const CSheetList::Ptr& sheet : week.m_SheetList) {
        const bool complete = sheet->PicksCount() == g &&
                              sheet->TieBreakerPoints() != kEmptyMarker &&
                              !(rules.ConRating() && sheet->CRatingsCount() < q);
        if (sheet->PicksCount() != g) {
            const auto player = m_pool.PlayerList.ItemById(sheet->PlayerId());
            prompts().WaitUpdate(1, player
                                        ? quickPickMessage(player->FirstName(), player->LastName())
                                        : quickPickMessage(QString(), QString()));
            for (const CGameList::Ptr& game : games)
                if (Picks::Code(sheet->picks(), game->GameId()) == kEmptyMarker)
                    sheet->PicksTeamIdSet(game->GameId(), RandomTeam(*game));
        }
        if (sheet->TieBreakerPoints() == kEmptyMarker)
            sheet->TieBreakerPoints(RandomTieBreaker());
        if (rules.ConRating() && sheet->CRatingsCount() < q)
            CompleteRatings(*sheet, games, q);
        if (!complete)
            changed.Add(sheet);
    }

    // A full sheet for every quick-pick player without one.
    for (; !quikPix.Eof(); quikPix.MoveNext()) {
        auto sheet = std::make_shared<CSheet>(week.GameRows());
        sheet->PlayerId(quikPix.Int32(0));
        prompts().WaitUpdate(1, quickPickMessage(text(quikPix, QStringLiteral("FirstName")),
                                                 text(quikPix, QStringLiteral("LastName"))));
        if (!week.m_SheetList.Add(sheet))
            return false;
        // Picks that cannot all be made are shown; the sheet is stored as far as it was filled.
        GoOn(m_pool, [&] { MakeQuickPicks(*sheet, week, rules); });
        changed.Add(sheet);
    }
    if (!changed.Save(db, w))
        return false;

    // With percentages shown, the picked percentages of the now complete sheets are stored with
    // the lock, in the same transaction.
    if (rules.DisplayPercentage())
        StoreOdds(week.m_GameList, db, w);

    trans.Commit();
    return true;
}
