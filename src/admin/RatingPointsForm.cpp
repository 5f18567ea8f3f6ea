/*
 * Checks and stores the points of each confidence rating, held as text in one box per rating. Load
 * copies the rules' points into the boxes, accepted keys and new texts raise the changed flag, and
 * Ok and SaveRatingPoints read the boxes back. SaveRatingPoints does not check the boxes itself,
 * so ValidRatingPoints has to pass before it, as QueryClose arranges.
 */
#include "RatingPointsForm.h"

#include "SpreadsForm.h"
#include "app/Helpers.h"
#include "app/Login.h"
#include "base/GavError.h"
#include "base/Prompts.h"
#include "model/Picks.h"
#include "model/Pool.h"
#include "store/CDatabase.h"

namespace {

int points(const QString& box) {
    return static_cast<int>(BoxNumber(box));
}
}  // namespace

CRatingPointsForm::CRatingPointsForm(Pool& pool) : m_pool(pool) {}

int CRatingPointsForm::Ratings() const {
    return m_pool.Shape.GameRows;
}

void CRatingPointsForm::Load() {
    for (int r = 1; r <= Ratings(); ++r) {
        // The rules hand the points over as text, and the empty marker written as a number stands
        // for no points. Without this test the box would show the marker as if it were points.
        const QString value = m_pool.Rules.CRatingsRatingGet(r);
        // An empty cell of the rules' ratings text is a rating without points.
        m_boxes[static_cast<size_t>(r - 1)] =
            value == QString::number(kEmptyMarker) ? QString() : value;
    }
    m_Enabled = IsManager(m_pool);
    m_Changed = false;
    m_Focus = 0;
}

bool CRatingPointsForm::AcceptKey(int iRating, int& keyAscii, int cursorPos) {
    if (!m_Enabled || iRating < 1 || iRating > Ratings()) {
        keyAscii = 0;
        return false;
    }
    if (!ValidKey(keyAscii, KeyMode::WholeNumber, text(iRating), cursorPos))
        return false;
    m_Changed = true;
    return true;
}

void CRatingPointsForm::SetText(int iRating, const QString& t) {
    if (!m_Enabled || iRating < 1 || iRating > Ratings())
        return;
    // Pasted text does not pass the key filter, so it is reduced to digits here before it is cut:
    // "1a2345" becomes "12345" and then "123".
    QString value;
    for (const QChar c : t)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            value += c;
    value = value.left(kMaxLength);
    QString& box = m_boxes[static_cast<size_t>(iRating - 1)];
    if (box == value)
        return;
    box = value;
    m_Changed = true;
}

Outcome CRatingPointsForm::ValidRatingPoints() {
    int last = 0;
    for (int r = 1; r <= Ratings(); ++r) {
        if (text(r).isEmpty())
            continue;
        // With ratings 1, 2 and 4 filled, last is 2 when r reaches 4, so the check fails and the
        // cursor goes to box 3. Box 1 cannot fail here, so the focus is at least 1.
        if (r != last + 1) {
            m_Focus = r - 1;
            return Tell(Outcome::BadInput(QStringLiteral("Ratings must be sequential.")));
        }
        last = r;
    }
    // The rules keep a rating's points in one character code, 0 to 254.
    for (int r = 1; r <= Ratings(); ++r) {
        // Three digits allow up to 999, but 255 is the marker for an empty rating: 254 passes and
        // 255 is refused.
        if (!text(r).isEmpty() && points(text(r)) >= kEmptyMarker) {
            m_Focus = r;
            return Tell(Outcome::BadInput(
                QStringLiteral("Points must be from 0 to %1.").arg(kEmptyMarker - 1)));
        }
    }
    return Outcome::Done();
}

int CRatingPointsForm::filledCount() const {
    int n = 0;
    for (const QString& box : m_boxes)
        if (!box.isEmpty())
            ++n;
    return n;
}

Outcome CRatingPointsForm::Ok() {
    if (Outcome manager = RequireManager(
            m_pool, QStringLiteral("Only a pool manager can change the rating points."));
        !manager)
        return manager;
    if (Outcome valid = ValidRatingPoints(); !valid)
        return valid;
    CRules& rules = m_pool.Rules;
    for (int r = 1; r <= Ratings(); ++r)
        if (!text(r).isEmpty())
            rules.CRatingsRatingSet(r, points(text(r)));
    // After the check the filled boxes are ratings 1 to k, so their count is also the highest
    // rating in use.
    rules.ConRatingRequired(static_cast<qint16>(filledCount()));
    m_Changed = false;
    return Outcome::Done();
}

bool CRatingPointsForm::QueryClose() {
    if (!m_Changed)
        return true;
    switch (prompts().Message(QStringLiteral("Changes have been made. Save changes?"),
                              Prompts::Buttons::YesNoCancel)) {
        case Prompts::Answer::Yes:
            if (!ValidRatingPoints())
                return false;
            SaveRatingPoints();
            return true;
        case Prompts::Answer::No:
            return true;
        default:
            return false;
    }
}

Outcome CRatingPointsForm::SaveRatingPoints() {
    if (Outcome manager = RequireManager(
            m_pool, QStringLiteral("Only a pool manager can change the rating points."));
        !manager)
        return manager;
    CDatabase& db = m_pool.Database;
    CRules& rules = m_pool.Rules;
    // The rules change row by row along with the table, so a copy is needed to undo them when a
    // later row fails.
    const CRules before = rules;
    try {
        CTransaction trans(db);
        db.Execute(QStringLiteral("Delete From RatingPoints"));
        rules.ConRatingRequired(0);
        CRecordset rs = db.OpenRecordset(QStringLiteral("RatingPointsGet"), dbOpenDynaset);
        for (int r = 1; r <= Ratings(); ++r) {
            if (text(r).isEmpty())
                continue;
            rs.AddNew();
            rs.SetValue(QStringLiteral("Rating"), r);
            rs.SetValue(QStringLiteral("Points"), points(text(r)));
            rs.Update();
            rules.CRatingsRatingSet(r, points(text(r)));
            rules.ConRatingRequired(static_cast<qint16>(rules.ConRatingRequired() + 1));
        }
        trans.Commit();
        rs.Close();
        m_Changed = false;
        return Outcome::Done();
    } catch (const GavError& e) {
        // Leaving the try block has already ended the uncommitted transaction. That covers the
        // database; the rules in memory have to be put back by hand.
        rules = before;
        ShowError(e);
        return Outcome::Failed(e);
    }
}
