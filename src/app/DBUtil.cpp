#include "DBUtil.h"

#include <sqlite3.h>
#include <unistd.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

#include "app/ConfirmTarget.h"
#include "app/PoolLocation.h"
#include "app/ServerPool.h"
#include "app/Settings.h"
#include "base/GavError.h"
#include "base/OutputFile.h"
#include "base/Prompts.h"
#include "model/CPlayer.h"
#include "model/Pool.h"
#include "store/CDatabase.h"
#include "store/KeptFile.h"
#include "store/RawDb.h"

namespace {

const QString kBackupFailed =
    QStringLiteral("Unable to backup database at this time. Shutdown GAV and try again.");
const QString kRestoreFailed =
    QStringLiteral("Unable to restore database at this time. GAV96 will be shutdown.");

// The wait box while a file is copied; closed before any message about the result.
class WaitWhileCopying {
  public:
    explicit WaitWhileCopying(const QString& line) { prompts().WaitShow(line); }
    ~WaitWhileCopying() { Close(); }
    WaitWhileCopying(const WaitWhileCopying&) = delete;
    WaitWhileCopying& operator=(const WaitWhileCopying&) = delete;
    void Close() {
        if (m_open)
            prompts().WaitClose();
        m_open = false;
    }

  private:
    bool m_open = true;
};

std::filesystem::path FsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Renames from over to in one step (to is replaced when it exists).
bool ReplaceFile(const QString& from, const QString& to, QString* why) {
    std::error_code ec;
    std::filesystem::rename(FsPath(from), FsPath(to), ec);
    if (ec && why)
        *why = QString::fromStdString(ec.message());
    return !ec;
}

// "ok", or what the full integrity check of a raw connection reports.
QString IntegrityOf(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(20)", -1, &st, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db));
    QStringList lines;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    if (rc != SQLITE_DONE)
        lines << QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return lines.join(QLatin1Char('\n'));
}

// Copies a file's bytes into an open file.
bool CopyInto(const QString& from, QFile& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return false;
        if (to.write(chunk) != chunk.size())
            return false;
    }
    return to.flush() && ::fsync(to.handle()) == 0;
}

bool SameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

}  // namespace

QString BackupTarget(const QString& chosen, QString* why) {
    const QString refusal = OutputFile::Refusal(chosen);
    if (!refusal.isEmpty()) {
        *why = refusal;
        return {};
    }
    const QString target = OutputFile::Resolved(chosen);
    if (!QFileInfo(target).absoluteDir().exists()) {
        *why = QStringLiteral("the folder does not exist");
        return {};
    }
    return target;
}

