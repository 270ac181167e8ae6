// A hotel on a primary server and its synchronous standby (scripts/pg-standby.sh):
// a desk's data module in this program and the key service zuvuri-pms as a process
// of its own both name the two servers. The primary is killed, the standby promoted,
// and the next operation of each is served by the new primary without either program
// being started again; what was confirmed before the kill is there.
#include "operators/uOperatorAdmin.h"
#include "app/uRoomList.h"
#include "card/device/uCardDump.h"
#include "card/device/uVirtualReader.h"
#include "card/uCardDevice.h"
#include "config/uActionTag.h"
#include "config/uGlobals.h"
#include "config/uIniFile.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/udmMain.h"
#include "issuing/uGuestStay.h"
#include "pms/uPmsRecord.h"
#include "tests/common/uBackend.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uServerScript.h"
#include "tests/common/uTestHome.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <iostream>
#include <iterator>
#include <memory>

namespace {
// Generous: the machine may be busy with other builds and tests.
constexpr int kWaitMs = 90000;
const char* const kDatabase = "zv_standby";

struct TTestRoom {
    const char* name;
    const char* code;
    int lockNo;
};
const TTestRoom kRooms[] = {
    {"101", "001001001000", 257}, {"102", "001001002000", 258}, {"103", "001001003000", 259},
    {"104", "001001004000", 260}, {"105", "001001005000", 261}, {"106", "001001006000", 262},
};

quint16 FreePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// zuvuri-pms on the program folder, as its own process.
class TKeyService {
public:
    ~TKeyService()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(20000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // Starts it and waits until it listens.
    bool Start(const QString& home)
    {
        m_process.setProgram(QStringLiteral(ZV_PMS_TOOL));
        m_process.setArguments({QStringLiteral("--home"), home});
        m_process.start();
        if (!m_process.waitForStarted(kWaitMs))
            return false;
        m_pid = m_process.processId();
        const QDeadlineTimer deadline(kWaitMs);
        while (!m_log.contains(QLatin1String("listening on"))) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(200);
            Log();
        }
        return true;
    }
    const QString& Log()
    {
        m_log += QString::fromUtf8(m_process.readAllStandardError());
        return m_log;
    }
    // Still the process that was started first.
    bool RunsSinceStart() const { return m_process.state() == QProcess::Running && m_process.processId() == m_pid; }

private:
    QProcess m_process;
    qint64 m_pid = 0;
    QString m_log;
};

// The property management system's end of the link, answered record by record.
class TPmsLink {
public:
    bool Connect(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        return m_socket.waitForConnected(kWaitMs);
    }
    // Sends the record and waits for its KA (the service may wait for a server first).
    bool Ask(const QByteArray& body, TPmsRecord* answer)
    {
        m_socket.write(kPmsStx + body + kPmsEtx);
        const QDeadlineTimer deadline(kWaitMs);
        while (!deadline.hasExpired()) {
            if (!m_socket.waitForReadyRead(200) && m_socket.state() != QAbstractSocket::ConnectedState)
                return false;
            for (const TPmsFramer::TFrame& f : m_framer.Feed(m_socket.readAll()))
                if (ParsePmsRecord(f.Body, answer) == TPmsParse::Ok && answer->Type == QLatin1String("KA"))
                    return true;
        }
        return false;
    }

private:
    QTcpSocket m_socket;
    TPmsFramer m_framer;
};

class StandbyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The suite's server stands for "PostgreSQL can be tested here".
        if (PgAvailable())
            pair = new TStandbyPair(true);
    }
    static void TearDownTestSuite()
    {
        delete pair;
        pair = nullptr;
    }
    void SetUp() override
    {
        if (!pair)
            GTEST_SKIP() << "no PostgreSQL test server (ZV_PG_HOST)";
        ASSERT_TRUE(pair->Ok()) << "the primary and standby did not start: " << pair->Error().toStdString();
        home.UseLanguage("English.ini");
        SetCardPauseScale(0);
        TSettings& s = Settings();
        s.DatabaseType = 1;
        s.ServerHosts = pair->Servers();
        s.ServerUser = pair->User();
        s.ServerPassword = pair->Password();
        s.ServerDatabase = kDatabase;
        s.TableSQL = SourcePath("db/schema/diZora56.dat");
        s.ReaderType = 0;
        // A statement while no server accepts changes gives up after a second.
        s.FailoverWait = 1;
        dm.AllowNewDatabase(s.ServerDatabase);
        ASSERT_TRUE(dm.CreateSqlDatabase() && dm.ConnectDatabase(1)) << dm.LastConnectError().toStdString();
        dm.LoadSystemData();
        dm.EnsureDefaultRows();
        ASSERT_TRUE(dm.RunSQL("insert into zqBlock(block_no, block_name) values(1, 'Main')"));
        for (const TTestRoom& r : kRooms)
            ASSERT_TRUE(dm.RunSQL("insert into zqRoom(block_no, floor_no, room_code, room_name, room_status,"
                                  " guest_count, lock_no, lock_type, lock_range, roomtype_no)"
                                  " values(1, 1, ?, ?, 0, 0, ?, 0, '', 0)",
                                  {r.code, r.name, r.lockNo}));
        QString permissions(60, '0');
        permissions[int(TActionTag::GuestCard)] = '1';
        permissions[int(TActionTag::GroupCheckout)] = '1';
        ASSERT_EQ(TOperatorAdmin::Add("pms", "Interface", permissions), TOperatorEdit::Ok);
        Globals().CurrentOperatorCode = s.DefaultOperator;
        ASSERT_EQ(Scalar("select inet_server_port()"), pair->PrimaryPort());
    }
    void TearDown() override { SetCardPauseScale(1); }

    // The key service's program folder: this hotel, its own virtual encoder as key coder 2.
    void WriteServiceSettings(quint16 port)
    {
        TIniFile ini(home.File("Setup.ini"));
        const TSettings& s = Settings();
        ini.WriteBool("Startup", "LoginPrompt", false);
        ini.WriteInteger("DataBase", "type", 1);
        ini.WriteString("DataBase", "SQLServer", s.ServerHosts);
        ini.WriteString("DataBase", "LoginUID", s.ServerUser);
        ini.WriteString("DataBase", "LoginPWD", s.ServerPassword);
        ini.WriteString("DataBase", "MsSQL", s.ServerDatabase);
        ini.WriteString("DataBase", "TableSQL", s.TableSQL);
        ini.WriteInteger("DataBase", "FailoverWait", 1);
        ini.WriteInteger("Reader", "Type", 0);
        ini.WriteInteger("Pms", "Port", port);
        ini.WriteString("Pms", "Operator", "pms");
        ini.WriteInteger("Pms", "CardTimeout", 10);
        ini.WriteString("Pms", "Encoder2", "virtual:pms");
        ASSERT_TRUE(ini.UpdateFile());
    }
    // Starts the key service on a free port (another program may take the port first).
    void StartService()
    {
        for (int attempt = 0; attempt < 3 && !service; ++attempt) {
            const quint16 port = FreePort();
            ASSERT_NE(port, 0);
            WriteServiceSettings(port);
            auto started = std::make_unique<TKeyService>();
            if (started->Start(home.Path())) {
                service = std::move(started);
                ASSERT_TRUE(link.Connect(port));
            } else {
                std::cerr << started->Log().toStdString();
            }
        }
        ASSERT_TRUE(service) << "zuvuri-pms did not start";
    }
    // A blank card on the desk's encoder, or on the key service's (reader "pms").
    void PutBlankCard(const QString& reader, const QString& name)
    {
        const QString file = home.File(name + ".mfd");
        QString error;
        ASSERT_TRUE(TCardDump::Save(file, TCardDump::NewBlank(true), &error)) << error.toStdString();
        ASSERT_TRUE(TVirtualReader(reader).PutCard(file, &error)) << error.toStdString();
    }
    TIssueOutcome IssueAtDesk(const TTestRoom& room)
    {
        PutBlankCard(QString(), QString("desk") + room.name);
        TGuestCardRequest r;
        r.RoomCode = room.code;
        r.Dates = StayFrom(QDateTime::currentDateTime(), 2);
        r.Guest.Name = "Guest";
        return IssueGuestCard(DeskCardReader(), r).Outcome;
    }
    // KR of one key for the room on key coder 2: the answer's AS.
    QString KeyFor(const TTestRoom& room)
    {
        PutBlankCard("pms", QString("pms") + room.name);
        const QString departure = QDate::currentDate().addDays(2).toString("yyMMdd");
        TPmsRecord answer;
        if (!link.Ask(QString("KR|KC2|KTN|RN%1|K#1|GD%2|GNGuest|").arg(room.name, departure).toUtf8(), &answer))
            return "(no answer)";
        return answer.Value("AS") + (answer.Value("AS") == "OK" ? QString() : " " + answer.Value("CT"));
    }
    int Scalar(const QString& sql)
    {
        QSqlQuery q = dm.NewQuery();
        return dm.OpenSQL(q, sql) && q.next() ? q.value(0).toInt() : -1;
    }
    QStringList RoomsWithCards()
    {
        QStringList rooms;
        QSqlQuery q = dm.NewQuery();
        EXPECT_TRUE(dm.OpenSQL(q, "select r.room_name from zqCard c join zqRoom r on r.room_code = c.room_code"
                                  " where c.card_type = 27 order by r.room_name"));
        while (q.next())
            rooms << q.value(0).toString();
        return rooms;
    }

    static TStandbyPair* pair;
    TTestHome home{true};
    TScriptedPrompter prompter;
    TdmMain dm;
    std::unique_ptr<TKeyService> service;
    TPmsLink link;
};
TStandbyPair* StandbyTest::pair = nullptr;

