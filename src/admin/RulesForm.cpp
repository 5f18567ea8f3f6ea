#include "RulesForm.h"

#include <cmath>
#include <optional>

#include "Spreads.h"
#include "app/Helpers.h"
#include "app/Login.h"
#include "app/WeekData.h"
#include "base/GavError.h"
#include "base/Prompts.h"
#include "engine/YearTotals.h"
#include "model/Pool.h"
#include "store/CDatabase.h"

namespace {

constexpr qint16 kMinWeeksRegular = 17;
constexpr qint16 kMinWeeksWithPreseason = 21;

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

QString plain(double v) {
    return QString::number(v, 'g', 15);
}

qint16 boxInt(const QString& text) {
    return static_cast<qint16>(BoxNumber(text));
}

}  // namespace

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
    PercentageFromPoints();

    for (int k : {1, 2, 4})
        box(rankBox(k)) = QString::number(rules.RankByGet(k));
    if (rules.ConRating())
        box(Box::RankBy3) = QString::number(rules.RankByGet(3));
    else
        m_boxes[index(Box::RankBy3)].enabled = false;

    auto checked = [](bool on) { return on ? CheckState::Checked : CheckState::Unchecked; };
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
    setCheck(Check::GamesCorrectTB0, checked(rules.ConRatingCorrectTB()));
    setCheck(Check::GamesCorrectTB1, checked(rules.ConRatingCorrectTBFirst()));

    if (IsManager(m_pool))
        m_PointsEnabled = state(Check::CRating) == CheckState::Checked;
    else
        m_OkEnabled = false;  // the window can only be read
    m_Focus = Box::TotalPoints;
    m_Changed = false;
    m_PreseasonChanged = false;
}

bool CRulesForm::AcceptKey(Box b, int& keyAscii, int cursorPos) {
    if (!enabled(b)) {
        keyAscii = 0;
        return false;
    }
    KeyMode mode = KeyMode::WholeNumber;
    switch (b) {
        case Box::TotalPoints:
        case Box::PPW:
        case Box::PPY:
        case Box::Percentage0:
        case Box::Percentage1:
            mode = KeyMode::UnsignedDecimal;
            break;
        default:
            break;
    }
    if (!ValidKey(keyAscii, mode, text(b), cursorPos))
        return false;
    if (b >= Box::RankBy1 && b <= Box::RankBy4 && (keyAscii < '1' || keyAscii > '4')) {
        // A position is one digit from 1 to 4; Backspace is discarded too.
        keyAscii = 0;
        return false;
    }
    m_Changed = true;
    return true;
}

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
    if (total && weekly)
        box(Box::PPW) = MoneyText(*total * 0.01 * whole(*weekly));
    if (total && yearly)
        box(Box::PPY) = MoneyText(*total * 0.01 * whole(*yearly));
}

void CRulesForm::PercentageFromPoints() {
    // Every step reads the boxes afresh and is skipped when one it needs is empty or bad.
    auto total = [&] { return number(text(Box::TotalPoints)); };
    auto weekly = [&] { return number(text(Box::PPW)); };
    auto yearly = [&] { return number(text(Box::PPY)); };
    if (total() && yearly())
        box(Box::PPW) = MoneyText(*total() - *yearly());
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

void CRulesForm::potDistributionLostFocus(int i) {
    QString& first = box(potBox(0));
    QString& second = box(potBox(1));
    QString& third = box(potBox(2));
    if (box(potBox(i)).isEmpty())
        box(potBox(i)) = QStringLiteral("0");
    if ((i == 1 || i == 2) && BoxNumber(box(potBox(i))) >= 100) {
        first = QStringLiteral("100");
        second = QStringLiteral("0");
        third = QStringLiteral("0");
    }
    if (i == 0) {
        const int v = boxInt(first);
        if (v < 100) {
            second = QString::number(100 - v);
            third = QString::number(100 - v - boxInt(second));
        } else {
            first = QStringLiteral("100");
            second.clear();
            third.clear();
        }
    } else if (i == 1) {
        const int v = boxInt(second);
        if (v < 100) {
            if (!second.isEmpty() && !third.isEmpty())
                first = QString::number(100 - v - boxInt(third));
            else
                first = QString::number(100 - v);
        }
    } else if (!first.isEmpty() && !third.isEmpty()) {
        first = QString::number(100 - boxInt(second) - boxInt(third));
    }
}

void CRulesForm::rankByLostFocus(int k) {
    QString& t = box(rankBox(k));
    if (t.isEmpty())
        return;
    const int v = boxInt(t);
    if (v == 0) {
        t.clear();
        return;
    }
    if (v > 4)
        t = QStringLiteral("4");
    for (int j = 1; j <= 4; ++j) {
        if (j != k && text(rankBox(j)) == t) {
            bumpRankBy(j);
            break;
        }
    }
}

void CRulesForm::bumpRankBy(int j) {
    QString& t = box(rankBox(j));
    t = QString::number(boxInt(t) + 1);
    for (int m = 1; m <= 4; ++m) {
        if (m != j && text(rankBox(m)) == t) {
            bumpRankBy(m);
            break;
        }
    }
}

void CRulesForm::minWeeksLostFocus() {
    QString& t = box(Box::MinWeeksRequired);
    const qint16 limit = m_pool.Rules.Preseason() ? kMinWeeksWithPreseason : kMinWeeksRegular;
    if (!t.isEmpty() && boxInt(t) >= limit)
        t = QString::number(limit);
}

void CRulesForm::PreseasonLostFocus() {
    QString& t = box(Box::MinWeeksRequired);
    if (t.isEmpty())
        t = QStringLiteral("0");
    const bool preseason = state(Check::Preseason) == CheckState::Checked;
    if (preseason && boxInt(t) == kMinWeeksRegular)
        t = QString::number(kMinWeeksWithPreseason);
    else if (!preseason && boxInt(t) >= kMinWeeksWithPreseason)
        t = QString::number(kMinWeeksRegular);
}

void CRulesForm::Click(Check check) {
    if (!enabled(check))
        return;
    setCheck(check,
             state(check) == CheckState::Checked ? CheckState::Unchecked : CheckState::Checked);
}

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
            m_PreseasonChanged = true;
            break;
    }
}

