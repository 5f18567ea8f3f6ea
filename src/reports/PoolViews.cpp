/*
 * Turns pool data into display text for the standings and for the year's winners. Database reads
 * run inside GoOn, so after a failed one the caller still gets a view holding whatever was
 * gathered by then. YearWinners works on the last week's own year sheet list by reference, so its
 * refetch and new order remain in the pool afterwards.
 */
#include "PoolViews.h"

#include "ListReports.h"
#include "RankForm.h"
#include "app/GoOn.h"
#include "base/GavError.h"
#include "engine/Standings.h"
#include "engine/YearTotals.h"
#include "model/CTeamStandingsList.h"
#include "model/Pool.h"

QString StandingsCaption(const QString& sWeekName) {
    return QStringLiteral("NFL Standings - ") + sWeekName;
}

QList<StandingsRow> StandingsRows(Pool& pool, qint16 iWeekId) {
    CTeamStandingsList list;
    list.PreseasonWeeks(pool.Shape.PreseasonWeeks);  // the regular season's totals start after them
    GoOn(pool, [&] { list.Fetch(pool.Database, iWeekId); });  // shown; the rows read stay
    QList<StandingsRow> rows;
    rows.reserve(list.count());
    for (const auto& record : list) {
        const auto team = pool.TeamList.ItemById(record->TeamId());
        // A team id not in the team list leaves the name blank but keeps the row and its figures.
        rows.append({team ? team->TeamCity() + QLatin1Char(' ') + team->TeamName() : QString(),
                     NFLRecord(*record), QString::number(record->PointsFor()),
                     QString::number(record->PointsAgainst())});
    }
    return rows;
}

YearWinnerView YearWinners(Pool& pool) {
    YearWinnerView view;
    // The count doubles as the last week's id, which holds only while ids run from 1 without gaps.
    const auto last = pool.WeekList.ItemById(pool.WeekList.count());
    if (!last)
        return view;
    CYearSheetList& list = last->m_YearSheetList;
    // What cannot be read or sorted is shown; the view holds what there is.
    if (!GoOn(pool, [&] { list.Fetch(pool.Database, last->WeekId(), last->WeekStatus()); }))
        return view;
    GoOn(pool, [&] { Sort(list, 1, list.count(), {YearField::Rank}, &pool.PlayerList); });
    // Needs the rank order from the sort: ranks 1, 1, 2 give two names, and a tie of four shows
    // three.
    for (int k = 1; k <= 3 && k <= list.count(); ++k) {
        const auto sheet = list.Item(k);
        if (sheet->Rank() != 1)
            break;
        const auto player = pool.PlayerList.ItemById(sheet->PlayerId());
        view.winners << (player ? player->FirstName() + QLatin1Char(' ') + player->LastName()
                                : QString());
    }
    if (!GoOn(pool, [&] { pool.YearWinnerList.Fetch(pool.Database); }))
        return view;
    // Ends at the first player without a winner record, so paid players must stand together at the
    // top.
    for (const auto& sheet : list) {
        const auto winner = pool.YearWinnerList.ItemById(sheet->PlayerId());
        if (!winner)
            break;
        const auto player = pool.PlayerList.ItemById(sheet->PlayerId());
        // One tab-separated string per player, its fields in the order of YearWinnerHeader.
        view.paid << (player ? player->FullName() : QString()) + QLatin1Char('\t') +
                         YearRankText(sheet->Rank()) + QLatin1Char('\t') +
                         FormatAmount(winner->Account());
    }
    return view;
}

QString YearWinnerHeader(int nameSpaces) {
    return QStringLiteral("Player") + QString(std::max(0, nameSpaces), QLatin1Char(' ')) +
           QStringLiteral("\tRank\tPool Points");
}
