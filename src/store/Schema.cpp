/*
 * Defines the pool file's tables, indexes and stored queries as constant text, writes them into a
 * new database, and checks an opened file against them. Schema::Statements feeds both Install and
 * the in-memory reference that Check compares with, so the two can't drift apart. Install lays
 * down the schema and the queries, after which InstallSeason and InstallDefaultRules add the first
 * rows; CreatePool runs that sequence for a whole file. Check judges tables and indexes, while
 * ForeignQueries compares the QueryDef rows with kQueries. Both compare exact text, so an edit to
 * a definition here also changes which existing files match.
 */
#include "Schema.h"

#include <sqlite3.h>

#include <QMap>
#include <QStringList>
#include <algorithm>

#include "CDatabase.h"
#include "Season.h"
#include "base/GavError.h"

#include "base/PoolConstants.h"

namespace {

// Another copy holds the file (writing, or a lock it has not given back yet): the check must be
// tried again, never read as a foreign or damaged file.
void ThrowIfBusy(sqlite3* db) {
    // The low byte is the primary result code, so extended codes count too: SQLITE_BUSY_SNAPSHOT
    // is 517, and 517 & 0xff gives 5, SQLITE_BUSY. sqlite3_errcode tells of the connection's
    // latest call, so this must run before other work on db replaces the error.
    const int code = sqlite3_errcode(db) & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        throw GavError(Err::RowLocked,
                       QStringLiteral("Couldn't open the pool; it is locked by another user for "
                                      "the moment."));
}

// One table of the pool file; Schema::Statements joins the two parts into its CREATE TABLE
// statement.
struct Table {
    const char* name;
    // The text between the parentheses of CREATE TABLE. SQLite keeps it as written in
    // sqlite_schema and Check compares it character by character, so even a changed space makes
    // files created earlier differ from the program's own schema.
    const char* columns;
};

// Column order is part of the format: many results are read by position.
const Table kTables[] = {
    {"Player",
     "PlayerId INTEGER PRIMARY KEY, LastName TEXT, FirstName TEXT, Password TEXT, PhoneExt TEXT, "
     "QuikPik INTEGER NOT NULL DEFAULT 0, WeekResultsViewed INTEGER DEFAULT 0, Email TEXT, "
     "Manager INTEGER NOT NULL DEFAULT 0"},
    {"Sheet",
     "PlayerId INTEGER NOT NULL, WeekId INTEGER NOT NULL, Picks TEXT NOT NULL, CRatings TEXT NOT "
     "NULL, "
     "TouchedBase INTEGER, TieBreakerPoints INTEGER, TieBreakerDiff INTEGER, Rank INTEGER, "
     "RatingPoints INTEGER, CorrectCount INTEGER, WrongCount INTEGER, ChancesAre TEXT, "
     "UNIQUE (WeekId, PlayerId)"},
    {"CorrectionSheet",
     "WeekId INTEGER PRIMARY KEY, Picks TEXT NOT NULL, TieBreakerPoints INTEGER"},
    {"YearSheet",
     "PlayerId INTEGER, WeekId INTEGER, TieBreakerDiff INTEGER, Rank INTEGER, Account REAL, "
     "RatingPoints INTEGER, CorrectCount INTEGER, WrongCount INTEGER, WeeksPlayed INTEGER, "
     "UNIQUE (WeekId, PlayerId)"},
    {"YearWinner", "PlayerId INTEGER NOT NULL, Account REAL NOT NULL"},
    {"TeamStandings",
     "WeekId INTEGER NOT NULL, TeamId INTEGER NOT NULL, GamePF INTEGER NOT NULL, "
     "GamePA INTEGER NOT NULL, GameW INTEGER NOT NULL, GameL INTEGER NOT NULL, "
     "GameT INTEGER NOT NULL, ConferenceRank INTEGER NOT NULL, UNIQUE (WeekId, TeamId)"},
    {"Rules",
     "WeekPoolPoints REAL NOT NULL, YearPoolPoints REAL NOT NULL, YearPot INTEGER NOT NULL, "
     "MondayTieBreaker INTEGER NOT NULL, TotalOver INTEGER NOT NULL, Vouyerism INTEGER NOT NULL, "
     "ConRating INTEGER NOT NULL, DisplayPercentage INTEGER NOT NULL, "
     "ConRatingCorrectTB INTEGER NOT NULL, ConRatingCorrectTBFirst INTEGER NOT NULL, "
     "ConRatingRequired INTEGER NOT NULL, RankTotalCorrect INTEGER NOT NULL, "
     "RankPercentageCorrect INTEGER NOT NULL, RankByConRatingPoints INTEGER NOT NULL, "
     "RankByTBDifference INTEGER NOT NULL, YearlyDist1st INTEGER NOT NULL, "
     "YearlyDist2nd INTEGER NOT NULL, YearlyDist3rd INTEGER NOT NULL, Playoffs INTEGER NOT NULL, "
     "Preseason INTEGER NOT NULL, NumberOfDropWeeks INTEGER NOT NULL, Spread INTEGER NOT NULL, "
     "MinRequiredWeeks INTEGER NOT NULL, CRatings TEXT NOT NULL"},
    {"RatingPoints", "Rating INTEGER NOT NULL, Points REAL NOT NULL"},
    {"Week",
     "WeekId INTEGER PRIMARY KEY, WeekType INTEGER NOT NULL, WeekStatus INTEGER NOT NULL DEFAULT "
     "1, "
     "WeekPot REAL, YearPot REAL, WeekPoolPoints REAL, YearPoolPoints REAL"},
    {"Game",
     "WeekId INTEGER NOT NULL, GameId INTEGER NOT NULL, GameDay TEXT NOT NULL, HomeId INTEGER NOT "
     "NULL, "
     "AwayId INTEGER NOT NULL, Spread REAL NOT NULL DEFAULT -999, AwayOdds INTEGER NOT NULL "
     "DEFAULT 0, "
     "HomeOdds INTEGER NOT NULL DEFAULT 0, UNIQUE (WeekId, GameId)"},
    {"Team",
     "TeamId INTEGER PRIMARY KEY, TeamCity TEXT NOT NULL, TeamName TEXT NOT NULL, "
     "TeamAbbrev TEXT NOT NULL, DivisionId INTEGER NOT NULL, ConferenceId INTEGER NOT NULL"},
    {"PoolSetting", "Name TEXT PRIMARY KEY, Value TEXT"},
    {"QueryDef", "Name TEXT PRIMARY KEY, Sql TEXT NOT NULL, UpdateTable TEXT, Params TEXT"},
};

// Whole statements, run after all tables exist. The UNIQUE constraints already give lookups that
// start with WeekId; these cover the ones that start with PlayerId.
const char* const kIndexes[] = {
    "CREATE INDEX SheetPlayer ON Sheet (PlayerId)",
    "CREATE INDEX YearSheetPlayer ON YearSheet (PlayerId, WeekId)",
    "CREATE INDEX YearWinnerPlayer ON YearWinner (PlayerId)",
};

// One row of QueryDef, in a field order of its own: OwnQueries and installQueries both reorder it
// to Name, Sql, UpdateTable, Params.
struct Query {
    const char* name;
    const char* params;  // name:I16|I32|B, comma separated
    const char* table;   // where rows of an updatable result land; nullptr: read only
    // Each parameter appears here as a colon and its name from params, so pWeekId:I16 goes with
    // :pWeekId. Some texts depend on small details: in TeamPickedCountGet, pGameId 3 looks at the
    // third character of Picks, since substr counts from 1, and compares its code with the team
    // id. In TeamStandingsSumListGet the week range stands in the join condition, not in a WHERE,
    // so a team without standings still gives a row, with zeros.
    const char* sql;
};

// The stored queries. Updatable ones select rowid as _rowid_ (hidden from the result's fields)
// so edits land on the row they came from.
const Query kQueries[] = {
    {"PlayerListGet", "", "Player",
     "SELECT rowid AS _rowid_, PlayerId, LastName, FirstName, Password, PhoneExt, QuikPik, "
     "WeekResultsViewed, Email, Manager FROM Player ORDER BY PlayerId"},
    {"WeekListGet", "", nullptr,
     "SELECT WeekId, WeekType, WeekStatus, WeekPot, YearPot, WeekPoolPoints, YearPoolPoints "
     "FROM Week ORDER BY WeekId"},
    {"TeamListGet", "", nullptr,
     "SELECT TeamId, TeamCity, TeamName, TeamAbbrev, DivisionId, ConferenceId FROM Team "
     "ORDER BY TeamId"},
    {"GameListGet", "pWeekId:I16", "Game",
     "SELECT rowid AS _rowid_, WeekId, GameId, GameDay, HomeId, AwayId, Spread, AwayOdds, HomeOdds "
     "FROM Game WHERE WeekId = :pWeekId ORDER BY GameId"},
    {"WeekStatusGet", "pWeekId:I16", nullptr,
     "SELECT WeekStatus FROM Week WHERE WeekId = :pWeekId"},
    {"SheetCountGet", "pWeekId:I16", nullptr, "SELECT COUNT(*) FROM Sheet WHERE WeekId = :pWeekId"},
    {"WeekGet", "pWeekId:I16", "Week",
     "SELECT rowid AS _rowid_, WeekId, WeekType, WeekStatus, WeekPot, YearPot, WeekPoolPoints, "
     "YearPoolPoints FROM Week WHERE WeekId = :pWeekId"},
    {"SheetListGet", "pWeekId:I16", nullptr,
     "SELECT PlayerId, WeekId, Picks, CRatings, TouchedBase, TieBreakerPoints, TieBreakerDiff, "
     "Rank, "
     "RatingPoints, CorrectCount, WrongCount, ChancesAre FROM Sheet WHERE WeekId = :pWeekId "
     "ORDER BY Rank, PlayerId"},
    {"SheetGet", "pWeekId:I16,pPlayerId:I32", nullptr,
     "SELECT PlayerId, WeekId, Picks, CRatings, TouchedBase, TieBreakerPoints, TieBreakerDiff, "
     "Rank, "
     "RatingPoints, CorrectCount, WrongCount, ChancesAre FROM Sheet "
     "WHERE WeekId = :pWeekId AND PlayerId = :pPlayerId"},
    {"SheetSaveGet", "pWeekId:I16,pPlayerId:I32", "Sheet",
     "SELECT rowid AS _rowid_, PlayerId, WeekId, Picks, CRatings, TouchedBase, TieBreakerPoints, "
     "TieBreakerDiff, Rank, RatingPoints, CorrectCount, WrongCount, ChancesAre FROM Sheet "
     "WHERE WeekId = :pWeekId AND PlayerId = :pPlayerId"},
    {"CorrectSheetGet", "pWeekId:I16", "CorrectionSheet",
     "SELECT rowid AS _rowid_, WeekId, Picks, TieBreakerPoints FROM CorrectionSheet "
     "WHERE WeekId = :pWeekId"},
    {"YearSheetListGet", "pWeekId:I16", nullptr,
     "SELECT PlayerId, WeekId, TieBreakerDiff, Rank, Account, RatingPoints, CorrectCount, "
     "WrongCount, "
     "WeeksPlayed FROM YearSheet WHERE WeekId = :pWeekId ORDER BY PlayerId"},
    {"YearSheetListByPlayerGet", "pWeekId:I16,pPlayerId:I16", nullptr,
     "SELECT PlayerId, WeekId, TieBreakerDiff, Rank, Account, RatingPoints, CorrectCount, "
     "WrongCount, "
     "WeeksPlayed FROM YearSheet WHERE PlayerId = :pPlayerId AND WeekId < :pWeekId "
     "ORDER BY WeekId DESC LIMIT 1"},
    {"YearSheetGet", "pWeekId:I16,pPlayerId:I32", "YearSheet",
     "SELECT rowid AS _rowid_, PlayerId, WeekId, TieBreakerDiff, Rank, Account, RatingPoints, "
     "CorrectCount, WrongCount, WeeksPlayed FROM YearSheet "
     "WHERE WeekId = :pWeekId AND PlayerId = :pPlayerId"},
    {"YearWinnerListGet", "", "YearWinner",
     "SELECT rowid AS _rowid_, PlayerId, Account FROM YearWinner ORDER BY rowid"},
    {"TeamStandingsListGet", "pWeekId:I16", "TeamStandings",
     "SELECT rowid AS _rowid_, WeekId, TeamId, GamePF, GamePA, GameW, GameL, GameT, ConferenceRank "
     "FROM TeamStandings WHERE WeekId = :pWeekId ORDER BY TeamId"},
    {"TeamStandingsSumListGet", "pWeekId1:I16,pWeekId2:I16", nullptr,
     "SELECT t.TeamId, COALESCE(SUM(s.GamePF), 0), COALESCE(SUM(s.GamePA), 0), "
     "COALESCE(SUM(s.GameW), 0), COALESCE(SUM(s.GameL), 0), COALESCE(SUM(s.GameT), 0) "
     "FROM Team t LEFT JOIN TeamStandings s ON s.TeamId = t.TeamId "
     "AND s.WeekId BETWEEN :pWeekId1 AND :pWeekId2 "
     "GROUP BY t.TeamId ORDER BY t.ConferenceId, t.DivisionId, t.TeamId"},
    {"TeamPickedCountGet", "pWeekId:I16,pTeamId:I16,pGameId:I16", nullptr,
     "SELECT COUNT(*) FROM Sheet WHERE WeekId = :pWeekId "
     "AND unicode(substr(Picks, :pGameId, 1)) = :pTeamId"},
    {"NonPlayerGet", "pWeekId:I16,pQuikPik:B", nullptr,
     "SELECT p.PlayerId, p.FirstName, p.LastName, p.QuikPik, p.PhoneExt FROM Player p "
     "WHERE (p.QuikPik <> 0) = (:pQuikPik <> 0) AND NOT EXISTS "
     "(SELECT 1 FROM Sheet s WHERE s.WeekId = :pWeekId AND s.PlayerId = p.PlayerId) "
     "ORDER BY p.LastName, p.FirstName, p.PlayerId"},
    {"RatingPointsGet", "", "RatingPoints",
     "SELECT rowid AS _rowid_, Rating, Points FROM RatingPoints ORDER BY Rating"},
    {"RulesGet", "", "Rules", "SELECT rowid AS _rowid_, * FROM Rules"},
    {"LastFinishedWeekIdGet", "", nullptr, "SELECT MAX(WeekId) FROM Week WHERE WeekStatus = 4"},
    {"LastWeekIdResultsViewedGet", "pPlayerId:I32", "Player",
     "SELECT rowid AS _rowid_, WeekResultsViewed FROM Player WHERE PlayerId = :pPlayerId"},
};

// Plain inserts, with Name as the primary key: a name already in QueryDef makes the insert fail.
// Both callers therefore start from an empty table, one just created and one just cleared.
void installQueries(CDatabase& db) {
    for (const Query& q : kQueries)
        db.Execute(
            QStringLiteral("INSERT INTO QueryDef (Name, Sql, UpdateTable, Params) "
                           "VALUES (:pName, :pSql, :pTable, :pParams)"),
            {Param::T(QStringLiteral("pName"), QLatin1String(q.name)),
             Param::T(QStringLiteral("pSql"), QLatin1String(q.sql)),
             Param::T(QStringLiteral("pTable"), q.table ? QString::fromLatin1(q.table) : QString()),
             Param::T(QStringLiteral("pParams"), QLatin1String(q.params))});
}

}  // namespace

