// Issuing every staff and function card: what the card carries read back through
// ReadCard, its zqCard row, the numbering rules, and that a refused, unwritten or
// unstored card leaves no trace.
#include "card/layout/uCardDecode.h"
#include "card/layout/uCardFields.h"
#include "issuing/uCardIssue.h"
#include "issuing/uCardKinds.h"
#include "issuing/uCardNumbering.h"
#include "tests/issuing/uIssuingFixture.h"

#include <functional>

namespace {
// The expiry Holder() asks for. The time of day matters: the passage case expects 2031-02-03
// 00:00:00 in its row, which shows that this type drops the 04:05.
const QDateTime kChosen(QDate(2031, 2, 3), QTime(4, 5));

// A request with a picked holder. EveryTypeIsWrittenAndStored expects the default number 7 and
// name "Ann" in the row of every such case. NewNumber is left alone, so types that offer
// Substitute take a sub-number.
TCardRequest Holder(int type, const QString& no = "7", const QString& name = "Ann")
{
    TCardRequest r;
    r.CardType = type;
    r.HolderPicked = true;
    r.HolderNo = no;
    r.HolderName = name;
    r.Expiry = kChosen;
    return r;
}

// One card type with the request that issues it and what must come out. The request is a function,
// so each run builds it afresh although the list of cases is static.
struct TIssueCase {
    const char* name;
    std::function<TCardRequest()> request;
    // On an empty table a substitute card gets 0 and 1, while a new number gives 1 and 0.
    int cardNo, subNo;
    // In the setting case, for example, the edits 30 and 29 come out doubled as 3C (60) and 3A
    // (58); in the query case the part "B" comes out as its character code 42.
    QByteArray extras;                       // header bytes 11..14 ("" = not checked)
    // May be null for a case with nothing to check beyond the columns common to all.
    std::function<void(const QVariantMap&)> row;  // the stored row
};

QString Text(const QVariant& v) { return v.toString(); }

const QList<TIssueCase>& IssueCases()
{
    // Each type appears only once, and the expected numbers depend on that: all cases go into one
    // table, where a second card of a type would get the next number.
    static const QList<TIssueCase> cases = {
        {"setting", [] { TCardRequest r; r.CardType = 21; r.MotorEdit = 30; r.PressureEdit = 29; return r; }, 1, 0,
         QByteArray::fromHex("093C3A00"), [](const QVariantMap& row) { EXPECT_EQ(Text(row["emp_name"]), ""); }},
        {"secret", [] { TCardRequest r; r.CardType = 22; return r; }, 1, 0, QByteArray::fromHex("FFFFFFFF"), nullptr},
        {"lockno", [] { TCardRequest r; r.CardType = 23; r.RoomPicked = true; r.RoomCode = "001002003000";
                        r.LockNoText = "515"; r.Passage = true; return r; }, 1, 0, QByteArray(),
         [](const QVariantMap& row) {
             EXPECT_EQ(Text(row["room_code"]), "001002003000");
             EXPECT_EQ(row["card_passage"].toInt(), 1);
         }},
        {"emergency", [] { TCardRequest r = Holder(25); r.Passage = true; return r; }, 0, 1,
         QByteArray::fromHex("01000000"), [](const QVariantMap& row) { EXPECT_EQ(row["card_passage"].toInt(), 1); }},
        {"locking", [] { return Holder(26); }, 1, 0, QByteArray::fromHex("00000000"), nullptr},
        {"clear", [] { TCardRequest r = Holder(30); r.ClearMask = 65; return r; }, 1, 0, QByteArray::fromHex("41000000"),
         [](const QVariantMap& row) {
             // The same mask as on the card, where 65 is the byte 41 in the expected extras.
             EXPECT_EQ(row["card_clear"].toInt(), 65);
             EXPECT_EQ(row["card_temporary"].toInt(), 0);
         }},
        {"gaffer", [] { TCardRequest r = Holder(28); r.RoomSection = 2; r.TimeSection = 3; return r; }, 0, 1,
         QByteArray::fromHex("02030000"), [](const QVariantMap& row) {
             // Sections 2 and 3 are stored in the row and also stand in the first two extra bytes,
             // 02 03.
             EXPECT_EQ(row["room_section"].toInt(), 2);
             EXPECT_EQ(row["time_section"].toInt(), 3);
         }},
        {"floor", [] { TCardRequest r = Holder(29); r.RoomPicked = true; r.RoomCode = "001003002000"; r.LockNoText = "770";
                       return r; }, 0, 1, QByteArray::fromHex("03000000"),
         [](const QVariantMap& row) {
             // The floor comes from the lock number: 770 is 3 * 256 + 2, so floor 3, which is also
             // the first extra byte.
             EXPECT_EQ(row["floor_no"].toInt(), 3);
             EXPECT_EQ(Text(row["room_code"]), "001003002000");
         }},
        {"query", [] { TCardRequest r = Holder(31); r.Choices.QueryPart = "B"; return r; }, 1, 0,
         QByteArray::fromHex("42000000"), nullptr},
        {"security", [] { TCardRequest r = Holder(32); r.NewNumber = true; r.Choices.Open = true; r.Choices.Unlock = true;
                          return r; }, 1, 0, QByteArray::fromHex("0515153E"), nullptr},
        {"employee", [] { return Holder(34); }, 0, 1, QByteArray::fromHex("00000000"), nullptr},
        {"passage", [] { return Holder(36); }, 0, 1, QByteArray::fromHex("00000000"),
         [](const QVariantMap& row) { EXPECT_EQ(Text(row["expire_time"]), "2031-02-03 00:00:00"); }},
        {"terminating", [] { return Holder(35); }, 0, 1, QByteArray::fromHex("00000000"), nullptr},
        {"control", [] { TCardRequest r = Holder(50); r.Choices.LiftTypeIndex = 1; r.Choices.LiftControlFlag = false;
                         return r; }, 0, 1, QByteArray::fromHex("00030000"), nullptr},
    };
    return cases;
}

using CardIssue = IssuingTest;
using CardNumbering = IssuingTest;
}  // namespace

