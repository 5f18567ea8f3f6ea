#include "CSheetList.h"

#include "store/CDatabase.h"
#include "store/GavError.h"

namespace {
constexpr qint16 kFinished = 4;
}

bool CSheetList::Fetch(CDatabase& db, qint16 iWeekId, qint16 iWeekStatus) {
    if (m_loaded)
        return true;
    try {
        RemoveAll();
        CRecordset rs = db.OpenRecordset(QStringLiteral("SheetListGet"), dbOpenSnapshot,
                                         {Param::I16(QStringLiteral("pWeekId"), iWeekId)});
        db.Idle();
        while (!rs.Eof()) {
            auto sheet = std::make_shared<CSheet>();
            sheet->FetchMembers(rs);
            Add(sheet);
            rs.MoveNext();
        }
        rs.Close();
        if (iWeekStatus == kFinished)
            m_loaded = true;
        return true;
    } catch (const GavError& e) {
        ShowError(e);
        return false;
    }
}

bool CSheetList::Save(CDatabase& db, qint16 iWeekId) {
    bool all = true;
    for (const Ptr& sheet : *this)
        if (!sheet->Save(db, iWeekId))
            all = false;
    return all;
}
