#pragma once

#include <QtGlobal>

class CDatabase;
class CRecordset;

// One player's running totals for the yearly pool as of one corrected week.
class CYearSheet {
  public:
    qint32 PlayerId() const { return m_PlayerId; }
    void PlayerId(qint32 v) { m_PlayerId = v; }
    qint16 TieBreakerDiff() const { return m_TieBreakerDiff; }
    void TieBreakerDiff(qint16 v) { m_TieBreakerDiff = v; }
    // Yearly rank; 32000 = below the minimum weeks.
    qint16 Rank() const { return m_Rank; }
    void Rank(qint16 v) { m_Rank = v; }
    double Account() const { return m_Account; }
    void Account(double v) { m_Account = v; }
    qint32 RatingPoints() const { return m_RatingPoints; }
    void RatingPoints(qint32 v) { m_RatingPoints = v; }
    qint16 CorrectCount() const { return m_CorrectCount; }
    void CorrectCount(qint16 v) { m_CorrectCount = v; }
    qint16 WrongCount() const { return m_WrongCount; }
    void WrongCount(qint16 v) { m_WrongCount = v; }
    // CorrectCount / (CorrectCount + WrongCount), 0 to 1; computed, not stored.
    double CorrectPercentage() const { return m_CorrectPercentage; }
    void CorrectPercentage(double v) { m_CorrectPercentage = v; }
    qint16 WeeksPlayed() const { return m_WeeksPlayed; }
    void WeeksPlayed(qint16 v) { m_WeeksPlayed = v; }
    // TieBreakerDiff / DiffWeeks; computed, not stored.
    double TieBreakerAvg() const { return m_TieBreakerAvg; }
    void TieBreakerAvg(double v) { m_TieBreakerAvg = v; }
    // The weeks whose Monday night difference is in TieBreakerDiff: the weeks played whose
    // Monday night total was known. Not stored: counted from the week's sheets when read.
    qint16 DiffWeeks() const { return m_DiffWeeks; }
    // Sets DiffWeeks and the average TieBreakerDiff / iWeeks (0 without such weeks).
    void DiffWeeks(qint16 iWeeks);

    // Fills the sheet from the current row of a year-sheet query by position (Null columns keep
    // their values) and computes TieBreakerAvg (over WeeksPlayed, until DiffWeeks is set) and
    // CorrectPercentage where their divisor is not 0.
    // Errors (GavError) are passed on.
    void FetchMembers(const CRecordset& rs);

    // Stores the sheet as the player's row of week iWeekId (edited or added). On an error the
    // transaction is rolled back and the result is false; nothing is shown.
    bool Save(CDatabase& db, qint16 iWeekId);

  private:
    qint32 m_PlayerId = 0;
    qint16 m_TieBreakerDiff = 0;
    qint16 m_Rank = 0;
    double m_Account = 0;
    qint32 m_RatingPoints = 0;
    qint16 m_CorrectCount = 0;
    qint16 m_WrongCount = 0;
    double m_CorrectPercentage = 0;
    qint16 m_WeeksPlayed = 0;
    double m_TieBreakerAvg = 0;
    qint16 m_DiffWeeks = 0;
};
