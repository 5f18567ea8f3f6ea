/*
 * Loads, stores and evaluates the pool's rules, which live in plain members between Fetch and
 * Save. Both open the same query, but Save empties the table first and then adds one new row. Two
 * members are packed: m_RankBy holds an order number per yearly criterion, which YearRankBysGet
 * inverts into a list of criteria, and m_CRatings holds the points of each rating as a character
 * code, read and written through Picks. RatingPoints turns such a code into points that can be
 * counted, and MaxRatingPoints builds on it.
 */
#include "CRules.h"

#include <algorithm>

#include "Picks.h"
#include "base/GavError.h"
#include "store/CDatabase.h"

namespace {
const QString kRulesGet = QStringLiteral("RulesGet");
}

void CRules::Fetch(CDatabase& db) {
    CRecordset rs = db.OpenRecordset(kRulesGet, dbOpenSnapshot);
    m_ConRating = rs.Bool(QStringLiteral("ConRating"));
    m_WeekPoolPoints = rs.Double(QStringLiteral("WeekPoolPoints"));
    m_YearPoolPoints = rs.Double(QStringLiteral("YearPoolPoints"));
    m_YearPot = rs.Bool(QStringLiteral("YearPot"));
    m_MondayTieBreaker = rs.Bool(QStringLiteral("MondayTieBreaker"));
    m_TotalOver = rs.Bool(QStringLiteral("TotalOver"));
    m_Vouyerism = rs.Bool(QStringLiteral("Vouyerism"));
    m_CRatings = rs.Text(QStringLiteral("CRatings"));
    m_DisplayPercentage = rs.Bool(QStringLiteral("DisplayPercentage"));
    m_ConRatingCorrectTB = rs.Bool(QStringLiteral("ConRatingCorrectTB"));
    m_ConRatingCorrectTBFirst = rs.Bool(QStringLiteral("ConRatingCorrectTBFirst"));
    m_ConRatingRequired = rs.Int16(QStringLiteral("ConRatingRequired"));
    // The slot is the RankCriterion value minus one. Save writes these columns in a different
    // order, so match them by name and slot, not by line.
    m_RankBy[0] = rs.Int16(QStringLiteral("RankTotalCorrect"));
    m_RankBy[1] = rs.Int16(QStringLiteral("RankPercentageCorrect"));
    m_RankBy[2] = rs.Int16(QStringLiteral("RankByConRatingPoints"));
    m_RankBy[3] = rs.Int16(QStringLiteral("RankByTBDifference"));
    m_YearlyDist1st = rs.Int16(QStringLiteral("YearlyDist1st"));
    m_YearlyDist2nd = rs.Int16(QStringLiteral("YearlyDist2nd"));
    m_YearlyDist3rd = rs.Int16(QStringLiteral("YearlyDist3rd"));
    m_Playoffs = rs.Bool(QStringLiteral("Playoffs"));
    m_Preseason = rs.Bool(QStringLiteral("Preseason"));
    m_NumberOfDropWeeks = rs.Int16(QStringLiteral("NumberOfDropWeeks"));
    m_Spread = rs.Bool(QStringLiteral("Spread"));
    m_MinWeeksRequired = rs.Int16(QStringLiteral("MinRequiredWeeks"));
    // The total is derived, not read, and Save does not write it. Changing a contribution later
    // leaves it alone until the next Fetch or an explicit TotalPoints call. Contributions of 5 and
    // 2 give 7.
    m_TotalPoints = m_WeekPoolPoints + m_YearPoolPoints;
}

