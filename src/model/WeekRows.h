#pragma once

#include <memory>

#include "base/GavError.h"
#include "store/CDatabase.h"

// Fills a week's list (sheets, year sheets) from one of the week queries: the list is emptied and
// gets one item per row, each read by its FetchMembers. A finished week's list is read once: its
// loaded flag is set and later calls keep what they have. An error is shown and gives false.
// make gives each new item (a sheet of the week's length, say).
template <typename Item, typename List, typename Make>
bool FetchWeekRows(List& list, bool& loaded, CDatabase& db, const QString& query, qint16 iWeekId,
                   qint16 iWeekStatus, Make make) {
    constexpr qint16 kFinished = 4;
    if (loaded)
        return true;
    try {
        list.RemoveAll();
        // Read row by row: a week of a big pool has thousands of rows.
        db.ForEachRow(query, {Param::I16(QStringLiteral("pWeekId"), iWeekId)},
                      [&list, &make](const CRecordset& rs) {
                          auto item = make();
                          item->FetchMembers(rs);
                          list.Add(item);
                      });
        loaded = iWeekStatus == kFinished;
        return true;
    } catch (const GavError& e) {
        ShowError(e);
        return false;
    }
}

template <typename Item, typename List>
bool FetchWeekRows(List& list, bool& loaded, CDatabase& db, const QString& query, qint16 iWeekId,
                   qint16 iWeekStatus) {
    return FetchWeekRows<Item>(list, loaded, db, query, iWeekId, iWeekStatus,
                               [] { return std::make_shared<Item>(); });
}
