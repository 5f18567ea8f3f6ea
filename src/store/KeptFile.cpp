#include "KeptFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace KeptFile {

QString KeepBeside(const QString& path, const QString& kind) {
    const QString stem = path + QLatin1Char('.') + kind + QLatin1Char('-') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QByteArray from = QFile::encodeName(path);
    for (int n = 1; n < 10000; ++n) {
        const QString name = n == 1 ? stem : stem + QStringLiteral("-%1").arg(n);
        const QByteArray to = QFile::encodeName(name);
        // link() and the copy both refuse an existing name, so two programs keeping a file at
        // the same moment get two names.
        if (::link(from.constData(), to.constData()) == 0)
            return name;
        if (errno == EEXIST)
            continue;
        if (QFileInfo::exists(name))
            continue;
        if (QFile::copy(path, name))
            return name;
        if (!QFileInfo::exists(name))
            return {};
    }
    return {};
}

bool TakeOwnership(const QString& path, const QString& like) {
    struct stat st {};
    if (::stat(QFile::encodeName(like).constData(), &st) != 0)
        return false;
    const QByteArray target = QFile::encodeName(path);
    // The group first: changing it may clear the set-group-id bit, which the mode then restores.
    if (::chown(target.constData(), static_cast<uid_t>(-1), st.st_gid) != 0) {
        // Not a member of that group: the file keeps the user's own group.
    }
    return ::chmod(target.constData(), st.st_mode & 07777) == 0;
}

void ShareLikeFolder(const QString& path) {
    struct stat folder {};
    struct stat file {};
    const QByteArray target = QFile::encodeName(path);
    if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) != 0 ||
        ::stat(target.constData(), &file) != 0)
        return;
    if (folder.st_mode & S_IWGRP)
        ::chmod(target.constData(), (file.st_mode & 07777) | S_IRGRP | S_IWGRP);
}

void ShareLikeNewFile(const QString& path) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(path).constData(), 0666 & ~mask);
    ShareLikeFolder(path);
}

}  // namespace KeptFile
