/*
 * Builds one week's standings from two queries and writes the week's part back. Fetch first makes
 * a record per team from the season sums, then looks each one up by team id to add the week's own
 * game and conference rank. Save stores just those week columns; the totals are left out because
 * Fetch sums them anew.
 */
#include "CTeamStandingsList.h"

#include "base/GavError.h"
#include "base/PoolConstants.h"
#include "store/CDatabase.h"

void CTeamStandingsList::Fetch(CDatabase& db, qint16 iWeekId) {
    RemoveAll();
    // Preseason weeks total from week 1; regular weeks from the first regular week, leaving
    // the preseason out.
    const qint16 regular = static_cast<qint16>(m_preseasonWeeks + 1);
    // With 4 preseason weeks regular is 5, so week 3 totals weeks 1 to 3 and week 7 totals weeks 5
    // to 7.
    const qint16 first = iWeekId < regular ? 1 : regular;
    CRecordset sums = db.OpenRecordset(QStringLiteral("TeamStandingsSumListGet"), dbOpenSnapshot,
                                       {Param::I16(QStringLiteral("pWeekId1"), first),
                                        Param::I16(QStringLiteral("pWeekId2"), iWeekId)});
    for (; !sums.Eof(); sums.MoveNext()) {
        auto record = std::make_shared<CTeamStandings>();
        record->FetchSumMembers(sums);
        Add(record);
    }
    sums.Close();

    CRecordset week = db.OpenRecordset(QStringLiteral("TeamStandingsListGet"), dbOpenSnapshot,
                                       {Param::I16(QStringLiteral("pWeekId"), iWeekId)});
    for (; !week.Eof(); week.MoveNext()) {
        // Position 1 holds the team id, and the lookup takes it as text. A week row whose team had
        // no row in the sums ends the fetch with an error.
        Ptr record = Item(QString::number(week.Int16(1)));
        if (!record)
            throw GavError(
                Err::ItemNotFound,
                QStringLiteral("Item not found in this collection: team %1.").arg(week.Int16(1)));
        record->FetchMembers(week);
    }
    week.Close();
}

bool CTeamStandingsList::Save(CDatabase& db, qint16 iWeekId) {
    try {
        CTransaction trans(db);
        // Clearing the week first lets the loop below add every record as new, and a team no
        // longer in the list leaves no old row behind.
        db.Execute(QStringLiteral("delete from TeamStandings where WeekId = :pWeekId"),
                   {Param::I16(QStringLiteral("pWeekId"), iWeekId)});
        CRecordset rs = db.OpenRecordset(QStringLiteral("TeamStandingsListGet"), dbOpenDynaset,
                                         {Param::I16(QStringLiteral("pWeekId"), iWeekId)});
        for (const Ptr& record : *this) {
            rs.AddNew();
            rs.SetValue(0, iWeekId);
            rs.SetValue(1, record->TeamId());
            rs.SetValue(2, record->GamePF());
            rs.SetValue(3, record->GamePA());
            rs.SetValue(4, record->GameW());
            rs.SetValue(5, record->GameL());
            rs.SetValue(6, record->GameT());
            rs.SetValue(7, record->ConferenceRank());
            rs.Update();
        }
        trans.Commit();
        rs.Close();
        return true;
    } catch (const GavError&) {
        return false;
    }
}
