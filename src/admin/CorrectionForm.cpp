/*
 * Holds the state behind the form in which a manager enters a week's results, and carries the
 * correction through to the database. Load fills one row per game, and the click and edit methods
 * keep marks, scores and the Monday total consistent. CorrectWeek then checks the ranges, moves
 * the rows into the week's correction sheet and team standings, and lets correct store, score and
 * rank everything in one transaction. Load must come first: the rows and the week pointer that the
 * other methods use are set there.
 */
#include "CorrectionForm.h"

#include "app/GoOn.h"
#include "app/Login.h"
#include "app/WeekData.h"
#include "base/GavError.h"
#include "base/PoolConstants.h"
#include "base/Prompts.h"
#include "engine/Odds.h"
#include "engine/SheetScoring.h"
#include "engine/Standings.h"
#include "engine/WeekRanking.h"
#include "engine/YearTotals.h"
#include "model/CGame.h"
#include "model/Picks.h"
#include "model/Pool.h"
#include "store/CDatabase.h"

namespace {

// Longest score in digits, applied to the rows before the last one and to the total typed by hand.
constexpr int kScoreLength = 2;

// Keeps ASCII digits only; QChar::isDigit alone would also let through the digits of other
// scripts. A maxLength of 0 means no limit. "1a23" with a limit of 2 gives "12".
QString digitsOnly(const QString& text, int maxLength) {
    QString out;
    for (const QChar c : text)
        if (c.isDigit() && c.unicode() < 128)
            out += c;
    return maxLength > 0 ? out.left(maxLength) : out;
}

// An empty box counts as 0 points in the standings.
int scoreOf(const QString& box) {
    return box.isEmpty() ? 0 : static_cast<int>(BoxNumber(box));
}

// The week's standing record of a team, added when the list has none for it.
CTeamStandingsList::Ptr standingOf(CTeamStandingsList& list, qint16 iTeamId) {
    CTeamStandingsList::Ptr record = list.ItemById(iTeamId);
    if (!record) {
        // The new record goes into the list itself, so it is saved with the others, and callers
        // can dereference the result without testing for null.
        record = std::make_shared<CTeamStandings>();
        record->TeamId(iTeamId);
        list.Add(record);
    }
    return record;
}

}  // namespace

CCorrectionForm::CCorrectionForm(Pool& pool) : m_pool(pool) {}

// Before a week is loaded the default number of rows applies.
int CCorrectionForm::Rows() const {
    return m_Week ? m_Week->GameRows() : kDefaultGameRows;
}

// Rows are numbered from 1 and the row number is the game id, which is why game ids are passed
// here directly. A number out of range gives null, and callers skip that game.
CCorrectionForm::Row* CCorrectionForm::rowAt(int iRow) {
    if (iRow < 1 || iRow > Rows())
        return nullptr;
    return &m_rows[static_cast<size_t>(iRow - 1)];
}

// Keeps a pointer to the caller's week, which must outlive its use by this form. Returns false
// when the games cannot be had; the rows are then already blank.
bool CCorrectionForm::Load(CWeek& week) {
    m_Week = &week;
    m_rows = {};
    m_Total.clear();
    m_Changed = false;
    m_Saved = false;
    m_YearOver = false;
    m_Focus = Focus::None;
    CDatabase& db = m_pool.Database;
    if (!EnsureWeekGames(m_pool, week))
        return false;
    // Fetched only when the list is empty, so standings already in memory are kept.
    if (week.m_TeamStandingsList.count() == 0)
        GoOn(m_pool, [&] { week.m_TeamStandingsList.Fetch(db, week.WeekId()); });

    const bool spreads = m_pool.Rules.Spread();
    for (const CGameList::Ptr& game : week.m_GameList) {
        Row* r = rowAt(game->GameId());
        if (!r)
            continue;
        r->Visible = true;
        r->AwayId = game->AwayId();
        r->HomeId = game->HomeId();
        if (const auto away = m_pool.TeamList.ItemById(game->AwayId())) {
            r->AwayCity = away->TeamCity();
            r->AwayName = away->TeamName();
        }
        if (const auto home = m_pool.TeamList.ItemById(game->HomeId())) {
            r->HomeCity = home->TeamCity();
            r->HomeName = home->TeamName();
        }
        // ArrowTag is the number that LeaveScore adds to the home score. A game without a spread
        // gets "0", so the marker value never enters that sum.
        if (spreads) {
            r->Spread = SpreadDisplayFor(game->Spread());
            r->ArrowTag =
                game->Spread() == kNoSpread ? QStringLiteral("0") : SpreadText(game->Spread());
        }
    }

    // Results are read back only for a week past Locked; for a locked week the form starts without
    // marks. The standings must be loaded by now, because displayResult takes the scores from
    // them.
    if (week.WeekStatus() > WeekStatusCode::Locked) {
        GoOn(m_pool, [&] { week.m_CorrectionSheet.Fetch(db, week.WeekId()); });
        const CSheet& cs = week.m_CorrectionSheet;
        for (const CGameList::Ptr& game : week.m_GameList)
            GoOn(m_pool,
                 [&] { displayResult(game->GameId(), Picks::Code(cs.picks(), game->GameId())); });
        // Without this test the empty marker would appear in the box as if it were a total.
        if (cs.TieBreakerPoints() != kEmptyMarker)
            m_Total = QString::number(cs.TieBreakerPoints());
    }
    return true;
}

