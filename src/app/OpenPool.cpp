/*
 * Opens the pool in up to three attempts: as it stands, after a repair, and after the caller's
 * restore. From the first two, only an error that Unreadable accepts leads to the next attempt;
 * any other is shown and ends in false. The overload for a PoolLocation sends a file pool through
 * that ladder and gives a server pool a single attempt.
 */
#include "OpenPool.h"

#include "app/PoolLocation.h"
#include "app/Settings.h"
#include "base/GavError.h"
#include "base/Prompts.h"
#include "store/CDatabase.h"

namespace {

// The pool's own file unreadable as a pool (a damaged page, or a damaged header that no longer
// says what the file is): worth a repair, then a restore.
bool Unreadable(const GavError& e) {
    return e.number() == Err::Damaged || e.number() == Err::NotPoolDatabase;
}

}  // namespace

bool OpenPoolDatabase(CDatabase& db, const QString& path,
                      const std::function<bool()>& offerRestore) {
    const int timeout = BusyTimeoutSetting();
    try {
        db.Open(path, timeout);
        return true;
    } catch (const GavError& e) {
        if (!Unreadable(e)) {
            ShowError(e);
            return false;
        }
    }
    prompts().Message(
        QStringLiteral("Database has been corrupted.  Attempting to repair database."));
    try {
        // The repair and the second opening share one try, so an error from either is judged
        // alike: still unreadable goes on to the restore, anything else is shown and ends here.
        CDatabase::Repair(path);
        db.Open(path, timeout);
        return true;
    } catch (const GavError& e) {
        if (!Unreadable(e)) {
            ShowError(e);
            return false;
        }
    }
    // Without a callback, or when it declines, the answer is false and no further message comes
    // from here.
    if (!offerRestore || !offerRestore())
        return false;
    try {
        db.Open(path, timeout);
        return true;
    } catch (const GavError& e) {
        ShowError(e);
        return false;
    }
}

bool OpenPoolDatabase(CDatabase& db, const PoolLocation& where,
                      const std::function<bool()>& offerRestore) {
    if (!where.IsServer())
        return OpenPoolDatabase(db, where.FilePath(), offerRestore);
    try {
        db.OpenServer(where.server, BusyTimeoutSetting());
        return true;
    } catch (const GavError& e) {
        ShowErrorMessage(
            e.number(),
            QStringLiteral("The pool on the server \"%1\" could not be opened: %2")
                .arg(where.Describe(),
                     e.description().isEmpty() ? ErrorDescription(e.number()) : e.description()));
        return false;
    }
}
