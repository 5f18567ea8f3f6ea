/*
 * Reads and writes one sheet, either a player's or the week's correction sheet; m_CorrectSheet
 * picks the query, the columns and the lock, so it must be set before Fetch or Save. A player's
 * sheet also needs its PlayerId first. Picks and ratings are strings with one character code per
 * game, handled through Picks, and the length of the picks string is the sheet's row count. Save
 * is a small state machine that starts over from its first step when a row is locked, with pauses
 * that grow from try to try. The pause step and the retry observer are shared by all sheets.
 */
#include "CSheet.h"

#include <QThread>
#include <cmath>

#include "Picks.h"
#include "base/GavError.h"
#include "base/Random.h"
#include "store/CDatabase.h"

namespace {

// These two settings are process-wide and have no lock of their own, so set them while no other
// thread is saving.
int g_retryPauseStepUs = 10;
CSheet::RetryObserver g_retryObserver;

// Waits steps pause steps of stepUs microseconds. It runs outside any transaction of the save
// and runs no events: a window stays still for the pause.
void retryPause(qint64 steps, int stepUs) {
    // Computed in 64 bits. A step of 0 or less gives no pause at all, which makes retries
    // immediate.
    const qint64 totalUs = steps * std::max(0, stepUs);
    if (totalUs > 0)
        QThread::usleep(static_cast<unsigned long>(totalUs));
}

}  // namespace

CSheet::CSheet() : m_picks(Picks::Blank()), m_CRatings(Picks::Blank()) {}

// The row count given here is what FetchMembers later checks stored texts against, so it must fit
// the games of the week.
CSheet::CSheet(int iRows) : m_picks(Picks::Blank(iRows)), m_CRatings(Picks::Blank(iRows)) {}

int CSheet::RetryPauseStepUs() {
    return g_retryPauseStepUs;
}
void CSheet::RetryPauseStepUs(int iMicroseconds) {
    g_retryPauseStepUs = std::max(0, iMicroseconds);
}
void CSheet::SetRetryObserver(RetryObserver observer) {
    g_retryObserver = std::move(observer);
}

bool CSheet::Fetch(CDatabase& db, qint16 iWeekId) {
    CRecordset rs = m_CorrectSheet
                        ? db.OpenRecordset(QStringLiteral("CorrectSheetGet"), dbOpenSnapshot,
                                           {Param::I16(QStringLiteral("pWeekId"), iWeekId)})
                        : db.OpenRecordset(QStringLiteral("SheetGet"), dbOpenSnapshot,
                                           {Param::I16(QStringLiteral("pWeekId"), iWeekId),
                                            Param::I32(QStringLiteral("pPlayerId"), m_PlayerId)});
    // Noted before the recordset is closed, since the answer is still needed afterwards.
    bool found = !rs.Eof();
    if (found)
        FetchMembers(rs);
    rs.Close();
    return found;
}

// Columns are read by position, so the column order of the sheet queries is part of this contract.
// The correction sheet has its picks in column 1, a player's sheet in column 2.
void CSheet::FetchMembers(const CRecordset& rs) {
    if (m_CorrectSheet) {
        m_picks = Picks::Checked(rs.Text(1), QStringLiteral("Picks"), Rows());
        if (!rs.IsNull(2))
            m_TieBreakerPoints = rs.Int16(2);
        return;
    }
    m_PlayerId = rs.Int32(0);
    // Taken before m_picks is replaced, because Rows() is the length of m_picks; both texts are
    // thus checked against the same count.
    const int rows = Rows();
    m_picks = Picks::Checked(rs.Text(2), QStringLiteral("Picks"), rows);
    m_CRatings = Picks::Checked(rs.Text(3), QStringLiteral("CRatings"), rows);
    if (!rs.IsNull(4))
        m_TouchedBase = rs.Bool(4);
    if (!rs.IsNull(5))
        m_TieBreakerPoints = rs.Int16(5);
    if (!rs.IsNull(6))
        m_TieBreakerDiff = rs.Int16(6);
    if (!rs.IsNull(7))
        m_Rank = rs.Int16(7);
    if (!rs.IsNull(8))
        m_RatingPoints = rs.Int32(8);
    if (!rs.IsNull(9))
        m_CorrectCount = rs.Int16(9);
    if (!rs.IsNull(10))
        m_WrongCount = rs.Int16(10);
    if (!rs.IsNull(11))
        m_ChancesAre = rs.Text(11);
}

// The step is copied when the policy is built. Save's default argument builds a new one on each
// call and so follows the current setting, while a policy kept by a caller does not.
CSheet::RetryPolicy::RetryPolicy() : pauseStepUs(g_retryPauseStepUs) {}