// The value is a team id or the tie marker; anything else leaves all three marks off.
void CCorrectionForm::displayResult(int iRow, int value) {
    Row* r = rowAt(iRow);
    if (!r)
        return;
    r->AwayMarked = value == r->AwayId;
    r->HomeMarked = value == r->HomeId;
    r->Tie = value == kTieMarker;
    const auto away = m_Week->m_TeamStandingsList.ItemById(r->AwayId);
    const auto home = m_Week->m_TeamStandingsList.ItemById(r->HomeId);
    const qint16 awayPF = away ? away->GamePF() : qint16{0};
    const qint16 homePF = home ? home->GamePF() : qint16{0};
    // Scores are shown as soon as one side has points, so 0 to 17 appears in full, while 0 to 0
    // appears as two empty boxes.
    if (awayPF != 0 || homePF != 0) {
        r->AwayScore = QString::number(awayPF);
        r->HomeScore = QString::number(homePF);
    } else {
        r->AwayScore.clear();
        r->HomeScore.clear();
    }
}

// Editing needs a loaded week, one of the three correctable states and a manager. The editing
// methods ask this themselves, so a call from a read-only form changes nothing.
bool CCorrectionForm::IsReadOnly() const {
    if (!m_Week)
        return true;
    const qint16 status = m_Week->WeekStatus();
    const bool correctable = status == WeekStatusCode::Locked ||
                             status == WeekStatusCode::Correcting ||
                             status == WeekStatusCode::Finished;
    return !(correctable && IsManager(m_pool));
}

// Clicking a marked team takes its mark away; clicking an unmarked one sets it and clears the
// other team and the tie, so at most one of the three stays set.
void CCorrectionForm::ClickTeam(int iRow, Side side) {
    Row* r = rowAt(iRow);
    if (!r || IsReadOnly())
        return;
    bool& mine = side == Side::Away ? r->AwayMarked : r->HomeMarked;
    bool& other = side == Side::Away ? r->HomeMarked : r->AwayMarked;
    if (mine) {
        mine = false;
    } else {
        mine = true;
        other = false;
        r->Tie = false;
    }
    m_Changed = true;
}

void CCorrectionForm::SetTie(int iRow, bool checked) {
    Row* r = rowAt(iRow);
    // An unchanged value returns early and so does not count as an edit, which would make
    // QueryClose ask about saving.
    if (!r || IsReadOnly() || r->Tie == checked)
        return;
    r->Tie = checked;
    if (checked) {
        r->AwayMarked = false;
        r->HomeMarked = false;
    }
    m_Changed = true;
}

void CCorrectionForm::SetScore(int iRow, Side side, const QString& text) {
    Row* r = rowAt(iRow);
    if (!r || IsReadOnly())
        return;
    // The last row passes 0 and so has no length limit here; ScoresInRange still checks it before
    // anything is saved.
    const QString value = digitsOnly(text, iRow == Rows() ? 0 : kScoreLength);
    QString& box = side == Side::Away ? r->AwayScore : r->HomeScore;
    if (box == value)
        return;
    box = value;
    m_Changed = true;
}

// Derives the mark from the two scores, replacing whatever was clicked before. With either box
// empty it leaves the marks alone, so a game can also be decided by clicking only.
void CCorrectionForm::LeaveScore(int iRow) {
    Row* r = rowAt(iRow);
    if (!r || IsReadOnly() || r->AwayScore.isEmpty() || r->HomeScore.isEmpty())
        return;
    const double a = BoxNumber(r->AwayScore);
    double h = BoxNumber(r->HomeScore);
    // The last game supplies the Monday total: 24 and 17 give "41". This has to happen before the
    // spread is added to h, as the total counts real points.
    if (iRow == Rows())
        m_Total = QString::number(a + h, 'g', 15);
    // With spreads the mark goes to the side that covers: away 18, home 20 and a tag of -3 compare
    // 17 with 18, so the away team is marked although the home team won.
    if (m_pool.Rules.Spread())
        h += BoxNumber(r->ArrowTag);
    r->HomeMarked = h > a;
    r->AwayMarked = h < a;
    r->Tie = h == a;
    m_Changed = true;
}

