// The group dialogs driven through their controls on both databases, the cards on the
// virtual encoder issued through the guest tab as the frame host shows it: a
// reservation across both buildings with card counts, rooms added and cancelled, the
// check-in from it card by card, a walk-in group, the check-out of both and the group
// records on every page; and the dialogs' own rules (room tree, card counts, lists).
#include "issuing/uRoomData.h"
#include "app/ui/ufrmFrameHost.h"
#include "config/uLanguage.h"
#include "config/ui/uControls.h"
#include "db/ui/uFillRoutines.h"
#include "groups/ui/ufrmBook.h"
#include "groups/ui/ufrmCheckOut.h"
#include "groups/ui/ufrmGRecord.h"
#include "groups/ui/ufrmIssueCardCount.h"
#include "groups/ui/ufrmOccupie.h"
#include "groups/ui/ufrmPreSelect.h"
#include "issuing/ui/uGuestCardPage.h"
#include "issuing/ui/ufmCard.h"
#include "tests/groups/uGroupFixture.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {
class GroupWindows : public GroupTest {
protected:
    void SetUp() override
    {
        GroupTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        host = std::make_unique<QWidget>();
        CurrentRoom().Clear();
    }
    void TearDown() override
    {
        host.reset();
        CurrentRoom().Clear();
        GroupTest::TearDown();
    }

    // What the frame host does for group check-in: the guest tab for the current
    // room, Check-In for an empty room and Roommate for an occupied one, then Issue.
    void IssueInGuestTab(const TGuestGroupMode& group)
    {
        PutBlankCard();
        ++opened;
        TfmCard frame(host.get());
        frame.SetGroupMode(group);
        frame.InitFrame(TfmCard::pgGuest, CurrentRoom().Selected ? 1 : 0);
        TGuestCardPage* g = frame.GuestPage();
        if (g->Guests().isEmpty()) g->bbtnCheckIn->click();
        else g->bbtnRoommate->click();
        groupNames << g->edtGuestName->text();
        g->bbtnIssue->click();
    }
    void Wire(TfrmOccupie& dlg)
    {
        dlg.OpenGuestCard = [this](const TGuestGroupMode& group) { IssueInGuestTab(group); };
    }
    // Ticks the named rooms of "Select Room" and closes it with OK.
    static std::function<bool(TfrmPreSelect&)> Ticking(const QStringList& names)
    {
        return [names](TfrmPreSelect& d) {
            for (const QString& n : names) {
                QTreeWidgetItem* node = d.RoomNode(CodeOfRoom(n));
                EXPECT_NE(node, nullptr) << qPrintable(n);
                if (node) node->setCheckState(0, Qt::Checked);
            }
            return true;
        };
    }
    static QTreeWidgetItem* Row(QTreeWidget* list, int column, const QString& text)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(column) == text) return list->topLevelItem(i);
        return nullptr;
    }
    static void Tick(QTreeWidget* list, int column, const QStringList& texts)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = list->topLevelItem(i);
            row->setCheckState(0, texts.contains(row->text(column)) ? Qt::Checked : Qt::Unchecked);
        }
    }
    static void Select(QTreeWidget* list, QTreeWidgetItem* row)
    {
        ASSERT_NE(row, nullptr);
        list->setCurrentItem(row);
        row->setSelected(true);
        emit list->itemClicked(row, 0);
    }
    static int TickedCount(QTreeWidget* list)
    {
        int ticked = 0;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            ticked += list->topLevelItem(i)->checkState(0) == Qt::Checked;
        return ticked;
    }
    static QStringList Column(QTreeWidget* list, int column)
    {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(column);
        return texts;
    }
    int CardsOf(const QString& room)
    {
        return Count("select count(*) from zqCard where card_type = 27 and room_code = ?", {CodeOfRoom(room)});
    }

    std::unique_ptr<QWidget> host;
    int opened = 0;
    QStringList groupNames;
};
}  // namespace

