#pragma once

#include <QString>
#include <QStringList>

class CDatabase;
struct Season;

// The pool file's tables and stored queries.
namespace Schema {

// Marks a pool file (SQLite application id "GAV9") and its schema version.
constexpr int kApplicationId = 0x47415639;
constexpr int kVersion = 1;

// The pool's tables in creation order.
QStringList Tables();
// Creates the tables, indexes and stored queries in an empty database.
void Install(CDatabase& db);
// True when the open database carries the pool schema (application id and tables).
bool Matches(CDatabase& db, QString* why = nullptr);
// Creates a new pool file at path with the season's teams, weeks and games, one Rules row of
// defaults and no players. Refuses an existing file.
void CreatePool(const QString& path, const Season& season);
// Adds the season's teams, its 21 weeks and its games to an open, empty pool.
void InstallSeason(CDatabase& db, const Season& season);
// Writes the Rules row of a new pool.
void InstallDefaultRules(CDatabase& db);

}  // namespace Schema
