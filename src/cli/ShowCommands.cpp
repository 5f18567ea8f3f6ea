// show week|rank|yearrank|standings W, show winners, show players: the pool's state as JSON,
// with the property names of the records.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <vector>

#include "CliSession.h"
#include "app/Login.h"
#include "base/Globals.h"
#include "base/PoolConstants.h"
#include "engine/Standings.h"
#include "engine/WeekRanking.h"
#include "engine/YearTotals.h"
#include "model/CTeamStandingsList.h"
#include "model/Picks.h"

namespace {

// The array has kLength entries whatever the number of games in the week. Picks::Code counts games
// from 1 and JSON arrays from 0, so game 1 stands at index 0.
QJsonArray Codes(const QString& s) {
    QJsonArray a;
    for (int g = 1; g <= Picks::kLength; ++g)
        a.append(Picks::Code(s, g));
    return a;
}

// A weekly tie-breaker difference; null while the Monday night total is not known (255).
QJsonValue DiffJson(qint16 iDiff) {
    // Both arms are built as QJsonValue because the conditional operator needs one common type. A
    // difference of 7 is written as 7, and 0 stays 0, so an exact guess differs from an unknown
    // one.
    return iDiff == kEmptyMarker ? QJsonValue(QJsonValue::Null) : QJsonValue(iDiff);
}

// A yearly rank; null for a player below the minimum weeks (32000).
QJsonValue YearRankJson(qint16 iRank) {
    // The marker must not reach the output as a number, or a reader would take 32000 for a real
    // place. A rank of 4 is written as 4.
    return iRank == kRankBelowMinimumWeeks ? QJsonValue(QJsonValue::Null) : QJsonValue(iRank);
}

// An id that is not in PlayerList gives an empty name, so the callers still write the row with its
// PlayerId.
QString FullName(const Pool& pool, qint32 iPlayerId) {
    const auto player = pool.PlayerList.ItemById(iPlayerId);
    return player ? player->FullName() : QString();
}

// Like FullName, an unknown id gives an empty text instead of dropping the game from the output.
QString TeamAbbrev(const Pool& pool, qint16 iTeamId) {
    const auto team = pool.TeamList.ItemById(iTeamId);
    return team ? team->TeamAbbrev() : QString();
}

// ShowWeek, ShowRank and ShowYearRank start their objects from this. It copies the status the week
// object holds, so the caller must run FetchWeekStatus first or an old status is shown.
QJsonObject WeekHeader(const CWeek& week) {
    return {{QStringLiteral("WeekId"), week.WeekId()},
            {QStringLiteral("WeekName"), week.WeekName()},
            {QStringLiteral("WeekType"), week.WeekType()},
            {QStringLiteral("WeekStatus"), week.WeekStatus()},
            {QStringLiteral("WeekStatusName"), WeekStatusName(week.WeekStatus())}};
}

// Whether the logged-in player (if any) may see player iPlayerId's picks of the week: always
// once the week is no longer Open, in an Open week his own, a manager's view or with the rule
// that lets players see each other's picks.
bool MaySeePicks(const Pool& pool, const CWeek& week, qint32 iPlayerId) {
    // The tests run from the widest permission to the narrowest. pool.Player is empty without a
    // login, so it is tested before it is dereferenced.
    return week.WeekStatus() != WeekStatusCode::Open || pool.Rules.Vouyerism() || IsManager(pool) ||
           (pool.Player && pool.Player->PlayerId() == iPlayerId);
}

QJsonObject ShowWeek(Pool& pool, CWeek& week) {
    CDatabase& db = pool.Database;
    const qint16 w = week.WeekId();
    // The status comes first because the header, the correction sheet, the fetch of the sheets and
    // MaySeePicks all depend on it. Read later, an old Open or Locked status could show or hide
    // the wrong sheets.
    week.FetchWeekStatus(db);
    QJsonObject o = WeekHeader(week);
    o.insert(QStringLiteral("SheetCount"), week.FetchSheetCount(db));
    o.insert(QStringLiteral("WeekPot"), week.WeekPot());
    o.insert(QStringLiteral("YearPot"), week.YearPot());
    o.insert(QStringLiteral("WeekPoolPoints"), week.WeekPoolPoints());
    o.insert(QStringLiteral("YearPoolPoints"), week.YearPoolPoints());

    CGameList games;
    games.Fetch(db, w);
    QJsonArray gameArray;
    // Games are written in the order Fetch leaves them. Each carries both team ids and
    // abbreviations, so a reader needs no separate team list.
    for (const auto& g : games)
        gameArray.append(QJsonObject{{QStringLiteral("GameId"), g->GameId()},
                                     {QStringLiteral("GameDay"), g->GameDay()},
                                     {QStringLiteral("AwayId"), g->AwayId()},
                                     {QStringLiteral("AwayAbbrev"), TeamAbbrev(pool, g->AwayId())},
                                     {QStringLiteral("HomeId"), g->HomeId()},
                                     {QStringLiteral("HomeAbbrev"), TeamAbbrev(pool, g->HomeId())},
                                     {QStringLiteral("Spread"), g->Spread()},
                                     {QStringLiteral("AwayOdds"), g->AwayOdds()},
                                     {QStringLiteral("HomeOdds"), g->HomeOdds()}});
    o.insert(QStringLiteral("Games"), gameArray);

    // The status codes are compared by their order, so a new status with results must be numbered
    // above Locked. The sheet is flagged as the correct sheet before Fetch, which gets only the
    // week and no player to tell it what to read.
    if (week.WeekStatus() > WeekStatusCode::Locked) {
        CSheet results;
        results.CorrectSheet(true);
        if (results.Fetch(db, w))
            o.insert(QStringLiteral("CorrectionSheet"),
                     QJsonObject{{QStringLiteral("Picks"), Codes(results.picks())},
                                 {QStringLiteral("TieBreakerPoints"), results.TieBreakerPoints()}});
    }
    // This covers both a week that has no results yet and a Fetch that found no sheet. The key is
    // present in either case, with null for nothing to show.
    if (!o.contains(QStringLiteral("CorrectionSheet")))
        o.insert(QStringLiteral("CorrectionSheet"), QJsonValue::Null);

    // The sheets go into a local list, so week.m_SheetList, which ShowRank fills, is not changed
    // by this view.
    CSheetList sheets;
    sheets.Fetch(db, w, week.WeekStatus());
    std::vector<CSheetList::Ptr> shown;
    // A sheet the viewer may not see is left out as a whole, not shown with blank picks, so Sheets
    // can be shorter than the list that was fetched.
    for (const auto& sheet : sheets)
        if (MaySeePicks(pool, week, sheet->PlayerId()))
            shown.push_back(sheet);
    // Sorting by PlayerId makes the output independent of the order in which Fetch delivers the
    // sheets. Only the pointers move.
    std::sort(shown.begin(), shown.end(),
              [](const auto& a, const auto& b) { return a->PlayerId() < b->PlayerId(); });
    QJsonArray sheetArray;
    for (const auto& sheet : shown)
        sheetArray.append(
            QJsonObject{{QStringLiteral("PlayerId"), sheet->PlayerId()},
                        {QStringLiteral("FullName"), FullName(pool, sheet->PlayerId())},
                        {QStringLiteral("Picks"), Codes(sheet->picks())},
                        {QStringLiteral("CRatings"), Codes(sheet->CRatings())},
                        {QStringLiteral("TieBreakerPoints"), sheet->TieBreakerPoints()},
                        {QStringLiteral("TouchedBase"), sheet->TouchedBase()},
                        {QStringLiteral("TieBreakerDiff"), DiffJson(sheet->TieBreakerDiff())},
                        {QStringLiteral("Rank"), sheet->Rank()},
                        {QStringLiteral("RatingPoints"), sheet->RatingPoints()},
                        {QStringLiteral("CorrectCount"), sheet->CorrectCount()},
                        {QStringLiteral("WrongCount"), sheet->WrongCount()},
                        {QStringLiteral("ChancesAre"), sheet->ChancesAre()}});
    o.insert(QStringLiteral("Sheets"), sheetArray);
    return o;
}

// The weekly ranking as its window lists it: the week's sheets by rank.
QJsonObject ShowRank(Pool& pool, CWeek& week) {
    CDatabase& db = pool.Database;
    // The status is needed before the sheets are fetched, because Fetch takes it as an argument,
    // and again for the header at the end.
    week.FetchWeekStatus(db);
    week.m_SheetList.Fetch(db, week.WeekId(), week.WeekStatus());
    // List positions count from 1, so 1 to count() spans the whole list. The count is read here,
    // after Fetch, and the loop below relies on the order this leaves.
    Sort(week.m_SheetList, 1, week.m_SheetList.count(), {SheetField::Rank}, &pool.PlayerList);
    QJsonArray rows;
    // These rows hold results but no picks, ratings or tie-breaker entry, so they are not filtered
    // through MaySeePicks as the sheets of ShowWeek are.
    for (const auto& sheet : week.m_SheetList)
        rows.append(
            QJsonObject{{QStringLiteral("PlayerId"), sheet->PlayerId()},
                        {QStringLiteral("FullName"), FullName(pool, sheet->PlayerId())},
                        {QStringLiteral("Rank"), sheet->Rank()},
                        {QStringLiteral("RatingPoints"), sheet->RatingPoints()},
                        {QStringLiteral("CorrectCount"), sheet->CorrectCount()},
                        {QStringLiteral("WrongCount"), sheet->WrongCount()},
                        {QStringLiteral("TieBreakerDiff"), DiffJson(sheet->TieBreakerDiff())},
                        {QStringLiteral("ChancesAre"), sheet->ChancesAre()}});
    // TotalPlayers counts the sheets fetched for this week, not the entries of PlayerList.
    QJsonObject o = WeekHeader(week);
    o.insert(QStringLiteral("TotalPlayers"), week.m_SheetList.count());
    o.insert(QStringLiteral("WeekPot"), week.WeekPot());
    o.insert(QStringLiteral("Sheets"), rows);
    return o;
}

// The yearly ranking as its window lists it: every player's totals up to the week, by rank.
QJsonObject ShowYearRank(Pool& pool, CWeek& week) {
    CDatabase& db = pool.Database;
    // The same order as in ShowRank applies: status, fetch, sort, then rows. Here it works on the
    // yearly list of the week.
    week.FetchWeekStatus(db);
    week.m_YearSheetList.Fetch(db, week.WeekId(), week.WeekStatus());
    Sort(week.m_YearSheetList, 1, week.m_YearSheetList.count(), {YearField::Rank},
         &pool.PlayerList);
    // The minimum is read once, so the flag in each row and MinWeeksRequired below agree. With a
    // minimum of 10, a player with 9 weeks is flagged as below it and one with 10 is not.
    const qint16 minimum = pool.Rules.MinWeeksRequired();
    QJsonArray rows;
    for (const auto& y : week.m_YearSheetList)
        rows.append(QJsonObject{{QStringLiteral("PlayerId"), y->PlayerId()},
                                {QStringLiteral("FullName"), FullName(pool, y->PlayerId())},
                                {QStringLiteral("Rank"), YearRankJson(y->Rank())},
                                {QStringLiteral("WeeksPlayed"), y->WeeksPlayed()},
                                {QStringLiteral("BelowMinimumWeeks"), y->WeeksPlayed() < minimum},
                                {QStringLiteral("RatingPoints"), y->RatingPoints()},
                                {QStringLiteral("CorrectCount"), y->CorrectCount()},
                                {QStringLiteral("WrongCount"), y->WrongCount()},
                                {QStringLiteral("CorrectPercentage"), y->CorrectPercentage()},
                                {QStringLiteral("TieBreakerAvg"), y->TieBreakerAvg()},
                                {QStringLiteral("Account"), y->Account()}});
    QJsonObject o = WeekHeader(week);
    o.insert(QStringLiteral("TotalPlayers"), week.m_YearSheetList.count());
    o.insert(QStringLiteral("YearPot"), week.YearPot());
    o.insert(QStringLiteral("MinWeeksRequired"), minimum);
    o.insert(QStringLiteral("YearSheets"), rows);
    return o;
}

// The NFL standings as of the week, in the order conference, division.
QJsonObject ShowStandings(Pool& pool, CWeek& week) {
    CTeamStandingsList list;
    // Nothing is sorted here, so the rows keep the order in which Fetch fills the list. The week's
    // status plays no part in this view.
    list.Fetch(pool.Database, week.WeekId());
    QJsonArray teams;
    for (const auto& r : list) {
        // The team is looked up once for the five fields that need it. A record whose team is not
        // in TeamList is still written, with empty names and 0 for conference and division.
        const auto team = pool.TeamList.ItemById(r->TeamId());
        teams.append(
            QJsonObject{{QStringLiteral("TeamId"), r->TeamId()},
                        {QStringLiteral("TeamAbbrev"), team ? team->TeamAbbrev() : QString()},
                        {QStringLiteral("TeamCity"), team ? team->TeamCity() : QString()},
                        {QStringLiteral("TeamName"), team ? team->TeamName() : QString()},
                        {QStringLiteral("ConferenceId"), team ? team->ConferenceId() : 0},
                        {QStringLiteral("DivisionId"), team ? team->DivisionId() : 0},
                        {QStringLiteral("Record"), NFLRecord(*r)},
                        {QStringLiteral("Win"), r->Win()},
                        {QStringLiteral("Loss"), r->Loss()},
                        {QStringLiteral("Tie"), r->Tie()},
                        {QStringLiteral("PointsFor"), r->PointsFor()},
                        {QStringLiteral("PointsAgainst"), r->PointsAgainst()},
                        {QStringLiteral("GamePF"), r->GamePF()},
                        {QStringLiteral("GamePA"), r->GamePA()},
                        {QStringLiteral("GameW"), r->GameW()},
                        {QStringLiteral("GameL"), r->GameL()},
                        {QStringLiteral("GameT"), r->GameT()}});
    }
    // WeekHeader is not used because it would include a status that this function has not fetched.
    QJsonObject o{{QStringLiteral("WeekId"), week.WeekId()},
                  {QStringLiteral("WeekName"), week.WeekName()}};
    o.insert(QStringLiteral("Teams"), teams);
    return o;
}

// The yearly winners as their window shows them: the rank-1 players of the season's last week,
// and the players paid from the yearly pot with their rank and prize.
QJsonObject ShowWinners(Pool& pool) {
    CDatabase& db = pool.Database;
    QJsonArray winners, paid;
    // The last week is found by taking the number of weeks as its id, which holds as long as the
    // ids run from 1 without gaps. If no such week is found, both arrays stay empty and the output
    // keeps its shape.
    if (const auto last = pool.WeekList.ItemById(pool.WeekList.count())) {
        last->FetchWeekStatus(db);
        // This is a reference to the week's own yearly list, so the fetch and the sort change the
        // week object and not a copy.
        CYearSheetList& list = last->m_YearSheetList;
        list.Fetch(db, last->WeekId(), last->WeekStatus());
        Sort(list, 1, list.count(), {YearField::Rank}, &pool.PlayerList);
        // At most three winners are listed, and the first player with another rank ends the loop.
        // Ranks 1, 1, 2 give two winners, and four players sharing rank 1 give three. This depends
        // on the sort by rank above.
        for (int k = 1; k <= 3 && k <= list.count(); ++k) {
            const auto y = list.Item(k);
            if (y->Rank() != 1)
                break;
            const auto player = pool.PlayerList.ItemById(y->PlayerId());
            winners.append(
                QJsonObject{{QStringLiteral("PlayerId"), y->PlayerId()},
                            {QStringLiteral("FirstName"), player ? player->FirstName() : QString()},
                            {QStringLiteral("LastName"), player ? player->LastName() : QString()}});
        }
        // The paid players are read here because the loop below looks up each player in this list.
        pool.YearWinnerList.Fetch(db);
        for (const auto& y : list) {
            // The walk follows the rank order and stops at the first player without an entry. If
            // the first three of ten players have entries, three rows are written and the other
            // players are not looked at.
            const auto winner = pool.YearWinnerList.ItemById(y->PlayerId());
            if (!winner)
                break;
            // Rank comes from the yearly sheet but Account from the winner's entry. The Account in
            // ShowYearRank is a different value, read from the yearly sheet.
            paid.append(QJsonObject{{QStringLiteral("PlayerId"), y->PlayerId()},
                                    {QStringLiteral("FullName"), FullName(pool, y->PlayerId())},
                                    {QStringLiteral("Rank"), YearRankJson(y->Rank())},
                                    {QStringLiteral("Account"), winner->Account()}});
        }
    }
    return {{QStringLiteral("Winners"), winners}, {QStringLiteral("YearWinners"), paid}};
}

// The rows include phone numbers and e-mail addresses, and nothing is checked here. CmdShow asks
// for a player before it comes to this view, and any new caller must do the same.
QJsonObject ShowPlayers(const Pool& pool) {
    QJsonArray players;
    for (const auto& p : pool.PlayerList)
        players.append(QJsonObject{{QStringLiteral("PlayerId"), p->PlayerId()},
                                   {QStringLiteral("FirstName"), p->FirstName()},
                                   {QStringLiteral("LastName"), p->LastName()},
                                   {QStringLiteral("FullName"), p->FullName()},
                                   {QStringLiteral("Phone"), p->Phone()},
                                   {QStringLiteral("Email"), p->Email()},
                                   {QStringLiteral("QuikPik"), p->QuikPik()},
                                   {QStringLiteral("Manager"), p->Manager()}});
    return {{QStringLiteral("Players"), players}};
}

}  // namespace

