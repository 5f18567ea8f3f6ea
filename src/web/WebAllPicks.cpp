// The pages of a week's picks once they may be seen: the All Picks grid (every player's picks,
// as the All Picks report lists them) and the results (the correction sheet, with the player's
// own picks against it). Each asks, for every request, the same question as the Reports
// window's print command: the All Picks not while the week is Open or Unlocked, the results not
// before the week is past Locked; for a manager as for a player.
#include "app/StartWeek.h"
#include "base/GavError.h"
#include "base/Globals.h"
#include "engine/WeekRanking.h"
#include "model/CPlayer.h"
#include "model/CSheet.h"
#include "model/CWeek.h"
#include "model/Picks.h"
#include "model/Pool.h"
#include "reports/ListReports.h"
#include "reports/ReportChecks.h"
#include "web/Html.h"
#include "web/PageParts.h"
#include "web/WebApp.h"
#include "web/WebPrompts.h"

namespace {

// The week of the page when its picks may be shown: loaded with its games, else the refusal.
struct ShownWeek {
    // WeekFor sets exactly one of the two. Callers must look at refused first, since week is null
    // whenever it is set.
    std::shared_ptr<CWeek> week;
    std::optional<WebResponse> refused;
};

// Plain text, to be escaped by the caller; a missing team gives an empty name.
QString TeamName(const CTeam* team) {
    return team ? team->TeamCity() + QLatin1Char(' ') + team->TeamName() : QString();
}

// Unlike TeamName this returns escaped text, so escaping it again would spoil a name with an
// ampersand.
QString Abbrev(const CTeam* team) {
    return team ? Html::Escape(team->TeamAbbrev()) : QString();
}

// The week a page shows, checked against the report's rule and loaded.
ShownWeek WeekFor(Pool& pool, const std::shared_ptr<CWeek>& week, ReportKind kind) {
    // The checks run from cheap to costly: 404 for an unknown week, 403 when the report may not be
    // seen yet, and 500 when reading fails. The rule is asked before games and sheets are read, so
    // a refused week is not loaded.
    if (!week)
        return {nullptr, ErrorPage(404, QStringLiteral("The pool has no such week."))};
    // The refusal is itself the sentence shown to the player; empty text means permission.
    if (const QString refusal = ReportRefusal(kind, *week); !refusal.isEmpty())
        return {nullptr, ErrorPage(403, refusal)};
    // The sheets are fetched only if the week was loaded first, as the right side of the || is
    // skipped otherwise. Either failure ends in the same error page.
    if (!LoadReportWeek(*week, pool.Database) || !ShownOnError([&] {
            week->m_SheetList.Fetch(pool.Database, week->WeekId(), week->WeekStatus());
        }))
        return {nullptr, ErrorPage(500, QStringLiteral("The week cannot be read."))};
    return {week, std::nullopt};
}

}  // namespace

