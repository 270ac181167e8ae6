// Two desks booking the same room for two groups at the same moment, each desk a
// process of its own on the PostgreSQL test server: one reservation gets the room,
// the other is refused and stores nothing.
#include "config/uIniFile.h"
#include "tests/groups/uGroupFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {
class GroupDesks : public GroupTest {
protected:
    void SetUp() override
    {
        GroupTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        deskHome = db.home->File("desk");
        QDir().mkpath(deskHome);
        TIniFile ini(deskHome + "/Setup.ini");
        database.WriteServerKeys(ini);
        ini.WriteBool("Startup", "LoginPrompt", false);
        ASSERT_TRUE(ini.UpdateFile());
    }
    QString deskHome;
};

INSTANTIATE_TEST_SUITE_P(Cards, GroupDesks, ::testing::Values(TIssuingParam{TBackend::Postgres, 0}), TIssuingParamName());
}  // namespace

TEST_P(GroupDesks, OneOfTwoDesksBookingOneRoomGetsIt)
{
    const QStringList rooms{"N101", "N202", "S103", "S205"};
    const QStringList own[2] = {{"N102", "N103", "N104", "N105"}, {"S101", "S102", "S104", "S105"}};
    for (int round = 0; round < rooms.size(); ++round) {
        const QString go = db.home->File(QString("go%1").arg(round));
        const QString room = CodeOfRoom(rooms[round]);
        QProcess desks[2];
        for (int d = 0; d < 2; ++d) {
            // The other rooms differ, so only the shared one decides.
            desks[d].start(QStringLiteral(ZV_GROUP_DESK),
                           {"--home", deskHome, "--group", QString("Round %1 desk %2").arg(round).arg(d), "--room",
                            CodeOfRoom(own[d][round]) + "," + room, "--go", go});
        }
        for (QProcess& p : desks) {
            ASSERT_TRUE(p.waitForReadyRead(30000)) << p.readAllStandardError().toStdString();
            ASSERT_EQ(p.readLine().trimmed(), "ready");
        }
        QFile start(go);
        ASSERT_TRUE(start.open(QIODevice::WriteOnly));
        start.close();
        QStringList said;
        for (QProcess& p : desks) {
            ASSERT_TRUE(p.waitForFinished(60000));
            said << QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        }
        said.sort();
        EXPECT_EQ(said, (QStringList{"Booked", "RoomTaken " + rooms[round]})) << round;
        EXPECT_EQ(Count("select count(*) from zqpreRoom where pre_roomcode = ?", {room}), 1) << round;
        EXPECT_EQ(Count("select count(*) from zqPregroup"), round + 1);
        EXPECT_EQ(Count("select count(*) from zqRoom where room_status = 2"), 2 * (round + 1));
        // The loser's own room is free again.
        EXPECT_EQ(Count("select count(*) from zqpreRoom p join zqRoom r on r.room_code = p.pre_roomcode"
                        " where r.room_status = 2"),
                  2 * (round + 1));
    }
}
