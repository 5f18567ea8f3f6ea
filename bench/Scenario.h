#pragma once

#include <QString>
#include <random>
#include <vector>

#include "base/PoolConstants.h"

struct sqlite3;
struct sqlite3_stmt;

// The season the benchmarks run on: N players with confidence ratings and spreads on, every
// player with a complete sheet each week, every tenth player a quick-pick player who saves no
// sheet of his own. The rows are put in with plain prepared SQL in one transaction (the
// passwords are placeholders, never hashed), so that even 10,000 players take seconds.
namespace Scenario {

// The week of the 1996 season that is locked and corrected once (weeks before it are
// finished): 14 games on its 15 rows.
constexpr int kLockWeek = 10;
// The week corrected again while every later week is corrected.
constexpr int kRecorrectWeek = 5;
// Players with id % kQuikPikEvery == 0 ask for quick picks.
constexpr int kQuikPikEvery = 10;
// The pool manager who runs the workflows.
constexpr int kManagerId = 1;

// The season the scenario plays, one of the seasons that come with the program: "1996" (the
// default: 15 game rows, 4 preseason weeks) or "current" (today's league: 16 rows, 3 preseason
// weeks, byes). Set before the first scenario is built.
void SetSeason(const QString& name);
const QString& SeasonName();
int GameRows();
int PreseasonWeeks();
// The week that is locked and corrected once: kLockWeek of the 1996 season; in today's league
// WeekId 7 ("Week 4"), a week of 16 games.
int LockWeek();

enum class State {
    // Weeks 1 to 9 finished; week 10 open with the sheets of the players who are not quick-pick
    // players.
    LockWeekOpen,
    // Weeks 1 to 9 finished; week 10 locked with a complete sheet for every player.
    LockWeekLocked,
    // All 21 weeks finished.
    SeasonFinished,
};

// A game as the scenario knows it.
struct Game {
    int weekId = 0, gameId = 0, homeId = 0, awayId = 0;
    double spread = 0;
};

// A sheet row as written (or about to be written): what the baseline writes.
struct SheetRow {
    int playerId = 0, weekId = 0;
    QString picks, ratings;
    int touchedBase = 0, tieBreakerPoints = 255, tieBreakerDiff = 0, rank = 0, ratingPoints = 0,
        correct = 0, wrong = 0;
    QString chancesAre;
};

struct YearSheetRow {
    int playerId = 0, weekId = 0, tieBreakerDiff = 0, rank = 0;
    double account = 0;
    int ratingPoints = 0, correct = 0, wrong = 0, weeksPlayed = 0;
};

// One week's results: the final score of every game (by GameId).
struct WeekResult {
    std::vector<int> awayScore, homeScore;  // indexed by GameId (0 unused)
};

// Creates the pool file at path in the given state. Throws std::runtime_error on failure.
void Build(const QString& path, int players, State state);

// The games of the scenario's season, by week (index 1..21).
const std::vector<std::vector<Game>>& Games();

// The scores of a week's games, the same for every N and every call.
WeekResult ResultOf(int weekId);

// A complete sheet (picks, ratings, guess) of a player for a week, drawn from gen.
SheetRow RandomSheet(int playerId, int weekId, std::mt19937& gen);

// A few raw sqlite3 helpers shared with the baseline measurements.
class Db {
  public:
    explicit Db(const QString& path);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    sqlite3* handle() const { return m_db; }
    void exec(const char* sql);
    sqlite3_stmt* prepare(const char* sql);

  private:
    sqlite3* m_db = nullptr;
};

// Binds a QString as UTF-8 text.
void BindText(sqlite3_stmt* st, int index, const QString& text);
// Binds a row in column order: PlayerId, WeekId, Picks, CRatings, TouchedBase, TieBreakerPoints,
// TieBreakerDiff, Rank, RatingPoints, CorrectCount, WrongCount, ChancesAre (parameters 1 to 12).
void BindSheet(sqlite3_stmt* st, const SheetRow& s);
// PlayerId, WeekId, TieBreakerDiff, Rank, Account, RatingPoints, CorrectCount, WrongCount,
// WeeksPlayed (parameters 1 to 9).
void BindYearSheet(sqlite3_stmt* st, const YearSheetRow& y);
// Steps a prepared write to its end and resets it; throws on an error.
void StepDone(sqlite3* db, sqlite3_stmt* st);

}  // namespace Scenario