bool BackupDatabase(sqlite3* source, const QString& chosen, QString* why) {
    QString reason;
    const auto fail = [&](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    if (!source)
        return fail(QStringLiteral("the database is not open"));
    QString refusal;
    const QString target = BackupTarget(chosen, &refusal);
    if (target.isEmpty())
        return fail(refusal);
    const QFileInfo info(target);

    QTemporaryFile copy(info.absoluteDir().filePath(info.fileName() + QStringLiteral(".XXXXXX")));
    if (!copy.open())
        return fail(copy.errorString());
    const QString copyPath = copy.fileName();
    copy.close();
    {
        RawDb dest(copyPath, SQLITE_OPEN_READWRITE);
        if (!dest.get())
            return fail(dest.error());
        sqlite3_backup* backup = sqlite3_backup_init(dest.get(), "main", source, "main");
        if (!backup)
            return fail(QString::fromUtf8(sqlite3_errmsg(dest.get())));
        // All pages in one step: one read transaction on the source, hence one committed state.
        // A writer holding its lock makes the step busy; it is tried again for a while.
        QDeadlineTimer deadline(qMax(10000, 5 * BusyTimeoutSetting()));
        int rc;
        while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (deadline.hasExpired())
                break;
            sqlite3_sleep(5);
        }
        const int finish = sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE || finish != SQLITE_OK)
            return fail(QString::fromUtf8(sqlite3_errstr(rc != SQLITE_DONE ? rc : finish)));
        const QString integrity = IntegrityOf(dest.get());
        if (integrity != QLatin1String("ok"))
            return fail(integrity);
    }
    if (!OutputFile::Sync(copyPath, &reason))
        return fail(reason);
    // The copy takes the mode of the file it replaces, else the pool file's, but is never
    // readable by everybody: it holds every player's data.
    const char* sourceFile = sqlite3_db_filename(source, "main");
    const QString permissionsOf =
        info.exists() ? target : (sourceFile ? QFile::decodeName(sourceFile) : QString());
    if (!permissionsOf.isEmpty() && QFileInfo::exists(permissionsOf))
        QFile::setPermissions(copyPath,
                              QFile::permissions(permissionsOf) &
                                  ~(QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    if (!OutputFile::Replace(copyPath, target, &reason))
        return fail(reason);
    copy.setAutoRemove(false);
    return true;
}

CDBUtil::CDBUtil(CDatabase* db, QString poolPath, const CPlayer* loggedIn)
    : m_db(db), m_poolPath(std::move(poolPath)), m_loggedIn(loggedIn) {}

CDBUtil::CDBUtil(Pool& pool)
    : CDBUtil(&pool.Database,
              pool.Database.IsOpen() ? pool.Database.Path() : Pool::PoolFilePath(pool.Folder),
              pool.Player.get()) {}

Outcome CDBUtil::FormLoad() {
    m_Shutdown = false;
    m_Restored = false;
    if (Action != StartupRestore && !(m_loggedIn && m_loggedIn->Manager()))
        return tell(Action == Backup
                        ? QStringLiteral("Only a pool manager can back up the database.")
                        : QStringLiteral("Only a pool manager can restore the database."));
    if (Action == Restore && m_db && m_db->IsServer()) {
        // The file engine keeps the replaced pool file beside the restored one; a server pool
        // has no such place, and replacing it from here would lose it for good.
        return tell(
            QStringLiteral("The pool is on the server \"%1\" and is not replaced from here. Back "
                           "it up to a file first; a pool file is loaded into an empty server "
                           "database with: gavctl --server \"%1\" restore FILE")
                .arg(ShownConnInfo(m_db->Server())));
    }
    try {
        Prompts::FileDialog dialog;
        dialog.title = Action == Backup ? QStringLiteral("Backup Database To File")
                                        : QStringLiteral("Restore Database From File");
        dialog.fileName = QStringLiteral("gavbak.mdb");
        dialog.filter = QStringLiteral("(*.MDB) (*.mdb)");
        dialog.save = Action == Backup;
        const std::optional<QString> chosen = prompts().ChooseFile(dialog);
        if (!chosen || chosen->isEmpty())
            return Outcome::Refused(ErrorDescription(Err::Cancelled), true, Err::Cancelled);
        return Action == Backup ? backup(*chosen) : restore(*chosen);
    } catch (const GavError& e) {
        ShowError(e);
        return Outcome::Failed(e);
    }
}

Outcome CDBUtil::tell(const QString& refusal) {
    prompts().Message(refusal);
    return Outcome::Refused(refusal);
}

Outcome CDBUtil::backup(const QString& target) {
    const QFileInfo info(target);
    if (!info.absoluteDir().exists())
        return tell(QStringLiteral(
                        "The folder %1 does not exist. Please choose a file in an existing folder.")
                        .arg(QDir::toNativeSeparators(info.absolutePath())));
    // The pool file, its journal and anything but a regular file are refused; an existing file
    // is replaced only when the user agrees.
    if (Outcome confirmed = OutputFile::ConfirmTarget(target); !confirmed)
        return confirmed;
    if (SameFile(target, m_poolPath))  // the pool file while it is not open here
        return tell(kBackupFailed);
    bool ok;
    {
        WaitWhileCopying wait(QStringLiteral("Backing up the database."));
        if (m_db && m_db->IsServer()) {
            ok = BackupServerPool(*m_db, target);
        } else if (m_db && m_db->IsOpen()) {
            ok = BackupDatabase(m_db->Handle(), target);
        } else {
            RawDb source(m_poolPath, SQLITE_OPEN_READONLY);
            ok = BackupDatabase(source.get(), target);
        }
    }
    if (!ok) {
        prompts().Message(kBackupFailed);
        return Outcome::Failed(Err::FileAccess, kBackupFailed);
    }
    prompts().Message(QStringLiteral("Database backup successful."));
    return Outcome::Done();
}

Outcome CDBUtil::refuse(const QString& chosen, const QString& why) {
    return tell(QStringLiteral(
                    "%1 is not a sound GAV 96 pool database (%2). The database was not restored.")
                    .arg(QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath()), why));
}

