/*
 * Checks an entered sheet, asks the user about gaps in it, saves it and brings the loaded week up
 * to date. SaveSheet leads: it refreshes the week's status, tests the rights, copies the entry
 * into a sheet of its own and has SheetEntryFault judge that copy. Faults end the save, while
 * missing entries only raise questions. SaveSheetAsking then writes, repeating as long as a locked
 * row is answered with Retry. The week's sheet list, pot and percentages change only after the
 * write has succeeded.
 */
#include "SheetSave.h"

#include <QSet>
#include <memory>

#include "GoOn.h"
#include "app/Login.h"
#include "app/WeekData.h"
#include "base/GavError.h"
#include "base/Prompts.h"
#include "engine/Odds.h"
#include "model/CSheet.h"
#include "model/CWeek.h"
#include "model/Picks.h"
#include "model/Pool.h"

namespace {

constexpr int kMaxTieBreaker = 99;  // the tie-breaker box holds two digits

const QString kWeekLocked =
    QStringLiteral("This week has been locked.  It is too late to save picks.");

// False for every player id while nobody is logged in.
bool IsLoggedIn(const Pool& pool, qint32 iPlayerId) {
    return pool.Player && pool.Player->PlayerId() == iPlayerId;
}

bool Continue(const QString& question) {
    return prompts().Message(question, Prompts::Buttons::YesNo, Prompts::Icon::Information) ==
           Prompts::Answer::Yes;
}

}  // namespace

Outcome SaveSheetAsking(CSheet& sheet, CDatabase& db, qint16 iWeekId,
                        const CSheet::SaveCheck& mayWrite, const CSheet::RetryPolicy& retry) {
    // Each Retry runs the whole save again, including the mayWrite check, so a week locked during
    // the wait is still noticed.
    for (;;) {
        try {
            // False from Save becomes a refusal without text; the caller has to supply the reason.
            return sheet.Save(db, iWeekId, mayWrite, retry) ? Outcome::Done()
                                                            : Outcome::Refused(QString());
        } catch (const GavError& e) {
            // Shown here, so a caller that gets Failed need not show it again.
            if (e.number() != Err::RowLocked) {
                ShowError(e);
                return Outcome::Failed(e);
            }
            if (prompts().Message(e.description(), Prompts::Buttons::RetryCancel,
                                  Prompts::Icon::Critical) != Prompts::Answer::Retry)
                return Outcome::Refused(e.description(), true, Err::RowLocked);
        }
    }
}

// A manager may change any player's sheet unless the week is locked for managers. Others need an
// open week and may change only their own.
bool MayChangeSheet(const Pool& pool, const CWeek& week, qint32 iPlayerId) {
    const bool manager = IsManager(pool);
    if (week.Locked(manager))
        return false;
    return manager || (week.WeekStatus() == WeekStatusCode::Open && IsLoggedIn(pool, iPlayerId));
}

// Returns the text of the first fault found, or an empty text for an acceptable sheet. Blank
// entries are no fault; SaveSheet asks about them.
QString SheetEntryFault(const Pool& pool, const CWeek& week, const CSheet& entered) {
    const CGameList& games = week.m_GameList;
    const int rows = week.GameRows();
    // Checked first, because the loops below read every row from 1 to rows in both lists.
    if (entered.picks().size() != rows || entered.CRatings().size() != rows)
        return QStringLiteral("A sheet of %1 has %2 game rows, not %3.")
            .arg(week.WeekName())
            .arg(rows)
            .arg(entered.picks().size() != rows ? entered.picks().size()
                                                : entered.CRatings().size());
    for (int g = 1; g <= rows; ++g) {
        const int pick = Picks::Code(entered.picks(), g);
        const auto game = games.ItemById(g);
        if (pick != kEmptyMarker) {
            // A row without a game may stay blank, but a pick in it is a fault.
            if (!game)
                return QStringLiteral("%1 has no game %2.").arg(week.WeekName()).arg(g);
            if (pick != game->AwayId() && pick != game->HomeId())
                return QStringLiteral("Team %1 does not play in game %2.").arg(pick).arg(g);
        }
    }
    if (pool.Rules.ConRating()) {
        // Ratings must be distinct and from 1 to q, with gaps allowed. For q = 3, the ratings 3,
        // blank, 1 pass; 3, blank, 3 fail at the third game, and a 4 fails the range.
        const int q = week.ConRatingRequired();
        QSet<int> used;
        for (int g = 1; g <= rows; ++g) {
            const int rating = Picks::Code(entered.CRatings(), g);
            if (rating == kEmptyMarker)
                continue;
            if (!games.Contains(g))
                return QStringLiteral("%1 has no game %2.").arg(week.WeekName()).arg(g);
            if (rating < 1 || rating > q)
                return QStringLiteral("The rating of game %1 must be from 1 to %2.").arg(g).arg(q);
            if (used.contains(rating))
                return QStringLiteral("Rating %1 is given to more than one game.").arg(rating);
            used.insert(rating);
        }
    }
    const int points = entered.TieBreakerPoints();
    // Both 0 and 99 are accepted.
    if (points != kEmptyMarker && (points < 0 || points > kMaxTieBreaker))
        return QStringLiteral("Monday night's total points must be from 0 to %1.")
            .arg(kMaxTieBreaker);
    return {};
}

