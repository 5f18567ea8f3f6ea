#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "store/Season.h"

class CDatabase;
class Pool;

// Starting the next season of a pool. The players (names, details, password hashes, manager and
// quick-pick flags), the rules, the rating points and the pool settings (the master password)
// stay; the teams, weeks and games become the new season's, and the sheets, correction sheets,
// year sheets, yearly winners and NFL standings start empty, with week 1 Open.
//
// The finished season is kept whole beside the pool first:
// - a pool file GAV.MDB is copied with the online backup into "GAV-<year>.MDB" in its folder
//   (the year of the season's first game; "GAV-<year>-2.MDB" and so on when that name is taken
//   by another season), the copy made read-only and synced before the pool is touched. A kept
//   copy that holds exactly what the pool holds (a rollover cut off after its copy) is used
//   again, never rewritten;
// - a pool on a server is copied into a schema of its own in the same database,
//   "<schema>_<year>" (the pool's schema, "_2", "_3"... when taken), in the same server
//   transaction as the rollover.
// The rollover itself is one transaction: a run cut off at any point leaves the old season (and
// perhaps its kept copy) or the new season.
//
// The kept seasons are listed, oldest first, in the pool setting kKeptSeasonsSetting: file names
// in the pool's folder, or schema names on the server.
namespace NewSeason {

inline const QString kKeptSeasonsSetting = QStringLiteral("KeptSeasons");

enum class Result {
    Done,      // the new season started
    Declined,  // No to a question
    Refused,   // not a manager, or the pool cannot be rolled over (reason shown)
    Failed,    // the database or the file system reported an error (shown); nothing changed
};

struct Outcome {
    Result result = Result::Failed;
    QString reason;  // what the person read, for Refused and Failed
    QString kept;    // where the finished season is kept (a file path or a schema), for Done
};

// The question asked first, and the one asked when the season's last week is not Finished.
QString Question();
QString UnfinishedQuestion();

// The year of the open pool's season: that of its first game (empty without games).
QString SeasonYear(CDatabase& db);

// The kept seasons the pool lists (file names or schema names), oldest first.
QStringList KeptSeasons(CDatabase& db);

// The new season's schedule as a window chooses it: asks kSeasonChoice; Yes asks which season
// that comes with the program (ChooseBundledSeason: today's league or the 1996 season), No asks
// for the teams file and then the games file (the file dialogs) and reads them, checked as at
// init (a fault is shown). Nothing when cancelled or refused.
inline const QString kSeasonChoice = QStringLiteral(
    "Load a season that comes with the program?\n\nNo chooses a teams file and a games file "
    "(CSV) instead.");
std::optional<Season> ChooseSeason();

// Which season that comes with the program a new pool takes: asks kBundledChoice; Yes gives
// today's league ("current"), No the 1996 season; nothing when cancelled.
inline const QString kBundledChoice = QStringLiteral(
    "Play today's league: 32 teams, 3 preseason and 18 regular weeks?\n\nNo takes the 1996 "
    "season: 30 teams, 4 preseason and 17 regular weeks.");
std::optional<Season> ChooseBundledSeason();

// The whole step for the logged-in player of pool: a manager only; asks Question(), and
// UnfinishedQuestion() when week 21 is not Finished; keeps the finished season, rolls over to
// season and reloads the pool's lists (the logged-in player stays logged in). Every refusal and
// failure is shown through the prompts before it returns; so is the closing notice.
Outcome Start(Pool& pool, const Season& season);

}  // namespace NewSeason
