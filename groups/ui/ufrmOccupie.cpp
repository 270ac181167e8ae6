/*
 * Drives group check-in from two alternative pages, one for reservations and one for freely chosen
 * rooms. The room lists carry room codes as row keys, while m_bookedRooms and m_normalRooms hold
 * the records behind the rows; an action turns the ticked keys back into records and passes them
 * to the group functions. Those call back into the dialog to ask about a room and to issue a card.
 * Afterwards the lists are read again, which also drops the ticks.
 */
#include "groups/ui/ufrmOccupie.h"

#include "issuing/uRoomData.h"
#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/ui/uControls.h"
#include "config/ui/uKeyFilter.h"
#include "config/ui/uMakeControls.h"
#include "groups/uGroupRules.h"
#include "groups/uGroupStayStore.h"
#include "groups/uReservationStore.h"
#include "groups/ui/uGroupLists.h"
#include "groups/ui/ufrmIssueCardCount.h"
#include "groups/ui/ufrmPreSelect.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
void Inform(const char* key) { ShowInfo(LangText(QLatin1String(key))); }
}  // namespace

TfrmOccupie::TfrmOccupie(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmOccupie"));
    setWindowTitle(QStringLiteral("Group Check-in"));
    resize(820, 560);
    // The defaults run the dialogs modally. They take the dialog by reference, so the caller still
    // owns it and can read its ticks or count after it has closed.
    RunPreSelect = [](TfrmPreSelect& dialog) { return dialog.exec() == QDialog::Accepted; };
    RunCardCount = [](TfrmIssueCardCount& dialog) { return dialog.exec() == QDialog::Accepted; };
    rgpCheckinOptions = new TRadioGroup(QStringLiteral("rgpCheckinOptions"), this);
    rgpCheckinOptions->setTitle(QStringLiteral("Check-in Options"));
    rgpCheckinOptions->SetItems({QStringLiteral("Book Group"), QStringLiteral("Normal Group")});
    // Set before the signal is connected below, because OptionChanged works on lists and buttons
    // that do not exist yet at this point.
    rgpCheckinOptions->SetItemIndex(0);
    pgcCheckinpage = new QTabWidget(this);
    pgcCheckinpage->setObjectName(QStringLiteral("pgcCheckinpage"));
    BuildReservationPage();
    BuildNormalPage();
    btnModify = MakeButton("btnModify", "&Modify Issue Card Count", this);
    btnIncBook = MakeButton("btnIncBook", "&Inc Book", this);
    btnCountermand = MakeButton("btnCountermand", "C&ountermand", this);
    btnCheckin = MakeButton("btnCheckin", "C&heck-in", this);
    btnCancel = MakeButton("btnCancel", "&Cancel", this);
    auto* box = new QVBoxLayout(this);
    box->addWidget(rgpCheckinOptions);
    box->addWidget(pgcCheckinpage, 1);
    box->addLayout(ButtonRow({btnModify, btnIncBook, btnCountermand, btnCheckin, btnCancel}));

    connect(rgpCheckinOptions, &TRadioGroup::ItemIndexChanged, this, &TfrmOccupie::OptionChanged);
    connect(lsvPreGroup, &QTreeWidget::itemClicked, this, [this] { ReservationClicked(); });
    connect(btnModify, &QPushButton::clicked, this, &TfrmOccupie::ModifyCardCount);
    connect(btnIncBook, &QPushButton::clicked, this, &TfrmOccupie::IncBook);
    connect(btnCountermand, &QPushButton::clicked, this, &TfrmOccupie::Countermand);
    connect(btnCheckin, &QPushButton::clicked, this, &TfrmOccupie::CheckIn);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    InitForm();
    // The starting state that OptionChanged would otherwise set up. The reservations are not read
    // here but in showEvent.
    ShowPage(tshBookGroup);
    Renumber();
}

