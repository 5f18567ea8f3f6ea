#pragma once

#include <QString>

struct sqlite3;

// Reads the table leaf pages of a damaged SQLite file directly, page by page, and adds every
// record that fits exactly one table of the target database to that table (under its rowid;
// rows already there are kept). This reaches rows that the b-tree can no longer lead to, such as
// those under a damaged interior page or in a file whose schema page is damaged. Pages on the
// free list are skipped, so deleted rows do not come back. Returns the number of rows added.
int SalvageLeafPages(const QString& damagedPath, sqlite3* to);
