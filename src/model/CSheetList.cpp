#include "CSheetList.h"

#include "Picks.h"
#include "WeekRows.h"
#include "base/GavError.h"
#include "store/CDatabase.h"

void CSheetList::Fetch(CDatabase& db, qint16 iWeekId, qint16 iWeekStatus) {
    const int rows = m_rows;
    FetchWeekRows<CSheet>(*this, m_loaded, db, QStringLiteral("SheetListGet"), iWeekId, iWeekStatus,
                          [rows] { return std::make_shared<CSheet>(rows); });
}

bool CSheetList::Save(CDatabase& db, qint16 iWeekId) {
    if (db.TransactionDepth() == 0) {
        // On its own, each sheet is saved with the lock retry of a single save.
        bool all = true;
        for (const Ptr& sheet : *this)
            if (!sheet->Save(db, iWeekId))
                all = false;
        return all;
    }
    // Inside a workflow's transaction the write lock is already held: the sheets are written in
    // batches (on a server a few round trips, not one per sheet), with the same effect as each
    // sheet's own save (a blank sheet's row removed, any other sheet's row written or added). The
    // list holds each player once (keyed by PlayerId), so the order of the batches changes nothing.
    CTransaction t(db);
    const Param week = Param::I16(QStringLiteral("pWeekId"), iWeekId);
    std::vector<size_t> blanks;  // positions in the list
    std::vector<Params> deletes;
    size_t at = 0;
    for (const Ptr& sheet : *this) {
        if (Picks::Count(sheet->picks()) == 0) {
            blanks.push_back(at);
            deletes.push_back({week, Param::I32(QStringLiteral("pPlayerId"), sheet->PlayerId())});
        }
        ++at;
    }
    const std::vector<int> deleted = db.ExecuteMany(
        QStringLiteral("DELETE FROM Sheet WHERE WeekId = :pWeekId AND PlayerId = :pPlayerId"),
        deletes);
    // A blank sheet's row is removed; with no row to remove it is stored, as a single save
    // does.
    std::vector<bool> removed(at, false);
    for (size_t i = 0; i < blanks.size(); ++i)
        if (deleted[i] > 0)
            removed[blanks[i]] = true;
    std::vector<Params> rows;
    rows.reserve(at);
    at = 0;
    for (const Ptr& sheet : *this) {
        if (removed[at++])
            continue;
        rows.push_back({Param::I32(QStringLiteral("pPlayerId"), sheet->PlayerId()), week,
                        Param::T(QStringLiteral("pPicks"), sheet->picks()),
                        Param::T(QStringLiteral("pRatings"), sheet->CRatings()),
                        Param::B(QStringLiteral("pTouched"), sheet->TouchedBase()),
                        Param::I16(QStringLiteral("pPoints"), sheet->TieBreakerPoints()),
                        Param::I16(QStringLiteral("pDiff"), sheet->TieBreakerDiff()),
                        Param::I16(QStringLiteral("pRank"), sheet->Rank()),
                        Param::I32(QStringLiteral("pRatingPoints"), sheet->RatingPoints()),
                        Param::I16(QStringLiteral("pCorrect"), sheet->CorrectCount()),
                        Param::I16(QStringLiteral("pWrong"), sheet->WrongCount()),
                        Param::T(QStringLiteral("pChances"), sheet->ChancesAre())});
    }
    // Most sheets of a week have their row already; the others are added.
    db.UpdateElseInsertMany(
        QStringLiteral("UPDATE Sheet SET Picks = :pPicks, CRatings = :pRatings, "
                       "TouchedBase = :pTouched, TieBreakerPoints = :pPoints, "
                       "TieBreakerDiff = :pDiff, Rank = :pRank, RatingPoints = "
                       ":pRatingPoints, CorrectCount = :pCorrect, WrongCount = :pWrong, "
                       "ChancesAre = :pChances WHERE WeekId = :pWeekId AND PlayerId = "
                       ":pPlayerId"),
        QStringLiteral("INSERT INTO Sheet (PlayerId, WeekId, Picks, CRatings, TouchedBase, "
                       "TieBreakerPoints, TieBreakerDiff, Rank, RatingPoints, CorrectCount, "
                       "WrongCount, ChancesAre) VALUES (:pPlayerId, :pWeekId, :pPicks, "
                       ":pRatings, :pTouched, :pPoints, :pDiff, :pRank, :pRatingPoints, "
                       ":pCorrect, :pWrong, :pChances)"),
        std::move(rows));
    t.Commit();
    return true;
}
