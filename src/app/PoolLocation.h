#pragma once

#include <QString>

// Where the pool lives: the folder given with --pool, else $GAV_POOL_DIR, else the per-user data
// folder ("~/.local/share/GAV 96" on Linux). The database file is "GAV.MDB" in it.
QString DefaultPoolFolder();
QString PoolFilePath(const QString& folder);

// The pool one run of the program works on: a database on a PostgreSQL server (server holds its
// libpq connection string) or the pool file GAV.MDB in folder.
struct PoolLocation {
    QString server;  // empty: the pool file
    QString folder;  // the pool file's folder; empty for a server pool

    bool IsServer() const { return !server.isEmpty(); }
    // The pool file; empty for a server pool.
    QString FilePath() const { return IsServer() ? QString() : PoolFilePath(folder); }
    // Where the pool is, for messages: the connection string (ShownConnInfo) or the file's path.
    QString Describe() const;
};

// A server's connection string as messages show it: as given, except that a password in it
// (which the program refuses) is never shown.
QString ShownConnInfo(const QString& conninfo);

// Chooses the pool, the same way for every front end: --server (serverOption), else --pool
// (poolOption: a pool file chosen on the command line is never overridden by the settings file),
// else "Server=" in section "database" of gav.ini, else the pool file of $GAV_POOL_DIR or the
// default folder. An empty option counts as not given.
PoolLocation ChoosePoolLocation(const QString& serverOption, const QString& poolOption);
