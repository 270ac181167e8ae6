// The operator log: a row for each kind of action that changes data or writes a card,
// in the language of the program folder, written in the transaction of its action (an
// action that rolls back or is refused leaves none), on both databases.
#include "operators/uOperatorAdmin.h"
#include "operators/uOperatorStore.h"
#include "card/store/uSystemIdentity.h"
#include "config/uLanguage.h"
#include "db/uOperatorLog.h"
#include "issuing/uBlacklist.h"
#include "issuing/uCardIssue.h"
#include "issuing/uDisabledCard.h"
#include "setup/uLiftStore.h"
#include "setup/uRoomStore.h"
#include "setup/uStaffStore.h"
#include "tests/issuing/uStayFixture.h"

#include <QSysInfo>

namespace {
// One round of the first test: the language file to switch to and a short tag that is put into
// names, so that the second round does not collide with rows the first one left in the same
// database.
struct TLanguage {
    const char* file;
    const char* tag;  // names of this round's rows
};
// The order matters: the first test takes round 0 to be English and round 1 Chinese.
const TLanguage kLanguages[] = {{"English.ini", "E"}, {"Chinese.ini", "C"}};
}  // namespace

// The tests share one pattern for checking the log: LastIndex marks the end of the log before the
// actions run, and RowsAfter then returns what was added past that mark. This keeps one language
// round from seeing the rows of the round before it.
class OperatorLogTest : public StayTest {
protected:
    void SetUp() override
    {
        StayTest::SetUp();
        // A skip or fatal failure in the base SetUp merely returns from that function, so it has
        // to be checked here before db.home is used.
        if (IsSkipped() || HasFatalFailure()) return;
        db.home->CopyLanguages();
    }
    // On an empty log max() still returns one row holding null, which toInt turns into 0, so a
    // query for greater indexes then finds the rows from the first one on.
    int LastIndex()
    {
        QSqlQuery q = db.dm->NewQuery();
        EXPECT_TRUE(db.dm->OpenSQL(q, "select max(log_index) from zqLog"));
        return q.next() ? q.value(0).toInt() : 0;
    }
    // The descriptions of the rows after `index`, in the order they were written.
    QStringList RowsAfter(int index, QStringList* operators = nullptr)
    {
        // Computer name and time are checked here for each row read, so a caller compares
        // descriptions alone. When given, operators is filled in step with the result: entry i
        // belongs to row i.
        QSqlQuery q = db.dm->NewQuery();
        EXPECT_TRUE(db.dm->OpenSQL(q, "select log_description, log_operator, log_computer, log_time from zqLog"
                                      " where log_index > ? order by log_index", {index}));
        QStringList rows;
        while (q.next()) {
            rows << q.value(0).toString();
            if (operators) *operators << q.value(1).toString();
            // The computer column is expected to hold at most the first 60 characters of the host
            // name.
            EXPECT_EQ(q.value(2).toString(), QSysInfo::machineHostName().left(60));
            EXPECT_TRUE(QDateTime::fromString(q.value(3).toString(), "yyyy-MM-dd HH:mm:ss").isValid());
        }
        return rows;
    }
};

