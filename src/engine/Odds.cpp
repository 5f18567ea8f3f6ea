/*
 * Works out two things from a week's sheets: how the picks split between a game's two teams, and
 * what each sheet still needs from the Monday night game to win. For a list of games the shares
 * come from one tally of the sheets, for a single game from two count queries, and they are kept
 * on the game objects until written back. The chances come from correcting and ranking the week's
 * own sheets twice, once per possible winner. The sheets' ChancesAre text collects the results,
 * and the correction sheet's last cell is borrowed to hold the assumed winner.
 */
#include "Odds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "SheetScoring.h"
#include "WeekRanking.h"
#include "base/GavError.h"
#include "base/PoolConstants.h"
#include "model/CGame.h"
#include "model/CGameList.h"
#include "model/CRules.h"
#include "model/CSheetList.h"
#include "model/CTeamList.h"
#include "model/CWeek.h"
#include "model/Picks.h"
#include "store/CDatabase.h"

namespace {

// How many of the week's sheets picked iTeamId in the game.
qint32 TeamPickedCount(CDatabase& db, const CGame& game, qint16 iWeekId, qint16 iTeamId) {
    CRecordset rs = db.OpenRecordset(QStringLiteral("TeamPickedCountGet"), dbOpenSnapshot,
                                     {Param::I16(QStringLiteral("pWeekId"), iWeekId),
                                      Param::I16(QStringLiteral("pTeamId"), iTeamId),
                                      Param::I16(QStringLiteral("pGameId"), game.GameId())});
    // A missing row or a null count both mean that nobody picked the team.
    const qint32 n = rs.Eof() || rs.IsNull(0) ? 0 : rs.Int32(0);
    rs.Close();
    return n;
}

// Shares of the picks a and h of either team, in whole percent adding up to 100.
void SetOdds(CGame& game, qint32 a, qint32 h) {
    // Without picks the share would be 0 / 0, so both teams get 0 and this is the one case where
    // the two do not add up to 100.
    if (a + h == 0) {
        game.AwayOdds(0);
        game.HomeOdds(0);
        return;
    }
    // Only the away share is rounded and the home team takes the rest, which keeps the sum at 100.
    // With 1 away and 2 home picks, 33.3 becomes 33 and home gets 67.
    const qint16 away = RoundPercent(static_cast<double>(a) / (a + h) * 100);
    game.AwayOdds(away);
    game.HomeOdds(static_cast<qint16>(100 - away));
}

// How many of a week's sheets picked each team in each game, counted in one pass over the
// week's sheets: a big pool's week has thousands of them, and one count query per team would
// read them thirty times. Errors (GavError) are passed on.
class PickCounts {
  public:
    // All reading happens here; later lookups use the finished table and never touch the database.
    PickCounts(CDatabase& db, qint16 iWeekId) {
        constexpr int kPicksColumn = 2;  // of a "SheetListGet" row
        db.ForEachRow(QStringLiteral("SheetListGet"),
                      {Param::I16(QStringLiteral("pWeekId"), iWeekId)},
                      [this](const CRecordset& rs) {
                          const QString picks = rs.Text(kPicksColumn);
                          // The text holds one character per game, game g at index g - 1. Cells
                          // past kMaxGameRows have no row in the table and are left out.
                          const int n = std::min(static_cast<int>(picks.size()), kMaxGameRows);
                          for (int g = 1; g <= n; ++g) {
                              const int code = picks.at(g - 1).unicode();
                              // A larger code would index past the end of the row, so it is not
                              // counted.
                              if (code <= Picks::kMaxCode)
                                  ++m_picked[static_cast<size_t>(g)][static_cast<size_t>(code)];
                          }
                      });
    }
    // The sheets that picked iTeamId in game iGameId.
    qint32 operator()(int iGameId, int iTeamId) const {
        // The same limits as the table's own, so an id outside it gives 0 instead of an
        // out-of-bounds read.
        if (iGameId < 1 || iGameId > kMaxGameRows || iTeamId < 0 || iTeamId > Picks::kMaxCode)
            return 0;
        return m_picked[static_cast<size_t>(iGameId)][static_cast<size_t>(iTeamId)];
    }

