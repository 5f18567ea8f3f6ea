/*
 * Runs SQL with named parameters on a PostgreSQL server through libpq and hands back counts, rows
 * or raw cells. A call reconnects if needed, finds or makes a prepared statement for its SQL and
 * parameter kinds, lays the values out in Bound and sends them; server errors go through raise()
 * and come out as GavError. m_depth counts the open transaction levels and, with
 * m_statementRollback, decides whether a statement runs under a savepoint of its own. The
 * statement cache holds names known to one server session only, so it is emptied when that session
 * ends. Text passes through ServerText on its way out and PoolText on its way in, and the two must
 * stay exact opposites.
 */
#include "PgConnection.h"

#include <libpq-fe.h>

#include <QtEndian>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>

#include "PgSchema.h"
#include "base/GavError.h"

namespace {

// Type identifiers of the server's built-in types (pg_type.oid), fixed since long ago.
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kTextOid = 25;
constexpr Oid kOidOid = 26;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kNumericOid = 1700;

// Columns of this name are kept out of the visible fields; the first one fills PgRows::m_rowIds
// instead.
constexpr const char* kRowIdColumn = "_rowid_";

// Frees a result on any way out of a scope, a throw included. Where a result is handed on,
// release() gives it up first, so it is freed once.
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The type declared to the server when a statement is prepared. It must agree with the bytes Bound
// writes for the same kind (2 for Int16 and Bool, 4 for Int32, 8 for Double), because the server
// reads a binary value by its declared type.
Oid typeOf(Param::Kind kind) {
    switch (kind) {
        case Param::Kind::Int16:
        case Param::Kind::Bool:  // Yes/No columns hold -1 and 0, as in the pool file
            return kInt2Oid;
        case Param::Kind::Int32:
            return kInt4Oid;
        case Param::Kind::Double:
            return kFloat8Oid;
        case Param::Kind::Text:
            return kTextOid;
    }
    return kTextOid;
}

// A null result counts as a failure too, since PQresultStatus gives PGRES_FATAL_ERROR for it; so
// does a command the server skipped in an aborted pipeline.
bool ok(const PGresult* r) {
    const ExecStatusType s = PQresultStatus(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_SINGLE_TUPLE;
}

// Takes the place of libpq's default, which prints the server's notices and warnings to stderr.
void ignoreNotice(void*, const char*) {}

// Int8 and oid are not sent as parameters but do come back in results: count(*), for one, is an
// int8.
bool isWholeType(Oid type) {
    return type == kInt2Oid || type == kInt4Oid || type == kInt8Oid || type == kOidOid;
}

// A numeric is read as a double as well, so digits beyond a double's precision are rounded.
bool isRealType(Oid type) {
    return type == kFloat4Oid || type == kFloat8Oid || type == kNumericOid;
}

// Everything but numbers, Booleans and bytes is read as text.
bool isTextType(Oid type) {
    return !isWholeType(type) && !isRealType(type) && type != kBoolOid && type != kByteaOid;
}

// A whole number or a Boolean cell (not Null) as the pool keeps it: true -1, false 0. data is
// the cell's text (PQgetvalue).
qlonglong wholeCell(const PGresult* r, int row, int col, Oid type, const char* data) {
    if (type == kBoolOid)
        return data[0] == 't' ? -1 : 0;
    // The server writes a whole number as its digits alone, after a minus sign when negative,
    // and libpq ends every value with a NUL: up to 18 digits (they cannot overflow) are summed
    // in place, anything else is read from its whole text.
    const bool negative = data[0] == '-';
    // Traced for "-42": the loop starts at the 4, sum becomes 4 and then 42, and the closing NUL
    // returns -42.
    qlonglong sum = 0;
    int digits = 0;
    for (const char* p = data + negative;; ++p, ++digits) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned('0');
        // The subtraction is unsigned, so a character below '0', the NUL included, wraps to a huge
        // number and one comparison catches every non-digit. A number of exactly 18 digits meets
        // its NUL here and is returned; a 19th digit leaves the loop.
        if (digit > 9 || digits == 18) {
            if (*p == '\0' && digits > 0)
                return negative ? -sum : sum;
            break;
        }
        sum = sum * 10 + digit;
    }
    // Reached by 19-digit values such as 9223372036854775807. The result counts only if from_chars
    // used the whole text without overflow.
    const int length = PQgetlength(r, row, col);
    qlonglong whole = 0;
    const auto [end, error] = std::from_chars(data, data + length, whole);
    if (error == std::errc() && end == data + length)
        return whole;
    // The last resort gives 0 for a text that is no whole number or does not fit.
    return QByteArray::fromRawData(data, length).toLongLong();
}

// QByteArray reads numbers in the C locale, so the point is the decimal sign whatever the user's
// settings. A text that is no number gives 0. fromRawData makes no copy of the bytes.
double realText(const char* data, int length) {
    return QByteArray::fromRawData(data, length).toDouble();
}

double realCell(const PGresult* r, int row, int col) {
    return realText(PQgetvalue(r, row, col), PQgetlength(r, row, col));
}

// The value of one field of a result row sent in text form; type is the column's (PQftype).
QVariant fieldValue(const PGresult* r, int row, int col, Oid type) {
    // Null has to be sorted out first: its text is empty and would otherwise turn into 0 or an
    // empty text.
    if (PQgetisnull(r, row, col))
        return QVariant();
    if (type == kBoolOid || isWholeType(type))
        return QVariant(wholeCell(r, row, col, type, PQgetvalue(r, row, col)));
    if (isRealType(type))
        return QVariant(realCell(r, row, col));
    const char* data = PQgetvalue(r, row, col);
    const int length = PQgetlength(r, row, col);
    // The hex form of a bytea begins with \x, which mid(2) drops: \x4869 becomes the two bytes 48
    // and 69.
    if (type == kByteaOid)
        return QVariant(QByteArray::fromHex(QByteArray::fromRawData(data, length).mid(2)));
    return QVariant(PgConnection::PoolText(data, length));
}

}  // namespace

namespace {

// PostgreSQL text cannot hold a zero character, so it travels as U+FFFF. Texts already stored
// depend on this value and on kEscape; with others they would read back differently.
constexpr char16_t kServerNul = 0xFFFF;  // U+0000 on the server
constexpr char16_t kEscape = 0xFFFE;     // the next character is itself

bool needsEscape(QChar c) {
    return c.unicode() == 0 || c.unicode() == kServerNul || c.unicode() == kEscape;
}

}  // namespace