// The picks are not worked out here. Each player's line is taken from the report as text and cut
// into cells, so the page depends on the report's column widths.
WebResponse WebApp::AllPicksPage(Context& c) {
    Pool& pool = c.pool;
    const ShownWeek shown = WeekFor(pool, WeekOf(c, StartWeekId(pool)), ReportKind::AllPicks);
    if (shown.refused)
        return *shown.refused;
    CWeek& week = *shown.week;
    // Sorted by the player's name and not by rank. The player list is passed along because a sheet
    // refers to its player by id.
    Sort(week.m_SheetList, 1, week.m_SheetList.count(), {SheetField::FullName}, &pool.PlayerList);

    // Two cells a game, away and home, as the report's grid has them; its marks ("x" or the
    // points of the rating) are the report's own.
    const int cell = PicksCellWidth(pool.Rules);
    // One character of a game's width is left over; the rest is shared equally by the away and the
    // home part.
    const int club = (cell - 1) / 2;
    QString games, clubs;
    for (const CGameList::Ptr& game : week.m_GameList) {
        // Plain pointers that own nothing: the teams stay alive through the pool's list, which
        // must not change while the page is built.
        const CTeam* away = pool.TeamList.ItemById(game->AwayId()).get();
        const CTeam* home = pool.TeamList.ItemById(game->HomeId()).get();
        // The game whose number equals the week's row count is the Monday game: with 14 rows, game
        // 14 is headed "Mon" and the others show their number.
        games += QStringLiteral("<th scope=\"colgroup\" colspan=\"2\">%1</th>")
                     .arg(game->GameId() == week.GameRows() ? QStringLiteral("Mon")
                                                            : QString::number(game->GameId()));
        clubs += QStringLiteral(
                     "<th scope=\"col\" class=\"club\">%5<abbr title=\"%1\">%2</abbr></th>"
                     "<th scope=\"col\" class=\"club home\">%6<abbr title=\"%3\">%4</abbr></th>")
                     .arg(Html::Escape(TeamName(away)), Abbrev(away), Html::Escape(TeamName(home)),
                          Abbrev(home), PageParts::HelmetImage(away, true),
                          PageParts::HelmetImage(home, false));
    }
    QString rows;
    const qint32 me = c.session.playerId;
    for (const CSheetList::Ptr& sheet : week.m_SheetList) {
        // A sheet whose player is not in the list keeps its row, with an empty name.
        const auto player = pool.PlayerList.ItemById(sheet->PlayerId());
        const QString line = PicksGridLine(*sheet, week.m_GameList, pool.Rules);
        QString cells;
        for (int g = 0; g < week.m_GameList.count(); ++g) {
            // The first character of the line belongs to no game. With a width of 7, say, a club
            // part has 3 characters: game 0 is cut at 1 and 4, game 1 at 8 and 11. The count
            // follows the position in the game list, the same order as the heads above, and not
            // the game's number.
            const int at = 1 + g * cell;
            cells += QStringLiteral("<td>%1</td><td class=\"home\">%2</td>")
                         .arg(Html::Escape(line.mid(at, club).trimmed()),
                              Html::Escape(line.mid(at + club, club).trimmed()));
        }
        // kEmptyMarker means no guess and leaves the cell blank, while a guess of 0 is printed. A
        // rank of 0 is blank too.
        const qint16 tie = sheet->TieBreakerPoints();
        const QString name = Html::Escape(player ? player->FullName() : QString());
        rows += QStringLiteral(
                    "<tr%1><th scope=\"row\" title=\"%2\">%2</th>%3<td>%4</td><td>%5</td></tr>")
                    .arg(sheet->PlayerId() == me ? QStringLiteral(" class=\"me\"") : QString(),
                         name, cells, tie == kEmptyMarker ? QString() : QString::number(tie),
                         sheet->Rank() ? QString::number(sheet->Rank()) : QString());
    }
    const QString title = pool.Rules.ConRating()
                              ? QStringLiteral("All Picks with Confidence Rating Points")
                              : QStringLiteral("All Picks");
    QString main = QStringLiteral("<h1>%1 <span class=\"sub\">%2</span></h1>")
                       .arg(Html::Escape(title), Html::Escape(week.WeekName())) +
                   PageParts::Notices(c.prompts);
    main += QStringLiteral("<p class=\"facts\"><span>Status: %1</span> <span>Sheets: %2</span></p>")
                .arg(Html::Escape(WeekStatusName(week.WeekStatus())))
                .arg(week.m_SheetList.count());
    // Without sheets there is a sentence in place of a table with nothing but heads.
    if (week.m_SheetList.count() == 0) {
        main += QStringLiteral("<p>Nobody has a sheet for this week.</p>");
    } else {
        main += QStringLiteral(
                    "<div class=\"scroll\"><table class=\"allpicks\"><caption class=\"sr-only\">%1 "
                    "- %2</caption>"
                    "<thead><tr><th scope=\"col\" rowspan=\"2\">Player</th>%3"
                    "<th scope=\"col\" rowspan=\"2\">Mon<br>Points</th>"
                    "<th scope=\"col\" rowspan=\"2\">Rank</th></tr><tr>%4</tr></thead>"
                    "<tbody>%5</tbody></table></div>")
                    .arg(Html::Escape(title), Html::Escape(week.WeekName()), games, clubs, rows);
    }
    main += QStringLiteral("<p><a href=\"/reports?week=%1\">Print or download the reports</a></p>")
                .arg(week.WeekId());
    WebResponse r;
    r.body = Html::Page(title + QStringLiteral(" - ") + week.WeekName(),
                        Nav(c, week.WeekId(), QStringLiteral("/allpicks")), main);
    return r;
}

