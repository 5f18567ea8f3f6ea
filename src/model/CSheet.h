#pragma once

#include <QString>
#include <functional>

#include "base/PoolConstants.h"

class CDatabase;
class CRecordset;

// One player's pick sheet for one week, or (with CorrectSheet set) the week's correction sheet,
// which holds the results: the winning TeamId per game, 254 for a tie, 255 for no result.
class CSheet {
  public:
    // A sheet of iRows game rows (15 when not given): its picks and ratings are that long.
    CSheet();
    explicit CSheet(int iRows);
    int Rows() const { return static_cast<int>(m_picks.size()); }

    qint32 PlayerId() const { return m_PlayerId; }
    void PlayerId(qint32 v) { m_PlayerId = v; }
    // The picks string (see Picks.h).
    const QString& picks() const { return m_picks; }
    void picks(const QString& v) { m_picks = v; }
    // The confidence ratings string (players' sheets only).
    const QString& CRatings() const { return m_CRatings; }
    void CRatings(const QString& v) { m_CRatings = v; }
    bool TouchedBase() const { return m_TouchedBase; }
    void TouchedBase(bool v) { m_TouchedBase = v; }
    // The Monday night guess (on the correction sheet the actual total); 255 = not entered.
    qint16 TieBreakerPoints() const { return m_TieBreakerPoints; }
    void TieBreakerPoints(qint16 v) { m_TieBreakerPoints = v; }
    // Distance of the guess from the actual total; 255 when the actual total is missing.
    qint16 TieBreakerDiff() const { return m_TieBreakerDiff; }
    void TieBreakerDiff(qint16 v) { m_TieBreakerDiff = v; }
    qint16 Rank() const { return m_Rank; }
    void Rank(qint16 v) { m_Rank = v; }
    qint32 RatingPoints() const { return m_RatingPoints; }
    void RatingPoints(qint32 v) { m_RatingPoints = v; }
    qint16 CorrectCount() const { return m_CorrectCount; }
    void CorrectCount(qint16 v) { m_CorrectCount = v; }
    qint16 WrongCount() const { return m_WrongCount; }
    void WrongCount(qint16 v) { m_WrongCount = v; }
    const QString& ChancesAre() const { return m_ChancesAre; }
    void ChancesAre(const QString& v) { m_ChancesAre = v; }
    bool CorrectSheet() const { return m_CorrectSheet; }
    void CorrectSheet(bool v) { m_CorrectSheet = v; }

    // Reads this sheet of week iWeekId ("CorrectSheetGet" for the correction sheet, else
    // "SheetGet" with PlayerId); true when a stored row was found, otherwise the sheet is left as
    // it was. Errors (GavError) are passed on.
    bool Fetch(CDatabase& db, qint16 iWeekId);
    // Fills the sheet from the current row of a sheet query by position; Null result columns keep
    // their values. A picks or ratings text that is not Rows() valid codes raises GavError 13.
    void FetchMembers(const CRecordset& rs);

    // How a save meets a row locked by another copy of the program: it is rolled back and tried
    // again, up to tries times, after a pause of n*n*k steps of pauseStepUs microseconds (n the
    // attempt number, k a random whole number from 1000 to 3999).
    struct RetryPolicy {
        RetryPolicy();  // five tries, steps of RetryPauseStepUs()
        int tries = 5;
        int pauseStepUs;
    };

    // Stores the sheet for week iWeekId; a stored sheet whose picks are blank is deleted instead.
    // A row locked by another copy is retried as retry says, each try in a transaction of its
    // own (nothing is held during a pause). Still locked after the last try, GavError 3186 is
    // raised; the caller may ask the user and save again. Other errors are rolled back and
    // raised. mayWrite, when given, runs inside the save's transaction, under the write lock,
    // before the row is touched: returning false rolls back and gives false. Pick sheets use it
    // to re-check the week's status, so a save can never land in a week that another copy has
    // just locked.
    using SaveCheck = std::function<bool(CDatabase&)>;
    bool Save(CDatabase& db, qint16 iWeekId, const SaveCheck& mayWrite = {},
              const RetryPolicy& retry = {});

    // Copies PlayerId, picks, CRatings, TouchedBase and TieBreakerPoints from SheetCopy.
    void Copy(const CSheet& SheetCopy);

    // How many picks (ratings) are not empty.
    qint16 PicksCount() const;
    qint16 CRatingsCount() const;
    // The decimal code of picks character iGameId ("255" for no pick, "254" for a tie). A
    // position outside 1 to Rows() raises GavError 9.
    QString PicksTeamIdGet(qint16 iGameId) const;
    // Sets picks character iGameId to code iTeamId. A position outside 1 to Rows() or a code
    // outside 0 to 255 raises GavError (9, 5) and changes nothing.
    void PicksTeamIdSet(qint16 iGameId, qint16 iTeamId);
    QString CRatingsRatingGet(qint16 iGameId) const;
    void CRatingsRatingSet(qint16 iGameId, qint16 iRating);

    // The default length of one step of the pause between lock retries, in microseconds.
    static int RetryPauseStepUs();
    static void RetryPauseStepUs(int iMicroseconds);
    // Called with the attempt number n each time a save meets a locked row, just before the
    // pause (for diagnostics and tests); empty by default.
    using RetryObserver = std::function<void(int n)>;
    static void SetRetryObserver(RetryObserver observer);

  private:
    qint32 m_PlayerId = 0;
    QString m_picks;
    QString m_CRatings;
    bool m_TouchedBase = false;
    qint16 m_TieBreakerPoints = kEmptyMarker;
    qint16 m_TieBreakerDiff = 0;
    qint16 m_Rank = 0;
    qint32 m_RatingPoints = 0;
    qint16 m_CorrectCount = 0;
    qint16 m_WrongCount = 0;
    QString m_ChancesAre;
    bool m_CorrectSheet = false;
};