TEST_F(StandbyTest, TheDeskAndTheKeyServiceFollowTheStandbyThatTakesOver)
{
    // The standby is passed over wherever it stands in the list.
    Settings().ServerHosts = QString("127.0.0.1:%1, 127.0.0.1:%2").arg(pair->StandbyPort()).arg(pair->PrimaryPort());
    ASSERT_TRUE(dm.ConnectDatabase(1)) << dm.LastConnectError().toStdString();
    EXPECT_EQ(Scalar("select inet_server_port()"), pair->PrimaryPort());
    Settings().ServerHosts = pair->Servers();
    ASSERT_TRUE(dm.ConnectDatabase(1)) << dm.LastConnectError().toStdString();

    ASSERT_NO_FATAL_FAILURE(StartService());
    ASSERT_EQ(IssueAtDesk(kRooms[0]), TIssueOutcome::Issued);
    ASSERT_EQ(KeyFor(kRooms[1]), "OK") << service->Log().toStdString();

    ASSERT_TRUE(pair->KillPrimary()) << pair->Error().toStdString();
    // Until the standby has taken over no server accepts changes: the room list and
    // the key fail and say so, after a bounded wait.
    prompter.Clear();
    QVector<TRoomRow> rows;
    const TStoreResult read = ReadRoomList(TRoomLocation{}, TRoomFilter{}, &rows);
    EXPECT_FALSE(read);
    EXPECT_TRUE(prompter.boxes.isEmpty());
    EXPECT_TRUE(read.Text().contains(LangText("DB_MSG_0016"))) << read.Text().toStdString();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    const QString refused = KeyFor(kRooms[2]);
    EXPECT_TRUE(refused.startsWith("NG ") && refused.contains(LangText("DB_MSG_0016"))) << refused.toStdString();

    ASSERT_TRUE(pair->Promote()) << pair->Error().toStdString();
    prompter.Clear();
    EXPECT_TRUE(ReadRoomList(TRoomLocation{}, TRoomFilter{}, &rows));
    EXPECT_EQ(rows.size(), int(std::size(kRooms)));
    EXPECT_EQ(IssueAtDesk(kRooms[3]), TIssueOutcome::Issued);
    EXPECT_EQ(KeyFor(kRooms[4]), "OK") << service->Log().toStdString();
    EXPECT_TRUE(service->RunsSinceStart());
    // No error or warning on the way: the confirmation and the success of the card.
    for (const TMessageRequest& box : prompter.boxes)
        EXPECT_NE(box.kind, TMsgKind::Error) << box.text.toStdString();

    // The desk works on the new primary, which has every card confirmed before the kill.
    EXPECT_EQ(Scalar("select inet_server_port()"), pair->StandbyPort());
    EXPECT_EQ(RoomsWithCards(), (QStringList{"101", "102", "104", "105"}));

    // The command-line tools read the same list: zuvuri-admin backs the new primary up
    // (pg_dump reaches it through the same list).
    QProcess admin;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZUVURI_PASSWORD", Settings().DefaultOperator);
    admin.setProcessEnvironment(env);
    const QString backup = home.File("after.Sdbk");
    admin.start(ZV_ADMIN_TOOL, {"--home", home.Path(), "--operator", Settings().DefaultOperator, "backup", backup});
    ASSERT_TRUE(admin.waitForFinished(kWaitMs));
    EXPECT_EQ(admin.exitCode(), 0) << admin.readAllStandardError().toStdString();
    EXPECT_GT(QFileInfo(backup).size(), 0);
}
}  // namespace
