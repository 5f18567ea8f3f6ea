/*
 * Reads, names and stores one week and works out its pot. Shape comes first, because the names and
 * the correction sheet's length depend on it; FetchMembers then fills the fields from a row and,
 * where no pot is stored, multiplies the contribution by the sheet count. The status steers much
 * of the rest: whether results are read, whether the sheet count is cached and who may still
 * change sheets.
 */
#include "CWeek.h"

#include "CRules.h"
#include "Picks.h"
#include "base/GavError.h"
#include "base/PoolConstants.h"
#include "store/CDatabase.h"

namespace {
Param weekParam(qint16 iWeekId) {
    return Param::I16(QStringLiteral("pWeekId"), iWeekId);
}
}  // namespace

CWeek::CWeek() {
    m_CorrectionSheet.CorrectSheet(true);
}

// Call this before FetchMembers: it replaces the correction sheet, so results already read would
// be lost, and a name already built is not built again. The new sheet needs its CorrectSheet mark
// set once more.
void CWeek::Shape(const SeasonShape& v) {
    m_Shape = v;
    m_CorrectionSheet = CSheet(v.GameRows);
    m_CorrectionSheet.CorrectSheet(true);
    m_SheetList.Rows(v.GameRows);
    m_TeamStandingsList.PreseasonWeeks(v.PreseasonWeeks);
}

QString CWeek::BlankPicks() const {
    return Picks::Blank(m_Shape.GameRows);
}

// With 4 preseason weeks, id 3 of type Preseason gives "Preseason 3" and id 5 of type Regular
// gives "Week 1". The type alone picks the wording; the id is not checked against it.
QString CWeek::NameFor(qint16 iWeekType, qint16 iWeekId, qint16 iPreseasonWeeks) {
    switch (iWeekType) {
        case WeekTypeCode::Preseason:
            return QStringLiteral("Preseason ") + QString::number(iWeekId);
        case WeekTypeCode::Regular:
            return QStringLiteral("Week ") + QString::number(iWeekId - iPreseasonWeeks);
        case WeekTypeCode::Playoffs:
            return QStringLiteral("Playoffs");
        default:
            return {};
    }
}

void CWeek::FetchMembers(const CRecordset& rs, const CRules& rules, CDatabase& db,
                         const OnFault& onFault) {
    m_WeekId = rs.Int16(0);
    m_WeekType = rs.Int16(1);
    m_WeekStatus = rs.Int16(2);
    // A Null amount leaves the member as it was. For a new week that is 0, which makes the pot be
    // computed further down.
    if (!rs.IsNull(3))
        m_WeekPot = rs.Double(3);
    if (!rs.IsNull(4))
        m_YearPot = rs.Double(4);
    if (!rs.IsNull(5))
        m_WeekPoolPoints = rs.Double(5);
    if (!rs.IsNull(6))
        m_YearPoolPoints = rs.Double(6);
    m_WeekName = NameFor(m_WeekType, m_WeekId, m_Shape.PreseasonWeeks);
    // A week not locked yet has no pot stored: show the pot so far (0 when the count of its
    // sheets cannot be read and onFault lets the reading go on).
    if (m_WeekPot == 0) {
        try {
            CalcWeekPot(db, rules.WeekPoolPoints());
        } catch (const GavError& e) {
            m_WeekPot = 0;
            onFault(e);
        }
    }
    // The codes compare as numbers, so Correcting (3), Finished (4) and Unlocked (5) all read the
    // results, while Open and Locked do not.
    if (m_WeekStatus > WeekStatusCode::Locked)
        m_CorrectionSheet.Fetch(db, m_WeekId);
}

void CWeek::FetchWeekStatus(CDatabase& db) {
    CRecordset rs =
        db.OpenRecordset(QStringLiteral("WeekStatusGet"), dbOpenSnapshot, {weekParam(m_WeekId)});
    // Without a row the status already held stays in force.
    if (!rs.Eof())
        m_WeekStatus = rs.Int16(0);
}

qint16 CWeek::FetchSheetCount(CDatabase& db) {
    // A cached 0 means not known yet, so a finished week without sheets asks the database each
    // time.
    if (m_WeekStatus == WeekStatusCode::Finished && m_sheetCount != 0)
        return m_sheetCount;
    CRecordset rs =
        db.OpenRecordset(QStringLiteral("SheetCountGet"), dbOpenSnapshot, {weekParam(m_WeekId)});
    if (rs.Eof())
        return 0;
    const qint16 count = rs.Int16(0);
    // The sheets of a finished week no longer change.
    if (m_WeekStatus == WeekStatusCode::Finished)
        m_sheetCount = count;
    return count;
}

void CWeek::CalcWeekPot(CDatabase& db, double dPoolPoints) {
    // A contribution of 5 with 12 saved sheets gives a pot of 60.
    m_WeekPot = dPoolPoints * FetchSheetCount(db);
}

void CWeek::Save(CDatabase& db) {
    CRecordset rs =
        db.OpenRecordset(QStringLiteral("WeekGet"), dbOpenDynaset, {weekParam(m_WeekId)});
    CTransaction trans(db);
    if (rs.Eof()) {
        // A new row needs its key and type as well, or the week could not be read back.
        rs.AddNew();
        rs.SetValue(QStringLiteral("WeekId"), m_WeekId);
        rs.SetValue(QStringLiteral("WeekType"), m_WeekType);
    } else {
        // An existing row keeps its stored key and type; the status and money below are written in
        // both cases.
        rs.Edit();
    }
    rs.SetValue(QStringLiteral("WeekStatus"), m_WeekStatus);
    rs.SetValue(QStringLiteral("WeekPot"), m_WeekPot);
    rs.SetValue(QStringLiteral("YearPot"), m_YearPot);
    rs.SetValue(QStringLiteral("WeekPoolPoints"), m_WeekPoolPoints);
    rs.SetValue(QStringLiteral("YearPoolPoints"), m_YearPoolPoints);
    rs.Update();
    trans.Commit();
}

bool CWeek::Locked(bool playerIsManager) const {
    switch (m_WeekStatus) {
        case WeekStatusCode::Open:
            return false;
        case WeekStatusCode::Unlocked:
            return !playerIsManager;
        // Locked, Correcting and Finished end here, and so does the initial status 0, so a week
        // not read yet counts as locked.
        default:
            return true;
    }
}

QString CWeek::WeekAbbrev() const {
    // With 4 preseason weeks, id 4 gives "P4", id 5 gives "01" and id 21 gives "17"; the zero
    // padding keeps the labels in week order when sorted as text.
    if (m_WeekId > m_Shape.PreseasonWeeks)
        return QStringLiteral("%1").arg(m_WeekId - m_Shape.PreseasonWeeks, 2, 10, QLatin1Char('0'));
    return QStringLiteral("P") + QString::number(m_WeekId);
}
