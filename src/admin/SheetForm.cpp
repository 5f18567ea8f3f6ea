/*
 * Holds the state behind the window in which one player's picks for one week are shown and edited.
 * Choosing a week fills the rows from its games, then the player's sheet is found and laid over
 * those rows, so the week has to be displayed before a sheet. Picks, ratings and the tie-breaker
 * change the rows and raise m_Changed, which makes switching, refreshing, backup and closing ask
 * first. Saving collects the rows into a new CSheet and hands it to the global SaveSheet. Handlers
 * that may raise a GavError mostly run inside Trapped, while GoOn wraps single steps whose failure
 * should not stop the rest.
 */
#include "SheetForm.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>

#include "admin/UnlockWeek.h"
#include "app/GoOn.h"
#include "app/Helpers.h"
#include "app/Login.h"
#include "app/PlayerForm.h"
#include "app/SheetSave.h"
#include "app/WeekData.h"
#include "base/GavError.h"
#include "base/PoolConstants.h"
#include "base/Prompts.h"
#include "engine/Odds.h"
#include "engine/QuickPicks.h"
#include "engine/Standings.h"
#include "model/CGame.h"
#include "model/CSheet.h"
#include "model/CWeek.h"
#include "model/Picks.h"
#include "model/Pool.h"

namespace {

constexpr int kBoxLength = 2;  // rating and tie-breaker boxes hold two digits

const QString kSaveChanged = QStringLiteral("Save changed selections?");

bool HasEntry(const ComboEntries& entries, qint32 id) {
    return std::any_of(entries.begin(), entries.end(),
                       [id](const ComboEntry& e) { return e.itemData == id; });
}

// What an edit may leave in a two-digit number box.
QString DigitsOnly(const QString& text) {
    // Digits of other scripts pass isDigit, so the test below 128 keeps just 0 to 9. "1a23" gives
    // "12": the letter is dropped and the third digit no longer fits.
    QString digits;
    for (const QChar c : text)
        if (c.isDigit() && c.unicode() < 128 && digits.size() < kBoxLength)
            digits += c;
    return digits;
}

// Runs one handler: an error it raises is shown and ends it; the result is then false.
template <typename F>
bool Trapped(F&& f) {
    try {
        f();
        return true;
    } catch (const GavError& e) {
        // The wait notice is closed before the error is shown, so that it does not stay up with
        // the message. Only GavError is caught; other exceptions pass through.
        prompts().WaitClose();
        ShowError(e);
        return false;
    }
}

}  // namespace

CSheetForm::CSheetForm(Pool& pool) : m_pool(pool) {}

// Before a week is loaded the default row count applies. Row numbers run from 1 to this value and
// equal the game ids, so callers check a game id against it before using rowAt.
int CSheetForm::Rows() const {
    return m_Week ? m_Week->GameRows() : kDefaultGameRows;
}

CSheetForm::~CSheetForm() = default;

bool CSheetForm::IsLoggedIn(qint32 playerId) const {
    return m_pool.Player && m_pool.Player->PlayerId() == playerId;
}

bool CSheetForm::BackupEnabled() const {
    return IsManager(m_pool);
}

// Reading the request also clears it, so one request moves the cursor once.
CSheetForm::Focus CSheetForm::TakeFocusRequest() {
    return std::exchange(m_FocusRequest, Focus::None);
}

void CSheetForm::LoadWindow(qint16 weekId, qint32 playerId) {
    Trapped([&] {
        // m_Player is set before SelectWeek because switching the week loads that player's sheet.
        // An id that is not in the list falls back to the logged-in player.
        m_Week = m_pool.WeekList.ItemById(weekId);
        m_Player = m_pool.PlayerList.Contains(playerId) ? m_pool.PlayerList.PlayerById(playerId)
                                                        : m_pool.Player;
        m_WeekEntries = WeekComboEntries(m_pool);
        SelectWeek(weekId);
        // The entries have to be filled before SelectPlayer, which ignores ids without an entry.
        // On the first opening the call also sets m_ShownPlayerId, which the week switch above
        // could not do yet.
        m_PlayerEntries = m_pool.PlayerList.ComboLoad();
        if (m_Player)
            SelectPlayer(m_Player->PlayerId());
        DisplayHeaders();
        m_ManagerMenuEnabled = IsManager(m_pool);
        // The winners become visible once the last week of the season is finished, whichever week
        // is being opened.
        const auto last = m_pool.WeekList.ItemById(kWeekCount);
        m_WinnersVisible = last && last->WeekStatus() == WeekStatusCode::Finished;
    });
}

