#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

// A pool file reached straight through sqlite3, as an outside hand (or another program) would:
// no guard and no checks. Values are bound to "?" in order (a bool as 1 or 0); rows come back as
// lists of values, integers as qlonglong, Null as an invalid QVariant.
class SqliteFile {
  public:
    enum class Mode { ReadWrite, ReadOnly };

    explicit SqliteFile(const QString& path, Mode mode = Mode::ReadWrite) {
        const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY
                                                 : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr) !=
            SQLITE_OK) {
            m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("no memory");
            sqlite3_close(m_db);
            m_db = nullptr;
            return;
        }
        m_owned = true;
    }
    // Statements on a connection somebody else owns and closes (the program's own, say).
    explicit SqliteFile(sqlite3* borrowed) : m_db(borrowed) {
        if (!m_db)
            m_error = QStringLiteral("no connection");
    }
    ~SqliteFile() {
        if (m_owned)
            sqlite3_close_v2(m_db);
    }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    bool IsOpen() const { return m_db != nullptr; }
    // Why the last open or statement failed.
    const QString& Error() const { return m_error; }
    // Rows changed by the last statement.
    int Changes() const { return m_changes; }

    // Runs every statement of sql (values bound to the first); false, with Error(), on a
    // failure. rows, when given, receives the first statement's rows.
    bool Exec(const QString& sql, const QVariantList& values = {},
              QList<QVariantList>* rows = nullptr) {
        if (!m_db)
            return false;
        const QByteArray utf8 = sql.toUtf8();
        const char* next = utf8.constData();
        bool first = true;
        while (next && *next) {
            sqlite3_stmt* st = nullptr;
            const char* tail = nullptr;
            if (sqlite3_prepare_v2(m_db, next, -1, &st, &tail) != SQLITE_OK)
                return failed(st);
            next = tail;
            if (!st)
                continue;  // only white space or a comment
            if (first)
                for (int i = 0; i < values.size(); ++i)
                    bind(st, i + 1, values[i]);
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                if (!first || !rows)
                    continue;
                QVariantList row;
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    row << value(st, c);
                *rows << row;
            }
            if (rc != SQLITE_DONE)
                return failed(st);
            m_changes = sqlite3_changes(m_db);
            sqlite3_finalize(st);
            first = false;
        }
        return true;
    }
    // The first column of the first row; invalid when there is none or the statement failed.
    QVariant Scalar(const QString& sql, const QVariantList& values = {}) {
        QList<QVariantList> rows;
        if (!Exec(sql, values, &rows) || rows.isEmpty() || rows.first().isEmpty())
            return {};
        return rows.first().first();
    }
    QList<QVariantList> Rows(const QString& sql, const QVariantList& values = {}) {
        QList<QVariantList> rows;
        Exec(sql, values, &rows);
        return rows;
    }

  private:
    bool failed(sqlite3_stmt* st) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(st);
        return false;
    }
    static void bind(sqlite3_stmt* st, int index, const QVariant& v) {
        // A null text or byte array is Null, as Qt SQL binds it.
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull()) ||
            (v.typeId() == QMetaType::QByteArray && v.toByteArray().isNull())) {
            sqlite3_bind_null(st, index);
            return;
        }
        switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                sqlite3_bind_int64(st, index, v.toLongLong());
                return;
            case QMetaType::Double:
            case QMetaType::Float:
                sqlite3_bind_double(st, index, v.toDouble());
                return;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                sqlite3_bind_blob(st, index, b.constData(), static_cast<int>(b.size()),
                                  SQLITE_TRANSIENT);
                return;
            }
            default: {
                const QByteArray t = v.toString().toUtf8();
                sqlite3_bind_text(st, index, t.constData(), static_cast<int>(t.size()),
                                  SQLITE_TRANSIENT);
                return;
            }
        }
    }
    static QVariant value(sqlite3_stmt* st, int c) {
        switch (sqlite3_column_type(st, c)) {
            case SQLITE_NULL:
                return {};
            case SQLITE_INTEGER:
                return QVariant(static_cast<qlonglong>(sqlite3_column_int64(st, c)));
            case SQLITE_FLOAT:
                return QVariant(sqlite3_column_double(st, c));
            case SQLITE_BLOB:
                return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)),
                                  sqlite3_column_bytes(st, c));
            default:
                return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                         sqlite3_column_bytes(st, c));
        }
    }

    sqlite3* m_db = nullptr;
    bool m_owned = false;
    QString m_error;
    int m_changes = 0;
};
