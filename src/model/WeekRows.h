#pragma once

#include <memory>

#include "base/GavError.h"
#include "store/CDatabase.h"

// Fills a week's list (sheets, year sheets) from one of the week queries: the list is emptied and
// gets one item per row, each read by its FetchMembers. A finished week's list is read once: its
// loaded flag is set and later calls keep what they have. An error is raised.
// make gives each new item (a sheet of the week's length, say).
template <typename Item, typename List, typename Make>
void FetchWeekRows(List& list, bool& loaded, CDatabase& db, const QString& query, qint16 iWeekId,
                   qint16 iWeekStatus, Make make) {
    constexpr qint16 kFinished = 4;
    if (loaded)
        return;
    list.RemoveAll();
    // Read row by row: a week of a big pool has thousands of rows.
    db.ForEachRow(query, {Param::I16(QStringLiteral("pWeekId"), iWeekId)},
                  [&list, &make](const CRecordset& rs) {
                      auto item = make();
                      item->FetchMembers(rs);
                      list.Add(item);
                  });
    loaded = iWeekStatus == kFinished;
}

template <typename Item, typename List>
void FetchWeekRows(List& list, bool& loaded, CDatabase& db, const QString& query, qint16 iWeekId,
                   qint16 iWeekStatus) {
    FetchWeekRows<Item>(list, loaded, db, query, iWeekId, iWeekStatus,
                        [] { return std::make_shared<Item>(); });
}