namespace Schema {

// Names come in kTables order. Repair copies tables in this order, and IsPoolFile requires every
// one of them to be present.
QStringList Tables() {
    QStringList names;
    for (const Table& t : kTables)
        names << QString::fromLatin1(t.name);
    return names;
}

// Tables go first because CREATE INDEX needs its table to exist. ownSchema runs the same list, so
// a table or index added to the arrays is created and checked without further changes.
QStringList Statements() {
    QStringList statements;
    for (const Table& table : kTables)
        statements << QStringLiteral("CREATE TABLE %1 (%2)")
                          .arg(QLatin1String(table.name), QLatin1String(table.columns));
    for (const char* index : kIndexes)
        statements << QString::fromLatin1(index);
    return statements;
}

// The fields are put in QueryDef's column order, the order in which ForeignQueries reads them
// back. A read-only query gets a null table name, which compares equal to an empty one.
std::vector<StoredQuery> OwnQueries() {
    std::vector<StoredQuery> queries;
    for (const Query& q : kQueries)
        queries.push_back({QString::fromLatin1(q.name), QString::fromLatin1(q.sql),
                           q.table ? QString::fromLatin1(q.table) : QString(),
                           QString::fromLatin1(q.params)});
    return queries;
}

// The tables must exist before installQueries can fill QueryDef. The two marks are written in the
// same transaction, so the file doesn't carry the pool's application id before its tables are
// committed. The permission object is declared ahead of the transaction and so outlives it.
void Install(CDatabase& db) {
    CDatabase::SchemaWrites allowed(db);
    CTransaction t(db);
    for (const QString& statement : Statements())
        db.Execute(statement);
    installQueries(db);
    db.Execute(QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId));
    db.Execute(QStringLiteral("PRAGMA user_version = %1").arg(kVersion));
    t.Commit();
}