  private:
    // Indexed directly by game id and team code, so row 0 stays unused; the braces start every
    // count at 0.
    std::array<std::array<qint32, Picks::kMaxCode + 1>, kMaxGameRows + 1> m_picked{};
};

void appendChances(CSheet& sheet, const QString& text) {
    sheet.ChancesAre(sheet.ChancesAre() + text);
}

// Corrects and ranks the week's sheets as if iWinner won the Monday night game and gives the
// sheets that would then be winners. An error in one sheet's correction goes to onFault.
void winnersIf(CWeek& week, const CRules& rules, qint16 iWinner, CSheetList& winners,
               const OnFault& onFault) {
    // The assumed winner has to be in the correction sheet before Correct runs, and the winners
    // can only be collected once Rank has set the ranks.
    week.m_CorrectionSheet.PicksTeamIdSet(week.LastGameId(), iWinner);
    Correct(week.m_SheetList, week.m_CorrectionSheet, rules, week.WeekId(), onFault);
    Rank(week.m_SheetList, rules);
    RankOnesGet(week.m_SheetList, winners);
}

// ComputeChances without putting the correction sheet's cell G back.
bool chancesOf(CWeek& week, const CRules& rules, const CTeamList& teams, const OnFault& onFault) {
    const CGameList::Ptr monday = week.m_GameList.ItemById(week.LastGameId());
    if (!monday)
        throw GavError(Err::SubscriptRange);
    const CTeamList::Ptr away = teams.ItemById(monday->AwayId());
    const CTeamList::Ptr home = teams.ItemById(monday->HomeId());
    if (!away || !home)
        throw GavError(Err::SubscriptRange);

    // The away round is finished, ranges included, before the home round starts, because ranges
    // are appended to the end of the text. A sheet winning both ways can then read "AAA 0 - 40,
    // HHH 41 - *".
    CSheetList awayWinners;
    winnersIf(week, rules, away->TeamId(), awayWinners, onFault);
    for (const CSheetList::Ptr& sheet : awayWinners)
        sheet->ChancesAre(away->TeamAbbrev());
    if (awayWinners.count() > 1)
        AddTieBreakerRanges(awayWinners, rules);

    CSheetList homeWinners;
    winnersIf(week, rules, home->TeamId(), homeWinners, onFault);
    for (const CSheetList::Ptr& sheet : homeWinners) {
        // A sheet that already won the away round keeps that text and gets the home team after a
        // comma.
        if (sheet->ChancesAre().isEmpty())
            sheet->ChancesAre(home->TeamAbbrev());
        else
            sheet->ChancesAre(sheet->ChancesAre() + QStringLiteral(", ") + home->TeamAbbrev());
    }
    if (homeWinners.count() > 1)
        AddTieBreakerRanges(homeWinners, rules);

    // Decided only if each round has exactly one winner and both are the same sheet object; the
    // pointers are compared, not the contents.
    return awayWinners.count() == 1 && homeWinners.count() == 1 &&
           awayWinners.Item(1) == homeWinners.Item(1);
}

}  // namespace

qint16 RoundPercent(double dPercent) {
    const double below = std::floor(dPercent);
    const double fraction = dPercent - below;
    double whole = below;
    // A half moves up only from an odd whole number: 87.5 gives 88, while 86.5 stays 86.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0))
        whole = below + 1;
    return static_cast<qint16>(whole);
}

void CalcOdds(CGame& game, CDatabase& db, qint16 iWeekId) {
    SetOdds(game, TeamPickedCount(db, game, iWeekId, game.AwayId()),
            TeamPickedCount(db, game, iWeekId, game.HomeId()));
}

void CalcOdds(CGameList& games, CDatabase& db, qint16 iWeekId) {
    const PickCounts picked(db, iWeekId);
    for (const CGameList::Ptr& game : games)
        SetOdds(*game, picked(game->GameId(), game->AwayId()),
                picked(game->GameId(), game->HomeId()));
}

void SaveOdds(const CGameList& games, CDatabase& db, qint16 iWeekId) {
    games.WriteBack(db, iWeekId, [](CRecordset& row, const CGame& game) {
        row.SetValue(QStringLiteral("AwayOdds"), game.AwayOdds());
        row.SetValue(QStringLiteral("HomeOdds"), game.HomeOdds());
    });
}