// --- switches

bool CSheetForm::AskSaveChanged(const QString& question) {
    // The result tells the caller whether it may go on. Yes goes on only if the save is done; No
    // drops the changed flag and goes on.
    if (prompts().Message(question, Prompts::Buttons::YesNo, Prompts::Icon::Question) ==
        Prompts::Answer::Yes)
        return SaveSheet().done();
    m_Changed = false;
    return true;
}

// Choosing the shown week again, or an id that has no entry, does nothing, so the unsaved question
// is not asked for nothing.
void CSheetForm::SelectWeek(qint16 id) {
    if (id == m_ShownWeekId || !HasEntry(m_WeekEntries, id))
        return;
    if (m_Changed && !AskSaveChanged(kSaveChanged))
        return;  // the entry of the shown week stays selected
    prompts().WaitShow(QStringLiteral("Retrieving Week Information."));
    // The switch is trapped on its own so that WaitClose below runs after an error too.
    Trapped([&] { SwitchWeek(id); });
    prompts().WaitClose();
}

bool CSheetForm::SwitchWeek(qint16 id) {
    m_ShownWeekId = id;
    // The question about unsaved changes has been settled by now. Clearing the flag here keeps the
    // SelectPlayer call further down from asking it a second time.
    m_Changed = false;
    m_Week = m_pool.WeekList.ItemById(id);
    if (!m_Week)
        return false;
    if (!EnsureWeekGames(m_pool, *m_Week))
        return false;
    DisplayWeek();
    if (m_Player && !IsLoggedIn(m_Player->PlayerId()) && !m_pool.Rules.Vouyerism() &&
        !IsManager(m_pool) && m_pool.Player) {
        // Without the voyeurism rule a player looks at other sheets only as the week allows:
        // a new week starts on his own.
        m_Player = m_pool.Player;
        // SelectPlayer loads the sheet itself, hence the early return. Without an entry for the
        // player, as while the list is still empty on first opening, the sheet is loaded directly
        // below.
        if (HasEntry(m_PlayerEntries, m_Player->PlayerId())) {
            SelectPlayer(m_Player->PlayerId());
            return true;
        }
    }
    LoadPlayerSheet();
    return true;
}

void CSheetForm::SelectPlayer(qint32 id) {
    if (id == m_ShownPlayerId || !HasEntry(m_PlayerEntries, id))
        return;
    if (m_Changed && !AskSaveChanged(kSaveChanged))
        return;
    Trapped([&] {
        // The entries are a separate copy of the player list, so an id that has an entry is still
        // checked against the list itself.
        if (!m_pool.PlayerList.Contains(id))
            return;
        m_Player = m_pool.PlayerList.PlayerById(id);
        LoadPlayerSheet();
        // Set last: if loading the sheet raises an error the old id stays, and the same entry can
        // be chosen again.
        m_ShownPlayerId = id;
    });
}

void CSheetForm::LoadPlayerSheet() {
    if (!m_Week || !m_Player)
        return;
    const qint32 id = m_Player->PlayerId();
    // A sheet already in the week's list is shown without reading the database. Otherwise one is
    // fetched, and it joins the list only if Fetch reports success; if not, it is displayed
    // without being added.
    auto sheet = m_Week->m_SheetList.ItemById(id);
    if (!sheet) {
        sheet = std::make_shared<CSheet>(m_Week->GameRows());
        sheet->PlayerId(id);
        if (sheet->Fetch(m_pool.Database, m_Week->WeekId()))
            m_Week->m_SheetList.Add(sheet);
    }
    DisplaySheet(*sheet);
}

// --- display

void CSheetForm::DisplayWeek() {
    if (!m_Week)
        return;
    // Marks which rows got a game, at index row - 1 because rows count from 1. The second loop
    // then hides and empties the others, which may still hold the previous week's picks.
    std::array<bool, kMaxGameRows> hasGame{};
    for (const auto& game : m_Week->m_GameList) {
        const int row = game->GameId();
        if (row < 1 || row > Rows())
            continue;
        hasGame[row - 1] = true;
        ShowGameRow(row, true);
        DisplayGame(*game);
    }
    for (int row = 1; row <= Rows(); ++row)
        if (!hasGame[row - 1])
            ShowGameRow(row, false);
    if (m_pool.Rules.DisplayPercentage()) {
        // A finished week shows the percentages stored by its lock.
        if (m_Week->WeekStatus() != WeekStatusCode::Finished)
            GoOn(m_pool, [&] { CalcOdds(m_Week->m_GameList, m_pool.Database, m_Week->WeekId()); });
        DisplayPercentages();
        ShowPercentages(true);
    } else {
        ShowPercentages(false);
    }
    DisplayWeekStatus();
    DisplaySheetCount();
    DisplayPot();
}