ZV_ISSUING_VIRTUAL_CASES(GroupWindows);

TEST_P(GroupWindows, ReservationWalkInAndCheckOutEndToEnd)
{
    const QStringList north{"N101", "N102", "N103", "N104", "N105", "N201", "N202", "N203", "N204", "N205"};
    {
        TfrmBook book;
        EXPECT_EQ(book.edtBookNo->text(), "1");
        book.RunPreSelect = Ticking(north + QStringList{"S101", "S102"});
        book.btnSelect->click();
        ASSERT_EQ(book.lvSelectRoom->topLevelItemCount(), 12);
        EXPECT_EQ(Column(book.lvSelectRoom, 1).count("South"), 2);
        book.edtIssueCards->setText("2");
        Tick(book.lvSelectRoom, 0, {"N103", "N104"});
        book.btnModify->click();
        book.edtGroupName->setText("Tour 'A'; --");
        book.edtContactPerson->setText("O'Neil");
        book.edtTotalPerson->setText("16");
        book.edtReservedDays->setText("3");
        book.btnBook->click();
        EXPECT_EQ(book.result(), QDialog::Accepted) << db.Boxes().join(" | ").toStdString();
    }
    EXPECT_EQ(Rows("select group_name, group_contact, guest_count, pre_date, per_flag from zqPregroup"),
              QStringList{"Tour 'A'; --/O'Neil/16/3/0"});
    EXPECT_EQ(Count("select count(*) from zqpreRoom where pre_no = 1 and pre_roomstatus = 2"), 12);
    EXPECT_EQ(Rows("select pre_count from zqpreRoom where pre_roomname in ('N103', 'N104', 'N105') order by pre_roomname"),
              (QStringList{"2", "2", "1"}));
    EXPECT_EQ(RoomState("S102"), "2/0");

    TfrmOccupie desk;
    Wire(desk);
    desk.show();
    ASSERT_EQ(desk.lsvPreGroup->topLevelItemCount(), 1);
    // Three more rooms, then two cancelled.
    Select(desk.lsvPreGroup, desk.lsvPreGroup->topLevelItem(0));
    desk.RunPreSelect = Ticking({"S103", "S104", "S105"});
    desk.RunCardCount = [](TfrmIssueCardCount& d) {
        d.edtIssueCards->setText("1");
        d.btnOK->click();
        return d.result() == QDialog::Accepted;
    };
    desk.btnIncBook->click();
    EXPECT_EQ(Count("select count(*) from zqpreRoom where pre_no = 1"), 15);
    Select(desk.lsvPreGroup, desk.lsvPreGroup->topLevelItem(0));
    ASSERT_EQ(desk.lsvPreRoom->topLevelItemCount(), 15);
    // No room is ticked at first, so Countermand alone cancels nothing; the question
    // names the rooms ticked.
    EXPECT_EQ(TickedCount(desk.lsvPreRoom), 0);
    db.prompter->Clear();
    desk.btnCountermand->click();
    EXPECT_EQ(db.Boxes(), QStringList{LangText("CARD_MSG_1026")});
    Tick(desk.lsvPreRoom, 3, {"N101", "N102"});
    db.prompter->Clear();
    desk.btnCountermand->click();
    EXPECT_EQ(db.prompter->boxes.value(0).text, LangFormat(LangText("CARD_MSG_3110"), {"2", "N101, N102"}));
    EXPECT_TRUE(db.prompter->Shown(LangText("CARD_MSG_1016")));
    EXPECT_EQ(RoomState("N101"), "0/0");  // clean again
    EXPECT_EQ(Count("select count(*) from zqpreRoom where pre_no = 1"), 13);

    // Check-in from the reservation: every remaining room with its cards.
    Select(desk.lsvPreGroup, desk.lsvPreGroup->topLevelItem(0));
    ASSERT_EQ(desk.lsvPreRoom->topLevelItemCount(), 13);
    Tick(desk.lsvPreRoom, 3, Column(desk.lsvPreRoom, 3));
    desk.btnCheckin->click();
    EXPECT_EQ(opened, 15);
    EXPECT_EQ(groupNames.count("Tour 'A'; --"), 15);
    EXPECT_EQ(CardsOf("N103"), 2);
    EXPECT_EQ(CardsOf("N105"), 1);
    EXPECT_EQ(CardsOf("N101"), 0);
    EXPECT_EQ(RoomState("N104"), "3/2");
    EXPECT_EQ(Count("select count(*) from zqpreRoom where pre_no = 1 and pre_roomstatus = 3 and checkin_count = pre_count"), 13);
    EXPECT_EQ(Rows("select chi_no, group_name, group_contact, guest_count, chi_flag, book_no from zqOccgroup"),
              QStringList{"1/Tour 'A'; --/O'Neil/16/0/1"});
    EXPECT_EQ(Count("select count(*) from zqOccRoom where chi_no = 1"), 13);
    EXPECT_EQ(Rows("select guest_count from zqOccRoom where room_name = 'N103'"), QStringList{"2"});
    EXPECT_EQ(desk.lsvPreRoom->topLevelItemCount(), 0);

    // A walk-in group of five rooms, one person each; a room of the reservation is not offered.
    desk.rgpCheckinOptions->SetItemIndex(1);
    EXPECT_FALSE(desk.btnCountermand->isVisibleTo(&desk));
    EXPECT_EQ(desk.edtCheckinNo->text(), "2");
    EXPECT_EQ(Row(desk.lsvRoom, 2, "N103"), nullptr);
    EXPECT_NE(Row(desk.lsvRoom, 2, "N101"), nullptr);
    Tick(desk.lsvRoom, 2, {"S201", "S202", "S203", "S204", "S205"});
    desk.edtGroupName->setText("Walk B");
    desk.edtReservedDays->setText("2");
    desk.edtContactTelephone->setText("555-0199");
    opened = 0;
    desk.btnCheckin->click();
    EXPECT_EQ(opened, 5);
    EXPECT_EQ(RoomState("S203"), "3/1");
    EXPECT_EQ(Rows("select chi_no, group_name, group_tel, chi_flag from zqOccgroup where chi_no = 2"),
              QStringList{"2/Walk B/555-0199/0"});
    EXPECT_EQ(Count("select count(*) from zqOccRoom where chi_no = 2 and guest_count = 1"), 5);
    desk.close();

    {
        TfrmGRecord record;
        record.show();
        EXPECT_EQ(Column(record.lsvPreGroup, 1), QStringList{"Tour 'A'; --"});
        record.pgcGroupInfo->setCurrentIndex(1);
        EXPECT_EQ(Column(record.lsvOccGroup1, 1), (QStringList{"Tour 'A'; --", "Walk B"}));
        record.pgcGroupInfo->setCurrentIndex(2);
        EXPECT_EQ(record.lsvOccGroup2->topLevelItemCount(), 0);
    }

    // Check-out of both groups: the second one's rooms are its own.
    {
        TfrmCheckOut out;
        out.show();
        ASSERT_EQ(out.lsvOccGroup->topLevelItemCount(), 2);
        Select(out.lsvOccGroup, out.lsvOccGroup->topLevelItem(1));
        EXPECT_EQ(Column(out.lsvOccRooms, 3), (QStringList{"S201", "S202", "S203", "S204", "S205"}));
        out.btnCheckout->click();
        EXPECT_TRUE(db.prompter->Shown(LangText("CARD_MSG_1008")));
        ASSERT_EQ(out.lsvOccGroup->topLevelItemCount(), 1);
        Select(out.lsvOccGroup, out.lsvOccGroup->topLevelItem(0));
        EXPECT_EQ(out.lsvOccRooms->topLevelItemCount(), 13);
        out.btnCheckout->click();
        EXPECT_EQ(out.lsvOccGroup->topLevelItemCount(), 0);
    }
    for (const QString& room : north.mid(2) + QStringList{"S101", "S102", "S103", "S104", "S105", "S201", "S205"})
        EXPECT_EQ(RoomState(room), "1/0") << qPrintable(room);
    EXPECT_EQ(Count("select count(*) from zqCard where guest_checkout = 1"), 0);
    EXPECT_EQ(Count("select count(*) from zqCard where card_type = 27"), 20);
    EXPECT_EQ(Count("select count(*) from zqPregroup"), 0);
    EXPECT_EQ(Count("select count(*) from zqpreRoom"), 0);
    EXPECT_EQ(Count("select count(*) from zqOccRoom"), 0);
    EXPECT_EQ(Rows("select chi_no, chi_flag from zqOccgroup order by chi_no"), (QStringList{"1/1", "2/1"}));

    TfrmGRecord record;
    record.show();
    EXPECT_EQ(record.pgcGroupInfo->currentIndex(), 0);
    EXPECT_EQ(record.lsvPreGroup->topLevelItemCount(), 0);
    record.pgcGroupInfo->setCurrentIndex(1);
    EXPECT_EQ(record.lsvOccGroup1->topLevelItemCount(), 0);
    record.pgcGroupInfo->setCurrentIndex(2);
    EXPECT_EQ(Column(record.lsvOccGroup2, 1), (QStringList{"Tour 'A'; --", "Walk B"}));
    EXPECT_FALSE(record.lsvOccGroup2->topLevelItem(0)->text(5).isEmpty());  // start time
    EXPECT_FALSE(record.lsvOccGroup2->topLevelItem(0)->text(6).isEmpty());  // terminating time
}

