/*
 * Holds the pool's rules as box texts and check states while they are edited, and writes them back
 * to the rules in memory and the database. Load fills the boxes, SetText and Click change them,
 * and LostFocus makes related boxes agree: the total with its amounts and percentages, the pot
 * shares, and the ranking positions. setCheck passes a change of state on to clicked, which
 * adjusts the dependent controls. Ok runs the checks and then store, which copies the boxes into
 * the rules through Retrieve, saves them in one transaction and puts the old rules back on
 * failure.
 */
#include "RulesForm.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "SpreadsForm.h"
#include "app/GoOn.h"
#include "app/Helpers.h"
#include "app/Login.h"
#include "app/WeekData.h"
#include "base/GavError.h"
#include "base/PoolConstants.h"
#include "base/Prompts.h"
#include "engine/YearTotals.h"
#include "model/Pool.h"
#include "store/CDatabase.h"

namespace {

const QString kNeedsRatingPoints =
    QStringLiteral("Confidence ratings need rating points. Enter the points of each rating used.");

// The minimum weeks cannot exceed the weeks the yearly pool counts: every week with the
// preseason, the regular weeks without it.
constexpr qint16 kMinWeeksWithPreseason = kWeekCount;
qint16 minWeeksRegular(const SeasonShape& shape) {
    return static_cast<qint16>(kWeekCount - shape.PreseasonWeeks);
}

// A box's number; nothing for an empty box or one that does not hold a number.
std::optional<double> number(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// A number rounded to a whole one, halves to the even neighbour.
double whole(double v) {
    return std::nearbyint(v);
}

// Up to 15 significant digits without padding zeros: 40 gives "40" and 92.5 gives "92.5".
QString plain(double v) {
    return QString::number(v, 'g', 15);
}

// A fraction is cut off, not rounded.
qint16 boxInt(const QString& text) {
    return static_cast<qint16>(BoxNumber(text));
}

}  // namespace

// Two decimals without a zero before the point: 0.5 gives ".50", -0.25 gives "-.25" and 0 gives
// ".00".
QString MoneyText(double dAmount) {
    QString s = QString::number(dAmount, 'f', 2);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

CRulesForm::CRulesForm(Pool& pool) : m_pool(pool) {
    // The confidence rating tie-breaker waits for confidence ratings.
    m_checks[index(Check::GamesCorrectTB0)] = {CheckState::Grayed, false};
}

int CRulesForm::MaxLength(Box b) {
    switch (b) {
        case Box::TotalPoints:
        case Box::PPW:
        case Box::PPY:
            return 7;
        case Box::Percentage0:
        case Box::Percentage1:
        case Box::PotDist1st:
        case Box::PotDist2nd:
        case Box::PotDist3rd:
            return 3;
        case Box::MinWeeksRequired:
            return 2;
        case Box::RankBy1:
        case Box::RankBy2:
        case Box::RankBy3:
        case Box::RankBy4:
            return 1;
    }
    return 0;
}

void CRulesForm::Load() {
    const CRules& rules = m_pool.Rules;
    box(Box::TotalPoints) = MoneyText(rules.TotalPoints());
    box(Box::PPW) = MoneyText(rules.WeekPoolPoints());
    box(Box::PPY) = MoneyText(rules.YearPoolPoints());
    // The total and the yearly amount win over the weekly one here: stored values of 10, 7 weekly
    // and 4 yearly are shown as 10.00, 6.00 and 4.00, with 60 and 40 percent.
    PercentageFromPoints();

    for (int k : {1, 2, 4})
        box(rankBox(k)) = QString::number(rules.RankByGet(k));
    // The position has to be in its box before the CRating check is set below, because that click
    // puts 1 into an empty box and renumbers the others around it.
    if (rules.ConRating())
        box(Box::RankBy3) = QString::number(rules.RankByGet(3));
    else
        m_boxes[index(Box::RankBy3)].enabled = false;

    auto checked = [](bool on) { return on ? CheckState::Checked : CheckState::Unchecked; };
    // Set before CRating: checking CRating grays and disables this box, and a later setCheck would
    // give the disabled box a state again.
    setCheck(Check::Monday, checked(rules.MondayTieBreaker()));
    setCheck(Check::PointsOver, checked(rules.TotalOver()));
    setCheck(Check::ViewPicks, checked(rules.Vouyerism()));
    setCheck(Check::CRating, checked(rules.ConRating()));
    setCheck(Check::DisplayPercentages, checked(rules.DisplayPercentage()));
    setCheck(Check::Spread, checked(rules.Spread()));
    setCheck(Check::Preseason, checked(rules.Preseason()));

    if (rules.MinWeeksRequired() != 0)
        box(Box::MinWeeksRequired) = QString::number(rules.MinWeeksRequired());
    box(Box::PotDist1st) = QString::number(rules.YearlyDist1st());
    box(Box::PotDist2nd) = QString::number(rules.YearlyDist2nd());
    box(Box::PotDist3rd) = QString::number(rules.YearlyDist3rd());
    // These two follow CRating, and TB1 follows TB0, because each click resets the boxes that
    // depend on it. In another order the values from the rules would be overwritten.
    setCheck(Check::GamesCorrectTB0, checked(rules.ConRatingCorrectTB()));
    setCheck(Check::GamesCorrectTB1, checked(rules.ConRatingCorrectTBFirst()));
    // Positions that a file holds twice, leaves out or puts beyond the last are shown as they
    // will be stored: each criterion once, from 1 on.
    normaliseRankBy(0);

    if (IsManager(m_pool))
        m_PointsEnabled = state(Check::CRating) == CheckState::Checked;
    else
        m_OkEnabled = false;  // the window can only be read
    m_Focus = Box::TotalPoints;
    // Cleared last, since the setCheck calls above run the same click handling as a user's click
    // and raise these flags.
    m_Changed = false;
    m_PreseasonChanged = false;
}

KeyMode CRulesForm::KeyModeOf(Box b) {
    switch (b) {
        case Box::TotalPoints:
        case Box::PPW:
        case Box::PPY:
        case Box::Percentage0:
        case Box::Percentage1:
            return KeyMode::UnsignedDecimal;
        default:
            return KeyMode::WholeNumber;
    }
}

bool CRulesForm::AcceptKey(Box b, int& keyAscii, int cursorPos) {
    if (!enabled(b)) {
        keyAscii = 0;
        return false;
    }
    if (!ValidKey(keyAscii, KeyModeOf(b), text(b), cursorPos))
        return false;
    // The range test relies on RankBy1 to RankBy4 standing next to each other in the enum, as do
    // the index calculations in LostFocus.
    if (b >= Box::RankBy1 && b <= Box::RankBy4 && (keyAscii < '1' || keyAscii > '4')) {
        // A position is one digit from 1 to 4; Backspace is discarded too.
        keyAscii = 0;
        return false;
    }
    m_Changed = true;
    return true;
}

// The text is cut to length but not checked for digits, so the calculations have to cope with text
// that is no number. Related boxes are not touched until LostFocus runs.
void CRulesForm::SetText(Box b, const QString& t) {
    if (!enabled(b))
        return;
    const QString value = t.left(MaxLength(b));
    if (text(b) == value)
        return;
    box(b) = value;
    m_Changed = true;
}

void CRulesForm::LostFocus(Box b) {
    switch (b) {
        case Box::TotalPoints:
            totalPointsLostFocus();
            break;
        case Box::PPW:
            // Clearing the other amount makes the typed one count: PercentageFromPoints then works
            // the cleared amount out from the total. Without a total it stays empty, and Valid
            // refuses it.
            box(Box::PPY).clear();
            PercentageFromPoints();
            break;
        case Box::PPY:
            box(Box::PPW).clear();
            PercentageFromPoints();
            break;
        case Box::Percentage0:
            PointsFromPercentage(0);
            break;
        case Box::Percentage1:
            PointsFromPercentage(1);
            break;
        case Box::RankBy1:
        case Box::RankBy2:
        case Box::RankBy3:
        case Box::RankBy4:
            rankByLostFocus(static_cast<int>(b) - static_cast<int>(Box::RankBy1) + 1);
            break;
        case Box::MinWeeksRequired:
            minWeeksLostFocus();
            break;
        case Box::PotDist1st:
        case Box::PotDist2nd:
        case Box::PotDist3rd:
            potDistributionLostFocus(static_cast<int>(b) - static_cast<int>(Box::PotDist1st));
            break;
    }
}

void CRulesForm::PointsFromPercentage(int i) {
    if (text(Box::TotalPoints).isEmpty() || text(Box::Percentage0).isEmpty() ||
        text(Box::Percentage1).isEmpty())
        return;
    const Box lead = i == 0 ? Box::Percentage0 : Box::Percentage1;
    const Box other = i == 0 ? Box::Percentage1 : Box::Percentage0;
    if (const auto p = number(text(lead))) {
        double v = *p;
        if (v > 100) {
            v = 100;
            box(lead) = QStringLiteral("100");
        }
        box(other) = plain(100 - v);
    }
    const auto total = number(text(Box::TotalPoints));
    const auto weekly = number(text(Box::Percentage0));
    const auto yearly = number(text(Box::Percentage1));
    // Rounding halves to even keeps the two shares at 100 together: 7.5 and 92.5 become 8 and 92,
    // where rounding both up would charge 101 percent of the total.
    if (total && weekly)
        box(Box::PPW) = MoneyText(*total * 0.01 * whole(*weekly));
    if (total && yearly)
        box(Box::PPY) = MoneyText(*total * 0.01 * whole(*yearly));
}

// Works from the amounts to the percentages, with the order of the steps deciding which box gives
// way. With a total of 10 and 4 typed as the yearly amount, the weekly box is empty on entry and
// becomes 6.00, and the percentages become 60 and 40.
void CRulesForm::PercentageFromPoints() {
    // Every step reads the boxes afresh and is skipped when one it needs is empty or bad.
    auto total = [&] { return number(text(Box::TotalPoints)); };
    auto weekly = [&] { return number(text(Box::PPW)); };
    auto yearly = [&] { return number(text(Box::PPY)); };
    if (total() && yearly())
        box(Box::PPW) = MoneyText(*total() - *yearly());
    // A weekly amount above the total raises the total: 12 typed against 10.00 gives a total of
    // 12.00, a yearly amount of .00 and percentages of 100 and 0.
    if (total() && weekly() && *weekly() > *total())
        box(Box::TotalPoints) = MoneyText(*weekly());
    if (total() && weekly())
        box(Box::PPY) = MoneyText(*total() - *weekly());
    if (weekly() && yearly()) {
        const double s = *weekly() + *yearly();
        if (s != 0) {
            box(Box::Percentage0) = QString::number(whole(*weekly() / s * 100));
            box(Box::Percentage1) = QString::number(whole(*yearly() / s * 100));
        }
        box(Box::TotalPoints) = MoneyText(s);
    }
}

// An emptied total empties everything derived from it and takes the cursor back. A new total keeps
// the percentages and divides the amounts again.
void CRulesForm::totalPointsLostFocus() {
    if (text(Box::TotalPoints).isEmpty()) {
        box(Box::Percentage0).clear();
        box(Box::Percentage1).clear();
        box(Box::PPW).clear();
        box(Box::PPY).clear();
        m_Focus = Box::TotalPoints;
        return;
    }
    if (text(Box::TotalPoints) != plain(m_pool.Rules.TotalPoints()) &&
        !text(Box::Percentage0).isEmpty())
        PointsFromPercentage(0);
}

// Keeps the three shares at 100 together after place i (0 to 2) was edited. The typed box is also
// one of first, second and third, so a write through one name shows through the other.
void CRulesForm::potDistributionLostFocus(int i) {
    QString& first = box(potBox(0));
    QString& second = box(potBox(1));
    QString& third = box(potBox(2));
    QString& typed = box(potBox(i));
    if (typed.isEmpty())
        typed = QStringLiteral("0");
    const int v = boxInt(typed);
    if (i == 0) {
        // A new first share gives the whole rest to second place and drops the third: 70 leads to
        // 70, 30 and 0.
        if (v < 100) {
            second = QString::number(100 - v);
            third = QStringLiteral("0");
        } else {
            first = QStringLiteral("100");
            second.clear();
            third.clear();
        }
        return;
    }
    // A lower place cannot take the whole pot; such an entry turns into 100 for first place.
    if (v >= 100) {
        first = QStringLiteral("100");
        second = QStringLiteral("0");
        third = QStringLiteral("0");
        return;
    }
    // The place just typed keeps its share; the other lower place keeps as much of its own as
    // still fits beside it, and first place takes the rest.
    QString& other = i == 1 ? third : second;
    // From 70, 20 and 10, typing 30 for second place keeps the 10 and leaves 60 for first. Typing
    // 95 leaves room for 5, so third place falls to 5 and first place to 0.
    const int kept = std::clamp<int>(boxInt(other), 0, 100 - v);
    if (!other.isEmpty() || kept != 0)
        other = QString::number(kept);
    first = QString::number(100 - v - kept);
}

void CRulesForm::rankByLostFocus(int k) {
    normaliseRankBy(k);
}

// Renumbers the ranking boxes so that each criterion in use has its own position from 1 to count,
// without gaps. The criterion named by kept holds the position typed for it; 0 means that none is
// favoured.
void CRulesForm::normaliseRankBy(int kept) {
    const bool ratings = state(Check::CRating) == CheckState::Checked;
    const int count = ratings ? 4 : 3;
    QList<int> criteria{1, 2, 4};
    if (ratings)
        criteria.insert(2, 3);
    else
        box(Box::RankBy3).clear();
    const auto position = [&](int k) {
        const QString& t = text(rankBox(k));
        return t.isEmpty() ? 0 : boxInt(t);
    };
    // The position just typed stays (one beyond the last becomes the last); an emptied box or 0
    // holds none.
    int keptAt = 0;
    // Criterion 3 is not in the list without confidence ratings, so it cannot be kept then.
    if (kept != 0 && criteria.contains(kept))
        keptAt = std::min(position(kept), count);
    if (keptAt <= 0)
        kept = 0;
    // The others keep their order and fill the other positions; a criterion without a position
    // goes last.
    QList<int> others;
    for (int k : criteria)
        if (k != kept)
            others.append(k);
    const auto key = [&](int k) {
        const int p = position(k);
        return p >= 1 ? p : 1000;
    };
    // Sorting has to finish before a box is written, because key reads the positions from the
    // boxes. Criteria with equal positions stay in the order of their numbers.
    std::stable_sort(others.begin(), others.end(), [&](int a, int b) { return key(a) < key(b); });
    if (kept != 0)
        box(rankBox(kept)) = QString::number(keptAt);
    int next = 1;
    for (int k : others) {
        // Skips the place of the kept criterion. With positions 1, 2, 3, 4 and a 1 typed for
        // criterion 4, criteria 1, 2 and 3 move to 2, 3 and 4.
        if (next == keptAt)
            ++next;
        box(rankBox(k)) = QString::number(next++);
    }
}

// A number above the limit is brought down to it; an empty box stays empty.
void CRulesForm::minWeeksLostFocus() {
    QString& t = box(Box::MinWeeksRequired);
    const qint16 limit =
        m_pool.Rules.Preseason() ? kMinWeeksWithPreseason : minWeeksRegular(m_pool.Shape);
    if (!t.isEmpty() && boxInt(t) >= limit)
        t = QString::number(limit);
}

// A requirement of all counted weeks remains one when the preseason box changes: the regular
// maximum goes up to the full count, and the full count comes down to the regular maximum.
void CRulesForm::PreseasonLostFocus() {
    QString& t = box(Box::MinWeeksRequired);
    if (t.isEmpty())
        t = QStringLiteral("0");
    const bool preseason = state(Check::Preseason) == CheckState::Checked;
    const qint16 regular = minWeeksRegular(m_pool.Shape);
    if (preseason && boxInt(t) == regular)
        t = QString::number(kMinWeeksWithPreseason);
    else if (!preseason && boxInt(t) >= kMinWeeksWithPreseason)
        t = QString::number(regular);
}

void CRulesForm::Click(Check check) {
    if (!enabled(check))
        return;
    setCheck(check,
             state(check) == CheckState::Checked ? CheckState::Unchecked : CheckState::Checked);
}

// The new state is stored before clicked runs, because the handlers and normaliseRankBy read it.
// Setting the state a box already has does nothing, so no handler runs and no flag is raised. The
// enabled flag is not looked at, which lets code set a disabled box.
void CRulesForm::setCheck(Check check, CheckState s) {
    if (state(check) == s)
        return;
    m_checks[index(check)].state = s;
    clicked(check);
}

void CRulesForm::clicked(Check check) {
    switch (check) {
        case Check::DisplayPercentages:
            break;
        case Check::ViewPicks:
        case Check::PointsOver:
        case Check::Monday:
        case Check::GamesCorrectTB1:
            m_Changed = true;
            break;
        case Check::Spread:
            m_Changed = true;
            m_ChangeHeaders = true;
            break;
        case Check::CRating:
            cRatingClick();
            m_Changed = true;
            m_ChangeHeaders = true;
            break;
        case Check::GamesCorrectTB0:
            // The second box depends on this one: it starts unchecked when this is checked, and is
            // grayed and disabled otherwise.
            if (state(Check::GamesCorrectTB0) == CheckState::Checked) {
                m_checks[index(Check::GamesCorrectTB1)].enabled = true;
                setCheck(Check::GamesCorrectTB1, CheckState::Unchecked);
            } else {
                setCheck(Check::GamesCorrectTB1, CheckState::Grayed);
                m_checks[index(Check::GamesCorrectTB1)].enabled = false;
            }
            m_Changed = true;
            break;
        case Check::Preseason:
            // This flag makes Ok recompute the yearly totals. It stays raised when the box is
            // clicked back to its old state.
            m_PreseasonChanged = true;
            break;
    }
}

void CRulesForm::cRatingClick() {
    if (state(Check::CRating) == CheckState::Checked) {
        m_checks[index(Check::GamesCorrectTB0)].enabled = true;
        setCheck(Check::GamesCorrectTB0, CheckState::Unchecked);
        m_PointsEnabled = true;
        // Retrieve counts a grayed box as off, so the Monday tie-breaker is stored as false while
        // confidence ratings are used.
        setCheck(Check::Monday, CheckState::Grayed);
        m_checks[index(Check::Monday)].enabled = false;
        m_boxes[index(Box::RankBy3)].enabled = true;
        // A criterion without a position enters in first place and moves the others down: criteria
        // 2, 1 and 4 at positions 1, 2 and 3 go to 2, 3 and 4.
        if (text(Box::RankBy3).isEmpty())
            box(Box::RankBy3) = QStringLiteral("1");
        normaliseRankBy(3);
    } else {
        setCheck(Check::GamesCorrectTB0, CheckState::Grayed);
        m_checks[index(Check::GamesCorrectTB0)].enabled = false;
        // Percentage correct first, the others behind it in their order, the gap closed.
        box(Box::RankBy2) = QStringLiteral("1");
        box(Box::RankBy3).clear();
        m_boxes[index(Box::RankBy3)].enabled = false;
        // The check state is already off here, so three positions are dealt out: criteria 3, 2, 1,
        // 4 in that order become 2, 1, 4.
        normaliseRankBy(2);
        m_PointsEnabled = false;
        m_checks[index(Check::Monday)].enabled = true;
        setCheck(Check::Monday, CheckState::Unchecked);
    }
}

// Looks for empty amounts, not for their values. The first empty one takes the cursor.
Outcome CRulesForm::Valid() {
    if (text(Box::PPW).isEmpty()) {
        m_Focus = Box::PPW;
        return Tell(Outcome::BadInput(QStringLiteral("Weekly pool points required.")));
    }
    if (text(Box::PPY).isEmpty()) {
        m_Focus = Box::PPY;
        return Tell(Outcome::BadInput(QStringLiteral("Yearly pool points required.")));
    }
    return Outcome::Done();
}

// Changes the rules in memory without saving them, so the caller has to keep a copy for the case
// that the save fails.
void CRulesForm::Retrieve() {
    CRules& rules = m_pool.Rules;
    // A yearly contribution below 1 (".5") is a contribution all the same.
    const QString& yearly = text(Box::PPY);
    rules.YearPoolPoints(!yearly.isEmpty() && BoxNumber(yearly) > 0 ? BoxNumber(yearly) : 0.0);
    rules.WeekPoolPoints(BoxNumber(text(Box::PPW)));
    rules.TotalPoints(BoxNumber(text(Box::TotalPoints)));
    auto on = [&](Check c) { return state(c) == CheckState::Checked; };
    rules.MondayTieBreaker(on(Check::Monday));
    rules.TotalOver(on(Check::PointsOver));
    rules.Vouyerism(on(Check::ViewPicks));
    rules.ConRating(on(Check::CRating));
    rules.ConRatingCorrectTB(on(Check::GamesCorrectTB0));
    rules.ConRatingCorrectTBFirst(on(Check::GamesCorrectTB1));
    rules.DisplayPercentage(on(Check::DisplayPercentages));
    rules.Spread(on(Check::Spread));
    // Positions typed without a following LostFocus may still clash, so they are put in order
    // before they are read.
    normaliseRankBy(0);
    for (int k : {1, 2, 4})
        rules.RankBySet(k, boxInt(text(rankBox(k))));
    // Without confidence ratings their criterion has no position.
    rules.RankBySet(3, rules.ConRating() ? boxInt(text(Box::RankBy3)) : qint16{0});
    rules.MinWeeksRequired(boxInt(text(Box::MinWeeksRequired)));
    // The shares as stored always add up to 100, each from 0 to 100: first place takes what the
    // other two leave. The boxes keep them so; only shares read from a file can need this.
    const int second = std::clamp<int>(boxInt(text(Box::PotDist2nd)), 0, 100);
    // Second place is served before third: stored shares of 80 and 40 become 80 and 20, and first
    // place gets 0.
    const int third = std::clamp<int>(boxInt(text(Box::PotDist3rd)), 0, 100 - second);
    rules.YearlyDist1st(static_cast<qint16>(100 - second - third));
    rules.YearlyDist2nd(static_cast<qint16>(second));
    rules.YearlyDist3rd(static_cast<qint16>(third));
    rules.Preseason(on(Check::Preseason));
}

Outcome CRulesForm::store(bool recompute) {
    CDatabase& db = m_pool.Database;
    // The rules and the weeks are remembered before Retrieve runs, since ending the transaction
    // without a commit does not undo changes in memory.
    const CRules before = m_pool.Rules;
    WeekListRestore restore(m_pool, 1, kWeekCount);
    Retrieve();
    // A step that returns false has shown its error itself.
    Outcome failed = Outcome::FailedShown();
    bool done = false;
    try {
        CTransaction trans(db);
        m_pool.Rules.Save(db);
        if (recompute) {
            // The yearly pool starts in another week now: every yearly total changes.
            if (const CWeekList::Ptr week1 = m_pool.WeekList.ItemById(1)) {
                // Week 1's sheets are read first, because the recalculation starts at that week.
                week1->m_SheetList.Fetch(db, 1, week1->WeekStatus());
                CalcYearTotals(m_pool.WeekList, 1, m_pool.Rules, m_pool.PlayerList,
                               m_pool.YearWinnerList, db, PassingOn(m_pool));
            }
        }
        trans.Commit();
        // Set after the commit, so an error in any step before it, the commit included, leads to
        // the restore below.
        done = true;
    } catch (const GavError& e) {
        ShowError(e);
        failed = Outcome::Failed(e);
        done = false;
    }
    if (!done) {
        m_pool.Rules = before;
        // The weeks in memory are touched by the recalculation alone; without it there is nothing
        // to put back.
        if (recompute)
            restore.Restore();
        return failed;
    }
    m_Changed = false;
    return Outcome::Done();
}

Outcome CRulesForm::Ok() {
    if (Outcome manager =
            RequireManager(m_pool, QStringLiteral("Only a pool manager can change the rules."));
        !manager)
        return manager;
    // Both checks come before store, so a refused input leaves the rules in memory and the
    // database as they were.
    if (Outcome valid = Valid(); !valid)
        return valid;
    if (Outcome ready = ratingPointsReady(); !ready)
        return ready;
    return store(m_PreseasonChanged);
}

// Asks the rules in memory, so points that the rating points window has put there with its OK
// count before they are saved. The flag is reset on each call and tells afterwards whether missing
// points were the reason for the refusal.
Outcome CRulesForm::ratingPointsReady() {
    m_NeedsRatingPoints = false;
    if (state(Check::CRating) != CheckState::Checked || m_pool.Rules.HasRatingPoints())
        return Outcome::Done();
    m_NeedsRatingPoints = true;
    return Tell(Outcome::BadInput(kNeedsRatingPoints));
}

bool CRulesForm::QueryClose() {
    // store has no manager check of its own, so this test is what stops a save on closing for
    // anybody else.
    if (!IsManager(m_pool) || !m_Changed)
        return true;
    switch (prompts().Message(QStringLiteral("Changes have been made. Save changes?"),
                              Prompts::Buttons::YesNoCancel)) {
        case Prompts::Answer::Yes:
            if (!Valid())
                return true;
            // The window stays open for the rating points, which the ratings need.
            if (!ratingPointsReady())
                return false;
            store(false);
            return true;
        case Prompts::Answer::No:
            return true;
        default:
            return false;
    }
}
