#pragma once

#include <QList>
#include <QString>

// One entry of a drop-down list: the text shown and the number kept with it (the item data).
// Lists build these; the window puts them into its combo box.
struct ComboEntry {
    QString text;
    qint32 itemData = 0;

    bool operator==(const ComboEntry&) const = default;
};
using ComboEntries = QList<ComboEntry>;
