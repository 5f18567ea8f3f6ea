#pragma once

#include <QString>
#include <array>
#include <memory>

#include "app/SheetSave.h"
#include "base/PoolConstants.h"
#include "model/ComboEntry.h"

class CGame;
class CPlayer;
class CSheet;
class CWeek;
class Pool;

// The pick sheet without its widgets: one week's games in rows 1 to G (a game always sits in the
// row of its GameId), one player's picks, ratings, Monday night guess and Touched Base, the week's
// status, sheet count, pot and picked percentages, who may change what, and every command of the
// window's menus that is not another window. The window shows what this holds, forwards each
// click, key and focus change to it and repaints afterwards.
class CSheetForm {
  public:
    enum class Side { None, Away, Home };
    enum class Arrow { None, Left, Right };  // None: the arrow is hidden
    enum class Check { Unchecked, Checked, Grayed };
    enum class PlayerStatus { Hidden, Medal, Runner };
    enum class Focus { None, TieBreaker };

    // What one side of a game row shows.
    struct Team {
        qint16 TeamId = 0;  // the frame's tag
        QString City, Name, Record, Percent;
    };
    // One game row.
    struct Row {
        bool Visible = false;
        Team Away, Home;
        Side Picked = Side::None;  // the frame with the single border
        bool SpreadVisible = false;
        QString Spread;   // "3.5", "E" or empty
        QString Kickoff;  // the game's kick-off day and time, "Sun 1:00 PM"
        Arrow SpreadArrow = Arrow::None;
        bool RatingVisible = false;
        QString Rating;  // the rating box's text
        bool PercentVisible = false;
        bool CorrectVisible = false;  // the check mark
    };

    // Which entries of the menus are enabled (Manager: as of the last opening of the menu).
    struct ManagerMenu {
        bool Lock = false, Correct = false, Unlock = false, Spreads = false, Delete = false;
    };

    explicit CSheetForm(Pool& pool);
    ~CSheetForm();
    CSheetForm(const CSheetForm&) = delete;
    CSheetForm& operator=(const CSheetForm&) = delete;

    // Opening: fills the week and player lists, shows week weekId with player playerId's sheet,
    // the headers, and the Manager menu for a manager.
    void LoadWindow(qint16 weekId, qint32 playerId);

    // --- what the window shows
    const Row& row(int i) const { return m_Rows.at(i - 1); }
    // The shown week's game rows (15 before a week is shown); row Rows() is the tie-breaker game.
    int Rows() const;
    const ComboEntries& WeekEntries() const { return m_WeekEntries; }
    const ComboEntries& PlayerEntries() const { return m_PlayerEntries; }
    qint16 ShownWeekId() const { return m_ShownWeekId; }
    qint32 ShownPlayerId() const { return m_ShownPlayerId; }
    std::shared_ptr<CWeek> Week() const { return m_Week; }
    std::shared_ptr<CPlayer> Player() const { return m_Player; }
    const QString& TieBreaker() const { return m_TieBreaker; }
    Check TouchedBase() const { return m_TouchedBase; }
    bool TouchedBaseEnabled() const { return m_TouchedBaseEnabled; }
    bool EditEnabled() const { return !m_ReadOnly; }  // Save, Quick/Erase Picks, boxes
    bool PlayerListEnabled() const { return m_PlayerListEnabled; }
    bool SpreadHeadersVisible() const { return m_SpreadHeaders; }
    bool RatingHeadersVisible() const { return m_RatingHeaders; }  // and "Points:" with its value
    bool TotalCorrectVisible() const { return m_TotalCorrectVisible; }  // imgCorrect(16)
    const QString& NumberCorrect() const { return m_NumberCorrect; }
    const QString& ConfidencePoints() const { return m_ConfidencePoints; }
    PlayerStatus ShownPlayerStatus() const { return m_PlayerStatus; }
    qint16 ShownWeekStatus() const { return m_WeekStatus; }  // 0 before the first week
    const QString& SheetCount() const { return m_SheetCount; }
    const QString& Pot() const { return m_Pot; }
    bool Changed() const { return m_Changed; }
    bool ManagerMenuEnabled() const { return m_ManagerMenuEnabled; }
    bool WinnersVisible() const { return m_WinnersVisible; }
    bool BackupEnabled() const;  // Backup and Restore of the File menu
    // Where the window should put the cursor after the last command; asking clears it.
    Focus TakeFocusRequest();

    // --- events
    // The week and player lists: switch to the entry with that id. A failed save keeps what was
    // shown (ShownWeekId / ShownPlayerId tell the window which entry to show).
    void SelectWeek(qint16 id);
    void SelectPlayer(qint32 id);
    // A click on either frame, helmet, city, name, record or percentage of a row.
    void Pick(int row, Side side);
    // Keys typed into a rating box or the tie-breaker box: digits and Backspace pass (keyAscii
    // becomes 0 otherwise). A key that passes marks the sheet changed.
    bool RatingKey(int& keyAscii, const QString& boxText, int cursorPos);
    bool TieBreakerKey(int& keyAscii, const QString& boxText, int cursorPos);
    // The box's new text after an edit (digits only, two at most).
    void SetRating(int row, const QString& text);
    void SetTieBreaker(const QString& text);
    // The cursor enters or leaves a rating box; leaving checks the rating.
    void RatingFocusIn(int row);
    void RatingLostFocus(int row);
    void ClickTouchedBase(bool checked);

