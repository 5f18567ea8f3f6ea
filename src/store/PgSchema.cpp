#include "PgSchema.h"

#include <QHash>

#include "PgConnection.h"
#include "base/GavError.h"

namespace {

struct Table {
    const char* name;
    // Columns in stored order (positions are part of the format), then the table's keys.
    const char* columns;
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

const char* const kIndexes[] = {
    "CREATE INDEX SheetPlayer ON Sheet (PlayerId)",
    "CREATE INDEX YearSheetPlayer ON YearSheet (PlayerId, WeekId)",
    "CREATE INDEX YearWinnerPlayer ON YearWinner (PlayerId)",
};

QStringList columnNames(const char* columns) {
    QStringList names;
    for (const QString& c : QString::fromLatin1(columns).split(QLatin1Char(',')))
        names << c.trimmed().section(QLatin1Char(' '), 0, 0);
    return names;
}

}  // namespace

namespace PgSchema {

QStringList Tables() {
    QStringList names;
    for (const Table& t : kTables)
        names << QString::fromLatin1(t.name);
    return names;
}

QStringList Columns(const QString& table) {
    for (const Table& t : kTables)
        if (table.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return columnNames(t.columns);
    return {};
}

QStringList Ddl() {
    QStringList statements;
    for (const Table& t : kTables) {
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
    statements << QStringLiteral("COMMENT ON TABLE QueryDef IS '%1'").arg(kMarker);
    return statements;
}

void Install(PgConnection& db) {
    db.BeginTrans();
    try {
        for (const QString& statement : Ddl())
            db.Execute(statement);
        db.CommitTrans();
    } catch (...) {
        db.Rollback();
        throw;
    }
}

bool Matches(PgConnection& db, QString* why) {
    PgRows marker =
        db.Query(QStringLiteral("SELECT obj_description(to_regclass('querydef'), 'pg_class')"));
    if (marker.Eof() || marker.IsNull(0) || marker.Text(0) != kMarker) {
        if (why)
            *why = QStringLiteral("the database is not a pool database");
        return false;
    }
    PgRows tables =
        db.Query(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                "WHERE table_schema = current_schema()"));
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
