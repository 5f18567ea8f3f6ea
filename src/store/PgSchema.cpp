/*
 * Holds the layout of a pool database on a PostgreSQL server as constant text, and from that one
 * description creates a pool, recognises one, lists where it differs and fills it from a pool
 * file. Install runs the statements of Ddl and stores the queries; CopyFromFile then needs those
 * tables to exist and hold no rows. For an existing database Matches does the short test, and
 * ForeignParts compares the server's catalog with what Shape derives from the same text, both
 * sides brought to one lower-case wording. No state is kept between calls apart from patterns and
 * lookup maps built on first use.
 */
#include "PgSchema.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "CDatabase.h"
#include "PgConnection.h"
#include "base/GavError.h"

namespace {

// The column text is not only pasted into SQL but also parsed, by splitting at commas and then at
// spaces: name first, type second. A type such as numeric(8,2) would be cut into two columns, and
// a default may hold no space. Once an entry is edited, ForeignParts reports databases built from
// the former text.
struct Table {
    const char* name;
    // Columns in stored order (positions are part of the format), then the table's keys.
    const char* columns;
    // nullptr when the table has no key of its own. Otherwise the text is one constraint: Shape
    // takes it whole as a single entry and reads the index columns from its first parenthesis on.
    // Columns are separated by a comma and a space, as the server writes them back, because the
    // two texts are compared.
    const char* keys;
};

// Same tables, columns and order as the pool file. 16-bit values are smallint, 32-bit values
// integer, Yes/No smallint holding -1 or 0, money and points double precision.
const Table kTables[] = {
    {"Player",
     "PlayerId integer NOT NULL, LastName text, FirstName text, Password text, PhoneExt text, "
     "QuikPik smallint NOT NULL DEFAULT 0, WeekResultsViewed smallint DEFAULT 0, Email text, "
     "Manager smallint NOT NULL DEFAULT 0",
     "PRIMARY KEY (PlayerId)"},
    {"Sheet",
     "PlayerId integer NOT NULL, WeekId smallint NOT NULL, Picks text NOT NULL, "
     "CRatings text NOT NULL, TouchedBase smallint, TieBreakerPoints smallint, "
     "TieBreakerDiff smallint, Rank smallint, RatingPoints integer, CorrectCount smallint, "
     "WrongCount smallint, ChancesAre text",
     "UNIQUE (WeekId, PlayerId)"},
    {"CorrectionSheet", "WeekId smallint NOT NULL, Picks text NOT NULL, TieBreakerPoints smallint",
     "PRIMARY KEY (WeekId)"},
    {"YearSheet",
     "PlayerId integer, WeekId smallint, TieBreakerDiff smallint, Rank smallint, "
     "Account double precision, RatingPoints integer, CorrectCount smallint, "
     "WrongCount smallint, WeeksPlayed smallint",
     "UNIQUE (WeekId, PlayerId)"},
    {"YearWinner", "PlayerId integer NOT NULL, Account double precision NOT NULL", nullptr},
    {"TeamStandings",
     "WeekId smallint NOT NULL, TeamId smallint NOT NULL, GamePF smallint NOT NULL, "
     "GamePA smallint NOT NULL, GameW smallint NOT NULL, GameL smallint NOT NULL, "
     "GameT smallint NOT NULL, ConferenceRank smallint NOT NULL",
     "UNIQUE (WeekId, TeamId)"},
    {"Rules",
     "WeekPoolPoints double precision NOT NULL, YearPoolPoints double precision NOT NULL, "
     "YearPot smallint NOT NULL, MondayTieBreaker smallint NOT NULL, "
     "TotalOver smallint NOT NULL, Vouyerism smallint NOT NULL, ConRating smallint NOT NULL, "
     "DisplayPercentage smallint NOT NULL, ConRatingCorrectTB smallint NOT NULL, "
     "ConRatingCorrectTBFirst smallint NOT NULL, ConRatingRequired smallint NOT NULL, "
     "RankTotalCorrect smallint NOT NULL, RankPercentageCorrect smallint NOT NULL, "
     "RankByConRatingPoints smallint NOT NULL, RankByTBDifference smallint NOT NULL, "
     "YearlyDist1st smallint NOT NULL, YearlyDist2nd smallint NOT NULL, "
     "YearlyDist3rd smallint NOT NULL, Playoffs smallint NOT NULL, Preseason smallint NOT NULL, "
     "NumberOfDropWeeks smallint NOT NULL, Spread smallint NOT NULL, "
     "MinRequiredWeeks smallint NOT NULL, CRatings text NOT NULL",
     nullptr},
    {"RatingPoints", "Rating smallint NOT NULL, Points double precision NOT NULL", nullptr},
    {"Week",
     "WeekId smallint NOT NULL, WeekType smallint NOT NULL, WeekStatus smallint NOT NULL "
     "DEFAULT 1, WeekPot double precision, YearPot double precision, "
     "WeekPoolPoints double precision, YearPoolPoints double precision",
     "PRIMARY KEY (WeekId)"},
    {"Game",
     "WeekId smallint NOT NULL, GameId smallint NOT NULL, GameDay text NOT NULL, "
     "HomeId smallint NOT NULL, AwayId smallint NOT NULL, "
     "Spread double precision NOT NULL DEFAULT -999, AwayOdds smallint NOT NULL DEFAULT 0, "
     "HomeOdds smallint NOT NULL DEFAULT 0",
     "UNIQUE (WeekId, GameId)"},
    {"Team",
     "TeamId smallint NOT NULL, TeamCity text NOT NULL, TeamName text NOT NULL, "
     "TeamAbbrev text NOT NULL, DivisionId smallint NOT NULL, ConferenceId smallint NOT NULL",
     "PRIMARY KEY (TeamId)"},
    {"PoolSetting", "Name text NOT NULL, Value text", "PRIMARY KEY (Name)"},
    {"QueryDef", "Name text NOT NULL, Sql text NOT NULL, UpdateTable text, Params text",
     "PRIMARY KEY (Name)"},
};

// Each statement must keep the plain form that indexShape matches. One with UNIQUE or USING would
// still be run by Ddl, but Shape would leave it out and ForeignParts would report the table's
// indexes as different.
const char* const kIndexes[] = {
    "CREATE INDEX SheetPlayer ON Sheet (PlayerId)",
    "CREATE INDEX YearSheetPlayer ON YearSheet (PlayerId, WeekId)",
    "CREATE INDEX YearWinnerPlayer ON YearWinner (PlayerId)",
};

// Install stores these texts in QueryDef and ForeignParts compares them there character by
// character, so even one changed space makes the query of an installed pool count as foreign.
struct Query {
    const char* name;
    const char* params;  // name:I16|I32|B, comma separated
    // Each entry that names a table also selects _rowid_ (RulesGet through SELECT *), which gives
    // a row its identity on the server; the read-only entries do not select it.
    const char* table;   // where rows of an updatable result land; nullptr: read only
    const char* sql;
};

// The stored queries in server form. They return what the pool file's return, in the same
// order: Nulls sort first as in the file, and names sort by code point (COLLATE "C") as the
// file compares text, whatever the server database's collation.
const Query kQueries[] = {
    {"PlayerListGet", "", "Player",
     "SELECT _rowid_, PlayerId, LastName, FirstName, Password, PhoneExt, QuikPik, "
     "WeekResultsViewed, Email, Manager FROM Player ORDER BY PlayerId"},
    {"WeekListGet", "", nullptr,
     "SELECT WeekId, WeekType, WeekStatus, WeekPot, YearPot, WeekPoolPoints, YearPoolPoints "
     "FROM Week ORDER BY WeekId"},
    {"TeamListGet", "", nullptr,
     "SELECT TeamId, TeamCity, TeamName, TeamAbbrev, DivisionId, ConferenceId FROM Team "
     "ORDER BY TeamId"},
    {"GameListGet", "pWeekId:I16", "Game",
     "SELECT _rowid_, WeekId, GameId, GameDay, HomeId, AwayId, Spread, AwayOdds, HomeOdds "
     "FROM Game WHERE WeekId = :pWeekId ORDER BY GameId"},
    {"WeekStatusGet", "pWeekId:I16", nullptr,
     "SELECT WeekStatus FROM Week WHERE WeekId = :pWeekId"},
    {"SheetCountGet", "pWeekId:I16", nullptr, "SELECT COUNT(*) FROM Sheet WHERE WeekId = :pWeekId"},
    {"WeekGet", "pWeekId:I16", "Week",
     "SELECT _rowid_, WeekId, WeekType, WeekStatus, WeekPot, YearPot, WeekPoolPoints, "
     "YearPoolPoints FROM Week WHERE WeekId = :pWeekId"},
    {"SheetListGet", "pWeekId:I16", nullptr,
     "SELECT PlayerId, WeekId, Picks, CRatings, TouchedBase, TieBreakerPoints, TieBreakerDiff, "
     "Rank, RatingPoints, CorrectCount, WrongCount, ChancesAre FROM Sheet WHERE WeekId = :pWeekId "
     "ORDER BY Rank NULLS FIRST, PlayerId"},
    {"SheetGet", "pWeekId:I16,pPlayerId:I32", nullptr,
     "SELECT PlayerId, WeekId, Picks, CRatings, TouchedBase, TieBreakerPoints, TieBreakerDiff, "
     "Rank, RatingPoints, CorrectCount, WrongCount, ChancesAre FROM Sheet "
     "WHERE WeekId = :pWeekId AND PlayerId = :pPlayerId"},
    {"SheetSaveGet", "pWeekId:I16,pPlayerId:I32", "Sheet",
     "SELECT _rowid_, PlayerId, WeekId, Picks, CRatings, TouchedBase, TieBreakerPoints, "
     "TieBreakerDiff, Rank, RatingPoints, CorrectCount, WrongCount, ChancesAre FROM Sheet "
     "WHERE WeekId = :pWeekId AND PlayerId = :pPlayerId"},
    {"CorrectSheetGet", "pWeekId:I16", "CorrectionSheet",
     "SELECT _rowid_, WeekId, Picks, TieBreakerPoints FROM CorrectionSheet "
     "WHERE WeekId = :pWeekId"},
    {"YearSheetListGet", "pWeekId:I16", nullptr,
     "SELECT PlayerId, WeekId, TieBreakerDiff, Rank, Account, RatingPoints, CorrectCount, "
     "WrongCount, WeeksPlayed FROM YearSheet WHERE WeekId = :pWeekId "
     "ORDER BY PlayerId NULLS FIRST"},
    {"YearSheetListByPlayerGet", "pWeekId:I16,pPlayerId:I16", nullptr,
     "SELECT PlayerId, WeekId, TieBreakerDiff, Rank, Account, RatingPoints, CorrectCount, "
     "WrongCount, WeeksPlayed FROM YearSheet WHERE PlayerId = :pPlayerId AND WeekId < :pWeekId "
     "ORDER BY WeekId DESC LIMIT 1"},
    {"YearSheetGet", "pWeekId:I16,pPlayerId:I32", "YearSheet",
     "SELECT _rowid_, PlayerId, WeekId, TieBreakerDiff, Rank, Account, RatingPoints, "
     "CorrectCount, WrongCount, WeeksPlayed FROM YearSheet "
     "WHERE WeekId = :pWeekId AND PlayerId = :pPlayerId"},
    {"YearWinnerListGet", "", "YearWinner",
     "SELECT _rowid_, PlayerId, Account FROM YearWinner ORDER BY _rowid_"},
    {"TeamStandingsListGet", "pWeekId:I16", "TeamStandings",
     "SELECT _rowid_, WeekId, TeamId, GamePF, GamePA, GameW, GameL, GameT, ConferenceRank "
     "FROM TeamStandings WHERE WeekId = :pWeekId ORDER BY TeamId"},
    {"TeamStandingsSumListGet", "pWeekId1:I16,pWeekId2:I16", nullptr,
     "SELECT t.TeamId, COALESCE(SUM(s.GamePF), 0), COALESCE(SUM(s.GamePA), 0), "
     "COALESCE(SUM(s.GameW), 0), COALESCE(SUM(s.GameL), 0), COALESCE(SUM(s.GameT), 0) "
     "FROM Team t LEFT JOIN TeamStandings s ON s.TeamId = t.TeamId "
     "AND s.WeekId BETWEEN :pWeekId1 AND :pWeekId2 "
     "GROUP BY t.TeamId ORDER BY t.ConferenceId, t.DivisionId, t.TeamId"},
    // A picks string holds one character per game whose code is the picked team's id.
    {"TeamPickedCountGet", "pWeekId:I16,pTeamId:I16,pGameId:I16", nullptr,
     "SELECT COUNT(*) FROM Sheet WHERE WeekId = :pWeekId "
     "AND ascii(substr(Picks, :pGameId, 1)) = :pTeamId"},
    {"NonPlayerGet", "pWeekId:I16,pQuikPik:B", nullptr,
     "SELECT p.PlayerId, p.FirstName, p.LastName, p.QuikPik, p.PhoneExt FROM Player p "
     "WHERE (p.QuikPik <> 0) = (:pQuikPik <> 0) AND NOT EXISTS "
     "(SELECT 1 FROM Sheet s WHERE s.WeekId = :pWeekId AND s.PlayerId = p.PlayerId) "
     "ORDER BY p.LastName COLLATE \"C\" NULLS FIRST, p.FirstName COLLATE \"C\" NULLS FIRST, "
     "p.PlayerId"},
    {"RatingPointsGet", "", "RatingPoints",
     "SELECT _rowid_, Rating, Points FROM RatingPoints ORDER BY Rating"},
    {"RulesGet", "", "Rules", "SELECT * FROM Rules"},
    {"LastFinishedWeekIdGet", "", nullptr, "SELECT MAX(WeekId) FROM Week WHERE WeekStatus = 4"},
    {"LastWeekIdResultsViewedGet", "pPlayerId:I32", "Player",
     "SELECT _rowid_, WeekResultsViewed FROM Player WHERE PlayerId = :pPlayerId"},
};

// "CREATE INDEX SheetPlayer ON Sheet (PlayerId)" as the table and the index's shape.
std::pair<QString, QString> indexShape(const QString& ddl) {
    // The index's name is matched but not captured, so it plays no part in the comparison. The
    // example gives "sheet" and "btree (playerid)", which is what remains of the server's own
    // definition once kCatalog has cut it up to USING and ForeignParts has lower-cased it.
    static const QRegularExpression form(
        QStringLiteral("^CREATE INDEX \\w+ ON (\\w+) (\\(.*\\))$"));
    // A statement that does not match leaves the table name empty, which fits no table.
    const QRegularExpressionMatch m = form.match(ddl);
    return {m.captured(1).toLower(), QStringLiteral("btree ") + m.captured(2).toLower()};
}

// What the catalog says of every table of the current schema, in the words of TableShape, and
// what it says of them beyond: one row per column, constraint, index, rule, policy, table
// property and inheriting table.
const char* const kCatalog =
    "WITH t AS (SELECT c.oid, c.relname, c.relkind, c.relpersistence, c.relrowsecurity, "
    "c.relforcerowsecurity FROM pg_class c WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND "
    "c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema())) "
    "SELECT t.relname, 'column', a.attnum, concat_ws(' ', a.attname, "
    "format_type(a.atttypid, a.atttypmod), CASE WHEN a.attnotnull THEN 'not null' END, "
    "'default ' || pg_get_expr(d.adbin, d.adrelid), "
    "CASE WHEN a.attidentity <> '' THEN 'identity ' || a.attidentity::text END, "
    "CASE WHEN a.attgenerated <> '' THEN 'generated ' || a.attgenerated::text END, "
    "'collate ' || NULLIF(co.collname, 'default')) "
    "FROM t JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum > 0 AND NOT a.attisdropped "
    "LEFT JOIN pg_attrdef d ON d.adrelid = t.oid AND d.adnum = a.attnum "
    "LEFT JOIN pg_collation co ON co.oid = a.attcollation "
    "UNION ALL SELECT t.relname, 'constraint', 0, pg_get_constraintdef(k.oid) "
    "FROM t JOIN pg_constraint k ON k.conrelid = t.oid "
    "UNION ALL SELECT t.relname, 'index', 0, "
    "regexp_replace(pg_get_indexdef(i.indexrelid), '^CREATE (UNIQUE )?INDEX .* USING ', '\\1') "
    "FROM t JOIN pg_index i ON i.indrelid = t.oid "
    "UNION ALL SELECT t.relname, 'rule', 0, r.rulename FROM t JOIN pg_rewrite r ON r.ev_class = "
    "t.oid "
    "UNION ALL SELECT t.relname, 'policy', 0, p.polname FROM t JOIN pg_policy p ON p.polrelid = "
    "t.oid "
    "UNION ALL SELECT t.relname, 'table', 0, concat_ws(', ', "
    "CASE WHEN t.relkind <> 'r' THEN 'not a plain table' END, "
    "CASE WHEN t.relpersistence <> 'p' THEN 'not a logged table' END, "
    "CASE WHEN t.relrowsecurity THEN 'row-level security' END, "
    "CASE WHEN t.relforcerowsecurity THEN 'row-level security forced' END) FROM t "
    "UNION ALL SELECT t.relname, 'inherited', 0, ch.relname "
    "FROM t JOIN pg_inherits h ON h.inhparent = t.oid JOIN pg_class ch ON ch.oid = h.inhrelid "
    "ORDER BY 1, 2, 3, 4";

// Takes the first word of each comma-separated definition: "PlayerId integer NOT NULL" gives
// PlayerId. The order is kept, and CopyFromFile relies on it to pair values with columns.
QStringList columnNames(const char* columns) {
    QStringList names;
    for (const QString& c : QString::fromLatin1(columns).split(QLatin1Char(',')))
        names << c.trimmed().section(QLatin1Char(' '), 0, 0);
    return names;
}

}  // namespace

