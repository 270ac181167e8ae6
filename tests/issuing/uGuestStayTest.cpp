// Guest stays without windows: the stay dates, a stay end to end (check-in with two
// cards, a roommate card, a relet, check-out of one card and of the room) with the
// card bytes, the rows and the room after each step, the refusals, the stay limit,
// apartments, and another desk changing the room while a card is being issued.
#include "tests/issuing/uStayFixture.h"

namespace {
const QDateTime kAfternoon(QDate(2030, 5, 1), QTime(14, 0));

QByteArray Bcd(const QDateTime& t, int fields)
{
    uint8_t b[6] = {};
    PutCardTime(b, t, fields);
    return QByteArray(reinterpret_cast<const char*>(b), fields);
}

QByteArray Bytes(const uint8_t* p, int n) { return QByteArray(reinterpret_cast<const char*>(p), n); }

// The guest card in the read image, field by field.
void ExpectGuestCard(int cardNo, int subNo, const QDateTime& checkOut, const QDateTime& checkIn, int lockNo, int drinks,
                     int apartFirst = 0, int apartLast = 0)
{
    const uint8_t* h = ReadBlock(0);
    const TCardHeader header = DecodeCardHeader(h);
    EXPECT_EQ(header.Validity, THeaderValidity::Valid);
    EXPECT_EQ(header.SysCode, CurrentSystemCode());
    EXPECT_EQ(header.CardType, 27);
    EXPECT_EQ(header.CardNo, cardNo);
    EXPECT_EQ(header.SubNo, subNo);
    EXPECT_EQ(Bytes(h + 6, 5).toHex(), Bcd(checkOut, 5).toHex());
    EXPECT_EQ(ReadBE16(h + 11), lockNo);
    EXPECT_EQ(h[13], apartFirst);
    EXPECT_EQ(h[14], apartLast);
    EXPECT_EQ(ReadBlock(1)[0], drinks);
    const uint8_t* g = ReadBlock(2);
    EXPECT_EQ(g[0], cardNo & 0xFF);
    EXPECT_EQ(Bytes(g + 1, 6).toHex(), Bcd(checkIn, 6).toHex());
    EXPECT_EQ(Bytes(ReadBlock(Settings().LiftSector), 16).toHex(), Bytes(h, 16).toHex()) << "the lift area's header copy";
}

// The lift masks of lock 257: lift 1 only.
void ExpectLift1(bool stored)
{
    const QStringList masks = LiftMasksOf(ReadImage(), Settings().LiftSector, 2);
    EXPECT_EQ(masks.value(0), stored ? QString(kLift1Mask) : QString(32, '0'));
    EXPECT_EQ(masks.value(1), QString(32, '0'));
}

using GuestStay = StayTest;
}  // namespace

ZV_ISSUING_CASES(GuestStay);

// The stay dates: the early-arrival rule and the check-out date's days.
TEST(StayDates, EarlyArrivalAndCheckOutDate)
{
    TTestHome home;
    struct TCase {
        QTime arrival;
        int days;
        QDate checkOut;
        bool endsAfter;
    };
    const QDate day(2030, 5, 1);
    const QList<TCase> cases = {
        {QTime(14, 0), 1, day.addDays(1), true},
        {QTime(2, 0), 1, day, true},          // early arrival: leaves the same day
        {QTime(4, 59, 59), 1, day, true},
        {QTime(5, 0), 1, day.addDays(1), true},
        {QTime(14, 0), 0, day, false},        // check-out 12:00 before the 14:00 check-in
        {QTime(2, 0), 0, day.addDays(-1), false},
        {QTime(14, 0), 3650, day.addDays(3650), true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.arrival.toString().toStdString() + " " + std::to_string(c.days));
        const TStayDates stay = StayFrom(QDateTime(day, c.arrival), c.days);
        EXPECT_EQ(stay.CheckOutDate, c.checkOut);
        EXPECT_EQ(stay.CheckOut(), QDateTime(c.checkOut, QTime(12, 0)));
        EXPECT_EQ(stay.EndsAfterCheckIn(), c.endsAfter);
    }
    // A check-out date picked: never before the check-in, the days follow.
    TStayDates stay = StayFrom(QDateTime(day, QTime(14, 0)));
    SetCheckOutDate(stay, day.addDays(3));
    EXPECT_EQ(stay.Days, 3);
    SetCheckOutDate(stay, day.addDays(-2));
    EXPECT_EQ(stay.CheckOutDate, day);
    EXPECT_EQ(stay.Days, 0);
    TStayDates early = StayFrom(QDateTime(day, QTime(2, 0)));
    SetCheckOutDate(early, day.addDays(3));
    EXPECT_EQ(early.Days, 4);
    SetCheckOut(early, QDateTime(day.addDays(1), QTime(9, 30)));
    EXPECT_EQ(early.CheckOut(), QDateTime(day.addDays(1), QTime(9, 30)));
    EXPECT_EQ(early.Days, 2);
    // The settings decide.
    Settings().CheckInTime = "01:00:00";
    Settings().CheckOutTime = "10:30:00";
    EXPECT_EQ(StayFrom(QDateTime(day, QTime(2, 0))).CheckOut(), QDateTime(day.addDays(1), QTime(10, 30)));
}

