/*
 * Reads past seasons from their kept copies and turns them into the rows and texts of a history
 * window. ReadHistory takes the kept names recorded in the current pool and reads each one as a
 * schema on the server or as a file beside the pool file. Both ways check the copy first, then
 * hand Fill a reader, so the same queries serve SQLite and PostgreSQL. A copy that fails its
 * checks or a query becomes a KeptSeason with Error set and no rows, and the others are still
 * listed. CHistoryForm needs Load before anything can be chosen; its rows and status then follow
 * m_chosen.
 */
#include "SeasonHistory.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVariant>
#include <functional>

#include "app/NewSeason.h"
#include "base/GavError.h"
#include "engine/YearTotals.h"
#include "model/CPlayer.h"
#include "store/CDatabase.h"
#include "store/PgConnection.h"
#include "store/PgSchema.h"
#include "store/RawDb.h"
#include "store/Schema.h"

namespace {

using Row = QVariantList;
// Runs one of the reads below on a kept copy: SQL with at most the parameter :pWeekId.
using Reader = std::function<std::vector<Row>(const QString& sql, qint16 weekId)>;

std::vector<Row> FileRows(sqlite3* db, const QString& sql, qint16 weekId) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        throw GavError(Err::Engine, QString::fromUtf8(sqlite3_errmsg(db)));
    // Gives 0 when the statement does not name the parameter, since SQLite numbers parameters from
    // 1; weekId is then ignored.
    const int index = sqlite3_bind_parameter_index(st, ":pWeekId");
    if (index > 0)
        sqlite3_bind_int(st, index, weekId);
    std::vector<Row> rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        Row row;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            row << CRecordset::ColumnValue(st, i);
        rows.push_back(row);
    }
    // Finalized before rc is examined, so the statement is released on the error path too; the
    // message is made from the saved rc.
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw GavError(Err::Engine, QString::fromUtf8(sqlite3_errstr(rc)));
    return rows;
}

// Both names are null when the LEFT JOIN found no player for the id. The row is kept, with an
// empty name.
QString NameOf(const QVariant& first, const QVariant& last) {
    if (first.isNull() && last.isNull())
        return {};
    CPlayer p;
    p.FirstName(first.toString());
    p.LastName(last.toString());
    return p.FullName();
}

// The season a kept copy holds, through read.
void Fill(KeptSeason& season, const Reader& read) {
    // min() over an empty table still gives one row holding NULL, which ends as an empty Year.
    // Otherwise the year is the first four characters of the earliest day: "1996-09-01" gives
    // "1996".
    const std::vector<Row> first = read(QStringLiteral("SELECT min(GameDay) FROM Game"), 0);
    season.Year = first.empty() ? QString() : first.front().value(0).toString().left(4);
    for (const Row& r : read(QStringLiteral("SELECT w.PlayerId, p.FirstName, p.LastName, "
                                            "w.Account FROM YearWinner w LEFT JOIN Player p ON "
                                            "p.PlayerId = w.PlayerId "
                                            "ORDER BY w.Account DESC, w.PlayerId"),
                             0))
        season.Winners.push_back(
            {r.value(0).toInt(), NameOf(r.value(1), r.value(2)), r.value(3).toDouble()});
    const std::vector<Row> last = read(QStringLiteral("SELECT max(WeekId) FROM YearSheet"), 0);
    season.LastWeekId =
        last.empty() || last.front().value(0).isNull() ? 0 : qint16(last.front().value(0).toInt());
    // Zero stands for a season without year sheets. The winners read above stay in place, and
    // Status() tells the two cases apart by this value.
    if (!season.LastWeekId)
        return;
    for (const Row& r :
         read(QStringLiteral("SELECT y.PlayerId, p.FirstName, p.LastName, y.Rank FROM YearSheet y "
                             "LEFT JOIN Player p ON p.PlayerId = y.PlayerId "
                             "WHERE y.WeekId = :pWeekId ORDER BY y.Rank, y.PlayerId"),
              season.LastWeekId)) {
        KeptRank rank{r.value(0).toInt(), NameOf(r.value(1), r.value(2)),
                      qint16(r.value(3).toInt()), false};
        // A null rank converts to 0 and kRankBelowMinimumWeeks is a marker, so neither may be
        // shown as a place; RankRows leaves the place blank for both.
        rank.Ranked = !r.value(3).isNull() && rank.Rank != kRankBelowMinimumWeeks;
        season.Ranks.push_back(rank);
    }
}

