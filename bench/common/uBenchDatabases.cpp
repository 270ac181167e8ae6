#include "bench/common/uBenchDatabases.h"

#include "config/uSettings.h"
#include "db/udmMain.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

#include <cstdio>

TBenchDatabases::TBenchDatabases(const QString& serverPrefix)
    : m_local(TBackend::Sqlite, serverPrefix), m_server(TBackend::Postgres, serverPrefix)
{
    // The data module reads the program folder's settings, so it comes after them.
    SetProgramHome(m_home.path());
    m_dm = std::make_unique<TdmMain>();
}

TBenchDatabases::~TBenchDatabases()
{
    // Let go of the server database before it is dropped.
    m_dm->CloseDatabase();
}

void TBenchDatabases::Prepare(const TFill& fill, const TRegister& add)
{
    if (m_local.Open(*m_dm, m_home.filePath("bench.db")) && fill(*m_dm))
        add("SQLite", false);
    else
        std::fprintf(stderr, "the local database could not be prepared\n");

    if (!PgAvailable())
        return;
    // Vacuumed as well as analysed: otherwise the server's autovacuum sets the visibility
    // of millions of fresh rows while the first measurements run.
    if (m_server.Open(*m_dm, QString()) && fill(*m_dm) && m_dm->RunSQL("vacuum analyze"))
        add("PostgreSQL", true);
    else
        std::fprintf(stderr, "the server database could not be prepared\n");
}

int RunOnBenchDatabases(int& argc, char** argv, const QString& serverPrefix, const TBenchDatabases::TFill& fill,
                        const TBenchDatabases::TRegister& add)
{
    benchmark::Initialize(&argc, argv);
    TBenchDatabases databases(serverPrefix);
    databases.Prepare(fill, add);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

void UseBenchDatabase(bool server)
{
    static int current = -1;
    const int kind = server ? 1 : 0;
    Settings().DatabaseType = kind;
    if (current != kind && dmMain()->ConnectDatabase(kind))
        current = kind;
}

int ReadToEnd(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = dmMain()->NewQuery();
    q.setForwardOnly(true);
    if (!dmMain()->OpenSQL(q, sql, params))
        return -1;
    const int columns = q.record().count();
    int rows = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(q.value(c));
        ++rows;
    }
    return rows;
}