// Check-in with two cards, a roommate card, the relet of the second card, check-out
// of one card and then of the room.
TEST_P(GuestStay, StayEndToEnd)
{
    const QDateTime checkOut(kAfternoon.date().addDays(1), QTime(12, 0));
    // Two cards of the quick dialog: a check-in card, then a roommate card.
    const QString first = NewGuestCard("first");
    TGuestIssueResult r = DeskIssue(QuickRequest("101", kAfternoon));
    ASSERT_EQ(r.Outcome, TIssueOutcome::Issued) << db.Boxes().join(" | ").toStdString();
    EXPECT_EQ(r.Kind, TGuestCardKind::CheckIn);
    EXPECT_EQ(db.Boxes(), QStringList({"CARD_MSG_0043", "CARD_MSG_0048"}));
    ASSERT_TRUE(ReadBack());
    ExpectGuestCard(1, 0, checkOut, kAfternoon, 257, 3);
    ExpectLift1(true);
    EXPECT_EQ(RoomState(kRoom101), "3/1");

    const QString second = NewGuestCard("second");
    r = DeskIssue(QuickRequest("101", kAfternoon));
    ASSERT_EQ(r.Outcome, TIssueOutcome::Issued);
    EXPECT_EQ(r.Kind, TGuestCardKind::Roommate);
    ASSERT_TRUE(ReadBack());
    ExpectGuestCard(1, 1, checkOut, kAfternoon, 257, 3);
    EXPECT_EQ(RoomState(kRoom101), "3/2");
    QVariantMap row = LastRow();
    EXPECT_EQ(row["emp_name"].toString(), "  ");
    EXPECT_EQ(row["oper_code"].toString(), "1234");  // who issued it, as for every card
    EXPECT_EQ(row["expire_time"].toString(), "2030-05-02 12:00:00");
    EXPECT_EQ(row["guest_days"].toInt(), 1);

    // A roommate card of the guest tab shares the stay's number.
    NewGuestCard("third");
    TGuestCardRequest roommate = TabRequest(kRoom101, TGuestCardKind::Roommate, kAfternoon);
    roommate.Guest.Name = "Bo";
    roommate.Guest.Sex = 1;
    roommate.Guest.Age = 33;
    roommate.Guest.Passport = "P'1";
    roommate.Guest.Consumption = 250;
    r = DeskIssue(roommate);
    ASSERT_EQ(r.Outcome, TIssueOutcome::Issued) << db.Boxes().join(" | ").toStdString();
    EXPECT_EQ(r.CardNo, 1);
    EXPECT_EQ(r.SubNo, 2);
    ASSERT_TRUE(ReadBack());
    ExpectGuestCard(1, 2, checkOut, kAfternoon, 257, 5);
    row = LastRow();
    EXPECT_EQ(row["emp_name"].toString(), "Bo");
    EXPECT_EQ(row["oper_code"].toString(), "1234");
    EXPECT_EQ(row["guest_sex"].toInt(), 1);
    EXPECT_EQ(row["guest_old"].toInt(), 33);
    EXPECT_EQ(row["guest_passport"].toString(), "P'1");
    EXPECT_EQ(row["guest_consumption"].toInt(), 250);
    EXPECT_EQ(row["guest_checkintime"].toString(), "2030-05-01 14:00:00");
    EXPECT_EQ(row["apartment_start"].toString(), "0");
    EXPECT_EQ(RoomState(kRoom101), "3/3");
    EXPECT_EQ(GuestRows(kRoom101), QStringList({"27/1/0/1/0", "27/1/1/1/0", "27/1/2/1/0"}));

    // Relet of the second card: three days from its check-in.
    PutCardFile(second);
    db.prompter->Clear();
    TPresentedGuestCard card;
    ASSERT_EQ(DeskPresented(Room(kRoom101), false, &card), TPresentedCard::Found);
    EXPECT_EQ(card.Row.SubNo, 1);
    TStayDates relet = StayFrom(QDateTime::fromString(card.Row.CheckInTime, "yyyy-MM-dd HH:mm:ss"), 3);
    const QByteArray before = Dump();
    r = DeskRelet(card, relet, false);
    ASSERT_EQ(r.Outcome, TIssueOutcome::Issued) << db.Boxes().join(" | ").toStdString();
    EXPECT_EQ(db.Boxes(), QStringList({"CARD_MSG_0042", "CARD_MSG_0043", "CARD_MSG_0048"}));
    ASSERT_TRUE(ReadBack());
    const QDateTime newEnd = relet.CheckOut();
    EXPECT_EQ(newEnd.time(), QTime(12, 0));
    ExpectGuestCard(1, 1, newEnd, kAfternoon, 257, 3);
    ExpectLift1(true);
    EXPECT_NE(Dump(), before);
    EXPECT_EQ(GuestRows(kRoom101), QStringList({"27/1/0/1/0", "14/1/1/1/0", "27/1/2/1/0"}));
    EXPECT_EQ(Count("select guest_days from zqCard where card_type = 14"), 3);
    EXPECT_EQ(RoomState(kRoom101), "3/3");

    // Check-out of the first card, cleared at the desk: the card is read first, so
    // that the question names its guest.
    Settings().ClearCard = true;
    PutCardFile(first);
    db.prompter->Clear();
    db.prompter->Answer(mbOK);
    db.prompter->Answer(mbYes);
    TCheckOutResult out = DeskCheckOut(Room(kRoom101));
    EXPECT_EQ(out.Outcome, TCheckOutOutcome::CheckedOut) << db.Boxes().join(" | ").toStdString();
    EXPECT_EQ(out.GuestsLeft, 2);
    EXPECT_EQ(db.Boxes(), QStringList({"CARD_MSG_0042", "CARD_MSG_3101"}));
    ASSERT_TRUE(ReadBack());
    EXPECT_EQ(Bytes(ReadBlock(0), 15), QByteArray(15, char(13)));
    EXPECT_EQ(DecodeCardHeader(ReadBlock(0)).Validity, THeaderValidity::UnknownType);
    EXPECT_EQ(GuestRows(kRoom101), QStringList({"27/1/0/0/1", "14/1/1/1/0", "27/1/2/1/0"}));
    EXPECT_EQ(RoomState(kRoom101), "3/2");

    // Check-out of the room.
    Settings().ClearCard = false;
    Settings().CheckOutAll = true;
    db.prompter->Answer(mbYes);
    out = DeskCheckOut(Room(kRoom101));
    EXPECT_EQ(out.Outcome, TCheckOutOutcome::CheckedOut);
    EXPECT_EQ(out.GuestsLeft, 0);
    EXPECT_EQ(GuestRows(kRoom101), QStringList({"27/1/0/0/1", "14/1/1/0/0", "27/1/2/0/0"}));
    EXPECT_EQ(RoomState(kRoom101), "1/0");
    EXPECT_EQ(DeskCheckOut(Room(kRoom101)).Outcome, TCheckOutOutcome::NoGuests);

    // The next stays: the guest tab counts the relet card and starts above 40000; the
    // quick dialog then follows on.
    NewGuestCard("next");
    r = DeskIssue(TabRequest(kRoom101, TGuestCardKind::CheckIn, kAfternoon));
    ASSERT_EQ(r.Outcome, TIssueOutcome::Issued);
    EXPECT_EQ(r.CardNo, 40002);
    EXPECT_EQ(r.SubNo, 0);
    db.prompter->Answer(mbYes);
    ASSERT_EQ(DeskCheckOut(Room(kRoom101)).Outcome, TCheckOutOutcome::CheckedOut);
    r = DeskIssue(QuickRequest("101", kAfternoon));
    EXPECT_EQ(r.CardNo, 40003);
    EXPECT_EQ(RoomState(kRoom101), "3/1");
}

