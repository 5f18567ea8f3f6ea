#pragma once

#include <QString>

// Where the pool lives: the folder given with --pool, else $GAV_POOL_DIR, else the per-user data
// folder ("~/.local/share/GAV 96" on Linux). The database file is "GAV.MDB" in it.
QString DefaultPoolFolder();
QString PoolFilePath(const QString& folder);
