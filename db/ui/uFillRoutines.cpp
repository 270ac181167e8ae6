#include "db/ui/uFillRoutines.h"

#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "db/uFillStore.h"
#include "db/ui/uImageList.h"
#include "db/ui/uTreeCombo.h"

#include <QHash>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVector>

#include <functional>

namespace {

constexpr int kBuildingImage = 24, kBuildingSelected = 39;
constexpr int kFloorImage = 25, kFloorSelected = 40;
constexpr int kRoomImage = 26;
constexpr int kDepartmentImage = 29, kStaffImage = 30;
constexpr int kSectionImage = 31, kPeriodImage = 32;
constexpr int kHotelImage = 36, kHotelSelected = 38;

// Up to this many rooms a picker is built at once; above it each floor's rooms are
// made when the floor is opened or searched.
constexpr int kRoomsBuiltAtOnce = 2000;

QString RoomCaption(const TFillRoom& r) { return r.Name + QStringLiteral(" | ") + r.LockNo; }

// Reads a floor's rooms as the picker's nodes when the floor is first opened.
TTreeCombo::TChildLoader FloorRoomsLoader(const QString& blockNo, const QString& floorNo)
{
    return [block = blockNo.toLongLong(), floor = floorNo.toLongLong(), blockNo](QVector<TTreeCombo::TLazyNode>* nodes) {
        QVector<TFillRoom> rooms;
        if (!ReadFillFloorRooms(block, floor, &rooms))
            return false;
        nodes->reserve(rooms.size());
        for (const TFillRoom& r : rooms)
            nodes->append({RoomCaption(r), blockNo, r.Code, kRoomImage});
        return true;
    };
}

// Buildings and their floors under the given parent (null: at the top of the tree).
// The nodes are built apart from the tree and added at once: a tree that is told
// of every node on its own is slow at ten thousand rooms. With lazy, each floor's
// rooms are left to be read and made by the picker.
void AddBuildings(QTreeWidget* tree, QTreeWidgetItem* parent, const QVector<TFillBlock>& blocks,
                  const TFillFloors& floors, bool selectedImages, TTreeCombo* lazy = nullptr)
{
    QList<QTreeWidgetItem*> built;
    for (const TFillBlock& b : blocks) {
        QTreeWidgetItem* block = AddTreeNode(nullptr, nullptr, b.Name, b.No, QString(), kBuildingImage,
                                             selectedImages ? kBuildingSelected : -1);
        built << block;
        for (const TFillFloor& f : floors.value(b.No)) {
            QTreeWidgetItem* floor = AddTreeNode(tree, block, FloorCaption(f.No.toInt()), b.No, f.No, kFloorImage,
                                                 selectedImages ? kFloorSelected : -1);
            if (lazy) {
                lazy->SetChildLoader(floor, FloorRoomsLoader(b.No, f.No));
                continue;
            }
            for (const TFillRoom& r : f.Rooms)
                AddTreeNode(tree, floor, RoomCaption(r), b.No, r.Code, kRoomImage);
        }
    }
    if (parent)
        parent->addChildren(built);
    else
        tree->addTopLevelItems(built);
}

// Gives a node the caption and data slots it would be made with.
void SetNode(QTreeWidgetItem* item, const QString& caption, const QString& first, const QString& second)
{
    if (item->text(0) != caption)
        item->setText(0, caption);
    if (item->data(0, kFirstStringRole).toString() != first)
        item->setData(0, kFirstStringRole, first);
    if (item->data(0, kSecondStringRole).toString() != second)
        item->setData(0, kSecondStringRole, second);
}

// When the building tree already holds the hotel node with these buildings' and
// floors' numbers of nodes, sets their captions and data slots again and says true;
// else leaves the tree alone.
bool RefreshBuildingsInPlace(QTreeWidget* tree, const QVector<TFillBlock>& blocks, const TFillFloors& floors)
{
    if (tree->topLevelItemCount() != 1)
        return false;
    QTreeWidgetItem* root = tree->topLevelItem(0);
    if (root->childCount() != blocks.size())
        return false;
    for (int b = 0; b < blocks.size(); ++b)
        if (root->child(b)->childCount() != floors.value(blocks[b].No).size())
            return false;
    SetNode(root, Globals().SystemName, QString(), QString());
    for (int b = 0; b < blocks.size(); ++b) {
        QTreeWidgetItem* block = root->child(b);
        SetNode(block, blocks[b].Name, blocks[b].No, QString());
        const QVector<TFillFloor>& floorsOfBlock = floors.value(blocks[b].No);
        for (int f = 0; f < floorsOfBlock.size(); ++f)
            SetNode(block->child(f), FloorCaption(floorsOfBlock[f].No.toInt()), blocks[b].No, floorsOfBlock[f].No);
    }
    return true;
}

bool AllExpanded(QTreeWidget* tree)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->childCount() > 0 && !(*it)->isExpanded())
            return false;
    return true;
}

// "section_no" nodes with one child per fixed-width piece of the section code.
bool FillSections(TTreeCombo* combo, TFillSectionKind kind, int pieceWidth,
                  const std::function<QString(const QString&)>& pieceCaption)
{
    combo->Clear();
    QTreeWidget* tree = combo->Tree();
    QVector<TFillSection> sections;
    if (!ReadFillSections(kind, &sections))
        return false;
    for (const TFillSection& s : sections) {
        QTreeWidgetItem* section = AddTreeNode(tree, nullptr, s.No, s.No, s.Code, kSectionImage);
        const QString pieces = s.Code.trimmed();
        // A trailing piece that is too short is no range or period.
        for (int at = 0; at + pieceWidth <= pieces.size(); at += pieceWidth)
            AddTreeNode(tree, section, pieceCaption(pieces.mid(at, pieceWidth)), s.No, s.Code, kPeriodImage);
    }
    return true;
}

}  // namespace

