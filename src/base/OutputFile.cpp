#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

constexpr int kMaxLinks = 40;

// The database files this process has open, as their paths were given.
QStringList& Protected() {
    static QStringList paths;
    return paths;
}

// The injected failure of the tests: bytes still allowed, negative when off.
qint64 g_writeBudget = -1;

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// The path of a file with its folder made canonical (links and "..", resolved), so that two
// names of the same place compare equal even when the file itself does not exist yet.
QString PlaceOf(const QString& path) {
    const QFileInfo info(OutputFile::Resolved(path));
    // canonicalFilePath is empty for a folder that does not exist; the absolute path is used then.
    const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (dir.isEmpty() ? info.absolutePath() : dir) + QLatin1Char('/') + info.fileName();
}

// Device and inode match for two hard links to one file, which a comparison of paths cannot see.
// Both files must exist, otherwise the answer is false.
bool SameInode(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(Native(a).constData(), &sa) == 0 && ::stat(Native(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Every name under which a protected database or its journals may be reached.
QStringList ProtectedNames() {
    static const char* const suffixes[] = {"", "-journal", "-wal", "-shm"};
    QStringList names;
    // Four suffixes on the given and on the resolved path make eight names per database, so a
    // journal beside a link and one beside its target are both covered.
    for (const QString& db : std::as_const(Protected()))
        for (const char* suffix : suffixes)
            names << db + QLatin1String(suffix) << OutputFile::Resolved(db) + QLatin1String(suffix);
    return names;
}

// write(2) through the layer: the whole buffer or a failure with errno set.
bool WriteAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        qint64 chunk = size;
        bool cut = false;
        // With a budget of 10 and 25 bytes to write, 10 are written, the budget drops to 0 and the
        // call fails with ENOSPC.
        if (g_writeBudget >= 0 && chunk > g_writeBudget) {
            chunk = g_writeBudget;
            cut = true;
        }
        if (chunk > 0) {
            const ssize_t n = ::write(fd, data, static_cast<size_t>(chunk));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            if (g_writeBudget >= 0)
                g_writeBudget -= n;
            data += n;
            size -= n;
            if (n < chunk)
                continue;
        }
        if (cut) {
            errno = ENOSPC;
            return false;
        }
    }
    return true;
}

bool SyncFd(int fd) {
    // A write that uses the budget up exactly succeeds; the flush after it fails.
    if (g_writeBudget == 0) {
        errno = ENOSPC;
        return false;
    }
    return ::fsync(fd) == 0;
}

void SyncFolder(const QString& dir) {
    const int fd = ::open(Native(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);  // best effort: not every file system can flush a folder
        ::close(fd);
    }
}

// Why the link at `link` (lstat gave st) may not be followed, or the empty text. As the system's
// protected links do in shared folders, a link is followed when this user owns it, or when the
// owner of its folder does and nobody else may write that folder: a link another user planted
// in a folder others can write (a shared report folder, /tmp) could aim a report, a backup or
// the settings file at any file this user may write.
bool ForeignLink(const struct stat& st, const QByteArray& folder) {
    if (st.st_uid == ::geteuid())
        return false;
    struct stat dir {};
    if (::stat(folder.isEmpty() ? "/" : folder.constData(), &dir) != 0)
        return true;
    return !(st.st_uid == dir.st_uid && (dir.st_mode & (S_IWGRP | S_IWOTH)) == 0);
}

// Follows the links on the way to path one name at a time, as the system does, and gives why
// one of them may not be followed (see ForeignLink), or the empty text.
QString LinkRefusal(const QString& path) {
    QList<QByteArray> todo = Native(QFileInfo(path).absoluteFilePath()).split('/');
    QByteArray done;  // the folders passed so far, free of links ("": the root)
    int links = 0;
    while (!todo.isEmpty()) {
        const QByteArray name = todo.takeFirst();
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..") {
            done.truncate(qMax<qsizetype>(0, done.lastIndexOf('/')));
            continue;
        }
        const QByteArray next = done + '/' + name;
        struct stat st {};
        if (::lstat(next.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            done = next;
            continue;
        }
        if (++links > kMaxLinks)
            return QStringLiteral("it is a chain of links that does not end");
        if (ForeignLink(st, done)) {
            if (todo.isEmpty())
                return QStringLiteral("it is a link that another user owns");
            return QStringLiteral("it leads through %1, a link that another user owns")
                .arg(QDir::toNativeSeparators(QFile::decodeName(next)));
        }
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(next.constData(), target.data(), target.size());
        if (n < 0)
            return SystemReason(errno);
        target.truncate(n);
        if (target.startsWith('/'))
            done.clear();
        todo = target.split('/') + todo;
    }
    return {};
}

bool Fail(QString* why, const QString& text) {
    if (why)
        *why = text;
    return false;
}

}  // namespace