void CCorrectionForm::SetTotal(const QString& text) {
    if (IsReadOnly())
        return;
    const QString value = digitsOnly(text, kScoreLength);
    if (m_Total == value)
        return;
    m_Total = value;
    m_Changed = true;
}

// Moves the form's rows into the correction sheet and the standings, in memory only. A
// focusedScoreRow other than 0 names the row whose score box is still being edited, so its mark is
// worked out first. The narrowing to 16 bits relies on ScoresInRange having passed, as it has in
// CorrectWeek.
void CCorrectionForm::CollectResults(int focusedScoreRow) {
    if (!m_Week)
        return;
    if (focusedScoreRow != 0)
        LeaveScore(focusedScoreRow);
    CSheet& cs = m_Week->m_CorrectionSheet;
    // Starts from blank picks, so results from an earlier correction do not linger.
    cs.picks(m_Week->BlankPicks());
    CTeamStandingsList& standings = m_Week->m_TeamStandingsList;
    const bool spreads = m_pool.Rules.Spread();
    for (const CGameList::Ptr& game : m_Week->m_GameList) {
        const Row* r = rowAt(game->GameId());
        if (!r)
            continue;
        // A game without a mark is stored too, with the empty marker and GameMark::None, so taking
        // a mark away also reaches the standings.
        GameMark mark = GameMark::None;
        int cell = kEmptyMarker;
        if (r->AwayMarked) {
            mark = GameMark::AwayWins;
            cell = r->AwayId;
        } else if (r->HomeMarked) {
            mark = GameMark::HomeWins;
            cell = r->HomeId;
        } else if (r->Tie) {
            mark = GameMark::Tie;
            cell = kTieMarker;
        }
        cs.PicksTeamIdSet(game->GameId(), static_cast<qint16>(cell));
        GameStandingsSet(*standingOf(standings, r->AwayId), *standingOf(standings, r->HomeId), mark,
                         scoreOf(r->AwayScore), scoreOf(r->HomeScore), spreads);
    }
    cs.TieBreakerPoints(m_Total.isEmpty() ? qint16{kEmptyMarker}
                                          : static_cast<qint16>(BoxNumber(m_Total)));
}

// Stops at the first value that is too large and records in m_Focus, and for a score in
// m_FocusRow, where the user should go. Empty boxes pass, since toInt gives 0 for them.
Outcome CCorrectionForm::ScoresInRange() {
    // Compared as text first: a score of twenty digits is no number a 16-bit column takes.
    const auto tooBig = [](const QString& box, int max) {
        return box.size() > QString::number(max).size() || box.toInt() > max;
    };
    if (!m_Week)
        return Outcome::Done();
    for (const CGameList::Ptr& game : m_Week->m_GameList) {
        const Row* r = rowAt(game->GameId());
        if (!r)
            continue;
        if (tooBig(r->AwayScore, kMaxScore) || tooBig(r->HomeScore, kMaxScore)) {
            m_Focus = Focus::Score;
            m_FocusRow = game->GameId();
            return Tell(Outcome::BadInput(
                QStringLiteral("Scores must be whole numbers from 0 to %1 (game %2).")
                    .arg(kMaxScore)
                    .arg(game->GameId())));
        }
    }
    if (tooBig(m_Total, kMaxTotal)) {
        m_Focus = Focus::Total;
        return Tell(Outcome::BadInput(
            QStringLiteral("Monday night's total points must be a whole number from 0 to %1.")
                .arg(kMaxTotal)));
    }
    return Outcome::Done();
}

Outcome CCorrectionForm::CorrectWeek(int focusedScoreRow) {
    if (!m_Week)
        return Outcome::Failed(Err::InvalidCall, QStringLiteral("No week is loaded."), false);
    if (Outcome manager =
            RequireManager(m_pool, QStringLiteral("Only a pool manager can correct a week."));
        !manager)
        return manager;
    if (IsReadOnly())
        return Tell(Outcome::Refused(
            QStringLiteral("Only a locked, correcting or finished week can be corrected.")));
    m_Focus = Focus::None;
    // Must precede the range check, because leaving the last row can change the total.
    // CollectResults is then called without a row, so this work is not repeated.
    if (focusedScoreRow != 0)
        LeaveScore(focusedScoreRow);
    if (Outcome inRange = ScoresInRange(); !inRange)
        return inRange;
    CollectResults();

    const CSheet& cs = m_Week->m_CorrectionSheet;
    const int games = m_Week->m_GameList.count();
    const int results = cs.PicksCount();
    bool complete = false;
    bool mondayOnly = false;
    // With 16 games: 16 results and a total make the week complete; 15 with only the last game
    // open count as waiting for Monday and raise no question; 14 ask the user first. All 16
    // without a total also ask, and on Yes the week is saved but not finished.
    if (results == games) {
        if (!m_Total.isEmpty()) {
            complete = true;
        } else if (prompts().Message(QStringLiteral("Monday night's total points have not been "
                                                    "entered.  Do you wish to continue?"),
                                     Prompts::Buttons::YesNo,
                                     Prompts::Icon::Information) != Prompts::Answer::Yes) {
            m_Focus = Focus::Total;
            return Outcome::Declined();
        }
    } else if (results + 1 == games &&
               Picks::Code(cs.picks(), m_Week->LastGameId()) == kEmptyMarker) {
        mondayOnly = true;
    } else if (prompts().Message(
                   QStringLiteral("All games have not been selected.  Do you wish to continue?"),
                   Prompts::Buttons::YesNo, Prompts::Icon::Information) != Prompts::Answer::Yes) {
        return Outcome::Declined();
    }

    if (!RunRestoringWeeks(m_pool, m_Week->WeekId(), kWeekCount,
                           QStringLiteral("Saving Correction sheet."),
                           [&] { return correct(complete, mondayOnly); }))
        return Outcome::FailedShown();
    // Cleared only after success, so after a failure QueryClose still asks about the unsaved
    // changes.
    m_Changed = false;
    return Outcome::Done();
}