// One guest checked out of two: the count goes down and the room stays occupied; the
// last one leaves it dirty.
TEST_P(GuestStay, CheckOutOneGuestAtATime)
{
    NewGuestCard("a");
    ASSERT_EQ(DeskIssue(TabRequest(kRoom102, TGuestCardKind::CheckIn, kAfternoon)).Outcome, TIssueOutcome::Issued);
    ASSERT_EQ(DeskIssue(TabRequest(kRoom102, TGuestCardKind::Roommate, kAfternoon)).Outcome, TIssueOutcome::Issued);
    EXPECT_EQ(RoomState(kRoom102), "3/2");
    db.prompter->Answer(mbNo);
    EXPECT_EQ(DeskCheckOut(Room(kRoom102)).Outcome, TCheckOutOutcome::Declined);
    EXPECT_EQ(RoomState(kRoom102), "3/2");
    db.prompter->Answer(mbYes);
    EXPECT_EQ(DeskCheckOut(Room(kRoom102), 0).GuestsLeft, 1);
    EXPECT_EQ(GuestRows(kRoom102), QStringList({"27/40002/0/0/0", "27/40002/1/1/0"}));
    EXPECT_EQ(RoomState(kRoom102), "3/1");
    db.prompter->Answer(mbYes);
    EXPECT_EQ(DeskCheckOut(Room(kRoom102)).GuestsLeft, 0);
    EXPECT_EQ(RoomState(kRoom102), "1/0");
}

