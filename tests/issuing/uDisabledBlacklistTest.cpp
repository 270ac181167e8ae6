// The disabled step for each kind of card it meets, the blacklist limits, and the
// terminating card that carries the blacklist.
#include "card/layout/uCardDecode.h"
#include "card/layout/uCardEncoder.h"
#include "card/layout/uCardFields.h"
#include "config/uLanguage.h"
#include "issuing/uBlacklist.h"
#include "issuing/uCardIssue.h"
#include "issuing/uDisabledCard.h"
#include "tests/issuing/uIssuingFixture.h"

namespace {
// The step as the desk runs it: its message shown through the prompter.
TDisabledResult DeskDisable()
{
    if (!AskYesNo(DisabledStepQuestion())) return TDisabledResult();
    const TDisablePlan plan = PlanDisabling(DeskCardReader());
    if (plan.Ready && !AskYesNo(plan.Question)) return TDisabledResult();
    const TDisabledResult r = CarryOutDisabling(DeskCardReader(), plan);
    ShowOutcome(r.Reason);
    return r;
}
using DisabledCard = IssuingTest;
using Blacklist = IssuingTest;

TCardRequest Employee()
{
    TCardRequest r;
    r.CardType = 34;
    r.HolderPicked = true;
    r.HolderNo = "3";
    r.HolderName = "Bo";
    r.Expiry = QDateTime(QDate(2031, 1, 1), QTime(0, 0));
    return r;
}

QByteArray Filled(uint8_t fill)
{
    QByteArray h(15, char(fill));
    h.append(char(CardChecksum(reinterpret_cast<const uint8_t*>(h.constData()), 15)));
    return h;
}

void InsertCard(TCardStoreDb& db, int type, int no, int sub, const QString& roomCode = "", const QString& name = "")
{
    db.Run("insert into zqCard(card_type, card_no, subcard_no, room_code, emp_name, card_status) values(?,?,?,?,?,0)",
           {type, no, sub, roomCode, name});
}
// The number of zqBlackList rows as the store counts them (-1 when it failed).
int BlacklistRows()
{
    int count = -1;
    return CountBlacklist(&count) ? count : -1;
}
}  // namespace

// Each row of the step's table: an employee card with its row, a relet guest card
// found under type 14, a card already cleared, a security card without a row.

TEST_P(DisabledCard, EachCardMeetsItsRule)
{
    TCardInfo info;
    ASSERT_EQ(DeskIssueCard(Employee(), info).Outcome, TIssueOutcome::Issued);
    db.prompter->Clear();
    db.prompter->Answer(mbYes);
    db.prompter->Answer(mbYes);  // the card named
    Globals().CurrentOperatorCode = "0042";
    TDisabledResult r = DeskDisable();
    EXPECT_EQ(r.Outcome, TDisabledOutcome::Disabled);
    EXPECT_EQ(db.Boxes(), QStringList({"CARD_MSG_0078", "CARD_MSG_3111", "CARD_MSG_0080"}));
    EXPECT_EQ(db.prompter->boxes.value(1).text,
              LangFormat(LangText("CARD_MSG_3111"), {"CARD_TYPE_34", "1", "0", "Bo"}));
    EXPECT_EQ(ReadHeader(), Filled(0xFF));
    QList<TDisabledCardRow> rows;
    ASSERT_TRUE(ReadDisabledCards(&rows));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].CardType, 34);
    EXPECT_EQ(rows[0].DisablerId, "0042");
    EXPECT_FALSE(rows[0].DisabledTime.isEmpty());

    // Presented again: already disabled, nothing changes.
    db.prompter->Clear();
    db.prompter->Answer(mbYes);
    EXPECT_EQ(DeskDisable().Outcome, TDisabledOutcome::AlreadyCleared);
    EXPECT_EQ(db.Boxes(), QStringList({"CARD_MSG_0078", "CARD_MSG_0081"}));

    // A relet guest card: its row is of type 14 for the room of its lock.
    db.Run("insert into zqRoom(block_no, floor_no, room_code, room_name, lock_no, lock_type) values(1,2,'001002003000','203',515,0)");
    InsertCard(db, 14, 40002, 0, "001002003000");
    NewCard();
    TCardInfo guest;
    guest.SysCode = CurrentSystemCode();
    guest.CardType = 27;
    guest.CardNo = 40002;
    guest.LockNo = 515;
    guest.CardTime = QDateTime(QDate(2031, 1, 1), QTime(12, 0));
    const TEncodedCard guestCard = EncodeGuestCard(guest);
    ASSERT_TRUE(guestCard.Ok);
    ASSERT_EQ(WriteCardWithStoredKeys(DeskCardReader(), guestCard.Image), 0);
    db.prompter->Clear();
    db.prompter->Answer(mbYes);
    db.prompter->Answer(mbNo);  // No once the card is named: nothing written
    const QByteArray relet = Dump();
    EXPECT_EQ(DeskDisable().Outcome, TDisabledOutcome::Declined);
    EXPECT_EQ(db.Boxes(), QStringList({"CARD_MSG_0078", "CARD_MSG_3112"}));
    EXPECT_EQ(Dump(), relet);
    db.prompter->Answer(mbYes);
    db.prompter->Answer(mbYes);
    EXPECT_EQ(DeskDisable().Outcome, TDisabledOutcome::Disabled);
    EXPECT_EQ(ReadHeader(), Filled(13));
    EXPECT_EQ(Count("select count(*) from zqCard where card_type = 14 and card_status = 1"), 1);

    // The cleared guest card itself (type byte 13, no row).
    db.prompter->Clear();
    db.prompter->Answer(mbYes);
    EXPECT_EQ(DeskDisable().Outcome, TDisabledOutcome::AlreadyCleared);

    // A security card without a row: no message at all, nothing written.
    NewCard();
    TCardInfo security = guest;
    security.CardType = 32;
    security.CardNo = 9;
    const TEncodedCard securityCard = EncodeCard(security);
    ASSERT_TRUE(securityCard.Ok);
    ASSERT_EQ(WriteCardWithStoredKeys(DeskCardReader(), securityCard.Image), 0);
    const QByteArray before = Dump();
    db.prompter->Clear();
    db.prompter->Answer(mbYes);
    EXPECT_EQ(DeskDisable().Outcome, TDisabledOutcome::NoRecord);
    EXPECT_EQ(db.Boxes(), QStringList{"CARD_MSG_0078"});
    EXPECT_EQ(Dump(), before);

    // A blank card: no card data to disable, and the box says just that.
    NewCard();
    const QByteArray blank = Dump();
    db.prompter->Clear();
    db.prompter->Answer(mbYes);
    EXPECT_EQ(DeskDisable().Outcome, TDisabledOutcome::BadChecksum);
    EXPECT_EQ(db.Boxes(), QStringList({"CARD_MSG_0078", "CARD_MSG_0095"}));
    EXPECT_EQ(Dump(), blank);

    // Declined: nothing read.
    db.prompter->Clear();
    EXPECT_EQ(DeskDisable().Outcome, TDisabledOutcome::Declined);
    EXPECT_EQ(Count("select count(*) from zqCard where card_status = 1"), 2);
}