void CRulesForm::cRatingClick() {
    if (state(Check::CRating) == CheckState::Checked) {
        m_checks[index(Check::GamesCorrectTB0)].enabled = true;
        setCheck(Check::GamesCorrectTB0, CheckState::Unchecked);
        m_PointsEnabled = true;
        setCheck(Check::Monday, CheckState::Grayed);
        m_checks[index(Check::Monday)].enabled = false;
        m_boxes[index(Box::RankBy3)].enabled = true;
        if (text(Box::RankBy3).isEmpty()) {
            box(Box::RankBy3) = QStringLiteral("1");
            rankByLostFocus(3);
        }
    } else {
        setCheck(Check::GamesCorrectTB0, CheckState::Grayed);
        m_checks[index(Check::GamesCorrectTB0)].enabled = false;
        box(Box::RankBy2) = QStringLiteral("1");
        box(Box::RankBy3).clear();
        for (int k = 1; k <= 4; ++k) {
            QString& t = box(rankBox(k));
            if (t == QLatin1String("3"))
                t = QStringLiteral("2");
            else if (t == QLatin1String("4"))
                t = QStringLiteral("3");
        }
        m_PointsEnabled = false;
        m_checks[index(Check::Monday)].enabled = true;
        setCheck(Check::Monday, CheckState::Unchecked);
    }
}

bool CRulesForm::Valid() {
    if (text(Box::PPW).isEmpty()) {
        prompts().Message(QStringLiteral("Weekly pool points required."));
        m_Focus = Box::PPW;
        return false;
    }
    if (text(Box::PPY).isEmpty()) {
        prompts().Message(QStringLiteral("Yearly pool points required."));
        m_Focus = Box::PPY;
        return false;
    }
    return true;
}

void CRulesForm::Retrieve() {
    CRules& rules = m_pool.Rules;
    const QString& yearly = text(Box::PPY);
    rules.YearPoolPoints(!yearly.isEmpty() && whole(BoxNumber(yearly)) > 0 ? BoxNumber(yearly)
                                                                           : 0.0);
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
    for (int k : {1, 2, 4})
        rules.RankBySet(k, boxInt(text(rankBox(k))));
    if (rules.ConRating())
        rules.RankBySet(3, boxInt(text(Box::RankBy3)));
    rules.MinWeeksRequired(boxInt(text(Box::MinWeeksRequired)));
    rules.YearlyDist1st(boxInt(text(Box::PotDist1st)));
    rules.YearlyDist2nd(boxInt(text(Box::PotDist2nd)));
    rules.YearlyDist3rd(boxInt(text(Box::PotDist3rd)));
    rules.Preseason(on(Check::Preseason));
}

bool CRulesForm::store(bool recompute) {
    CDatabase& db = m_pool.Database;
    const CRules before = m_pool.Rules;
    WeekListRestore restore(m_pool, 1, CWeekList::kWeekCount);
    Retrieve();
    bool done = false;
    try {
        CTransaction trans(db);
        done = m_pool.Rules.Save(db);
        if (done && recompute) {
            // The yearly pool starts in another week now: every yearly total changes.
            if (const CWeekList::Ptr week1 = m_pool.WeekList.ItemById(1)) {
                done = week1->m_SheetList.Fetch(db, 1, week1->WeekStatus()) &&
                       CalcYearTotals(m_pool.WeekList, 1, m_pool.Rules, m_pool.PlayerList,
                                      m_pool.YearWinnerList, db);
            }
        }
        if (done)
            trans.Commit();
    } catch (const GavError& e) {
        ShowError(e);
        done = false;
    }
    if (!done) {
        m_pool.Rules = before;
        if (recompute)
            restore.Restore();
        return false;
    }
    m_Changed = false;
    return true;
}

bool CRulesForm::Ok() {
    if (!RequireManager(m_pool, QStringLiteral("Only a pool manager can change the rules.")))
        return false;
    if (!Valid())
        return false;
    return store(m_PreseasonChanged);
}

bool CRulesForm::QueryClose() {
    if (!IsManager(m_pool) || !m_Changed)
        return true;
    switch (prompts().Message(QStringLiteral("Changes have been made. Save changes?"),
                              Prompts::Buttons::YesNoCancel)) {
        case Prompts::Answer::Yes:
            if (Valid())
                store(false);
            return true;
        case Prompts::Answer::No:
            return true;
        default:
            return false;
    }
}
