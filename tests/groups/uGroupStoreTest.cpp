// The group rules and stores on both databases, the cards on the virtual encoder:
// the rules of counts and departures, reservation numbers, the refusals of a
// booking, countermands, the check-in's edge cases, and a statement failing in the
// middle of each operation leaving the database as it was.
#include "cipher/uCipher.h"
#include "cipher/uPasswordHash.h"
#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "groups/uGroupCardStep.h"
#include "groups/uGroupCheckIn.h"
#include "groups/uGroupRules.h"
#include "groups/uGroupStayStore.h"
#include "groups/uReservationStore.h"
#include "issuing/uCardCheck.h"
#include "issuing/uCardJournal.h"
#include "tests/groups/uGroupFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <functional>

namespace {
// The group check-in's question for each room, as the desk asks it.
bool AskRoomOffer(const QString& roomName) { return AskYesNo(RoomOfferQuestion(roomName)); }

class GroupStore : public GroupTest {
protected:
    // Books a reservation of the named rooms, each with its card count ("N101:2").
    int BookRooms(const QString& group, const QStringList& rooms)
    {
        TReservation r;
        r.GroupName = group;
        r.Days = 2;
        r.GuestCount = 4;
        r.PreTime = "26-12-24 14:00:00";
        QList<TRoomChoice> choices;
        for (const QString& room : rooms) {
            const QStringList parts = room.split(':');
            choices.append({CodeOfRoom(parts[0]), parts.value(1, "1").toInt()});
        }
        const TBookResult booked = BookGroup(r, choices);
        EXPECT_EQ(booked.Outcome, TBookOutcome::Booked) << qPrintable(db.Boxes().join(" | "));
        return booked.PreNo;
    }
    QList<TBookedRoom> Booked(int preNo, const QStringList& names = {})
    {
        QList<TBookedRoom> rows;
        EXPECT_TRUE(ReadBookedRooms(preNo, true, &rows));
        if (names.isEmpty()) return rows;
        QList<TBookedRoom> chosen;
        for (const TBookedRoom& r : rows)
            if (names.contains(r.RoomName)) chosen.append(r);
        return chosen;
    }
    // The guest tab in group mode as the operator uses it: Check-In for an empty
    // room, Roommate for an occupied one; `issue` false: the frame is closed unissued.
    TGroupCardIssuer Issuer(bool issue = true)
    {
        return [this, issue](const TGroupCard& card) {
            ++offered;
            if (!issue) return;
            PutBlankCard();
            QList<TGuestRow> guests;
            ASSERT_TRUE(ReadActiveGuests(card.Room.RoomCode, &guests));
            const TGuestIssueResult issued =
                IssueGuestCard(DeskCardReader(), GroupGuestRequest(card, !guests.isEmpty(), QDateTime::currentDateTime()));
            ShowOutcome(issued.Reason);  // as the guest tab shows it
            outcomes << issued.Outcome;
        };
    }
    // zuvuri-card on this database, as another program of the desk runs it; its exit code.
    int CardTool(const QStringList& args)
    {
        const QString home = db.home->File("tool");
        if (!QFileInfo::exists(home + "/Setup.ini")) {
            QDir().mkpath(home);
            TIniFile ini(home + "/Setup.ini");
            WriteToolDatabase(ini);
            ini.WriteInteger("Reader", "Type", 0);
            EXPECT_TRUE(ini.UpdateFile());
            // The desk's operator with a password and every right, as the tool logs in.
            db.Run("update zqOperator set oper_pwd = ?, oper_popedom = ? where oper_code = '1234'",
                   {HashOperatorPassword("1234", "1234"), EncodeOperatorText(QString(60, '1'), "1234")});
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZUVURI_PASSWORD", "1234");
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZV_CARD_TOOL), QStringList{"--home", home} + args);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(120000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 0) << args.join(' ').toStdString() << ": " << err.toStdString();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }
    // The booked room as the check-in offers it, with one card left to issue.
    QList<TBookedRoom> OneCardOf(int preNo, const QString& room)
    {
        QList<TBookedRoom> rows = Booked(preNo, {room});
        EXPECT_EQ(rows.size(), 1);
        for (TBookedRoom& r : rows) r.Count = r.CheckedIn + 1;
        return rows;
    }
    TCheckInGroup Walker(int chiNo, const QString& name)
    {
        TCheckInGroup g;
        g.ChiNo = chiNo;
        g.GroupName = name;
        g.Contact = "Lead";
        return g;
    }
    QList<TListedRoom> Listed(const QStringList& names)
    {
        QList<TListedRoom> rows;
        EXPECT_TRUE(ReadNormalRooms(&rows));
        QList<TListedRoom> chosen;
        for (const TListedRoom& r : rows)
            if (names.contains(r.RoomName)) chosen.append(r);
        return chosen;
    }

