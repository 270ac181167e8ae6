/*
 * Checks out one group at a time: the upper list shows the groups, a click on one fills the lower
 * list with its rooms, and the button checks the selected group out after a question. The check-in
 * number links these steps: FillGroups keeps it as the key of each row, and FillRooms and CheckOut
 * read it back from the selected row. Each fill reads the store again, so the form holds no group
 * data besides its rows.
 */
#include "groups/ui/ufrmCheckOut.h"

#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/ui/uMakeControls.h"
#include "groups/uGroupStayStore.h"
#include "groups/ui/uGroupLists.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
void Inform(const char* key) { ShowInfo(LangText(QLatin1String(key))); }
}

TfrmCheckOut::TfrmCheckOut(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmCheckOut"));
    setWindowTitle(QStringLiteral("Group Check-out"));
    resize(820, 520);
    lsvOccGroup = MakeGroupList("lsvOccGroup", {"Check-in No", "Group Name", "Contact Person", "Contact Tel", "Start Time",
                                                "Terminating Time", "Certifcate Sort", "Certificate No"},
                                this);
    lsvOccRooms = MakeGroupList("lsvOccRooms",
                                {"Check-in No", "Block Name", "Floor No", "Room Name", "Guest Count", "Lock No"}, this);
    btnCheckout = MakeButton("btnCheckout", "C&heck-out", this);
    btnCancel = MakeButton("btnCancel", "&Cancel", this);
    auto* box = new QVBoxLayout(this);
    box->addWidget(lsvOccGroup, 1);
    box->addWidget(lsvOccRooms, 1);
    box->addLayout(ButtonRow({btnCheckout, btnCancel}));
    connect(lsvOccGroup, &QTreeWidget::itemClicked, this, [this] { FillRooms(); });
    connect(btnCheckout, &QPushButton::clicked, this, &TfrmCheckOut::CheckOut);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    InitForm();
}

void TfrmCheckOut::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    // Goes before FillGroups, so that the list is read after the clean-up. A failure here does not
    // stop the list from being filled.
    ShowOutcome(CleanUpUnstartedGroups());
    FillGroups();
}

void TfrmCheckOut::FillGroups()
{
    lsvOccGroup->clear();
    QList<TCheckInGroup> groups;
    ShowOutcome(ReadGroups(false, &groups));
    for (const TCheckInGroup& g : groups)
        AddGroupRow(lsvOccGroup, {QString::number(g.ChiNo), g.GroupName, g.Contact, g.Tel, g.BeginTime, g.EndTime,
                                  g.CerSort, g.CerNo},
                    QString::number(g.ChiNo));
}

void TfrmCheckOut::FillRooms()
{
    // Emptied before the selection is looked at, so with no group selected the list stays empty.
    lsvOccRooms->clear();
    const QList<QTreeWidgetItem*> selected = lsvOccGroup->selectedItems();
    if (selected.isEmpty()) return;
    QList<TGroupRoom> rooms;
    ShowOutcome(ReadGroupRooms(RowKey(selected.first()).toInt(), &rooms));
    for (const TGroupRoom& r : rooms)
        AddGroupRow(lsvOccRooms, {QString::number(r.ChiNo), r.BlockName, QString::number(r.FloorNo), r.RoomName,
                                  QString::number(r.GuestCount), QString::number(r.LockNo)},
                    r.RoomCode);
}

void TfrmCheckOut::CheckOut()
{
    const QList<QTreeWidgetItem*> selected = lsvOccGroup->selectedItems();
    if (selected.isEmpty()) {
        Inform("CARD_MSG_1010");
    } else if (AskYesNo(LangText(QStringLiteral("CARD_MSG_1007")))) {
        switch (ShowAnswer(CheckOutStayingGroup(RowKey(selected.first()).toInt()))) {
        case TGroupCheckOut::CheckedOut: Inform("CARD_MSG_1008"); break;
        case TGroupCheckOut::Gone: Inform("GRP_MSG_3005"); break;
        case TGroupCheckOut::Failed: break;
        }
    }
    // Reached on every path, also after No or a failure. The order matters: FillGroups clears the
    // list and with it the selection, so FillRooms finds nothing selected and the rooms of the
    // group just handled disappear.
    FillGroups();
    FillRooms();
}