// Refused cards: the box, no row, the room unchanged and the card blank.
TEST_P(GuestStay, RefusalsLeaveNoTrace)
{
    const QByteArray blank = Dump();
    TGuestCardRequest noRoom = TabRequest("", TGuestCardKind::CheckIn, kAfternoon);
    noRoom.RoomPicked = false;
    struct TRefusal {
        const char* name;
        TGuestCardRequest request;
        QStringList boxes;
    };
    const QList<TRefusal> refusals = {
        {"tab inner room", TabRequest("001001003001", TGuestCardKind::CheckIn, kAfternoon), {"CARD_MSG_0049"}},
        {"tab common door", TabRequest("001001004000", TGuestCardKind::CheckIn, kAfternoon), {"CARD_MSG_0050"}},
        {"tab booked", TabRequest("001001005000", TGuestCardKind::CheckIn, kAfternoon), {"CARD_MSG_1022"}},
        {"tab disabled", TabRequest("001001006000", TGuestCardKind::CheckIn, kAfternoon), {"CARD_MSG_0051"}},
        {"tab no room", noRoom, {"CARD_MSG_0055"}},
        {"tab check-out before check-in", TabRequest(kRoom101, TGuestCardKind::CheckIn, kAfternoon, 0), {"CARD_MSG_0076"}},
        {"tab roommate of nobody", TabRequest(kRoom101, TGuestCardKind::Roommate, kAfternoon), {"CARD_MSG_3002"}},
        {"quick common door", QuickRequest("gate", kAfternoon), {"CARD_MSG_0050"}},
        {"quick disabled", QuickRequest("104", kAfternoon), {"CARD_MSG_0051"}},
        {"quick booked", QuickRequest("103", kAfternoon), {"CARD_MSG_1000"}},
        {"quick inner room", QuickRequest("a1-1", kAfternoon), {"CARD_MSG_0049"}},
        {"quick unknown room", QuickRequest("999", kAfternoon), {"DB_MSG_0080"}},
        {"quick check-out before check-in", QuickRequest("101", kAfternoon, 0), {"CARD_MSG_0076"}},
    };
    for (const TRefusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        db.prompter->Clear();
        // The stay code shows nothing itself: its reason comes back.
        const TGuestIssueResult r = IssueGuestCard(DeskCardReader(), refusal.request);
        EXPECT_EQ(r.Outcome, TIssueOutcome::Refused);
        EXPECT_TRUE(db.Boxes().isEmpty()) << db.Boxes().join(" | ").toStdString();
        EXPECT_EQ(r.Reason.Kind(), TOutcomeKind::Refused);
        EXPECT_EQ(r.Reason.Key(), refusal.boxes.last());
        ShowOutcome(r.Reason);
        EXPECT_EQ(db.Boxes(), refusal.boxes);
    }
    EXPECT_EQ(Count("select count(*) from zqCard"), 0);
    EXPECT_EQ(RoomState(kRoom101), "0/0");
    EXPECT_EQ(RoomState("001001005000"), "2/0");
    EXPECT_EQ(Dump(), blank);

    // Cancelled at the question; no card on the reader.
    db.prompter->Clear();
    db.prompter->Answer(mbCancel);
    EXPECT_EQ(DeskIssue(TabRequest(kRoom101, TGuestCardKind::CheckIn, kAfternoon)).Outcome, TIssueOutcome::Cancelled);
    TakeCardAway();
    db.prompter->Clear();
    EXPECT_EQ(DeskIssue(TabRequest(kRoom101, TGuestCardKind::CheckIn, kAfternoon)).Outcome, TIssueOutcome::NotWritten);
    EXPECT_TRUE(db.Boxes().contains("CARD_MSG_0047"));
    // Its number stays taken, recorded as never written; no stay began.
    EXPECT_EQ(Count("select count(*) from zqCard where write_state <> 2"), 0);
    EXPECT_EQ(RoomState(kRoom101), "0/0");
    db.Run("delete from zqCard");

    // A booked room takes a card in group check-in.
    NewGuestCard("group");
    TGuestCardRequest group = TabRequest("001001005000", TGuestCardKind::CheckIn, kAfternoon);
    group.GroupMode = true;
    EXPECT_EQ(DeskIssue(group).Outcome, TIssueOutcome::Issued);
    EXPECT_EQ(RoomState("001001005000"), "3/1");
}