    int offered = 0;
    QList<TIssueOutcome> outcomes;
};
}  // namespace

ZV_ISSUING_VIRTUAL_CASES(GroupStore);

TEST(GroupRules, CardCountsAndDepartures)
{
    EXPECT_EQ(GroupCardLimit(100), 100);
    EXPECT_EQ(GroupCardLimit(300), 255);
    EXPECT_EQ(GroupCardLimit(0), 1);
    const struct {
        const char* typed;
        int limit;
        const char* shown;
    } edits[] = {{"", 100, "1"}, {"0", 100, "1"}, {"99", 50, "50"}, {"99", 100, "99"}, {"7", 100, "7"}};
    for (const auto& e : edits) EXPECT_EQ(ClampedCardCountText(e.typed, e.limit), e.shown) << e.typed << "/" << e.limit;
    const struct {
        const char* typed;
        TCardCount outcome;
        int count;
    } counts[] = {{"", TCardCount::Empty, 0}, {"0", TCardCount::Empty, 0}, {"00", TCardCount::Empty, 0},
                  {"3", TCardCount::Ok, 3}, {"99", TCardCount::Ok, 50}};
    for (const auto& c : counts) {
        int count = 0;
        EXPECT_EQ(ParseCardCount(c.typed, 50, &count), c.outcome) << c.typed;
        if (c.outcome == TCardCount::Ok) {
            EXPECT_EQ(count, c.count) << c.typed;
        }
    }
    Settings().CheckInTime = "05:00:00";
    Settings().CheckOutTime = "12:00:00";
    const QDate today(2026, 12, 24);
    EXPECT_EQ(GroupEndTime(QDateTime(today, QTime(4, 30)), 2), QDateTime(today.addDays(1), QTime(12, 0)));
    EXPECT_EQ(GroupEndTime(QDateTime(today, QTime(5, 30)), 2), QDateTime(today.addDays(2), QTime(12, 0)));
    EXPECT_EQ(GroupTimeText(QDateTime(today, QTime(5, 30))), "26-12-24 05:30:00");
    EXPECT_TRUE(BookableRoom("001001001000", 0, 6));
    EXPECT_FALSE(BookableRoom("001001009001", 1, 0));
    EXPECT_FALSE(BookableRoom("001001010000", 2, 0));
    EXPECT_FALSE(BookableRoom("001001001000", 0, 2));
}

TEST_P(GroupStore, ReservationNumbers)
{
    const struct {
        QList<int> reservations;
        QList<int> groups;
        int next;
    } cases[] = {{{}, {}, 1}, {{3, 7, 5}, {20}, 8}, {{}, {4, 2}, 5}};
    for (const auto& c : cases) {
        db.Run("delete from zqPregroup");
        db.Run("delete from zqOccgroup");
        for (int n : c.reservations) db.Run("insert into zqPregroup(pre_no, group_name) values(?, ?)", {n, QString("R%1").arg(n)});
        for (int n : c.groups) db.Run("insert into zqOccgroup(chi_no, group_name, chi_flag) values(?, 'G', 1)", {n});
        int next = 0;
        ASSERT_TRUE(NextReservationNo(&next));
        EXPECT_EQ(next, c.next);
    }
}