QTreeWidgetItem* AddTreeNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& caption,
                             const QString& first, const QString& second, int image, int selectedImage)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : tree ? new QTreeWidgetItem(tree) : new QTreeWidgetItem();
    item->setText(0, caption);
    item->setData(0, kFirstStringRole, first);
    item->setData(0, kSecondStringRole, second);
    item->setData(0, kImageIndexRole, image);
    item->setData(0, kSelectedImageRole, selectedImage < 0 ? image : selectedImage);
    item->setIcon(0, TreeImage(image, selectedImage));
    return item;
}

QString FloorCaption(int floor)
{
    const QString number = QString::number(floor);
    const QString key = QStringLiteral("DB_MSG_0034");
    return LangTextDefined(key) ? LangFormat(LangText(key), {number}) : number;
}

bool FillRoomTree(QTreeWidget* tree)
{
    if (!tree)
        return false;
    QVector<TFillBlock> blocks;
    TFillFloors floors;
    const bool ok = ReadFillBlocks(&blocks) && ReadFillFloors(false, &floors);
    // The tree is refreshed far more often than buildings and floors change: nodes
    // that are there already only get their captions and data slots again.
    if (!ok || !RefreshBuildingsInPlace(tree, blocks, floors)) {
        tree->clear();
        QTreeWidgetItem* root = AddTreeNode(tree, nullptr, Globals().SystemName, QString(), QString(),
                                            kHotelImage, kHotelSelected);
        AddBuildings(tree, root, blocks, floors, true);
    }
    // Every node is one line of the same font and image size; without this the opened
    // tree measures each of its thousands of lines on its own.
    tree->setUniformRowHeights(true);
    if (!AllExpanded(tree))
        tree->expandAll();  // lays the whole tree out again, also when nothing changes
    return ok;
}

bool FillRoomCombo(TTreeCombo* combo)
{
    if (!combo)
        return false;
    combo->Clear();
    // A large hotel's picker reads only its floors here, each floor's rooms when needed.
    QVector<TFillBlock> blocks;
    TFillFloors floors;
    int rooms = 0;
    const bool ok = ReadFillBlocks(&blocks) && CountFillRooms(kRoomsBuiltAtOnce + 1, &rooms) &&
                    ReadFillFloors(rooms <= kRoomsBuiltAtOnce, &floors);
    const bool lazy = rooms > kRoomsBuiltAtOnce;
    AddBuildings(combo->Tree(), nullptr, blocks, floors, false, lazy ? combo : nullptr);
    // A room searched by caption reads only the floors that hold it.
    if (lazy)
        combo->SetCaptionLocator(ReadFillCaptionFloors);
    return ok;
}

bool FillStaffCombo(TTreeCombo* combo)
{
    if (!combo)
        return false;
    combo->Clear();
    QTreeWidget* tree = combo->Tree();

    TFillStaffByDepartment staff;
    if (!ReadFillStaff(&staff))
        return false;
    QVector<TFillDepartment> departments;
    if (!ReadFillDepartments(&departments))
        return false;
    for (const TFillDepartment& d : departments) {
        QTreeWidgetItem* department = AddTreeNode(tree, nullptr, d.Name, d.No, QString(), kDepartmentImage);
        for (const TFillStaff& e : staff.value(d.No))
            AddTreeNode(tree, department, e.Name + QStringLiteral(" ( ") + e.No + QStringLiteral(" )"), d.No,
                        QString(), kStaffImage);
    }
    return true;
}

bool FillRoomSectionCombo(TTreeCombo* combo)
{
    if (!combo)
        return false;
    combo->Clear();
    QHash<qint64, QString> roomOfLock;
    if (!ReadFillLockRooms(&roomOfLock))
        return false;
    const auto roomName = [&roomOfLock](const QString& lock, QString* name) {
        bool number = false;
        const qint64 no = lock.toLongLong(&number);
        const auto it = roomOfLock.constFind(no);
        if (!number || it == roomOfLock.constEnd())
            return false;
        *name = it.value();
        return true;
    };
    return FillSections(combo, TFillSectionKind::Room, 10,
                        [&roomName](const QString& piece) {
                            const QString a = piece.left(5), b = piece.mid(5, 5);
                            QString caption, nameB;
                            roomName(a, &caption);
                            if (roomName(b, &nameB))
                                caption += QStringLiteral("--") + nameB;
                            return caption + QStringLiteral(" (") + a + QStringLiteral("--") + b + QStringLiteral(")");
                        });
}

bool FillTimeSectionCombo(TTreeCombo* combo)
{
    if (!combo)
        return false;
    return FillSections(combo, TFillSectionKind::Time, 8,
                        [](const QString& p) {
                            return p.mid(0, 2) + ':' + p.mid(2, 2) + QStringLiteral("--") + p.mid(4, 2) + ':' +
                                   p.mid(6, 2);
                        });
}

void FillListView(QTreeWidget* list, const QVector<QStringList>& rows)
{
    if (!list || rows.isEmpty())
        return;
    list->clear();
    for (const QStringList& row : rows) {
        auto* item = new QTreeWidgetItem(list);
        for (int i = 0; i < row.size(); ++i)
            item->setText(i, row.at(i));
    }
}