void CSheetForm::ShowGameRow(int row, bool visible) {
    Row& r = rowAt(row);
    // Rating boxes are turned on only under the confidence rating rule, whereas hiding a row below
    // turns its rating box off under either rule.
    if (m_pool.Rules.ConRating())
        r.RatingVisible = visible;
    r.Visible = visible;
    r.SpreadVisible = visible;
    r.PercentVisible = visible;
    if (!visible) {
        // A row without a game holds nothing, so no rule ever compares with a stale box.
        r.Picked = Side::None;
        r.Rating.clear();
        r.RatingVisible = false;
        r.CorrectVisible = false;
    }
}

void CSheetForm::DisplayGame(const CGame& game) {
    Row& r = rowAt(game.GameId());
    // Fills one side of the row, and is used for both the away and the home team. A missing
    // standing or team gives empty text, so nothing remains from the game shown before.
    const auto fill = [this](Team& side, qint16 teamId) {
        side.TeamId = teamId;
        const auto standing = m_Week->m_TeamStandingsList.ItemById(teamId);
        side.Record = standing ? NFLRecord(*standing) : QString();
        const auto team = m_pool.TeamList.ItemById(teamId);
        side.Name = team ? team->TeamName() : QString();
        side.City = team ? team->TeamCity() : QString();
    };
    fill(r.Away, game.AwayId());
    fill(r.Home, game.HomeId());
    r.Kickoff = KickoffText(game.GameDay());
    if (m_pool.Rules.Spread()) {
        ApplySpread(game.GameId(), game.Spread());
    } else {
        r.Spread.clear();
        r.SpreadArrow = Arrow::None;
    }
}

// The sign is left out because the arrow shows the direction: -3.5 gives "3.5" with a left arrow,
// 3.5 the same text with a right arrow. 0 gives "E" and no arrow.
QString CSheetForm::SpreadText(double spread) {
    if (spread == kNoSpread)
        return {};
    if (spread == 0)
        return QStringLiteral("E");
    return QString::number(spread > 0 ? spread : -spread);
}

QString CSheetForm::KickoffText(const QString& sGameDay) {
    // The C locale keeps the day name in English whatever the system language: 13:00 on a Sunday
    // gives "Sun 1:00 PM". Text that does not match the pattern is shown as it is, trimmed.
    const QDateTime at = QDateTime::fromString(sGameDay, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!at.isValid())
        return sGameDay.trimmed();
    return QLocale::c().toString(at, QStringLiteral("ddd h:mm AP"));
}

CSheetForm::Arrow CSheetForm::SpreadArrowOf(double spread) {
    if (spread == kNoSpread || spread == 0)
        return Arrow::None;
    return spread > 0 ? Arrow::Right : Arrow::Left;
}

void CSheetForm::ApplySpread(int row, double spread) {
    Row& r = rowAt(row);
    r.Spread = SpreadText(spread);
    r.SpreadArrow = SpreadArrowOf(spread);
}

void CSheetForm::DisplaySpreads() {
    if (!m_Week)
        return;
    for (const auto& game : m_Week->m_GameList)
        if (game->GameId() >= 1 && game->GameId() <= Rows())
            ApplySpread(game->GameId(), game->Spread());
}

void CSheetForm::DisplayPercentages() {
    for (const auto& game : m_Week->m_GameList) {
        if (game->GameId() < 1 || game->GameId() > Rows())
            continue;
        Row& r = rowAt(game->GameId());
        r.Away.Percent = QString::number(game->AwayOdds()) + QLatin1Char('%');
        r.Home.Percent = QString::number(game->HomeOdds()) + QLatin1Char('%');
    }
}

// Has to run after ShowGameRow, which sets PercentVisible from the row alone. Here the rule is
// added, and rows without a game stay hidden.
void CSheetForm::ShowPercentages(bool visible) {
    m_PercentagesShown = visible;
    for (Row& r : m_Rows)
        r.PercentVisible = visible && r.Visible;
}

