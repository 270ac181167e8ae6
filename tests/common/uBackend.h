#pragma once
// The two kinds of database the tests run on, and a fresh database of either kind for
// one test: an SQLite file in the test's folder, or a database of its own on the
// PostgreSQL test server (ZV_PG_HOST, ZV_PG_PORT, ZV_PG_USER, ZV_PG_PASSWORD),
// dropped again when the test ends. Without a configured server the PostgreSQL
// cases skip.
//
// A suite that runs on both kinds:
//     class RoomTest : public TBackendTest {
//         void SetUp() override
//         {
//             TBackendTest::SetUp();
//             if (IsSkipped())
//                 return;
//             ASSERT_TRUE(database.Open(dm, home.File("hotel.db")));
//         }
//         TTestHome home;
//         TdmMain dm;
//     };
//     ZV_BOTH_BACKENDS(RoomTest);
#include <QString>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

class TdmMain;
class TIniFile;

enum class TBackend { Sqlite, Postgres };

// The printable name of a kind ("Sqlite", "Postgres"). Also the name generator of
// INSTANTIATE_TEST_SUITE_P, so each case is named after its kind.
struct TBackendName {
    std::string operator()(TBackend backend) const { return backend == TBackend::Postgres ? "Postgres" : "Sqlite"; }
    std::string operator()(const ::testing::TestParamInfo<TBackend>& info) const { return (*this)(info.param); }
};
inline constexpr TBackendName BackendName{};
inline void PrintTo(TBackend backend, std::ostream* os) { *os << BackendName(backend); }

// Every case of a TEST_P suite once on each kind.
#define ZV_BOTH_BACKENDS(suite) \
    INSTANTIATE_TEST_SUITE_P(Backends, suite, ::testing::Values(TBackend::Sqlite, TBackend::Postgres), BackendName)
// A suite whose subject does not depend on the kind, run on the SQLite file only.
#define ZV_SQLITE_ONLY(suite) INSTANTIATE_TEST_SUITE_P(Sqlite, suite, ::testing::Values(TBackend::Sqlite), BackendName)

// Empty when the kind can be tested on this machine, else the reason (shown by the
// skipped case).
std::string BackendUnavailable(TBackend backend);
// Skips the running test when the kind cannot be tested here.
#define ZV_REQUIRE_BACKEND(backend)                                        \
    do {                                                                   \
        const std::string zvWhyNot = BackendUnavailable(backend);          \
        if (!zvWhyNot.empty())                                             \
            GTEST_SKIP() << zvWhyNot;                                      \
    } while (false)

// Connection settings of the PostgreSQL test server; PgAvailable() is false when
// none is configured.
bool PgAvailable();
QString PgServer();  // "host:port"
QString PgUser();
QString PgPassword();

// The database of one test on one kind. The server database is dropped when this
// object goes, so it must outlive every data module connected to it.
class TBackendDatabase {
public:
    // prefix starts the server database's name; by default "zv_" and the test
    // program's name, so a database left behind tells where it came from.
    explicit TBackendDatabase(TBackend backend, const QString& prefix = QString());
    ~TBackendDatabase();
    TBackendDatabase(const TBackendDatabase&) = delete;
    TBackendDatabase& operator=(const TBackendDatabase&) = delete;

    TBackend Backend() const { return m_backend; }
    bool Server() const { return m_backend == TBackend::Postgres; }
    // The settings' database kind of this backend.
    int Kind() const { return Server() ? 1 : 0; }

    // Points the settings at a new database and connects the data module to it:
    // the SQLite file sqliteFile, or a server database made for this test with the
    // shipped table script. False when it could not connect.
    bool Open(TdmMain& dm, const QString& sqliteFile);

    // The server database of this test for the program to create itself (through
    // start-up or the database dialog): named on first use from the prefix, the
    // process id and a random number, so parallel test runs never meet.
    const QString& ServerName();
    // A name of the test's own choosing in place of the generated one (before the
    // program creates it); it is dropped in the same way.
    void UseServerName(const QString& name) { m_name = name; }
    // The settings file keys that make start-up connect to ServerName(): kind 1,
    // the test server, its login and the database name.
    void WriteServerKeys(TIniFile& ini);
    // The keys that point a program at this database: the server's, or the SQLite file.
    void WriteDatabaseKeys(TIniFile& ini, const QString& sqliteFile);

private:
    TBackend m_backend;
    QString m_prefix;
    QString m_name;
};

// The base of a suite that runs once on each kind (instantiate it with
// ZV_BOTH_BACKENDS). SetUp skips the case when its kind cannot be tested here; a
// derived SetUp calls it first and returns when IsSkipped(). The fixture's own
// members go before the base's, so its data module is closed before `database` is
// dropped.
class TBackendTest : public ::testing::TestWithParam<TBackend> {
protected:
    void SetUp() override;
    TBackend Backend() const { return GetParam(); }
    bool Server() const { return GetParam() == TBackend::Postgres; }

    TBackendDatabase database{GetParam()};
};

// Server administration for tests that check what the program created or dropped.
bool ServerDatabaseExists(const QString& name);
// Drops a database of the test server, also while sessions are connected to it (no
// error when it is missing).
void DropServerDatabase(const QString& name);
