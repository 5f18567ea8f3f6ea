#pragma once

#include <QString>
#include <functional>

class CDatabase;

// Opens the pool file at path into db. A damaged file is reported, repaired and opened again;
// when it is still damaged, offerRestore (the start-up restore) decides whether to go on, and the
// file is opened once more. Any other error is shown. Returns true when db is open.
bool OpenPoolDatabase(CDatabase& db, const QString& path,
                      const std::function<bool()>& offerRestore = {});