TEST_P(GroupStore, BookingRefusalsStoreNothing)
{
    BookRooms("Alpha", {"N101"});
    db.Run("update zqRoom set room_status = 3 where room_code = ?", {CodeOfRoom("S101")});
    const struct {
        const char* group;
        QStringList rooms;
        TBookOutcome outcome;
        const char* room;
    } cases[] = {
        {"ALPHA", {"N102"}, TBookOutcome::NameInUse, ""},
        {"Beta", {"N102", "S101"}, TBookOutcome::RoomTaken, "S101"},  // occupied
        {"Beta", {"N102", "N101"}, TBookOutcome::RoomTaken, "N101"},  // booked for Alpha
        {"Beta", {"NA-1"}, TBookOutcome::RoomTaken, "NA-1"},          // inner apartment room
        {"Beta", {"NGate"}, TBookOutcome::RoomTaken, "NGate"},        // common door
        {"Beta", {"N199"}, TBookOutcome::RoomTaken, "N199"},          // disabled
    };
    const QStringList before = Snapshot();
    for (const auto& c : cases) {
        TReservation r;
        r.GroupName = c.group;
        r.Days = 1;
        QList<TRoomChoice> rooms;
        for (const QString& n : c.rooms) rooms.append({CodeOfRoom(n), 1});
        const TBookResult result = BookGroup(r, rooms);
        EXPECT_EQ(result.Outcome, c.outcome) << c.group << " " << qPrintable(c.rooms.join(','));
        EXPECT_EQ(result.RoomName, QString(c.room));
        EXPECT_EQ(Snapshot(), before) << qPrintable(c.rooms.join(','));
    }
    // The same name again once the group that checked in from it has checked out.
    ASSERT_EQ(CheckInReservationRooms(1, Booked(1), AskRoomOffer, Issuer()).Outcome, TGroupCheckInOutcome::Done);
    TReservation again;
    again.GroupName = "Alpha";
    EXPECT_EQ(BookGroup(again, {{CodeOfRoom("N102"), 1}}).Outcome, TBookOutcome::NameInUse);
    ASSERT_EQ(CheckOutStayingGroup(1), TGroupCheckOut::CheckedOut);
    EXPECT_EQ(BookGroup(again, {{CodeOfRoom("N102"), 1}}).Outcome, TBookOutcome::Booked);
}

TEST_P(GroupStore, CountermandCancelsBookedRoomsOnly)
{
    const int alpha = BookRooms("Alpha", {"N101:2", "N102", "NA"});
    db.Run("update zqRoom set room_status = 3 where room_code = ?", {CodeOfRoom("NA-1")});
    ASSERT_EQ(CheckInReservationRooms(alpha, Booked(alpha, {"N101"}), AskRoomOffer, Issuer()).Outcome, TGroupCheckInOutcome::Done);
    const QStringList before = Snapshot();
    // A room with a card issued among the ticked ones: nothing is cancelled.
    EXPECT_EQ(CountermandRooms(alpha, {CodeOfRoom("N102"), CodeOfRoom("N101")}).Outcome,
              TCountermandOutcome::CardIssued);
    EXPECT_EQ(Snapshot(), before);
    // The apartment's door is cancelled, its occupied inner room keeps its status.
    TCountermandResult r = CountermandRooms(alpha, {CodeOfRoom("NA"), CodeOfRoom("N102")});
    EXPECT_EQ(r.Outcome, TCountermandOutcome::Cancelled);
    EXPECT_FALSE(r.ReservationDeleted);
    EXPECT_EQ(RoomState("NA"), "0/0");
    EXPECT_EQ(RoomState("NA-1"), "3/0");
    EXPECT_EQ(RoomState("N102"), "0/0");
    // The last room of a reservation takes the reservation with it.
    const int beta = BookRooms("Beta", {"S101"});
    r = CountermandRooms(beta, {CodeOfRoom("S101")});
    EXPECT_TRUE(r.ReservationDeleted);
    EXPECT_EQ(Count("select count(*) from zqPregroup where pre_no = ?", {beta}), 0);
}

