#include "FCorrect.h"
#include "FLockWeek.h"
#include "FRules.h"
#include "FSpreads.h"
#include "WindowEntries.h"
#include "app/NewSeason.h"

// The manager's windows: each is shown modally over parent and destroyed again when it closes;
// the pick sheet redisplays from what they report.

bool ShowLockWeek(QWidget* parent, Pool& pool, CWeek& week) {
    FLockWeek window(pool, parent);
    return window.FormLoad(week);
}

CorrectResult ShowCorrect(QWidget* parent, Pool& pool, CWeek& week) {
    FCorrect window(pool, parent);
    CorrectResult result;
    result.corrected = window.FormLoad(week);
    result.yearOver = window.YearOver();
    return result;
}

bool ShowSpreads(QWidget* parent, Pool& pool, CWeek& week) {
    FSpreads window(pool, parent);
    return window.FormLoad(week);
}

bool ShowRules(QWidget* parent, Pool& pool) {
    FRules window(pool, parent);
    window.FormLoad();
    return window.ChangeHeaders();
}

bool ShowNewSeason(Pool& pool) {
    const std::optional<Season> season = NewSeason::ChooseSeason();
    return season && NewSeason::Start(pool, *season).result == NewSeason::Result::Done;
}