// Example: A, U+0000, U+FFFF goes out as A, U+FFFF, U+FFFE, U+FFFF. The bare U+FFFF stands for the
// zero and the escaped one for itself, so PoolText can tell them apart.
QByteArray PgConnection::ServerText(const QString& text) {
    if (std::none_of(text.begin(), text.end(), needsEscape))
        return text.toUtf8();
    QString kept;
    kept.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c.unicode() == 0) {
            kept += QChar(kServerNul);
            continue;
        }
        if (c.unicode() == kServerNul || c.unicode() == kEscape)
            kept += QChar(kEscape);
        kept += c;
    }
    return kept.toUtf8();
}

QString PgConnection::PoolText(const char* data, int length) {
    QString text = QString::fromUtf8(data, length);
    // U+FFFF and U+FFFE both begin with the bytes EF BF in UTF-8: a text without a byte EF
    // (every ASCII text) holds neither.
    if (std::memchr(data, 0xEF, static_cast<size_t>(length)) == nullptr)
        return text;
    // A byte EF also begins other characters, such as the full-width forms (U+FF01 is EF BC 81),
    // so the decoded text is searched before it is rebuilt.
    if (!text.contains(QChar(kServerNul)) && !text.contains(QChar(kEscape)))
        return text;
    QString pool;
    pool.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // The pair is tested before the single U+FFFF; otherwise the second half of an escaped
        // U+FFFF would become a zero character. The length test keeps a U+FFFE at the very end
        // from looking past the text.
        if (c == kEscape && i + 1 < text.size() &&
            (text[i + 1].unicode() == kServerNul || text[i + 1].unicode() == kEscape)) {
            pool += text[++i];  // an escaped U+FFFF or U+FFFE
        } else if (c == kServerNul) {
            pool += QChar(0);
        } else {
            pool += text[i];  // a lone U+FFFE stored before it was escaped
        }
    }
    return pool;
}

// ---------------------------------------------------------------------------------------------
// PgCells

QVariant PgCells::Value(int row, int field) const {
    // field counts the visible fields, and m_columns leads from it to the result's column: after
    // "SELECT _rowid_, a, b" field 0 is column 1. The caller keeps row and field in range; they
    // are not checked here.
    const auto f = static_cast<size_t>(field);
    return fieldValue(m_result, row, m_columns[f], m_types[f]);
}

// Copies no text: for a cell that is neither Null nor whole, the LiveCell points into the PGresult
// and is good only as long as that result, which for QueryCells means until its callback returns.
void PgCells::Take(int row, int field, LiveCell* cell) const {
    const auto f = static_cast<size_t>(field);
    const int col = m_columns[f];
    // libpq gives a Null cell as an empty text, so only an empty one needs the Null test.
    const char* data = PQgetvalue(m_result, row, col);
    if (data[0] == '\0' && PQgetisnull(m_result, row, col)) {
        cell->type = LiveCell::Null;
        return;
    }
    // The kind was settled once per column in QueryCells, so no type has to be compared for each
    // cell.
    cell->type = m_kinds[f];
    if (cell->type == LiveCell::Integer) {
        cell->whole = wholeCell(m_result, row, col, m_types[f], data);
    } else {
        cell->text = data;
        cell->length = PQgetlength(m_result, row, col);
    }
}

// The conversion happens only when a caller asks for the number; Take leaves the server's text as
// it is. The cell must be one that Take filled with text, not a Null or an Integer.
double PgCells::Real(const LiveCell& cell) {
    return realText(cell.text, cell.length);
}

QString PgCells::Text(const LiveCell& cell) {
    return PgConnection::PoolText(cell.text, cell.length);
}

// ---------------------------------------------------------------------------------------------
// PgRows

void PgRows::MoveNext() {
    if (Eof())
        throw GavError(Err::NoCurrentRow);
    ++m_pos;
}

// fillColumns stores the names in lower case, so the search ignores case. When two columns share a
// name, the later one is found.
int PgRows::FieldIndex(const QString& name) const {
    return m_index.value(name.toLower(), -1);
}

int PgRows::indexOf(const QString& name) const {
    const int i = FieldIndex(name);
    if (i < 0)
        throw GavError(Err::ItemNotFound,
                       QStringLiteral("Item not found in this collection: field '%1'.").arg(name));
    return i;
}

// Gives -1 past the last row and also when the query had no _rowid_ column, in which case m_rowIds
// is empty.
qint64 PgRows::RowId() const {
    if (Eof() || m_rowIds.empty())
        return -1;
    return m_rowIds[static_cast<size_t>(m_pos)];
}

// The cells lie row after row in one vector: with 3 columns, field 1 of row 2 is at 2 * 3 + 1 = 7.
// The field is checked before the row, so a wrong field gives ItemNotFound even on an empty
// result. The reference holds only while the rows are left unchanged.
const QVariant& PgRows::current(int pos) const {
    if (pos < 0 || pos >= FieldCount())
        throw GavError(Err::ItemNotFound);
    if (Eof())
        throw GavError(Err::NoCurrentRow);
    return m_cells[static_cast<size_t>(m_pos) * m_columns.size() + static_cast<size_t>(pos)];
}

QVariant PgRows::Value(int pos) const {
    return current(pos);
}

// Int16, Int32 and Bool all read through here, so they share the conversion rules of
// CRecordset::WholeNumber.
qint64 PgRows::whole(int pos) const {
    return CRecordset::WholeNumber(current(pos));
}

// Range is tested in 64 bits before the cast: 40000 throws Overflow instead of turning into
// -25536.
qint16 PgRows::Int16(int pos) const {
    const qint64 n = whole(pos);
    if (n < std::numeric_limits<qint16>::min() || n > std::numeric_limits<qint16>::max())
        throw GavError(Err::Overflow);
    return static_cast<qint16>(n);
}

qint32 PgRows::Int32(int pos) const {
    const qint64 n = whole(pos);
    if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        throw GavError(Err::Overflow);
    return static_cast<qint32>(n);
}

double PgRows::Double(int pos) const {
    const QVariant& v = current(pos);
    if (v.isNull())
        throw GavError(Err::InvalidNull);
    bool converted = false;
    const double d = v.toDouble(&converted);
    if (!converted)
        throw GavError(Err::TypeMismatch);
    return d;
}

// Anything but 0 is true, so the pool's -1 and a plain 1 read alike.
bool PgRows::Bool(int pos) const {
    return whole(pos) != 0;
}

