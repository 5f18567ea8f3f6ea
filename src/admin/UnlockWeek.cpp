#include "UnlockWeek.h"

#include "app/Login.h"
#include "base/GavError.h"
#include "base/Prompts.h"
#include "model/Pool.h"

bool UnlockWeek(Pool& pool, CWeek& week) {
    if (!RequireManager(pool, QStringLiteral("Only a pool manager can unlock a week.")))
        return false;
    const qint16 before = week.WeekStatus();
    if (before != WeekStatusCode::Locked && before != WeekStatusCode::Correcting &&
        before != WeekStatusCode::Finished) {
        prompts().Message(
            QStringLiteral("Only a locked, correcting or finished week can be "
                           "unlocked."));
        return false;
    }
    week.WeekStatus(WeekStatusCode::Unlocked);
    if (ShownOnError([&] { week.Save(pool.Database); }))
        return true;
    week.WeekStatus(before);
    return false;
}