TEST_P(GroupStore, CheckInEdgeCases)
{
    const int alpha = BookRooms("Alpha", {"N101:3", "N102", "N103"});
    // One card of three now: the next check-in offers two more and lists one issued.
    db.prompter->Answer(mbYes);
    ASSERT_EQ(CheckInReservationRooms(alpha, Booked(alpha, {"N101"}), AskRoomOffer, [this](const TGroupCard& card) {
                  if (offered == 0) Issuer()(card);
                  else ++offered;
              }).Outcome,
              TGroupCheckInOutcome::Done);
    QList<TBookedRoom> n101 = Booked(alpha, {"N101"});
    ASSERT_EQ(n101.size(), 1);
    EXPECT_EQ(n101[0].CheckedIn, 1);
    EXPECT_EQ(n101[0].Status, kRoomCheckedIn);
    EXPECT_EQ(Rows("select guest_count from zqOccRoom where room_name = 'N101'"), QStringList{"1"});
    offered = 0;
    // No to the first room skips that room only; the frame closed unissued changes nothing.
    db.prompter->Answer(mbNo);
    const QStringList before = Snapshot();
    ASSERT_EQ(CheckInReservationRooms(alpha, Booked(alpha), AskRoomOffer, Issuer(false)).Outcome, TGroupCheckInOutcome::Done);
    EXPECT_EQ(offered, 2);  // N102 and N103
    EXPECT_EQ(Snapshot(), before);
    // The second card of a room updates the group's row of it.
    ASSERT_EQ(CheckInReservationRooms(alpha, Booked(alpha, {"N101"}), AskRoomOffer, Issuer()).Outcome, TGroupCheckInOutcome::Done);
    EXPECT_EQ(Rows("select chi_no, guest_count from zqOccRoom where room_name = 'N101'"), QStringList{"1/3"});
    EXPECT_EQ(RoomState("N101"), "3/3");

    // A room cancelled by another desk after the list was read: its card is refused.
    const QList<TBookedRoom> stale = Booked(alpha, {"N103"});
    ASSERT_EQ(CountermandRooms(alpha, {CodeOfRoom("N103")}).Outcome, TCountermandOutcome::Cancelled);
    const QStringList cancelled = Snapshot();
    outcomes.clear();
    ASSERT_EQ(CheckInReservationRooms(alpha, stale, AskRoomOffer, Issuer()).Outcome, TGroupCheckInOutcome::Done);
    EXPECT_EQ(outcomes, QList<TIssueOutcome>{TIssueOutcome::Refused});
    EXPECT_TRUE(db.prompter->Shown(LangFormat(LangText("GRP_MSG_3003"), {"N103"})));
    EXPECT_EQ(Snapshot(), cancelled);

    // Normal groups: a room booked after the list was read is refused; two groups
    // in one room keep a row each.
    const QList<TListedRoom> walkIn = Listed({"S101", "S102"});
    ASSERT_EQ(walkIn.size(), 2);
    BookRooms("Beta", {"S102"});
    const QStringList booked = Snapshot();
    outcomes.clear();
    ASSERT_EQ(CheckInNormalRooms(Walker(2, "Walk"), 1, walkIn.mid(1), 1, AskRoomOffer, Issuer()).Outcome, TGroupCheckInOutcome::Done);
    EXPECT_EQ(outcomes, QList<TIssueOutcome>{TIssueOutcome::Refused});
    EXPECT_TRUE(db.prompter->Shown(LangFormat(LangText("GRP_MSG_3004"), {"S102"})));
    EXPECT_EQ(Snapshot(), booked);
    ASSERT_EQ(CheckInNormalRooms(Walker(2, "Walk"), 1, walkIn.mid(0, 1), 2, AskRoomOffer, Issuer()).Outcome, TGroupCheckInOutcome::Done);
    ASSERT_EQ(CheckInNormalRooms(Walker(3, "Stroll"), 1, Listed({"S101"}), 1, AskRoomOffer, Issuer()).Outcome, TGroupCheckInOutcome::Done);
    EXPECT_EQ(Rows("select chi_no, guest_count from zqOccRoom where room_name = 'S101' order by chi_no"),
              (QStringList{"2/2", "3/3"}));
    EXPECT_EQ(Rows("select chi_no, group_name, coalesce(book_no, 0) from zqOccgroup order by chi_no"),
              (QStringList{"1/Alpha/1", "2/Walk/0", "3/Stroll/0"}));
    // A room checked in from a reservation is not offered to a normal group; an
    // individual's occupied room is.
    EXPECT_TRUE(Listed({"N101"}).isEmpty());
    EXPECT_EQ(Listed({"S101"}).size(), 1);
    // A room that no longer exists stops the check-in.
    db.Run("delete from zqRoom where room_code = ?", {CodeOfRoom("S201")});
    TListedRoom gone;
    gone.RoomName = "S201";
    gone.LockNo = 2 << 13 | 2 << 7 | 1;
    const TGroupCheckInResult stopped = CheckInNormalRooms(Walker(4, "Late"), 1, {gone}, 1, AskRoomOffer, Issuer());
    EXPECT_EQ(stopped.Outcome, TGroupCheckInOutcome::Stopped);
    EXPECT_EQ(stopped.Reason.Text(), LangFormat(LangText("CARD_MSG_1018"), {QString::number(gone.LockNo)}));
}