void CSheetForm::DisplayWeekStatus() {
    const qint16 status = m_Week->WeekStatus();
    // A status outside this range leaves the last valid one on display.
    if (status >= WeekStatusCode::Open && status <= WeekStatusCode::Unlocked)
        m_WeekStatus = status;
}

void CSheetForm::DisplaySheetCount() {
    qint16 count = 0;  // a count that cannot be read is shown, and 0 with it
    GoOn(m_pool, [&] { count = m_Week->FetchSheetCount(m_pool.Database); });
    m_SheetCount = QString::number(count);
}

QString CSheetForm::FormatPot(double value) {
    // The locale is fixed, so the pot looks the same on every system: 1234.5 gives "1,234.50".
    static const QLocale format(QLocale::English, QLocale::UnitedStates);
    return format.toString(value, 'f', 2);
}

void CSheetForm::DisplayPot() {
    m_Pot = FormatPot(m_Week->WeekPot());
}

void CSheetForm::DisplaySheet(const CSheet& sheet) {
    if (!m_Week)
        return;
    // DisplayPick compares with the team ids in the rows, so DisplayWeek must have filled them for
    // this week first.
    for (const auto& game : m_Week->m_GameList) {
        const qint16 g = game->GameId();
        if (g < 1 || g > Rows())
            continue;
        DisplayPick(g, sheet.PicksTeamIdGet(g));
        if (m_pool.Rules.ConRating()) {
            // The sheet stores the empty marker for a missing rating; the box shows it as empty
            // text. CollectSheet turns it back into the marker.
            const QString r = sheet.CRatingsRatingGet(g);
            rowAt(g).Rating = r == QString::number(kEmptyMarker) ? QString() : r;
        }
    }
    m_TieBreaker = sheet.TieBreakerPoints() == kEmptyMarker
                       ? QString()
                       : QString::number(sheet.TieBreakerPoints());
    m_TouchedBase = sheet.TouchedBase() ? Check::Checked : Check::Unchecked;
    DisplayPlayerStatus(sheet);
    DisplayCorrect(sheet);
    // Comes after m_TouchedBase is set, because it may replace that value with Grayed.
    EnableControls();
    // Filling the boxes is not an edit. A caller that displays an unsaved sheet, as ErasePicks and
    // QuickPicks do, has to set the flag again afterwards.
    m_Changed = false;
}

void CSheetForm::DisplayPick(int row, const QString& teamId) {
    Row& r = rowAt(row);
    // The ids are compared as text since the sheet returns the pick as text. An id of neither
    // team, such as the empty marker, leaves the row unpicked.
    if (QString::number(r.Away.TeamId) == teamId)
        r.Picked = Side::Away;
    else if (QString::number(r.Home.TeamId) == teamId)
        r.Picked = Side::Home;
    else
        r.Picked = Side::None;
}

void CSheetForm::DisplayPlayerStatus(const CSheet& sheet) {
    // Empty text shows no sign, "WINNER" in any letter case shows the medal, and any other text
    // shows the runner.
    const QString& c = sheet.ChancesAre();
    if (c.isEmpty())
        m_PlayerStatus = PlayerStatus::Hidden;
    else if (c.toUpper() == QLatin1String("WINNER"))
        m_PlayerStatus = PlayerStatus::Medal;
    else
        m_PlayerStatus = PlayerStatus::Runner;
}

void CSheetForm::DisplayCorrect(const CSheet& sheet) {
    const qint16 status = m_Week->WeekStatus();
    // While the week is open or locked no correct marks or totals are shown, and those of the week
    // shown before are cleared.
    if (status == WeekStatusCode::Open || status == WeekStatusCode::Locked) {
        for (Row& r : m_Rows)
            r.CorrectVisible = false;
        m_TotalCorrectVisible = false;
        m_NumberCorrect.clear();
        m_ConfidencePoints.clear();
        return;
    }
    // The loop below visits only rows with a game, so the marks of the others are cleared here.
    for (Row& r : m_Rows)
        r.CorrectVisible = false;
    const QString& results = m_Week->m_CorrectionSheet.picks();
    for (const auto& game : m_Week->m_GameList) {
        const qint16 g = game->GameId();
        if (g < 1 || g > Rows())
            continue;
        const int p = Picks::Code(sheet.picks(), g);
        const int w = Picks::Code(results, g);
        // Both codes must be real ones. Without the marker tests a missing pick and a missing
        // result would be equal and count as correct.
        rowAt(g).CorrectVisible = p != kEmptyMarker && w != kEmptyMarker && p == w;
    }
    m_TotalCorrectVisible = true;
    m_NumberCorrect = QString::number(sheet.CorrectCount());
    if (m_pool.Rules.ConRating())
        m_ConfidencePoints = QString::number(sheet.RatingPoints());
}