namespace OutputFile {

void ProtectDatabase(const QString& path) {
    if (!path.isEmpty())
        Protected().append(QFileInfo(path).absoluteFilePath());
}

void ReleaseDatabase(const QString& path) {
    // Only one entry goes: a path registered twice stays protected until its second release. Links
    // are not followed here, so the release needs the name that was registered.
    const qsizetype at = Protected().indexOf(QFileInfo(path).absoluteFilePath());
    if (at >= 0)
        Protected().removeAt(at);
}

QString Resolved(const QString& path) {
    QString current = QFileInfo(path).absoluteFilePath();
    for (int i = 0; i < kMaxLinks; ++i) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        current = info.symLinkTarget();
    }
    // Reached after 40 links. The result may still be a link, which is how Refusal recognizes a
    // loop.
    return current;
}

QString Refusal(const QString& path) {
    if (path.isEmpty())
        return QStringLiteral("no file name was given");
    const QString target = Resolved(path);
    if (QFileInfo(target).isSymLink())
        return QStringLiteral("it is a chain of links that does not end");
    const QString link = LinkRefusal(path);
    if (!link.isEmpty())
        return link;
    const QString place = PlaceOf(target);
    const QStringList names = ProtectedNames();
    for (const QString& name : names) {
        if (PlaceOf(name) == place || SameInode(name, target))
            return QStringLiteral("it is the pool database or its journal");
    }
    struct stat st {};
    if (::stat(Native(target).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? QStringLiteral("it is a folder")
                                   : QStringLiteral("it is not a regular file");
    return {};
}

QString ShownTarget(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(Resolved(path)).absoluteFilePath());
}

bool Write(const QString& path, const QByteArray& data, QString* why) {
    const QString refusal = Refusal(path);
    if (!refusal.isEmpty())
        return Fail(why, refusal);
    const QString target = Resolved(path);
    const QFileInfo info(target);
    // A file the user may not write is not replaced behind its back through its folder.
    if (info.exists() && ::access(Native(target).constData(), W_OK) != 0)
        return Fail(why, SystemReason(errno));
    // The temporary file lies in the target's folder because rename does not work across file
    // systems. mkstemp overwrites the X characters in this buffer, so tempPath can be taken from
    // it only afterwards.
    QByteArray temp = Native(info.absoluteFilePath() + QStringLiteral(".gav-XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return Fail(why, SystemReason(errno));
    const QString tempPath = QFile::decodeName(temp);
    const auto failed = [&](int error) {
        ::close(fd);
        ::unlink(temp.constData());
        return Fail(why, SystemReason(error));
    };
    struct stat old {};
    // mkstemp makes a file that only its owner can read and write, so the mode has to be set in
    // both branches.
    if (::stat(Native(target).constData(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
        if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // Another group is only possible for its members; the file keeps the new one.
        }
    } else {
        // The mask can be read only by setting it, so it is put back at once; a mask of 022 gives
        // a new file mode 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on incomplete contents.
    if (!WriteAll(fd, data.constData(), data.size()) || !SyncFd(fd))
        return failed(errno);
    // close can still report a write error. The failed helper is not used here, since it would
    // close the descriptor a second time.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        return Fail(why, SystemReason(error));
    }
    if (!Replace(tempPath, target, why)) {
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

bool Sync(const QString& path, QString* why) {
    const int fd = ::open(Native(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return Fail(why, SystemReason(errno));
    const bool ok = SyncFd(fd);
    const int error = errno;
    ::close(fd);
    return ok || Fail(why, SystemReason(error));
}

bool Replace(const QString& from, const QString& to, QString* why) {
    if (::rename(Native(from).constData(), Native(to).constData()) != 0)
        return Fail(why, SystemReason(errno));
    SyncFolder(QFileInfo(to).absolutePath());
    return true;
}

void FailWritesAfter(qint64 bytes) {
    g_writeBudget = bytes < 0 ? -1 : bytes;
}

}  // namespace OutputFile