TEST_P(GroupStore, CheckOutLeavesRoomsDirtyAndCleanAndKeepsOtherReservations)
{
    const int alpha = BookRooms("Alpha", {"N101", "N102"});
    const int beta = BookRooms("Beta", {"S101"});
    ASSERT_EQ(CheckInReservationRooms(alpha, Booked(alpha, {"N101"}), AskRoomOffer, Issuer()).Outcome, TGroupCheckInOutcome::Done);
    ASSERT_EQ(CheckInNormalRooms(Walker(2, "Walk"), 1, Listed({"S102"}), 1, AskRoomOffer, Issuer()).Outcome, TGroupCheckInOutcome::Done);
    EXPECT_EQ(CheckOutStayingGroup(2), TGroupCheckOut::CheckedOut);  // a normal group: no reservation touched
    EXPECT_EQ(Count("select count(*) from zqpreRoom"), 3);
    EXPECT_EQ(RoomState("S102"), "1/0");
    EXPECT_EQ(CheckOutStayingGroup(1), TGroupCheckOut::CheckedOut);
    EXPECT_EQ(RoomState("N101"), "1/0");  // checked in: dirty
    EXPECT_EQ(RoomState("N102"), "0/0");  // booked without a card: clean
    EXPECT_EQ(RoomState("S101"), "2/0");  // another reservation's room
    EXPECT_EQ(Count("select count(*) from zqpreRoom where pre_no = ?", {beta}), 1);
    EXPECT_EQ(CheckOutStayingGroup(1), TGroupCheckOut::Gone);
    // A reservation numbered as the old one again leaves the old record alone.
    db.Run("delete from zqPregroup");
    db.Run("delete from zqpreRoom");
    const int again = BookRooms("Gamma", {"N102"});
    EXPECT_EQ(again, 3);  // after the last check-in number
    db.Run("update zqPregroup set pre_no = 1 where pre_no = 3");
    db.Run("update zqpreRoom set pre_no = 1 where pre_no = 3");
    EXPECT_TRUE(CleanUpUnstartedGroups());
    QList<TCheckInGroup> out;
    ASSERT_TRUE(ReadGroups(true, &out));
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0].BookNo, 1);
}

// A statement failing in the middle of each operation: the operation fails and the
// database is as it was before it.
TEST_P(GroupStore, AFailingStatementLeavesEverythingAsItWas)
{
    const int alpha = BookRooms("Alpha", {"N101:2", "N102", "S101"});
    ASSERT_EQ(CheckInReservationRooms(alpha, Booked(alpha, {"N101"}), AskRoomOffer, [this](const TGroupCard& card) {
                  if (offered++ == 0) Issuer()(card);
              }).Outcome,
              TGroupCheckInOutcome::Done);
    ASSERT_EQ(RoomState("N101"), "3/1");
    const auto code = [](const char* name) { return QString("'%1'").arg(CodeOfRoom(name)); };
    const struct {
        const char* what;
        const char* table;
        const char* event;
        QString when;
        std::function<bool()> run;  // true when the operation reports success
        const char* logged;         // the operator log's row it writes (the test folder has no texts)
    } cases[] = {
        {"book", "zqpreRoom", "insert", "new.pre_roomname = 'S103'",
         [] {
             TReservation r;
             r.GroupName = "Beta";
             return BookGroup(r, {{CodeOfRoom("S102"), 1}, {CodeOfRoom("S103"), 1}, {CodeOfRoom("S104"), 1}})
                        .Outcome == TBookOutcome::Booked;
         },
         "LOG_0060"},
        {"add rooms", "zqpreRoom", "insert", "new.pre_roomname = 'N202'",
         [alpha] {
             return AddReservationRooms(alpha, {CodeOfRoom("N201"), CodeOfRoom("N202")}, 1).Outcome ==
                    TBookOutcome::Booked;
         },
         "LOG_0061"},
        {"card count", "zqpreRoom", "update", "new.pre_roomname = 'S101'",
         [alpha] { return bool(ModifyBookedCardCount(alpha, {CodeOfRoom("N202"), CodeOfRoom("S101")}, 3)); },
         "LOG_0063"},
        {"check-in card", "zqOccRoom", "insert", "new.room_name = 'N102'",
         [this, alpha] {
             outcomes.clear();
             CheckInReservationRooms(alpha, Booked(alpha, {"N102"}), AskRoomOffer, Issuer());
             return outcomes == QList<TIssueOutcome>{TIssueOutcome::Issued};
         },
         "LOG_0012"},
        {"countermand", "zqpreRoom", "delete", "old.pre_roomname = 'S101'",
         [alpha] {
             return CountermandRooms(alpha, {CodeOfRoom("N201"), CodeOfRoom("S101")}).Outcome ==
                    TCountermandOutcome::Cancelled;
         },
         "LOG_0062"},
        {"check-out", "zqRoom", "update", "new.room_status = 1 and new.room_code = " + code("N101"),
         [] { return CheckOutStayingGroup(1) == TGroupCheckOut::CheckedOut; },
         "LOG_0064"},
    };
    for (const auto& c : cases) {
        const QStringList before = Snapshot();
        const QString cardBefore = cardFile;
        FailOn(c.table, c.event, c.when);
        EXPECT_FALSE(c.run()) << c.what;
        DropFailure();
        EXPECT_EQ(Snapshot(), before) << c.what;
        // A card put on the reader for it is still blank past its maker's block.
        if (cardFile != cardBefore) {
            EXPECT_EQ(Dump().mid(16), TCardDump::NewBlank(true).mid(16)) << c.what << ": the card was written";
        }
        // And without the failure the same operation goes through.
        const int logged = Rows("select log_index from zqLog").size();
        EXPECT_TRUE(c.run()) << c.what << " " << qPrintable(db.Boxes().join(" | "));
        const QStringList log = Rows("select log_description from zqLog order by log_index").mid(logged);
        EXPECT_TRUE(log.contains(QLatin1String(c.logged))) << c.what << ": " << qPrintable(log.join(" | "));
    }
}

