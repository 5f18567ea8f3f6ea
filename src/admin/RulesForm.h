#pragma once

#include <QString>
#include <array>

#include "app/Helpers.h"
#include "base/Outcome.h"

class Pool;

// The rules window without its widgets: every box and check box of the window with its text,
// state and whether it is enabled, and the window's handlers (contribution split, pot
// distribution, yearly ranking positions, confidence ratings, preseason and minimum weeks). The
// window copies the state into its widgets after every call and forwards every key, edit, click
// and loss of focus; OK and closing store the rules. Other players may open it to read the rules.
class CRulesForm {
  public:
    enum class Box {
        TotalPoints,       // txtTotalPoints
        PPW,               // txtPPW: weekly contribution
        Percentage0,       // txtPercentage(0): weekly share in percent
        PPY,               // txtPPY: yearly contribution
        Percentage1,       // txtPercentage(1): yearly share in percent
        RankBy1,           // txtRankYearlyTB(1): total correct
        RankBy2,           // txtRankYearlyTB(2): percentage correct
        RankBy3,           // txtRankYearlyTB(3): confidence rating points
        RankBy4,           // txtRankYearlyTB(4): Monday night difference
        MinWeeksRequired,  // txtMinWeeksRequired
        PotDist1st,        // txtPotDistribution(0)
        PotDist2nd,        // txtPotDistribution(1)
        PotDist3rd         // txtPotDistribution(2)
    };
    static constexpr int kBoxCount = 13;

    enum class Check {
        DisplayPercentages,  // chkDisplayPercentages
        ViewPicks,           // chkViewPicks3d
        Spread,              // chkSpread
        PointsOver,          // chkPointsOver3d
        Monday,              // chkMonday3d
        CRating,             // chkCRating
        GamesCorrectTB0,     // chkGamesCorrectTB(0)
        GamesCorrectTB1,     // chkGamesCorrectTB(1)
        Preseason            // chkPreseason
    };
    static constexpr int kCheckCount = 9;

    enum class CheckState { Unchecked, Checked, Grayed };

    explicit CRulesForm(Pool& pool);

    // Fills the window from the pool's rules.
    void Load();

    // Box and check box state.
    const QString& text(Box box) const { return m_boxes[index(box)].text; }
    bool enabled(Box box) const { return m_boxes[index(box)].enabled; }
    CheckState state(Check check) const { return m_checks[index(check)].state; }
    bool enabled(Check check) const { return m_checks[index(check)].enabled; }
    bool PointsEnabled() const { return m_PointsEnabled; }  // cmdCRatingPoints
    bool OkEnabled() const { return m_OkEnabled; }          // cmdOk
    // The most characters a box takes.
    static int MaxLength(Box box);
    // What a box takes: money amounts and percentages are unsigned decimals, the rest whole
    // numbers.
    static KeyMode KeyModeOf(Box box);

    // The key filter of a box; an accepted key sets the changed flag.
    bool AcceptKey(Box box, int& keyAscii, int cursorPos);
    // A box's new text as typed (cut to its length); a different text sets the changed flag.
    void SetText(Box box, const QString& text);
    // A box lost the focus: runs its handler.
    void LostFocus(Box box);
    // A click on a check box: checked becomes unchecked, anything else checked. Ignored while
    // the check box is disabled.
    void Click(Check check);
    // The preseason check box lost the focus: brings the minimum weeks in line with it.
    void PreseasonLostFocus();

    // Recomputes the money boxes from percentage box index (0 weekly, 1 yearly).
    void PointsFromPercentage(int index);
    // Recomputes the percentages (and the total) from the money boxes.
    void PercentageFromPoints();

    // The weekly and yearly contributions are filled; otherwise the message is shown, the box
    // takes the cursor and the input is refused.
    Outcome Valid();
    // Copies the window into the pool's rules.
    void Retrieve();

    // The OK button: Valid, Retrieve and store the rules, and when the preseason check box was
    // clicked recompute the yearly totals from week 1, all in one transaction. Managers only.
    // Confidence ratings need rating points: while the box is checked and the rules have no
    // points for the ratings in use, nothing is stored, a message says so and NeedsRatingPoints()
    // is true (the window then opens the rating points window). Done when the window may close;
    // on an error nothing is stored, the rules in memory are as before and the save has failed.
    // Every refusal has been shown.
    Outcome Ok();
    // The window is being closed: for a manager with changes asks "Changes have been made. Save
    // changes?"; Yes stores the rules (without recomputing the yearly totals), or, when the
    // ratings lack their points, keeps the window open as OK does. True when it may close.
    bool QueryClose();
    // The last OK (or Yes on closing) stored nothing because confidence ratings are checked and
    // the rules have no rating points.
    bool NeedsRatingPoints() const { return m_NeedsRatingPoints; }

    bool Changed() const { return m_Changed; }
    // The spread or confidence rating check box was clicked: the pick sheet redraws its headers.
    bool ChangeHeaders() const { return m_ChangeHeaders; }
    bool PreseasonChanged() const { return m_PreseasonChanged; }
    // The box that takes the cursor after the last handler.
    Box focus() const { return m_Focus; }

  private:
    struct BoxState {
        QString text;
        bool enabled = true;
    };
    struct CheckBoxState {
        CheckState state = CheckState::Unchecked;
        bool enabled = true;
    };
    static size_t index(Box box) { return static_cast<size_t>(box); }
    static size_t index(Check check) { return static_cast<size_t>(check); }
    QString& box(Box b) { return m_boxes[index(b)].text; }
    static Box rankBox(int k) { return static_cast<Box>(static_cast<int>(Box::RankBy1) + k - 1); }
    static Box potBox(int i) { return static_cast<Box>(static_cast<int>(Box::PotDist1st) + i); }

    // Sets a check box; a change of state runs its handler, as a click would.
    void setCheck(Check check, CheckState state);
    void clicked(Check check);
    void cRatingClick();
    void totalPointsLostFocus();
    void potDistributionLostFocus(int i);
    void rankByLostFocus(int k);
    // Makes the positions 1 to 4 each held once (1 to 3 without confidence ratings, whose box
    // is then empty); the box of criterion kept (0 for none) keeps the position it holds.
    void normaliseRankBy(int kept);
    Outcome ratingPointsReady();
    void minWeeksLostFocus();
    Outcome store(bool recompute);

    Pool& m_pool;
    std::array<BoxState, kBoxCount> m_boxes{};
    std::array<CheckBoxState, kCheckCount> m_checks{};
    bool m_PointsEnabled = false;
    bool m_OkEnabled = true;
    bool m_Changed = false;
    bool m_ChangeHeaders = false;
    bool m_PreseasonChanged = false;
    bool m_NeedsRatingPoints = false;
    Box m_Focus = Box::TotalPoints;
};

// "###.00": two decimals, no leading zero below 1 (0.5 gives ".50").
QString MoneyText(double dAmount);
