#include "CWeekList.h"

#include "base/GavError.h"
#include "store/CDatabase.h"

void CWeekList::Fetch(CDatabase& db, const CRules& rules) {
    CRecordset rs = db.OpenRecordset(QStringLiteral("WeekListGet"), dbOpenSnapshot);
    db.Idle();
    for (; !rs.Eof(); rs.MoveNext()) {
        auto week = std::make_shared<CWeek>();
        week->FetchMembers(rs, rules, db);
        Add(week);
    }
}

ComboEntries CWeekList::ComboLoad() const {
    ComboEntries entries;
    for (qint16 id = 1; id <= kWeekCount; ++id) {
        const Ptr week = ItemById(id);
        if (!week)
            throw GavError(Err::ItemNotFound);
        entries.push_back({week->WeekName(), week->WeekId()});
    }
    return entries;
}