// A group card stopped at each step boundary, as a dead program leaves it, for a
// reservation's room and a normal group's: nothing of the group changes until the
// card is confirmed, and then its group rows come with the confirmation, whoever
// makes it: the card check reading the card, or the operator in the pending list.
TEST_P(GroupStore, GroupCardStoppedAtEachStep)
{
    // WithdrawnThenFound: withdrawn by mistake, then the card turns up in the card check.
    enum class TSettle { Withdrawn, CardCheck, PendingList, ToolCheck, ToolConfirm, WithdrawnThenFound };
    const struct {
        TJournalStep step;
        TSettle settle;
    } cases[] = {{TJournalStep::Reserved, TSettle::Withdrawn},   {TJournalStep::Written, TSettle::CardCheck},
                 {TJournalStep::Written, TSettle::PendingList},  {TJournalStep::BeforeConfirm, TSettle::CardCheck},
                 {TJournalStep::BeforeConfirm, TSettle::PendingList}, {TJournalStep::Written, TSettle::ToolCheck},
                 {TJournalStep::BeforeConfirm, TSettle::ToolConfirm}, {TJournalStep::Written, TSettle::WithdrawnThenFound}};
    const int alpha = BookRooms("Alpha", {"N101:9"});
    // The group's details come back from the card's row as typed.
    const QString walkName = QString::fromUtf8("春游 \"Walk\" O'Neil");
    const TCheckInGroup walk = Walker(2, walkName);
    const auto groupRows = [this] {
        return Rows("select room_code, room_status, guest_count from zqRoom where room_name in ('N101', 'S101')"
                    " order by room_code")
               + Rows("select pre_no, pre_roomcode, pre_roomstatus, checkin_count from zqpreRoom")
               + Rows("select chi_no, group_name, group_contact, book_no from zqOccgroup order by chi_no")
               + Rows("select chi_no, room_code, guest_count from zqOccRoom order by chi_no");
    };
    for (const bool reservation : {true, false}) {
        int confirmed = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(QString("%1 card, step %2, settled %3")
                             .arg(reservation ? "reservation" : "normal")
                             .arg(int(c.step))
                             .arg(int(c.settle))
                             .toStdString());
            const QStringList before = groupRows();
            const TJournalStep at = c.step;
            SetJournalStop([at](TJournalStep s) { return s == at; });
            outcomes.clear();
            if (reservation) {
                ASSERT_EQ(CheckInReservationRooms(alpha, OneCardOf(alpha, "N101"), AskRoomOffer, Issuer()).Outcome,
                          TGroupCheckInOutcome::Done);
            } else {
                ASSERT_EQ(CheckInNormalRooms(walk, 1, Listed({"S101"}), 1, AskRoomOffer, Issuer()).Outcome,
                          TGroupCheckInOutcome::Done);
            }
            SetJournalStop(nullptr);
            ASSERT_EQ(outcomes, QList<TIssueOutcome>{TIssueOutcome::Failed});
            EXPECT_EQ(groupRows(), before);
            QList<TPendingCard> pending;
            ASSERT_TRUE(ReadPendingCards(&pending));
            ASSERT_EQ(pending.size(), 1);
            ASSERT_EQ(ReadCardWithStoredKeys(DeskCardReader(), kReadOrdinary, false, LastReadCard()), 0);
            EXPECT_EQ(ReadBlock(0)[2] == kGuestCardType, c.step != TJournalStep::Reserved);
            TCardCheck check;
            switch (c.settle) {
            case TSettle::Withdrawn:
                EXPECT_EQ(ResolvePendingCard(pending[0], TPendingAnswer::Withdraw).Key(), "CARD_MSG_0152");
                break;
            case TSettle::CardCheck: EXPECT_TRUE(SettleAndExplainCard(ReadBlock(0), &check)); break;
            case TSettle::PendingList:
                EXPECT_EQ(ResolvePendingCard(pending[0], TPendingAnswer::Confirm).Key(), "CARD_MSG_0150");
                break;
            case TSettle::WithdrawnThenFound:
                EXPECT_EQ(ResolvePendingCard(pending[0], TPendingAnswer::Withdraw).Key(), "CARD_MSG_0152");
                EXPECT_TRUE(SettleAndExplainCard(ReadBlock(0), &check));
                break;
            case TSettle::ToolCheck:
                EXPECT_EQ(CardTool({"put", cardFile}), 0);
                EXPECT_EQ(CardTool({"check", "--operator", "1234"}), 0);
                break;
            case TSettle::ToolConfirm:
                EXPECT_EQ(CardTool({"pending", "confirm", QString::number(pending[0].CardIndex), "--operator", "1234", "--yes"}), 0);
                break;
            }
            ASSERT_TRUE(ReadPendingCards(&pending));
            EXPECT_TRUE(pending.isEmpty());
            if (c.settle == TSettle::Withdrawn) {
                EXPECT_EQ(groupRows(), before);
                continue;
            }
            // As a card confirmed in its own job records them.
            ++confirmed;
            const QString room = reservation ? "N101" : "S101";
            EXPECT_EQ(RoomState(room), QString("3/%1").arg(confirmed));
            EXPECT_EQ(Rows("select guest_count from zqOccRoom where room_code = ?", {CodeOfRoom(room)}),
                      QStringList{QString::number(confirmed)});
            if (reservation) {
                EXPECT_EQ(Rows("select checkin_count, pre_roomstatus from zqpreRoom where pre_no = ?", {alpha}),
                          QStringList{QString("%1/3").arg(confirmed)});
                EXPECT_EQ(Rows("select group_name, book_no from zqOccgroup where book_no = ?", {alpha}),
                          QStringList{QString("Alpha/%1").arg(alpha)});
            } else {
                EXPECT_EQ(Rows("select group_name, group_contact from zqOccgroup where chi_no = 2"), QStringList{walkName + "/Lead"});
            }
            // A confirmed card keeps no group step; a withdrawn one keeps its own.
            EXPECT_EQ(Rows("select count(*) from zqCard where write_group is not null and write_state <> 2"), QStringList{"0"});
        }
    }
    // A card confirmed in its own job records its group as before: seven cards confirmed
    // after their program stopped, and this one.
    outcomes.clear();
    ASSERT_EQ(CheckInReservationRooms(alpha, OneCardOf(alpha, "N101"), AskRoomOffer, Issuer()).Outcome, TGroupCheckInOutcome::Done);
    EXPECT_EQ(outcomes, QList<TIssueOutcome>{TIssueOutcome::Issued});
    EXPECT_EQ(Rows("select checkin_count from zqpreRoom where pre_no = ?", {alpha}), QStringList{"8"});
}

