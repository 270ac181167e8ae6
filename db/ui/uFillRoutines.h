#pragma once
// The shared fill routines: the building tree, the room, staff and section pickers,
// and list views filled from the rows of an open query. Every tree node carries two
// strings in item data roles and the indexes of its images in the small image list.
// The rows come from the fill store (db/uFillStore.h); the nodes and their roles are
// the tree combo's (db/ui/uTreeCombo.h).
#include "db/ui/uTreeCombo.h"

#include <QString>
#include <QStringList>
#include <QVector>

class QTreeWidget;

// The caption of a floor node: "DB_MSG_0034" with the number for its "%s" when the
// language defines that text, else the bare number.
QString FloorCaption(int floor);

// Each routine clears its target first and returns false when a query failed (after
// showing why); what was read up to then stays.

// Root (the system name), the buildings and their distinct floors.
bool FillRoomTree(QTreeWidget* tree);
// Buildings, their floors and their rooms ("room_name | lock_no").
bool FillRoomCombo(TTreeCombo* combo);
// Departments and their staff ("emp_name ( emp_no )").
bool FillStaffCombo(TTreeCombo* combo);
// Room sections with one node per lock-number range of the section code.
bool FillRoomSectionCombo(TTreeCombo* combo);
// Time sections with one node per daily period "HH:MM--HH:MM".
bool FillTimeSectionCombo(TTreeCombo* combo);
// One item per row (first field as caption, the others as sub-items in field order),
// as ReadListRows reads them from an open query. With no rows the list is left
// unchanged.
void FillListView(QTreeWidget* list, const QVector<QStringList>& rows);
