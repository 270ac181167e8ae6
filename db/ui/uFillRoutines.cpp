#include "db/ui/uFillRoutines.h"

#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "db/udmMain.h"
#include "db/ui/uImageList.h"
#include "db/ui/uTreeCombo.h"

#include <QHash>
#include <QSqlRecord>
#include <QTreeWidget>
#include <QVector>

#include <functional>

// The pickers read whole levels with one query each and group the rows here: a
// query per building or per floor costs a round trip per node, which at ten
// thousand rooms is what makes a picker slow to open.

namespace {

constexpr int kBuildingImage = 24, kBuildingSelected = 39;
constexpr int kFloorImage = 25, kFloorSelected = 40;
constexpr int kRoomImage = 26;
constexpr int kDepartmentImage = 29, kStaffImage = 30;
constexpr int kSectionImage = 31, kPeriodImage = 32;
constexpr int kHotelImage = 36, kHotelSelected = 38;

// A query on the data module's connection that reads its rows once, front to back.
QSqlQuery ForwardQuery()
{
    TdmMain* dm = dmMain();
    QSqlQuery q = dm ? dm->NewQuery() : QSqlQuery();
    q.setForwardOnly(true);
    return q;
}

// Field positions of an open query by name, without regard to case.
struct TFields {
    const QSqlQuery& q;
    int operator[](const char* name) const { return q.record().indexOf(QLatin1String(name)); }
};

QString Text(const QSqlQuery& q, int field)
{
    return field < 0 || q.isNull(field) ? QString() : q.value(field).toString();
}

// A key for matching rows of two tables on a number column, as the SQL "=" would:
// null matches nothing.
bool Key(const QSqlQuery& q, int field, QString* key)
{
    if (field < 0 || q.isNull(field))
        return false;
    *key = q.value(field).toString();
    return true;
}

struct TBlockRow {
    QString no;
    QString name;
};

// The rows of zqBlock in number order.
bool ReadBlocks(QVector<TBlockRow>* blocks)
{
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, QStringLiteral(" select * from zqBlock order by block_no")))
        return false;
    const TFields f{q};
    const int no = f["block_no"], name = f["block_name"];
    while (q.next())
        blocks->append({Text(q, no), Text(q, name)});
    return true;
}

struct TRoomRow {
    QString code;
    QString caption;
};
struct TFloorRows {
    QString floor;
    QVector<TRoomRow> rooms;
};
using TFloorsByBlock = QHash<QString, QVector<TFloorRows>>;

// The floors of each building in number order and (with rooms) the rooms of each
// floor in room-code order. Rooms without a building or floor number have no place.
bool ReadFloors(TFloorsByBlock* floors, bool withRooms)
{
    QSqlQuery q = ForwardQuery();
    const QString sql = withRooms
        ? QStringLiteral("select block_no, floor_no, room_code, room_name, lock_no from zqRoom"
                         " order by block_no, floor_no, room_code")
        : QStringLiteral("select distinct block_no, floor_no from zqRoom order by block_no, floor_no");
    if (!OpenSQL(q, sql))
        return false;
    const TFields f{q};
    const int block = f["block_no"], floor = f["floor_no"];
    const int code = f["room_code"], name = f["room_name"], lock = f["lock_no"];
    while (q.next()) {
        QString blockKey, floorKey;
        if (!Key(q, block, &blockKey) || !Key(q, floor, &floorKey))
            continue;
        QVector<TFloorRows>& list = (*floors)[blockKey];
        if (list.isEmpty() || list.last().floor != floorKey)
            list.append({floorKey, {}});
        if (withRooms)
            list.last().rooms.append({Text(q, code), Text(q, name) + QStringLiteral(" | ") + Text(q, lock)});
    }
    return true;
}

// Buildings and their floors under the given parent (null: at the top of the tree).
// The nodes are built apart from the tree and added at once: a tree that is told
// of every node on its own is slow at ten thousand rooms.
void AddBuildings(QTreeWidget* tree, QTreeWidgetItem* parent, const QVector<TBlockRow>& blocks,
                  const TFloorsByBlock& floors, bool selectedImages)
{
    QList<QTreeWidgetItem*> built;
    for (const TBlockRow& b : blocks) {
        QTreeWidgetItem* block = AddTreeNode(nullptr, nullptr, b.name, b.no, QString(), kBuildingImage,
                                             selectedImages ? kBuildingSelected : -1);
        built << block;
        for (const TFloorRows& f : floors.value(b.no)) {
            QTreeWidgetItem* floor = AddTreeNode(tree, block, FloorCaption(f.floor.toInt()), b.no, f.floor,
                                                 kFloorImage, selectedImages ? kFloorSelected : -1);
            for (const TRoomRow& r : f.rooms)
                AddTreeNode(tree, floor, r.caption, b.no, r.code, kRoomImage);
        }
    }
    if (parent)
        parent->addChildren(built);
    else
        tree->addTopLevelItems(built);
}