// Sets the results, stored as a sheet of their own, against the player's sheet for the same week,
// game by game.
WebResponse WebApp::ResultsPage(Context& c) {
    Pool& pool = c.pool;
    const ShownWeek shown =
        WeekFor(pool, WeekOf(c, StartWeekId(pool)), ReportKind::CorrectionSheet);
    if (shown.refused)
        return *shown.refused;
    CWeek& week = *shown.week;
    // The results use the same class as a player's sheet: where a player has a pick, this one has
    // the winner. It is marked as the correction sheet before Fetch, which is given only the week
    // and no player.
    CSheet results(week.GameRows());
    results.CorrectSheet(true);
    try {
        // No row is no result yet: a correction sheet without any mark is not kept.
        results.Fetch(pool.Database, week.WeekId());
    } catch (const GavError& e) {
        return ErrorPage(500,
                         QStringLiteral("The week's results cannot be read: ") + e.description());
    }
    // Null when the player has no sheet for the week. The results are shown all the same, without
    // "your pick", marks or a guess.
    const auto mine = week.m_SheetList.ItemById(c.session.playerId);

    QString games;
    for (const CGameList::Ptr& game : week.m_GameList) {
        const qint16 g = game->GameId();
        const CTeam* away = pool.TeamList.ItemById(game->AwayId()).get();
        const CTeam* home = pool.TeamList.ItemById(game->HomeId()).get();
        // Either the id of the winning team, kTieMarker, or kEmptyMarker while there is no result.
        const int result = Picks::Code(results.picks(), g);
        // Having no sheet is treated like having no pick, so the code below needs only one test.
        const int pick = mine ? Picks::Code(mine->picks(), g) : kEmptyMarker;
        // Used for both sides of a game. After a tie both teams are styled as having won; the
        // player's pick is labelled whether it was right or not.
        const auto team = [&](const CTeam* t, int id, bool isAway) {
            const bool won = result == id || result == kTieMarker;
            return QStringLiteral("<div class=\"club%1%2\">%3<span>%4</span>%5</div>")
                .arg(isAway ? QString() : QStringLiteral(" home"),
                     won ? QStringLiteral(" won") : QString(), PageParts::HelmetImage(t, isAway),
                     Html::Escape(TeamName(t)),
                     pick == id ? QStringLiteral("<span class=\"mine\">your pick</span>")
                                : QString());
        };
        // The winner is named only if the code is one of this game's two teams. Anything else, the
        // empty marker included, reads as no result yet.
        QString outcome;
        if (result == kTieMarker)
            outcome = QStringLiteral("Tie");
        else if (result == game->AwayId() || result == game->HomeId())
            outcome = QStringLiteral("Winner: ") + TeamName(result == game->AwayId() ? away : home);
        else
            outcome = QStringLiteral("No result yet");
        // A mark needs both a pick and a winner. Take teams 4 (away) and 9 (home): result 9 with
        // pick 4 is "wrong", pick 9 is "correct", and a tie or a missing pick gets no mark.
        QString mark;
        if (pick != kEmptyMarker && result != kEmptyMarker && result != kTieMarker)
            mark = pick == result
                       ? QStringLiteral(" <span class=\"correct\">&#10003; correct</span>")
                       : QStringLiteral(" <span class=\"wrong\">wrong</span>");
        // The heading's id, "r3" for game 3, also names the section for screen readers, so the two
        // uses have to stay equal.
        games += QStringLiteral(
                     "<section class=\"game played\" aria-labelledby=\"r%1\"><h2 id=\"r%1\">%2"
                     "</h2><div class=\"teams\">%3<span class=\"at\" aria-hidden=\"true\">at"
                     "</span>%4</div><p class=\"outcome\">%5%6</p></section>")
                     .arg(QString::number(g),
                          g == week.GameRows() ? QStringLiteral("Monday night")
                                               : QStringLiteral("Game %1").arg(g),
                          team(away, game->AwayId(), true), team(home, game->HomeId(), false),
                          Html::Escape(outcome), mark);
    }
    // The correction sheet keeps Monday's real total where a player's sheet keeps the guess.
    const qint16 total = results.TieBreakerPoints();
    QString main = QStringLiteral("<h1>Results <span class=\"sub\">%1</span></h1>")
                       .arg(Html::Escape(week.WeekName())) +
                   PageParts::Notices(c.prompts);
    // The two totals treat the empty marker differently: the real one reads "not in yet", the
    // guess stays blank. Without a sheet the part about the guess is left out altogether.
    main += QStringLiteral(
                "<p class=\"facts\"><span>Status: %1</span> <span>Monday night's total points: "
                "%2</span>%3</p>")
                .arg(Html::Escape(WeekStatusName(week.WeekStatus())),
                     total == kEmptyMarker ? QStringLiteral("not in yet") : QString::number(total),
                     mine ? QStringLiteral(" <span>Your guess: %1</span>")
                                .arg(mine->TieBreakerPoints() == kEmptyMarker
                                         ? QString()
                                         : QString::number(mine->TieBreakerPoints()))
                          : QString());
    main += QStringLiteral("<div class=\"games\">%1</div>").arg(games);
    main += QStringLiteral("<p><a href=\"/reports?week=%1\">Print or download the reports</a></p>")
                .arg(week.WeekId());
    WebResponse r;
    r.body = Html::Page(QStringLiteral("Results - ") + week.WeekName(),
                        Nav(c, week.WeekId(), QStringLiteral("/results")), main);
    return r;
}
