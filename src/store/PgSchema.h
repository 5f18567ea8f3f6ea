#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "CDatabase.h"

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
// The parameter kind that writes a value into a column of a table (Int16 for smallint and Yes/No,
// Int32 for integer, Double for double precision, Text); Text for an unknown column.
Param::Kind ColumnKind(const QString& table, const QString& column);
// The statements that create the tables and indexes in an empty database, one per entry.
QStringList Ddl();
// Creates the tables, indexes and stored queries and marks the database, in one transaction.
void Install(PgConnection& db);

// A stored query in its server form: the same name, parameters (name:I16|I32|B, comma separated)
// and result columns as the pool file's, and the table its updatable results write to (empty:
// read only). Updatable ones select _rowid_.
struct QueryText {
    QString name;
    QString params;
    QString table;
    QString sql;
};
std::vector<QueryText> Queries();

// Copies every row of an open pool file (its QueryDef rows aside: the server keeps its own
// queries) into the connected server pool, keeping each row's identity, in one transaction:
// on any error nothing is written. Refuses (3204) a server pool that already holds rows.
void CopyFromFile(CDatabase& file, PgConnection& db);
// How the server's catalog describes a table of a sound pool, lower case: its columns in order
// ("name type[ not null][ default x][ identity d]"), its constraints ("unique (weekid,
// playerid)") and its indexes ("unique btree (playerid)"), the last two sorted.
struct TableShape {
    QStringList columns;
    QStringList constraints;
    QStringList indexes;
};
TableShape Shape(const QString& table);
// The parts of the connected pool that are not exactly the program's own: a table's columns
// (names, order, types, Null, defaults), constraints or indexes, a rule or a policy on a table,
// row-level security, a table that is not a plain one or that others inherit, a trigger, a
// stored query. Empty when all are; else what differs, for a message.
QStringList ForeignParts(PgConnection& db);
// True when the connected database carries the pool's tables and marker.
bool Matches(PgConnection& db, QString* why = nullptr);
// The server folds unquoted names to lower case; this gives a table's or column's name its
// spelling in the pool (playerid -> PlayerId). Other names come back unchanged.
QString Spelling(const QString& name);

}  // namespace PgSchema