bool CSheetForm::SheetReadOnly() const {
    if (!m_Week || !m_Player)
        return true;
    return !MayChangeSheet(m_pool, *m_Week, m_Player->PlayerId());
}

void CSheetForm::EnableControls() {
    const bool ro = SheetReadOnly();
    const bool manager = IsManager(m_pool);
    m_ReadOnly = ro;
    // The list is disabled only if three things hold together: the shown sheet may be changed, the
    // voyeurism rule is off and the user is no manager. Such a player can look at others once his
    // own sheet has become read-only.
    m_PlayerListEnabled = !(!ro && !m_pool.Rules.Vouyerism() && !manager);
    const qint16 status = m_Week ? m_Week->WeekStatus() : 0;
    if (manager && (status == WeekStatusCode::Open || status == WeekStatusCode::Unlocked)) {
        m_TouchedBaseEnabled = true;
    } else {
        m_TouchedBase = Check::Grayed;
        m_TouchedBaseEnabled = false;
    }
}

void CSheetForm::DisplayHeaders() {
    m_SpreadHeaders = m_pool.Rules.Spread();
    m_RatingHeaders = m_pool.Rules.ConRating();
}

// --- picking and ratings

void CSheetForm::Pick(int row, Side side) {
    // The right to change is asked anew at each pick instead of relying on m_ReadOnly, which dates
    // from the last display.
    if (row < 1 || row > Rows() || side == Side::None || SheetReadOnly())
        return;
    Row& r = rowAt(row);
    if (!r.Visible)
        return;
    if (r.Picked == side) {
        r.Picked = Side::None;  // unpicked; the rating stays
    } else {
        r.Picked = side;
        if (m_pool.Rules.ConRating())
            AssignNextRating(row);
    }
    m_Changed = true;
}

void CSheetForm::AssignNextRating(int row) {
    Row& r = rowAt(row);
    // A rating already in the box is kept, so picking the other team does not renumber the row.
    if (!r.Rating.isEmpty())
        return;
    int m = 0;
    // The new rating is one above the highest in use, and gaps are not filled: with 2 and 5 given,
    // the next row gets 6. The first row gets 1.
    for (const Row& other : m_Rows)
        if (other.RatingVisible && !other.Rating.isEmpty())
            m = std::max(m, other.Rating.toInt());
    r.Rating = QString::number(m + 1);
}

bool CSheetForm::RatingKey(int& keyAscii, const QString& boxText, int cursorPos) {
    const bool ok = ValidKey(keyAscii, KeyMode::WholeNumber, boxText, cursorPos);
    // The accepted key counts as a change at once, before the new text arrives through SetRating
    // or SetTieBreaker.
    if (ok)
        m_Changed = true;
    return ok;
}

bool CSheetForm::TieBreakerKey(int& keyAscii, const QString& boxText, int cursorPos) {
    return RatingKey(keyAscii, boxText, cursorPos);
}

void CSheetForm::SetRating(int row, const QString& text) {
    if (row < 1 || row > Rows())
        return;
    // The filtered text is compared, so writing the same digits back into the box does not count
    // as a change.
    const QString digits = DigitsOnly(text);
    if (rowAt(row).Rating != digits)
        m_Changed = true;
    rowAt(row).Rating = digits;
}

void CSheetForm::SetTieBreaker(const QString& text) {
    const QString digits = DigitsOnly(text);
    if (m_TieBreaker != digits)
        m_Changed = true;
    m_TieBreaker = digits;
}

void CSheetForm::RatingFocusIn(int row) {
    // Remembered so that SaveSheet can finish a rating whose box still has the focus.
    m_FocusRow = row;
}

// Brings a typed rating into the range 1 to the week's maximum and keeps it unique by pushing the
// other holder up. Typing 3 where other rows hold 3 and 4 turns those into 4 and 5. "0" and "00"
// empty the box.
void CSheetForm::RatingLostFocus(int row) {
    if (row == m_FocusRow)
        m_FocusRow = 0;
    if (row < 1 || row > Rows() || !m_Week)
        return;
    Row& r = rowAt(row);
    if (r.Rating.isEmpty())
        return;
    const int v = r.Rating.toInt();
    if (v == 0) {
        r.Rating.clear();
        return;
    }
    const int q = m_Week->ConRatingRequired();
    // The box is compared with the others by its text, written plainly ("03" is 3).
    r.Rating = QString::number(v > q ? q : v);
    for (int j = 1; j <= Rows(); ++j)
        if (j != row && rowAt(j).Rating == r.Rating) {
            BumpRating(j);
            break;
        }
}

