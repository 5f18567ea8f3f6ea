/*
 * Checks the caller's rights, then the week's state, and changes the week only once both pass, so
 * a refusal leaves it as it was.
 */
#include "UnlockWeek.h"

#include "app/Login.h"
#include "base/GavError.h"
#include "base/Prompts.h"
#include "model/Pool.h"

Outcome UnlockWeek(Pool& pool, CWeek& week) {
    if (Outcome manager =
            RequireManager(pool, QStringLiteral("Only a pool manager can unlock a week."));
        !manager)
        return manager;
    const qint16 before = week.WeekStatus();
    if (before != WeekStatusCode::Locked && before != WeekStatusCode::Correcting &&
        before != WeekStatusCode::Finished)
        return Tell(Outcome::Refused(
            QStringLiteral("Only a locked, correcting or finished week can be unlocked.")));
    week.WeekStatus(WeekStatusCode::Unlocked);
    try {
        week.Save(pool.Database);
        return Outcome::Done();
    } catch (const GavError& e) {
        // The status was already changed in memory, so a failed save must put it back.
        week.WeekStatus(before);
        ShowError(e);
        return Outcome::Failed(e);
    }
}
