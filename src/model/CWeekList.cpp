#include "CWeekList.h"

#include "base/GavError.h"
#include "store/CDatabase.h"

void CWeekList::Fetch(CDatabase& db, const CRules& rules, const SeasonShape& shape,
                      const OnFault& onFault) {
    CRecordset rs = db.OpenRecordset(QStringLiteral("WeekListGet"), dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        auto week = std::make_shared<CWeek>();
        week->Shape(shape);
        // A week read only in part is kept, as far as it was read, when onFault lets it go on.
        try {
            week->FetchMembers(rs, rules, db, onFault);
        } catch (const GavError& e) {
            onFault(e);
        }
        Add(week);
    }
}

ComboEntries CWeekList::ComboLoad(qint16* missing) const {
    ComboEntries entries;
    if (missing)
        *missing = 0;
    for (qint16 id = 1; id <= kWeekCount; ++id) {
        const Ptr week = ItemById(id);
        if (!week) {
            if (missing)
                *missing = id;
            break;
        }
        entries.push_back({week->WeekName(), week->WeekId()});
    }
    return entries;
}
