#include "CWeek.h"

#include "CRules.h"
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

QString CWeek::NameFor(qint16 iWeekType, qint16 iWeekId) {
    switch (iWeekType) {
        case WeekTypeCode::Preseason:
            return QStringLiteral("Preseason ") + QString::number(iWeekId);
        case WeekTypeCode::Regular:
            return QStringLiteral("Week ") + QString::number(iWeekId - kPreseasonWeeks);
        case WeekTypeCode::Playoffs:
            return QStringLiteral("Playoffs");
        default:
            return {};
    }
}

bool CWeek::FetchMembers(const CRecordset& rs, const CRules& rules, CDatabase& db) {
    try {
        m_WeekId = rs.Int16(0);
        m_WeekType = rs.Int16(1);
        m_WeekStatus = rs.Int16(2);
        if (!rs.IsNull(3))
            m_WeekPot = rs.Double(3);
        if (!rs.IsNull(4))
            m_YearPot = rs.Double(4);
        if (!rs.IsNull(5))
            m_WeekPoolPoints = rs.Double(5);
        if (!rs.IsNull(6))
            m_YearPoolPoints = rs.Double(6);
        m_WeekName = NameFor(m_WeekType, m_WeekId);
        // A week not locked yet has no pot stored: show the pot so far.
        if (m_WeekPot == 0)
            CalcWeekPot(db, rules.WeekPoolPoints());
        if (m_WeekStatus > WeekStatusCode::Locked)
            m_CorrectionSheet.Fetch(db, m_WeekId);
        return true;
    } catch (const GavError& e) {
        ShowError(e);
        return false;
    }
}

bool CWeek::FetchWeekStatus(CDatabase& db) {
    try {
        CRecordset rs = db.OpenRecordset(QStringLiteral("WeekStatusGet"), dbOpenSnapshot,
                                         {weekParam(m_WeekId)});
        if (!rs.Eof())
            m_WeekStatus = rs.Int16(0);
        return true;
    } catch (const GavError& e) {
        ShowError(e);
        return false;
    }
}

qint16 CWeek::FetchSheetCount(CDatabase& db) {
    if (m_WeekStatus == WeekStatusCode::Finished && m_sheetCount != 0)
        return m_sheetCount;
    try {
        CRecordset rs = db.OpenRecordset(QStringLiteral("SheetCountGet"), dbOpenSnapshot,
                                         {weekParam(m_WeekId)});
        if (rs.Eof())
            return 0;
        const qint16 count = rs.Int16(0);
        // The sheets of a finished week no longer change.
        if (m_WeekStatus == WeekStatusCode::Finished)
            m_sheetCount = count;
        return count;
    } catch (const GavError& e) {
        ShowError(e);
        return 0;
    }
}

void CWeek::CalcWeekPot(CDatabase& db, double dPoolPoints) {
    m_WeekPot = dPoolPoints * FetchSheetCount(db);
}

bool CWeek::Save(CDatabase& db) {
    try {
        CRecordset rs =
            db.OpenRecordset(QStringLiteral("WeekGet"), dbOpenDynaset, {weekParam(m_WeekId)});
        CTransaction trans(db);
        if (rs.Eof()) {
            // A new row needs its key and type as well, or the week could not be read back.
            rs.AddNew();
            rs.SetValue(QStringLiteral("WeekId"), m_WeekId);
            rs.SetValue(QStringLiteral("WeekType"), m_WeekType);
        } else {
            rs.Edit();
        }
        rs.SetValue(QStringLiteral("WeekStatus"), m_WeekStatus);
        rs.SetValue(QStringLiteral("WeekPot"), m_WeekPot);
        rs.SetValue(QStringLiteral("YearPot"), m_YearPot);
        rs.SetValue(QStringLiteral("WeekPoolPoints"), m_WeekPoolPoints);
        rs.SetValue(QStringLiteral("YearPoolPoints"), m_YearPoolPoints);
        rs.Update();
        trans.Commit();
        return true;
    } catch (const GavError& e) {
        ShowError(e);
        return false;
    }
}

bool CWeek::Locked(bool playerIsManager) const {
    switch (m_WeekStatus) {
        case WeekStatusCode::Open:
            return false;
        case WeekStatusCode::Unlocked:
            return !playerIsManager;
        default:
            return true;
    }
}

QString CWeek::WeekAbbrev() const {
    if (m_WeekId > kPreseasonWeeks)
        return QStringLiteral("%1").arg(m_WeekId - kPreseasonWeeks, 2, 10, QLatin1Char('0'));
    return QStringLiteral("P") + QString::number(m_WeekId);
}
