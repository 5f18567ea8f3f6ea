#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class CDatabase;
struct Season;
struct sqlite3;

// The pool file's tables and stored queries.
namespace Schema {

// Marks a pool file (SQLite application id "GAV9") and its schema version.
constexpr int kApplicationId = 0x47415639;
constexpr int kVersion = 1;

// A stored query as the QueryDef table holds it.
struct StoredQuery {
    QString name;
    QString sql;
    QString table;   // where rows of an updatable result land; empty: read only
    QString params;  // name:I16|I32|B, comma separated
};

// The pool's tables in creation order.
QStringList Tables();
// The statements that create the pool's tables and indexes.
QStringList Statements();
// The program's own stored queries.
std::vector<StoredQuery> OwnQueries();
// Creates the tables, indexes and stored queries in an empty database.
void Install(CDatabase& db);
// Replaces every stored query of the open pool by the program's own, in one transaction.
void ReinstallQueries(CDatabase& db);

enum class Verdict {
    Pool,        // exactly the pool's tables, columns and indexes
    NotPool,     // not a pool database (another application id, or a table missing)
    Foreign,     // a pool database with something a pool does not have, or a changed object
    Unreadable,  // the schema could not be read
};
// Compares the schema of the database open on db with what Statements() creates: the same
// tables with the same columns and types, the same indexes, and nothing else (no trigger, view
// or other table). why names what differs.
Verdict Check(sqlite3* db, QString* why = nullptr);
// The names of the stored queries whose text, parameters or table are not the program's own,
// of those missing and of those a pool does not have; empty when all are the program's own.
QStringList ForeignQueries(sqlite3* db);

// Creates a new pool file at path with the season's teams, weeks and games, one Rules row of
// defaults and no players, then lets fill write more first rows (a setting). Refuses an
// existing file.
void CreatePool(const QString& path, const Season& season,
                const std::function<void(CDatabase&)>& fill = {});
// Adds the season's teams, its 21 weeks and its games to an open, empty pool.
void InstallSeason(CDatabase& db, const Season& season);
// Writes the Rules row of a new pool.
void InstallDefaultRules(CDatabase& db);

}  // namespace Schema