Outcome CDBUtil::restore(const QString& chosen) {
    WaitWhileCopying wait(QStringLiteral("Restoring the database."));
    QString why;
    if (!CDatabase::IsPoolFile(chosen, &why)) {
        wait.Close();
        return refuse(chosen, why);
    }
    const auto failed = [this, &wait] {
        wait.Close();
        prompts().Message(kRestoreFailed);
        m_Shutdown = true;
        return Outcome::Failed(Err::FileAccess, kRestoreFailed);
    };
    // The chosen file is copied into the pool folder, and it is this copy that is checked and
    // then renamed over the pool file: what is checked is what goes in.
    const QFileInfo pool(m_poolPath);
    QTemporaryFile copy(
        pool.absoluteDir().filePath(pool.fileName() + QStringLiteral(".restore-XXXXXX")));
    if (!copy.open() || !CopyInto(chosen, copy))
        return failed();
    copy.close();
    try {
        CDatabase check;
        check.Open(copy.fileName());
        const QString integrity = check.IntegrityCheck();
        if (integrity != QLatin1String("ok")) {
            wait.Close();
            return refuse(chosen, integrity);
        }
    } catch (const GavError& e) {
        wait.Close();
        return refuse(chosen, e.description());
    }

    if (m_db)
        m_db->Close();
    if (pool.exists()) {
        // The previous pool file stays beside the new one, with its journal if it has one (a
        // journal left beside the new file would be played into it).
        const QString previous = KeptFile::KeepBeside(m_poolPath, QStringLiteral("previous"));
        if (previous.isEmpty())
            return failed();
        const QString journal = m_poolPath + QStringLiteral("-journal");
        if (QFileInfo::exists(journal) &&
            !ReplaceFile(journal, previous + QStringLiteral("-journal"), nullptr))
            return failed();
        // The restored file keeps the pool file's mode and group, so the office keeps its
        // access.
        KeptFile::TakeOwnership(copy.fileName(), m_poolPath);
    } else {
        KeptFile::ShareLikeNewFile(copy.fileName());
    }
    if (!ReplaceFile(copy.fileName(), m_poolPath, nullptr))
        return failed();
    copy.setAutoRemove(false);
    m_Restored = true;
    wait.Close();
    if (Action == Restore) {
        prompts().Message(QStringLiteral("Database sucessfully restored. GAV96 will be shutdown."));
        m_Shutdown = true;
    }
    return Outcome::Done();
}

std::function<bool()> StartupRestore(const QString& poolPath) {
    return [poolPath] {
        if (prompts().Message(QStringLiteral("Could not repair database.  Do you wish to restore?"),
                              Prompts::Buttons::YesNo) != Prompts::Answer::Yes)
            return false;
        CDBUtil util(nullptr, poolPath, nullptr);
        util.Action = CDBUtil::StartupRestore;
        util.FormLoad();
        return util.Restored() && !util.Shutdown();
    };
}