// All counts are read before any game changes, so a failed read leaves the games untouched. The
// new percentages must then be set on the games before WriteBack, whose callback reads them from
// there, and any exception from it puts the old ones back.
void StoreOdds(CGameList& games, CDatabase& db, qint16 iWeekId) {
    struct Odds {
        qint16 away;
        qint16 home;
    };
    std::vector<Odds> before;
    std::vector<Odds> after;
    const PickCounts picked(db, iWeekId);
    for (const CGameList::Ptr& game : games) {
        before.push_back({game->AwayOdds(), game->HomeOdds()});
        const qint32 a = picked(game->GameId(), game->AwayId());
        const qint32 h = picked(game->GameId(), game->HomeId());
        const qint16 away = a + h == 0 ? 0 : RoundPercent(static_cast<double>(a) / (a + h) * 100);
        after.push_back({away, static_cast<qint16>(a + h == 0 ? 0 : 100 - away)});
    }
    // Matches percentages to games by position, so the list must keep its order from the counting
    // to the last call.
    const auto set = [&games](const std::vector<Odds>& odds) {
        size_t i = 0;
        for (const CGameList::Ptr& game : games) {
            game->AwayOdds(odds[i].away);
            game->HomeOdds(odds[i].home);
            ++i;
        }
    };
    set(after);
    try {
        games.WriteBack(db, iWeekId, [](CRecordset& row, const CGame& game) {
            row.SetValue(QStringLiteral("AwayOdds"), game.AwayOdds());
            row.SetValue(QStringLiteral("HomeOdds"), game.HomeOdds());
        });
    } catch (...) {
        set(before);
        throw;
    }
}

void ChancesAre(CSheetList& list, const QString& sChancesAre) {
    for (const CSheetList::Ptr& sheet : list)
        sheet->ChancesAre(sChancesAre);
}

// Guesses 30, 41 and 50 show both rules. With TotalOver the borders lie halfway between
// neighbours: 0 - 35, 36 - 45, 46 - *. Without it a guess holds from its own value to just below
// the next: 0 - 40, 41 - 49, 50 - *.
void AddTieBreakerRanges(CSheetList& list, const CRules& rules) {
    const qint32 n = list.count();
    if (n == 0)
        return;
    // The ranges are built from neighbouring guesses, so the list must be in ascending order; this
    // also puts the lowest first and the highest last.
    Sort(list, 1, n, {SheetField::TieBreakerPoints});
    const int lowest = list.Item(1)->TieBreakerPoints();
    const int highest = list.Item(n)->TieBreakerPoints();
    const bool over = rules.TotalOver();
    int prev = 0;
    QString prevRange;
    for (qint32 p = 1; p <= n; ++p) {
        CSheet& sheet = *list.Item(p);
        const int g = sheet.TieBreakerPoints();
        // Equal guesses share one range. Zero is excluded because prev starts at 0, and a first
        // guess of 0 has no range to reuse yet.
        if (g == prev && g != 0) {
            appendChances(sheet, prevRange);
            continue;
        }
        // The lowest guess reaches down to 0, since prev is not a real guess at that point. The
        // halves are whole-number divisions, so an even gap such as 30 to 40 puts the midpoint 35
        // in both ranges.
        const int low = g == lowest ? 0 : (over ? g - (g - prev) / 2 : g);
        QString high = QStringLiteral("*");
        if (g != highest) {
            int next = g;
            // Skips sheets with the same guess to find the next higher one, which exists because g
            // is not the highest.
            for (qint32 k = p + 1; k <= n; ++k) {
                next = list.Item(k)->TieBreakerPoints();
                if (next > g)
                    break;
            }
            high = QString::number(over ? g + (next - g) / 2 : next - 1);
        }
        prevRange = QLatin1Char(' ') + QString::number(low) + QStringLiteral(" - ") + high;
        appendChances(sheet, prevRange);
        prev = g;
    }
}

bool ComputeChances(CWeek& week, const CRules& rules, const CTeamList& teams,
                    const OnFault& onFault) {
    bool decided = false;
    try {
        decided = chancesOf(week, rules, teams, onFault);
    } catch (const GavError&) {
        // The assumed winner must not stay behind as if it were a real result, so the cell is
        // emptied before the error is passed on. The sheets' corrections and ranks are not put
        // back here.
        week.m_CorrectionSheet.PicksTeamIdSet(week.LastGameId(), kEmptyMarker);
        throw;
    }
    week.m_CorrectionSheet.PicksTeamIdSet(week.LastGameId(), kEmptyMarker);
    return decided;
}
