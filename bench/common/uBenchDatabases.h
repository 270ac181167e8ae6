#pragma once
// The databases a benchmark runs on: a local SQLite file in a temporary program
// folder, and (when ZV_PG_HOST names a server) a database of its own on PostgreSQL,
// dropped again at the end. One data module serves both; each benchmark connects it
// to its own database with UseBenchDatabase before it starts timing.
#include "tests/common/uBackend.h"

#include <QTemporaryDir>
#include <QVariantList>

#include <functional>
#include <memory>
#include <string>

class TdmMain;

class TBenchDatabases {
public:
    using TFill = std::function<bool(TdmMain&)>;
    using TRegister = std::function<void(const std::string& backend, bool server)>;

    // serverPrefix names the server database.
    explicit TBenchDatabases(const QString& serverPrefix);
    ~TBenchDatabases();
    TBenchDatabases(const TBenchDatabases&) = delete;
    TBenchDatabases& operator=(const TBenchDatabases&) = delete;

    // Opens and fills each database in turn ("SQLite", then "PostgreSQL", analysed
    // after the fill) and hands each one that is ready to add, which registers its
    // benchmarks. A database that cannot be prepared is reported on stderr.
    void Prepare(const TFill& fill, const TRegister& add);

private:
    QTemporaryDir m_home;
    std::unique_ptr<TdmMain> m_dm;
    TBackendDatabase m_local;
    TBackendDatabase m_server;
};

// A benchmark program's run after its Qt application is made: reads the benchmark
// options, prepares the databases, runs what add registered on them and drops the
// server database again.
int RunOnBenchDatabases(int& argc, char** argv, const QString& serverPrefix, const TBenchDatabases::TFill& fill,
                        const TBenchDatabases::TRegister& add);
// Connects the one data module to the local file or the server database, unless it
// already is.
void UseBenchDatabase(bool server);
// Opens a query forward-only and reads every field of every row; the row count, or
// -1 when the query fails.
int ReadToEnd(const QString& sql, const QVariantList& params);
