// season new: the next season of the pool; show history: the kept seasons as JSON.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "CliSession.h"
#include "app/NewSeason.h"
#include "app/SeasonHistory.h"
#include "store/Season.h"

// Everything that can be judged from the command line is checked first, so a usage error ends the
// command before OpenAndLogin touches the pool. After that, a failed login and any result of
// NewSeason::Start other than Done both exit with Refused.
int CmdSeason(CliSession& s, const QStringList& args) {
    if (args.value(0) != QLatin1String("new"))
        return UsageError(QStringLiteral("season takes: new"));
    QCommandLineParser parser;
    AddSeasonOptions(parser);
    if (!ParseOptions(parser, args.mid(1), QStringLiteral("season new")))
        return Exit::Usage;
    if (!parser.positionalArguments().isEmpty())
        return UsageError(QStringLiteral("season new takes no arguments"));
    const QString fault = SeasonOptionsFault(parser, QStringLiteral("season new"));
    if (!fault.isEmpty())
        return UsageError(fault);
    if (!s.AsPlayer)
        return UsageError(QStringLiteral("season new needs --as PLAYER_ID (a pool manager)"));
    // The new season is read and checked completely, as at init, before the pool is opened.
    const Season season = SeasonOf(parser);
    if (!s.OpenAndLogin())
        return Exit::Refused;
    const NewSeason::Outcome outcome = NewSeason::Start(s.pool, season);
    if (outcome.result != NewSeason::Result::Done)
        return Exit::Refused;
    // The kept name is printed only after Done, so a script can take a line on standard output as
    // proof that the new season was started.
    std::printf("%s\n", qPrintable(outcome.kept));
    return Exit::Done;
}

// CmdShow calls this for show history. The seasons keep the order ReadHistory gives, and an empty
// history yields an empty Seasons array.
QJsonObject ShowHistory(Pool& pool) {
    QJsonArray seasons;
    for (const KeptSeason& kept : ReadHistory(pool.Database)) {
        QJsonObject season{{QStringLiteral("Kept"), kept.Kept},
                           {QStringLiteral("Year"), kept.Year}};
        // A season with an Error is listed with Kept, Year and Error alone, so it does not hide
        // the others. Readers must expect YearWinners and YearRanks to be absent there.
        if (!kept.Error.isEmpty()) {
            season.insert(QStringLiteral("Error"), kept.Error);
            seasons.append(season);
            continue;
        }
        QJsonArray winners, ranks;
        for (const KeptWinner& w : kept.Winners)
            winners.append(QJsonObject{{QStringLiteral("PlayerId"), w.PlayerId},
                                       {QStringLiteral("FullName"), w.Name},
                                       {QStringLiteral("Prize"), w.Prize}});
        // An unranked player keeps the Rank key with null, since a default QJsonValue is null.
        for (const KeptRank& r : kept.Ranks)
            ranks.append(QJsonObject{
                {QStringLiteral("PlayerId"), r.PlayerId},
                {QStringLiteral("FullName"), r.Name},
                {QStringLiteral("Rank"), r.Ranked ? QJsonValue(r.Rank) : QJsonValue()}});
        season.insert(QStringLiteral("LastWeekId"), kept.LastWeekId);
        season.insert(QStringLiteral("YearWinners"), winners);
        season.insert(QStringLiteral("YearRanks"), ranks);
        seasons.append(season);
    }
    return {{QStringLiteral("Seasons"), seasons}};
}
