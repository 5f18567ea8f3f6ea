#include "Gavctl.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "app/PoolLocation.h"
#include "store/CDatabase.h"
#include "store/GavError.h"
#include "store/Schema.h"
#include "store/Season.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: gavctl [--pool DIR] init [--teams TEAMS.csv --games GAMES.csv]\n"
                 "       gavctl [--pool DIR] check\n");
    return 1;
}

int init(const QString& folder, const QStringList& args) {
    QString teams, games;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--teams") && i + 1 < args.size())
            teams = args[++i];
        else if (args[i] == QLatin1String("--games") && i + 1 < args.size())
            games = args[++i];
        else
            return usage();
    }
    if (teams.isEmpty() != games.isEmpty())
        return usage();
    const QString path = PoolFilePath(folder);
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "%s already exists.\n", qPrintable(QDir::toNativeSeparators(path)));
        return 2;
    }
    Season season = teams.isEmpty() ? BundledSeason() : ReadSeasonFiles(teams, games);
    QDir().mkpath(folder);
    Schema::CreatePool(path, season);
    std::printf("Created %s\n", qPrintable(QDir::toNativeSeparators(path)));
    return 0;
}

int check(const QString& folder) {
    CDatabase db;
    db.Open(PoolFilePath(folder));
    const QString result = db.IntegrityCheck();
    std::printf("%s\n", qPrintable(result));
    return result == QLatin1String("ok") ? 0 : 2;
}

}  // namespace

int RunGavctl(const QStringList& arguments) {
    QStringList args = arguments.mid(1);
    QString folder = DefaultPoolFolder();
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString opt = args.takeFirst();
        if (opt == QLatin1String("--pool") && !args.isEmpty())
            folder = args.takeFirst();
        else
            return usage();
    }
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    try {
        if (command == QLatin1String("init"))
            return init(folder, args);
        if (command == QLatin1String("check") && args.isEmpty())
            return check(folder);
    } catch (const GavError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 2;
    }
    return usage();
}