void TfrmOccupie::BuildReservationPage()
{
    tshBookGroup = new QWidget;
    tshBookGroup->setObjectName(QStringLiteral("tshBookGroup"));
    lsvPreGroup = MakeGroupList("lsvPreGroup", {"Book No", "Group Name", "Contact Person", "Contact Tel", "Reserved Days",
                                                "Certificate Sort", "Certificate No", "Arrival Time"},
                                tshBookGroup);
    lsvPreRoom = MakeGroupList("lsvPreRoom", {"Book No", "Block Name", "Floor No", "Room Name", "Room Status",
                                              "Book Guest Count", "Check-in Count", "Lock No"},
                               tshBookGroup);
    auto* box = new QVBoxLayout(tshBookGroup);
    box->addWidget(lsvPreGroup, 1);
    box->addWidget(lsvPreRoom, 1);
    pgcCheckinpage->addTab(tshBookGroup, QStringLiteral("Reservation Group"));
}

void TfrmOccupie::BuildNormalPage()
{
    tshNormalGroup = new QWidget;
    tshNormalGroup->setObjectName(QStringLiteral("tshNormalGroup"));
    lsvRoom = MakeGroupList("lsvRoom", {"Block Name", "Floor No", "Room Name", "Room Status", "Lock No", "Guest Count"},
                            tshNormalGroup);
    edtCheckinNo = MakeEdit("edtCheckinNo", 10, tshNormalGroup);
    // Read-only because the number comes from Renumber; CheckInNormalGroup reads it back from this
    // field.
    edtCheckinNo->setReadOnly(true);
    cmbSelectPersons = new QComboBox(tshNormalGroup);
    cmbSelectPersons->setObjectName(QStringLiteral("cmbSelectPersons"));
    // The items run from 1 to the group card limit, and the item's text, not its index, is later
    // taken as the number of persons.
    for (int n = 1; n <= GroupCardLimit(); ++n) cmbSelectPersons->addItem(QString::number(n));
    cmbSelectPersons->setCurrentIndex(0);
    edtGroupName = MakeEdit("edtGroupName", 20, tshNormalGroup);
    edtReservedDays = MakeEdit("edtReservedDays", 5, tshNormalGroup);
    // Only digits can be typed, so the days cannot carry a minus sign.
    edtReservedDays->setValidator(new TKeyFilter(QStringLiteral("0123456789"), false, edtReservedDays));
    edtReservedDays->setText(QStringLiteral("1"));
    edtContactPerson = MakeEdit("edtContactPerson", 20, tshNormalGroup);
    edtContactTelephone = MakeEdit("edtContactTelephone", 20, tshNormalGroup);
    edtCertificateSort = MakeEdit("edtCertificateSort", 20, tshNormalGroup);
    edtCertificateNo = MakeEdit("edtCertificateNo", 20, tshNormalGroup);
    QGridLayout* grid = LabeledGrid({
        {"lblCheckinNo", "Check-in No:", edtCheckinNo},
        {"lblSelectPersons", "Room Persons:", cmbSelectPersons},
        {"lblGroupName", "Group Name(*):", edtGroupName},
        {"lblReservedDays", "Reserved Days(*):", edtReservedDays},
        {"lblContactPerson", "Contact Person:", edtContactPerson},
        {"lblContactTelephone", "Contact Telephone:", edtContactTelephone},
        {"lblCertificateSort", "Certificate Sort:", edtCertificateSort},
        {"lblCertificateNo", "Certificate No:", edtCertificateNo},
    }, tshNormalGroup);
    auto* box = new QVBoxLayout(tshNormalGroup);
    box->addWidget(lsvRoom, 1);
    box->addLayout(grid);
    pgcCheckinpage->addTab(tshNormalGroup, QStringLiteral("Normal Group"));
}

// Reads the reservations each time the dialog is shown with the first option set. The room list of
// the other option is filled by OptionChanged when the clerk switches to it.
void TfrmOccupie::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    if (rgpCheckinOptions->ItemIndex() == 0) FillReservations();
}

// Leaves a single tab visible, so the option group is the only way to change pages. The current
// page is set last, since hiding the tab that was current can move the tab widget to another one.
void TfrmOccupie::ShowPage(QWidget* page)
{
    for (int i = 0; i < pgcCheckinpage->count(); ++i) pgcCheckinpage->setTabVisible(i, pgcCheckinpage->widget(i) == page);
    pgcCheckinpage->setCurrentWidget(page);
}

void TfrmOccupie::Renumber()
{
    int next = 1;
    // A failed read leaves the number already in the field, not the placeholder 1.
    if (ShowOutcome(NextCheckInNo(&next))) edtCheckinNo->setText(QString::number(next));
}