// Without the test a Null would come out as an empty text and could not be told from a stored one.
QString PgRows::Text(int pos) const {
    const QVariant& v = current(pos);
    if (v.isNull())
        throw GavError(Err::InvalidNull);
    return v.toString();
}

// ---------------------------------------------------------------------------------------------
// PgConnection

// One call's parameter values, in $n order, in the form libpq sends: whole numbers and doubles
// in binary (network byte order), text as UTF-8.
struct PgConnection::Bound {
    // One slot of 8 bytes per placeholder, wide enough for the largest binary value. values[]
    // points into it, so it gets its full size first and must not grow afterwards.
    std::vector<quint64> words;  // whole numbers and doubles, in network byte order
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;

    // params come in the caller's order and st.order gives the place of each: for "a = :y AND b =
    // :x" called with x, y the names are y, x and order is 1, 0, so x goes to $2. st must be the
    // statement prepare() returned for these params. A copied Bound would still point into the
    // original's vectors, so use it where it was built, until the send call returns.
    Bound(const Statement& st, const Params& params) {
        const size_t n = st.types.size();
        words.resize(n);
        values.resize(n);
        lengths.resize(n);
        formats.resize(n, 1);
        texts.reserve(params.size());  // values[] points into them
        for (size_t k = 0; k < params.size(); ++k) {
            const Param& p = params[k];
            const size_t i = static_cast<size_t>(st.order[k]);
            char* word = reinterpret_cast<char*>(&words[i]);
            values[i] = word;
            switch (p.kind) {
                case Param::Kind::Int16:
                case Param::Kind::Bool:
                    // The value takes the first bytes of its slot and lengths tells libpq how
                    // many: an Int16 of 5 is sent as 00 05.
                    qToBigEndian(static_cast<qint16>(p.value), word);
                    lengths[i] = 2;
                    break;
                case Param::Kind::Int32:
                    qToBigEndian(static_cast<qint32>(p.value), word);
                    lengths[i] = 4;
                    break;
                case Param::Kind::Double: {
                    quint64 bits;
                    // The double's bit pattern is moved as it is, not converted to a whole number:
                    // 1.0 becomes 3F F0 and six zero bytes.
                    std::memcpy(&bits, &p.real, sizeof bits);
                    qToBigEndian(bits, word);
                    lengths[i] = 8;
                    break;
                }
                case Param::Kind::Text:
                    // A Null text is stored as an empty one, as on the file engine.
                    texts.push_back(PgConnection::ServerText(p.text));
                    // libpq takes a null pointer as SQL Null. constData() of an empty QByteArray
                    // still points at a NUL, so an empty text arrives as an empty text.
                    values[i] = texts.back().constData();
                    lengths[i] = static_cast<int>(texts.back().size());
                    // 0 marks the text format; the other parameters keep the 1 (binary) they were
                    // given at the start.
                    formats[i] = 0;
                    break;
            }
        }
    }
    int count() const { return static_cast<int>(values.size()); }
};

// Names must agree in the same order, because st.order was worked out for that order, and kinds
// must agree because the server fixed the types at prepare time. Values play no part, so one
// statement serves many calls, while the same SQL with an Int32 in place of an Int16 gets a second
// one.
bool PgConnection::Statement::matches(const Params& params) const {
    if (params.size() != callNames.size())
        return false;
    for (size_t k = 0; k < params.size(); ++k)
        if (params[k].kind != callKinds[k] || params[k].name != callNames[k])
            return false;
    return true;
}

PgConnection::PgConnection() = default;

// An exception that left a destructor would end the program. A transaction still open is rolled
// back by Close.
PgConnection::~PgConnection() {
    try {
        Close();
    } catch (...) {
    }
}

// Single states are tested before their class where both occur: 23502 (a Null in a NOT NULL
// column) belongs to class 23 and would otherwise be reported as DuplicateRow. An empty state, as
// for libpq's own errors, gives Err::Engine.
int PgConnection::MapSqlState(const QByteArray& s) {
    if (s.size() != 5)
        return Err::Engine;
    const QByteArray cls = s.left(2);
    if (s == "23502")
        return Err::InvalidNull;
    if (cls == "23")  // unique, check and foreign-key violations
        return Err::DuplicateRow;
    if (s == "55P03" || s == "40P01" || s == "40001")  // lock timeout, deadlock, serialization
        return Err::RowLocked;
    if (s == "42P01" || s == "42883")  // no such table, no such function
        return Err::UnknownQuery;
    if (s == "22003")
        return Err::Overflow;
    if (s == "22P02" || s == "42804")
        return Err::TypeMismatch;
    if (cls == "53")  // disk full, out of memory, too many connections
        return Err::DiskFull;
    if (s == "25006")
        return Err::ReadOnly;
    if (cls == "28")
        return Err::BadAccount;
    // raise() treats this number as the end of the session even while PQstatus still says OK, as
    // it may just after a server shutdown notice (57P01).
    if (cls == "08" || s == "57P01" || s == "57P02" || s == "57P03")
        return Err::ConnectionLost;
    return Err::Engine;
}