// Each action adds the rows it should cause to expected, and the whole list is compared once at
// the end of the round. That catches a missing row, an extra row and a wrong order alike. A failed
// ASSERT leaves the whole test, so a failure in English means Chinese is not run.
TEST_P(OperatorLogTest, EveryKindOfActionLeavesItsRowInTheLanguageOfTheFolder)
{
    int round = 0;
    for (const TLanguage& language : kLanguages) {
        SCOPED_TRACE(language.file);
        // The language must be switched before the first action, because the text is stored in the
        // log when the row is written, not translated when it is read.
        db.home->UseLanguage(QLatin1String(language.file));
        const bool en = round == 0;
        auto text = [en](const QString& english, const QString& chinese) { return en ? english : chinese; };
        const QString t = QLatin1String(language.tag);
        // The numbers follow from the cards issued so far: the guest stay is 40002 in the first
        // round and 40003 in the second, the locking card 1 and then 2. Issuing another card of
        // either kind in a round would shift them.
        const QString stay = QString::number(40002 + round);
        const QString locking = QString::number(1 + round);
        db.Run("update zqSysdata set sys_ctrl = 0, pwd_ctrl = 0");
        Globals().CurrentOperatorCode = QStringLiteral("1234");
        const int start = LastIndex();
        QStringList expected;

        // Guest stay: check-in, roommate, relet, check-out of the room.
        NewGuestCard("first" + t);
        // Issuing logs two rows, first the stay and then the card written; the main card has the
        // sub-number 0.
        ASSERT_EQ(DeskIssue(TabRequest(kRoom101, TGuestCardKind::CheckIn, QDateTime::currentDateTime())).Outcome,
                  TIssueOutcome::Issued);
        expected << text("Check-in: room 101, card no. " + stay + ", guest Guest", "入住：房间 101，卡号 " + stay + "，客人 Guest")
                 << text("Card written: Guest Card no. " + stay + "-0, 101", "写卡：宾客卡 卡号 " + stay + "-0，101");
        NewGuestCard("second" + t);
        // The roommate shares the stay number and gets the next sub-number, so the first round
        // expects 40002-1.
        ASSERT_EQ(DeskIssue(TabRequest(kRoom101, TGuestCardKind::Roommate, QDateTime::currentDateTime())).Outcome,
                  TIssueOutcome::Issued);
        expected << text("Roommate card: room 101, card no. " + stay + "-1, guest Guest",
                         "同住卡：房间 101，卡号 " + stay + "-1，客人 Guest")
                 << text("Card written: Guest Card no. " + stay + "-1, 101", "写卡：宾客卡 卡号 " + stay + "-1，101");
        TPresentedGuestCard card;
        // The card presented is the one still on the reader, the roommate's, which is why the
        // relet is logged for sub-number 1 and not 0.
        ASSERT_EQ(DeskPresented(Room(kRoom101), false, &card), TPresentedCard::Found);
        const TStayDates relet = StayFrom(QDateTime::fromString(card.Row.CheckInTime, "yyyy-MM-dd HH:mm:ss"), 3);
        ASSERT_EQ(DeskRelet(card, relet, false).Outcome, TIssueOutcome::Issued);
        // The end is taken from the same dates that were passed to the relet, so the expected text
        // does not depend on when the test runs.
        const QString end = relet.CheckOut().toString("yyyy-MM-dd HH:mm:ss");
        expected << text("Relet: room 101, card no. " + stay + "-1, check-out " + end,
                         "续住：房间 101，卡号 " + stay + "-1，退房时间 " + end)
                 << text("Card written: Guest Card no. " + stay + "-1, 101", "写卡：宾客卡 卡号 " + stay + "-1，101");
        Settings().CheckOutAll = true;
        // The answer has to be queued before the check-out asks its question. The two cards
        // counted are the main card and the roommate's; the relet rewrote a card and added none.
        db.prompter->Answer(mbYes);
        ASSERT_EQ(DeskCheckOut(Room(kRoom101)).Outcome, TCheckOutOutcome::CheckedOut);
        expected << text("Check-out: room 101, 2 guest card(s) checked out", "退房：房间 101，2 张宾客卡已退房");

        // A staff card written and disabled; the blacklist.
        NewGuestCard("locking" + t);
        TCardRequest holder;
        holder.CardType = 26;
        holder.HolderPicked = true;
        holder.HolderNo = "7";
        holder.HolderName = "Ann";
        holder.Expiry = QDateTime::currentDateTime().addDays(30);
        TCardInfo info;
        ASSERT_EQ(DeskIssueCard(holder, info).Outcome, TIssueOutcome::Issued);
        expected << text("Card written: Locking Card no. " + locking + "-0, Ann", "写卡：闭锁卡 卡号 " + locking + "-0，Ann");
        // No card is named here: the step takes the locking card just written, which is still on
        // the reader.
        ASSERT_EQ(RunDisabledStep(DeskCardReader()).Outcome, TDisabledOutcome::Disabled);
        expected << text("Card disabled: Locking Card no. " + locking + "-0", "注销卡：闭锁卡 卡号 " + locking + "-0");
        // Card type, number and sub-number of the same locking card, as the expected text shows.
        const TBlacklistRow listed{26, locking.toInt(), 0};
        ASSERT_EQ(AddBlacklistRow(listed), TBlacklistAdd::Added);
        ASSERT_TRUE(RemoveBlacklistRow(listed));
        ASSERT_TRUE(ClearBlacklistRows());
        expected << text("Blacklist: Locking Card no. " + locking + "-0 added", "黑名单：增加 闭锁卡 卡号 " + locking + "-0")
                 << text("Blacklist: Locking Card no. " + locking + "-0 removed", "黑名单：删除 闭锁卡 卡号 " + locking + "-0")
                 << text("Blacklist cleared", "清空黑名单");

        // Operators and log-ins.
        const QString code = "op" + t;
        // A new operator's first password is the code itself, as the log-in on the next line
        // shows. The operator has to exist until the password change and the edit are done, so the
        // deletion comes last.
        ASSERT_EQ(TOperatorAdmin::Add(code, "Clerk " + t, QString(60, '1')), TOperatorEdit::Ok);
        EXPECT_EQ(CheckLogin(code, code, nullptr, nullptr), TLoginCheck::Ok);
        EXPECT_EQ(CheckLogin(code, "wrong", nullptr, nullptr), TLoginCheck::WrongPassword);
        EXPECT_EQ(CheckLogin("nobody" + t, "x", nullptr, nullptr), TLoginCheck::UnknownCode);
        ASSERT_TRUE(ChangePassword(code, "secret"));
        ASSERT_EQ(TOperatorAdmin::Modify(code, "Head " + t, QString(60, '0')), TOperatorEdit::Ok);
        ASSERT_EQ(TOperatorAdmin::Delete(code, "1234"), TOperatorEdit::Ok);
        expected << text("Operator added: " + code + " (Clerk " + t + ")", "增加操作员：" + code + "（Clerk " + t + "）")
                 << text("Log-in of Clerk " + t, "操作员 Clerk " + t + " 登录")
                 << text("Refused log-in with the code " + code + ": The password is wrong.",
                         "代码 " + code + " 登录被拒绝：密码错误。")
                 << text("Refused log-in with the code nobody" + t + ": There is no operator with this code.",
                         "代码 nobody" + t + " 登录被拒绝：没有该代码的操作员。")
                 << text("Password changed", "修改密码")
                 << text("Operator modified: " + code + " (Head " + t + "), name and permissions saved",
                         "修改操作员：" + code + "（Head " + t + "），已保存姓名和权限")
                 << text("Operator deleted: " + code, "删除操作员：" + code);

        // Setup: buildings, room types, rooms, departments, staff, lifts (sections: tests/setup).
        int no = 0;
        ASSERT_EQ(AddNumberedRow(TNumberedTable::Block, "Wing " + t, 8, &no), TSetupEdit::Ok);
        ASSERT_EQ(RenameNumberedRow(TNumberedTable::Block, no, "Annex " + t), TSetupEdit::Ok);
        ASSERT_EQ(DeleteNumberedRow(TNumberedTable::Block, no, "Annex " + t), TSetupEdit::Ok);
        ASSERT_EQ(AddNumberedRow(TNumberedTable::RoomType, "Suite " + t, 100, &no), TSetupEdit::Ok);
        TNewRoom room;
        room.BlockNo = 1;
        room.FloorNo = 2;
        room.RoomCode = QString("001002%1000").arg(round + 1, 3, 10, QChar('0'));
        room.RoomName = "2" + t;
        room.LockNo = 520 + round;
        ASSERT_EQ(AddRoomRow(room), TRoomEdit::Ok);
        ASSERT_EQ(ModifyRoomRow(room.RoomCode, "2" + t + "x", 0, 0), TRoomEdit::Ok);
        // Just the room code is passed, yet the row names the room, and with its changed name: 2Ex
        // in the first round. A deleted lift, in contrast, is logged by its number.
        ASSERT_EQ(DeleteRoomRow(room.RoomCode), TRoomEdit::Ok);
        ASSERT_EQ(AddDepartment("Desk " + t, 100, &no), TSetupEdit::Ok);
        TEmployee employee;
        employee.Name = "Bea " + t;
        employee.DeptNo = no;
        ASSERT_EQ(AddEmployee(&employee, 500), TSetupEdit::Ok);
        ASSERT_EQ(AddLift("Lift " + t, 8, &no), TSetupEdit::Ok);
        ASSERT_EQ(DeleteLift(no), TSetupEdit::Ok);
        const QString lift = QString::number(no);
        expected << text("Added building: Wing " + t, "增加楼栋：Wing " + t)
                 << text("Modified building: Annex " + t, "修改楼栋：Annex " + t)
                 << text("Deleted building: Annex " + t, "删除楼栋：Annex " + t)
                 << text("Added room type: Suite " + t, "增加房间类型：Suite " + t)
                 << text("Added room: 2" + t, "增加房间：2" + t)
                 << text("Modified room: 2" + t + "x", "修改房间：2" + t + "x")
                 << text("Deleted room: 2" + t + "x", "删除房间：2" + t + "x")
                 << text("Added department: Desk " + t, "增加部门：Desk " + t)
                 << text("Added employee: Bea " + t, "增加员工：Bea " + t)
                 << text("Added lift: Lift " + t, "增加电梯：Lift " + t)
                 << text("Deleted lift: " + lift, "删除电梯：" + lift);

        // The system identity.
        TSystemChange change;
        change.name = "Hotel " + t;
        change.id = "ZUVURI56";
        // The ID is the same in both rounds, and the row is expected to state it each time beside
        // the new name.
        ASSERT_EQ(SaveSystemChange(change), TSystemSave::Saved);
        expected << text("System identity changed: system name Hotel " + t + ", system ID ZUVURI56",
                         "修改系统标识：系统名称 Hotel " + t + "，系统号 ZUVURI56");

        QStringList operators;
        EXPECT_EQ(RowsAfter(start, &operators), expected);
        // A log-in is the operator's own, a refused one the code typed; the rest the desk's.
        EXPECT_EQ(operators.count(code), 3);
        // With the three rows under the new operator's code (log-in, wrong password, password
        // change) this makes four that are not the desk's. Of the 31 rows in a round, 27 remain
        // for operator 1234.
        EXPECT_EQ(operators.count("nobody" + t), 1);
        EXPECT_EQ(operators.count("1234"), expected.size() - 4);
        ++round;
    }
}