// A group card written by a program that died, whose group changed before the card was
// confirmed (its room cancelled at another desk): the card opens the room, so it keeps
// its row and the room its guest, the group is left as the other desk made it, and the
// operator is told. A program without the group floor confirms no group card.
TEST_P(GroupStore, GroupCardConfirmedAfterItsGroupChanged)
{
    const int alpha = BookRooms("Alpha", {"N101:2", "N102"});
    SetJournalStop([](TJournalStep s) { return s == TJournalStep::Written; });
    ASSERT_EQ(CheckInReservationRooms(alpha, OneCardOf(alpha, "N101"), AskRoomOffer, Issuer()).Outcome, TGroupCheckInOutcome::Done);
    SetJournalStop(nullptr);
    QList<TPendingCard> pending;
    ASSERT_TRUE(ReadPendingCards(&pending));
    ASSERT_EQ(pending.size(), 1);

    SetGroupStepRunner(nullptr);
    EXPECT_EQ(ResolvePendingCard(pending[0], TPendingAnswer::Confirm).Key(), "CARD_MSG_0170");
    InstallGroupCardSteps();
    ASSERT_TRUE(ReadPendingCards(&pending));
    ASSERT_EQ(pending.size(), 1);

    ASSERT_EQ(CountermandRooms(alpha, {CodeOfRoom("N101")}).Outcome, TCountermandOutcome::Cancelled);
    const QStringList groupBefore = Rows("select pre_roomcode, checkin_count from zqpreRoom order by pre_roomcode")
                                    + Rows("select chi_no from zqOccgroup") + Rows("select chi_no from zqOccRoom");
    const TOutcome confirmed = ResolvePendingCard(pending[0], TPendingAnswer::Confirm);
    EXPECT_TRUE(confirmed.IsDone());
    ASSERT_EQ(confirmed.Messages().size(), 2);
    EXPECT_EQ(confirmed.Messages()[0].Key, "CARD_MSG_0171");
    EXPECT_EQ(confirmed.Messages()[0].Args.last(), "N101");
    EXPECT_EQ(confirmed.Messages()[0].Box, TMsgKind::Warning);
    EXPECT_EQ(confirmed.Key(), "CARD_MSG_0150");
    EXPECT_EQ(Rows("select pre_roomcode, checkin_count from zqpreRoom order by pre_roomcode")
                  + Rows("select chi_no from zqOccgroup") + Rows("select chi_no from zqOccRoom"),
              groupBefore);
    EXPECT_EQ(RoomState("N101"), "3/1");
    EXPECT_EQ(Rows("select write_state, guest_checkout from zqCard where room_code = ?", {CodeOfRoom("N101")}),
              QStringList{"0/1"});

    // The same race within one job: the room is cancelled while its card is written.
    SetJournalStop([alpha](TJournalStep s) {
        if (s == TJournalStep::Written) {
            EXPECT_EQ(CountermandRooms(alpha, {CodeOfRoom("N102")}).Outcome, TCountermandOutcome::Cancelled);
        }
        return false;
    });
    outcomes.clear();
    ASSERT_EQ(CheckInReservationRooms(alpha, OneCardOf(alpha, "N102"), AskRoomOffer, Issuer()).Outcome, TGroupCheckInOutcome::Done);
    SetJournalStop(nullptr);
    EXPECT_EQ(outcomes, QList<TIssueOutcome>{TIssueOutcome::Issued});
    EXPECT_TRUE(db.prompter->Shown(LangFormat(LangText("CARD_MSG_0171"), {"40002", "0", "N102"})))
        << qPrintable(db.Boxes().join(" | "));
    EXPECT_EQ(RoomState("N102"), "3/1");
    EXPECT_EQ(Rows("select count(*) from zqpreRoom where pre_roomcode = ?", {CodeOfRoom("N102")}), QStringList{"0"});
}

// A group step that no program made (a row edited by hand, a damaged field) is refused
// before any group row is read or written.
TEST(GroupCardStep, UnreadableStepsAreRefused)
{
    for (const char* step : {"", "not a step", "[]", "{}", R"({"kind":"tour","pre_no":1})", R"({"kind":"reservation"})",
                             R"({"kind":"reservation","pre_no":0})", R"({"kind":"reservation","pre_no":"3"})",
                             R"({"kind":"reservation","pre_no":2.5})", R"({"kind":"normal","chi_no":4,"days":0})",
                             R"({"kind":"normal","days":2})", R"({"kind":"normal","chi_no":1e12,"days":2})"}) {
        const TOutcome o = RunGroupCardStep(QString::fromUtf8(step), "001001001000");
        EXPECT_EQ(o.Kind(), TOutcomeKind::Refused) << step;
        EXPECT_EQ(o.Key(), "GRP_MSG_3008") << step;
    }
}