// Any earlier connection is closed first, and on each failure m_conn is left null. The timeout is
// kept in a member because a later reconnect has to set it again.
void PgConnection::Open(const QString& conninfo, int busyTimeoutMs) {
    Close();
    m_lockTimeoutMs = busyTimeoutMs;
    const QByteArray info = conninfo.toUtf8();
    char* parseError = nullptr;
    // Parsing makes no connection; it finds a password in either form of the string, key=value or
    // URI. On failure libpq returns null and usually a message of its own, which has to be freed;
    // with no memory left there may be none.
    PQconninfoOption* options = PQconninfoParse(info.constData(), &parseError);
    if (!options) {
        const QString why = parseError ? QString::fromUtf8(parseError).trimmed() : QString();
        PQfreemem(parseError);
        throw GavError(Err::InvalidCall,
                       QStringLiteral("The server connection string is not valid: %1").arg(why));
    }
    bool hasPassword = false;
    // The array ends at an entry whose keyword is null. A password that is present but empty is
    // let through.
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val)
            hasPassword = true;
    PQconninfoFree(options);
    if (hasPassword)
        throw GavError(Err::InvalidCall,
                       QStringLiteral("The server connection string must not hold a password. "
                                      "Put it in the PostgreSQL password file (~/.pgpass, or "
                                      "the file PGPASSFILE names) instead."));

    // The connection string comes first so that these settings always hold.
    const char* keys[] = {"dbname", "client_encoding", "application_name", nullptr};
    // UTF8 has to hold here: parameters are sent with toUtf8 and results are read with fromUtf8.
    const char* values[] = {info.constData(), "UTF8", "GAV 96", nullptr};
    // The final 1 makes libpq read dbname as a full connection string instead of a database's
    // name.
    m_conn = PQconnectdbParams(keys, values, 1);
    // Null means libpq had no memory for the object. A refused or failed connection still gives an
    // object, which must be freed with PQfinish.
    if (!m_conn)
        throw GavError(Err::DiskFull);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // The text belongs to the connection, so it is copied before PQfinish frees it.
        const QString message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        PQfinish(m_conn);
        m_conn = nullptr;
        // No SQLSTATE is at hand for a failed connection, so account trouble is told from the
        // wording of the message; anything else is reported as ConnectionLost.
        const bool account = message.contains(QLatin1String("password")) ||
                             message.contains(QLatin1String("authentication failed")) ||
                             (message.contains(QLatin1String("role \"")) &&
                              message.contains(QLatin1String("does not exist")));
        if (account)
            throw GavError(Err::BadAccount,
                           QStringLiteral("Couldn't log in to the pool server: %1").arg(message));
        throw GavError(Err::ConnectionLost,
                       QStringLiteral("Couldn't connect to the pool server: %1").arg(message));
    }
    PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
    try {
        setUpSession();
    } catch (...) {
        // Without this a failed set-up would leave an open connection that lacks its lock timeout
        // and commit setting. The bare throw passes on the original error.
        Close();
        throw;
    }
}

// SET values live in the server session, so this runs after Open and again after a reconnect.
void PgConnection::setUpSession() {
    // The unit is milliseconds. 0 switches the limit off, so a negative timeout, raised to 0 here,
    // waits for a lock without end. When the limit passes, the server reports 55P03, which becomes
    // RowLocked.
    exec(QByteArray("SET lock_timeout = " + QByteArray::number(qMax(0, m_lockTimeoutMs)))
             .constData());
    // A commit returns only once the server has written it to its log, whatever the server's
    // own default: with asynchronous commit a saved sheet or a lock reported done would be lost
    // when the server stops hard right after.
    exec("SET synchronous_commit = on");
}

// May be called again or before any Open; it then does nothing. Uncommitted changes are discarded.
void PgConnection::Close() {
    if (!m_conn)
        return;
    if (m_depth > 0 && PQstatus(m_conn) == CONNECTION_OK)
        PQclear(PQexec(m_conn, "ROLLBACK"));
    m_depth = 0;
    PQfinish(m_conn);
    m_conn = nullptr;
    // The translations in m_translated may stay, since they depend on the SQL text alone and not
    // on a session.
    m_statements.clear();
}

// PQstatus tells what libpq last learned and asks nothing of the server, so a connection that has
// just been cut can still count as open until it is used.
bool PgConnection::IsOpen() const {
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

int PgConnection::ServerPid() const {
    return m_conn ? PQbackendPID(m_conn) : 0;
}

// Called before a statement is looked up, because a reconnect empties the cache and a Statement
// reference taken earlier would dangle.
void PgConnection::ensureConnected() {
    if (!m_conn)
        throw GavError(Err::Engine, QStringLiteral("The pool server connection is not open."));
    if (PQstatus(m_conn) == CONNECTION_OK)
        return;
    // Lost earlier and reported then; outside a transaction, connect again.
    PQreset(m_conn);
    // Cleared before the new status is known: PQreset has ended the old session whether or not a
    // new one came up.
    m_statements.clear();
    if (PQstatus(m_conn) != CONNECTION_OK)
        throw GavError(Err::ConnectionLost,
                       QStringLiteral("Couldn't connect to the pool server again: %1")
                           .arg(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()));
    setUpSession();
}

// Does not return. The depth goes to 0 because the server drops the transaction along with the
// session, so a Rollback by the caller afterwards does nothing. CommitTrans has already set the
// depth to 0 when its COMMIT fails, so duringCommit has to tell that case.
void PgConnection::lost(const QString& message, bool duringCommit) {
    const bool inTransaction = m_depth > 0;
    m_depth = 0;
    m_statements.clear();
    QString text;
    if (duringCommit)
        text = QStringLiteral(
                   "The connection to the pool server was lost while the changes were "
                   "being committed (%1); whether they were stored is not known.")
                   .arg(message);
    else if (inTransaction)
        text = QStringLiteral(
                   "The connection to the pool server was lost (%1); the changes not "
                   "yet committed were rolled back and nothing of them was stored.")
                   .arg(message);
    else
        text = QStringLiteral("The connection to the pool server was lost (%1).").arg(message);
    throw GavError(Err::ConnectionLost, text);
}

// Takes over the result and frees it while throwing; it does not return. result may be null, and
// then the connection's own message is used. The fields point into the result, so they are copied
// into Qt types first.
void PgConnection::raise(PGresult* result, bool duringCommit) {
    Result owned(result);
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QByteArray sqlState(state ? state : "");
    const QString message = QString::fromUtf8(primary ? primary : PQerrorMessage(m_conn)).trimmed();
    const int number = MapSqlState(sqlState);
    // An error of libpq's own (no SQLSTATE) can be the first sign that the server has gone: a
    // statement written to a connection the server has closed fails before libpq has noticed
    // the end of the connection. Reading from it makes libpq notice.
    if (sqlState.isEmpty() && PQstatus(m_conn) == CONNECTION_OK)
        PQconsumeInput(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK || number == Err::ConnectionLost)
        lost(message, duringCommit);
    // The server's wording about timeouts and deadlocks is replaced by the program's own text for
    // a locked row.
    if (number == Err::RowLocked)
        throw GavError(number, ErrorDescription(Err::RowLocked));
    // MapSqlState has no number of its own for 25P02, so it is thrown as Err::Engine with this
    // explanation.
    if (sqlState == "25P02")
        throw GavError(number, QStringLiteral("The transaction was stopped by an earlier error "
                                              "and must be rolled back: %1")
                                   .arg(message));
    throw GavError(number, message);
}

// Only a failed result is taken over (and freed by raise); a good one still belongs to the caller.
void PgConnection::check(PGresult* result, bool duringCommit) {
    if (!ok(result))
        raise(result, duringCommit);
}

void PgConnection::exec(const char* sql) {
    PGresult* r = PQexec(m_conn, sql);
    check(r);
    PQclear(r);
}

// Names (:pName) become $1, $2, ...; quoted text, quoted names, comments and :: casts are left
// as they are.
const PgConnection::Translated& PgConnection::translate(const QString& sql) {
    // The cache is keyed by the exact SQL text. The reference returned points into it, so use it
    // before another text is translated.
    auto it = m_translated.constFind(sql);
    if (it != m_translated.constEnd())
        return it.value();
    Translated t;
    // Scanning bytes is enough: the characters looked for are all ASCII, and no byte of a longer
    // UTF-8 sequence has an ASCII value.
    const QByteArray in = sql.toUtf8();
    const int n = static_cast<int>(in.size());
    auto isNameChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    };
    for (int i = 0; i < n;) {
        const char c = in[i];
        // A doubled quote needs no case of its own: 'it''s' is copied as 'it' followed by 's',
        // which gives the same text. An unclosed quote runs to the end and is left for the server
        // to report.
        if (c == '\'' || c == '"') {
            const int end = in.indexOf(c, i + 1);
            const int stop = end < 0 ? n : end + 1;
            t.sql += in.mid(i, stop - i);
            i = stop;
        } else if (c == '-' && i + 1 < n && in[i + 1] == '-') {
            // The line end itself is not part of the copy; the next turn of the loop adds it as an
            // ordinary character.
            const int end = in.indexOf('\n', i);
            const int stop = end < 0 ? n : end;
            t.sql += in.mid(i, stop - i);
            i = stop;
        } else if (c == '/' && i + 1 < n && in[i + 1] == '*') {
            const int end = in.indexOf("*/", i + 2);
            const int stop = end < 0 ? n : end + 2;
            t.sql += in.mid(i, stop - i);
            i = stop;
        } else if (c == ':' && i + 1 < n && in[i + 1] == ':') {
            // Both colons are taken in one step. Otherwise the second one in x::int would start a
            // parameter named int.
            t.sql += "::";
            i += 2;
        } else if (c == ':' && i + 1 < n && isNameChar(in[i + 1]) &&
                   !(in[i + 1] >= '0' && in[i + 1] <= '9')) {
            // Since a name may not start with a digit, a slice such as a[1:2] does not get here
            // and stays as written.
            int j = i + 1;
            while (j < n && isNameChar(in[j]))
                ++j;
            const QString name = QString::fromUtf8(in.mid(i + 1, j - i - 1));
            // A name used again keeps its number: ":x, :y, :x" becomes "$1, $2, $1" with the names
            // x, y. Case counts, so :x and :X are two parameters.
            int number = static_cast<int>(t.names.indexOf(name));
            if (number < 0) {
                t.names << name;
                number = static_cast<int>(t.names.size()) - 1;
            }
            t.sql += '$' + QByteArray::number(number + 1);
            i = j;
        } else {
            t.sql += c;
            ++i;
        }
    }
    return m_translated.insert(sql, t).value();
}