namespace PgSchema {

// The order is that of kTables, in which Ddl also creates the tables. No key refers to another
// table, so creating and filling them in this order meets no dependency.
QStringList Tables() {
    QStringList names;
    for (const Table& t : kTables)
        names << QString::fromLatin1(t.name);
    return names;
}

// The table name matches in any case. An unknown table gives an empty list rather than an error,
// and _rowid_ is not in the list because Ddl adds it outside the column text.
QStringList Columns(const QString& table) {
    for (const Table& t : kTables)
        if (table.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return columnNames(t.columns);
    return {};
}

// Parses every column definition once, on the first call, into a map keyed "table.column" in lower
// case; later calls are a single lookup.
Param::Kind ColumnKind(const QString& table, const QString& column) {
    static const QHash<QString, Param::Kind> kinds = [] {
        QHash<QString, Param::Kind> map;
        for (const Table& t : kTables) {
            for (const QString& c : QString::fromLatin1(t.columns).split(QLatin1Char(','))) {
                const QString def = c.trimmed();
                const QString name = def.section(QLatin1Char(' '), 0, 0);
                const QString type = def.section(QLatin1Char(' '), 1, 1);
                // Only the second word is tested, so "double precision" is recognised by "double".
                // Yes/No columns are smallint and therefore come out as Int16, not as a Boolean
                // kind. A type not named here falls through to Text.
                const Param::Kind kind = type == QLatin1String("smallint")  ? Param::Kind::Int16
                                         : type == QLatin1String("integer") ? Param::Kind::Int32
                                         : type == QLatin1String("double")  ? Param::Kind::Double
                                                                            : Param::Kind::Text;
                map.insert(
                    QString::fromLatin1(t.name).toLower() + QLatin1Char('.') + name.toLower(),
                    kind);
            }
        }
        return map;
    }();
    // An unknown table or column gives Text without an error. So does _rowid_, which is not part
    // of the column text.
    return kinds.value(table.toLower() + QLatin1Char('.') + column.toLower(), Param::Kind::Text);
}

// The statements depend on their order: an index or a comment can only follow the table it belongs
// to.
QStringList Ddl() {
    QStringList statements;
    for (const Table& t : kTables) {
        // _rowid_ comes last so that the pool's own columns keep their positions. BY DEFAULT lets
        // CopyFromFile insert identities of its own; GENERATED ALWAYS would refuse them. UNIQUE
        // adds a constraint and an index, which Shape has to list as well.
        QString sql = QStringLiteral(
                          "CREATE TABLE %1 (%2, _rowid_ bigint GENERATED BY DEFAULT "
                          "AS IDENTITY UNIQUE")
                          .arg(QLatin1String(t.name), QLatin1String(t.columns));
        if (t.keys)
            sql += QStringLiteral(", ") + QLatin1String(t.keys);
        statements << sql + QLatin1Char(')');
    }
    for (const char* index : kIndexes)
        statements << QString::fromLatin1(index);
    // Marks the database as a pool; Matches looks for this comment first. The marker is pasted
    // between quotes because COMMENT takes no bound parameters, so it must not contain a single
    // quote.
    statements << QStringLiteral("COMMENT ON TABLE QueryDef IS '%1'").arg(kMarker);
    return statements;
}

// Creates everything in one transaction. PostgreSQL undoes CREATE TABLE on rollback too, so a
// failure halfway leaves neither tables nor marker behind. The statements have no IF NOT EXISTS,
// so a table already there makes the whole installation fail.
void Install(PgConnection& db) {
    db.BeginTrans();
    try {
        for (const QString& statement : Ddl())
            db.Execute(statement);
        // QueryDef exists by now, as Ddl has created it. The query text goes in as a bound value,
        // so the :pName parameters inside it are stored as they are and not taken for parameters
        // of this INSERT.
        for (const QueryText& q : Queries())
            db.Execute(
                QStringLiteral("INSERT INTO QueryDef (Name, Sql, UpdateTable, Params) "
                               "VALUES (:pName, :pSql, NULLIF(:pTable, ''), :pParams)"),
                {Param::T(QStringLiteral("pName"), q.name), Param::T(QStringLiteral("pSql"), q.sql),
                 Param::T(QStringLiteral("pTable"), q.table),
                 Param::T(QStringLiteral("pParams"), q.params)});
        db.CommitTrans();
    } catch (...) {
        // Undoes this level only: when the caller already had a transaction open, BeginTrans made
        // a savepoint and the caller's earlier work stays. The original exception is then passed
        // on.
        db.Rollback();
        throw;
    }
}

// Derives from kTables and kIndexes what the catalog query should report for the table. The
// wording, the lower case and the order of the parts must follow kCatalog exactly, since
// ForeignParts compares plain strings. An unknown table gives an empty shape.
TableShape Shape(const QString& table) {
    TableShape shape;
    for (const Table& t : kTables) {
        if (table.compare(QLatin1String(t.name), Qt::CaseInsensitive) != 0)
            continue;
        static const QRegularExpression notNull(QStringLiteral(" NOT NULL\\b"));
        static const QRegularExpression byDefault(QStringLiteral(" DEFAULT (\\S+)"));
        // Pulls NOT NULL and the default out of the definition, then puts them back in the
        // catalog's order after the type. "Spread double precision NOT NULL DEFAULT -999" becomes
        // "spread double precision not null default -999", and "WeekResultsViewed smallint DEFAULT
        // 0" becomes "weekresultsviewed smallint default 0".
        for (const QString& c : QString::fromLatin1(t.columns).split(QLatin1Char(','))) {
            QString def = c.trimmed();
            const bool required = def.contains(notNull);
            const QString value = byDefault.match(def).captured(1);
            def.remove(notNull).remove(byDefault);
            QString column = def.simplified().toLower();
            if (required)
                column += QStringLiteral(" not null");
            if (!value.isEmpty())
                column += QStringLiteral(" default ") + value;
            shape.columns << column;
        }
        // What the _rowid_ part of Ddl looks like in the catalog: an identity column is implicitly
        // NOT NULL, and d is the catalog's letter for BY DEFAULT. Change this together with Ddl.
        shape.columns << QStringLiteral("_rowid_ bigint not null identity d");
        shape.constraints << QStringLiteral("unique (_rowid_)");
        if (t.keys)
            shape.constraints << QString::fromLatin1(t.keys).toLower();
        // The server backs each primary key and unique constraint with a unique index, so each
        // gives an index entry too: "primary key (playerid)" yields "unique btree (playerid)".
        for (const QString& k : std::as_const(shape.constraints))
            shape.indexes << QStringLiteral("unique btree ") + k.mid(k.indexOf(QLatin1Char('(')));
        for (const char* index : kIndexes) {
            const auto [on, form] = indexShape(QString::fromLatin1(index));
            if (on == table.toLower())
                shape.indexes << form;
        }
    }
    // Constraints and indexes have no order of their own and are sorted for the comparison.
    // Columns stay unsorted, because their positions are part of the format.
    shape.constraints.sort();
    shape.indexes.sort();
    return shape;
}

// Returns one readable phrase per difference, and an empty list when none is found. It reads
// QueryDef directly, and that query raises an error if the table is absent, so run it on a
// database that Matches has accepted.
QStringList ForeignParts(PgConnection& db) {
    QHash<QString, TableShape> found;
    QStringList differs;
    QSet<QString> pool;
    for (const QString& t : Tables())
        pool.insert(t.toLower());
    // The server writes a number default of a double column as a cast ('-999'::integer).
    static const QRegularExpression castNumber(
        QStringLiteral(" default '(-?[0-9.]+)'::(integer|numeric|bigint)"));
    // Rows arrive sorted by table, kind and column number, so each table's columns are collected
    // in their stored order.
    for (PgRows r = db.Query(QString::fromLatin1(kCatalog)); !r.Eof(); r.MoveNext()) {
        const QString relation = r.Text(0);
        if (!pool.contains(relation))
            continue;  // another table of the schema, or one spelled in another case
        const QString table = Spelling(relation);
        const QString kind = r.Text(1);
        // Lower-cased to compare with Shape. The messages below take names from r.Text(3) instead,
        // to show them as the server spells them.
        const QString text = r.Text(3).toLower();
        // Creates an empty shape on the table's first row; later rows add to the same one.
        TableShape& shape = found[relation];
        if (kind == QLatin1String("column"))
            shape.columns << QString(text).replace(castNumber, QStringLiteral(" default \\1"));
        else if (kind == QLatin1String("constraint"))
            shape.constraints << text;
        else if (kind == QLatin1String("index"))
            shape.indexes << text;
        else if (kind == QLatin1String("rule"))
            differs << QStringLiteral("the rule %1 on the table %2").arg(r.Text(3), table);
        else if (kind == QLatin1String("policy"))
            differs << QStringLiteral("the policy %1 on the table %2").arg(r.Text(3), table);
        else if (kind == QLatin1String("inherited"))
            differs << QStringLiteral("the table %1 inheriting from the table %2")
                           .arg(r.Text(3), table);
        else if (!text.isEmpty())
            differs << QStringLiteral("the table %1 (%2)").arg(table, text);
    }
    // The reverse direction: goes through the tables a pool must have, so that something absent is
    // noticed as well as something added.
    for (const QString& table : Tables()) {
        TableShape own = Shape(table);
        // A table the catalog did not report gets an empty shape here, so it shows up as differing
        // columns instead of being passed over.
        TableShape& is = found[table.toLower()];
        // Sorted again on this side, because the server ordered the rows by its database's
        // collation, which can differ from the order QStringList::sort gives.
        is.constraints.sort();
        is.indexes.sort();
        if (is.columns != own.columns)
            differs << QStringLiteral("the columns of the table %1").arg(table);
        if (is.constraints != own.constraints)
            differs << QStringLiteral("the constraints of the table %1").arg(table);
        if (is.indexes != own.indexes)
            differs << QStringLiteral("the indexes of the table %1").arg(table);
    }

    // Covers triggers on every table of the current schema, not only the pool's. Internal ones,
    // which the server makes itself to enforce constraints, are left out.
    PgRows triggers = db.Query(
        QStringLiteral("SELECT t.tgname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                       "WHERE NOT t.tgisinternal AND c.relnamespace = "
                       "(SELECT oid FROM pg_namespace WHERE nspname = current_schema())"));
    for (; !triggers.Eof(); triggers.MoveNext())
        differs << QStringLiteral("the trigger %1").arg(triggers.Text(0));

    QHash<QString, QueryText> own;
    for (const QueryText& q : Queries())
        own.insert(q.name.toLower(), q);
    // Names found in QueryDef, whether their text agrees or not, so that an altered query is
    // reported once and not also as missing.
    QSet<QString> seen;
    PgRows stored =
        db.Query(QStringLiteral("SELECT Name, Sql, COALESCE(UpdateTable, ''), COALESCE(Params, '') "
                                "FROM QueryDef ORDER BY Name"));
    for (; !stored.Eof(); stored.MoveNext()) {
        const QString name = stored.Text(0);
        const auto it = own.constFind(name.toLower());
        seen.insert(name.toLower());
        // An unknown name must be tested first, as the iterator may not be read at the end. Extra
        // queries and altered ones get the same message.
        if (it == own.constEnd() || it->sql != stored.Text(1) || it->table != stored.Text(2) ||
            it->params != stored.Text(3))
            differs << QStringLiteral("the stored query %1").arg(name);
    }
    // QHash has no fixed order, so the missing queries can be listed in a different order from one
    // run to the next.
    for (auto it = own.constBegin(); it != own.constEnd(); ++it)
        if (!seen.contains(it.key()))
            differs << QStringLiteral("the stored query %1 (missing)").arg(it->name);
    return differs;
}

// Tests only the marker and the presence of each table; columns, keys and queries are left to
// ForeignParts. why may be null, and it is written only when the result is false.
bool Matches(PgConnection& db, QString* why) {
    PgRows marker =
        db.Query(QStringLiteral("SELECT obj_description(to_regclass('querydef'), 'pg_class')"));
    // to_regclass gives Null, not an error, when there is no such table, and so does
    // obj_description for a table without a comment. IsNull has to come before Text, which raises
    // error 94 on a Null.
    if (marker.Eof() || marker.IsNull(0) || marker.Text(0) != kMarker) {
        if (why)
            *why = QStringLiteral("the database is not a pool database");
        return false;
    }
    PgRows tables =
        db.Query(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                "WHERE table_schema = current_schema()"));
    // information_schema.tables lists only what the current account has some right to, so a table
    // it may not touch counts as missing here.
    QStringList present;
    for (; !tables.Eof(); tables.MoveNext())
        present << tables.Text(0).toLower();
    for (const QString& t : Tables()) {
        if (!present.contains(t.toLower())) {
            if (why)
                *why = QStringLiteral("the table %1 is missing").arg(t);
            return false;
        }
    }
    return true;
}

// Converts the constant entries to QStrings, building a new list on each call; a read-only query
// gets a null table name.
std::vector<QueryText> Queries() {
    std::vector<QueryText> list;
    for (const Query& q : kQueries)
        list.push_back({QString::fromLatin1(q.name), QString::fromLatin1(q.params),
                        q.table ? QString::fromLatin1(q.table) : QString(),
                        QString::fromLatin1(q.sql)});
    return list;
}

// Copies every table but QueryDef, which Install has already filled with the server form of the
// queries. Rows keep their rowid as _rowid_, and each identity sequence is then moved past them:
// with a highest _rowid_ of 41 the next new row gets 42. For an empty table MAX is Null, which
// GREATEST passes over, so 0 + 1 makes the first identity 1.
void CopyFromFile(CDatabase& file, PgConnection& db) {
    for (const QString& table : Tables()) {
        if (table == QLatin1String("QueryDef"))
            continue;
        // All tables are checked before the first row is written, so a refusal for this reason
        // changes nothing.
        if (db.Query(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(table)).Bool(0))
            throw GavError(Err::DatabaseExists,
                           QStringLiteral("The server pool is not empty: the table %1 holds "
                                          "rows. A pool file is only moved into an empty one.")
                               .arg(table));
    }
    // One transaction spans all the tables, so a refused value in the last one also takes back the
    // rows of the first.
    db.BeginTrans();
    try {
        for (const QString& table : Tables()) {
            if (table == QLatin1String("QueryDef"))
                continue;
            const QStringList columns = Columns(table);
            // The file's rows with their identity; the names are the schema's own, never the
            // file's, so a crafted file cannot change the statements.
            QStringList selected{QStringLiteral("rowid")};
            // rowid takes position 0 of the recordset, which is why column i is read from position
            // i + 1 below.
            selected << columns;
            CRecordset rs =
                file.OpenRecordset(QStringLiteral("select %1 from %2 order by rowid")
                                       .arg(selected.join(QStringLiteral(", ")), table));
            for (; !rs.Eof(); rs.MoveNext()) {
                Params params{Param::I32(QStringLiteral("pRowId"), rs.Value(0).toLongLong())};
                QStringList values{QStringLiteral(":pRowId")};
                for (int i = 0; i < columns.size(); ++i) {
                    const QVariant v = rs.Value(i + 1);
                    const QString name = QStringLiteral("p%1").arg(i);
                    // A Null is written into the statement as NULL and gets no parameter, so the
                    // text varies with the columns that are Null. A PoolSetting row without a
                    // Value gives VALUES (:pRowId, :p0, NULL).
                    if (v.isNull()) {
                        values << QStringLiteral("NULL");
                        continue;
                    }
                    values << QLatin1Char(':') + name;
                    // The kind follows the value read from the file, not the declared column type;
                    // the server converts it to the column's type on insert.
                    switch (v.typeId()) {
                        // Two limits apply. Param::I32 stops what does not fit 32 bits before
                        // anything is sent; a value such as 40000 passes that, and the server
                        // refuses it if the column is smallint.
                        case QMetaType::LongLong:
                        case QMetaType::Int:
                            // Range-checked: a number too large for its column refuses the file.
                            params.push_back(Param::I32(name, v.toLongLong()));
                            break;
                        case QMetaType::Double:
                            params.push_back(Param::D(name, v.toDouble()));
                            break;
                        case QMetaType::QString:
                            params.push_back(Param::T(name, v.toString()));
                            break;
                        // A Blob, for one, ends up here; the exception undoes the whole copy.
                        default:
                            throw GavError(Err::TypeMismatch,
                                           QStringLiteral("The table %1 holds a value of a kind "
                                                          "a pool does not store.")
                                               .arg(table));
                    }
                }
                db.Execute(QStringLiteral("INSERT INTO %1 (_rowid_, %2) VALUES (%3)")
                               .arg(table, columns.join(QStringLiteral(", ")),
                                    values.join(QStringLiteral(", "))),
                           params);
            }
            // New rows get identities after the copied ones.
            db.Query(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '_rowid_'), "
                                    "GREATEST((SELECT MAX(_rowid_) FROM %1), 0) + 1, false)")
                         .arg(table.toLower()));
        }
        db.CommitTrans();
    } catch (...) {
        db.Rollback();
        throw;
    }
}

// The server folds unquoted names to lower case, so this gives back the schema's spelling:
// "playerid" becomes PlayerId. Tables and columns share one map, so a name used for both, such as
// RatingPoints, must be spelled the same in both places. An unknown name is returned unchanged.
QString Spelling(const QString& name) {
    static const QHash<QString, QString> spelled = [] {
        QHash<QString, QString> map;
        for (const Table& t : kTables) {
            map.insert(QString::fromLatin1(t.name).toLower(), QString::fromLatin1(t.name));
            for (const QString& c : columnNames(t.columns))
                map.insert(c.toLower(), c);
        }
        return map;
    }();
    return spelled.value(name, name);
}

}  // namespace PgSchema