Outcome SaveSheet(Pool& pool, CWeek& week, qint32 iPlayerId, const CSheet& entered,
                  bool* tieBreakerDeclined) {
    CDatabase& db = pool.Database;
    const CRules& rules = pool.Rules;
    const bool manager = IsManager(pool);
    // Cleared at the start, so it is true only when the user says no to the tie-breaker question.
    // The caller may pass null.
    if (tieBreakerDeclined)
        *tieBreakerDeclined = false;

    // Another copy of the program may have locked the week meanwhile.
    try {
        week.FetchWeekStatus(db);
    } catch (const GavError& e) {
        ShowError(e);
        return Outcome::Failed(e);
    }
    // Tested before MayChangeSheet, which also says no to a locked week but would lead to the
    // message about other players' sheets.
    if (week.Locked(manager))
        return Tell(Outcome::Refused(kWeekLocked));
    if (!MayChangeSheet(pool, week, iPlayerId))
        return Tell(Outcome::Refused(
            QStringLiteral("Only a pool manager can change another player's sheet.")));
    if (!pool.PlayerList.Contains(iPlayerId))
        return Tell(Outcome::Refused(QStringLiteral("There is no player %1.").arg(iPlayerId)));
    // The games must be there before the sheet is sized and its picks are checked and counted.
    if (!EnsureWeekGames(pool, week))
        return Outcome::FailedShown();

    // Shared, because the week's sheet list may keep this very object after the save.
    auto sheet = std::make_shared<CSheet>(week.GameRows());
    sheet->picks(entered.picks());
    if (rules.ConRating())
        sheet->CRatings(entered.CRatings());
    sheet->TieBreakerPoints(entered.TieBreakerPoints());
    // Only a manager's entry of this value is taken over; from anyone else it is ignored.
    if (manager)
        sheet->TouchedBase(entered.TouchedBase());
    const QString fault = SheetEntryFault(pool, week, *sheet);
    if (!fault.isEmpty())
        return Tell(Outcome::BadInput(fault));

    // The tie-breaker question comes only with a full set of picks. With 14 games, 14 picks and no
    // points ask about the points; 13 picks ask about the games alone.
    if (sheet->PicksCount() == week.m_GameList.count()) {
        if (sheet->TieBreakerPoints() == kEmptyMarker &&
            !Continue(QStringLiteral("Monday night's total points have not been entered.  Do you "
                                     "wish to continue?"))) {
            if (tieBreakerDeclined)
                *tieBreakerDeclined = true;
            return Outcome::Declined();
        }
    } else if (!Continue(
                   QStringLiteral("All games have not been selected.  Do you wish to continue?"))) {
        return Outcome::Declined();
    }
    if (rules.ConRating() && sheet->CRatingsCount() < week.ConRatingRequired() &&
        !Continue(QStringLiteral(
            "All Confidence Ratings have not been entered.  Do you wish to continue?")))
        return Outcome::Declined();

    sheet->PlayerId(iPlayerId);
    prompts().WaitShow(QStringLiteral("Saving sheet."));
    // The status is read once more under the save's write lock: a lock committed by another copy
    // after the check above must refuse the save, not let it land in the locked week.
    bool lockedMeanwhile = false;
    const Outcome saved = SaveSheetAsking(*sheet, db, week.WeekId(), [&](CDatabase& d) {
        week.FetchWeekStatus(d);
        lockedMeanwhile = week.Locked(manager);
        return !lockedMeanwhile;
    });
    if (!saved) {
        prompts().WaitClose();
        // Looked at first, since the refusal caused by the check above arrives without text.
        if (lockedMeanwhile)
            return Tell(Outcome::Refused(kWeekLocked));
        // Cancel on a row kept locked by another copy ends the save as the error it is.
        if (saved.refused() && saved.error() == Err::RowLocked)
            return Outcome::Failed(Err::RowLocked, saved.message());
        // A failure has already been shown by SaveSheetAsking, so it is passed on without another
        // message.
        return saved.failed() ? saved : Outcome::FailedShown();
    }
    // A sheet already in the list is overwritten in place, so whoever holds it sees the new
    // values; otherwise the list takes the new object.
    if (const auto listed = week.m_SheetList.ItemById(iPlayerId))
        listed->Copy(*sheet);
    else
        week.m_SheetList.Add(sheet);
    // The sheet is saved: a pot or percentages that cannot be worked out now are shown, and the
    // save stands.
    GoOn(pool, [&] { week.CalcWeekPot(db, rules.WeekPoolPoints()); });
    if (rules.DisplayPercentage())
        GoOn(pool, [&] { CalcOdds(week.m_GameList, db, week.WeekId()); });
    prompts().WaitClose();
    return Outcome::Done();
}
