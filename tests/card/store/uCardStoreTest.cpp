// The card store on both backends: each read gives the rows of its cards and only
// those, in the order the cards carry them, and a failed query is a failure.
#include "card/store/uCardStore.h"
#include "tests/card/store/uCardStoreDb.h"

#include <functional>

namespace {
// Eight hex digits and a FFFF tail, twelve in all. SetSystemKeys numbers its rows in list order,
// so passing the old key first makes the new one the later generation.
const char* const kOldKey = "11111111FFFF";
const char* const kNewKey = "22222222FFFF";

QString Zeros(int n) { return QString(n, '0'); }

// Turns a key literal into bytes for comparison with the keys the store returns. The text is not
// checked here, so pass well-formed hex literals.
TSectorKey Key(const char* text)
{
    TSectorKey k{};
    KeyBytesOfText(text, k.data());
    return k;
}

class CardStore : public CardStoreTest {};
}  // namespace

// The masks of lifts 1..n of one lock: other locks, lifts out of range and rows
// without a mask leave their lifts empty.
TEST_P(CardStore, LiftMasksOfOneLock)
{
    const QString first = "11" + Zeros(30), third = Zeros(31) + "1";
    db.Run("insert into zqLift_ctrldoors(lift_no,lock_no,ctrl_code) values(3,257,?)", {third});
    db.Run("insert into zqLift_ctrldoors(lift_no,lock_no,ctrl_code) values(1,257,?)", {first});
    db.Run("insert into zqLift_ctrldoors(lift_no,lock_no,ctrl_code) values(2,999,?)", {QString(32, '1')});
    db.Run("insert into zqLift_ctrldoors(lift_no,lock_no,ctrl_code) values(4,257,null)");
    db.Run("insert into zqLift_ctrldoors(lift_no,lock_no,ctrl_code) values(5,257,'1')");
    db.Run("insert into zqLift_ctrldoors(lift_no,lock_no,ctrl_code) values(0,257,'1')");
    TLiftMasks masks;
    masks.Masks[1] = "an earlier card's";
    ASSERT_EQ(ReadCardLiftMasks(257, 4, masks), TCardStoreRead::Read);
    for (int lift = 1; lift <= kChosenLifts; ++lift) {
        const QString expected = lift == 1 ? first : lift == 3 ? third : QString();
        EXPECT_EQ(masks.Masks[lift - 1], expected) << lift;
    }
    ASSERT_EQ(ReadCardLiftMasks(257, 5, masks), TCardStoreRead::Read);
    EXPECT_EQ(masks.Masks[4], QString("1"));
    ASSERT_EQ(ReadCardLiftMasks(258, 8, masks), TCardStoreRead::Read);
    for (const QString& m : masks.Masks) EXPECT_TRUE(m.isEmpty());
}

TEST_P(CardStore, SettingCardLift)
{
    const QString mask = "1010000011111111" + Zeros(15) + "1";
    db.Run("insert into zqLift(lift_no,lift_name,begin_addr,end_addr,block_no,time_section,control_floor)"
           " values(2,'East',212,215,1,7,?)", {mask});
    db.Run("insert into zqLift(lift_no,lift_name,begin_addr,end_addr,block_no,time_section,control_floor)"
           " values(3,'West',1,2,1,3,'1')");
    TSettingCardLift lift;
    ASSERT_EQ(ReadSettingCardLift(2, lift), TCardStoreRead::Read);
    EXPECT_TRUE(lift.Found);
    EXPECT_EQ(lift.BeginAddr, 212);
    EXPECT_EQ(lift.EndAddr, 215);
    EXPECT_EQ(lift.TimeSection, 7);
    EXPECT_EQ(lift.ControlFloor, mask);
    ASSERT_EQ(ReadSettingCardLift(5, lift), TCardStoreRead::Read);
    EXPECT_FALSE(lift.Found);
    EXPECT_EQ(lift.BeginAddr, 0);
    EXPECT_TRUE(lift.ControlFloor.isEmpty());
}

TEST_P(CardStore, BlacklistInCardOrder)
{
    const int stored[][3] = {{34, 5, 1}, {25, 300, 1}, {34, 5, 0}, {25, 7, 2}, {28, 1, 0}, {25, 7, 0}};
    for (const auto& r : stored)
        db.Run("insert into zqBlackList(card_type,card_no,subcard_no) values(?,?,?)", {r[0], r[1], r[2]});
    TBlacklist rows;
    ASSERT_EQ(ReadBlacklist(rows), TCardStoreRead::Read);
    QStringList order;
    for (const TBlacklistRow& r : rows) order << QString("%1/%2/%3").arg(r.CardType).arg(r.CardNo).arg(r.SubNo);
    EXPECT_EQ(order, QStringList({"25/7/0", "25/7/2", "25/300/1", "28/1/0", "34/5/0", "34/5/1"}));

    // A terminating card reads only the entries it carries, and the count of all.
    int total = -1;
    ASSERT_EQ(ReadCardBlacklist(4, rows, total), TCardStoreRead::Read);
    EXPECT_EQ(total, 6);
    order.clear();
    for (const TBlacklistRow& r : rows) order << QString("%1/%2/%3").arg(r.CardType).arg(r.CardNo).arg(r.SubNo);
    EXPECT_EQ(order, QStringList({"25/7/0", "25/7/2", "25/300/1", "28/1/0"}));

    db.Run("delete from zqBlackList");
    ASSERT_EQ(ReadBlacklist(rows), TCardStoreRead::Read);
    EXPECT_TRUE(rows.isEmpty());
    ASSERT_EQ(ReadCardBlacklist(4, rows, total), TCardStoreRead::Read);
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(total, 0);
}