// Runs all the steps inside one transaction. A false return or an exception leaves before Commit.
// The order matters: sheets are scored before they are ranked, and saved only when these steps are
// done with them.
bool CCorrectionForm::correct(bool complete, bool mondayOnly) {
    CDatabase& db = m_pool.Database;
    const CRules& rules = m_pool.Rules;
    CWeek& week = *m_Week;
    const qint16 w = week.WeekId();
    CTransaction trans(db);

    if (!week.m_CorrectionSheet.Save(db, w))
        return false;

    prompts().WaitUpdate(1, QStringLiteral("Updating NFL standings."));
    if (!week.m_TeamStandingsList.Save(db, w))
        throw GavError(
            Err::Engine,
            QStringLiteral("The NFL standings of %1 could not be saved.").arg(week.WeekName()));
    week.m_TeamStandingsList.Fetch(db, w);

    prompts().WaitUpdate(1, QStringLiteral("Correcting Sheets."));
    // Uses the status the week had before this correction; the new one is set further down.
    week.m_SheetList.Fetch(db, w, week.WeekStatus());
    ChancesAre(week.m_SheetList, QString());
    // The chances, each sheet's scoring and the ranking show their errors and the correction
    // goes on: a chances text is then left as far as it was made, a sheet or the order as far
    // as it was reached.
    bool decided = false;
    // Chances are computed only when just the last game is open. If that fails, decided stays
    // false and the yearly totals are left alone.
    if (mondayOnly)
        GoOn(m_pool,
             [&] { decided = ComputeChances(week, rules, m_pool.TeamList, PassingOn(m_pool)); });
    Correct(week.m_SheetList, week.m_CorrectionSheet, rules, w, PassingOn(m_pool));

    prompts().WaitUpdate(1, QStringLiteral("Ranking sheets."));
    GoOn(m_pool, [&] { Rank(week.m_SheetList, rules); });

    week.WeekStatus(complete ? WeekStatusCode::Finished : WeekStatusCode::Correcting);
    week.Save(db);

    // The yearly totals are also updated before the last game when ComputeChances returns true.
    if (complete || decided) {
        prompts().WaitUpdate(1, QStringLiteral("Updating Yearly standings."));
        CalcYearTotals(m_pool.WeekList, w, rules, m_pool.PlayerList, m_pool.YearWinnerList, db,
                       PassingOn(m_pool));
    }
    // The year ends when the last week in the list is complete. The result waits in a local until
    // after Commit, so a failed save does not set m_YearOver.
    const bool yearOver = complete && w == m_pool.WeekList.count();

    prompts().WaitUpdate(1, QStringLiteral("Saving corrected sheets."));
    if (!week.m_SheetList.Save(db, w))
        return false;

    trans.Commit();
    if (yearOver)
        m_YearOver = true;
    return true;
}

// Corrects the week and remembers success in m_Saved, which lets QueryClose return true without a
// question.
Outcome CCorrectionForm::Ok(int focusedScoreRow) {
    Outcome corrected = CorrectWeek(focusedScoreRow);
    if (corrected)
        m_Saved = true;
    return corrected;
}

// Returns true when the form may close. On Yes it closes only if the save went through, so a
// refused, declined or failed correction keeps the form open with its entries; Cancel keeps it
// open as well.
bool CCorrectionForm::QueryClose(int focusedScoreRow) {
    if (!m_Changed || m_Saved)
        return true;
    switch (prompts().Message(QStringLiteral("Data has changed.  Do you wish to save?"),
                              Prompts::Buttons::YesNoCancel)) {
        case Prompts::Answer::Yes:
            return Ok(focusedScoreRow).done();
        case Prompts::Answer::No:
            return true;
        default:
            return false;
    }
}