// Every type: the header read back field by field and the row as stored.
TEST_P(CardIssue, EveryTypeIsWrittenAndStored)
{
    for (const TIssueCase& c : IssueCases()) {
        SCOPED_TRACE(c.name);
        NewCard();
        TCardInfo info;
        const TCardRequest request = c.request();
        const TIssueResult result = DeskIssueCard(request, info);
        ASSERT_EQ(result.Outcome, TIssueOutcome::Issued) << db.Boxes().join(" | ").toStdString();
        EXPECT_EQ(db.Boxes(), QStringList({"CARD_MSG_0043", "CARD_MSG_0048"}));
        db.prompter->Clear();
        EXPECT_EQ(result.CardNo, c.cardNo);
        EXPECT_EQ(result.SubNo, c.subNo);

        const QByteArray h = ReadHeader();
        ASSERT_EQ(h.size(), 16);
        const auto* bytes = reinterpret_cast<const uint8_t*>(h.constData());
        const TCardHeader header = DecodeCardHeader(bytes);
        EXPECT_EQ(header.Validity, THeaderValidity::Valid);
        EXPECT_EQ(header.SysCode, CurrentSystemCode());
        EXPECT_EQ(header.CardType, request.CardType);
        EXPECT_EQ(header.CardNo, c.cardNo);
        EXPECT_EQ(header.SubNo, c.subNo);
        if (!c.extras.isEmpty()) {
            EXPECT_EQ(h.mid(11, 4).toHex(), c.extras.toHex());
        }

        const QVariantMap row = LastRow();
        EXPECT_EQ(row["card_type"].toInt(), request.CardType);
        EXPECT_EQ(row["card_no"].toInt(), c.cardNo);
        EXPECT_EQ(row["subcard_no"].toInt(), c.subNo);
        EXPECT_EQ(row["card_status"].toInt(), 0);
        EXPECT_EQ(Text(row["oper_code"]), "1234");
        EXPECT_EQ(row["emp_no"].toInt(), request.HolderPicked ? 7 : 0);
        EXPECT_EQ(Text(row["emp_name"]), request.HolderPicked ? "Ann" : "");
        // The card carries the stored time (but the lock number card, whose time bytes hold its lock).
        if (request.CardType != 23) {
            uint8_t time[5];
            PutCardTime(time, QDateTime::fromString(Text(row["expire_time"]), "yyyy-MM-dd HH:mm:ss"), 5);
            EXPECT_EQ(h.mid(6, 5), QByteArray(reinterpret_cast<const char*>(time), 5));
        } else {
            EXPECT_EQ(h.mid(6, 4).toHex(), QByteArray("02030002"));
            EXPECT_EQ(uint8_t(h[14]), 1);
        }
        if (c.row) c.row(row);
    }
    EXPECT_EQ(Count("select count(*) from zqCard"), IssueCases().size());
}