// Option 1 is the normal group; any other value is treated as the reservation page. The three
// hidden buttons act on reservations only.
void TfrmOccupie::OptionChanged(int option)
{
    const bool normal = option == 1;
    ShowPage(normal ? tshNormalGroup : tshBookGroup);
    for (QPushButton* b : {btnModify, btnCountermand, btnIncBook}) b->setVisible(!normal);
    if (normal) {
        FillNormalRooms();
    } else {
        FillReservations();
        // Refilling the reservations drops the selection, so rooms left in the lower list would
        // belong to no selected reservation.
        ClearBookedRooms();
    }
    Renumber();
}

// Each row gets the reservation number as its key, which SelectedReservation and FillBookedRooms
// turn back into an int. The rebuild loses the selection, which is why the callers clear the
// booked rooms right after it.
void TfrmOccupie::FillReservations()
{
    lsvPreGroup->clear();
    QList<TReservation> rows;
    ShowOutcome(ReadReservations(&rows));
    for (const TReservation& r : rows)
        AddGroupRow(lsvPreGroup, {QString::number(r.PreNo), r.GroupName, r.Contact, r.Tel, QString::number(r.Days),
                                  r.CerSort, r.CerNo, r.PreTime},
                    QString::number(r.PreNo));
}

void TfrmOccupie::ReservationClicked()
{
    if (lsvPreGroup->topLevelItemCount() > 0) FillBookedRooms();
}

// Shows the rooms of the current reservation. Both the list and m_bookedRooms are emptied first,
// so a return without a selection leaves no rooms to act on.
void TfrmOccupie::FillBookedRooms()
{
    ClearBookedRooms();
    const QTreeWidgetItem* selected = lsvPreGroup->currentItem();
    // An item can be current without being selected, for instance after it was deselected, so both
    // are tested.
    if (!selected || !selected->isSelected()) return;
    ShowOutcome(ReadBookedRooms(RowKey(selected).toInt(), true, &m_bookedRooms));
    for (const TBookedRoom& r : m_bookedRooms) {
        QTreeWidgetItem* row = AddGroupRow(lsvPreRoom,
                                           {QString::number(r.PreNo), r.BlockName, QString::number(r.FloorNo),
                                            r.RoomName, RoomStatusText(r.Status), QString::number(r.Count),
                                            QString::number(r.CheckedIn), QString::number(r.LockNo)},
                                           r.RoomCode, true, false);  // a room is ticked by the clerk, never at once
        SetStatusIcon(row, r.Status);
    }
}

// The rows and their records go together; otherwise m_bookedRooms would keep rooms that no longer
// have a row.
void TfrmOccupie::ClearBookedRooms()
{
    lsvPreRoom->clear();
    m_bookedRooms.clear();
}

// Rebuilds the list with check boxes keyed by room code, the key by which TickedNormalRooms finds
// the records again. Ticks set before the call are lost.
void TfrmOccupie::FillNormalRooms()
{
    lsvRoom->clear();
    ShowOutcome(ReadNormalRooms(&m_normalRooms));
    for (const TListedRoom& r : m_normalRooms) {
        QTreeWidgetItem* row = AddGroupRow(lsvRoom,
                                           {r.BlockName, QString::number(r.FloorNo), r.RoomName, RoomStatusText(r.Status),
                                            QString::number(r.LockNo), QString::number(r.GuestCount)},
                                           r.RoomCode, true);
        SetStatusIcon(row, r.Status);
    }
}

// Writes *preNo only when exactly one row is selected. With none or several it gives the message
// itself, so callers just return.
bool TfrmOccupie::SelectedReservation(int* preNo) const
{
    const QList<QTreeWidgetItem*> selected = lsvPreGroup->selectedItems();
    if (selected.size() != 1) {
        Inform("CARD_MSG_1010");
        return false;
    }
    *preNo = RowKey(selected.first()).toInt();
    return true;
}

