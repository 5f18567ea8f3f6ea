#include "Pool.h"

#include "base/GavError.h"
#include "store/Season.h"

QString Pool::PoolFilePath(const QString& folder) {
    return folder + QLatin1Char('/') + CDatabase::kFileName;
}

void Pool::Open(const QString& folder) {
    Database.Open(PoolFilePath(folder));
    Folder = folder;
}

bool Pool::Load() {
    PlayerList.Fetch(Database);
    // The weeks compute their pots from the rules.
    Rules.Fetch(Database);
    try {
        Shape = ReadSeasonShape(Database);
        WeekList.Fetch(Database, Rules, Shape);
        TeamList.Fetch(Database);
    } catch (const GavError& e) {
        ShowError(e);
        return false;
    }
    return true;
}