// The time card: now (the server's clock on PostgreSQL) plus the delay.
TEST_P(CardNumbering, TimeCardRunsTheDelayOn)
{
    TCardRequest r;
    r.CardType = 24;
    r.DelayText = "5";
    TCardInfo info;
    const QDateTime before = QDateTime::currentDateTime();
    ASSERT_EQ(DeskIssueCard(r, info).Outcome, TIssueOutcome::Issued);
    const QDateTime stored = QDateTime::fromString(Text(LastRow()["expire_time"]), "yyyy-MM-dd HH:mm:ss");
    EXPECT_LE(std::abs(before.addSecs(300).secsTo(stored)), 5);

    for (const char* blank : {"", "x5"}) {
        r.DelayText = blank;
        TRequestField focus;
        EXPECT_FALSE(PrepareCard(r, info, &focus).IsDone());
        EXPECT_EQ(focus, TRequestField::Delay);
    }
}

// Substitute and New, per floor, and the sub-number limit.
TEST_P(CardNumbering, NumbersFollowTheStoredCards)
{
    const auto issue = [&](TCardRequest r) {
        TCardInfo info;
        const TIssueResult result = DeskIssueCard(r, info);
        return result.Outcome == TIssueOutcome::Issued ? QString("%1/%2").arg(result.CardNo).arg(result.SubNo)
                                                       : QString("refused");
    };
    TCardRequest employee = Holder(34);
    EXPECT_EQ(issue(employee), "0/1");
    EXPECT_EQ(issue(employee), "0/2");
    employee.NewNumber = true;
    EXPECT_EQ(issue(employee), "1/0");
    EXPECT_EQ(issue(employee), "2/0");
    employee.NewNumber = false;
    EXPECT_EQ(issue(employee), "2/1");

    TCardRequest security = Holder(32);
    security.NewNumber = true;
    EXPECT_EQ(issue(security), "1/0");
    EXPECT_EQ(issue(security), "2/0");

    // Floor cards count per floor (lock number div 256).
    TCardRequest floor3 = Holder(29);
    floor3.RoomPicked = true;
    floor3.LockNoText = "770";
    TCardRequest floor5 = floor3;
    floor5.LockNoText = "1281";
    floor3.NewNumber = floor5.NewNumber = true;
    EXPECT_EQ(issue(floor3), "1/0");
    EXPECT_EQ(issue(floor3), "2/0");
    EXPECT_EQ(issue(floor5), "1/0");
    floor5.NewNumber = false;
    EXPECT_EQ(issue(floor5), "1/1");

    // EmergencyCard = 2: sub-number 1 passes, 2 is refused, a New card passes.
    Settings().EmergencyCard = 2;
    TCardRequest emergency = Holder(25);
    EXPECT_EQ(issue(emergency), "0/1");
    db.prompter->Clear();
    EXPECT_EQ(issue(emergency), "refused");
    EXPECT_EQ(db.Boxes(), QStringList{"CARD_MSG_0040"});
    emergency.NewNumber = true;
    EXPECT_EQ(issue(emergency), "1/0");

    // A card type without the Substitute choice always takes a new number.
    TCardRequest locking = Holder(26);
    EXPECT_EQ(issue(locking), "1/0");
    EXPECT_EQ(issue(locking), "2/0");
}

