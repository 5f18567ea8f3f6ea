#pragma once

#include <QString>

class CDatabase;
class PgConnection;
struct Season;

// Moving a pool between a pool file and a database on a PostgreSQL server, both ways, and
// starting a new pool on a server.

// Starts a new pool in a server database that holds none: the pool's tables and stored queries,
// then the season's teams, weeks and games and the Rules row of a new pool, as a new pool file
// gets them. A database that holds a pool is refused (3204) and left as it is.
void CreateServerPool(const QString& conninfo, const Season& season);

// Loads the pool file at file into the server database of conninfo: into a database that holds
// no pool yet (the tables and stored queries are installed on the way) or into a pool without a
// single row. The file is copied aside first and the copy is checked: it must open as a sound
// pool file (its own tables, columns and stored queries, the full integrity check), and it is
// that copy which is loaded. Everything happens in one server transaction: a refused file, a
// value a pool does not store, a server pool that holds rows (3204) or a lost connection raise
// GavError with nothing written on the server.
void RestoreFileToServer(const QString& file, const QString& conninfo);

// Copies every row of the server pool on from (one consistent state of it, read in one
// repeatable-read transaction while other copies go on writing) into the open, empty pool file
// to, in one transaction, keeping each row's identity (a table whose key is its row id keeps the
// key). The stored queries are the file's own and are not copied.
void CopyServerToFile(PgConnection& from, CDatabase& to);

// Writes the server pool open in db as an ordinary pool file at target: the file is built under a
// name of its own beside the target, checked, flushed to the disk and only then renamed over the
// target, so a failure leaves the target as it was. The file takes the mode of the file it
// replaces but is never readable by everybody. False with the reason in why.
bool BackupServerPool(const CDatabase& db, const QString& target, QString* why = nullptr);