    // --- the rating rules
    // Gives row the highest rating of the visible boxes plus one, unless it has one.
    void AssignNextRating(int row);
    // Pushes box j one higher (emptied past the week's maximum), cascading.
    void BumpRating(int j);
    // True when the logged-in player may not change the shown sheet.
    bool SheetReadOnly() const;

    // --- commands
    // Save (SaveSheet of app/SheetSave): done when the sheet was stored; refused, declined or
    // failed otherwise. Refusals, questions and errors are shown; No to the Monday night
    // question asks for the cursor in the tie-breaker box (TakeFocusRequest).
    Outcome SaveSheet();
    // Fills sheet from what the window shows.
    void CollectSheet(CSheet& sheet) const;
    void ErasePicks();
    void QuickPicks();
    void Refresh();
    // Opening the Manager menu: the week's status is read again first.
    ManagerMenu ManagerMenuOpened();
    // Manager > Week > Unlock.
    void Unlock();
    // Manager > Player > Delete: asks, deletes the shown player and shows the next one.
    void DeleteShownPlayer();
    // After Manager > Player > Add: the player list again, the logged-in player's sheet.
    void PlayersAdded();
    // After the player window changed the shown player's name.
    void PlayerRenamed();
    // File > Backup first: "Save changed selections?"; true when the backup may go on.
    bool BeforeBackup();
    // Closing the window: "Data has changed.  Do you wish to save?"; true when it may close.
    bool QueryClose();

    // --- after the other windows
    void AfterLock(bool locked);
    // True when the week was corrected: the window then opens the weekly ranking (and the yearly
    // winner first when yearOver).
    bool AfterCorrect(bool corrected, bool yearOver);
    void AfterSpreads(bool saved);
    void AfterRules(bool changeHeaders);
    // The reports window may leave another week: the sheet then switches to it.
    void AfterReports(const std::shared_ptr<CWeek>& week);
    // After a new season started (the pool's lists were read anew): shows week 1 of it for the
    // player who is shown, or the logged-in player.
    void AfterNewSeason();

    // The parts of the display, as the commands use them.
    void DisplayWeek();
    void DisplaySpreads();
    void DisplayHeaders();
    void DisplayCorrect(const CSheet& sheet);
    void DisplayPlayerStatus(const CSheet& sheet);
    void EnableControls();
    void DisplaySheet(const CSheet& sheet);
    void LoadPlayerSheet();

    // The spread label of a game's spread and where its arrow points.
    static QString SpreadText(double spread);
    static Arrow SpreadArrowOf(double spread);
    // "#,###,##0.00": 1234.5 as "1,234.50".
    static QString FormatPot(double value);
    // A game's kick-off as the sheet shows it: "YYYY-MM-DD HH:MM" as the weekday and the time
    // ("Thu 8:15 PM"); a text in another form as it is.
    static QString KickoffText(const QString& sGameDay);

  private:
    Row& rowAt(int i) { return m_Rows.at(i - 1); }
    bool IsLoggedIn(qint32 playerId) const;
    bool AskSaveChanged(const QString& question);  // Yes saves; false when that save failed
    bool SwitchWeek(qint16 id);
    void ShowGameRow(int row, bool visible);
    void DisplayGame(const CGame& game);
    void ApplySpread(int row, double spread);
    void DisplayPercentages();
    void ShowPercentages(bool visible);
    void DisplayWeekStatus();
    void DisplaySheetCount();
    void DisplayPot();
    void DisplayPick(int row, const QString& teamId);

    Pool& m_pool;
    std::shared_ptr<CWeek> m_Week;
    std::shared_ptr<CPlayer> m_Player;
    bool m_Changed = false;
    qint16 m_ShownWeekId = 0;
    qint32 m_ShownPlayerId = 0;

    std::array<Row, kMaxGameRows> m_Rows{};
    ComboEntries m_WeekEntries, m_PlayerEntries;
    QString m_TieBreaker;
    Check m_TouchedBase = Check::Unchecked;
    bool m_TouchedBaseEnabled = false;
    bool m_ReadOnly = true;
    bool m_PlayerListEnabled = true;
    bool m_SpreadHeaders = false, m_RatingHeaders = false;
    bool m_TotalCorrectVisible = false;
    QString m_NumberCorrect, m_ConfidencePoints;
    PlayerStatus m_PlayerStatus = PlayerStatus::Hidden;
    qint16 m_WeekStatus = 0;
    QString m_SheetCount, m_Pot;
    bool m_ManagerMenuEnabled = false;
    bool m_WinnersVisible = false;
    bool m_PercentagesShown = false;
    int m_FocusRow = 0;  // the rating box holding the cursor, 0 for none
    Focus m_FocusRequest = Focus::None;
};
