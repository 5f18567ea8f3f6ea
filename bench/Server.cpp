/*
 * Wraps a libpq connection for raw PostgreSQL measurements. Statements are prepared once and then
 * addressed by the number prepare returns; their values are encoded to suit the parameter types
 * the server reported. They run one at a time through run and read, or in a batch through
 * beginPipeline, send and endPipeline, in that order. Server errors are turned into exceptions,
 * and Recreate sets up a fresh database through a connection of its own.
 */
#include "Server.h"

#include <libpq-fe.h>

#include <QtEndian>
#include <cstring>
#include <stdexcept>
#include <string>

namespace Server {

namespace {

// PostgreSQL's fixed ids for its built-in types, as PQparamtype reports them. Bound sends numbers
// in binary for these four and as text for other types.
constexpr Oid kInt2 = 21, kInt4 = 23, kInt8 = 20, kFloat8 = 701;

// A database name as a quoted identifier (the benchmarks' own names, quoted all the same).
QByteArray identifier(const QString& name) {
    QByteArray quoted = name.toUtf8();
    // A quote inside the name is doubled, so a"b becomes "a""b".
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

// A libpq connection-string value, quoted.
QString quotedValue(QString v) {
    // Backslashes go first; otherwise those added in front of the quotes would be doubled too.
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    v.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

}  // namespace

// Names only the database; host, user and the rest come from libpq's defaults and environment
// variables.
QString ConnInfo(const QString& database) {
    return QStringLiteral("dbname=") + quotedValue(database);
}

// A statement's values as libpq takes them: whole numbers and doubles in binary, in the width of
// the parameter's type; text as UTF-8.
struct Raw::Bound {
    // Owns the bytes that values points into, so a Bound has to live until the libpq call that
    // uses it returns.
    std::vector<QByteArray> data;
    std::vector<const char*> values;
    std::vector<int> lengths, formats;

    Bound(const std::vector<unsigned int>& types, const std::vector<Value>& given) {
        if (types.size() != given.size())
            throw std::runtime_error("wrong number of values for a statement");
        data.resize(given.size());
        for (size_t i = 0; i < given.size(); ++i) {
            const Value& v = given[i];
            QByteArray& d = data[i];
            bool binary = true;
            if (const qint64* whole = std::get_if<qint64>(&v)) {
                switch (types[i]) {
                    case kInt2:
                        // Binary integers travel with the high byte first, so 300 is sent as 01
                        // 2C. The value has to fit the parameter's width, since the cast keeps
                        // only the low bits.
                        d.resize(2);
                        qToBigEndian(static_cast<qint16>(*whole), d.data());
                        break;
                    case kInt4:
                        d.resize(4);
                        qToBigEndian(static_cast<qint32>(*whole), d.data());
                        break;
                    case kInt8:
                        d.resize(8);
                        qToBigEndian(static_cast<qint64>(*whole), d.data());
                        break;
                    case kFloat8: {
                        // A whole number for a double parameter must become a double first, as the
                        // server would read the integer's bytes as a floating-point pattern.
                        const double real = static_cast<double>(*whole);
                        quint64 bits;
                        std::memcpy(&bits, &real, sizeof bits);
                        d.resize(8);
                        qToBigEndian(bits, d.data());
                        break;
                    }
                    default:
                        d = QByteArray::number(*whole);
                        binary = false;
                }
            } else if (const double* real = std::get_if<double>(&v)) {
                if (types[i] == kFloat8) {
                    quint64 bits;
                    std::memcpy(&bits, real, sizeof bits);
                    d.resize(8);
                    qToBigEndian(bits, d.data());
                } else {
                    // 17 significant digits are enough to get the same double back from its text.
                    d = QByteArray::number(*real, 'g', 17);
                    binary = false;
                }
            } else {
                d = std::get<QString>(v).toUtf8();
                binary = false;
            }
            formats.push_back(binary ? 1 : 0);
        }
        // Pointers are collected in a second pass, once the buffers have their final contents.
        // libpq ignores the lengths of text values and relies on the closing zero byte that
        // QByteArray keeps.
        for (const QByteArray& d : data) {
            values.push_back(d.constData());
            lengths.push_back(static_cast<int>(d.size()));
        }
    }
};

Raw::Raw(const QString& database) {
    m_conn = PQconnectdb(ConnInfo(database).toUtf8().constData());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // A failed connection still has an object that holds the message and must be freed here,
        // because the destructor does not run when the constructor throws.
        const std::string why = PQerrorMessage(m_conn);
        PQfinish(m_conn);
        throw std::runtime_error("connecting to the server: " + why);
    }
    // The server's notices ("database ... does not exist, skipping") are not the table's.
    PQsetNoticeProcessor(
        m_conn, [](void*, const char*) {}, nullptr);
}

Raw::~Raw() {
    PQfinish(m_conn);
}

// On failure the result is cleared before the throw, so callers clear it only after check returns.
// A null result counts as a fatal error in PQresultStatus and ends up here too.
void Raw::check(PGresult* r, const char* what) {
    const ExecStatusType s = PQresultStatus(r);
    if (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK)
        return;
    const std::string why = std::string(what) + ": " + PQerrorMessage(m_conn);
    PQclear(r);
    throw std::runtime_error(why);
}

void Raw::exec(const char* sql) {
    PGresult* r = PQexec(m_conn, sql);
    check(r, sql);
    PQclear(r);
}

QByteArray Raw::value(const char* sql) {
    PGresult* r = PQexec(m_conn, sql);
    check(r, sql);
    // The first column of the first row, copied before the result is freed. No row and a NULL both
    // come back as an empty array.
    const QByteArray v = PQntuples(r) > 0 ? QByteArray(PQgetvalue(r, 0, 0)) : QByteArray();
    PQclear(r);
    return v;
}

int Raw::prepare(const char* sql) {
    Prepared p;
    p.name = "raw" + QByteArray::number(m_prepared.size());
    // No types are given, so the server infers them from the SQL; the describe call below fetches
    // them for Bound.
    PGresult* r = PQprepare(m_conn, p.name.constData(), sql, 0, nullptr);
    check(r, sql);
    PQclear(r);
    r = PQdescribePrepared(m_conn, p.name.constData());
    check(r, sql);
    for (int i = 0; i < PQnparams(r); ++i)
        p.types.push_back(PQparamtype(r, i));
    PQclear(r);
    m_prepared.push_back(std::move(p));
    return static_cast<int>(m_prepared.size()) - 1;
}

// Waits for the answer, which libpq does not allow in pipeline mode; inside a pipeline use send.
void Raw::run(int statement, const std::vector<Value>& values) {
    const Prepared& p = m_prepared.at(static_cast<size_t>(statement));
    const Bound b(p.types, values);
    PGresult* r = PQexecPrepared(m_conn, p.name.constData(), static_cast<int>(b.values.size()),
                                 b.values.data(), b.lengths.data(), b.formats.data(), 0);
    check(r, p.name.constData());
    PQclear(r);
}

void Raw::beginPipeline() {
    if (PQenterPipelineMode(m_conn) != 1)
        throw std::runtime_error(std::string("pipeline: ") + PQerrorMessage(m_conn));
    m_pipelined = 0;
}

void Raw::send(int statement, const std::vector<Value>& values) {
    const Prepared& p = m_prepared.at(static_cast<size_t>(statement));
    const Bound b(p.types, values);
    if (PQsendQueryPrepared(m_conn, p.name.constData(), static_cast<int>(b.values.size()),
                            b.values.data(), b.lengths.data(), b.formats.data(), 0) != 1)
        throw std::runtime_error(std::string("pipeline: ") + PQerrorMessage(m_conn));
    // The count tells endPipeline how many answers to collect; none is read here.
    ++m_pipelined;
}

void Raw::endPipeline() {
    // The sync point ends the batch and flushes what is still buffered. After three sends, three
    // answers follow, each closed by a null result, and then the sync result.
    if (PQpipelineSync(m_conn) != 1)
        throw std::runtime_error(std::string("pipeline: ") + PQerrorMessage(m_conn));
    for (int i = 0; i < m_pipelined; ++i) {
        PGresult* r = PQgetResult(m_conn);
        if (!r)
            throw std::runtime_error(std::string("pipeline: ") + PQerrorMessage(m_conn));
        check(r, "pipeline");
        PQclear(r);
        // Without reading up to the null, the next PQgetResult would not move on to the following
        // statement.
        while (PGresult* rest = PQgetResult(m_conn))  // the end of this statement's answer
            PQclear(rest);
    }
    PGresult* sync = PQgetResult(m_conn);
    const bool synced = PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
    PQclear(sync);
    // Leaving pipeline mode works only when all results have been read, the sync result included.
    if (!synced || PQexitPipelineMode(m_conn) != 1)
        throw std::runtime_error(std::string("pipeline: ") + PQerrorMessage(m_conn));
    m_pipelined = 0;
}

qint64 Raw::read(int statement, const std::vector<Value>& values) {
    const Prepared& p = m_prepared.at(static_cast<size_t>(statement));
    const Bound b(p.types, values);
    PGresult* r = PQexecPrepared(m_conn, p.name.constData(), static_cast<int>(b.values.size()),
                                 b.values.data(), b.lengths.data(), b.formats.data(), 0);
    check(r, p.name.constData());
    qint64 checksum = 0;
    const int rows = PQntuples(r), columns = PQnfields(r);
    for (int row = 0; row < rows; ++row)
        for (int c = 0; c < columns; ++c)
            if (!PQgetisnull(r, row, c))
                checksum += PQgetlength(r, row, c) + *PQgetvalue(r, row, c);
    PQclear(r);
    return checksum;
}

void Recreate(const QString& database, const QString& templateDatabase) {
    // Connects to another database, as the server does not drop the one a session is using.
    Raw admin(QStringLiteral("postgres"));
    // FORCE ends other sessions on the old database, which would otherwise block the drop. Drop
    // and create are sent separately because neither may run inside a transaction block.
    admin.exec(("DROP DATABASE IF EXISTS " + identifier(database) + " WITH (FORCE)").constData());
    QByteArray create = "CREATE DATABASE " + identifier(database);
    // A file copy of the template: much faster than the default copy through the write-ahead
    // log for a database of a season's rows.
    if (!templateDatabase.isEmpty())
        create += " TEMPLATE " + identifier(templateDatabase) + " STRATEGY FILE_COPY";
    admin.exec(create.constData());
}

}  // namespace Server
