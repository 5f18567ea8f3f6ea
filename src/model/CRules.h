#pragma once

#include <QList>
#include <QString>
#include <array>

#include "base/PoolConstants.h"

class CDatabase;

// The pool's rules: contributions and pots, tie-breakers, confidence ratings, what players may
// see, the yearly ranking criteria and the yearly pay-out. Kept in the one row of Rules.
class CRules {
  public:
    // Yearly ranking criteria, the indexes of RankBy (also the yearly field numbers sorted on).
    enum RankCriterion : qint16 {
        RankTotalCorrect = 1,
        RankPercentageCorrect = 2,
        RankByConRatingPoints = 3,
        RankByTBDifference = 4
    };
    static constexpr int kRankByCount = 4;

    double TotalPoints() const { return m_TotalPoints; }
    void TotalPoints(double v) { m_TotalPoints = v; }
    double WeekPoolPoints() const { return m_WeekPoolPoints; }
    void WeekPoolPoints(double v) { m_WeekPoolPoints = v; }
    double YearPoolPoints() const { return m_YearPoolPoints; }
    void YearPoolPoints(double v) { m_YearPoolPoints = v; }
    bool YearPot() const { return m_YearPot; }
    void YearPot(bool v) { m_YearPot = v; }
    bool MondayTieBreaker() const { return m_MondayTieBreaker; }
    void MondayTieBreaker(bool v) { m_MondayTieBreaker = v; }
    bool TotalOver() const { return m_TotalOver; }
    void TotalOver(bool v) { m_TotalOver = v; }
    bool Vouyerism() const { return m_Vouyerism; }
    void Vouyerism(bool v) { m_Vouyerism = v; }
    bool ConRating() const { return m_ConRating; }
    void ConRating(bool v) { m_ConRating = v; }
    bool DisplayPercentage() const { return m_DisplayPercentage; }
    void DisplayPercentage(bool v) { m_DisplayPercentage = v; }
    bool ConRatingCorrectTB() const { return m_ConRatingCorrectTB; }
    void ConRatingCorrectTB(bool v) { m_ConRatingCorrectTB = v; }
    bool ConRatingCorrectTBFirst() const { return m_ConRatingCorrectTBFirst; }
    void ConRatingCorrectTBFirst(bool v) { m_ConRatingCorrectTBFirst = v; }
    qint16 ConRatingRequired() const { return m_ConRatingRequired; }
    void ConRatingRequired(qint16 v) { m_ConRatingRequired = v; }
    qint16 YearlyDist1st() const { return m_YearlyDist1st; }
    void YearlyDist1st(qint16 v) { m_YearlyDist1st = v; }
    qint16 YearlyDist2nd() const { return m_YearlyDist2nd; }
    void YearlyDist2nd(qint16 v) { m_YearlyDist2nd = v; }
    qint16 YearlyDist3rd() const { return m_YearlyDist3rd; }
    void YearlyDist3rd(qint16 v) { m_YearlyDist3rd = v; }
    bool Playoffs() const { return m_Playoffs; }
    void Playoffs(bool v) { m_Playoffs = v; }
    bool Preseason() const { return m_Preseason; }
    void Preseason(bool v) { m_Preseason = v; }
    qint16 NumberOfDropWeeks() const { return m_NumberOfDropWeeks; }
    void NumberOfDropWeeks(qint16 v) { m_NumberOfDropWeeks = v; }
    bool Spread() const { return m_Spread; }
    void Spread(bool v) { m_Spread = v; }
    // Points per confidence rating: the code of character r is the points of rating r.
    const QString& CRatings() const { return m_CRatings; }
    void CRatings(const QString& v) { m_CRatings = v; }
    qint16 MinWeeksRequired() const { return m_MinWeeksRequired; }
    void MinWeeksRequired(qint16 v) { m_MinWeeksRequired = v; }

    // Reads the rules row ("RulesGet"). A missing row or a Null column raises its error; the
    // properties not read yet keep their values.
    void Fetch(CDatabase& db);
    // Replaces the rules row in one transaction; the stored YearPot follows YearPoolPoints.
    // An error is raised and the old row stays.
    void Save(CDatabase& db);

    // The first week that counts for the yearly pool: 1 with the preseason, else the first
    // regular week (P + 1 for a pool of P preseason weeks).
    qint16 YearlyPoolFirstWeekId(const SeasonShape& shape) const {
        return m_Preseason ? 1 : shape.FirstRegularWeekId();
    }

    // The order number of criterion index (1 to 4); another index raises GavError 9.
    qint16 RankByGet(int index) const;
    void RankBySet(int index, qint16 order);
    // Fills iYearRankBy (element i at position i - 1) with the criteria in ranking order:
    // element i is the first criterion whose order number is i. The list is cut or grown to
    // the highest order number held; without any, it is left as it came.
    void YearRankBysGet(QList<qint16>& iYearRankBy) const;

    // The points of rating index (1 to G) as decimal text ("255" for an unset cell); a bad
    // index raises GavError.
    QString CRatingsRatingGet(int index) const;
    // Sets the points of rating index to iRating (0 to 255); a bad index or code raises
    // GavError and changes nothing.
    void CRatingsRatingSet(int index, int iRating);

    // The points a correct game with rating iRating earns: the rating's points, 0 for a rating
    // whose points were never set (code 255) or outside 1 to G.
    int RatingPoints(int iRating) const;
    // The pool has points for the ratings it uses: ConRatingRequired is above 0 and each of the
    // ratings 1 to ConRatingRequired has its points set.
    bool HasRatingPoints() const;
    // The most points any rating earns (0 when none is set).
    int MaxRatingPoints() const;

  private:
    double m_TotalPoints = 0;
    double m_WeekPoolPoints = 0;
    double m_YearPoolPoints = 0;
    bool m_YearPot = false;
    bool m_MondayTieBreaker = false;
    bool m_TotalOver = false;
    bool m_Vouyerism = false;
    bool m_ConRating = false;
    bool m_DisplayPercentage = false;
    bool m_ConRatingCorrectTB = false;
    bool m_ConRatingCorrectTBFirst = false;
    qint16 m_ConRatingRequired = 0;
    std::array<qint16, kRankByCount> m_RankBy{};  // index 1..4 at 0..3
    qint16 m_YearlyDist1st = 0;
    qint16 m_YearlyDist2nd = 0;
    qint16 m_YearlyDist3rd = 0;
    bool m_Playoffs = false;
    bool m_Preseason = false;
    qint16 m_NumberOfDropWeeks = 0;
    bool m_Spread = false;
    QString m_CRatings;
    qint16 m_MinWeeksRequired = 0;
};
