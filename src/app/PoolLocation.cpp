/*
 * Decides where the pool lives and words that place for messages. ChoosePoolLocation fills either
 * server or folder, never both, and IsServer goes by server alone, so callers can tell the two
 * kinds apart. Describe passes a connection string through ShownConnInfo, which keeps a password
 * in it out of messages.
 */
#include "PoolLocation.h"

#include <libpq-fe.h>

#include <cstring>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/Settings.h"
#include "store/CDatabase.h"

QString DefaultPoolFolder() {
    const QString env = qEnvironmentVariable("GAV_POOL_DIR");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/GAV 96");
}

QString PoolFilePath(const QString& folder) {
    return QDir(folder).filePath(CDatabase::kFileName);
}

QString ShownConnInfo(const QString& conninfo) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    // A string libpq cannot parse is not echoed even in part, because a password could be anywhere
    // in it.
    if (!options) {
        PQfreemem(error);
        return QStringLiteral("(a connection string that cannot be read)");
    }
    bool password = false;
    QStringList parts;
    for (const PQconninfoOption* o = options; o->keyword; ++o) {
        // The parsed array has an entry for every keyword libpq knows, so those without a value
        // are skipped.
        if (!o->val || !*o->val)
            continue;
        if (std::strcmp(o->keyword, "password") == 0) {
            password = true;
            parts << QStringLiteral("password=(not shown)");
            continue;
        }
        QString value = QString::fromUtf8(o->val);
        // Backslashes are doubled first; the other way round, the backslash put before a quote
        // would be doubled as well. The value o'k becomes o\'k.
        value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        value.replace(QLatin1Char('\''), QLatin1String("\\'"));
        parts << QString::fromUtf8(o->keyword) + QStringLiteral("='") + value + QLatin1Char('\'');
    }
    PQconninfoFree(options);
    // The rebuilt text is used only when a password was found; otherwise the string comes back
    // exactly as it was given.
    return password ? parts.join(QLatin1Char(' ')) : conninfo;
}

QString PoolLocation::Describe() const {
    if (IsServer())
        return ShownConnInfo(server);
    return QDir::toNativeSeparators(QFileInfo(FilePath()).absoluteFilePath());
}

PoolLocation ChoosePoolLocation(const QString& serverOption, const QString& poolOption) {
    PoolLocation where;
    if (!serverOption.trimmed().isEmpty()) {
        where.server = serverOption.trimmed();
        return where;
    }
    if (!poolOption.isEmpty()) {
        where.folder = poolOption;
        return where;
    }
    const QString configured =
        ReadSettingIn(QStringLiteral("database"), QStringLiteral("Server")).trimmed();
    if (!configured.isEmpty()) {
        where.server = configured;
        return where;
    }
    where.folder = DefaultPoolFolder();
    return where;
}
