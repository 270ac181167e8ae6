/*
 * Stores sample group stays through the group stores' own calls, then fills the group dialogs from
 * them and hands each to the camera. Rooms are named by their door names here and turned into room
 * codes before a store sees them. MakeGroups comes first, because the reservation, check-out and
 * record dialogs are filled from what it stored. The dialogs are constructed, filled and
 * photographed without their confirming buttons being pressed.
 */
#include "tools/shots/uShotGroups.h"

#include "card/device/uCardDump.h"
#include "card/device/uVirtualReader.h"
#include "config/uProgramFolder.h"
#include "config/uSettings.h"
#include "config/uPrompter.h"
#include "groups/uGroupCardStep.h"
#include "groups/uGroupCheckIn.h"
#include "groups/uGroupStayStore.h"
#include "groups/uReservationStore.h"
#include "groups/ui/ufrmBook.h"
#include "groups/ui/ufrmCheckOut.h"
#include "groups/ui/ufrmGRecord.h"
#include "groups/ui/ufrmIssueCardCount.h"
#include "groups/ui/ufrmOccupie.h"
#include "groups/ui/ufrmPreSelect.h"
#include "issuing/uGuestStay.h"
#include "tools/shots/uShotCamera.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

namespace {
// The group check-in's question for each room, as the desk asks it.
bool AskRoomOffer(const QString& roomName) { return AskYesNo(RoomOfferQuestion(roomName)); }

// Any answer other than Found gives an empty code.
QString CodeOf(const char* roomName)
{
    TStayRoom room;
    return ShowAnswer(ReadStayRoomByName(QLatin1String(roomName), &room)) == TFind::Found ? room.RoomCode : QString();
}

// The codes keep the order of the names, and a name that is not found leaves an empty entry rather
// than shortening the list.
QStringList CodesOf(std::initializer_list<const char*> names)
{
    QStringList codes;
    for (const char* n : names) codes << CodeOf(n);
    return codes;
}

// Each card of the groups on a blank virtual card of its own, as the guest tab issues it.
void IssueCard(const TGroupCard& card)
{
    // The file name is the same for each card, so a new blank image is saved and put on the reader
    // before each issue; otherwise a card would start with the data of the one before.
    const QString file = HomePath(QStringLiteral("shot-group.mfd"));
    QString error;
    // Set before DeskCardReader() is asked for the reader, and left at 0 afterwards.
    Settings().ReaderType = 0;
    if (!TCardDump::Save(file, TCardDump::NewBlank(true), &error) || !TVirtualReader().PutCard(file, &error)) return;
    QList<TGuestRow> guests;
    // Read anew for each card, because the request is told whether the room already has an active
    // guest at that moment.
    ShowOutcome(ReadActiveGuests(card.Room.RoomCode, &guests));
    IssueGuestCard(DeskCardReader(), GroupGuestRequest(card, !guests.isEmpty(), QDateTime::currentDateTime()));
}

TReservation Reservation(const QString& name, int days)
{
    TReservation r;
    r.GroupName = name;
    r.Contact = QStringLiteral("Mia Chen");
    r.Tel = QStringLiteral("555-0142");
    r.GuestCount = 6;
    // The digits in the format are literal text, so arrival is tomorrow at two o'clock: a run on 2
    // May 2024 gives "24-05-03 14:00:00".
    r.PreTime = QDateTime::currentDateTime().addDays(1).toString(QStringLiteral("yy-MM-dd 14:00:00"));
    r.Days = days;
    r.CerSort = QStringLiteral("Passport");
    r.CerNo = QStringLiteral("E7712093");
    return r;
}

// The caller supplies the number, which must come fresh from NextCheckInNo for each group.
TCheckInGroup Walker(int chiNo, const QString& name)
{
    TCheckInGroup g;
    g.ChiNo = chiNo;
    g.GroupName = name;
    g.Contact = QStringLiteral("Leo Park");
    g.Tel = QStringLiteral("555-0188");
    return g;
}

// The result follows the order of the store's list, not that of the codes. A code the store does
// not list is dropped, so fewer rooms than asked for can come back.
QList<TListedRoom> NormalRooms(const QStringList& codes)
{
    QList<TListedRoom> rows, chosen;
    ShowOutcome(ReadNormalRooms(&rows));
    for (const TListedRoom& r : rows)
        if (codes.contains(r.RoomCode)) chosen.append(r);
    return chosen;
}

// The groups of the pictures: a reservation checked in in part, one waiting, a
// walk-in group staying and one checked out.
void MakeGroups()
{
    // Stands before the early return, so the card steps are installed even when the groups already
    // exist.
    InstallGroupCardSteps();
    QList<TReservation> stored;
    // A stored reservation means an earlier call has made the groups, as when a second language is
    // pictured; making them again would double them.
    if (!ShowOutcome(ReadReservations(&stored)) || !stored.isEmpty()) return;
    const TBookResult tour = BookGroup(Reservation(QStringLiteral("Blue Sky Tours"), 3),
                                                     {{CodeOf("102"), 2}, {CodeOf("103"), 1}, {CodeOf("1101"), 2}});
    BookGroup(Reservation(QStringLiteral("Harbour Choir"), 2), {{CodeOf("1103"), 1}, {CodeOf("1104"), 1}});
    QList<TBookedRoom> rooms;
    ShowOutcome(ReadBookedRooms(tour.PreNo, true, &rooms));
    // Only the first booked room is checked in, so the reservation's other rooms are still
    // waiting. If no room was read, mid() gives an empty list.
    CheckInReservationRooms(tour.PreNo, rooms.mid(0, 1), AskRoomOffer, IssueCard);
    int chiNo = 0;
    ShowOutcome(NextCheckInNo(&chiNo));
    CheckInNormalRooms(Walker(chiNo, QStringLiteral("Delta Engineers")), 2, NormalRooms(CodesOf({"202", "203"})), 1, AskRoomOffer,
                       IssueCard);
    // Asked again after the first walk-in group is stored, so the second gets its own number. That
    // number is still in chiNo for the check-out below, which therefore ends the second group and
    // leaves the first staying.
    ShowOutcome(NextCheckInNo(&chiNo));
    CheckInNormalRooms(Walker(chiNo, QStringLiteral("City Marathon")), 1, NormalRooms(CodesOf({"204"})), 2, AskRoomOffer, IssueCard);
    ShowAnswer(CheckOutStayingGroup(chiNo));
}

// Setting the current item from code does not emit itemClicked, so the signal is sent by hand to
// reach the handlers a mouse click would. An empty list is left as it is.
void SelectFirst(QTreeWidget* list)
{
    if (list->topLevelItemCount() == 0) return;
    list->setCurrentItem(list->topLevelItem(0));
    list->topLevelItem(0)->setSelected(true);
    emit list->itemClicked(list->topLevelItem(0), 0);
}

void TakeBooking(TShotCamera& camera)
{
    TfrmBook book;
    book.edtGroupName->setText(QStringLiteral("Green Valley School"));
    book.edtReservedDays->setText(QStringLiteral("2"));
    book.edtContactPerson->setText(QStringLiteral("Ann Lee"));
    book.edtContactTelephone->setText(QStringLiteral("555-0101"));
    book.edtTotalPerson->setText(QStringLiteral("8"));
    book.FillBookingList(CodesOf({"105", "201", "205", "1102"}));
    // Index 1 is the second row; topLevelItem gives null when the list is shorter, and then
    // nothing is ticked.
    if (QTreeWidgetItem* row = book.lvSelectRoom->topLevelItem(1)) row->setCheckState(0, Qt::Checked);
    camera.Take(book, "frmBook");

    TfrmPreSelect select;
    if (QTreeWidgetItem* node = select.RoomNode(CodeOf("201"))) node->setCheckState(0, Qt::Checked);
    if (QTreeWidgetItem* node = select.RoomNode(CodeOf("1102"))) node->setCheckState(0, Qt::Checked);
    camera.Take(select, "frmPreSelect");

    TfrmIssueCardCount count;
    count.edtIssueCards->setText(QStringLiteral("2"));
    camera.Take(count, "frmIssueCardCount");
}

void TakeCheckIn(TShotCamera& camera)
{
    TfrmOccupie desk;
    // The list must be filled before SelectFirst, which does nothing on an empty one.
    desk.FillReservations();
    SelectFirst(desk.lsvPreGroup);
    camera.Take(desk, "frmOccupie_tshBookGroup");
    // The same dialog is switched over to the walk-in page for its second picture.
    desk.OptionChanged(1);
    desk.edtGroupName->setText(QStringLiteral("Delta Engineers"));
    desk.edtContactPerson->setText(QStringLiteral("Leo Park"));
    if (desk.lsvRoom->topLevelItemCount() > 0) desk.lsvRoom->topLevelItem(0)->setCheckState(0, Qt::Checked);
    camera.Take(desk, "frmOccupie_tshNormalGroup");
}

void TakeCheckOutAndRecords(TShotCamera& camera)
{
    {
        TfrmCheckOut out;
        out.FillGroups();
        SelectFirst(out.lsvOccGroup);
        camera.Take(out, "frmCheckOut");
    }
    TfrmGRecord record;
    for (int page = 0; page < record.pgcGroupInfo->count(); ++page) {
        record.pgcGroupInfo->setCurrentIndex(page);
        record.FillPage(page);
        // The page widget's object name ends the picture's name, so renaming a page in the form
        // renames its file.
        camera.Take(record, QStringLiteral("frmGRecord_") + record.pgcGroupInfo->widget(page)->objectName());
    }
}
}  // namespace

void TakeGroupShots(TShotCamera& camera)
{
    MakeGroups();
    TakeBooking(camera);
    TakeCheckIn(camera);
    TakeCheckOutAndRecords(camera);
}
