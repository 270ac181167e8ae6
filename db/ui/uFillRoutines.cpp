#include "db/ui/uFillRoutines.h"

#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "db/uFillStore.h"
#include "db/ui/uImageList.h"
#include "db/ui/uTreeCombo.h"

#include <QHash>
#include <QTreeWidget>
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
        if (!ShowOutcome(ReadFillFloorRooms(block, floor, &rooms)))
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

// The hotel node with a node per building and under each as many floor nodes as
// floorCount says for its number.
bool HasShapeOf(QTreeWidget* tree, const QVector<TFillBlock>& blocks,
                const std::function<int(const QString&)>& floorCount)
{
    if (tree->topLevelItemCount() != 1 || tree->topLevelItem(0)->childCount() != blocks.size())
        return false;
    const QTreeWidgetItem* root = tree->topLevelItem(0);
    for (int b = 0; b < blocks.size(); ++b)
        if (root->child(b)->childCount() != floorCount(blocks[b].No))
            return false;
    return true;
}

// What the building tree is made of: the texts and rows read for it.
struct TBuildingTreeRows {
    QString SystemName;
    bool FloorTextDefined = false;
    QString FloorText;
    QVector<TFillBlock> Blocks;
    QVector<TFillFloorNumber> Floors;

    bool operator==(const TBuildingTreeRows& o) const
    {
        return SystemName == o.SystemName && FloorTextDefined == o.FloorTextDefined && FloorText == o.FloorText &&
               Blocks == o.Blocks && Floors == o.Floors;
    }
    // Whether the tree has the nodes these rows make.
    bool ShapeOf(QTreeWidget* tree) const
    {
        QHash<qint64, int> counts;
        for (const TFillFloorNumber& f : Floors)
            ++counts[f.Block];
        return HasShapeOf(tree, Blocks, [&counts](const QString& block) {
            bool number = false;
            const qint64 no = block.toLongLong(&number);
            return number ? counts.value(no) : 0;
        });
    }
};

TBuildingTreeRows ReadBuildingTreeRows(bool* ok)
{
    TBuildingTreeRows rows;
    rows.SystemName = Globals().SystemName;
    rows.FloorTextDefined = LangTextDefined(QStringLiteral("DB_MSG_0034"));
    if (rows.FloorTextDefined)
        rows.FloorText = LangText(QStringLiteral("DB_MSG_0034"));
    *ok = ShowOutcome(ReadFillBlocks(&rows.Blocks)) && ShowOutcome(ReadFillFloorNumbers(&rows.Floors));
    return rows;
}

// The rows a building tree was last made of, kept with the tree. The tree is
// refreshed far more often than buildings and floors change: when it would be made
// of the same rows again and still has their nodes, there is nothing to do.
class TBuildingTreeMemo : public QObject {
public:
    static constexpr const char* kName = "zvBuildingTreeRows";
    explicit TBuildingTreeMemo(QTreeWidget* tree) : QObject(tree) { setObjectName(QLatin1String(kName)); }
    static TBuildingTreeMemo* Of(QTreeWidget* tree)
    {
        return dynamic_cast<TBuildingTreeMemo*>(
            tree->findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly));
    }
    TBuildingTreeRows Rows;
};

// The hotel and its buildings opened (floors have no nodes under them).
bool BuildingsExpanded(QTreeWidget* tree)
{
    for (int t = 0; t < tree->topLevelItemCount(); ++t) {
        const QTreeWidgetItem* root = tree->topLevelItem(t);
        if (root->childCount() > 0 && !root->isExpanded())
            return false;
        for (int b = 0; b < root->childCount(); ++b) {
            const QTreeWidgetItem* block = root->child(b);
            if (block->childCount() > 0 && !block->isExpanded())
                return false;
        }
    }
    return true;
}

// When the building tree already holds the hotel node with these buildings' and
// floors' numbers of nodes, sets their captions and data slots again and says true;
// else leaves the tree alone.
bool RefreshBuildingsInPlace(QTreeWidget* tree, const QVector<TFillBlock>& blocks, const TFillFloors& floors)
{
    if (!HasShapeOf(tree, blocks, [&floors](const QString& block) { return int(floors.value(block).size()); }))
        return false;
    QTreeWidgetItem* root = tree->topLevelItem(0);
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

// "section_no" nodes with one child per fixed-width piece of the section code.
bool FillSections(TTreeCombo* combo, TFillSectionKind kind, int pieceWidth,
                  const std::function<QString(const QString&)>& pieceCaption)
{
    combo->Clear();
    QTreeWidget* tree = combo->Tree();
    QVector<TFillSection> sections;
    if (!ShowOutcome(ReadFillSections(kind, &sections)))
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
    bool ok = false;
    TBuildingTreeRows rows = ReadBuildingTreeRows(&ok);
    TBuildingTreeMemo* memo = TBuildingTreeMemo::Of(tree);
    if (!ok || !memo || !(memo->Rows == rows) || !rows.ShapeOf(tree)) {
        TFillFloors floors;
        AddFillFloors(rows.Floors, &floors);
        // Nodes that are there already only get their captions and data slots again.
        if (!ok || !RefreshBuildingsInPlace(tree, rows.Blocks, floors)) {
            tree->clear();
            QTreeWidgetItem* root = AddTreeNode(tree, nullptr, Globals().SystemName, QString(), QString(),
                                                kHotelImage, kHotelSelected);
            AddBuildings(tree, root, rows.Blocks, floors, true);
        }
        // What a failed read made is not kept: the next fill makes the tree again.
        delete memo;
        if (ok)
            (new TBuildingTreeMemo(tree))->Rows = std::move(rows);
    }
    // Every node is one line of the same font and image size; without this the opened
    // tree measures each of its thousands of lines on its own.
    tree->setUniformRowHeights(true);
    if (!BuildingsExpanded(tree))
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
    const bool ok = ShowOutcome(ReadFillBlocks(&blocks)) && ShowOutcome(CountFillRooms(kRoomsBuiltAtOnce + 1, &rooms)) &&
                    ShowOutcome(ReadFillFloors(rooms <= kRoomsBuiltAtOnce, &floors));
    const bool lazy = rooms > kRoomsBuiltAtOnce;
    AddBuildings(combo->Tree(), nullptr, blocks, floors, false, lazy ? combo : nullptr);
    // A room searched by caption reads only the floors that hold it.
    if (lazy)
        combo->SetCaptionLocator([](const QString& caption, QVector<QPair<QString, QString>>* found) {
            return ShowOutcome(ReadFillCaptionFloors(caption, found));
        });
    return ok;
}

bool FillStaffCombo(TTreeCombo* combo)
{
    if (!combo)
        return false;
    combo->Clear();
    QTreeWidget* tree = combo->Tree();

    TFillStaffByDepartment staff;
    if (!ShowOutcome(ReadFillStaff(&staff)))
        return false;
    QVector<TFillDepartment> departments;
    if (!ShowOutcome(ReadFillDepartments(&departments)))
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
    if (!ShowOutcome(ReadFillLockRooms(&roomOfLock)))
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