// Brings QueryDef back to exactly the program's queries: changed ones are replaced and extra ones
// disappear. The delete has to come first, or the inserts would collide on Name; the shared
// transaction keeps other connections from seeing an empty QueryDef.
void ReinstallQueries(CDatabase& db) {
    CDatabase::SchemaWrites allowed(db);
    CTransaction t(db);
    db.Execute(QStringLiteral("DELETE FROM QueryDef"));
    installQueries(db);
    t.Commit();
}

}  // namespace Schema

namespace {

// One entry of sqlite_schema.
struct SchemaObject {
    QString type;
    QString name;
    // For an index, the table it belongs to; for a table, its own name.
    QString table;
    // The CREATE text. It is null for the indexes SQLite makes itself for UNIQUE and for a TEXT
    // PRIMARY KEY, such as sqlite_autoindex_Sheet_1.
    QString sql;
};

// One column as PRAGMA table_info gives it.
struct Column {
    QString name;
    QString type;
    bool notNull = false;
    // The default as an expression in text form, such as -999 for Game.Spread; null when the
    // column has none.
    QString defaultValue;
    // The column's place in the primary key counted from 1, or 0 when it is not part of it.
    int pk = 0;
    // Compares every member exactly, upper and lower case included, though tableDifference pairs
    // columns by name without regard to case.
    bool operator==(const Column&) const = default;
};

// Gives a column in the words of its declaration, for messages: Player.Manager becomes "INTEGER
// NOT NULL DEFAULT 0" and Player.PlayerId "INTEGER PRIMARY KEY". The name is left out, as the
// caller puts it in front.
QString describe(const Column& c) {
    QString text = c.type;
    if (c.notNull)
        text += QStringLiteral(" NOT NULL");
    if (!c.defaultValue.isEmpty())
        text += QStringLiteral(" DEFAULT ") + c.defaultValue;
    if (c.pk)
        text += QStringLiteral(" PRIMARY KEY");
    // A column may be declared without a type; the text then starts with the space of the first
    // addition.
    return text.trimmed();
}

QString article(const QString& type) {
    return type == QLatin1String("index") ? QStringLiteral("an index")
                                          : QStringLiteral("a ") + type;
}

// A NULL column comes back as a null QString, which compares equal to an empty one, so automatic
// indexes without SQL match each other. The bytes are copied, so the result stays valid after the
// next step or finalize.
QString text(sqlite3_stmt* st, int i) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
}