// The statement is kept per SQL text and, under it, per set of names and kinds. The reference
// points into m_statements: a later prepare() of something new, or a lost connection, can
// invalidate it.
const PgConnection::Statement& PgConnection::prepare(const QString& sql, const Params& params) {
    auto known = m_statements.constFind(sql);
    if (known != m_statements.constEnd())
        for (const Statement& s : known.value())
            if (s.matches(params))
                return s;
    const Translated& t = translate(sql);

    Statement st;
    for (const Param& p : params) {
        st.callNames.push_back(p.name);
        st.callKinds.push_back(p.kind);
    }
    // types follows the $n order, while callNames, callKinds and order follow the caller's.
    st.types.assign(static_cast<size_t>(t.names.size()), 0);
    std::vector<bool> given(static_cast<size_t>(t.names.size()), false);
    for (const Param& p : params) {
        const int i = static_cast<int>(t.names.indexOf(p.name));
        // A parameter the SQL does not mention is refused rather than ignored, and below a
        // placeholder without a value is refused too; both happen before anything is sent.
        if (i < 0)
            throw GavError(
                Err::ItemNotFound,
                QStringLiteral("Item not found in this collection: parameter '%1'.").arg(p.name));
        st.order.push_back(i);
        st.types[static_cast<size_t>(i)] = typeOf(p.kind);
        given[static_cast<size_t>(i)] = true;
    }
    for (size_t i = 0; i < given.size(); ++i)
        if (!given[i])
            throw GavError(Err::Engine, QStringLiteral("Too few parameters: '%1' has no value.")
                                            .arg(t.names[static_cast<qsizetype>(i)]));
    // The counter goes up even when the prepare then fails, so a name is not used twice in a
    // session.
    st.name = "gav" + QByteArray::number(++m_nextStatement);

    // Inside a transaction a failed prepare (an unknown table, say) would stop the whole
    // transaction; under a savepoint only the prepare is undone.
    const int count = static_cast<int>(st.types.size());
    if (m_depth > 0 && m_statementRollback) {
        PQclear(underSavepoint([&] {
            PQsendPrepare(m_conn, st.name.constData(), t.sql.constData(), count, st.types.data());
        }));
    } else {
        PGresult* r =
            PQprepare(m_conn, st.name.constData(), t.sql.constData(), count, st.types.data());
        if (!ok(r))
            raise(r, false);
        PQclear(r);
    }
    // Stored only after the server has accepted the statement, so a failed prepare leaves no entry
    // behind. Prepared statements belong to the session and outlive a rollback, which is why
    // Rollback leaves this cache alone.
    std::vector<Statement>& variants = m_statements[sql];
    variants.push_back(std::move(st));
    return variants.back();
}