bool CSheet::Save(CDatabase& db, qint16 iWeekId, const SaveCheck& mayWrite,
                  const RetryPolicy& retry) {
    // The save runs as a sequence of steps in one transaction. A step that meets a row locked by
    // another copy of the program rolls the whole save back; after a pause it starts again.
    enum Step { Begin, Open, Change, Write, Commit, Close, Done };
    // These variables live outside the loop so that the catch block can see how far a try got; n
    // counts the locked tries across restarts.
    Step step = Begin;
    bool inTrans = false;
    int n = 0;
    CRecordset rs;
    while (step != Done) {
        try {
            switch (step) {
                case Begin:
                    // The transaction comes first, so the row is read under the write lock.
                    // A player's sheet takes the lock of his sheet alone (on a server, other
                    // players' saves go on meanwhile); the correction sheet the whole pool's.
                    if (m_CorrectSheet)
                        db.BeginTrans();
                    else
                        db.BeginSheetTrans(m_PlayerId);
                    // Set only once the transaction has begun: if beginning it fails, the catch
                    // block has nothing to roll back.
                    inTrans = true;
                    // Asked again on each retry, because the answer may have changed while the
                    // lock was released during the pause.
                    if (mayWrite && !mayWrite(db)) {
                        db.Rollback();
                        return false;
                    }
                    step = Open;
                    break;
                case Open:
                    rs = m_CorrectSheet
                             ? db.OpenRecordset(QStringLiteral("CorrectSheetGet"), dbOpenDynaset,
                                                {Param::I16(QStringLiteral("pWeekId"), iWeekId)})
                             : db.OpenRecordset(
                                   QStringLiteral("SheetSaveGet"), dbOpenDynaset,
                                   {Param::I16(QStringLiteral("pWeekId"), iWeekId),
                                    Param::I32(QStringLiteral("pPlayerId"), m_PlayerId)});
                    step = Change;
                    break;
                case Change:
                    // Only an existing row is deleted. A blank sheet without a row falls through
                    // to AddNew and is stored blank.
                    if (!rs.Eof() && Picks::Count(m_picks) == 0) {
                        // A sheet emptied of all picks is removed.
                        rs.Delete();
                        // Skips Write, as there is no row left to fill.
                        step = Commit;
                        break;
                    }
                    if (rs.Eof())
                        rs.AddNew();
                    else
                        rs.Edit();
                    step = Write;
                    break;
                case Write:
                    rs.SetValue(QStringLiteral("WeekId"), iWeekId);
                    rs.SetValue(QStringLiteral("Picks"), m_picks);
                    rs.SetValue(QStringLiteral("TieBreakerPoints"), m_TieBreakerPoints);
                    // The correction sheet stores just the week, the picks and the tie-breaker
                    // points; the fields below exist for players' sheets only.
                    if (!m_CorrectSheet) {
                        rs.SetValue(QStringLiteral("PlayerId"), m_PlayerId);
                        rs.SetValue(QStringLiteral("CRatings"), m_CRatings);
                        rs.SetBool(QStringLiteral("TouchedBase"), m_TouchedBase);
                        rs.SetValue(QStringLiteral("TieBreakerDiff"), m_TieBreakerDiff);
                        rs.SetValue(QStringLiteral("Rank"), m_Rank);
                        rs.SetValue(QStringLiteral("RatingPoints"), m_RatingPoints);
                        rs.SetValue(QStringLiteral("CorrectCount"), m_CorrectCount);
                        rs.SetValue(QStringLiteral("WrongCount"), m_WrongCount);
                        rs.SetValue(QStringLiteral("ChancesAre"),
                                    m_ChancesAre.isNull() ? QStringLiteral("") : m_ChancesAre);
                    }
                    rs.Update();
                    step = Commit;
                    break;
                case Commit:
                    db.CommitTrans();
                    // Cleared only after the commit has succeeded: a failed commit is still rolled
                    // back, and an error in Close does not roll back a finished transaction.
                    inTrans = false;
                    step = Close;
                    break;
                case Close:
                    rs.Close();
                    step = Done;
                    break;
                case Done:
                    break;
            }
        } catch (const GavError& e) {
            rs.Close();
            if (inTrans)
                db.Rollback();
            inTrans = false;
            // Only a locked row is worth another try; other errors leave here after the rollback,
            // with the original exception.
            if (e.number() != Err::RowLocked)
                throw;
            ++n;
            // The first try is not counted as a retry: with tries = 5 the sixth locked try raises
            // the error, after five pauses.
            if (n > retry.tries)
                throw;
            if (g_retryObserver)
                g_retryObserver(n);
            // The random factor keeps two programs that collided from retrying in step. With steps
            // of 10 microseconds the first pause lasts about 10 to 40 ms and the fifth, at 25
            // times that, 0.25 to 1 s.
            const qint64 k = static_cast<qint64>(3000.0 * Rng().Rnd() + 1000.0);
            retryPause(static_cast<qint64>(n) * n * k, retry.pauseStepUs);
            step = Begin;
        }
    }
    return true;
}

// The scores, the rank, ChancesAre and the CorrectSheet flag keep this sheet's own values. Rows()
// becomes that of the source, since it follows the picks.
void CSheet::Copy(const CSheet& SheetCopy) {
    m_PlayerId = SheetCopy.m_PlayerId;
    m_picks = SheetCopy.m_picks;
    m_CRatings = SheetCopy.m_CRatings;
    m_TouchedBase = SheetCopy.m_TouchedBase;
    m_TieBreakerPoints = SheetCopy.m_TieBreakerPoints;
}

qint16 CSheet::PicksCount() const {
    return static_cast<qint16>(Picks::Count(m_picks));
}
qint16 CSheet::CRatingsCount() const {
    return static_cast<qint16>(Picks::Count(m_CRatings));
}

QString CSheet::PicksTeamIdGet(qint16 iGameId) const {
    return QString::number(Picks::Code(m_picks, iGameId));
}
void CSheet::PicksTeamIdSet(qint16 iGameId, qint16 iTeamId) {
    // Changes the sheet in memory only; the row is written by Save. The scores already held are
    // not recomputed.
    Picks::SetCode(m_picks, iGameId, iTeamId);
}
QString CSheet::CRatingsRatingGet(qint16 iGameId) const {
    return QString::number(Picks::Code(m_CRatings, iGameId));
}
void CSheet::CRatingsRatingSet(qint16 iGameId, qint16 iRating) {
    Picks::SetCode(m_CRatings, iGameId, iRating);
}
