// Checking and salvaging pool files with the sqlite3 API directly: a damaged file cannot be
// trusted to go through the usual open path.
#include <sqlite3.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUtf8StringView>
#include <QUuid>
#include <limits>

#include "CDatabase.h"
#include "KeptFile.h"
#include "PageSalvage.h"
#include "RawDb.h"
#include "Schema.h"
#include "base/GavError.h"

namespace {

// Reads the pool header marks straight from the file: the SQLite magic and our application id.
bool hasPoolHeader(const QString& path, QString* why) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (why)
            *why = QStringLiteral("the file can't be read: %1").arg(f.errorString());
        return false;
    }
    const QByteArray header = f.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16))) {
        if (why)
            *why = QStringLiteral("the file is not a database");
        return false;
    }
    const auto byte = [&](int i) {
        return static_cast<quint32>(static_cast<unsigned char>(header[i]));
    };
    const quint32 appId = byte(68) << 24 | byte(69) << 16 | byte(70) << 8 | byte(71);
    if (appId != static_cast<quint32>(Schema::kApplicationId)) {
        if (why)
            *why = QStringLiteral("the file is a database, but not a pool database");
        return false;
    }
    return true;
}

// A row read next to a damaged page may itself be garbage: keep it only when its rowid follows
// the last one and every value has the type its column declares.
bool plausible(sqlite3_stmt* row, int columns, sqlite3_int64 last, sqlite3_int64 maxRowId) {
    const sqlite3_int64 rowid = sqlite3_column_int64(row, 0);
    if (sqlite3_column_type(row, 0) != SQLITE_INTEGER || rowid <= last || rowid > maxRowId)
        return false;
    for (int i = 1; i < columns; ++i) {
        const int type = sqlite3_column_type(row, i);
        if (type == SQLITE_NULL)
            continue;
        const QByteArray declared = QByteArray(sqlite3_column_decltype(row, i)).toUpper();
        if (declared.contains("INT") && type != SQLITE_INTEGER)
            return false;
        if (declared.contains("TEXT") && type != SQLITE_TEXT)
            return false;
        if (declared.contains("REAL") && type != SQLITE_FLOAT && type != SQLITE_INTEGER)
            return false;
        if (type == SQLITE_TEXT) {
            const unsigned char* text = sqlite3_column_text(row, i);
            const int n = sqlite3_column_bytes(row, i);
            if (!QUtf8StringView(reinterpret_cast<const char*>(text), n).isValidUtf8())
                return false;
        }
    }
    return true;
}

// Copies the rows of one table, stepping over pages that can't be read: after a failure the scan
// goes on from the next rowid that can be reached.
int copyTable(sqlite3* from, sqlite3* to, const QString& table, int* lost) {
    const QByteArray select =
        QStringLiteral("SELECT rowid, * FROM \"%1\" WHERE rowid > ? ORDER BY rowid")
            .arg(table)
            .toUtf8();
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(from, select.constData(), -1, &read, nullptr) != SQLITE_OK) {
        ++*lost;
        return 0;
    }
    const int columns = sqlite3_column_count(read);
    QStringList marks;
    for (int i = 0; i < columns; ++i)
        marks << QStringLiteral("?");
    const QByteArray insert =
        QStringLiteral("INSERT OR IGNORE INTO \"%1\" (rowid, %2) VALUES (%3)")
            .arg(
                table,
                [&] {
                    QStringList names;
                    for (int i = 1; i < columns; ++i)
                        names << QString::fromUtf8(sqlite3_column_name(read, i));
                    return names.join(QLatin1Char(','));
                }(),
                marks.join(QLatin1Char(',')))
            .toUtf8();
    sqlite3_stmt* write = nullptr;
    if (sqlite3_prepare_v2(to, insert.constData(), -1, &write, nullptr) != SQLITE_OK) {
        sqlite3_finalize(read);
        ++*lost;
        return 0;
    }
    // Rows the table's b-tree still leads to, up to the first page that can't be read; the
    // leaf-page salvage afterwards picks up the rows beyond it.
    sqlite3_int64 last = std::numeric_limits<sqlite3_int64>::min();
    int copied = 0;
    sqlite3_bind_int64(read, 1, last);
    int rc;
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
        if (!plausible(read, columns, last, std::numeric_limits<sqlite3_int64>::max())) {
            ++*lost;
            continue;
        }
        sqlite3_reset(write);
        for (int i = 0; i < columns; ++i)
            sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
        if (sqlite3_step(write) == SQLITE_DONE)
            ++copied;
        last = sqlite3_column_int64(read, 0);
    }
    if (rc != SQLITE_DONE)
        ++*lost;
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    return copied;
}

}  // namespace