// What the program's own schema creation gives: its statements run on an empty database in
// memory, read back from its sqlite_schema.
struct OwnSchema {
    QMap<QString, SchemaObject> objects;   // by lower-case name
    QMap<QString, QList<Column>> columns;  // by lower-case table name
};

QList<Column> columnsOf(sqlite3* db, const QString& table) {
    QList<Column> columns;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT name, type, \"notnull\", dflt_value, pk "
                           "FROM pragma_table_info(?)",
                           -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return columns;
    }
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(st, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW)
        columns.append({text(st, 0), text(st, 1), sqlite3_column_int(st, 2) != 0, text(st, 3),
                        sqlite3_column_int(st, 4)});
    sqlite3_finalize(st);
    return columns;
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// Reading the schema back from SQLite, rather than taking it from the arrays, gives the text
// exactly as SQLite stores it and includes the automatic indexes, which a real pool file holds as
// well.
const OwnSchema& ownSchema() {
    static const OwnSchema own = [] {
        OwnSchema s;
        sqlite3* db = nullptr;
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        for (const QString& statement : Schema::Statements())
            sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema", -1, &st,
                           nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const SchemaObject o{text(st, 0), text(st, 1), text(st, 2), text(st, 3)};
            s.objects.insert(o.name.toLower(), o);
            if (o.type == QLatin1String("table"))
                s.columns.insert(o.name.toLower(), columnsOf(db, o.name));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return s;
    }();
    return own;
}