// The stay limit, the early arrival and an apartment door's range.
TEST_P(GuestStay, LimitEarlyArrivalAndApartment)
{
    Settings().GuestCard = 2;
    NewGuestCard("a");
    ASSERT_EQ(DeskIssue(QuickRequest("101", kAfternoon)).Outcome, TIssueOutcome::Issued);
    ASSERT_EQ(DeskIssue(QuickRequest("101", kAfternoon)).Outcome, TIssueOutcome::Issued);
    db.prompter->Clear();
    EXPECT_EQ(DeskIssue(QuickRequest("101", kAfternoon)).Outcome, TIssueOutcome::Refused);
    EXPECT_EQ(db.Boxes(), QStringList{"CARD_MSG_0040"});
    EXPECT_EQ(DeskIssue(TabRequest(kRoom101, TGuestCardKind::Roommate, kAfternoon)).Outcome, TIssueOutcome::Refused);
    // A guest who left frees no sub-number below the limit.
    db.prompter->Answer(mbYes);
    ASSERT_EQ(DeskCheckOut(Room(kRoom101)).GuestsLeft, 1);
    EXPECT_EQ(DeskIssue(TabRequest(kRoom101, TGuestCardKind::Roommate, kAfternoon)).Outcome, TIssueOutcome::Refused);
    EXPECT_EQ(Count("select count(*) from zqCard"), 2);

    // 02:00 for one night: the card ends the same day.
    Settings().GuestCard = 100;
    const QDateTime early(QDate(2030, 5, 1), QTime(2, 0));
    NewGuestCard("early");
    TGuestCardRequest apartment = TabRequest(kApartment, TGuestCardKind::CheckIn, early);
    apartment.ApartmentsChosen = true;
    apartment.ApartFirst = 1;
    apartment.ApartLast = 2;
    apartment.Choices.LiftChoiceConfirmed = true;
    apartment.Choices.LiftMasks[1] = QString("11") + QString(30, '0');
    ASSERT_EQ(DeskIssue(apartment).Outcome, TIssueOutcome::Issued) << db.Boxes().join(" | ").toStdString();
    ASSERT_TRUE(ReadBack());
    ExpectGuestCard(40002, 0, QDateTime(early.date(), QTime(12, 0)), early, 259, 5, 1, 2);
    const QStringList masks = LiftMasksOf(ReadImage(), Settings().LiftSector, 2);
    EXPECT_EQ(masks.value(0), QString(32, '0'));
    EXPECT_EQ(masks.value(1), QString("11") + QString(30, '0'));
    const QVariantMap row = LastRow();
    EXPECT_EQ(row["apartment_start"].toString(), "1");
    EXPECT_EQ(row["apartment_end"].toString(), "2");
    EXPECT_EQ(row["expire_time"].toString(), "2030-05-01 12:00:00");
    EXPECT_EQ(RoomState(kApartment), "3/1");
}

