#pragma once
// The guest stay tests: the issuing fixture (a fresh database of either kind, a card
// of either model) with a small hotel: rooms 101 and 102, an apartment (outer door
// A1 and inner room A1-1 on one lock), a common door, a booked and a disabled room,
// lift floors for the lock of 101, and the operator 1234.
#include "card/layout/uCardDecode.h"
#include "card/layout/uCardFields.h"
#include "config/uLanguage.h"
#include "issuing/uGuestStay.h"
#include "tests/issuing/uIssuingFixture.h"

#include <QDir>

struct TStayRoomRow {
    const char* name;
    const char* code;
    int lockNo;
    int lockType;
    int status;
};

inline const QList<TStayRoomRow>& StayRooms()
{
    static const QList<TStayRoomRow> rooms = {
        {"101", "001001001000", 257, 0, 0},  {"102", "001001002000", 258, 0, 1},
        {"A1", "001001003000", 259, 1, 0},   {"A1-1", "001001003001", 259, 1, 0},
        {"A1-2", "001001003002", 259, 1, 0}, {"Gate", "001001004000", 260, 2, 0},
        {"103", "001001005000", 261, 0, 2},  {"104", "001001006000", 262, 0, 5},
    };
    return rooms;
}

// The stay code as the desk runs it: the desk's questions asked through the prompter
// before each step, the result's reason shown (the scripted prompter records both), so
// the boxes come in the order the operator sees them.
inline bool DeskAsks(const QString& question) { return AskQuestion(question, mbOK | mbCancel, mbOK) == mbOK; }
inline bool DeskAsksIssue() { return DeskAsks(IssueQuestion(kGuestCardType)); }
inline TGuestIssueResult DeskIssue(TGuestCardRequest request)
{
    TGuestIssueResult r = CheckGuestCard(request);
    request.Kind = r.Kind;
    request.KindChecked = true;
    if (r.Outcome == TIssueOutcome::Issued && !DeskAsksIssue()) r.Outcome = TIssueOutcome::Cancelled;
    for (int asked = 0; r.Outcome == TIssueOutcome::Issued && SameCardAgain(DeskCardReader(), request); ++asked) {
        ShowOutcome(TOutcome::Refused("CARD_MSG_3103", {}, TMsgKind::Warning));
        if (asked == 3 || !DeskAsksIssue()) r.Outcome = TIssueOutcome::Cancelled;
    }
    if (r.Outcome == TIssueOutcome::Issued) r = IssueGuestCard(DeskCardReader(), request);
    ShowOutcome(r.Reason);
    return r;
}
inline TGuestIssueResult DeskRelet(const TPresentedGuestCard& card, const TStayDates& dates, bool groupMode)
{
    TGuestIssueResult r;
    r.Reason = CheckRelet(card, dates, groupMode);
    r.Outcome = !r.Reason.IsDone() ? TIssueOutcome::Refused : DeskAsksIssue() ? TIssueOutcome::Issued : TIssueOutcome::Cancelled;
    if (r.Outcome == TIssueOutcome::Issued) r = ReletGuestCard(DeskCardReader(), card, dates, groupMode);
    ShowOutcome(r.Reason);
    return r;
}
inline TCheckOutResult DeskCheckOutWith(const TStayRoom& room, int currentIndex, bool clearCard, bool checkOutAll)
{
    TCheckOutResult r;
    if (clearCard && !DeskAsks(LangText("CARD_MSG_0042"))) {
        r.Outcome = TCheckOutOutcome::CardRefused;
        return r;
    }
    const TCheckOutPlan plan = PlanCheckOut(DeskCardReader(), room, currentIndex, clearCard, checkOutAll);
    r = plan.Result;
    if (plan.Ready) {
        if (AskYesNo(plan.Question)) r = CarryOutCheckOut(DeskCardReader(), plan);
        else r.Outcome = TCheckOutOutcome::Declined;
    }
    ShowOutcome(r.Reason);
    return r;
}
inline TCheckOutResult DeskCheckOut(const TStayRoom& room, int currentIndex = -1)
{
    return DeskCheckOutWith(room, currentIndex, Settings().ClearCard, Settings().CheckOutAll);
}
inline TCheckOutResult DeskCheckOut(const TStayRoom& room, int currentIndex, bool clearCard, bool checkOutAll)
{
    return DeskCheckOutWith(room, currentIndex, clearCard, checkOutAll);
}
inline TPresentedCard DeskPresented(const TStayRoom& room, bool checkOut, TPresentedGuestCard* card)
{
    if (!DeskAsks(LangText("CARD_MSG_0042"))) return TPresentedCard::Cancelled;
    TOutcome why;
    const TPresentedCard presented = ReadPresentedGuestCard(DeskCardReader(), room, checkOut, card, &why);
    ShowOutcome(why);
    return presented;
}