// The room tree offers general rooms and apartment doors that are clean, dirty or in
// status 6, under every building and floor; a tick reaches every level.
TEST_P(GroupWindows, SelectRoomTreeOffersBookableRoomsAndTicksEveryLevel)
{
    db.Run("update zqRoom set room_status = 6 where room_code = ?", {CodeOfRoom("S101")});
    db.Run("update zqRoom set room_status = 3 where room_code = ?", {CodeOfRoom("S102")});
    TfrmPreSelect select;
    ASSERT_EQ(select.tvSetRoom->topLevelItemCount(), 2);
    for (const char* name : {"N101", "NA", "S101"}) EXPECT_NE(select.RoomNode(CodeOfRoom(name)), nullptr) << name;
    for (const char* name : {"NA-1", "NGate", "N199", "S102"}) EXPECT_EQ(select.RoomNode(CodeOfRoom(name)), nullptr) << name;
    QTreeWidgetItem* south = select.tvSetRoom->topLevelItem(1);
    EXPECT_EQ(south->text(0), "South");
    ASSERT_EQ(south->childCount(), 2);
    EXPECT_EQ(south->child(0)->childCount(), 4);  // S102 is occupied
    south->setCheckState(0, Qt::Checked);
    EXPECT_EQ(select.TickedRoomCodes().size(), 9);
    select.RoomNode(CodeOfRoom("S201"))->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(south->child(1)->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(south->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(select.TickedRoomCodes().size(), 8);
    south->child(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(select.TickedRoomCodes().size(), 4);
}

// The reservation dialog's refusals, each leaving the database as it was, and its
// card count editor.
TEST_P(GroupWindows, ReservationDialogRefusalsAndCardCounts)
{
    const QStringList before = Snapshot();
    TfrmBook book;
    // The arrival date reads as every date of the desk does, 2027-01-03.
    EXPECT_EQ(book.dtpArrivalDate->text(), book.dtpArrivalDate->date().toString(Qt::ISODate));
    const struct {
        const char* name;
        const char* days;
        QStringList rooms;
        const char* message;
    } cases[] = {
        {"", "1", {"N101"}, "CARD_MSG_1005"},
        {"Tour", "", {"N101"}, "CARD_MSG_1005"},
        {"Tour", "1", {}, "CARD_MSG_1020"},
    };
    for (const auto& c : cases) {
        db.prompter->Clear();
        book.edtGroupName->setText(c.name);
        book.edtReservedDays->setText(c.days);
        QStringList codes;
        for (const QString& r : c.rooms) codes << CodeOfRoom(r);
        book.FillBookingList(codes);
        book.btnBook->click();
        EXPECT_EQ(db.Boxes(), QStringList{LangText(c.message)}) << c.message;
        EXPECT_EQ(Snapshot(), before);
    }
    // Modify with no ticked row; double click removes a row.
    book.FillBookingList({CodeOfRoom("N101"), CodeOfRoom("N102")});
    db.prompter->Clear();
    book.btnModify->click();
    EXPECT_EQ(db.Boxes(), QStringList{LangText("CARD_MSG_1026")});
    emit book.lvSelectRoom->itemDoubleClicked(book.lvSelectRoom->topLevelItem(0), 0);
    ASSERT_EQ(book.lvSelectRoom->topLevelItemCount(), 1);
    EXPECT_EQ(book.lvSelectRoom->topLevelItem(0)->text(0), "N102");
    // The card count editor: empty and 0 are 1, above Card.GuestCard the limit.
    Settings().GuestCard = 50;
    const struct {
        const char* typed;
        const char* shown;
    } edits[] = {{"99", "50"}, {"5\b", "1"}, {"0", "1"}, {"12", "12"}};
    for (const auto& e : edits) {
        book.edtIssueCards->clear();
        for (const QChar ch : QString(e.typed)) {
            if (ch == '\b') QTest::keyClick(book.edtIssueCards, Qt::Key_Backspace);
            else QTest::keyClicks(book.edtIssueCards, QString(ch));
        }
        EXPECT_EQ(book.edtIssueCards->text(), e.shown) << e.typed;
    }
    // Letters do not go into the days or the card count.
    book.edtReservedDays->clear();
    QTest::keyClicks(book.edtReservedDays, "2a3");
    EXPECT_EQ(book.edtReservedDays->text(), "23");
    // Each Select Room replaces the list, and the counts set before with it.
    Settings().GuestCard = 100;
    book.FillBookingList({CodeOfRoom("N101"), CodeOfRoom("N102")});
    Tick(book.lvSelectRoom, 0, {"N101"});
    book.edtIssueCards->setText("4");
    book.btnModify->click();
    book.RunPreSelect = Ticking({"N101", "S101"});
    book.btnSelect->click();
    EXPECT_EQ(Column(book.lvSelectRoom, 0), (QStringList{"N101", "S101"}));
    EXPECT_EQ(Column(book.lvSelectRoom, 4), (QStringList{"1", "1"}));
    // No room left to book: rooms in status 6 alone do not count.
    for (int status : {6, 3}) {
        db.Run("update zqRoom set room_status = ?", {status});
        db.prompter->Clear();
        book.RunPreSelect = [](TfrmPreSelect&) {
            ADD_FAILURE() << "Select Room opened";
            return false;
        };
        book.btnSelect->click();
        EXPECT_EQ(db.Boxes(), QStringList{LangText("CARD_MSG_1006")}) << status;
    }
}

// An empty card count is refused and the dialog stays open; a count is taken up to the limit.
TEST_P(GroupWindows, CardCountDialogRefusesAnEmptyCount)
{
    Settings().GuestCard = 50;
    TfrmIssueCardCount count;
    count.edtIssueCards->clear();
    count.btnOK->click();
    EXPECT_EQ(db.Boxes(), QStringList{LangFormat(LangText("GRP_MSG_3002"), {"50"})});
    EXPECT_NE(count.result(), QDialog::Accepted);
    count.edtIssueCards->setText("77");
    count.btnOK->click();
    EXPECT_EQ(count.result(), QDialog::Accepted);
    EXPECT_EQ(count.Count(), 50);
}

// The check-in dialog's refusals: each shows its message and changes nothing.
TEST_P(GroupWindows, CheckInDialogRefusals)
{
    TfrmOccupie desk;
    Wire(desk);
    desk.show();
    const QStringList empty = Snapshot();
    db.prompter->Clear();
    desk.btnCountermand->click();
    desk.btnIncBook->click();
    desk.btnCheckin->click();  // no booked room listed
    desk.btnModify->click();
    EXPECT_EQ(db.Boxes(), (QStringList{LangText("CARD_MSG_1010"), LangText("CARD_MSG_1010"), LangText("CARD_MSG_1026"),
                                       LangText("CARD_MSG_1026")}));
    EXPECT_EQ(Snapshot(), empty);
    EXPECT_EQ(opened, 0);
    {
        TfrmBook book;
        book.FillBookingList({CodeOfRoom("N101"), CodeOfRoom("N102")});
        book.edtGroupName->setText("Tour");
        book.btnBook->click();
    }
    desk.FillReservations();
    Select(desk.lsvPreGroup, desk.lsvPreGroup->topLevelItem(0));
    Tick(desk.lsvPreRoom, 3, {"N101"});
    desk.btnCheckin->click();
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(CardsOf("N101"), 1);
    // Countermanding a room with a card issued is refused, also for the other ticked room.
    Select(desk.lsvPreGroup, desk.lsvPreGroup->topLevelItem(0));
    Tick(desk.lsvPreRoom, 3, {"N101", "N102"});
    ASSERT_EQ(desk.lsvPreRoom->topLevelItemCount(), 1);  // N101 has all its cards
    db.Run("update zqpreRoom set pre_count = 2 where pre_roomname = 'N101'");
    Select(desk.lsvPreGroup, desk.lsvPreGroup->topLevelItem(0));
    const QStringList counted = Snapshot();
    Tick(desk.lsvPreRoom, 3, {"N101", "N102"});
    db.prompter->Clear();
    desk.btnCountermand->click();
    EXPECT_EQ(db.Boxes(), (QStringList{LangText("CARD_MSG_1025")}));  // refused before any question
    EXPECT_EQ(Snapshot(), counted);
    // No to the question changes nothing either; the normal group needs its name and days.
    Select(desk.lsvPreGroup, desk.lsvPreGroup->topLevelItem(0));
    Tick(desk.lsvPreRoom, 3, {"N102"});
    db.prompter->Answer(mbNo);
    desk.btnCountermand->click();
    EXPECT_EQ(Snapshot(), counted);
    desk.rgpCheckinOptions->SetItemIndex(1);
    desk.edtReservedDays->clear();
    desk.edtGroupName->setText("Walk");
    db.prompter->Clear();
    desk.btnCheckin->click();
    EXPECT_EQ(db.Boxes(), QStringList{LangText("CARD_MSG_1005")});
    desk.edtReservedDays->setText("1");
    Tick(desk.lsvRoom, 2, {});
    db.prompter->Clear();
    desk.btnCheckin->click();
    EXPECT_EQ(db.Boxes(), QStringList{LangText("CARD_MSG_1026")});
    EXPECT_EQ(Snapshot(), counted);
}

// Check-out without a group, and No to its question; the record prints its page.
TEST_P(GroupWindows, CheckOutRefusalsAndPrintedRecord)
{
    {
        TfrmBook book;
        book.FillBookingList({CodeOfRoom("N101")});
        book.edtGroupName->setText("Tour");
        book.btnBook->click();
    }
    {
        TfrmOccupie desk;
        Wire(desk);
        desk.show();
        Select(desk.lsvPreGroup, desk.lsvPreGroup->topLevelItem(0));
        Tick(desk.lsvPreRoom, 3, {"N101"});
        desk.btnCheckin->click();
    }
    const QStringList before = Snapshot();
    TfrmCheckOut out;
    out.show();
    db.prompter->Clear();
    out.btnCheckout->click();
    EXPECT_EQ(db.Boxes(), QStringList{LangText("CARD_MSG_1010")});
    EXPECT_EQ(out.lsvOccGroup->topLevelItemCount(), 1);
    Select(out.lsvOccGroup, out.lsvOccGroup->topLevelItem(0));
    db.prompter->Answer(mbNo);
    out.btnCheckout->click();
    EXPECT_EQ(Snapshot(), before);
    // Both lists are filled again: no group is selected, so no room is listed.
    EXPECT_EQ(out.lsvOccGroup->topLevelItemCount(), 1);
    EXPECT_EQ(out.lsvOccRooms->topLevelItemCount(), 0);

    TfrmGRecord record;
    record.show();
    record.pgcGroupInfo->setCurrentIndex(1);
    QString shown;
    QTimer::singleShot(0, [&shown] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            shown = w->objectName();
            w->close();
        }
    });
    record.btnPrint->click();
    EXPECT_EQ(shown, "frmPrintForm");
}

// The program's own way to a card: the frame host with the guest page for the current
// room, modal, closing itself once the card is issued.
TEST_P(GroupWindows, CardsThroughTheFrameHost)
{
    // The frame host numbers its pages only with a language's step format.
    QDir().mkpath(db.home->File("Language"));
    ASSERT_TRUE(QFile::copy(SourcePath("lang/English.ini"), db.home->File("Language/English.ini")));
    db.home->UseLanguage("English.ini");
    RegisterHostFrame(THostFrame::Card, MakeHostFrame<TfmCard>);
    {
        TfrmBook book;
        book.FillBookingList({CodeOfRoom("S101")});
        book.lvSelectRoom->topLevelItem(0)->setText(4, "2");
        book.edtGroupName->setText("Host Tour");
        book.btnBook->click();
    }
    TfrmOccupie desk;
    int hosts = 0;
    desk.OpenGuestCard = [this, &desk, &hosts](const TGuestGroupMode& group) {
        PutBlankCard();
        ++hosts;
        QTimer::singleShot(0, [] {
            auto* host = qobject_cast<TfrmFrameHost*>(QApplication::activeModalWidget());
            ASSERT_NE(host, nullptr);
            // Whatever happens below, the host does not stay open.
            QTimer::singleShot(10000, host, [host] {
                ADD_FAILURE() << "the frame host did not close";
                host->reject();
            });
            auto* frame = qobject_cast<TfmCard*>(host->Frame());
            ASSERT_NE(frame, nullptr);
            TGuestCardPage* g = frame->GuestPage();
            EXPECT_EQ(g->ledtRoomCode->Text(), CodeOfRoom("S101"));
            if (g->Guests().isEmpty()) g->bbtnCheckIn->click();
            else g->bbtnRoommate->click();
            EXPECT_EQ(g->edtGuestName->text(), "Host Tour");
            g->bbtnIssue->click();
        });
        TfrmFrameHost::ShowGuestPage(0, THostContext{}, &desk, [&group](TfmBase* frame) {
            if (auto* card = qobject_cast<TfmCard*>(frame)) card->SetGroupMode(group);
        });
    };
    desk.show();
    Select(desk.lsvPreGroup, desk.lsvPreGroup->topLevelItem(0));
    Tick(desk.lsvPreRoom, 3, {"S101"});
    desk.btnCheckin->click();
    EXPECT_EQ(hosts, 2);
    EXPECT_EQ(CardsOf("S101"), 2);
    EXPECT_EQ(RoomState("S101"), "3/2");
    EXPECT_EQ(Rows("select room_name, guest_count from zqOccRoom"), QStringList{"S101/2"});
    RegisterHostFrame(THostFrame::Card, {});
}