// Both section tables in number order, the codes as stored (the encoder trims them).
TEST_P(CardStore, SectionsInNumberOrder)
{
    db.Run("delete from zqTimeSection");
    db.Run("delete from zqRoomSection");
    db.Run("insert into zqTimeSection(section_no,section_name,section_code) values(25,'Late','21002359')");
    db.Run("insert into zqTimeSection(section_no,section_name,section_code) values(3,'Day',' 08001200')");
    db.Run("insert into zqTimeSection(section_no,section_name,section_code) values(4,'Night','20002359')");
    db.Run("insert into zqRoomSection(section_no,section_name,section_code) values(19,'Two','00257002760100001010')");
    db.Run("insert into zqRoomSection(section_no,section_name,section_code) values(0,'All','0000065535')");
    TSectionRows times, rooms;
    ASSERT_EQ(ReadTimeSections(times), TCardStoreRead::Read);
    ASSERT_EQ(ReadRoomSections(rooms), TCardStoreRead::Read);
    ASSERT_EQ(times.size(), 3);
    EXPECT_EQ(times[0].SectionNo, 3);
    EXPECT_EQ(times[0].Code, QString(" 08001200"));
    EXPECT_EQ(times[1].SectionNo, 4);
    EXPECT_EQ(times[2].SectionNo, 25);
    ASSERT_EQ(rooms.size(), 2);
    EXPECT_EQ(rooms[0].SectionNo, 0);
    EXPECT_EQ(rooms[0].Code, QString("0000065535"));
    EXPECT_EQ(rooms[1].SectionNo, 19);
}

// The keys of every system row, newest first; a damaged row stays in its place but
// opens nothing. An empty table is no failure: it has no keys.
TEST_P(CardStore, SystemKeysNewestFirst)
{
    db.SetSystemKeys({kOldKey, kNewKey});
    db.Run("insert into zqSysdata(sys_no,sys_name,sys_id,sys_pwd,pwd_ctrl,sys_ctrl) values(9,'H','ID','XYZ',0,0)");
    TSystemKeys keys;
    ASSERT_EQ(ReadSystemKeys(keys), TCardStoreRead::Read);
    ASSERT_EQ(keys.Rows().size(), 3u);
    EXPECT_FALSE(keys.Rows()[0].Usable);
    EXPECT_TRUE(keys.Rows()[1].Usable);
    EXPECT_EQ(keys.Rows()[1].Key, Key(kNewKey));
    EXPECT_EQ(keys.Rows()[2].Key, Key(kOldKey));
    EXPECT_EQ(keys.Previous(), &keys.Rows()[1]);

    db.Run("delete from zqSysdata");
    ASSERT_EQ(ReadSystemKeys(keys), TCardStoreRead::Read);
    EXPECT_TRUE(keys.Empty());
    EXPECT_EQ(keys.Previous(), nullptr);
    EXPECT_TRUE(db.Boxes().isEmpty());
}

// A query that fails is a failure with its one error box, never an empty result; the
// rows of an earlier read do not survive it.
TEST_P(CardStore, FailedReadIsAFailure)
{
    db.SetSystemKeys({kNewKey});
    db.Run("insert into zqBlackList(card_type,card_no,subcard_no) values(25,1,0)");
    struct Row {
        const char* table;
        std::function<TCardStoreRead()> read;
    };
    TLiftMasks masks;
    TSettingCardLift lift;
    TBlacklist blacklist;
    TSectionRows sections;
    TSystemKeys keys;
    const Row rows[] = {
        {"zqLift_ctrldoors", [&] { masks.Masks[0] = "1"; return ReadCardLiftMasks(257, 8, masks); }},
        {"zqLift", [&] { lift.Found = true; return ReadSettingCardLift(1, lift); }},
        {"zqBlackList",
         [&]() -> TCardStoreRead {
             int total = 0;
             const TCardStoreRead carried = ReadCardBlacklist(76, blacklist, total);
             return carried == TCardStoreRead::Read ? ReadBlacklist(blacklist).Value() : carried;
         }},
        {"zqTimeSection", [&] { sections = {{1, "x"}}; return ReadTimeSections(sections); }},
        {"zqRoomSection", [&] { sections = {{1, "x"}}; return ReadRoomSections(sections); }},
        {"zqSysdata", [&] { return ReadSystemKeys(keys); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.table);
        EXPECT_EQ(r.read(), TCardStoreRead::Read);
        db.Run(QString("drop table %1").arg(r.table));
        db.prompter->Clear();
        EXPECT_EQ(r.read(), TCardStoreRead::Failed);
        EXPECT_TRUE(db.Boxes().isEmpty());
        EXPECT_EQ(StatementFailure().Key(), "DB_MSG_0002");
    }
    EXPECT_TRUE(masks.Masks[0].isEmpty());
    EXPECT_FALSE(lift.Found);
    EXPECT_TRUE(blacklist.isEmpty());
    EXPECT_TRUE(sections.isEmpty());
    EXPECT_TRUE(keys.Empty());
}

// TEST_P only defines the test bodies; they run once they are instantiated for the backends here.
ZV_BOTH_BACKENDS(CardStore);