// Goes through the records and not the ticked keys, so the result has the order in which the rooms
// were read. With rooms 101, 102 and 103 listed and 103 and 101 ticked, it returns 101 and 103.
QList<TBookedRoom> TfrmOccupie::TickedBookedRooms() const
{
    const QStringList codes = TickedKeys(lsvPreRoom);
    QList<TBookedRoom> rooms;
    for (const TBookedRoom& r : m_bookedRooms)
        if (codes.contains(r.RoomCode)) rooms.append(r);
    return rooms;
}

// The same match by room code against m_normalRooms, again in the order read.
QList<TListedRoom> TfrmOccupie::TickedNormalRooms() const
{
    const QStringList codes = TickedKeys(lsvRoom);
    QList<TListedRoom> rooms;
    for (const TListedRoom& r : m_normalRooms)
        if (codes.contains(r.RoomCode)) rooms.append(r);
    return rooms;
}

// Called back once for each card to issue. The room travels through the shared CurrentRoom(), not
// as an argument, so it must be complete before the guest card page opens; the group's name, days
// and step go in the mode.
void TfrmOccupie::IssueCard(const TGroupCard& card)
{
    TGuestGroupMode group;
    group.On = true;
    group.GroupName = card.GroupName;
    group.Days = card.Days;
    group.GroupStep = card.GroupStep;
    // Cleared before it is set, so that nothing of the previous card's room carries over. Selected
    // is set after Set, on the new data.
    CurrentRoom().Clear();
    CurrentRoom().Set(RoomDataOf(card.Room));
    CurrentRoom().Selected = true;
    if (OpenGuestCard) OpenGuestCard(group);
}

// Static and thus free of a dialog pointer, so it is passed on as a plain function, whereas the
// issue callback needs a lambda that captures this.
bool TfrmOccupie::OfferRoom(const QString& roomName) { return AskYesNo(RoomOfferQuestion(roomName)); }

void TfrmOccupie::CheckIn()
{
    if (rgpCheckinOptions->ItemIndex() == 1) CheckInNormalGroup();
    else CheckInReservation();
}

// Checks in the ticked rooms of one reservation. An empty room list, a missing selection, a
// declined question and missing ticks are each dealt with before CheckInReservationRooms is
// called, so none of them changes anything.
void TfrmOccupie::CheckInReservation()
{
    if (lsvPreRoom->topLevelItemCount() == 0) {
        Inform("CARD_MSG_1026");
        return;
    }
    int preNo = 0;
    if (!SelectedReservation(&preNo)) return;
    if (!AskYesNo(LangText(QStringLiteral("CARD_MSG_1021")))) return;
    const QList<TBookedRoom> ticked = TickedBookedRooms();
    if (ticked.isEmpty()) {
        Inform("CARD_MSG_1026");
        return;
    }
    const auto issue = [this](const TGroupCard& card) { IssueCard(card); };
    const TGroupCheckInResult checkedIn = CheckInReservationRooms(preNo, ticked, OfferRoom, issue);
    ShowOutcome(checkedIn.Reason);
    // Unless the check-in is done, the lists and ticks stay as they are and the clerk can try
    // again from the same choice.
    if (checkedIn.Outcome != TGroupCheckInOutcome::Done) return;
    FillReservations();
    ClearBookedRooms();
}

// Checks in the ticked rooms as a group without a reservation. Name and days are required, and
// text made of blanks counts as empty.
void TfrmOccupie::CheckInNormalGroup()
{
    if (edtGroupName->text().trimmed().isEmpty() || edtReservedDays->text().trimmed().isEmpty()) {
        Inform("CARD_MSG_1005");
        return;
    }
    const QList<TListedRoom> ticked = TickedNormalRooms();
    if (lsvRoom->topLevelItemCount() > 0 && ticked.isEmpty()) {
        Inform("CARD_MSG_1026");
        return;
    }
    TCheckInGroup group;
    group.ChiNo = edtCheckinNo->text().toInt();
    group.GroupName = edtGroupName->text();
    group.Contact = edtContactPerson->text();
    group.Tel = edtContactTelephone->text();
    group.CerSort = edtCertificateSort->text();
    group.CerNo = edtCertificateNo->text();
    // With no item chosen the number of persons is 0.
    const int persons = cmbSelectPersons->currentIndex() < 0 ? 0 : cmbSelectPersons->currentText().toInt();
    const auto issue = [this](const TGroupCard& card) { IssueCard(card); };
    // Only the reason is used. The rooms are read again whatever the outcome, so the list shows
    // their present state, while the group's text fields keep their contents.
    ShowOutcome(CheckInNormalRooms(group, edtReservedDays->text().toInt(), ticked, persons, OfferRoom, issue).Reason);
    FillNormalRooms();
}