void CSheetForm::BumpRating(int j) {
    Row& r = rowAt(j);
    const int v = r.Rating.toInt();
    // The chain ends here at the latest, as the value rises by one with each step. With a maximum
    // of 14, typing 14 in one row empties the row that held 14 before.
    if (v >= m_Week->ConRatingRequired()) {
        r.Rating.clear();  // pushed past the maximum
        return;
    }
    r.Rating = QString::number(v + 1);
    // The row just raised is left out of the search, or it would find itself. The row the user
    // typed in cannot match either, because pushed values are higher than its own.
    for (int k = 1; k <= Rows(); ++k)
        if (k != j && rowAt(k).Rating == r.Rating) {
            BumpRating(k);
            break;
        }
}

void CSheetForm::ClickTouchedBase(bool checked) {
    if (!m_TouchedBaseEnabled)
        return;
    m_TouchedBase = checked ? Check::Checked : Check::Unchecked;
    m_Changed = true;
}

// --- commands

void CSheetForm::CollectSheet(CSheet& sheet) const {
    const QString blank = m_Week ? m_Week->BlankPicks() : Picks::Blank();
    // Both strings start blank, so a row without a game is stored as empty.
    sheet.picks(blank);
    sheet.CRatings(blank);
    if (m_Week)
        for (const auto& game : m_Week->m_GameList) {
            const qint16 g = game->GameId();
            if (g < 1 || g > Rows())
                continue;
            const Row& r = m_Rows.at(g - 1);
            // A row without a pick is stored as the empty marker, the value that DisplayPick shows
            // as no pick.
            const qint16 pick = r.Picked == Side::Away   ? r.Away.TeamId
                                : r.Picked == Side::Home ? r.Home.TeamId
                                                         : kEmptyMarker;
            sheet.PicksTeamIdSet(g, pick);
            if (m_pool.Rules.ConRating())
                sheet.CRatingsRatingSet(
                    g, r.Rating.isEmpty() ? kEmptyMarker : static_cast<qint16>(r.Rating.toInt()));
        }
    sheet.TieBreakerPoints(m_TieBreaker.isEmpty() ? kEmptyMarker
                                                  : static_cast<qint16>(m_TieBreaker.toInt()));
    // Only a manager's sheet takes the value from the check box, which is grayed for other users.
    if (IsManager(m_pool))
        sheet.TouchedBase(m_TouchedBase == Check::Checked);
}

Outcome CSheetForm::SaveSheet() {
    if (!m_Week || !m_Player)
        return Outcome::Failed(Err::InvalidCall, QStringLiteral("No sheet is shown."), false);
    // This value stands if an error is raised before the save has returned; Trapped has shown that
    // error already.
    Outcome saved = Outcome::FailedShown();
    const bool untrapped = Trapped([&] {
        // A rating still being typed is checked before it is saved.
        if (m_FocusRow != 0)
            RatingLostFocus(m_FocusRow);
        // The boxes are collected into a new sheet, so the one in the week's list is not altered
        // by collecting.
        CSheet sheet(m_Week->GameRows());
        CollectSheet(sheet);
        bool tieBreakerDeclined = false;
        // The leading colons are needed: inside this class the plain name means the member. If the
        // player declines over the tie-breaker, the cursor is sent to that box; a refusal that is
        // not a declined question shows the week's status again.
        saved = ::SaveSheet(m_pool, *m_Week, m_Player->PlayerId(), sheet, &tieBreakerDeclined);
        if (saved) {
            DisplaySheetCount();
            DisplayPot();
            if (m_pool.Rules.DisplayPercentage())
                DisplayPercentages();
            m_Changed = false;
        } else if (tieBreakerDeclined) {
            m_FocusRequest = Focus::TieBreaker;
        } else if (saved.refused() && !saved.declined()) {
            DisplayWeekStatus();
        }
    });
    // An error raised while the saved sheet was shown fails the command all the same.
    return untrapped ? saved : Outcome::FailedShown();
}