// The arguments are checked before the pool is opened, then one Show function builds the whole
// object, and it is printed once at the end.
int CmdShow(CliSession& s, const QStringList& args) {
    static const QStringList weekViews{QStringLiteral("week"), QStringLiteral("rank"),
                                       QStringLiteral("yearrank"), QStringLiteral("standings")};
    static const QStringList poolViews{QStringLiteral("winners"), QStringLiteral("players"),
                                       QStringLiteral("history")};
    // Without arguments this is an empty text, which is in neither list and so ends in the general
    // usage message.
    const QString what = args.value(0);
    std::optional<qint16> weekId;
    if (weekViews.contains(what)) {
        if (args.size() != 2)
            return UsageError(QStringLiteral("show %1 takes a week").arg(what));
        // The range check also makes the cast to qint16 below lossless, as week ids are 16-bit
        // values.
        const auto w = WholeNumber(args[1], 1, kWeekCount);
        if (!w)
            return UsageError(
                QStringLiteral("show %1 takes a week from 1 to %2").arg(what).arg(kWeekCount));
        weekId = static_cast<qint16>(*w);
    } else if (!poolViews.contains(what) || args.size() != 1) {
        // The views of the whole pool take no further word, so "winners 3" is refused here just
        // like an unknown name.
        return UsageError(QStringLiteral(
            "show takes: week W, rank W, yearrank W, standings W, winners, players, history"));
    }
    // The player list holds phones and e-mail addresses: for logged-in players only.
    if (what == QLatin1String("players") && !s.AsPlayer)
        return UsageError(QStringLiteral("show players needs --as PLAYER_ID"));
    if (!s.OpenAndLogin())
        return Exit::Refused;
    QJsonObject out;
    // weekId is set only for the names in weekViews, so it also selects the branch. The last else
    // takes whatever is left: a fifth name in weekViews without a test of its own would show the
    // standings.
    if (weekId) {
        CWeek* week = s.Week(*weekId);
        // The argument was checked only against kWeekCount, and a pool may hold no such week, so
        // the pointer is tested before it is dereferenced.
        if (!week)
            return Fail(QStringLiteral("The pool has no week %1.").arg(*weekId));
        if (what == QLatin1String("week"))
            out = ShowWeek(s.pool, *week);
        else if (what == QLatin1String("rank"))
            out = ShowRank(s.pool, *week);
        else if (what == QLatin1String("yearrank"))
            out = ShowYearRank(s.pool, *week);
        else
            out = ShowStandings(s.pool, *week);
    } else if (what == QLatin1String("winners")) {
        out = ShowWinners(s.pool);
    } else if (what == QLatin1String("history")) {
        out = ShowHistory(s.pool);
    } else {
        // Only players is left at this point. A new name in poolViews needs its own branch above,
        // or it would print the player list without the --as check.
        out = ShowPlayers(s.pool);
    }
    // Printing waits until the object is complete, so a view that fails on the way leaves no
    // partial JSON behind.
    PrintJson(QJsonDocument(out));
    return Exit::Done;
}
