#pragma once

#include <QString>
#include <array>

#include "base/Outcome.h"
#include "base/PoolConstants.h"

class Pool;

// The confidence rating points window without its widgets: one box per rating 1 to G with the
// points it earns. Only a manager may change them; for anybody else every control but Cancel is
// disabled. OK puts the points into the rules in memory (the rules window stores them); closing
// with Yes also rewrites the stored rating points at once.
class CRatingPointsForm {
  public:
    // Room for the most game rows a pool has; Ratings() of them are in use.
    static constexpr int kMaxRatings = kMaxGameRows;
    static constexpr int kMaxLength = 3;

    explicit CRatingPointsForm(Pool& pool);

    // The ratings 1 to G of the pool's G game rows.
    int Ratings() const;

    // Fills the boxes from the rules' points; a rating without points shows an empty box.
    void Load();

    const QString& text(int iRating) const { return m_boxes.at(static_cast<size_t>(iRating - 1)); }
    // Every control but Cancel.
    bool Enabled() const { return m_Enabled; }

    // The key filter of a box (whole numbers); an accepted key sets the changed flag.
    bool AcceptKey(int iRating, int& keyAscii, int cursorPos);
    // A box's new text (digits, cut to 3 characters); a different text sets the changed flag.
    void SetText(int iRating, const QString& text);

    // The filled boxes are ratings 1 to k without a gap; otherwise "Ratings must be
    // sequential." is shown, the box of the rating before the first one out of line takes the
    // cursor and the input is refused. Points above 254, which the rules cannot hold, are
    // refused the same way ("Points must be from 0 to 254.", the cursor in that box).
    Outcome ValidRatingPoints();
    // The OK button: the points of every filled box into the rules, and ConRatingRequired = the
    // number of filled boxes. Done when the window may close; every refusal has been shown.
    Outcome Ok();
    // The window is being closed with changes: asks "Changes have been made. Save changes?";
    // Yes stores the points (SaveRatingPoints). True when it may close.
    bool QueryClose();
    // Replaces the stored rating points by the filled boxes and sets the rules' points and
    // ConRatingRequired from them, in one transaction. Managers only. An error is rolled back
    // and shown; the rules in memory then stay as they were and the save has failed.
    Outcome SaveRatingPoints();

    bool Changed() const { return m_Changed; }
    // The rating whose box takes the cursor after a refused check (0 for none).
    int focus() const { return m_Focus; }

  private:
    int filledCount() const;

    Pool& m_pool;
    std::array<QString, kMaxRatings> m_boxes{};
    bool m_Enabled = true;
    bool m_Changed = false;
    int m_Focus = 0;
};
