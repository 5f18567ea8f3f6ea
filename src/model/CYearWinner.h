#pragma once

#include <QtGlobal>

class CDatabase;
class CRecordset;

// One pay-out of the yearly pot.
class CYearWinner {
  public:
    qint32 PlayerId() const { return m_PlayerId; }
    void PlayerId(qint32 v) { m_PlayerId = v; }
    double Account() const { return m_Account; }
    void Account(double v) { m_Account = v; }

    // PlayerId and Account from positions 0 and 1 of a "YearWinnerListGet" row, each only when
    // not Null. Errors (GavError) are passed on.
    void FetchMembers(const CRecordset& rs);

    // Adds a YearWinner row for this winner. On an error the result is false; nothing is shown.
    bool Save(CDatabase& db);
    // The same, raising the error (GavError) instead.
    void Write(CDatabase& db) const;

  private:
    qint32 m_PlayerId = 0;
    double m_Account = 0;
};