// Several failures run one after another against a single mark, and the log is checked once at the
// end, so a row left by one of them shows up there with its text.
TEST_P(OperatorLogTest, AnActionThatRollsBackOrIsRefusedLeavesNoRow)
{
    db.home->UseLanguage("English.ini");
    const int start = LastIndex();
    // The card is not written: its number stays taken (a row never written), no stay
    // begins and nothing is logged.
    TakeCardAway();
    EXPECT_EQ(DeskIssue(TabRequest(kRoom101, TGuestCardKind::CheckIn, QDateTime::currentDateTime())).Outcome,
              TIssueOutcome::NotWritten);
    EXPECT_EQ(GuestRows(kRoom101), QStringList{"27/40002/0/0/0"});
    // A building still holding rooms is not deleted.
    EXPECT_EQ(DeleteNumberedRow(TNumberedTable::Block, 1, "Main"), TSetupEdit::InUse);
    // A statement that fails takes its log row with it, and a log row that cannot be
    // written takes its action.
    EXPECT_FALSE(RunSQLLogged("update zqNoSuchTable set x = 1", {}, "LOG_0040"));
    // With the table renamed, the insert of the log row fails while the department's own statement
    // is still valid, which tests the rollback in the other direction.
    db.Run("alter table zqLog rename to zqLogAway");
    int no = 0;
    EXPECT_EQ(AddDepartment("Kitchen", 100, &no), TSetupEdit::Failed);
    // The name must be restored before RowsAfter reads zqLog below.
    db.Run("alter table zqLogAway rename to zqLog");
    QSqlQuery q = db.dm->NewQuery();
    // The next() call moves onto the single row of the count; without it value(0) would have
    // nothing to read.
    ASSERT_TRUE(db.dm->OpenSQL(q, "select count(*) from zqBase where base_name = 'Kitchen'") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    EXPECT_TRUE(RowsAfter(start).isEmpty()) << RowsAfter(start).join(" | ").toStdString();
}

TEST_P(OperatorLogTest, TheLogIsReadByDayAndOperator)
{
    // The rows are inserted directly to give them fixed times and operators. The case without
    // filters expects exactly these three, so the log has to be empty when the test starts.
    db.Run("insert into zqLog(log_time,log_description,log_operator,log_computer) values"
           " ('2026-12-01 08:00:00','a','Ann','d1'), ('2026-12-02 09:00:00','b','bob','d1'),"
           " ('2026-12-03 10:00:00','c','ANN','d2')");
    struct TCase {
        const char* since;
        const char* oper;
        QStringList descriptions;
    };
    // An empty string means no filter. The start day is included: 2026-12-02 keeps the row of
    // 09:00 that day. Operators match regardless of case, so ann finds Ann and ANN. Both filters
    // together leave c, since a is too early. A day after the last row gives an empty list, and
    // the read still succeeds.
    const TCase cases[] = {{"", "", {"a", "b", "c"}}, {"2026-12-02", "", {"b", "c"}}, {"", "ann", {"a", "c"}},
                           {"2026-12-02", "Ann", {"c"}}, {"2027-01-01", "", {}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.since) + "/" + c.oper);
        QList<TOperatorLogRow> rows;
        ASSERT_TRUE(ReadOperatorLog(c.since, c.oper, &rows));
        QStringList got;
        for (const TOperatorLogRow& r : rows)
            got << r.Description;
        EXPECT_EQ(got, c.descriptions);
    }
}

// Each test runs once per database; the second parameter has the single value 0, so it adds no
// further runs.
INSTANTIATE_TEST_SUITE_P(Cards, OperatorLogTest,
                         ::testing::Combine(::testing::Values(TBackend::Sqlite, TBackend::Postgres), ::testing::Values(0)),
                         TIssuingParamName());