// A name the new-season step gives a kept file: "<pool name>-<year>[-n][.<suffix>]", a plain
// file name (the list comes from the shared pool file and is checked like any input).
bool IsKeptFileName(const QString& name) {
    // "GAV-1996-2.MDB" matches as name, year, number and suffix. "GAV.MDB" fails for want of a
    // year, and "../GAV-1996.MDB" because no part may contain a slash, which keeps the path inside
    // the pool's folder.
    static const QRegularExpression shape(
        QStringLiteral("^[^/\\\\]+-\\d{4}(-\\d+)?(\\.[^/\\\\.]*)?$"));
    return shape.match(name).hasMatch();
}

QString Money(double amount) {
    return QLatin1Char('$') + QString::number(amount, 'f', 2);
}

}  // namespace

KeptSeason ReadKeptFile(const QString& path) {
    KeptSeason season;
    season.Kept = QFileInfo(path).fileName();
    if (!QFileInfo(path).isFile()) {
        season.Error = QStringLiteral("%1 is not there.").arg(QDir::toNativeSeparators(path));
        return season;
    }
    RawDb kept(path, SQLITE_OPEN_READONLY);
    QString why;
    // The handle is tested first, so the schema checks never run on a null one.
    if (!kept.get() || Schema::Check(kept.get(), &why) != Schema::Verdict::Pool ||
        !Schema::ForeignQueries(kept.get()).isEmpty()) {
        season.Error = QStringLiteral("%1 is not a sound pool file%2.")
                           .arg(QDir::toNativeSeparators(path),
                                why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
        return season;
    }
    try {
        Fill(season,
             [&](const QString& sql, qint16 weekId) { return FileRows(kept.get(), sql, weekId); });
    } catch (const GavError& e) {
        // Built anew instead of only setting Error, because Fill may have stored the year or some
        // rows before a query failed.
        season = KeptSeason{season.Kept, {}, 0, {}, {}, e.description()};
    }
    return season;
}

KeptSeason ReadKeptSchema(const QString& conninfo, const QString& schema) {
    KeptSeason season;
    season.Kept = schema;
    try {
        PgConnection pg;
        pg.Open(conninfo);
        // SET TRANSACTION must be the transaction's first statement, outside any savepoint.
        pg.SetStatementRollback(false);
        pg.BeginTrans();
        pg.Execute(QStringLiteral("SET TRANSACTION READ ONLY"));
        // search_path is parsed as a list of identifiers, so the name has to be quoted first:
        // gav-1996 becomes "gav-1996" with its quotes.
        const QString id = pg.Query(QStringLiteral("SELECT quote_ident(:pName)"),
                                    {Param::T(QStringLiteral("pName"), schema)})
                               .Text(0);
        // The final true limits the setting to this transaction. The queries in Fill name their
        // tables without a schema, so this path decides which season they read.
        pg.Query(QStringLiteral("SELECT set_config('search_path', :pPath, true)"),
                 {Param::T(QStringLiteral("pPath"), id)});
        QString why;
        if (!PgSchema::Matches(pg, &why) || !PgSchema::ForeignParts(pg).isEmpty()) {
            season.Error =
                QStringLiteral("The schema %1 does not hold a sound pool%2.")
                    .arg(schema, why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
            pg.Rollback();
            return season;
        }
        Fill(season, [&](const QString& sql, qint16 weekId) {
            // The parameter is passed only to SQL that names it; Fill's other queries take none.
            const Params params = sql.contains(QLatin1String(":pWeekId"))
                                      ? Params{Param::I16(QStringLiteral("pWeekId"), weekId)}
                                      : Params{};
            std::vector<Row> rows;
            for (PgRows r = pg.Query(sql, params); !r.Eof(); r.MoveNext()) {
                Row row;
                for (int i = 0; i < r.FieldCount(); ++i)
                    row << r.Value(i);
                rows.push_back(row);
            }
            return rows;
        });
        // Nothing was written, so rolling back just ends the transaction and drops the search path
        // with it.
        pg.Rollback();
    } catch (const GavError& e) {
        season = KeptSeason{schema, {}, 0, {}, {}, e.description()};
    }
    return season;
}

std::vector<KeptSeason> ReadHistory(CDatabase& pool) {
    std::vector<KeptSeason> seasons;
    const QDir folder = QFileInfo(pool.Path()).absoluteDir();
    for (const QString& kept : NewSeason::KeptSeasons(pool)) {
        if (pool.IsServer()) {
            seasons.push_back(ReadKeptSchema(pool.Server(), kept));
        } else if (!IsKeptFileName(kept)) {
            KeptSeason bad;
            bad.Kept = kept;
            bad.Error = QStringLiteral("\"%1\" is not the name of a kept season.").arg(kept);
            seasons.push_back(bad);
        } else {
            seasons.push_back(ReadKeptFile(folder.filePath(kept)));
        }
    }
    return seasons;
}

CHistoryForm::CHistoryForm(CDatabase& pool) : m_pool(pool) {}

void CHistoryForm::Load() {
    m_seasons = ReadHistory(m_pool);
    // Selects the last season, replacing an earlier choice: three seasons give 2, none gives -1,
    // which the row and status methods test before indexing.
    m_chosen = static_cast<int>(m_seasons.size()) - 1;
}

// Entries keep the order of m_seasons, so an entry's position is the index Choose expects. A
// season that could not be read has no year and shows its kept name alone.
QStringList CHistoryForm::SeasonEntries() const {
    QStringList entries;
    for (const KeptSeason& s : m_seasons)
        entries << (s.Year.isEmpty() ? s.Kept : QStringLiteral("%1 (%2)").arg(s.Year, s.Kept));
    return entries;
}

// An index out of range, such as -1 for no selection, leaves the current choice as it is.
void CHistoryForm::Choose(int index) {
    if (index >= 0 && index < static_cast<int>(m_seasons.size()))
        m_chosen = index;
}

std::vector<QStringList> CHistoryForm::WinnerRows() const {
    std::vector<QStringList> rows;
    if (m_chosen < 0)
        return rows;
    for (const KeptWinner& w : m_seasons[static_cast<size_t>(m_chosen)].Winners)
        rows.push_back({w.Name, Money(w.Prize)});
    return rows;
}

std::vector<QStringList> CHistoryForm::RankRows() const {
    std::vector<QStringList> rows;
    if (m_chosen < 0)
        return rows;
    for (const KeptRank& r : m_seasons[static_cast<size_t>(m_chosen)].Ranks)
        rows.push_back({r.Ranked ? QString::number(r.Rank) : QString(), r.Name});
    return rows;
}

QString CHistoryForm::Status() const {
    if (m_chosen < 0)
        return QStringLiteral("No past season is kept yet.");
    const KeptSeason& s = m_seasons[static_cast<size_t>(m_chosen)];
    // Tested before LastWeekId, which is also 0 for a season that could not be read.
    if (!s.Error.isEmpty())
        return s.Error;
    if (!s.LastWeekId)
        return QStringLiteral("The %1 season has no yearly ranking.").arg(s.Year);
    return QStringLiteral("The %1 season: yearly winners and the ranking after week %2.")
        .arg(s.Year)
        .arg(s.LastWeekId);
}
