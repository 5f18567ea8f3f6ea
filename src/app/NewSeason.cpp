#include "NewSeason.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "GoOn.h"
#include "app/DBUtil.h"
#include "app/Login.h"
#include "base/GavError.h"
#include "base/Prompts.h"
#include "model/CWeek.h"
#include "model/Pool.h"
#include "store/CDatabase.h"
#include "store/PgConnection.h"
#include "store/PgSchema.h"
#include "store/RawDb.h"
#include "store/Schema.h"
#include "store/Season.h"

namespace NewSeason {

namespace {

constexpr qint16 kLastWeekId = 21;

// What a season leaves behind; the players, rules, rating points and settings stay. Children
// before the weeks and teams they name.
const char* const kSeasonTables[] = {
    "Sheet", "CorrectionSheet", "YearSheet", "YearWinner", "TeamStandings", "Game", "Week", "Team"};

// A digest of every row of every pool table of a pool file, in row order: two files with the
// same digest hold the same pool.
QByteArray FileDigest(sqlite3* db) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& table : Schema::Tables()) {
        const QByteArray sql =
            QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table).toUtf8();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            throw GavError(Err::Engine, QString::fromUtf8(sqlite3_errmsg(db)));
        hash.addData(sql);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const int n = sqlite3_column_count(st);
            for (int i = 0; i < n; ++i) {
                const char type = static_cast<char>('0' + sqlite3_column_type(st, i));
                hash.addData(QByteArrayView(&type, 1));
                const int bytes = sqlite3_column_bytes(st, i);
                const auto* data = static_cast<const char*>(sqlite3_column_blob(st, i));
                const qint32 length = bytes;
                hash.addData(QByteArrayView(reinterpret_cast<const char*>(&length), 4));
                if (data && bytes > 0)
                    hash.addData(QByteArrayView(data, bytes));
            }
        }
        const int code = rc;
        sqlite3_finalize(st);
        if (code != SQLITE_DONE)
            throw GavError(Err::Engine, QString::fromUtf8(sqlite3_errstr(code)));
    }
    return hash.result();
}

// The digest of a kept file, opened read-only; empty when it is not a sound pool file.
QByteArray KeptFileDigest(const QString& path) {
    RawDb kept(path, SQLITE_OPEN_READONLY);
    if (!kept.get() || Schema::Check(kept.get()) != Schema::Verdict::Pool)
        return {};
    try {
        return FileDigest(kept.get());
    } catch (const GavError&) {
        return {};
    }
}

// "GAV-1996.MDB", "GAV-1996-2.MDB"... for the pool file GAV.MDB.
QString KeptFileName(const QString& poolPath, const QString& year, int n) {
    const QFileInfo info(poolPath);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return n == 1 ? QStringLiteral("%1-%2%3").arg(base, year, suffix)
                  : QStringLiteral("%1-%2-%3%4").arg(base, year, QString::number(n), suffix);
}

// Keeps the pool file's season as a read-only copy beside it, or finds the copy an earlier run
// made of exactly this pool; returns its path (made: this call wrote it). Runs outside the
// rollover's transaction (the online backup reads one committed state while others may write;
// it cannot read from a connection that holds the write lock); the rollover then checks under
// its lock that the pool still holds what the copy holds.
QString KeepFile(CDatabase& db, const QString& year, bool* made) {
    *made = false;
    const QString poolPath = db.Path();
    const QDir folder = QFileInfo(poolPath).absoluteDir();
    const QByteArray now = FileDigest(db.Handle());
    for (int n = 1; n < 1000; ++n) {
        const QString path = folder.filePath(KeptFileName(poolPath, year, n));
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
            // Another season's copy (or something else) is never replaced.
            if (KeptFileDigest(path) == now)
                return path;
            continue;
        }
        QString why;
        if (!BackupDatabase(db.Handle(), path, &why))
            throw GavError(Err::FileAccess,
                           QStringLiteral("The finished season could not be kept in %1: %2.")
                               .arg(QDir::toNativeSeparators(path), why));
        // Read-only for everybody: nothing writes to a kept season.
        QFile::setPermissions(path,
                              QFile::permissions(path) & ~(QFile::WriteOwner | QFile::WriteUser |
                                                           QFile::WriteGroup | QFile::WriteOther));
        return path;
    }
    throw GavError(Err::FileAccess,
                   QStringLiteral("There is no free name for the finished season beside %1.")
                       .arg(QDir::toNativeSeparators(poolPath)));
}