// "section_no" nodes with one child per fixed-width piece of the section code.
bool FillSections(TTreeCombo* combo, const QString& sql, int pieceWidth,
                  const std::function<QString(const QString&)>& pieceCaption)
{
    combo->Clear();
    QTreeWidget* tree = combo->Tree();
    QSqlQuery q = ForwardQuery();
    if (!OpenSQL(q, sql))
        return false;
    const TFields f{q};
    const int no = f["section_no"], code = f["section_code"];
    while (q.next()) {
        const QString number = Text(q, no);
        const QString stored = Text(q, code);
        QTreeWidgetItem* section = AddTreeNode(tree, nullptr, number, number, stored, kSectionImage);
        const QString pieces = stored.trimmed();
        // A trailing piece that is too short is no range or period.
        for (int at = 0; at + pieceWidth <= pieces.size(); at += pieceWidth)
            AddTreeNode(tree, section, pieceCaption(pieces.mid(at, pieceWidth)), number, stored, kPeriodImage);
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
    tree->clear();
    QTreeWidgetItem* root = AddTreeNode(tree, nullptr, Globals().SystemName, QString(), QString(),
                                        kHotelImage, kHotelSelected);
    QVector<TBlockRow> blocks;
    TFloorsByBlock floors;
    const bool ok = ReadBlocks(&blocks) && ReadFloors(&floors, false);
    AddBuildings(tree, root, blocks, floors, true);
    tree->expandAll();
    return ok;
}

bool FillRoomCombo(TTreeCombo* combo)
{
    if (!combo)
        return false;
    combo->Clear();
    QVector<TBlockRow> blocks;
    TFloorsByBlock floors;
    const bool ok = ReadBlocks(&blocks) && ReadFloors(&floors, true);
    AddBuildings(combo->Tree(), nullptr, blocks, floors, false);
    return ok;
}

bool FillStaffCombo(TTreeCombo* combo)
{
    if (!combo)
        return false;
    combo->Clear();
    QTreeWidget* tree = combo->Tree();

    QSqlQuery staff = ForwardQuery();
    if (!OpenSQL(staff, QStringLiteral("select * from zqEmployee order by dept_no, emp_no")))
        return false;
    QHash<QString, QStringList> captions;  // by department number, in staff-number order
    {
        const TFields f{staff};
        const int dept = f["dept_no"], no = f["emp_no"], name = f["emp_name"];
        QString key;
        while (staff.next())
            if (Key(staff, dept, &key))
                captions[key] << Text(staff, name) + QStringLiteral(" ( ") + Text(staff, no) + QStringLiteral(" )");
    }

    QSqlQuery departments = ForwardQuery();
    if (!OpenSQL(departments, QStringLiteral(" select * from zqBase order by base_no")))
        return false;
    const TFields f{departments};
    const int no = f["base_no"], name = f["base_name"];
    while (departments.next()) {
        const QString number = Text(departments, no);
        QTreeWidgetItem* department = AddTreeNode(tree, nullptr, Text(departments, name), number, QString(),
                                                  kDepartmentImage);
        for (const QString& caption : captions.value(number))
            AddTreeNode(tree, department, caption, number, QString(), kStaffImage);
    }
    return true;
}

bool FillRoomSectionCombo(TTreeCombo* combo)
{
    if (!combo)
        return false;
    combo->Clear();
    // The room name of each lock number; an apartment's rooms share one lock number,
    // and the first room code (the outer door, apartment "000") gives the name.
    QHash<qint64, QString> roomOfLock;
    {
        QSqlQuery q = ForwardQuery();
        if (!OpenSQL(q, QStringLiteral("select lock_no, room_name from zqRoom where lock_no is not null"
                                       " order by lock_no, room_code")))
            return false;
        const TFields f{q};
        const int lock = f["lock_no"], name = f["room_name"];
        while (q.next()) {
            const qint64 no = q.value(lock).toLongLong();
            if (!roomOfLock.contains(no))
                roomOfLock.insert(no, Text(q, name));
        }
    }
    const auto roomName = [&roomOfLock](const QString& lock, QString* name) {
        bool number = false;
        const qint64 no = lock.toLongLong(&number);
        const auto it = roomOfLock.constFind(no);
        if (!number || it == roomOfLock.constEnd())
            return false;
        *name = it.value();
        return true;
    };
    return FillSections(combo, QStringLiteral("select * from zqRoomSection order by section_no "), 10,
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
    return FillSections(combo, QStringLiteral("select * from zqTimeSection order by section_no "), 8,
                        [](const QString& p) {
                            return p.mid(0, 2) + ':' + p.mid(2, 2) + QStringLiteral("--") + p.mid(4, 2) + ':' +
                                   p.mid(6, 2);
                        });
}

void FillListView(QTreeWidget* list, QSqlQuery& query)
{
    if (!list || !query.isActive() || !query.isSelect())
        return;
    // Start at the first row; a forward-only query that was already read from
    // starts where it stands.
    bool row = false;
    if (!query.isForwardOnly())
        row = query.first();
    else
        row = query.isValid() || (query.at() == QSql::BeforeFirstRow && query.next());
    if (!row)
        return;
    list->clear();
    const int fields = query.record().count();
    do {
        auto* item = new QTreeWidgetItem(list);
        for (int i = 0; i < fields; ++i)
            item->setText(i, Text(query, i));
    } while (query.next());
}
