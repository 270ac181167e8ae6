/*
 * Shows three read-only group lists on tab pages and prints the one in view. Each list is re-read
 * from the stores whenever its page becomes current, so the dialog keeps no records of its own and
 * a page switch doubles as a refresh. The tab index ties the parts together: the order in which
 * the constructor adds the pages decides which list is filled and which is printed.
 */
#include "groups/ui/ufrmGRecord.h"

#include "config/ui/uMakeControls.h"
#include "groups/uGroupStayStore.h"
#include "groups/uReservationStore.h"
#include "groups/ui/uGroupLists.h"
#include "reports/ui/uListReport.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The order must match the values that FillGroups puts in a row, since cells are assigned by
// position. Both check-in pages use it.
const QStringList kGroupColumns{"Check-in No", "Group Name",       "Contact Person",  "Contact Tel",   "Total Guest",
                                "Start Time",  "Terminating Time", "Certifcate Sort", "Certificate No"};

// Builds one tab page and hands its list back through the pointer, so the caller's member is set
// before anything fills it. addTab gives the page to the tab widget, which then owns it.
QWidget* Page(QTabWidget* pages, const char* name, const char* caption, QTreeWidget** list, const char* listName,
              const QStringList& columns)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    *list = MakeGroupList(listName, columns, page);
    auto* box = new QVBoxLayout(page);
    box->addWidget(*list);
    pages->addTab(page, QLatin1String(caption));
    return page;
}

void FillGroups(QTreeWidget* list, bool checkedOut)
{
    list->clear();
    QList<TCheckInGroup> groups;
    // The result is not tested: after a failed read the message is shown and the loop runs over
    // whatever the read left in the list.
    ShowOutcome(ReadGroups(checkedOut, &groups));
    for (const TCheckInGroup& g : groups)
        AddGroupRow(list, {QString::number(g.ChiNo), g.GroupName, g.Contact, g.Tel, g.GuestCount, g.BeginTime, g.EndTime,
                           g.CerSort, g.CerNo});
}
}  // namespace

TfrmGRecord::TfrmGRecord(QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmGRecord"));
    setWindowTitle(QStringLiteral("Group Record"));
    resize(860, 480);
    pgcGroupInfo = new QTabWidget(this);
    pgcGroupInfo->setObjectName(QStringLiteral("pgcGroupInfo"));
    tshBookGroupInfo = Page(pgcGroupInfo, "tshBookGroupInfo", "Reservation Group Information", &lsvPreGroup, "lsvPreGroup",
                            {"Book No", "Group Name", "Contact Person", "Contact Tel", "Reserved Days", "Certificate Sort",
                             "Certificate No", "Arrival Time"});
    tshCheckinGroupInfo = Page(pgcGroupInfo, "tshCheckinGroupInfo", "Check-in Group Information", &lsvOccGroup1,
                               "lsvOccGroup1", kGroupColumns);
    tshCheckoutGroupInfo = Page(pgcGroupInfo, "tshCheckoutGroupInfo", "Check-out Group Information", &lsvOccGroup2,
                                "lsvOccGroup2", kGroupColumns);
    btnPrint = MakeButton("btnPrint", "&Print", this);
    btnCancel = MakeButton("btnCancel", "&Cancel", this);
    auto* box = new QVBoxLayout(this);
    box->addWidget(pgcGroupInfo, 1);
    box->addLayout(ButtonRow({btnPrint, btnCancel}));
    // Connected after the pages are added, because adding the first tab already emits
    // currentChanged and would start a read during construction.
    connect(pgcGroupInfo, &QTabWidget::currentChanged, this, &TfrmGRecord::FillPage);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmGRecord::Print);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    InitForm();
}

// Opens on the first page with fresh data. Setting index 0 while it is already current emits no
// signal, hence the direct call in that case; otherwise the signal does the filling, and the list
// is read just once.
void TfrmGRecord::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    if (pgcGroupInfo->currentIndex() == 0) FillPage(0);
    else pgcGroupInfo->setCurrentIndex(0);  // fills it
}

// An index other than 1 or 2 falls through to the reservations.
void TfrmGRecord::FillPage(int index)
{
    if (index == 1) return FillGroups(lsvOccGroup1, false);
    if (index == 2) return FillGroups(lsvOccGroup2, true);
    lsvPreGroup->clear();
    QList<TReservation> rows;
    ShowOutcome(ReadReservations(&rows));
    for (const TReservation& r : rows)
        AddGroupRow(lsvPreGroup, {QString::number(r.PreNo), r.GroupName, r.Contact, r.Tel, QString::number(r.Days),
                                  r.CerSort, r.CerNo, r.PreTime});
}

void TfrmGRecord::Print()
{
    switch (pgcGroupInfo->currentIndex()) {
    case 0: PrintListView(lsvPreGroup, windowTitle(), QStringLiteral("frPreGroup"), 1, 1); break;
    // Both check-in lists share one report name, as they have the same columns.
    case 1: PrintListView(lsvOccGroup1, windowTitle(), QStringLiteral("frOccGroup"), 1, 1); break;
    case 2: PrintListView(lsvOccGroup2, windowTitle(), QStringLiteral("frOccGroup"), 1, 1); break;
    default: break;
    }
}
