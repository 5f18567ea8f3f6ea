/*
 * Keeps the teams' won-lost records and orders them into division tables. GameStandingsSet fills
 * in one week's values for the two teams of a game, and UpdateStandings stores them and reads the
 * list back. The text, percentage and division functions work on the season totals, so they
 * reflect a new week only after that reading back.
 */
#include "Standings.h"

#include "base/GavError.h"
#include "model/CTeamList.h"
#include "model/CTeamStandings.h"
#include "model/CTeamStandingsList.h"

#include <algorithm>
#include <map>

// Sets all three values each time, so a changed result leaves nothing of the earlier one behind.
void NFLRecordSet(CTeamStandings& record, qint16 iW, qint16 iL, qint16 iT) {
    record.GameW(iW);
    record.GameL(iL);
    record.GameT(iT);
}

QString NFLRecord(const CTeamStandings& record) {
    QString text =
        QString::number(record.Win()) + QLatin1Char('-') + QString::number(record.Loss());
    if (record.Tie() != 0)
        text += QLatin1Char('-') + QString::number(record.Tie());
    return text;
}

void GameStandingsSet(CTeamStandings& Away, CTeamStandings& Home, GameMark mark, int iAwayScore,
                      int iHomeScore, bool bSpread) {
    // A score of 0 to 0 cannot be told from empty score boxes, so the mark stands then. Otherwise
    // the plain scores decide: with a home score of 24 to 20, a mark of AwayWins against the
    // spread still records a home win.
    if (bSpread && (iAwayScore != 0 || iHomeScore != 0)) {
        if (iHomeScore > iAwayScore)
            mark = GameMark::HomeWins;
        else if (iHomeScore < iAwayScore)
            mark = GameMark::AwayWins;
        else
            mark = GameMark::Tie;
    }
    switch (mark) {
        case GameMark::AwayWins:
            NFLRecordSet(Away, 1, 0, 0);
            NFLRecordSet(Home, 0, 1, 0);
            break;
        case GameMark::HomeWins:
            NFLRecordSet(Away, 0, 1, 0);
            NFLRecordSet(Home, 1, 0, 0);
            break;
        case GameMark::Tie:
            NFLRecordSet(Away, 0, 0, 1);
            NFLRecordSet(Home, 0, 0, 1);
            break;
        // An unmarked game clears any result set before, while the points below are still taken
        // from the scores.
        case GameMark::None:
            NFLRecordSet(Away, 0, 0, 0);
            NFLRecordSet(Home, 0, 0, 0);
            break;
    }
    // Each score goes in twice, as points for one team and points against the other.
    Away.GamePF(static_cast<qint16>(iAwayScore));
    Home.GamePA(static_cast<qint16>(iAwayScore));
    Home.GamePF(static_cast<qint16>(iHomeScore));
    Away.GamePA(static_cast<qint16>(iHomeScore));
}

bool UpdateStandings(CTeamStandingsList& list, CDatabase& db, qint16 iWeekId) {
    if (!list.Save(db, iWeekId))
        return false;
    list.Fetch(db, iWeekId);
    return true;
}

double WinningPercentage(const CTeamStandings& record) {
    const int games = record.Win() + record.Loss() + record.Tie();
    // A record of 9-6-1 gives 9.5 / 16 = 0.59375. Dividing by 2.0 keeps the half that integer
    // division would drop.
    return games == 0 ? 0.0 : (record.Win() + record.Tie() / 2.0) / games;
}

std::vector<DivisionStandings> StandingsByDivision(const CTeamStandingsList& list,
                                                   const CTeamList& teams,
                                                   const std::vector<SeasonDivision>& divisions) {
    std::vector<DivisionStandings> out;
    // Holds positions rather than pointers, because out may move its elements as it grows. If a
    // DivisionId occurs twice, emplace keeps the first position and the second entry stays without
    // teams.
    std::map<int, size_t> at;  // DivisionId -> position in out
    for (const SeasonDivision& d : divisions) {
        at.emplace(d.DivisionId, out.size());
        out.push_back({d, {}});
    }
    for (const auto& record : list) {
        const auto team = teams.ItemById(record->TeamId());
        // A record whose team is not in the team list is left out too.
        const auto it = team ? at.find(team->DivisionId()) : at.end();
        if (it != at.end())
            out[it->second].teams.push_back(record);
    }
    for (DivisionStandings& d : out)
        std::stable_sort(d.teams.begin(), d.teams.end(), [](const auto& a, const auto& b) {
            // Records of 8-8-0 and 7-7-2 both come to exactly 0.5 and go on to points for. TeamId
            // comes last so that teams level on both still get a fixed order.
            const double pa = WinningPercentage(*a), pb = WinningPercentage(*b);
            if (pa != pb)
                return pa > pb;
            if (a->PointsFor() != b->PointsFor())
                return a->PointsFor() > b->PointsFor();
            return a->TeamId() < b->TeamId();
        });
    return out;
}