void CSheetForm::ErasePicks() {
    if (!m_Week || m_ReadOnly)
        return;
    Trapped([&] {
        // Displaying an empty sheet clears the boxes but also the changed flag, which is therefore
        // set afterwards. Nothing is stored until the sheet is saved.
        DisplaySheet(CSheet(m_Week->GameRows()));
        m_Changed = true;
    });
}

void CSheetForm::QuickPicks() {
    if (!m_Week || !m_Player || m_ReadOnly)
        return;
    Trapped([&] {
        CSheet sheet(m_Week->GameRows());
        sheet.PlayerId(m_Player->PlayerId());
        // The picks are made on a temporary sheet and only displayed, so the user can still change
        // them or leave them unsaved.
        MakeQuickPicks(sheet, *m_Week, m_pool.Rules);
        DisplaySheet(sheet);
        m_Changed = true;
    });
}

void CSheetForm::Refresh() {
    if (!m_Week)
        return;
    // A successful save ends the command without reading again. After No, or a save that did not
    // succeed, the refresh goes on.
    if (m_Changed) {
        if (prompts().Message(QStringLiteral("Save changed selections before refreshing?"),
                              Prompts::Buttons::YesNo,
                              Prompts::Icon::Question) == Prompts::Answer::Yes &&
            SaveSheet())
            return;
    }
    prompts().WaitShow(QStringLiteral("Refreshing Week Information."));
    Trapped([&] {
        CDatabase& db = m_pool.Database;
        CWeek& week = *m_Week;
        const qint16 w = week.WeekId();
        // Each part that cannot be read again is shown, and the refresh goes on with the next.
        GoOn(m_pool, [&] { m_pool.Rules.Fetch(db); });
        GoOn(m_pool, [&] { week.CalcWeekPot(db, m_pool.Rules.WeekPoolPoints()); });
        GoOn(m_pool, [&] { week.FetchWeekStatus(db); });
        // Results and standings are read again only for a week past the locked status, which is
        // why the status is fetched first.
        if (week.WeekStatus() > WeekStatusCode::Locked) {
            week.m_CorrectionSheet.Fetch(db, w);
            GoOn(m_pool, [&] { week.m_TeamStandingsList.Fetch(db, w); });
        }
        if (m_pool.Rules.Spread()) {
            week.m_GameList.RemoveAll();
            GoOn(m_pool, [&] { week.m_GameList.Fetch(db, w, PassingOn(m_pool)); });
        }
        // The id is taken before the list is emptied, so the same player can be looked up among
        // the newly read ones. 0 stands for no player.
        const qint32 p = m_Player ? m_Player->PlayerId() : 0;
        m_pool.PlayerList.RemoveAll();
        GoOn(m_pool, [&] { m_pool.PlayerList.Fetch(db); });
        m_PlayerEntries = m_pool.PlayerList.ComboLoad();
        // A player deleted by another copy meanwhile stays shown until another is chosen.
        if (m_pool.PlayerList.Contains(p))
            m_Player = m_pool.PlayerList.PlayerById(p);
        GoOn(m_pool, [&] { week.m_SheetList.Fetch(db, w, week.WeekStatus()); });
        GoOn(m_pool, [&] { week.m_YearSheetList.Fetch(db, w, week.WeekStatus()); });
        // The week goes first, because the sheet displayed next is matched against the team ids in
        // the rows.
        DisplayWeek();
        // What the file holds now; unsaved changes that could not be saved are dropped.
        if (const auto sheet = week.m_SheetList.ItemById(p))
            DisplaySheet(*sheet);
        else
            DisplaySheet(CSheet(m_Week->GameRows()));
    });
    prompts().WaitClose();
}

CSheetForm::ManagerMenu CSheetForm::ManagerMenuOpened() {
    ManagerMenu menu;
    if (!m_Week)
        return menu;
    // The status is read again since another copy may have changed it. If that fails the error is
    // shown and the menu follows the status in memory.
    Trapped([&] { m_Week->FetchWeekStatus(m_pool.Database); });
    const qint16 status = m_Week->WeekStatus();
    const bool open = status == WeekStatusCode::Open || status == WeekStatusCode::Unlocked;
    menu.Lock = open;
    menu.Spreads = open && m_pool.Rules.Spread();
    menu.Unlock = !open;
    menu.Correct = !open;
    // The logged-in player cannot delete himself; DeleteShownPlayer tests the same again.
    menu.Delete = !(m_Player && IsLoggedIn(m_Player->PlayerId()));
    return menu;
}