// How a table of the file differs from the pool's own table of that name.
QString tableDifference(sqlite3* db, const QString& table) {
    // Called once Check has seen that the table's SQL differs, to find the most telling reason.
    // The tests run from lacking or changed columns to extra ones, then order, then constraints,
    // and only the first difference found is returned.
    const QList<Column> expected = ownSchema().columns.value(table.toLower());
    const QList<Column> found = columnsOf(db, table);
    for (const Column& want : expected) {
        const auto it = std::find_if(found.cbegin(), found.cend(), [&](const Column& c) {
            return c.name.compare(want.name, Qt::CaseInsensitive) == 0;
        });
        if (it == found.cend())
            return QStringLiteral("the table %1 lacks the column %2").arg(table, want.name);
        // Type, NOT NULL, default and key place all count. A YearWinner.Account declared TEXT NOT
        // NULL gives "the column YearWinner.Account is TEXT NOT NULL where a pool has REAL NOT
        // NULL".
        if (!(*it == want))
            return QStringLiteral("the column %1.%2 is %3 where a pool has %4")
                .arg(table, want.name, describe(*it), describe(want));
    }
    for (const Column& c : found) {
        const bool known = std::any_of(expected.cbegin(), expected.cend(), [&](const Column& w) {
            return w.name.compare(c.name, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            return QStringLiteral("the table %1 has a column %2 that a pool does not have")
                .arg(table, c.name);
    }
    // By now each list holds every column of the other with equal properties, so if they still
    // differ it can only be in order. That matters because many results are read by position.
    if (expected != found)
        return QStringLiteral("the columns of the table %1 are not in a pool's order").arg(table);
    // What remains lies outside the column list. A Sheet without UNIQUE (WeekId, PlayerId), for
    // instance, passes every test above, since table_info doesn't show such constraints.
    return QStringLiteral(
               "the table %1 is not defined as a pool's (its keys or constraints differ)")
        .arg(table);
}

}  // namespace

namespace Schema {

// Goes from coarse to fine: can the file be read, does it carry the pool's id, are all tables
// there, does every object match. The first three end the check at once, while the last collects
// every difference and gives Foreign. A lock held elsewhere gives no verdict but throws RowLocked.
// A non-null why is overwritten each time a verdict is returned, and is empty for Pool.
Verdict Check(sqlite3* db, QString* why) {
    const auto verdict = [why](Verdict v, const QStringList& reasons) {
        if (why)
            *why = reasons.join(QStringLiteral("; "));
        return v;
    };
    // The lock test comes first, so that a busy file isn't reported as unreadable. Callers come
    // here straight after finalizing the failed statement, while the connection still holds its
    // error.
    const auto unreadable = [&] {
        ThrowIfBusy(db);
        return verdict(Verdict::Unreadable, {QString::fromUtf8(sqlite3_errmsg(db))});
    };
    sqlite3_stmt* st = nullptr;
    // SQLite reads a file only when a statement needs it, so damage or a lock may first show up
    // here, even though the open succeeded.
    if (sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return unreadable();
    }
    // The result is kept because the statement is finalized before it is judged: a failed step
    // means unreadable, whereas a row with another id means some other program's database.
    const int idStep = sqlite3_step(st);
    const bool ours = idStep == SQLITE_ROW && sqlite3_column_int64(st, 0) == kApplicationId;
    sqlite3_finalize(st);
    if (idStep != SQLITE_ROW)
        return unreadable();
    if (!ours)
        return verdict(Verdict::NotPool, {QStringLiteral("the file is not a pool database")});

    // SQLite names ignore case, hence the lower-case keys. The map also sorts, so the reasons come
    // in name order whatever the order in the file.
    QMap<QString, SchemaObject> found;
    if (sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema", -1, &st,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return unreadable();
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const SchemaObject o{text(st, 0), text(st, 1), text(st, 2), text(st, 3)};
        found.insert(o.name.toLower(), o);
    }
    sqlite3_finalize(st);
    // A listing that broke off would make the tables not yet reached look missing and turn a read
    // error into NotPool.
    if (rc != SQLITE_DONE)
        return unreadable();

    const OwnSchema& own = ownSchema();
    // A missing table means the file is no pool at all, and the first one in name order is
    // reported. A missing index is milder and is gathered as a reason further down.
    for (const SchemaObject& want : own.objects)
        if (want.type == QLatin1String("table") && !found.contains(want.name.toLower()))
            return verdict(Verdict::NotPool,
                           {QStringLiteral("the table %1 is missing").arg(want.name)});
    QStringList reasons;
    for (const SchemaObject& o : std::as_const(found)) {
        const auto it = own.objects.constFind(o.name.toLower());
        if (it == own.objects.constEnd()) {
            // This takes in views, triggers and extra indexes, and also tables that SQLite adds on
            // request, such as sqlite_stat1 after ANALYZE.
            reasons << QStringLiteral("it holds %1 %2 that a pool does not have")
                           .arg(article(o.type), o.name);
        } else if (it->type != o.type) {
            // The name is right but the kind is not, for example a view called Team.
            reasons << QStringLiteral("%1 is %2 where a pool has %3")
                           .arg(o.name, article(o.type), article(it->type));
        } else if (it->sql != o.sql || it->table.compare(o.table, Qt::CaseInsensitive) != 0) {
            // A table gets a detailed explanation from tableDifference; for an index the message
            // only says that its definition differs.
            reasons << (o.type == QLatin1String("table")
                            ? tableDifference(db, o.name)
                            : QStringLiteral("the %1 %2 is not defined as a pool's")
                                  .arg(o.type, o.name));
        }
    }
    // Every table was found above, so only an index, automatic or from kIndexes, can be reported
    // here.
    for (const SchemaObject& want : own.objects)
        if (!found.contains(want.name.toLower()))
            reasons << QStringLiteral("the %1 %2 is missing").arg(want.type, want.name);
    return reasons.isEmpty() ? verdict(Verdict::Pool, {}) : verdict(Verdict::Foreign, reasons);
}

// Lists the stored queries that are absent, changed or additional; an empty list means QueryDef
// holds just the program's own. The program's queries come first in kQueries order, then the
// additional ones sorted by name.
QStringList ForeignQueries(sqlite3* db) {
    QMap<QString, StoredQuery> stored;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT Name, Sql, UpdateTable, Params FROM QueryDef", -1, &st,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        ThrowIfBusy(db);
        // With the table unreadable no single query can be named, so the table itself stands as
        // the one difference.
        return {QStringLiteral("QueryDef")};
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const StoredQuery q{text(st, 0), text(st, 1), text(st, 2), text(st, 3)};
        stored.insert(q.name.toLower(), q);
    }
    sqlite3_finalize(st);
    // A lock must not pass for changed queries. After another error the loop below goes on, and
    // own queries that were not reached count as absent and are listed.
    if (rc != SQLITE_DONE)
        ThrowIfBusy(db);
    QStringList foreign;
    for (const StoredQuery& own : OwnQueries()) {
        const auto it = stored.constFind(own.name.toLower());
        // The lookup ignores case but the comparison doesn't, so a query stored as "weekget" is
        // listed. The end test has to stand first, as the other tests read through the iterator.
        if (it == stored.constEnd() || it->name != own.name || it->sql != own.sql ||
            it->table != own.table || it->params != own.params)
            foreign << own.name;
        // Own queries are taken out whether they matched or not, so what is left afterwards is
        // what the program doesn't know.
        stored.remove(own.name.toLower());
    }
    for (const StoredQuery& extra : std::as_const(stored))
        foreign << extra.name;
    return foreign;
}

// Expects the tables to exist without these rows: a TeamId or WeekId already present makes its
// insert fail. The Team insert names no columns, so its six values must follow the column order in
// kTables. Games leave out Spread and both odds, which take their defaults of -999 and 0.
void InstallSeason(CDatabase& db, const Season& season) {
    CTransaction t(db);
    for (const SeasonTeam& team : season.teams)
        db.Execute(QStringLiteral(
                       "INSERT INTO Team VALUES (:pId, :pCity, :pName, :pAbbrev, :pDiv, :pConf)"),
                   {Param::I16(QStringLiteral("pId"), team.TeamId),
                    Param::T(QStringLiteral("pCity"), team.TeamCity),
                    Param::T(QStringLiteral("pName"), team.TeamName),
                    Param::T(QStringLiteral("pAbbrev"), team.TeamAbbrev),
                    Param::I16(QStringLiteral("pDiv"), team.DivisionId),
                    Param::I16(QStringLiteral("pConf"), team.ConferenceId)});
    // Every week gets a row, with or without games in the season. Weeks up to and including
    // kPreseasonWeeks get type 1 and the later ones type 2; all start with status 1, and their
    // pots and points stay NULL.
    for (int week = 1; week <= kWeekCount; ++week)
        db.Execute(QStringLiteral(
                       "INSERT INTO Week (WeekId, WeekType, WeekStatus) VALUES (:pId, :pType, 1)"),
                   {Param::I16(QStringLiteral("pId"), week),
                    Param::I16(QStringLiteral("pType"), week <= kPreseasonWeeks ? 1 : 2)});
    for (const SeasonGame& game : season.games)
        db.Execute(QStringLiteral("INSERT INTO Game (WeekId, GameId, GameDay, HomeId, AwayId) "
                                  "VALUES (:pWeek, :pGame, :pDay, :pHome, :pAway)"),
                   {Param::I16(QStringLiteral("pWeek"), game.WeekId),
                    Param::I16(QStringLiteral("pGame"), game.GameId),
                    Param::T(QStringLiteral("pDay"), game.GameDay),
                    Param::I16(QStringLiteral("pHome"), game.HomeId),
                    Param::I16(QStringLiteral("pAway"), game.AwayId)});
    t.Commit();
}

// Rules has no key, so a second call would add a second row instead of replacing the first, and
// RulesGet would return both. Call it once for each new pool.
void InstallDefaultRules(CDatabase& db) {
    // $5 a week, $4 to the weekly pot and $1 to the yearly pot; winners only, the Monday night
    // total breaks ties; yearly ranking by total correct, then the Monday night difference.
    const QString blank(kGameRows, QChar(kEmptyMarker));
    // The values below pair with the column list by position: 4 and 1 are the two point amounts,
    // and the three -1 switch on YearPot, MondayTieBreaker and TotalOver. The 1 and the 2 give
    // RankTotalCorrect and RankByTBDifference their order, and 60, 30 and 10 share out the yearly
    // places, adding up to 100. CRatings starts as kGameRows copies of the empty marker, since the
    // column refuses NULL.
    CTransaction t(db);
    db.Execute(
        QStringLiteral(
            "INSERT INTO Rules (WeekPoolPoints, YearPoolPoints, YearPot, MondayTieBreaker, "
            "TotalOver, Vouyerism, ConRating, DisplayPercentage, ConRatingCorrectTB, "
            "ConRatingCorrectTBFirst, ConRatingRequired, RankTotalCorrect, "
            "RankPercentageCorrect, RankByConRatingPoints, RankByTBDifference, YearlyDist1st, "
            "YearlyDist2nd, YearlyDist3rd, Playoffs, Preseason, NumberOfDropWeeks, Spread, "
            "MinRequiredWeeks, CRatings) VALUES (4, 1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 1, 0, 0, "
            "2, 60, 30, 10, 0, 0, 0, 0, 0, :pRatings)"),
        {Param::T(QStringLiteral("pRatings"), blank)});
    t.Commit();
}

// The order matters: Create must leave the tables in place, because InstallSeason inserts into
// them at once. The season and the rules are each committed in a transaction of their own before
// fill runs, so fill can build on teams, weeks, games and rules.
void CreatePool(const QString& path, const Season& season,
                const std::function<void(CDatabase&)>& fill) {
    CDatabase db;
    db.Create(path);
    InstallSeason(db, season);
    InstallDefaultRules(db);
    // The callback is optional, and calling an empty std::function would throw
    // std::bad_function_call.
    if (fill)
        fill(db);
    db.Close();
}

}  // namespace Schema
