#pragma once

#include <QtGlobal>
#include <memory>

class CWeek;
class Pool;
class QWidget;

// How the pick sheet and the start-up open the other windows. Each shows its window modally over
// parent and unloads it again; the pick sheet redisplays from what they report.

// The lock week window; true when the week was locked.
bool ShowLockWeek(QWidget* parent, Pool& pool, CWeek& week);

struct CorrectResult {
    bool corrected = false;  // the week was corrected
    bool yearOver = false;   // the season's last week was finished by it
};
// The correction window: read-only unless a manager may change the week's results.
CorrectResult ShowCorrect(QWidget* parent, Pool& pool, CWeek& week);

// The spreads window; true when spreads were saved.
bool ShowSpreads(QWidget* parent, Pool& pool, CWeek& week);

// The rules window (read-only for a player). True when the spread or confidence rating rule
// changed, so the pick sheet's headers and rows must follow.
bool ShowRules(QWidget* parent, Pool& pool);

// The weekly and yearly ranking windows and the NFL standings of the week.
void ShowRank(QWidget* parent, Pool& pool, CWeek& week);
void ShowYearRank(QWidget* parent, Pool& pool, CWeek& week);
void ShowStandings(QWidget* parent, Pool& pool, CWeek& week);
// The yearly winner window.
void ShowYearWinner(QWidget* parent, Pool& pool);
// The past seasons window.
void ShowHistory(QWidget* parent, Pool& pool);
// Manager > New Season: the schedule chosen, then the new season started (the questions and
// messages through the prompts); true when it started and the pool's lists are the new season's.
bool ShowNewSeason(Pool& pool);
// The reports window; gives the week it was left on, which the pick sheet then shows.
std::shared_ptr<CWeek> ShowReports(QWidget* parent, Pool& pool, std::shared_ptr<CWeek> week);

// The pick sheet of the logged-in player on the given week; returns when it closes.
void ShowPickSheet(Pool& pool, qint16 weekId);
