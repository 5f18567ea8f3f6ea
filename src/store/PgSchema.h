#pragma once

#include <QString>
#include <QStringList>

class PgConnection;

// The pool's tables in their server form: the same tables and columns, in the same order, as the
// pool file, with server types that keep each column's range (16-bit smallint, 32-bit integer,
// Yes/No as smallint -1/0, money and points double precision). Every table ends with a hidden
// column _rowid_, the row's identity, which results hide the way the file engine hides its rowid.
namespace PgSchema {

// Marks a pool database on the server (a comment on its QueryDef table) and its version.
inline const QString kMarker = QStringLiteral("GAV 96 pool, schema 1");

// The pool's tables in creation order.
QStringList Tables();
// A table's columns in stored order (without _rowid_); empty for an unknown table.
QStringList Columns(const QString& table);
// The statements that create the tables and indexes in an empty database, one per entry.
QStringList Ddl();
// Creates the tables and indexes and marks the database, in one transaction.
void Install(PgConnection& db);
// True when the connected database carries the pool's tables and marker.
bool Matches(PgConnection& db, QString* why = nullptr);
// The server folds unquoted names to lower case; this gives a table's or column's name its
// spelling in the pool (playerid -> PlayerId). Other names come back unchanged.
QString Spelling(const QString& name);

}  // namespace PgSchema