// send must queue exactly one command, because three results are expected below: savepoint,
// command, release. The caller owns the result returned. If the command fails, its effects are
// undone and the error is thrown with the transaction still usable.
PGresult* PgConnection::underSavepoint(const std::function<void()>& send) {
    // SAVEPOINT, the command and RELEASE go to the server in one pipeline: one round trip.
    if (PQenterPipelineMode(m_conn) != 1)
        raise(nullptr, false);
    PQsendQueryParams(m_conn, "SAVEPOINT gav_stmt", 0, nullptr, nullptr, nullptr, nullptr, 0);
    send();
    PQsendQueryParams(m_conn, "RELEASE SAVEPOINT gav_stmt", 0, nullptr, nullptr, nullptr, nullptr,
                      0);
    // Marks the end of the unit: after an error the server skips the remaining commands up to this
    // point, so a failed command means that RELEASE was not run.
    PQpipelineSync(m_conn);
    Result got[3];
    for (Result& g : got) {
        g.reset(PQgetResult(m_conn));
        if (!g)
            break;
        while (PGresult* rest = PQgetResult(m_conn))  // up to the end of this command's results
            PQclear(rest);
    }
    if (PQstatus(m_conn) == CONNECTION_OK) {
        // The sync has a result of its own, which must be read before libpq agrees to leave
        // pipeline mode.
        Result sync(PQgetResult(m_conn));
        PQexitPipelineMode(m_conn);
    }
    // Fails here when the transaction had already been stopped; there is then no savepoint to go
    // back to.
    if (!got[0] || !ok(got[0].get()))
        raise(got[0].release(), false);
    if (!got[1] || !ok(got[1].get())) {
        // PQexec is not allowed in pipeline mode, so the clean-up has to wait until after the exit
        // above. ROLLBACK TO keeps the savepoint itself, hence the RELEASE. The error is held in
        // got[1], so these commands cannot overwrite it.
        if (PQstatus(m_conn) == CONNECTION_OK) {
            PQclear(PQexec(m_conn, "ROLLBACK TO SAVEPOINT gav_stmt"));
            PQclear(PQexec(m_conn, "RELEASE SAVEPOINT gav_stmt"));
        }
        raise(got[1].release(), false);
    }
    if (!got[2] || !ok(got[2].get()))
        raise(got[2].release(), false);
    return got[1].release();
}

// The common path of Execute, Query and QueryCells; the caller owns the result. affected may be
// null when the count is not wanted.
PGresult* PgConnection::run(const QString& sql, const Params& params, int* affected) {
    ensureConnected();
    RequireFit(params);
    const Statement& st = prepare(sql, params);
    const Bound b(st, params);
    Result result;
    if (m_depth > 0 && m_statementRollback) {
        result.reset(underSavepoint([&] {
            PQsendQueryPrepared(m_conn, st.name.constData(), b.count(), b.values.data(),
                                b.lengths.data(), b.formats.data(), 0);
        }));
    } else {
        // The last 0 asks for results in text form, which fieldValue and PgCells rely on. The
        // pipeline branch needs no check of its own, because underSavepoint throws on failure.
        result.reset(PQexecPrepared(m_conn, st.name.constData(), b.count(), b.values.data(),
                                    b.lengths.data(), b.formats.data(), 0));
        if (!ok(result.get()))
            raise(result.release(), false);
    }
    if (affected) {
        // The count is an empty text for commands that have none, such as CREATE TABLE, and then
        // becomes 0.
        const char* tuples = PQcmdTuples(result.get());
        *affected = tuples && *tuples ? atoi(tuples) : 0;
    }
    return result.release();
}

int PgConnection::Execute(const QString& sql, const Params& params) {
    int affected = 0;
    PQclear(run(sql, params, &affected));
    return affected;
}