// Cancels the ticked rooms of the selected reservation. After the store has answered, both lists
// are refreshed whatever the outcome; the earlier returns leave them and the ticks alone.
void TfrmOccupie::Countermand()
{
    int preNo = 0;
    if (!SelectedReservation(&preNo)) return;
    if (lsvPreRoom->topLevelItemCount() == 0) {
        Inform("CARD_MSG_1024");
        return;
    }
    // What would be refused is said before the question, and the question names the rooms.
    const QList<TBookedRoom> ticked = TickedBookedRooms();
    if (ticked.isEmpty()) {
        Inform("CARD_MSG_1026");
        return;
    }
    QStringList codes, names;
    for (const TBookedRoom& r : ticked) {
        // One checked-in room refuses the whole request: with three rooms ticked and the second
        // checked in, the method returns before anything is cancelled.
        if (r.Status == kRoomCheckedIn) {
            Inform("CARD_MSG_1025");
            return;
        }
        codes << r.RoomCode;
        names << r.RoomName;
    }
    // The message takes the number of rooms and their names, for example "2" and "101, 102".
    if (!AskYesNo(LangFormat(LangText(QStringLiteral("CARD_MSG_3110")),
                             {QString::number(names.size()), names.join(QStringLiteral(", "))})))
        return;
    const TCountermandResult result = CountermandRooms(preNo, codes);
    ShowOutcome(result.Failure);
    // The status tested above is as old as the last fill of the list, so the store can still find
    // an issued card; the clerk then gets the same message as for the earlier check.
    if (result.Outcome == TCountermandOutcome::CardIssued) Inform("CARD_MSG_1025");
    if (result.Outcome == TCountermandOutcome::Cancelled) Inform("CARD_MSG_1016");
    FillReservations();
    ClearBookedRooms();
}

// Sets a new card count for all ticked rooms. Cancelling the count dialog writes nothing, but the
// lists are still read again.
void TfrmOccupie::ModifyCardCount()
{
    const QList<TBookedRoom> ticked = TickedBookedRooms();
    if (ticked.isEmpty()) {
        Inform("CARD_MSG_1026");
        return;
    }
    TfrmIssueCardCount dialog(this);
    if (RunCardCount(dialog)) {
        QStringList codes;
        for (const TBookedRoom& r : ticked) codes << r.RoomCode;
        // first() is valid because an empty choice has returned already. One reservation number
        // serves for all codes, since m_bookedRooms is filled by a read for a single reservation.
        ShowOutcome(ModifyBookedCardCount(ticked.first().PreNo, codes, dialog.Count()));
    }
    FillReservations();
    ClearBookedRooms();
}

// Adds rooms to the selected reservation through two dialogs, first the rooms, then one card count
// for all of them. Nothing is written until both are confirmed; cancelling either one only leads
// to the refresh at the end.
void TfrmOccupie::IncBook()
{
    int preNo = 0;
    if (!SelectedReservation(&preNo)) return;
    int bookable = 0;
    if (!ShowOutcome(CountBookableRooms(&bookable))) return;
    // Says at once that no room can be booked, instead of opening an empty tree.
    if (bookable == 0) {
        Inform("CARD_MSG_1006");
        return;
    }
    TfrmPreSelect select(this);
    if (RunPreSelect(select)) {
        TfrmIssueCardCount count(this);
        if (RunCardCount(count)) {
            // The room dialog is closed but still in scope, so its ticks can be read after the
            // count has been confirmed.
            const TBookResult result = AddReservationRooms(preNo, select.TickedRoomCodes(), count.Count());
            ShowOutcome(result.Failure);
            if (result.Outcome == TBookOutcome::RoomTaken)
                ShowInfo(LangFormat(LangText(QStringLiteral("GRP_MSG_3001")), {result.RoomName}));
            else if (result.Outcome == TBookOutcome::ReservationGone)
                Inform("GRP_MSG_3006");
        }
    }
    FillReservations();
    ClearBookedRooms();
}
