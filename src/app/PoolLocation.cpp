#include "PoolLocation.h"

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

QString PoolLocation::Describe() const {
    if (IsServer())
        return server;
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