// Copies the server pool, inside the open transaction, into a new schema of the same database
// named after the pool's schema and the season's year; returns its name.
QString KeepOnServer(PgConnection& pg, const QString& year) {
    const QString schema = pg.Query(QStringLiteral("SELECT current_schema()")).Text(0);
    const QString path = pg.Query(QStringLiteral("SELECT current_setting('search_path')")).Text(0);
    QString kept;
    for (int n = 1; n < 1000 && kept.isEmpty(); ++n) {
        const QString name = n == 1 ? QStringLiteral("%1_%2").arg(schema, year)
                                    : QStringLiteral("%1_%2_%3").arg(schema, year).arg(n);
        PgRows taken =
            pg.Query(QStringLiteral("SELECT COUNT(*) FROM pg_namespace WHERE nspname = :pName"),
                     {Param::T(QStringLiteral("pName"), name)});
        if (taken.Int32(0) == 0)
            kept = name;
    }
    if (kept.isEmpty())
        throw GavError(Err::DatabaseExists,
                       QStringLiteral("There is no free schema name for the finished season."));
    // The names go into the statements as the server quotes them.
    const QString keptId = pg.Query(QStringLiteral("SELECT quote_ident(:pName)"),
                                    {Param::T(QStringLiteral("pName"), kept)})
                               .Text(0);
    const QString poolId = pg.Query(QStringLiteral("SELECT quote_ident(:pName)"),
                                    {Param::T(QStringLiteral("pName"), schema)})
                               .Text(0);
    pg.Execute(QStringLiteral("CREATE SCHEMA %1").arg(keptId));
    pg.Query(QStringLiteral("SELECT set_config('search_path', :pPath, true)"),
             {Param::T(QStringLiteral("pPath"), keptId)});
    PgSchema::Install(pg);
    pg.Query(QStringLiteral("SELECT set_config('search_path', :pPath, true)"),
             {Param::T(QStringLiteral("pPath"), path)});
    for (const QString& table : PgSchema::Tables()) {
        if (table == QLatin1String("QueryDef"))
            continue;  // the kept schema has the program's own stored queries
        const QString columns =
            (PgSchema::Columns(table) << QStringLiteral("_rowid_")).join(QStringLiteral(", "));
        pg.Execute(QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM %4.%2")
                       .arg(keptId, table, columns, poolId));
    }
    return kept;
}

qint16 LastWeekStatus(CDatabase& db) {
    CRecordset rs = db.OpenRecordset(QStringLiteral("WeekStatusGet"), dbOpenSnapshot,
                                     {Param::I16(QStringLiteral("pWeekId"), kLastWeekId)});
    return rs.Eof() ? qint16(0) : rs.Int16(0);
}

// The rules' rating points text holds one cell a game row: a season of another shape keeps
// the points of the ratings both have, and a rating the old one lacked starts without points.
// A count of required ratings above the new rows comes down to them.
void FitRatingsToRows(CDatabase& db, int rows) {
    CRecordset rs = db.OpenRecordset(QStringLiteral("SELECT CRatings FROM Rules"), dbOpenSnapshot);
    if (rs.Eof())
        return;
    const QString old = rs.IsNull(0) ? QString() : rs.Text(0);
    if (old.size() == rows)
        return;
    const QString fitted = old.left(rows).leftJustified(rows, QChar(kEmptyMarker));
    db.Execute(QStringLiteral("UPDATE Rules SET CRatings = :pRatings"),
               {Param::T(QStringLiteral("pRatings"), fitted)});
    db.Execute(QStringLiteral("UPDATE Rules SET ConRatingRequired = :pRows WHERE "
                              "ConRatingRequired > :pLimit"),
               {Param::I16(QStringLiteral("pRows"), static_cast<qint16>(rows)),
                Param::I16(QStringLiteral("pLimit"), static_cast<qint16>(rows))});
}

// Reads the pool's lists again after the rollover, keeping the logged-in player.
void Reload(Pool& pool) {
    const qint32 playerId = pool.Player ? pool.Player->PlayerId() : 0;
    pool.PlayerList.RemoveAll();
    pool.WeekList.RemoveAll();
    pool.TeamList.RemoveAll();
    pool.YearWinnerList.RemoveAll();
    GoOn(pool, [&] { pool.Load(PassingOn(pool)); });
    if (playerId)
        pool.Player = pool.PlayerList.ItemById(playerId);
}

Outcome Refuse(const QString& why) {
    prompts().Message(why, Prompts::Buttons::Ok, Prompts::Icon::Exclamation);
    return {Result::Refused, why, {}};
}

}  // namespace

QString Question() {
    return QStringLiteral(
        "Start a new season?\n\nThe players, their passwords, the rules and the rating points "
        "are kept. This season's sheets, pots and standings are kept in a read-only copy of the "
        "pool, and the new season starts with week 1 open.");
}

QString UnfinishedQuestion() {
    return QStringLiteral(
        "Week 21, the season's last week, is not finished.\n\nStart the new season anyway?");
}

QString SeasonYear(CDatabase& db) {
    CRecordset rs = db.OpenRecordset(QStringLiteral("select min(GameDay) from Game"));
    if (rs.Eof() || rs.IsNull(0))
        return {};
    const QString day = rs.Text(0);
    static const QRegularExpression year(QStringLiteral("^\\d{4}"));
    const QRegularExpressionMatch m = year.match(day);
    return m.hasMatch() ? m.captured(0) : QString();
}

