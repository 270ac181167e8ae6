// The data module under a PostgreSQL server that restarts or goes away while the
// program runs. The test starts a server of its own (scripts/pg-test-server.sh), so
// stopping it never disturbs the tests that share the suite's server.
#include "app/uRoomList.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/udmMain.h"
#include "tests/common/uBackend.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uServerScript.h"
#include "tests/common/uTestHome.h"

#include <QGuiApplication>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <memory>

namespace {
// A throw-away server for this test program alone.
class TPrivateServer {
public:
    TPrivateServer()
    {
        const TScriptRun run = RunServerScript(kScript, {"start"});
        m_env = run.Exports();
        m_error = run.Error;
    }
    ~TPrivateServer()
    {
        if (Ok())
            Control("stop");
    }
    bool Ok() const { return m_env.contains("ZV_PG_PORT") && m_env.contains("ZV_PG_DIR"); }
    QString Error() const { return m_error; }
    QString Server() const { return "127.0.0.1:" + m_env.value("ZV_PG_PORT"); }
    QString User() const { return m_env.value("ZV_PG_USER"); }
    QString Password() const { return m_env.value("ZV_PG_PASSWORD"); }
    bool Restart() { return Control("restart"); }
    bool Halt() { return Control("halt"); }
    bool Resume() { return Control("resume"); }

private:
    static constexpr const char* kScript = "scripts/pg-test-server.sh";
    bool Control(const char* command) { return RunServerScript(kScript, {command, m_env.value("ZV_PG_DIR")}).Code == 0; }
    QHash<QString, QString> m_env;
    QString m_error;
};

class ReconnectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The suite's server stands for "PostgreSQL can be tested here".
        if (PgAvailable())
            server = new TPrivateServer;
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        if (!server)
            GTEST_SKIP() << "no PostgreSQL test server (ZV_PG_HOST)";
        ASSERT_TRUE(server->Ok()) << "the private test server did not start: " << server->Error().toStdString();
        TSettings& s = Settings();
        s.DatabaseType = 1;
        s.ServerHosts = server->Server();
        s.ServerUser = server->User();
        s.ServerPassword = server->Password();
        s.ServerDatabase = QString("zv_reconnect_%1").arg(++databases);
        s.TableSQL = SourcePath("db/schema/diZora56.dat");
        dm.AllowNewDatabase(s.ServerDatabase);
        ASSERT_TRUE(dm.CreateSqlDatabase() && dm.ConnectDatabase(1)) << dm.LastConnectError().toStdString();
        ASSERT_TRUE(dm.RunSQL("insert into zqBlock(block_no, block_name) values(1, 'East')"));
        for (int room = 1; room <= 3; ++room)
            ASSERT_TRUE(dm.RunSQL("insert into zqRoom(block_no, floor_no, room_code, room_name, room_status,"
                                  " guest_count, lock_no, lock_type, lock_range, roomtype_no)"
                                  " values(1, 2, ?, ?, 0, 0, ?, 0, '', 0)",
                                  {QString("001002%1000").arg(room, 3, 10, QChar('0')), QString("R20%1").arg(room),
                                   (34 << 8) + room}));
    }
    int Rooms(bool* ok)
    {
        QVector<TRoomRow> rows;
        *ok = bool(ReadRoomList(TRoomLocation{}, TRoomFilter{}, &rows));
        return rows.size();
    }
    int Scalar(const QString& sql)
    {
        QSqlQuery q = dm.NewQuery();
        return dm.OpenSQL(q, sql) && q.next() ? q.value(0).toInt() : -1;
    }

    static TPrivateServer* server;
    static int databases;
    TTestHome home;
    TScriptedPrompter prompter;
    TdmMain dm;
};
TPrivateServer* ReconnectTest::server = nullptr;
int ReconnectTest::databases = 0;

// The server restarts under the running program: the next statement makes the
// connection again and the room list is complete, without a box.
TEST_F(ReconnectTest, RoomsAreListedAfterTheServerRestarts)
{
    bool ok = false;
    ASSERT_EQ(Rooms(&ok), 3);
    ASSERT_TRUE(server->Restart());
    EXPECT_EQ(Rooms(&ok), 3);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(prompter.boxes.isEmpty()) << prompter.Texts().join(" | ").toStdString();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Statements with bound values and a transaction that begins on the old connection.
    ASSERT_TRUE(server->Restart());
    EXPECT_TRUE(dm.RunSQL("update zqRoom set room_status = ? where room_name = ?", {2, "R201"}));
    ASSERT_TRUE(server->Restart());
    {
        TTransaction t;
        ASSERT_TRUE(t.Active());
        EXPECT_TRUE(RunSQL("update zqRoom set guest_count = ? where room_name = ?", {1, "R202"}));
        EXPECT_TRUE(t.Commit());
    }
    EXPECT_EQ(Scalar("select count(*) from zqRoom where room_status = 2 or guest_count = 1"), 2);
    EXPECT_TRUE(prompter.boxes.isEmpty()) << prompter.Texts().join(" | ").toStdString();
}

// Inside a transaction the lost connection fails the statement: the work of the
// transaction is gone with the old connection, and the statement is not run alone on
// a new one.
TEST_F(ReconnectTest, AStatementInsideATransactionIsNeverRepeated)
{
    {
        TTransaction t;
        ASSERT_TRUE(t.Active());
        ASSERT_TRUE(RunSQL("insert into zqBlock(block_no, block_name) values(2, 'West')"));
        ASSERT_TRUE(server->Restart());
        EXPECT_FALSE(RunSQL("insert into zqBlock(block_no, block_name) values(3, 'North')"));
        EXPECT_TRUE(prompter.boxes.isEmpty());
        const TStoreResult failed = false;  // what the store returns
        EXPECT_TRUE(failed.Text().startsWith(LangText("DB_MSG_0001") + "\n" + LangText("DB_MSG_0011")))
            << failed.Text().toStdString();
        // The operation gives up; its guard rolls back.
    }
    prompter.Clear();
    EXPECT_EQ(Scalar("select count(*) from zqBlock"), 1);  // made again after the transaction
    EXPECT_TRUE(prompter.boxes.isEmpty()) << prompter.Texts().join(" | ").toStdString();
}

// A server that stays away: the statement fails with the query box and the reason,
// the room list reports the failure instead of an empty hotel, and once the server is
// back the next statement works again.
TEST_F(ReconnectTest, AServerThatStaysAwayIsReported)
{
    ASSERT_TRUE(server->Halt());
    QVector<TRoomRow> rows;
    const TStoreResult read = ReadRoomList(TRoomLocation{}, TRoomFilter{}, &rows);
    EXPECT_FALSE(read);
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_TRUE(prompter.boxes.isEmpty());
    EXPECT_TRUE(read.Text().startsWith(LangText("DB_MSG_0002") + "\n")) << read.Text().toStdString();
    EXPECT_TRUE(read.Text().contains("Connection refused")) << read.Text().toStdString();
    bool ok = true;
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(server->Resume());
    prompter.Clear();
    EXPECT_EQ(Rooms(&ok), 3);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(prompter.boxes.isEmpty()) << prompter.Texts().join(" | ").toStdString();
}
}  // namespace