inline const char* kRoom101 = "001001001000";
inline const char* kRoom102 = "001001002000";
inline const char* kApartment = "001001003000";
inline const char* kLift1Mask = "10100000000000000000000000000001";

class StayTest : public IssuingTest {
protected:
    void SetUp() override
    {
        IssuingTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db.Run("insert into zqBlock(block_no, block_name) values(1, 'Main')");
        for (const TStayRoomRow& r : StayRooms())
            db.Run("insert into zqRoom(block_no, floor_no, room_code, room_name, room_status, guest_count, lock_no,"
                   " lock_type, lock_range, roomtype_no) values(1, 1, ?, ?, ?, 0, ?, ?, '', 0)",
                   {r.code, r.name, r.status, r.lockNo, r.lockType});
        db.Run("insert into zqLift_ctrldoors(lift_no, lock_no, ctrl_code) values(1, 257, ?)", {kLift1Mask});
        db.Run("insert into zqOperator(oper_code, oper_name, oper_pwd, oper_popedom) values('1234', 'Desk One', '', '')");
        Settings().ClearCard = false;
        Settings().CheckOutAll = false;
        Settings().GuestCard = 100;
        Settings().CheckInTime = "05:00:00";
        Settings().CheckOutTime = "12:00:00";
    }

    // A blank card of its own for each guest, put on the reader.
    QString NewGuestCard(const QString& name)
    {
        const QString file = db.home->File(name + ".mfd");
        QString error;
        EXPECT_TRUE(TCardDump::Save(file, TCardDump::NewBlank(true), &error)) << qPrintable(error);
        PutCardFile(file);
        return file;
    }
    // On the PN532 the card goes into the field of the emulator already running, as a
    // card swapped at a real desk: a reader a window opened keeps its serial device (a
    // new emulator gets another pseudo-terminal, and whether the old path is given out
    // again depends on what else runs on the machine).
    void PutCardFile(const QString& file)
    {
        cardFile = file;
        if (emulator && emulator->Ok()) {
            std::string loadError;
            EXPECT_TRUE(emulator->Emulator().LoadCard(file.toStdString(), &loadError)) << loadError;
            emulator->Emulator().SetRefuseWrites(false);
            emulator->Emulator().SetCardPresent(true);
            return;
        }
        emulator.reset();
        QString error;
        if (Model() == 0) {
            // Only when it changes: a key service's workers may be reading it.
            if (Settings().ReaderType != 0) Settings().ReaderType = 0;
            EXPECT_TRUE(TVirtualReader().PutCard(file, &error)) << qPrintable(error);
        } else {
            emulator = std::make_unique<TEmulatedReader>(file);
            EXPECT_TRUE(emulator->Ok()) << qPrintable(emulator->Error());
        }
    }
    // The card on the reader read back (the read image), false when it cannot be read.
    bool ReadBack()
    {
        return ReadCardWithStoredKeys(DeskCardReader(), kReadOrdinary, false, LastReadCard()) == 0;
    }

    TGuestCardRequest TabRequest(const QString& roomCode, TGuestCardKind kind, const QDateTime& checkIn, int days = 1)
    {
        TGuestCardRequest r;
        r.Rules = TStayRules::GuestTab;
        r.Kind = kind;
        r.RoomCode = roomCode;
        r.Dates = StayFrom(checkIn, days);
        r.Guest.Name = "Guest";
        r.DrinkCount = 5;
        return r;
    }
    TGuestCardRequest QuickRequest(const QString& roomName, const QDateTime& checkIn, int days = 1)
    {
        TGuestCardRequest r;
        r.Rules = TStayRules::QuickDialog;
        r.RoomName = roomName;
        r.Dates = StayFrom(checkIn, days);
        return r;
    }
    TStayRoom Room(const QString& code)
    {
        TStayRoom room;
        EXPECT_EQ(ReadStayRoomByCode(code, &room), TFind::Found);
        return room;
    }
    // "status/count" of a room.
    QString RoomState(const QString& code)
    {
        const TStayRoom room = Room(code);
        return QString("%1/%2").arg(room.Status).arg(room.GuestCount);
    }
    // The room's guest rows as "type/no/sub/checkout/status" in issue order.
    QStringList GuestRows(const QString& code)
    {
        QStringList rows;
        QSqlQuery q = db.dm->NewQuery();
        EXPECT_TRUE(db.dm->OpenSQL(q, "select card_type, card_no, subcard_no, guest_checkout, card_status from zqCard"
                                      " where room_code = ? order by card_index", {code}));
        while (q.next())
            rows << QString("%1/%2/%3/%4/%5").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt())
                        .arg(q.value(3).toInt()).arg(q.value(4).toInt());
        return rows;
    }
};