// A card that cannot be written is not marked.
TEST_P(DisabledCard, AnUnwrittenCardStaysEnabled)
{
    TCardInfo info;
    ASSERT_EQ(DeskIssueCard(Employee(), info).Outcome, TIssueOutcome::Issued);
    // Readable, but the card refuses every write.
    if (!emulator) GTEST_SKIP() << "write faults are made by the PN532 emulator";
    emulator->Emulator().SetRefuseWrites(true);
    db.prompter->Clear();
    db.prompter->Answer(mbYes);
    db.prompter->Answer(mbYes);
    EXPECT_EQ(DeskDisable().Outcome, TDisabledOutcome::NotWritten);
    EXPECT_TRUE(db.Boxes().contains("CARD_MSG_0079"));
    EXPECT_EQ(Count("select count(*) from zqCard where card_status = 1"), 0);
}

// 76 at most (">>" over 10 cards with 75 listed adds one and says the list is
// full), a card listed once, and the terminating card carrying the list.
TEST_P(Blacklist, LimitsAndTheTerminatingCard)
{
    for (int i = 0; i < 75; ++i) db.Run("insert into zqBlackList(card_type, card_no, subcard_no) values(25, ?, 0)", {i});
    QList<TBlacklistRow> ten;
    for (int i = 0; i < 10; ++i) {
        InsertCard(db, 34, 100 + i, 1, "", "Cy");
        ten.append({34, 100 + i, 1});
    }
    const TBlacklistAssign assigned = AssignToBlacklist(ten);
    EXPECT_EQ(assigned.Added, 1);
    EXPECT_EQ(assigned.Reason.Key(), "CARD_MSG_0087");
    EXPECT_TRUE(db.Boxes().isEmpty()) << "the caller shows it";
    EXPECT_EQ(BlacklistRows(), 76);
    EXPECT_EQ(AddBlacklistRow({34, 105, 1}), TBlacklistAdd::Full);

    db.Run("delete from zqBlackList where card_type = 25");
    EXPECT_EQ(AddBlacklistRow({34, 100, 1}), TBlacklistAdd::Listed);
    EXPECT_EQ(AssignToBlacklist({{34, 101, 1}, {34, 101, 1}}).Added, 1);
    EXPECT_EQ(BlacklistRows(), 2);

    QList<TBlacklistCard> listed;
    ASSERT_EQ(ReadBlacklistCards(&listed), TBlacklistRead::Read);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[1].CardNo, 101);
    EXPECT_EQ(listed[1].EmpName, "Cy");

    // Conditions: a blank sub-number is 0, a text that is no number is refused.
    TIssuedCardConditions c;
    c.BySubNo = true;
    QList<TBlacklistCard> found;
    ASSERT_EQ(ReadIssuedCards(c, &found), TBlacklistRead::Read);
    EXPECT_TRUE(found.isEmpty());
    c.SubNoText = "1";
    c.ByHolder = true;
    c.Holder = "Cy";
    ASSERT_EQ(ReadIssuedCards(c, &found), TBlacklistRead::Read);
    EXPECT_EQ(found.size(), 10);
    EXPECT_EQ(found[0].CardNo, 109);  // newest first
    c.SubNoText = "x";
    EXPECT_EQ(ReadIssuedCards(c, &found), TBlacklistRead::BadNumber);

    // The terminating card carries both rows in card order.
    TCardRequest r = Employee();
    r.CardType = 35;
    TCardInfo info;
    ASSERT_EQ(DeskIssueCard(r, info).Outcome, TIssueOutcome::Issued);
    ASSERT_EQ(ReadHeader().size(), 16);
    EXPECT_EQ(ReadBlock(0)[11], 2);

    // Removing and emptying ask nothing: the window and the terminal ask first.
    db.prompter->Clear();
    EXPECT_TRUE(RemoveBlacklistRow({34, 100, 1}));
    EXPECT_EQ(BlacklistRows(), 1);
    EXPECT_TRUE(ClearBlacklistRows());
    EXPECT_EQ(BlacklistRows(), 0);
    EXPECT_TRUE(db.Boxes().isEmpty());
}

ZV_ISSUING_CASES(DisabledCard);
ZV_ISSUING_VIRTUAL_CASES(Blacklist);
