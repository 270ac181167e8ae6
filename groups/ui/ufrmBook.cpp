/*
 * Collects a group's details and a list of rooms, then hands both to BookGroup in one call.
 * SelectRooms runs the room dialog, and FillBookingList turns the ticked codes into rows of
 * lvSelectRoom, where the choice is kept: the row's key is the room code and its last column the
 * card count. Nothing is stored before Book, so a listed room can still go to another desk until
 * then. Book takes every row of the list; the ticks only tell ModifyCardCount which rows to
 * change.
 */
#include "groups/ui/ufrmBook.h"

#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/ui/uKeyFilter.h"
#include "config/ui/uMakeControls.h"
#include "groups/uGroupRules.h"
#include "groups/uReservationStore.h"
#include "groups/ui/uGroupLists.h"
#include "groups/ui/ufrmPreSelect.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Position of "Issue Card Count" among the columns given to MakeGroupList, counted from 0. The
// texts of a row in FillBookingList must keep the same order.
constexpr int kCountColumn = 4;
const QString kDigits = QStringLiteral("0123456789");

void Inform(const char* key) { ShowInfo(LangText(QLatin1String(key))); }
}  // namespace

TfrmBook::TfrmBook(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmBook"));
    setWindowTitle(QStringLiteral("Group Reservation"));
    resize(720, 520);
    RunPreSelect = [](TfrmPreSelect& dialog) { return dialog.exec() == QDialog::Accepted; };
    edtBookNo = MakeEdit("edtBookNo", 10, this);
    edtBookNo->setReadOnly(true);
    edtGroupName = MakeEdit("edtGroupName", 20, this);
    edtReservedDays = MakeEdit("edtReservedDays", 5, this);
    edtReservedDays->setValidator(new TKeyFilter(kDigits, false, edtReservedDays));
    edtReservedDays->setText(QStringLiteral("1"));
    // One reading of the clock serves both editors; two readings around midnight could pair the
    // old date with the new time.
    const QDateTime now = QDateTime::currentDateTime();
    dtpArrivalDate = new QDateEdit(now.date(), this);
    dtpArrivalDate->setObjectName(QStringLiteral("dtpArrivalDate"));
    dtpArrivalDate->setCalendarPopup(true);
    dtpArrivalDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));  // as every other date of the desk
    dtpArrivalTime = new QTimeEdit(now.time(), this);
    dtpArrivalTime->setObjectName(QStringLiteral("dtpArrivalTime"));
    dtpArrivalTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    edtContactPerson = MakeEdit("edtContactPerson", 20, this);
    edtContactTelephone = MakeEdit("edtContactTelephone", 20, this);
    edtTotalPerson = MakeEdit("edtTotalPerson", 3, this);
    edtTotalPerson->setValidator(new TKeyFilter(kDigits, false, edtTotalPerson));
    edtCertificateSort = MakeEdit("edtCertificateSort", 20, this);
    edtCertificateNo = MakeEdit("edtCertificateNo", 20, this);
    lvSelectRoom = MakeGroupList("lvSelectRoom", {"Room Name", "block_name", "floor_no", "Room Code", "Issue Card Count"}, this);
    edtIssueCards = MakeEdit("edtIssueCards", 2, this);
    edtIssueCards->setValidator(new TKeyFilter(kDigits, false, edtIssueCards));
    edtIssueCards->setText(QStringLiteral("1"));
    btnSelect = MakeButton("btnSelect", "&Select Room", this);
    btnModify = MakeButton("btnModify", "&Modify Issue Card Count", this);
    btnBook = MakeButton("btnBook", "&Book", this);
    btnCancel = MakeButton("btnCancel", "&Cancel", this);

    QGridLayout* grid = LabeledGrid({
        {"lblBookNo", "Book No:", edtBookNo},
        {"lblGroupName", "Group Name(*):", edtGroupName},
        {"lblReservedDays", "Reserved Days(*):", edtReservedDays},
        {"lblArrivalDate", "Arrival Date:", dtpArrivalDate},
        {"lblArrivalTime", "Arrival Time:", dtpArrivalTime},
        {"lblContactPerson", "Contact Person:", edtContactPerson},
        {"lblContactTelephone", "Contact Telephone:", edtContactTelephone},
        {"lblTotalPerson", "Total Person:", edtTotalPerson},
        {"lblCertificateSort", "Certificate Sort:", edtCertificateSort},
        {"lblCertificateNo", "Certificate No:", edtCertificateNo},
    }, this);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(MakeLabel("lblIssueCards", "Issue Card Count:", edtIssueCards, this));
    countRow->addWidget(edtIssueCards);
    countRow->addStretch(1);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(lvSelectRoom, 1);
    box->addLayout(countRow);
    box->addLayout(ButtonRow({btnSelect, btnModify, btnBook, btnCancel}));

    connect(btnSelect, &QPushButton::clicked, this, &TfrmBook::SelectRooms);
    connect(btnModify, &QPushButton::clicked, this, &TfrmBook::ModifyCardCount);
    connect(btnBook, &QPushButton::clicked, this, &TfrmBook::Book);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited is sent for typing but not for setText, so the correction made in CardCountEdited
    // does not call it again.
    connect(edtIssueCards, &QLineEdit::textEdited, this, &TfrmBook::CardCountEdited);
    // Deleting the item takes it out of the list. That is enough to drop the room, as nothing has
    // been booked for it yet.
    connect(lvSelectRoom, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { delete item; });
    InitForm();
    // A proposal only: no lock is held while the dialog is open, so another desk may get this
    // number first. Book then shows the number really stored.
    int next = 1;
    if (ShowOutcome(NextReservationNo(&next))) edtBookNo->setText(QString::number(next));
}