// Runs one SQL text for many parameter sets with few round trips and returns one count per set, in
// the order given. Either all of them take effect or the call throws. All sets are checked before
// the first is sent.
std::vector<int> PgConnection::ExecuteMany(const QString& sql, const std::vector<Params>& rows) {
    ensureConnected();
    for (const Params& params : rows)
        RequireFit(params);
    std::vector<int> counts;
    if (rows.empty())
        return counts;
    counts.reserve(rows.size());
    // Every statement is prepared before the pipeline starts: preparing is a call of its own.
    for (const Params& params : rows)
        prepare(sql, params);

    // The batch is one unit: a transaction of its own outside one, under a savepoint inside.
    const bool own = m_depth == 0;
    // Inside a transaction without m_statementRollback the batch has neither opening nor closing
    // command. A failed statement then stops the whole transaction, and the caller has to roll it
    // back.
    const bool guarded = m_depth > 0 && m_statementRollback;
    const char* opening = own ? "BEGIN" : guarded ? "SAVEPOINT gav_batch" : nullptr;
    const char* closing = own ? "COMMIT" : guarded ? "RELEASE SAVEPOINT gav_batch" : nullptr;
    // Pipeline mode accepts only the extended protocol, so even a plain command goes through
    // PQsendQueryParams.
    const auto sendPlain = [this](const char* text) {
        return PQsendQueryParams(m_conn, text, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    };

    if (PQenterPipelineMode(m_conn) != 1)
        raise(nullptr, false);
    Result failed;              // the first failure of the batch
    bool commitFailed = false;  // it was the closing COMMIT
    bool sendFailed = false;
    bool opened = false;      // the opening command was run
    bool commitSent = false;  // the closing COMMIT went to the server
    const size_t total = rows.size();
    for (size_t next = 0; next < total && !failed && !sendFailed;) {
        // If kBatchChunk were 100, 250 rows would go out as 0 to 99, 100 to 199 and 200 to 249,
        // with the opening in the first pipeline and the closing in the last.
        const size_t end = std::min(total, next + static_cast<size_t>(kBatchChunk));
        const bool first = next == 0;
        const bool last = end == total;
        // What this pipeline holds, in order: -1 the opening, -2 the closing, else a run.
        std::vector<qint64> sent;
        sent.reserve(end - next + 2);
        if (first && opening) {
            if (!sendPlain(opening))
                sendFailed = true;
            else
                sent.push_back(-1);
        }
        for (size_t i = next; i < end && !sendFailed; ++i) {
            // Found in the cache, thanks to the loop above. A new PQprepare would fail here, since
            // it cannot run in pipeline mode.
            const Statement& st = prepare(sql, rows[i]);
            const Bound b(st, rows[i]);  // libpq copies the values into its buffer
            if (PQsendQueryPrepared(m_conn, st.name.constData(), b.count(), b.values.data(),
                                    b.lengths.data(), b.formats.data(), 0) != 1)
                sendFailed = true;
            else
                sent.push_back(static_cast<qint64>(i));
        }
        if (last && closing && !sendFailed) {
            if (!sendPlain(closing)) {
                sendFailed = true;
            } else {
                sent.push_back(-2);
                // Set for COMMIT only: a RELEASE stores nothing for good, so losing the connection
                // after it leaves no doubt.
                commitSent = own;
            }
        }
        // A sync does not commit the batch, because the explicit BEGIN or the caller's transaction
        // stays open from one pipeline to the next.
        if (PQpipelineSync(m_conn) != 1) {
            sendFailed = true;
            break;
        }
        // The pipeline's results are read in full before the next one is sent, so neither side
        // waits on the other with full buffers.
        bool cut = false;
        // Results come back in the order of sending, so sent tells which command each one answers.
        for (const qint64 what : sent) {
            Result r(PQgetResult(m_conn));
            if (!r) {  // the connection ended
                cut = true;
                break;
            }
            while (PGresult* rest = PQgetResult(m_conn))  // up to the end of this query's results
                PQclear(rest);
            if (ok(r.get())) {
                if (what == -1) {
                    opened = true;
                } else if (what >= 0) {
                    const char* tuples = PQcmdTuples(r.get());
                    counts.push_back(tuples && *tuples ? atoi(tuples) : 0);
                }
            } else if (!failed && PQresultStatus(r.get()) != PGRES_PIPELINE_ABORTED) {
                // Only the first real error is kept; the skipped commands after it report
                // PGRES_PIPELINE_ABORTED and say nothing of the cause. A COMMIT can fail by
                // itself, for example on a deferred constraint.
                commitFailed = what == -2 && own;
                failed = std::move(r);
            }
        }
        if (cut || PQstatus(m_conn) != CONNECTION_OK)
            break;
        // Left unread, the sync's result would be taken for the first answer of the next pipeline.
        Result sync(PQgetResult(m_conn));
        next = end;
    }
    if (PQstatus(m_conn) == CONNECTION_OK)
        PQexitPipelineMode(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // A batch of its own cut off before its COMMIT was sent stored nothing; after it, whether
        // it was stored is not known.
        raise(failed.release(), commitSent);
    }
    if (failed || sendFailed) {
        // Undo what the batch did; the transaction (if any) goes on as before the call.
        if (own) {
            // Fits even when BEGIN was not run or COMMIT has already ended the transaction: the
            // server then only gives a warning.
            PQclear(PQexec(m_conn, "ROLLBACK"));
        } else if (guarded && opened) {
            // Only when the savepoint was really set; going back to one that does not exist is an
            // error and would stop the caller's transaction.
            PQclear(PQexec(m_conn, "ROLLBACK TO SAVEPOINT gav_batch"));
            PQclear(PQexec(m_conn, "RELEASE SAVEPOINT gav_batch"));
        }
        raise(failed.release(), commitFailed);
    }
    return counts;
}

// Works out which result columns are hidden and, unless append is set, starts rows afresh with the
// visible names. With append the names from the first call stay, so the result must have the same
// columns.
PgConnection::Layout PgConnection::fillColumns(PgRows& rows, PGresult* r, bool append) {
    const int fields = PQnfields(r);
    // Every _rowid_ column is hidden ("SELECT _rowid_, *" names it twice); the first gives the
    // row's identity.
    Layout layout;
    layout.hidden.assign(static_cast<size_t>(fields), false);
    layout.types.resize(static_cast<size_t>(fields));
    if (!append)
        rows = PgRows();
    for (int i = 0; i < fields; ++i) {
        layout.types[static_cast<size_t>(i)] = PQftype(r, i);
        const char* name = PQfname(r, i);
        if (qstrcmp(name, kRowIdColumn) == 0) {
            layout.hidden[static_cast<size_t>(i)] = true;
            if (layout.rowIdCol < 0)
                layout.rowIdCol = i;
            rows.m_hasRowIds = true;
        } else if (!append) {
            const QString spelled = PgSchema::Spelling(QString::fromUtf8(name));
            // The position counts visible columns only: for _rowid_, a, b the names a and b get 0
            // and 1, matching the order in which fillRow adds cells.
            rows.m_index.insert(spelled.toLower(), static_cast<int>(rows.m_columns.size()));
            rows.m_columns << spelled;
        }
    }
    return layout;
}

// Adds exactly one cell per visible column, in column order; PgRows::current computes its index
// from that.
void PgConnection::fillRow(PgRows& rows, PGresult* r, int row, const Layout& layout) {
    const int fields = static_cast<int>(layout.types.size());
    for (int i = 0; i < fields; ++i) {
        if (i == layout.rowIdCol)
            rows.m_rowIds.push_back(QByteArray(PQgetvalue(r, row, i)).toLongLong());
        else if (!layout.hidden[static_cast<size_t>(i)])
            rows.m_cells.push_back(fieldValue(r, row, i, layout.types[static_cast<size_t>(i)]));
    }
    ++rows.m_rowCount;
}

void PgConnection::fill(PgRows& rows, PGresult* r, bool append) {
    const Layout layout = fillColumns(rows, r, append);
    const int n = PQntuples(r);
    rows.m_cells.reserve(rows.m_cells.size() + static_cast<size_t>(n) * rows.m_columns.size());
    for (int row = 0; row < n; ++row)
        fillRow(rows, r, row, layout);
}

// Every value is copied out before the result is freed, so the rows returned do not depend on the
// connection.
PgRows PgConnection::Query(const QString& sql, const Params& params) {
    Result r(run(sql, params, nullptr));
    PgRows rows;
    fill(rows, r.get(), false);
    return rows;
}

// Spares the copying that Query does: the cells are read straight from the result, which is freed
// on return. take must therefore not keep the PgCells or any text pointer from it.
void PgConnection::QueryCells(const QString& sql, const Params& params,
                              const std::function<void(const PgCells&)>& take) {
    Result r(run(sql, params, nullptr));
    // Serves only to collect the column names and the row-id flag; no cells are put into it.
    PgRows rows;
    const Layout layout = fillColumns(rows, r.get(), false);
    PgCells cells;
    cells.m_result = r.get();
    cells.m_names = rows.m_columns;
    cells.m_hasRowIds = rows.m_hasRowIds;
    cells.m_rows = PQntuples(r.get());
    for (size_t i = 0; i < layout.types.size(); ++i) {
        if (layout.hidden[i])
            continue;
        cells.m_columns.push_back(static_cast<int>(i));
        const Oid type = layout.types[i];
        cells.m_types.push_back(type);
        // Booleans count as Integer, since wholeCell turns them into -1 and 0. What is left over
        // is bytea: Take gives its hex text for a Blob, while Value gives the decoded bytes.
        cells.m_kinds.push_back(type == kBoolOid || isWholeType(type) ? LiveCell::Integer
                                : isRealType(type)                    ? LiveCell::Real
                                : isTextType(type)                    ? LiveCell::Text
                                                                      : LiveCell::Blob);
    }
    take(cells);
}

// Hands the rows to sink one by one without holding the whole result. The connection is busy until
// the last row is read, so sink must not run statements on it, and it must copy what it wants to
// keep because the same PgRows is reused. An error can still come after some rows were delivered.
void PgConnection::ForEachRow(const QString& sql, const Params& params, const PgRowSink& sink) {
    ensureConnected();
    RequireFit(params);
    const Statement& st = prepare(sql, params);
    const Bound b(st, params);
    const bool guarded = m_depth > 0 && m_statementRollback;
    if (guarded)
        exec("SAVEPOINT gav_stmt");
    if (!PQsendQueryPrepared(m_conn, st.name.constData(), b.count(), b.values.data(),
                             b.lengths.data(), b.formats.data(), 0))
        raise(nullptr, false);
    // Works only between the send and the first PQgetResult; without it libpq would gather the
    // whole result first.
    PQsetSingleRowMode(m_conn);
    Result failed;
    bool sinkFailed = false;
    std::exception_ptr sinkError;
    PgRows rows;
    bool first = true;
    // After the last row comes an empty PGRES_TUPLES_OK result and then null, so sink is not
    // called at all for a query without rows.
    while (PGresult* raw = PQgetResult(m_conn)) {
        Result r(raw);
        if (failed || sinkFailed)
            continue;  // read to the end, so the connection is ready for the next statement
        const ExecStatusType s = PQresultStatus(raw);
        if (s == PGRES_SINGLE_TUPLE) {
            fill(rows, raw, !first);
            if (first) {
                first = false;
            } else {
                // Only the row just read is kept.
                const size_t width = rows.m_columns.size();
                // With 3 columns the second row makes 6 cells, and the first 3 are dropped, so
                // memory stays at one row however long the result is.
                rows.m_cells.erase(rows.m_cells.begin(), rows.m_cells.end() - width);
                // m_rowIds stays empty when the query has no _rowid_ column, hence the test.
                if (rows.m_rowIds.size() > 1)
                    rows.m_rowIds.erase(rows.m_rowIds.begin(), rows.m_rowIds.end() - 1);
                rows.m_rowCount = 1;
            }
            rows.m_pos = 0;
            try {
                sink(rows);
            } catch (...) {
                // The exception is held back until the remaining rows have been read; leaving at
                // once would leave results pending on the connection.
                sinkError = std::current_exception();
                sinkFailed = true;
            }
        } else if (s != PGRES_TUPLES_OK) {
            // A statement that returns no rows, such as an UPDATE without RETURNING, lands here
            // too, so sql must be one that gives rows.
            failed = std::move(r);
        }
    }
    if (failed) {
        if (guarded && PQstatus(m_conn) == CONNECTION_OK) {
            PQclear(PQexec(m_conn, "ROLLBACK TO SAVEPOINT gav_stmt"));
            PQclear(PQexec(m_conn, "RELEASE SAVEPOINT gav_stmt"));
        }
        raise(failed.release(), false);
    }
    if (PQstatus(m_conn) != CONNECTION_OK)
        raise(nullptr, false);
    // Done even when sink threw: the statement itself succeeded, so its savepoint is released
    // before the exception goes on.
    if (guarded)
        exec("RELEASE SAVEPOINT gav_stmt");
    if (sinkError)
        std::rethrow_exception(sinkError);
}

// Levels nest: the first call sends BEGIN, the second sets gav_sp1, the third gav_sp2. The depth
// goes up only after the server has agreed.
void PgConnection::BeginTrans() {
    ensureConnected();
    if (m_depth == 0)
        exec("BEGIN");
    else
        exec(QByteArray("SAVEPOINT gav_sp" + QByteArray::number(m_depth)).constData());
    ++m_depth;
}

void PgConnection::CommitTrans() {
    if (m_depth == 0)
        throw GavError(Err::Engine, QStringLiteral("Commit without a transaction."));
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK)
        lost(QStringLiteral("no connection"), false);
    // libpq keeps this state itself, so the test costs no round trip.
    const bool failedBefore = PQtransactionStatus(m_conn) == PQTRANS_INERROR;
    if (m_depth > 1) {
        if (failedBefore)  // the caller's Rollback undoes this level
            throw GavError(Err::Engine, QStringLiteral("The transaction was stopped by an "
                                                       "earlier error and must be rolled back."));
        // The savepoint bears the depth at which it was set: at depth 2 this releases gav_sp1. The
        // changes become lasting only with the outermost COMMIT.
        exec(QByteArray("RELEASE SAVEPOINT gav_sp" + QByteArray::number(m_depth - 1)).constData());
        --m_depth;
        return;
    }
    if (failedBefore) {
        // The depth is 0 afterwards, so a Rollback the caller makes on seeing the error does
        // nothing more.
        PQclear(PQexec(m_conn, "ROLLBACK"));
        m_depth = 0;
        throw GavError(Err::Engine, QStringLiteral("The transaction was rolled back after an "
                                                   "earlier error; nothing of it was stored."));
    }
    Result r(PQexec(m_conn, "COMMIT"));
    m_depth = 0;  // a failed COMMIT ends the transaction too
    if (!ok(r.get()))
        raise(r.release(), true);
    // A successful status is not enough: for a transaction that has failed, the server answers
    // COMMIT without an error but with the tag ROLLBACK.
    if (qstrcmp(PQcmdStatus(r.get()), "COMMIT") != 0)
        throw GavError(Err::Engine, QStringLiteral("The server rolled the transaction back; "
                                                   "nothing of it was stored."));
}

// Does nothing without a transaction, so it may follow a failed CommitTrans or a lost connection.
void PgConnection::Rollback() {
    if (m_depth == 0)
        return;
    // Lowered first, which also gives the savepoint's number: from depth 2 it becomes 1 and
    // gav_sp1 is undone.
    --m_depth;
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        m_depth = 0;  // the server ends the transaction of a lost connection
        return;
    }
    if (m_depth == 0) {
        PQclear(PQexec(m_conn, "ROLLBACK"));
    } else {
        const QByteArray sp = "gav_sp" + QByteArray::number(m_depth);
        // Going back to a savepoint is allowed in a stopped transaction and makes it usable again,
        // so the outer levels can carry on. The RELEASE then removes the savepoint, which ROLLBACK
        // TO leaves in place.
        exec(QByteArray("ROLLBACK TO SAVEPOINT " + sp).constData());
        exec(QByteArray("RELEASE SAVEPOINT " + sp).constData());
    }
}
