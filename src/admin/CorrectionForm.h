#pragma once

#include <QString>
#include <array>

#include "SpreadsForm.h"

#include "base/Outcome.h"
#include "base/PoolConstants.h"

class CWeek;
class Pool;

// The correction window without its widgets: per game row the teams, the spread, the result
// marks and the scores, and the Monday night total; the rules for entering results, the
// collection of the results into the week's correction sheet and standings, and the correction
// of the week. The window shows rows() and Total() and forwards every click and edit; the
// command line sets the results the same way and calls Ok().
class CCorrectionForm {
  public:
    // Room for the most game rows a pool has; Rows() of them are in use.
    static constexpr int kMaxRows = kMaxGameRows;
    enum class Side { Away, Home };
    // The box that should take the cursor after a refused correction.
    enum class Focus { None, Total, Score };

    struct Row {
        bool Visible = false;
        qint16 AwayId = 0;  // the away frame's tag
        qint16 HomeId = 0;  // the home frame's tag
        QString AwayCity, AwayName, HomeCity, HomeName;
        SpreadDisplay Spread;     // label and arrow; empty when the rules use no spreads
        QString ArrowTag;         // the spread as text ("0" for none) when the rules use spreads
        bool AwayMarked = false;  // the away frame is bordered: the away team won
        bool HomeMarked = false;
        bool Tie = false;
        QString AwayScore;
        QString HomeScore;
    };

    explicit CCorrectionForm(Pool& pool);

    // Fills the rows from the week's games (loading them and the week's standings when needed)
    // and, past Locked, from the stored correction sheet. Errors are shown; false when the games
    // could not be read.
    bool Load(CWeek& week);

    // True unless the week is Locked, Correcting or Finished and the logged-in player is a
    // manager. Every edit is ignored while the window is read-only.
    bool IsReadOnly() const;

    const Row& row(int iRow) const { return m_rows.at(static_cast<size_t>(iRow - 1)); }
    // The loaded week's game rows (15 before a week is loaded); row Rows() is the tie-breaker
    // game, whose score boxes take any length and whose scores set the total.
    int Rows() const;
    const QString& Total() const { return m_Total; }

    // A click on the away (home) frame, helmet, city or name of a row: toggles that side's mark.
    void ClickTeam(int iRow, Side side);
    // The "Tie" box changed; checking it removes both marks.
    void SetTie(int iRow, bool checked);
    // A score box's text (digits only; at most 2 characters except in the last row).
    void SetScore(int iRow, Side side, const QString& text);
    // Leaving a score box: with both scores filled, the last row sets the total, and the scores
    // (the home score plus the spread when the rules use spreads) mark the winner or the tie.
    void LeaveScore(int iRow);
    // The Monday night total box (digits only, at most 2 characters).
    void SetTotal(const QString& text);

    // The highest score a box may hold (the score boxes take two digits; the last row's take more,
    // which are refused) and the highest Monday night total (two such scores). Both stay clear
    // of 255, which marks a total never entered.
    static constexpr int kMaxScore = 99;
    static constexpr int kMaxTotal = 2 * kMaxScore;
    // Checks that every score and the total are in range; shows why not ("Scores must be whole
    // numbers from 0 to 99.", naming the game) and refuses the input, with the cursor on the box
    // (focus(), focusRow()).
    Outcome ScoresInRange();
    int focusRow() const { return m_FocusRow; }

    // Fills the week's correction sheet and the week's team standings from the rows. A row whose
    // score box still has the cursor (focusedScoreRow, 0 for none) is first handled as if the
    // box had been left.
    void CollectResults(int focusedScoreRow = 0);

    // Corrects the week: collects the results, asks about missing results or a missing total,
    // saves the correction sheet and the standings, scores and ranks every sheet (with the
    // chances while only the Monday night game is open), advances the status, brings the yearly
    // standings up to date when the correction is complete or the winner decided, and saves the
    // sheets; every stage is shown in the wait box. Managers only; scores and the total out of
    // range (ScoresInRange) are refused before anything changes. Everything is stored in one
    // transaction: on an error nothing is stored, the weeks in memory are as before and the
    // correction has failed. No to a question declines it. Every refusal has been shown.
    Outcome CorrectWeek(int focusedScoreRow = 0);
    // The OK button: CorrectWeek, and the window's result when it succeeded.
    Outcome Ok(int focusedScoreRow = 0);
    // The window is being closed: asks about unsaved changes (Yes corrects the week). True when
    // it may close.
    bool QueryClose(int focusedScoreRow = 0);

    bool Changed() const { return m_Changed; }
    bool Saved() const { return m_Saved; }
    // The correction finished the season's last week.
    bool YearOver() const { return m_YearOver; }
    void YearOver(bool v) { m_YearOver = v; }
    Focus focus() const { return m_Focus; }

  private:
    Row* rowAt(int iRow);
    void displayResult(int iRow, int value);
    bool correct(bool complete, bool mondayOnly);

    Pool& m_pool;
    CWeek* m_Week = nullptr;
    std::array<Row, kMaxRows> m_rows{};
    QString m_Total;
    bool m_Changed = false;
    bool m_Saved = false;
    bool m_YearOver = false;
    Focus m_Focus = Focus::None;
    int m_FocusRow = 0;  // the row of a refused score
};