void TfrmBook::SelectRooms()
{
    int bookable = 0;
    if (!ShowOutcome(CountBookableRooms(&bookable))) return;
    if (bookable == 0) {
        Inform("CARD_MSG_1006");
        return;
    }
    TfrmPreSelect dialog(this);
    if (RunPreSelect(dialog)) FillBookingList(dialog.TickedRoomCodes());
}

void TfrmBook::FillBookingList(const QStringList& roomCodes)
{
    // The list is replaced, not extended, so card counts set earlier go back to 1.
    lvSelectRoom->clear();
    for (const QString& code : roomCodes) {
        TListedRoom room;
        // A room that cannot be read or no longer exists is left out, and the others are still
        // listed.
        if (ShowAnswer(ReadListedRoom(code, &room)) != TFind::Found) continue;
        AddGroupRow(lvSelectRoom, {room.RoomName, room.BlockName, QString::number(room.FloorNo), room.RoomCode, "1"},
                    room.RoomCode, true);
    }
}

void TfrmBook::ModifyCardCount()
{
    bool any = false;
    for (int i = 0; i < lvSelectRoom->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lvSelectRoom->topLevelItem(i);
        if (row->checkState(0) != Qt::Checked) continue;
        row->setText(kCountColumn, edtIssueCards->text());
        any = true;
    }
    if (!any) Inform("CARD_MSG_1026");
}

void TfrmBook::CardCountEdited()
{
    // With a limit of 10, typing 25 leaves 10, and clearing the field gives 1. The text is set
    // only when it differs, since setText moves the cursor to the end.
    const QString clamped = ClampedCardCountText(edtIssueCards->text(), GroupCardLimit());
    if (clamped != edtIssueCards->text()) edtIssueCards->setText(clamped);
}

void TfrmBook::Book()
{
    // Trimmed only for this test: a name of blanks is refused, while an accepted name is passed on
    // as typed.
    if (edtGroupName->text().trimmed().isEmpty() || edtReservedDays->text().trimmed().isEmpty()) {
        Inform("CARD_MSG_1005");
        return;
    }
    if (lvSelectRoom->topLevelItemCount() == 0) {
        Inform("CARD_MSG_1020");
        return;
    }
    // PreNo is left at its default, because BookGroup assigns the number under its lock. An empty
    // Total Person reads as 0.
    TReservation r;
    r.GroupName = edtGroupName->text();
    r.Contact = edtContactPerson->text();
    r.Tel = edtContactTelephone->text();
    r.GuestCount = edtTotalPerson->text().toInt();
    r.PreTime = GroupTimeText(QDateTime(dtpArrivalDate->date(), dtpArrivalTime->time()));
    r.Days = edtReservedDays->text().toInt();
    r.CerSort = edtCertificateSort->text();
    r.CerNo = edtCertificateNo->text();
    QList<TRoomChoice> rooms;
    for (int i = 0; i < lvSelectRoom->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = lvSelectRoom->topLevelItem(i);
        // A text that is no number reads as 0 and is raised to 1, so no room is booked for 0
        // cards.
        rooms.append({RowKey(row), std::max(1, row->text(kCountColumn).toInt())});
    }
    const TBookResult result = BookGroup(r, rooms);
    // Only Booked closes the dialog. After the other outcomes the entries stay, so the operator
    // can change the name or the rooms and book again.
    switch (result.Outcome) {
    case TBookOutcome::Booked:
        edtBookNo->setText(QString::number(result.PreNo));
        Inform("CARD_MSG_1004");
        accept();
        return;
    case TBookOutcome::NameInUse: Inform("CARD_MSG_1003"); return;
    case TBookOutcome::RoomTaken:
        ShowInfo(LangFormat(LangText(QStringLiteral("GRP_MSG_3001")), {result.RoomName}));
        return;
    case TBookOutcome::ReservationGone: return;
    case TBookOutcome::Failed: ShowOutcome(result.Failure); return;
    }
}