bool CDatabase::IsPoolFile(const QString& path, QString* why) {
    if (!QFileInfo::exists(path)) {
        if (why)
            *why = QStringLiteral("the file does not exist");
        return false;
    }
    if (!hasPoolHeader(path, why))
        return false;
    RawDb db(path, SQLITE_OPEN_READONLY);
    if (!db.get()) {
        if (why)
            *why = db.error();
        return false;
    }
    QStringList present;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.get(), "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st,
                           nullptr) != SQLITE_OK) {
        if (why)
            *why = QString::fromUtf8(sqlite3_errmsg(db.get()));
        return false;
    }
    while (sqlite3_step(st) == SQLITE_ROW)
        present << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
                       .toLower();
    sqlite3_finalize(st);
    for (const QString& t : Schema::Tables()) {
        if (!present.contains(t.toLower())) {
            if (why)
                *why = QStringLiteral("the table %1 is missing").arg(t);
            return false;
        }
    }
    return true;
}

QString CDatabase::Repair(const QString& path) {
    QString why;
    if (!QFileInfo::exists(path))
        throw GavError(Err::FileNotFound, QStringLiteral("File not found: '%1'.").arg(path));
    if (!hasPoolHeader(path, &why))
        throw GavError(
            Err::NotPoolDatabase,
            QStringLiteral("Unrecognized database format '%1': %2. It was left as it is.")
                .arg(path, why));

    // A name of its own, so that two copies repairing at the same time never write into one
    // file; a copy that died while repairing leaves only its own behind.
    const QString fresh =
        path + QStringLiteral(".repairing-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    {
        CDatabase target;
        target.Create(fresh);
    }
    {
        RawDb from(path, SQLITE_OPEN_READWRITE);  // read-write so a hot journal is rolled back
        RawDb to(fresh, SQLITE_OPEN_READWRITE);
        if (!from.get() || !to.get()) {
            QFile::remove(fresh);
            throw GavError(Err::Damaged, QStringLiteral("The database can't be repaired: %1")
                                             .arg(from.get() ? to.error() : from.error()));
        }
        sqlite3_exec(to.get(), "BEGIN", nullptr, nullptr, nullptr);
        int lost = 0;
        for (const QString& table : Schema::Tables()) {
            if (table == QLatin1String("QueryDef"))
                continue;  // the fresh file has the current ones
            copyTable(from.get(), to.get(), table, &lost);
        }
        SalvageLeafPages(path, to.get());
        // Without its teams, weeks and rules the file is no pool any more: say so, so that a
        // backup can be restored, rather than swap in an empty pool.
        for (const char* table : {"Team", "Week", "Rules"}) {
            sqlite3_stmt* count = nullptr;
            const QByteArray sql = QByteArray("SELECT count(*) FROM ") + table;
            const bool empty =
                sqlite3_prepare_v2(to.get(), sql.constData(), -1, &count, nullptr) != SQLITE_OK ||
                sqlite3_step(count) != SQLITE_ROW || sqlite3_column_int64(count, 0) == 0;
            sqlite3_finalize(count);
            if (empty) {
                sqlite3_exec(to.get(), "ROLLBACK", nullptr, nullptr, nullptr);
                QFile::remove(fresh);
                throw GavError(
                    Err::Damaged,
                    QStringLiteral("The database can't be repaired: the table %1 is lost.")
                        .arg(QLatin1String(table)));
            }
        }
        if (sqlite3_exec(to.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            QString e = QString::fromUtf8(sqlite3_errmsg(to.get()));
            QFile::remove(fresh);
            throw GavError(Err::Damaged,
                           QStringLiteral("The database can't be repaired: %1").arg(e));
        }
    }
    // Keep the damaged file beside the repaired one, then swap the repaired file in atomically.
    // The repaired file keeps the pool file's mode and group, so the office keeps its access.
    KeptFile::TakeOwnership(fresh, path);
    const QString kept = KeptFile::KeepBeside(path, QStringLiteral("damaged"));
    if (kept.isEmpty()) {
        QFile::remove(fresh);
        throw GavError(
            Err::FileAccess,
            QStringLiteral("Couldn't keep a copy of the damaged file beside '%1'.").arg(path));
    }
    const QByteArray src = QFile::encodeName(path);
    if (::rename(QFile::encodeName(fresh).constData(), src.constData()) != 0) {
        QFile::remove(fresh);
        throw GavError(Err::FileAccess,
                       QStringLiteral("Couldn't replace '%1' with the repaired file.").arg(path));
    }
    return kept;
}
