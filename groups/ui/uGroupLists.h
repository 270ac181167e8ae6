#pragma once
// The row lists of the group dialogs: read-only list views selecting whole rows,
// their rows (optionally with a check box), and the texts of a room status.
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// A list view named `name` with these column captions (translated as name.Columns[i]).
QTreeWidget* MakeGroupList(const char* name, const QStringList& columns, QWidget* parent);
// A row of texts; checkable rows start ticked when `ticked`. The row keeps `key`.
QTreeWidgetItem* AddGroupRow(QTreeWidget* list, const QStringList& texts, const QString& key = QString(),
                             bool checkable = false, bool ticked = false);
// The key of a row, the keys of the ticked rows, of the selected rows.
QString RowKey(const QTreeWidgetItem* item);
QStringList TickedKeys(const QTreeWidget* list);
// The room status as the room lists show it: clean, dirty, booked, occupied.
QString RoomStatusText(int status);
// The row's icon: the main window's image of the room status.
void SetStatusIcon(QTreeWidgetItem* item, int status);
