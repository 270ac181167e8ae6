/*
 * Builds the read-only lists that the group dialogs share and reads their rows back. MakeGroupList
 * sets up the view, AddGroupRow appends rows that carry a hidden key beside their texts, and
 * RowKey and TickedKeys return those keys, so a dialog can find its record without parsing visible
 * columns.
 */
#include "groups/ui/uGroupLists.h"

#include "config/uLanguage.h"
#include "db/ui/uImageList.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace {
constexpr int kKeyRole = Qt::UserRole + 10;
}

QTreeWidget* MakeGroupList(const char* name, const QStringList& columns, QWidget* parent)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setProperty("listView", true);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setAlternatingRowColors(true);
    list->setHeaderLabels(columns);
    return list;
}

QTreeWidgetItem* AddGroupRow(QTreeWidget* list, const QStringList& texts, const QString& key, bool checkable, bool ticked)
{
    // Passing the list as parent appends the row at the end and gives the tree ownership of it.
    auto* item = new QTreeWidgetItem(list, texts);
    item->setData(0, kKeyRole, key);
    if (checkable) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    }
    return item;
}

QString RowKey(const QTreeWidgetItem* item) { return item ? item->data(0, kKeyRole).toString() : QString(); }

QStringList TickedKeys(const QTreeWidget* list)
{
    QStringList keys;
    // A row added without a check box has no check state, which reads as Unchecked, so it is left
    // out here.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->checkState(0) == Qt::Checked) keys << RowKey(list->topLevelItem(i));
    return keys;
}

QString RoomStatusText(int status)
{
    switch (status) {
    case 0: return LangText(QStringLiteral("CARD_MSG_1011"));
    case 1: return LangText(QStringLiteral("CARD_MSG_1012"));
    case 2: return LangText(QStringLiteral("CARD_MSG_1014"));
    case 3: return LangText(QStringLiteral("CARD_MSG_1013"));
    // A status outside 0 to 3 shows as its bare number, so 7 gives "7".
    default: return QString::number(status);
    }
}

void SetStatusIcon(QTreeWidgetItem* item, int status) { item->setIcon(0, StateImage(status)); }
