#pragma once

#include <QString>
#include <functional>

class CDatabase;
struct PoolLocation;

// Opens the pool file at path into db. A damaged file is reported, repaired and opened again;
// when it is still damaged, offerRestore (the start-up restore) decides whether to go on, and the
// file is opened once more. Any other error is shown. Returns true when db is open.
bool OpenPoolDatabase(CDatabase& db, const QString& path,
                      const std::function<bool()>& offerRestore = {});

// Opens the pool where it is: a pool file as OpenPoolDatabase does, a pool on a server directly
// (the server keeps its own storage: there is nothing to repair or restore at start-up, so
// offerRestore is not used); a server that cannot be reached, a refused account or a database
// without a pool is shown with the connection string. Returns true when db is open.
bool OpenPoolDatabase(CDatabase& db, const PoolLocation& where,
                      const std::function<bool()>& offerRestore = {});