void CSheetForm::Unlock() {
    if (!m_Week)
        return;
    Trapped([&] {
        if (UnlockWeek(m_pool, *m_Week))
            DisplayWeekStatus();
    });
}

void CSheetForm::DeleteShownPlayer() {
    if (!m_Player || IsLoggedIn(m_Player->PlayerId()))
        return;
    const qint32 id = m_Player->PlayerId();
    // The entry's position is needed for the name in the question and for choosing the next entry
    // after removal. -1 means the player has no entry, and nothing is deleted.
    int index = -1;
    for (int i = 0; i < m_PlayerEntries.size(); ++i)
        if (m_PlayerEntries.at(i).itemData == id)
            index = i;
    if (index < 0 || !ConfirmDeletePlayer(m_PlayerEntries.at(index).text))
        return;
    Trapped([&] {
        if (!DeletePlayer(m_pool, id).done())
            return;
        // The removal returns the position of the entry to show next; a negative one selects
        // nothing.
        const int next = RemovePlayerEntry(m_PlayerEntries, index);
        if (next >= 0)
            SelectPlayer(m_PlayerEntries.at(next).itemData);
    });
}

void CSheetForm::PlayersAdded() {
    Trapped([&] {
        m_PlayerEntries = m_pool.PlayerList.ComboLoad();
        if (m_pool.Player)
            SelectPlayer(m_pool.Player->PlayerId());
        m_Player = m_pool.Player;
    });
}

void CSheetForm::PlayerRenamed() {
    if (!m_Player)
        return;
    // The entry gets the new name before the window goes back to the logged-in player. If he is
    // shown already, SelectPlayer does nothing.
    CPlayerList::ComboUpdate(m_PlayerEntries, *m_Player);
    if (m_pool.Player)
        SelectPlayer(m_pool.Player->PlayerId());
}

bool CSheetForm::BeforeBackup() {
    // True lets the backup start: nothing has changed, the changes were saved, or the user chose
    // not to save them.
    return !m_Changed || AskSaveChanged(kSaveChanged);
}

bool CSheetForm::QueryClose() {
    if (!m_Changed)
        return true;
    switch (prompts().Message(QStringLiteral("Data has changed.  Do you wish to save?"),
                              Prompts::Buttons::YesNoCancel, Prompts::Icon::Question)) {
        case Prompts::Answer::Yes:
            return SaveSheet().done();
        case Prompts::Answer::No:
            return true;
        // Cancel keeps the window open with the changes still in the boxes.
        default:
            return false;
    }
}

// --- after the other windows

void CSheetForm::AfterLock(bool locked) {
    // The lock itself stored the week's picked percentages.
    if (locked)
        Refresh();
}

bool CSheetForm::AfterCorrect(bool corrected, bool yearOver) {
    if (!corrected || !m_Week)
        return false;
    // An error while redisplaying is shown but does not alter the result, because the correction
    // itself has been made.
    Trapped([&] {
        DisplayWeek();
        LoadPlayerSheet();
    });
    // Only ever turned on here; LoadWindow decides anew from the last week's status.
    if (yearOver)
        m_WinnersVisible = true;
    return true;
}

void CSheetForm::AfterSpreads(bool saved) {
    if (saved)
        DisplaySpreads();
}

void CSheetForm::AfterRules(bool changeHeaders) {
    if (!changeHeaders || !m_Week)
        return;
    DisplayHeaders();
    // Only rows with a game are touched, so a change of rules does not reveal boxes in empty rows.
    for (const auto& game : m_Week->m_GameList) {
        if (game->GameId() < 1 || game->GameId() > Rows())
            continue;
        Row& r = rowAt(game->GameId());
        r.RatingVisible = m_pool.Rules.ConRating();
        r.SpreadVisible = m_pool.Rules.Spread();
    }
}

void CSheetForm::AfterNewSeason() {
    const qint32 playerId = m_Player ? m_Player->PlayerId() : 0;
    // Without this reset SelectWeek would take week 1 for the one already shown and skip loading
    // it. Clearing the changed flag avoids a question about a sheet of the old season.
    m_ShownWeekId = 0;
    m_Changed = false;
    m_Week.reset();
    m_Player.reset();
    LoadWindow(1, playerId);
}

void CSheetForm::AfterReports(const std::shared_ptr<CWeek>& week) {
    // Follows the week chosen in the reports window. SelectWeek still asks about unsaved changes,
    // so the switch may not take place.
    if (week && week != m_Week)
        SelectWeek(week->WeekId());
}