// Refused, cancelled and unwritten cards change nothing in the database, and a
// refused card is never written.
TEST_P(CardIssue, NothingIsStoredWithoutAWrittenCard)
{
    const QByteArray blank = Dump();
    struct TRefusal {
        const char* name;
        TCardRequest request;
        const char* box;
        TRequestField focus;
    };
    TCardRequest noHolder = Holder(34);
    noHolder.HolderPicked = false;
    TCardRequest noRoom;
    noRoom.CardType = 23;
    TCardRequest noFloor = Holder(29);
    TCardRequest noRoomSection = Holder(28);
    noRoomSection.TimeSection = 1;
    TCardRequest noTimeSection = Holder(28);
    noTimeSection.RoomSection = 1;
    TCardRequest motor;
    motor.CardType = 21;
    motor.MotorEdit = 5;
    motor.PressureEdit = 6;
    const QList<TRefusal> refusals = {
        {"holder", noHolder, "CARD_MSG_0057", TRequestField::Holder},
        {"room", noRoom, "CARD_MSG_0055", TRequestField::Room},
        {"floor", noFloor, "CARD_MSG_0058", TRequestField::Floor},
        {"room section", noRoomSection, "CARD_MSG_0060", TRequestField::RoomSection},
        {"time section", noTimeSection, "CARD_MSG_0059", TRequestField::TimeSection},
        {"motor", motor, "CARD_MSG_0082", TRequestField::Motor},
    };
    for (const TRefusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        db.prompter->Clear();
        TCardInfo info;
        // Nothing is shown by the issue itself: the refusal comes back with its key.
        const TIssueResult result = IssueCard(DeskCardReader(), refusal.request, info);
        EXPECT_EQ(result.Outcome, TIssueOutcome::Refused);
        EXPECT_EQ(result.Focus, refusal.focus);
        EXPECT_TRUE(db.Boxes().isEmpty()) << db.Boxes().join(" | ").toStdString();
        EXPECT_EQ(result.Reason.Key(), refusal.box);
    }

    // Cancelled at the question.
    db.prompter->Clear();
    db.prompter->Answer(mbCancel);
    TCardInfo info;
    EXPECT_EQ(DeskIssueCard(Holder(34), info).Outcome, TIssueOutcome::Cancelled);
    EXPECT_EQ(Dump(), blank);
    EXPECT_EQ(Count("select count(*) from zqCard"), 0);

    // No card on the reader: not written; its number stays taken, recorded as never
    // written, so the next card gets the next number.
    TakeCardAway();
    db.prompter->Clear();
    EXPECT_EQ(DeskIssueCard(Holder(34), info).Outcome, TIssueOutcome::NotWritten);
    EXPECT_TRUE(db.Boxes().contains("CARD_MSG_0047"));
    EXPECT_EQ(Count("select count(*) from zqCard where write_state = 2"), 1);
    NewCard();
    EXPECT_EQ(DeskIssueCard(Holder(34), info).Outcome, TIssueOutcome::Issued);
    EXPECT_EQ(CardRows(), (QStringList{"34/0/1", "34/0/2"}));
    EXPECT_EQ(Count("select write_state from zqCard where subcard_no = 2"), 0);
}