QStringList KeptSeasons(CDatabase& db) {
    return db.Setting(kKeptSeasonsSetting).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

std::optional<Season> ChooseSeason() {
    const Prompts::Answer answer = prompts().Message(kSeasonChoice, Prompts::Buttons::YesNoCancel,
                                                     Prompts::Icon::Question, Prompts::Answer::Yes);
    try {
        if (answer == Prompts::Answer::Yes)
            return ChooseBundledSeason();
        if (answer != Prompts::Answer::No)
            return std::nullopt;
        QString files[2];
        const QString titles[2] = {QStringLiteral("Teams File"), QStringLiteral("Games File")};
        const QString names[2] = {QStringLiteral("TEAMS.csv"), QStringLiteral("GAMES.csv")};
        for (int i = 0; i < 2; ++i) {
            Prompts::FileDialog dialog;
            dialog.title = titles[i];
            dialog.fileName = names[i];
            dialog.filter = QStringLiteral("Season Files (*.csv)");
            const std::optional<QString> chosen = prompts().ChooseFile(dialog);
            if (!chosen || chosen->isEmpty())
                return std::nullopt;
            files[i] = *chosen;
        }
        return ReadSeasonFiles(files[0], files[1]);
    } catch (const GavError& e) {
        ShowError(e);
        return std::nullopt;
    }
}

std::optional<Season> ChooseBundledSeason() {
    const Prompts::Answer answer = prompts().Message(kBundledChoice, Prompts::Buttons::YesNoCancel,
                                                     Prompts::Icon::Question, Prompts::Answer::Yes);
    if (answer == Prompts::Answer::Yes)
        return BundledSeason(QStringLiteral("current"));
    if (answer == Prompts::Answer::No)
        return BundledSeason();
    return std::nullopt;
}

Outcome Start(Pool& pool, const Season& season) {
    const QString managersOnly = QStringLiteral("Only a pool manager can start a new season.");
    if (!RequireManager(pool, managersOnly))
        return {Result::Refused, managersOnly, {}};
    CDatabase& db = pool.Database;
    const auto fail = [](const GavError& e) {
        ShowError(e);
        return Outcome{Result::Failed,
                       e.description().isEmpty() ? ErrorDescription(e.number()) : e.description(),
                       {}};
    };
    try {
        if (prompts().Message(Question(), Prompts::Buttons::YesNo, Prompts::Icon::Question,
                              Prompts::Answer::No) != Prompts::Answer::Yes)
            return {Result::Declined, {}, {}};
        const bool finished = LastWeekStatus(db) == WeekStatusCode::Finished;
        if (!finished && prompts().Message(UnfinishedQuestion(), Prompts::Buttons::YesNo,
                                           Prompts::Icon::Exclamation,
                                           Prompts::Answer::No) != Prompts::Answer::Yes)
            return {Result::Declined, {}, {}};
        const QString year = SeasonYear(db);
        if (year.isEmpty())
            return Refuse(QStringLiteral("The pool has no games: there is no season to keep."));

        prompts().WaitShow(QStringLiteral("Starting the new season..."));
        QString kept;
        try {
            QByteArray copied;
            bool made = false;  // this run made the kept file
            if (!db.IsServer()) {
                kept = KeepFile(db, year, &made);
                copied = KeptFileDigest(kept);
            }
            CTransaction t(db);
            // Under the pool's writer lock: what the copy holds is still the pool, and the
            // season's end has not been undone meanwhile by another copy of the program.
            if (finished && LastWeekStatus(db) != WeekStatusCode::Finished)
                throw GavError(Err::RowLocked,
                               QStringLiteral("Week 21 was changed meanwhile. Nothing was changed; "
                                              "try again."));
            if (db.IsServer()) {
                kept = KeepOnServer(*db.ServerConnection(), year);
            } else if (FileDigest(db.Handle()) != copied) {
                // Another copy of the program wrote meanwhile: this run's copy is not the
                // season that would be rolled over, and goes again.
                if (made)
                    QFile::remove(kept);
                throw GavError(Err::RowLocked,
                               QStringLiteral("The pool was changed while its season was being "
                                              "kept. Nothing was changed; try again."));
            }
            for (const char* table : kSeasonTables)
                db.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
            db.Execute(QStringLiteral("UPDATE Player SET WeekResultsViewed = 0"));
            ClearSeasonSettings(db);
            Schema::InstallSeason(db, season);
            FitRatingsToRows(db, season.shape.GameRows);
            QStringList list = KeptSeasons(db);
            list << (db.IsServer() ? kept : QFileInfo(kept).fileName());
            db.SetSetting(kKeptSeasonsSetting, list.join(QLatin1Char('\n')));
            t.Commit();
        } catch (...) {
            prompts().WaitClose();
            throw;
        }
        prompts().WaitClose();
        Reload(pool);
        prompts().Message(
            QStringLiteral("The new season has started with week 1. The finished season is "
                           "kept in %1.")
                .arg(db.IsServer() ? kept : QDir::toNativeSeparators(kept)),
            Prompts::Buttons::Ok, Prompts::Icon::Information);
        return {Result::Done, {}, kept};
    } catch (const GavError& e) {
        return fail(e);
    }
}

}  // namespace NewSeason
