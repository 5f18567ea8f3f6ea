#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class CDatabase;

// The pool's past seasons, read from the copies the new-season step kept (see NewSeason.h),
// each opened read-only: a pool file beside the pool, or a schema of the server database read
// in a read-only transaction. A copy is read only when it is exactly a pool (tables, columns,
// stored queries); the names the pool lists are checked to be kept-season names.

struct KeptWinner {
    qint32 PlayerId = 0;
    QString Name;  // "Last,First" as the lists show it; empty when the player is gone
    double Prize = 0;
};

struct KeptRank {
    qint32 PlayerId = 0;
    QString Name;
    qint16 Rank = 0;
    bool Ranked = false;  // false: below the minimum weeks (no rank)
};

struct KeptSeason {
    QString Kept;           // the file name in the pool's folder, or the schema
    QString Year;           // of the season's first game
    qint16 LastWeekId = 0;  // the week whose yearly ranks are the season's final ones; 0: none
    std::vector<KeptWinner> Winners;  // by prize, highest first
    std::vector<KeptRank> Ranks;      // by rank; the unranked last
    QString Error;                    // why the copy could not be read; the rest is then empty
};

// Every season the open pool lists, oldest first. A copy that cannot be read gives an entry with
// its Error.
std::vector<KeptSeason> ReadHistory(CDatabase& pool);

// One kept pool file, opened read-only.
KeptSeason ReadKeptFile(const QString& path);
// One kept schema of the server database of conninfo, read in a read-only transaction.
KeptSeason ReadKeptSchema(const QString& conninfo, const QString& schema);

// The form state of the history window: the seasons, one of them chosen, and its lines.
class CHistoryForm {
  public:
    explicit CHistoryForm(CDatabase& pool);

    // Reads the kept seasons (again); the newest is chosen.
    void Load();
    const std::vector<KeptSeason>& Seasons() const { return m_seasons; }
    // The entries of the season list: "1996 (GAV-1996.MDB)".
    QStringList SeasonEntries() const;
    int Chosen() const { return m_chosen; }
    void Choose(int index);
    // The chosen season's winners ("Last,First", "$12.00") and final ranks ("1", "Last,
    // First"; an unranked player's rank is empty); empty without a choice.
    std::vector<QStringList> WinnerRows() const;
    std::vector<QStringList> RankRows() const;
    // A line above the lists: the season's final week, or why it could not be read, or that
    // there are no kept seasons.
    QString Status() const;

  private:
    CDatabase& m_pool;
    std::vector<KeptSeason> m_seasons;
    int m_chosen = -1;
};