// A failing reservation leaves the card unwritten; a confirmation that fails after
// the write clears the card with the job's keys and leaves its row being written.
TEST_P(CardIssue, AnUnstoredCardIsNeverLeftOpen)
{
    const QByteArray blank = Dump();
    const bool server = Backend() == TBackend::Postgres;
    const auto refuse = [&](const QString& name, const QString& when) {
        if (server) {
            db.Run(QString("create trigger %1 %2 on zqCard for each row execute function zv_refuse()").arg(name, when));
        } else {
            RawExec(QString("create trigger %1 %2 on zqCard begin select raise(abort, 'refused'); end").arg(name, when));
        }
    };
    const auto drop = [&](const QString& name) { db.Run(server ? QString("drop trigger %1 on zqCard").arg(name) : "drop trigger " + name); };
    if (server)
        RawExec("create function zv_refuse() returns trigger language plpgsql as"
               " $$ begin raise exception 'refused'; end $$");
    refuse("zv_refuse_card", "before insert");
    TCardInfo info;
    EXPECT_EQ(DeskIssueCard(Holder(34), info).Outcome, TIssueOutcome::Failed);
    EXPECT_EQ(Dump(), blank);
    EXPECT_EQ(Count("select count(*) from zqCard"), 0);
    drop("zv_refuse_card");

    // The confirmation fails: the card is written and cleared again.
    refuse("zv_refuse_confirm", "before update");
    db.prompter->Clear();
    EXPECT_EQ(DeskIssueCard(Holder(34), info).Outcome, TIssueOutcome::CommitFailed);
    EXPECT_TRUE(db.Boxes().contains("CARD_MSG_0085")) << db.Boxes().join(" | ").toStdString();
    EXPECT_EQ(Count("select count(*) from zqCard where write_state = 1"), 1);
    const QByteArray h = ReadHeader();
    ASSERT_EQ(h.size(), 16);
    EXPECT_TRUE(IsCancelledHeader(reinterpret_cast<const uint8_t*>(h.constData())));
}

// The setting card's new lock sector: never sector 0 or the lift area's sector; a
// good one moves the LockSector setting once the card is written. Its light choice
// is kept for the card frame only once the card is written, never by a refused card.
TEST_P(CardNumbering, SettingCardMovesTheLockSector)
{
    Settings().Light = 0;
    TCardRequest r;
    r.CardType = 21;
    r.MotorEdit = 30;
    r.PressureEdit = 8;
    r.Choices.ChangeCardSector = true;
    r.Choices.SetLightBright = true;
    r.Choices.LightBright = true;
    TCardInfo info;
    for (const int refused : {0, Settings().LiftSector / 4, 16}) {
        r.Choices.NewSector = refused;
        TRequestField focus;
        EXPECT_FALSE(PrepareCard(r, info, &focus).IsDone()) << refused;
        EXPECT_EQ(focus, TRequestField::NewSector);
    }
    EXPECT_EQ(Settings().Light, 0);
    r.Choices.NewSector = 5;
    ASSERT_EQ(DeskIssueCard(r, info).Outcome, TIssueOutcome::Issued);
    EXPECT_EQ(Settings().Light, 3);
    EXPECT_EQ(Settings().LockSector, 21);
    EXPECT_EQ(Settings().Motor, 60);
    EXPECT_EQ(Settings().Pressure, 16);
}

// The secret card: the original password writes with mode 2 and keeps pwd_ctrl;
// otherwise both markers are cleared.
TEST_P(CardNumbering, SecretCardClearsTheSystemMarkers)
{
    db.Run("update zqSysdata set sys_ctrl = 1, pwd_ctrl = 1");
    TCardRequest r;
    r.CardType = 22;
    r.Original = true;
    TCardInfo info;
    ASSERT_EQ(DeskIssueCard(r, info).Outcome, TIssueOutcome::Issued);
    EXPECT_EQ(Count("select count(*) from zqSysdata where sys_ctrl = 0 and pwd_ctrl = 1"), Count("select count(*) from zqSysdata"));
    r.Original = false;
    NewCard();
    ASSERT_EQ(DeskIssueCard(r, info).Outcome, TIssueOutcome::Issued);
    EXPECT_EQ(Count("select count(*) from zqSysdata where sys_ctrl = 0 and pwd_ctrl = 0"), Count("select count(*) from zqSysdata"));
}

ZV_ISSUING_CASES(CardIssue);
ZV_ISSUING_VIRTUAL_CASES(CardNumbering);
