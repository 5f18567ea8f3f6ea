#pragma once

#include <QByteArray>
#include <QString>
#include <variant>
#include <vector>

struct pg_conn;
struct pg_result;

// The benchmarks' side of a pool on a PostgreSQL server: the server is the one libpq's
// environment names (PGHOST, PGPORT, PGUSER; bench/run sets them for its throw-away cluster),
// and the benchmarks create and drop their own databases on it (gavbench_*).
namespace Server {

// A connection string for a database of that server (host, port and account from libpq's
// environment; no password: libpq's password file or environment gives one when needed).
QString ConnInfo(const QString& database);

// Raw libpq, for the baselines: statements prepared once with the parameter types the server
// infers, values sent bound (whole numbers and doubles in binary), results read in text.
class Raw {
  public:
    using Value = std::variant<qint64, double, QString>;

    explicit Raw(const QString& database);
    ~Raw();
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;
    pg_conn* handle() const { return m_conn; }

    // Runs a statement without parameters; throws std::runtime_error on an error.
    void exec(const char* sql);
    // The first cell of a statement's result, as text.
    QByteArray value(const char* sql);
    // Prepares a statement ($1, $2, ...) and gives its handle for run().
    int prepare(const char* sql);
    // Runs a prepared statement with its values, in $n order.
    void run(int statement, const std::vector<Value>& values);
    // A pipeline: the statements sent one after another without waiting for their answers, all
    // answered at the end in one round trip (libpq's pipeline mode; libpq reads answers while
    // it sends, so neither side waits on full buffers).
    void beginPipeline();
    void send(int statement, const std::vector<Value>& values);
    // Sends the end of the pipeline and reads every answer; throws on the first error.
    void endPipeline();
    // Runs a prepared query and reads every column of every row; gives a checksum of the cells.
    qint64 read(int statement, const std::vector<Value>& values);

  private:
    struct Prepared {
        QByteArray name;
        std::vector<unsigned int> types;
    };
    struct Bound;
    void check(pg_result* r, const char* what);

    pg_conn* m_conn = nullptr;
    std::vector<Prepared> m_prepared;
    int m_pipelined = 0;  // statements sent in the open pipeline
};

// Drops a benchmark database (connections to it are ended first) when it exists, and creates it
// again as a copy of template (empty: an empty database).
void Recreate(const QString& database, const QString& templateDatabase = {});

}  // namespace Server
