#include "PoolLocation.h"

#include <QDir>
#include <QStandardPaths>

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