void CRules::Save(CDatabase& db) {
    // Ties the delete and the insert together: leaving before Commit, as an exception does, also
    // undoes the delete.
    CTransaction trans(db);
    db.Execute(QStringLiteral("Delete From Rules"));
    CRecordset rs = db.OpenRecordset(kRulesGet, dbOpenDynaset);
    rs.AddNew();
    rs.SetValue(QStringLiteral("WeekPoolPoints"), m_WeekPoolPoints);
    rs.SetValue(QStringLiteral("YearPoolPoints"), m_YearPoolPoints);
    // The pool has a yearly pot exactly when players pay into it.
    rs.SetBool(QStringLiteral("YearPot"), m_YearPoolPoints != 0);
    rs.SetBool(QStringLiteral("MondayTieBreaker"), m_MondayTieBreaker);
    rs.SetBool(QStringLiteral("TotalOver"), m_TotalOver);
    rs.SetBool(QStringLiteral("Vouyerism"), m_Vouyerism);
    rs.SetBool(QStringLiteral("ConRating"), m_ConRating);
    rs.SetBool(QStringLiteral("DisplayPercentage"), m_DisplayPercentage);
    rs.SetBool(QStringLiteral("ConRatingCorrectTB"), m_ConRatingCorrectTB);
    rs.SetBool(QStringLiteral("ConRatingCorrectTBFirst"), m_ConRatingCorrectTBFirst);
    rs.SetValue(QStringLiteral("ConRatingRequired"), m_ConRatingRequired);
    rs.SetValue(QStringLiteral("RankPercentageCorrect"), m_RankBy[1]);
    rs.SetValue(QStringLiteral("RankTotalCorrect"), m_RankBy[0]);
    rs.SetValue(QStringLiteral("RankByConRatingPoints"), m_RankBy[2]);
    rs.SetValue(QStringLiteral("RankByTBDifference"), m_RankBy[3]);
    rs.SetValue(QStringLiteral("YearlyDist1st"), m_YearlyDist1st);
    rs.SetValue(QStringLiteral("YearlyDist2nd"), m_YearlyDist2nd);
    rs.SetValue(QStringLiteral("YearlyDist3rd"), m_YearlyDist3rd);
    rs.SetBool(QStringLiteral("Playoffs"), m_Playoffs);
    rs.SetBool(QStringLiteral("Preseason"), m_Preseason);
    rs.SetValue(QStringLiteral("NumberOfDropWeeks"), m_NumberOfDropWeeks);
    rs.SetBool(QStringLiteral("Spread"), m_Spread);
    rs.SetValue(QStringLiteral("MinRequiredWeeks"), m_MinWeeksRequired);
    rs.SetValue(QStringLiteral("CRatings"), m_CRatings);
    rs.Update();
    trans.Commit();
}

qint16 CRules::RankByGet(int index) const {
    // operator[] of std::array checks no range, so it is done here. Index 4 is slot 3; 0 and 5
    // raise the error.
    if (index < 1 || index > kRankByCount)
        throw GavError(Err::SubscriptRange);
    return m_RankBy[index - 1];
}

void CRules::RankBySet(int index, qint16 order) {
    if (index < 1 || index > kRankByCount)
        throw GavError(Err::SubscriptRange);
    m_RankBy[index - 1] = order;
}

void CRules::YearRankBysGet(QList<qint16>& iYearRankBy) const {
    // Inverts order number per criterion into criterion per order number. With m_RankBy = {2, 1,
    // 0, 3} and an empty list, i = 1 finds criterion 2, i = 2 finds 1 and i = 3 finds 4, giving
    // {2, 1, 4}; criterion 3 has order 0 and is left out. When two criteria share an order number,
    // the break keeps the lower one. Order numbers outside 1 to 5 match nothing.
    for (qint16 i = 1; i <= kRankByCount + 1; ++i) {
        for (int j = 1; j <= kRankByCount; ++j) {
            if (m_RankBy[j - 1] == i) {
                iYearRankBy.resize(i, 0);
                iYearRankBy[i - 1] = static_cast<qint16>(j);
                break;
            }
        }
    }
}

QString CRules::CRatingsRatingGet(int index) const {
    return QString::number(Picks::Code(m_CRatings, index));
}

void CRules::CRatingsRatingSet(int index, int iRating) {
    Picks::SetCode(m_CRatings, index, iRating);
}

int CRules::RatingPoints(int iRating) const {
    // The range is tested first because Picks::Code raises an error for a position outside the
    // text. With codes 10, 255, 7 the ratings 1 to 4 give 10, 0, 7 and 0.
    if (iRating < 1 || m_CRatings.size() < iRating)
        return 0;
    const int points = Picks::Code(m_CRatings, iRating);
    return points == kEmptyMarker ? 0 : points;
}

bool CRules::HasRatingPoints() const {
    if (m_ConRatingRequired < 1)
        return false;
    for (int r = 1; r <= m_ConRatingRequired && r <= m_CRatings.size(); ++r)
        if (m_CRatings.size() < r || Picks::Code(m_CRatings, r) == kEmptyMarker)
            return false;
    return true;
}

int CRules::MaxRatingPoints() const {
    int most = 0;
    // Asks RatingPoints, not the raw codes, or the 255 of an unset cell would win. Codes 10, 255,
    // 7 give 10.
    for (int r = 1; r <= m_CRatings.size(); ++r)
        most = std::max(most, RatingPoints(r));
    return most;
}