namespace {
// Another desk at work while this desk's operator is asked to put the card on.
class TOtherDeskPrompter : public TScriptedPrompter {
public:
    std::function<void()> OnConfirm;
    int Message(const TMessageRequest& request) override
    {
        if (request.text == QLatin1String("CARD_MSG_0043") && OnConfirm) {
            OnConfirm();
            OnConfirm = nullptr;
        }
        return TScriptedPrompter::Message(request);
    }
};
}  // namespace

// What another desk changed since the room was read decides: a booked room is
// refused, a room checked in meanwhile is not checked in again, and the guest count
// is the number of active cards as they are.
TEST_P(GuestStay, AnotherDeskChangesTheRoom)
{
    db.prompter.reset();
    auto* desk = new TOtherDeskPrompter;
    db.prompter.reset(desk);
    const QByteArray blank = Dump();

    desk->OnConfirm = [&] { db.Run("update zqRoom set room_status = 2 where room_code = ?", {kRoom101}); };
    EXPECT_EQ(DeskIssue(TabRequest(kRoom101, TGuestCardKind::CheckIn, kAfternoon)).Outcome, TIssueOutcome::Refused);
    EXPECT_EQ(db.Boxes(), QStringList({"CARD_MSG_0043", "CARD_MSG_1022"}));
    EXPECT_EQ(RoomState(kRoom101), "2/0");
    EXPECT_EQ(Count("select count(*) from zqCard"), 0);
    EXPECT_EQ(Dump(), blank);

    const auto otherGuest = [&] {
        db.Run("insert into zqCard(card_type, card_no, subcard_no, room_code, guest_checkout, card_status)"
               " values(27, 7, 0, ?, 1, 0)", {kRoom102});
    };
    desk->Clear();
    desk->OnConfirm = otherGuest;
    EXPECT_EQ(DeskIssue(QuickRequest("102", kAfternoon)).Outcome, TIssueOutcome::Refused);
    EXPECT_EQ(db.Boxes(), QStringList({"CARD_MSG_0043", "CARD_MSG_3001"}));
    EXPECT_EQ(Dump(), blank);
    // The guest was there before the card was asked for: no other desk, no question.
    desk->Clear();
    EXPECT_EQ(DeskIssue(TabRequest(kRoom102, TGuestCardKind::CheckIn, kAfternoon)).Outcome, TIssueOutcome::Refused);
    EXPECT_EQ(db.Boxes(), QStringList({"CARD_MSG_3004"}));
    EXPECT_EQ(Dump(), blank);

    // A roommate card: the count comes from the rows, the one read before is stale.
    desk->OnConfirm = otherGuest;
    const TGuestIssueResult r = DeskIssue(TabRequest(kRoom102, TGuestCardKind::Roommate, kAfternoon));
    ASSERT_EQ(r.Outcome, TIssueOutcome::Issued);
    EXPECT_EQ(r.CardNo, 7);
    EXPECT_EQ(r.SubNo, 1);
    EXPECT_EQ(RoomState(kRoom102), "3/3");
}

