#pragma once

#include "CCollection.h"
#include "CSheet.h"

class CDatabase;

// A week's pick sheets, keyed by PlayerId. Once it holds the sheets of a finished week it keeps
// them: later Fetch calls do not read the database again.
class CSheetList : public CCollection<CSheet> {
  public:
    // Appends the sheet under its PlayerId; an id already present raises GavError 457.
    bool Add(const Ptr& sheet) { return CCollection::Add(sheet, sheet->PlayerId()); }

    // Loads the sheets of week iWeekId ("SheetListGet", ascending Rank) in place of the list's
    // contents, unless the list already holds a finished week's sheets. iWeekStatus is the week's
    // current status; 4 (Finished) keeps the sheets for later calls. Errors are raised.
    void Fetch(CDatabase& db, qint16 iWeekId, qint16 iWeekStatus);

    // Saves every sheet in list order, whatever each gives; true when every one was stored.
    bool Save(CDatabase& db, qint16 iWeekId);

    // True once the list holds a finished week's sheets.
    bool Loaded() const { return m_loaded; }

    // The game rows of the week's sheets (15 unless the week says otherwise): a stored sheet
    // whose picks or ratings have another length is a damaged row.
    int Rows() const { return m_rows; }
    void Rows(int v) { m_rows = v; }

  private:
    bool m_loaded = false;
    int m_rows = kDefaultGameRows;
};
