/*
 * Moves one player's yearly totals between a database row and the object. Reading goes by column
 * position and then derives the tie-breaker average and the share of correct picks; saving goes by
 * column name and writes the totals alone, so the derived values must be worked out again after
 * each read.
 */
#include "CYearSheet.h"

#include "base/GavError.h"
#include "store/CDatabase.h"

void CYearSheet::FetchMembers(const CRecordset& rs) {
    if (!rs.IsNull(0))
        m_PlayerId = rs.Int32(0);
    if (!rs.IsNull(2))
        m_TieBreakerDiff = rs.Int16(2);
    if (!rs.IsNull(3))
        m_Rank = rs.Int16(3);
    if (!rs.IsNull(4))
        m_Account = rs.Double(4);
    if (!rs.IsNull(5))
        m_RatingPoints = rs.Int32(5);
    if (!rs.IsNull(6))
        m_CorrectCount = rs.Int16(6);
    if (!rs.IsNull(7))
        m_WrongCount = rs.Int16(7);
    if (!rs.IsNull(8))
        m_WeeksPlayed = rs.Int16(8);
    // Every week played counts as having a tie-breaker difference until DiffWeeks is called with a
    // smaller number. A difference of 36 over 4 weeks gives 9.0; with no weeks played the average
    // keeps its earlier value.
    m_DiffWeeks = m_WeeksPlayed;
    if (m_WeeksPlayed != 0)
        m_TieBreakerAvg = static_cast<double>(m_TieBreakerDiff) / m_WeeksPlayed;
    // 30 correct and 10 wrong give 0.75. The cast keeps the division from being done in whole
    // numbers, which would give 0.
    const int games = m_CorrectCount + m_WrongCount;
    if (games != 0)
        m_CorrectPercentage = static_cast<double>(m_CorrectCount) / games;
}

void CYearSheet::DiffWeeks(qint16 iWeeks) {
    m_DiffWeeks = iWeeks;
    // The average is renewed together with its divisor, so the two cannot drift apart here.
    m_TieBreakerAvg = iWeeks != 0 ? static_cast<double>(m_TieBreakerDiff) / iWeeks : 0.0;
}

bool CYearSheet::Save(CDatabase& db, qint16 iWeekId) {
    try {
        CTransaction trans(db);
        CRecordset rs = db.OpenRecordset(QStringLiteral("YearSheetGet"), dbOpenDynaset,
                                         {Param::I16(QStringLiteral("pWeekId"), iWeekId),
                                          Param::I32(QStringLiteral("pPlayerId"), m_PlayerId)});
        // Editing a row that exists means saving the same week twice leaves one row for the
        // player, holding the latest totals.
        if (rs.Eof())
            rs.AddNew();
        else
            rs.Edit();
        rs.SetValue(QStringLiteral("WeekId"), iWeekId);
        rs.SetValue(QStringLiteral("PlayerId"), m_PlayerId);
        rs.SetValue(QStringLiteral("TieBreakerDiff"), m_TieBreakerDiff);
        rs.SetValue(QStringLiteral("Rank"), m_Rank);
        rs.SetValue(QStringLiteral("Account"), m_Account);
        rs.SetValue(QStringLiteral("RatingPoints"), m_RatingPoints);
        rs.SetValue(QStringLiteral("CorrectCount"), m_CorrectCount);
        rs.SetValue(QStringLiteral("WrongCount"), m_WrongCount);
        rs.SetValue(QStringLiteral("WeeksPlayed"), m_WeeksPlayed);
        rs.Update();
        trans.Commit();
        rs.Close();
        return true;
    } catch (const GavError&) {
        return false;
    }
}