// Relet and check-out refuse a card of another room, a card that is no guest card,
// and a card whose stay is over; a card that cannot be cleared checks nobody out.
TEST_P(GuestStay, PresentedCardsAreChecked)
{
    const QString guest = NewGuestCard("guest");
    ASSERT_EQ(DeskIssue(TabRequest(kRoom101, TGuestCardKind::CheckIn, kAfternoon)).Outcome, TIssueOutcome::Issued);
    TPresentedGuestCard card;
    db.prompter->Clear();
    EXPECT_EQ(DeskPresented(Room(kRoom102), false, &card), TPresentedCard::OtherRoom);
    EXPECT_EQ(db.Boxes(), QStringList({"CARD_MSG_0042", "CARD_MSG_0075"}));
    db.prompter->Clear();
    db.prompter->Answer(mbCancel);
    EXPECT_EQ(DeskPresented(Room(kRoom101), false, &card), TPresentedCard::Cancelled);

    Settings().ClearCard = true;
    EXPECT_EQ(DeskCheckOut(Room(kRoom102)).Outcome, TCheckOutOutcome::NoGuests);
    NewGuestCard("other");
    ASSERT_EQ(DeskIssue(TabRequest(kRoom102, TGuestCardKind::CheckIn, kAfternoon)).Outcome, TIssueOutcome::Issued);
    PutCardFile(guest);
    db.prompter->Clear();
    EXPECT_EQ(DeskCheckOut(Room(kRoom102)).Outcome, TCheckOutOutcome::CardRefused);
    EXPECT_EQ(db.Boxes(), QStringList({"CARD_MSG_0042", "CARD_MSG_0077"}));
    EXPECT_EQ(RoomState(kRoom102), "3/1");

    // A staff card.
    NewGuestCard("staff");
    TCardRequest staff;
    staff.CardType = 34;
    staff.HolderPicked = true;
    staff.HolderNo = "7";
    staff.HolderName = "Ann";
    staff.Expiry = kAfternoon;
    TCardInfo info;
    ASSERT_EQ(DeskIssueCard(staff, info).Outcome, TIssueOutcome::Issued);
    db.prompter->Clear();
    EXPECT_EQ(DeskPresented(Room(kRoom101), false, &card), TPresentedCard::NotGuestCard);
    EXPECT_EQ(db.Boxes(), QStringList({"CARD_MSG_0042", "CARD_MSG_0084"}));

    // A card that refuses the write (the NFC card can be made to): nobody is checked out.
    PutCardFile(guest);
    if (emulator) {
        db.prompter->Clear();
        db.prompter->Answer(mbOK);
        db.prompter->Answer(mbYes);
        emulator->Emulator().SetRefuseWrites(true);
        EXPECT_EQ(DeskCheckOut(Room(kRoom101)).Outcome, TCheckOutOutcome::NotCleared);
        EXPECT_TRUE(db.Boxes().contains("CARD_MSG_0054")) << db.Boxes().join(" | ").toStdString();
        EXPECT_EQ(GuestRows(kRoom101), QStringList{"27/40002/0/1/0"});
        EXPECT_EQ(RoomState(kRoom101), "3/1");
        emulator->Emulator().SetRefuseWrites(false);
    }

    // A stay over: the card has no active row.
    Settings().ClearCard = false;
    db.prompter->Answer(mbYes);
    ASSERT_EQ(DeskCheckOut(Room(kRoom101)).Outcome, TCheckOutOutcome::CheckedOut);
    db.prompter->Clear();
    EXPECT_EQ(DeskPresented(Room(kRoom101), false, &card), TPresentedCard::NoStay);
    EXPECT_EQ(db.Boxes(), QStringList({"CARD_MSG_0042", "CARD_MSG_3003"}));
}
