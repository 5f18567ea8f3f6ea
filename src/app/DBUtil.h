#pragma once

#include <QString>
#include <functional>

#include "base/Outcome.h"

class CDatabase;
class CPlayer;
class Pool;
struct sqlite3;

// Backup and restore of the pool file. The file is chosen through the prompts' file dialog
// (proposed name "gavbak.mdb").
//
// A backup is a consistent copy taken with SQLite's online backup from the open pool, so other
// copies of the program may go on writing meanwhile; an existing file is replaced only when the
// user agrees, and only once the copy is complete.
//
// A restore first checks that the chosen file is a sound pool database; anything else is refused
// and the pool file is not touched. It then swaps the file in atomically (a checked copy in the
// pool folder renamed over the pool file) and keeps the previous pool file beside it, as
// "GAV.MDB.previous-<date>-<time>". The program must then end (Shutdown()).
//
// On a pool on a server a backup writes an ordinary pool file (BackupServerPool); a restore is
// refused with a message: the server pool is not replaced from the program, a pool file is
// loaded into an empty server database instead (RestoreFileToServer, gavctl restore).
class CDBUtil {
  public:
    enum Action : qint16 {
        Restore = 1,        // File > Restore
        Backup = 2,         // File > Backup
        StartupRestore = 3  // offered at start-up when the pool file cannot be repaired
    };

    // db: the pool's connection (nullptr when there is none); poolPath: the pool file;
    // loggedIn: the player who runs the operation (backup and restore are for managers only;
    // the start-up restore runs before anybody logs in).
    CDBUtil(CDatabase* db, QString poolPath, const CPlayer* loggedIn);
    explicit CDBUtil(Pool& pool);

    qint16 Action = Backup;

    // Does the whole operation: the file dialog, the checks, the copy and the messages. Done
    // when the copy was made or the file restored; refused (a cancelled file dialog with
    // Err::Cancelled, an existing file kept with Err::FileExists) or failed otherwise, every
    // message already shown.
    Outcome FormLoad();

    // The program must end now (after every restore that got as far as replacing the file, and
    // after a failed one).
    bool Shutdown() const { return m_Shutdown; }
    // The pool file was replaced by the chosen one.
    bool Restored() const { return m_Restored; }

  private:
    Outcome backup(const QString& target);
    Outcome restore(const QString& chosen);
    Outcome refuse(const QString& chosen, const QString& why);
    // Shows a refusal and gives it as the outcome.
    static Outcome tell(const QString& refusal);

    CDatabase* m_db;
    QString m_poolPath;
    const CPlayer* m_loggedIn;
    bool m_Shutdown = false;
    bool m_Restored = false;
};

// Copies the database open on source into the file target with SQLite's online backup: one read
// transaction, so the copy holds one committed state even while other connections write. The
// copy is written beside target and renamed over it only when it is complete and passes the
// integrity check. False with the reason in why when it could not be made.
bool BackupDatabase(sqlite3* source, const QString& target, QString* why = nullptr);

// The file a backup chosen as chosen writes (links followed); empty, with why, when it is a file
// no backup may replace (the pool file, a folder, a device...) or its folder does not exist.
QString BackupTarget(const QString& chosen, QString* why);

// The restore offered at start-up when the pool file at poolPath is damaged beyond repair: asks
// "Could not repair database.  Do you wish to restore?" and, on Yes, restores a chosen backup
// without further messages. True when the file was restored and start-up may open it; pass it
// to OpenPoolDatabase.
std::function<bool()> StartupRestore(const QString& poolPath);
