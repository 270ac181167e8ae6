/*
 * Maintains buildings, room types, rooms, common doors and apartment doors on five tab pages, with
 * one set of Add, Modify and Delete buttons that branch on the page tag. Each page has a grid
 * whose rows are also kept in its TGrid; ShowCurrentRow copies the current row into the editors,
 * and the edit methods hand the editors' values to the room rules. After a change the list is read
 * again, and m_roomCode, m_doorLock or m_apartCode leads back to the row last worked on. A room's
 * code and lock number are worked out from building, floor and room number in ComputeRoomCode.
 * While m_updating is set, changes to the room page's combos do not reload the room list.
 */
#include "setup/ui/ufmRoom.h"

#include "config/ui/uBusyButtons.h"
#include "config/ui/uKeyFilter.h"
#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/uSettings.h"
#include "config/ui/uControls.h"
#include "db/ui/uFillRoutines.h"
#include "db/ui/uTreeCombo.h"
#include "setup/uRoomRules.h"
#include "setup/uRowSetModel.h"
#include "config/ui/uMakeControls.h"
#include "setup/ui/ufrmSelectFloors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const int kNameLength = 20;
constexpr int kRoomPickerWidth = 240;  // px: "Room 1201 | 12345" and a drop-down button

void Info(const char* key) { ShowInfo(LangText(QLatin1String(key))); }

// A message whose placeholders the numbers fill in order.
void InfoWithCounts(const char* key, std::initializer_list<int> counts)
{
    // The numbers become texts in the order given, so that order must match the placeholders of
    // the message.
    QStringList args;
    for (int n : counts)
        args << QString::number(n);
    ShowInfo(LangFormat(LangText(QLatin1String(key)), args));
}

bool Confirm(const char* key, const QString& what) { return ConfirmDelete(QLatin1String(key), what); }

// A message with one integer argument when the language file has the key.
void InfoWithLimit(const char* key, int limit)
{
    const QString k = QLatin1String(key);
    ShowInfo(LangTextDefined(k) ? LangFormat(LangText(k), {QString::number(limit)}) : LangText(k));
}

// The span depends on the MAX_BLOCK setting and is read afresh at each call, so range checks and
// lock numbers follow the current setting. Messages give span - 1 as the highest floor.
int FloorSpanNow() { return FloorSpan(Settings().MAX_BLOCK); }

// A column the row does not have reads as an empty text here and as 0 in IntField, with no error.
QString Field(const QVariantMap& row, const char* name) { return row.value(QLatin1String(name)).toString(); }
int IntField(const QVariantMap& row, const char* name) { return row.value(QLatin1String(name)).toInt(); }

// The fields of a building or room-type row in its list.
QString NumberColumn(TNumberedTable table)
{
    // The same names are used for the grid columns of the two name pages and as search keys in
    // RefreshBlocks and RefreshRoomTypes, so they have to change together.
    return table == TNumberedTable::Block ? QStringLiteral("block_no") : QStringLiteral("roomtype_no");
}
QString NameColumn(TNumberedTable table)
{
    return table == TNumberedTable::Block ? QStringLiteral("block_name") : QStringLiteral("roomtype_name");
}

QLabel* Caption(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// Lists the combo's entries by their number; returns the index of the entry with
// this number (-1 when none has it).
int IndexOfNumber(const QComboBox* combo, int number)
{
    // Compares the number read from each entry, not its text, so an entry is found without knowing
    // its name. Entries whose text has no number are passed over.
    for (int i = 0; i < combo->count(); ++i) {
        int n = 0;
        if (EntryNumber(combo->itemText(i), &n) && n == number)
            return i;
    }
    return -1;
}
}  // namespace

TfmRoom::TfmRoom(QWidget* host) : TfmBase(host)
{
    setObjectName(QStringLiteral("fmRoom"));
    auto* layout = new QVBoxLayout(this);
    pgcSysID = new QTabWidget(this);
    pgcSysID->setObjectName(QStringLiteral("pgcSysID"));
    // The order of the addTab calls must agree with the page constants from pgBlock to
    // pgApartment, because InitFrame uses the mode directly as a tab index.
    pgcSysID->addTab(BuildBlockPage(), QStringLiteral("Block Setting"));
    pgcSysID->addTab(BuildRoomTypePage(), QStringLiteral("Room Type"));
    pgcSysID->addTab(BuildRoomPage(), QStringLiteral("Room No. Setting"));
    pgcSysID->addTab(BuildCommonDoorPage(), QStringLiteral("Common Door"));
    pgcSysID->addTab(BuildApartmentPage(), QStringLiteral("Apartment Door"));
    layout->addWidget(pgcSysID, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Makes one of the buttons shared by the pages and connects it to its method. Auto-default is
    // off so that Enter in an editor does not press a button when the frame sits in a dialog.
    const auto button = [this, buttons](const QString& name, const QString& text, void (TfmRoom::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    bbtnAdd = button(QStringLiteral("bbtnAdd"), QStringLiteral("&Add"), &TfmRoom::Add);
    bbtnModify = button(QStringLiteral("bbtnModify"), QStringLiteral("&Modify"), &TfmRoom::Modify);
    bbtnDelete = button(QStringLiteral("bbtnDelete"), QStringLiteral("&Delete"), &TfmRoom::Delete);
    layout->addLayout(buttons);

    // SetDefaultLifts asks for the floors through this replaceable function. It changes the masks
    // in place and returns false when nothing is to be written.
    SelectFloors = [this](QStringList* masks) { return TfrmSelectFloors::Execute(masks, this); };
    InitLanguage();
    // Every tab starts hidden; InitFrame shows the one it is asked for.
    for (int i = 0; i < pgcSysID->count(); ++i)
        pgcSysID->setTabVisible(i, false);
}

// ---------------------------------------------------------------- building the pages

TfmRoom::TGrid TfmRoom::MakeGrid(const QString& name, const QStringList& fields, const QStringList& titles)
{
    // The returned TGrid holds plain pointers: the view belongs to its parent widget and the model
    // to the view. Rows stays empty until FillGrid. Only a mouse click leads to ShowCurrentRow, so
    // code that makes a row current has to call it when the editors should follow.
    TGrid g;
    g.View = new QTableView(this);
    g.View->setObjectName(name);
    g.Model = new TRowSetModel(fields, g.View);
    SetColumnTitles(g.Model, fields, titles);
    g.Fields = fields;
    g.View->setModel(g.Model);
    SetUpRowGrid(g.View);
    g.View->verticalHeader()->setDefaultSectionSize(22);
    connect(g.View, &QTableView::clicked, this, &TfmRoom::ShowCurrentRow);
    return g;
}

// Common layout of the building and room type pages: a grid beside one name editor. The grid and
// the editor are handed back through the pointers, which the callers aim at the frame's members.
QWidget* TfmRoom::BuildNamePage(const char* pageName, TGrid* grid, const char* gridName, const QStringList& fields,
                                QLineEdit** edit, const char* editName, const char* labelName, const char* caption)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(pageName));
    *grid = MakeGrid(QLatin1String(gridName), fields, {});
    auto* form = new QFormLayout;
    *edit = MakeEdit(editName, kNameLength, page);
    form->addRow(Caption(QLatin1String(labelName), QLatin1String(caption), page), *edit);
    auto* l = new QHBoxLayout(page);
    // Adding the view to the page's layout also makes the page its parent instead of the frame.
    l->addWidget(grid->View, 1);
    l->addLayout(form);
    return page;
}

QWidget* TfmRoom::BuildBlockPage()
{
    return BuildNamePage("tsBlock", &m_block, "dbgBlock", {"block_no", "block_name"}, &edtBlockName, "edtBlockName",
                         "lblBlockName", "Block Name:");
}

QWidget* TfmRoom::BuildRoomTypePage()
{
    return BuildNamePage("tbsRoomType", &m_roomType, "dbgRoomType", {"roomtype_no", "roomtype_name"}, &edtRoomType,
                         "edtRoomType", "lblRoomType", "Room Type:");
}

QWidget* TfmRoom::BuildRoomPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsRoom"));
    // Fields and titles pair up by position and do not always share a name: the title room_type
    // stands over the field roomtype_name, and the field room_type has the title door_type.
    m_room = MakeGrid(QStringLiteral("dbgRoom"),
                      {"block_name", "floor_no", "room_name", "lock_no", "roomtype_name", "room_passage", "room_type"},
                      {"block_name", "floor_no", "room_name", "lock_no", "room_type", "passage", "door_type"});
    cbBlock = new QComboBox(page);
    cbBlock->setObjectName(QStringLiteral("cbBlock"));
    cbRoomType = new QComboBox(page);
    cbRoomType->setObjectName(QStringLiteral("cbRoomType"));
    // At most three digits can be typed, so the text is empty or 0 to 999 and toInt cannot
    // overflow. Tighter limits are checked in FloorChanged and CodeChanged. The event filter lets
    // the frame see when an editor is left.
    const auto digits = [this, page](const QString& name) {
        auto* e = new QLineEdit(page);
        e->setObjectName(name);
        e->setMaxLength(3);
        e->setValidator(new TKeyFilter(QStringLiteral("0123456789"), false, e));
        e->installEventFilter(this);
        return e;
    };
    edtFloor = digits(QStringLiteral("edtFloor"));
    edtCode = digits(QStringLiteral("edtCode"));
    // With a last number the rooms from the first to the last are added at once.
    edtCodeTo = digits(QStringLiteral("edtCodeTo"));
    edtRoom = MakeEdit("edtRoom", kNameLength, page);
    cbPassage = new QCheckBox(QStringLiteral("Passage Option"), page);
    cbPassage->setObjectName(QStringLiteral("cbPassage"));
    lbledtRoomCode = new TLabeledEdit(QStringLiteral("lbledtRoomCode"), QStringLiteral("Room Code.:"), page);
    // The code and lock number are written by ShowCurrentRow and ComputeRoomCode, not typed.
    // ModifyRoom and DeleteRoom take the room they act on from the code box.
    lbledtRoomCode->Edit()->setReadOnly(true);
    lbledtLockno = new TLabeledEdit(QStringLiteral("lbledtLockno"), QStringLiteral("Lock No.:"), page);
    lbledtLockno->Edit()->setReadOnly(true);
    bbtnSetLift = new QPushButton(QStringLiteral("Set default lifts"), page);
    bbtnSetLift->setObjectName(QStringLiteral("bbtnSetLift"));
    bbtnSetLift->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(Caption(QStringLiteral("lblBlock"), QStringLiteral("Block:"), page), cbBlock);
    form->addRow(Caption(QStringLiteral("lblRoomType"), QStringLiteral("Room Type:"), page), cbRoomType);
    form->addRow(Caption(QStringLiteral("lblFloor"), QStringLiteral("Floor:"), page), edtFloor);
    form->addRow(Caption(QStringLiteral("lblCode"), QStringLiteral("Room No.:"), page), edtCode);
    form->addRow(Caption(QStringLiteral("lblCodeTo"), QStringLiteral("To Room No.:"), page), edtCodeTo);
    form->addRow(Caption(QStringLiteral("lblRoom"), QStringLiteral("Room Name:"), page), edtRoom);
    form->addRow(cbPassage);
    form->addRow(lbledtRoomCode);
    form->addRow(lbledtLockno);
    form->addRow(bbtnSetLift);
    auto* l = new QHBoxLayout(page);
    l->addWidget(m_room.View, 1);
    l->addLayout(form);

    // A user's choice reloads the list. The m_updating test keeps filling the combos and showing a
    // clicked row from doing the same.
    for (QComboBox* filter : {cbBlock, cbRoomType})
        connect(filter, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
            if (!m_updating)
                RefreshRoomList();
        });
    // textChanged also fires when code sets the text, so these range checks run on a row click and
    // after a room is added as well.
    connect(edtFloor, &QLineEdit::textChanged, this, &TfmRoom::FloorChanged);
    connect(edtCode, &QLineEdit::textChanged, this, &TfmRoom::CodeChanged);
    connect(bbtnSetLift, &QPushButton::clicked, this, &TfmRoom::SetDefaultLifts);
    return page;
}

QWidget* TfmRoom::BuildCommonDoorPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsCommonDoor"));
    // The rows also carry lock_no, which has no column of its own but is the key
    // RefreshCommonDoors uses to find the row again.
    m_commonDoor = MakeGrid(QStringLiteral("dbgCommonDoor"), {"room_name", "lock_range"}, {});
    cbCommonDoor = new TTreeCombo(QStringLiteral("cbCommonDoor"), page);
    cbStartRoom = new TTreeCombo(QStringLiteral("cbStartRoom"), page);
    cbEndRoom = new TTreeCombo(QStringLiteral("cbEndRoom"), page);
    // A picker shows a room's name and lock number in full.
    for (TTreeCombo* picker : {cbCommonDoor, cbStartRoom, cbEndRoom})
        picker->setMinimumWidth(kRoomPickerWidth);
    auto* form = new QFormLayout;
    form->addRow(Caption(QStringLiteral("lblCommonDoor"), QStringLiteral("Common Door:"), page), cbCommonDoor);
    form->addRow(Caption(QStringLiteral("lblStartRoom"), QStringLiteral("Start Room:"), page), cbStartRoom);
    form->addRow(Caption(QStringLiteral("lblEndRoom"), QStringLiteral("End Room:"), page), cbEndRoom);
    auto* l = new QHBoxLayout(page);
    l->addWidget(m_commonDoor.View, 1);
    l->addLayout(form);
    return page;
}

QWidget* TfmRoom::BuildApartmentPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsAppartment"));
    m_apartment = MakeGrid(QStringLiteral("dbgApartmentDoor"), {"room_name", "lock_no", "apartment_no"},
                           {"room_name", "lock_no", "Apartment_No"});
    // The language file names the column by its design title.
    m_apartment.Model->setHeaderData(2, Qt::Horizontal, QStringLiteral("Apartment_No"), Qt::UserRole);
    cbApart = new TTreeCombo(QStringLiteral("cbApart"), page);
    edtApartName = MakeEdit("edtApartName", kNameLength, page);
    cbApartNo = new QComboBox(page);
    cbApartNo->setObjectName(QStringLiteral("cbApartNo"));
    // Hidden from the user: it holds the code of the apartment shown from the grid, which
    // DeleteApartment deletes by.
    edtRoomCode4 = new QLineEdit(page);
    edtRoomCode4->setObjectName(QStringLiteral("edtRoomCode4"));
    edtRoomCode4->setVisible(false);
    auto* form = new QFormLayout;
    form->addRow(Caption(QStringLiteral("lblApart"), QStringLiteral("Apartment:"), page), cbApart);
    form->addRow(Caption(QStringLiteral("lblApartName"), QStringLiteral("Room Name:"), page), edtApartName);
    form->addRow(Caption(QStringLiteral("lblApartNo"), QStringLiteral("Room No.:"), page), cbApartNo);
    form->addRow(edtRoomCode4);
    auto* l = new QHBoxLayout(page);
    l->addWidget(m_apartment.View, 1);
    l->addLayout(form);
    return page;
}

// ---------------------------------------------------------------- grids

void TfmRoom::FillGrid(TGrid& grid, const TRowSet& rows, const QString& keyField, const QVariant& key)
{
    // Rows and the model are set together, because CurrentRow uses the view's row number as an
    // index into Rows.
    grid.Rows = rows;
    grid.Model->SetRows(rows);
    // Columns as wide as their caption and the rows in view need, so that the list
    // shows as many of them whole as the window has room for.
    grid.View->resizeColumnsToContents();
    int current = rows.IsEmpty() ? -1 : 0;
    // Stay on the row last worked on when it is still listed.
    if (!keyField.isEmpty() && key.isValid()) {
        // With block numbers 1, 3 and 4 and the key 3, row 1 becomes current. An invalid key or
        // one no longer listed leaves row 0.
        const int found = rows.FindText(keyField, key.toString());
        if (found >= 0)
            current = found;
    }
    // Making the row current does not emit clicked, so what the user has in the editors survives a
    // refresh.
    if (current >= 0)
        grid.View->setCurrentIndex(grid.Model->index(current, 0));
}

// Gives nothing when no row is current or the row lies outside the rows last read. Otherwise the
// result is a map of its own, so it stays usable after the grid has been refilled.
std::optional<QVariantMap> TfmRoom::CurrentRow(const TGrid& grid) const
{
    const int r = grid.View->currentIndex().row();
    if (r < 0 || r >= grid.Rows.Count())
        return std::nullopt;
    return grid.Rows.RowMap(r);
}

// ---------------------------------------------------------------- showing a page

void TfmRoom::InitFrame(int mode, int data)
{
    TfmBase::InitFrame(mode, data);
    // A mode outside the pages opens the building page rather than failing.
    const int page = (mode < 0 || mode > pgApartment) ? pgBlock : mode;
    pgcSysID->setTabVisible(page, true);
    pgcSysID->setCurrentIndex(page);
    SetTag(pgcSysID, page);
    // Modify has work on the building, room type and room pages only. The test relies on those
    // three having the lowest page numbers.
    bbtnModify->setVisible(page <= pgRoom);
    ShowPage();
    // Filling the grid moves the current row without a click, so the editors are loaded here
    // explicitly.
    ShowCurrentRow();
}

int TfmRoom::Page() const { return TagOf(pgcSysID); }

void TfmRoom::ShowPage()
{
    switch (Page()) {
    case pgBlock:
        RefreshBlocks();
        break;
    case pgRoomType:
        RefreshRoomTypes();
        break;
    case pgRoom:
        // The combos come first because RefreshRoomList filters by the building chosen in cbBlock.
        FillBlockCombo();
        FillRoomTypeCombo();
        RefreshRoomList();
        break;
    case pgCommonDoor:
        RefreshCommonDoors();
        FillRoomTrees();
        break;
    case pgApartment:
        cbApartNo->clear();
        // Number i sits at index i - 1. ShowCurrentRow relies on this when it selects an
        // apartment's number.
        for (int i = 1; i <= Settings().MAX_APARTMENT; ++i)
            cbApartNo->addItem(QString::number(i));
        cbApartNo->setCurrentIndex(cbApartNo->count() > 0 ? 0 : -1);
        FillRoomCombo(cbApart);
        RefreshApartments();
        break;
    default:
        break;
    }
}

// A list that cannot be read stays empty, after its box.
void TfmRoom::RefreshBlocks(const QVariant& selectNo)
{
    TRowSet rows;
    ShowOutcome(ReadNumberedRows(TNumberedTable::Block, &rows));
    FillGrid(m_block, rows, QStringLiteral("block_no"), selectNo);
}

void TfmRoom::RefreshRoomTypes(const QVariant& selectNo)
{
    TRowSet rows;
    ShowOutcome(ReadNumberedRows(TNumberedTable::RoomType, &rows));
    FillGrid(m_roomType, rows, QStringLiteral("roomtype_no"), selectNo);
}

void TfmRoom::RefreshNumbered(TNumberedTable table, const QVariant& selectNo)
{
    if (table == TNumberedTable::Block)
        RefreshBlocks(selectNo);
    else
        RefreshRoomTypes(selectNo);
}

void TfmRoom::FillBlockCombo() { FillNumberedCombo(cbBlock, TNumberedTable::Block); }

void TfmRoom::FillRoomTypeCombo() { FillNumberedCombo(cbRoomType, TNumberedTable::RoomType); }

void TfmRoom::FillNumberedCombo(QComboBox* combo, TNumberedTable table)
{
    // Clearing the combo and adding its first entry both change the current index, and without the
    // flag each change would reload the room list. The caller reloads it once afterwards.
    m_updating = true;
    combo->clear();
    QList<TNumberedEntry> entries;
    ShowOutcome(ReadNumberedEntries(table, &entries));
    for (const TNumberedEntry& e : entries)
        combo->addItem(NumberedEntry(e.No, e.Name));
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    m_updating = false;
}

void TfmRoom::RefreshRoomList()
{
    int blockNo = 0;
    // Without a chosen building the rooms of all buildings are listed. Otherwise the number is
    // read back from the entry's text.
    const bool chosen = cbBlock->currentIndex() >= 0 && EntryNumber(cbBlock->currentText(), &blockNo);
    TRowSet rows;
    ShowOutcome(ReadRoomPage(chosen ? TRoomPageFilter::Block : TRoomPageFilter::AllRooms, blockNo, &rows));
    // The room code is the key even though the grid has no column for it, so the same room stays
    // current after a reload.
    FillGrid(m_room, rows, QStringLiteral("room_code"), m_roomCode);
}

void TfmRoom::RefreshCommonDoors()
{
    TRowSet rows;
    ShowOutcome(ReadCommonDoors(&rows));
    // A negative m_doorLock means no door is remembered. It becomes an invalid key, and FillGrid
    // then starts on the first row.
    FillGrid(m_commonDoor, rows, QStringLiteral("lock_no"), m_doorLock >= 0 ? QVariant(m_doorLock) : QVariant());
}

void TfmRoom::RefreshApartments()
{
    TRowSet rows;
    ShowOutcome(ReadRoomPage(TRoomPageFilter::Apartments, 0, &rows));
    FillGrid(m_apartment, rows, QStringLiteral("room_code"), m_apartCode);
}

void TfmRoom::FillRoomTrees()
{
    FillRoomCombo(cbCommonDoor);
    FillRoomCombo(cbStartRoom);
    FillRoomCombo(cbEndRoom);
}

// ---------------------------------------------------------------- row click

void TfmRoom::ShowCurrentRow()
{
    // Each case acts only if its grid has a current row; otherwise the editors keep their
    // contents. The room, common door and apartment cases also remember the row's key for the next
    // refresh.
    switch (Page()) {
    case pgBlock:
        if (const auto r = CurrentRow(m_block))
            edtBlockName->setText(Field(*r, "block_name"));
        break;
    case pgRoomType:
        if (const auto r = CurrentRow(m_roomType))
            edtRoomType->setText(Field(*r, "roomtype_name"));
        break;
    case pgRoom:
        if (const auto r = CurrentRow(m_room)) {
            const QString code = Field(*r, "room_code");
            m_roomCode = code;
            lbledtRoomCode->SetText(code);
            lbledtLockno->SetText(Field(*r, "lock_no"));
            // Choosing the row's entries must not re-run the list the row came from.
            m_updating = true;
            // The text must be built by NumberedEntry just as FillNumberedCombo did, since
            // findText looks for the whole entry. A building not in the combo leaves nothing
            // chosen.
            cbBlock->setCurrentIndex(cbBlock->findText(NumberedEntry(IntField(*r, "block_no"), Field(*r, "block_name"))));
            const QVariant type = r->value(QStringLiteral("roomtype_no"));
            cbRoomType->setCurrentIndex(type.isNull() ? -1 : IndexOfNumber(cbRoomType, type.toInt()));
            m_updating = false;
            // Setting the floor and room number runs FloorChanged and CodeChanged, which check
            // ranges but leave the code and lock boxes alone. Those keep the row's values until
            // the room number editor loses the focus.
            edtFloor->setText(Field(*r, "floor_no"));
            edtRoom->setText(Field(*r, "room_name"));
            edtCode->setText(RoomNumberPart(code));
            cbPassage->setChecked(IntField(*r, "passage") == kPassageOn);
        }
        break;
    case pgCommonDoor:
        if (const auto r = CurrentRow(m_commonDoor)) {
            m_doorLock = IntField(*r, "lock_no");
            cbCommonDoor->SetText(RoomCaption(Field(*r, "room_name"), IntField(*r, "lock_no")));
            QString first, last;
            // A range that cannot be read leaves the start and end pickers as they were.
            if (ParseLockRange(Field(*r, "lock_range"), &first, &last)) {
                cbStartRoom->SetText(LockCaption(first));
                cbEndRoom->SetText(LockCaption(last));
            }
        }
        break;
    case pgApartment:
        if (const auto r = CurrentRow(m_apartment)) {
            // The first number is the fallback. If the code's apartment part is 3, index 2 is
            // chosen below; a part that is no number, or is larger than the list, keeps index 0.
            cbApartNo->setCurrentIndex(cbApartNo->count() > 0 ? 0 : -1);
            const QString code = Field(*r, "room_code");
            m_apartCode = code;
            edtRoomCode4->setText(code);
            cbApart->SetText(RoomCaption(Field(*r, "room_name"), IntField(*r, "lock_no")));
            edtApartName->setText(Field(*r, "room_name"));
            const int no = ApartmentNumberPart(code).toInt();
            if (no >= 1 && no <= cbApartNo->count())
                cbApartNo->setCurrentIndex(no - 1);
        }
        break;
    default:
        break;
    }
}

// Turns a lock number into the caption the room pickers use. If the text is no number, the lookup
// fails or no room has the lock, the text comes back unchanged, so the picker still shows
// something.
QString TfmRoom::LockCaption(const QString& lockText)
{
    bool ok = false;
    const int lock = lockText.toInt(&ok);
    QVariantMap room;
    bool found = false;
    if (ok && ShowOutcome(FindRoomByLock(lock, &room, &found)) && found)
        return RoomCaption(Field(room, "room_name"), lock);
    return lockText;
}

// ---------------------------------------------------------------- editors

bool TfmRoom::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the floor or room number editor tidies its text. The event is then passed on to the
    // base class, so the editor still handles losing the focus itself.
    if (event->type() == QEvent::FocusOut) {
        if (watched == edtFloor)
            FloorExit();
        else if (watched == edtCode)
            CodeExit();
    }
    return TfmBase::eventFilter(watched, event);
}

void TfmRoom::FloorChanged()
{
    // An emptied editor is being typed into: it is filled in when left.
    if (edtFloor->text().isEmpty())
        return;
    // Warns while typing but does not correct: the text is selected so that the next key replaces
    // it, and FloorExit adjusts what is left. With a span of 40 the message names 39 as the limit.
    const int span = FloorSpanNow();
    if (!FloorInRange(edtFloor->text().toInt(), span)) {
        InfoWithLimit("DB_MSG_0026", span - 1);
        edtFloor->selectAll();
    }
}

void TfmRoom::CodeChanged()
{
    if (edtCode->text().isEmpty())
        return;
    // Same pattern as FloorChanged; the correction comes in ComputeRoomCode when the editor is
    // left or a room is added.
    if (!RoomNumberInRange(edtCode->text().toInt())) {
        InfoWithLimit("DB_MSG_0027", kMaxRoomNumber);
        edtCode->selectAll();
    }
}

void TfmRoom::FloorExit()
{
    const QString t = ClampFloorText(edtFloor->text(), FloorSpanNow());
    if (t != edtFloor->text()) {
        // Blocked so that writing the corrected text does not run FloorChanged again. The room
        // code and lock number are not recalculated here; that happens when the room number editor
        // is left or a room is added.
        QSignalBlocker block(edtFloor);
        edtFloor->setText(t);
    }
}

void TfmRoom::CodeExit()
{
    // The results are dropped. The call is made for its side effects: it corrects the room number
    // and updates the code and lock boxes.
    QString code;
    int lock = 0;
    ComputeRoomCode(&code, &lock);
}

// Works out the room code and lock number from the chosen building, the floor and the room number,
// and shows both. Returns false when no building is chosen, leaving the outputs and the two boxes
// unchanged, though the room number may already have been corrected. An empty floor or room number
// counts as 0 in the lock number, so AddRoom rejects empty editors before calling.
bool TfmRoom::ComputeRoomCode(QString* roomCode, int* lockNo)
{
    const QString clamped = ClampRoomNumberText(edtCode->text());
    if (clamped != edtCode->text()) {
        QSignalBlocker block(edtCode);
        edtCode->setText(clamped);
    }
    int block = 0;
    if (cbBlock->currentIndex() < 0 || !EntryNumber(cbBlock->currentText(), &block))
        return false;
    const QString floor = edtFloor->text().trimmed();
    const QString room = edtCode->text().trimmed();
    *roomCode = RoomCodeOf(QString::number(block), floor, room);
    *lockNo = LockNumberOf(block, floor.toInt(), room.toInt(), FloorSpanNow());
    lbledtRoomCode->SetText(*roomCode);
    lbledtLockno->SetText(QString::number(*lockNo));
    return true;
}

// Returns -1 when no room type is chosen; the callers pass that on as the room's type number.
int TfmRoom::ChosenRoomType() const
{
    int no = -1;
    if (cbRoomType->currentIndex() < 0 || !EntryNumber(cbRoomType->currentText(), &no))
        return -1;
    return no;
}

// ---------------------------------------------------------------- Add, Modify, Delete

void TfmRoom::Add()
{
    // The guard lasts until the method returns and so spans the page's whole edit, its message
    // boxes included.
    const TBusyButtons busy{bbtnAdd, bbtnModify, bbtnDelete};
    switch (Page()) {
    case pgBlock:
        AddNumbered(TNumberedTable::Block, Settings().MAX_BLOCK, edtBlockName, "DB_MSG_0021", "DB_MSG_0020");
        break;
    case pgRoomType:
        AddNumbered(TNumberedTable::RoomType, Settings().MAX_ROOMTYPE, edtRoomType, "DB_MSG_0018", "DB_MSG_0017");
        break;
    case pgRoom:
        AddRoom();
        break;
    case pgCommonDoor:
        AddCommonDoor();
        break;
    case pgApartment:
        AddApartment();
        break;
    default:
        break;
    }
}

void TfmRoom::Modify()
{
    const TBusyButtons busy{bbtnAdd, bbtnModify, bbtnDelete};
    switch (Page()) {
    case pgBlock:
        ModifyNumbered(m_block, TNumberedTable::Block, edtBlockName, "DB_MSG_0022", "DB_MSG_0020");
        break;
    case pgRoomType:
        ModifyNumbered(m_roomType, TNumberedTable::RoomType, edtRoomType, "DB_MSG_0019", "DB_MSG_0017");
        break;
    case pgRoom:
        ModifyRoom();
        break;
    // The common door and apartment pages have no Modify; InitFrame hides the button there.
    default:
        break;
    }
}

void TfmRoom::Delete()
{
    const TBusyButtons busy{bbtnAdd, bbtnModify, bbtnDelete};
    switch (Page()) {
    case pgBlock:
        DeleteNumbered(m_block, TNumberedTable::Block, "DB_MSG_0022");
        break;
    case pgRoomType:
        DeleteNumbered(m_roomType, TNumberedTable::RoomType, "DB_MSG_0019");
        break;
    case pgRoom:
        DeleteRoom();
        break;
    case pgCommonDoor:
        DeleteCommonDoor();
        break;
    case pgApartment:
        DeleteApartment();
        break;
    default:
        break;
    }
}

// The rule picks the new number and hands it back, and the refresh makes that row current. A full
// table or a used name returns without moving the focus; the other outcomes put it in the name
// editor for the next entry.
void TfmRoom::AddNumbered(TNumberedTable table, int limit, QLineEdit* edit, const char* fullKey, const char* nameKey)
{
    int number = -1;
    switch (ShowAnswer(AddNumberedRow(table, edit->text(), limit, &number))) {
    case TSetupEdit::NoName:
        Info("DB_MSG_3020");
        break;
    case TSetupEdit::Full:
        Info(fullKey);
        return;
    case TSetupEdit::NameInUse:
        Info(nameKey);
        return;
    case TSetupEdit::Ok:
        RefreshNumbered(table, number);
        break;
    default:
        break;
    }
    edit->setFocus();
}

void TfmRoom::ModifyNumbered(const TGrid& grid, TNumberedTable table, QLineEdit* edit, const char* missingKey,
                             const char* nameKey)
{
    const auto row = CurrentRow(grid);
    // Acts on the grid's current row, whatever name is in the editor. With no current row, as
    // after a delete, it does nothing.
    if (!row)
        return;
    const int number = row->value(NumberColumn(table)).toInt();
    switch (ShowAnswer(RenameNumberedRow(table, number, edit->text()))) {
    case TSetupEdit::NoName:
        Info("DB_MSG_3020");
        edit->setFocus();
        return;
    case TSetupEdit::Missing:
        Info(missingKey);
        return;
    case TSetupEdit::NameInUse:
        Info(nameKey);
        return;
    case TSetupEdit::Ok:
        RefreshNumbered(table, number);
        return;
    default:
        return;
    }
}

void TfmRoom::DeleteNumbered(TGrid& grid, TNumberedTable table, const char* missingKey)
{
    const auto row = CurrentRow(grid);
    if (!row) {
        Info(missingKey);
        return;
    }
    const QString name = row->value(NameColumn(table)).toString();
    if (!Confirm(table == TNumberedTable::Block ? "DB_MSG_3010" : "DB_MSG_3011", name))
        return;
    // Filled with the numbers of rooms and lifts that keep the row from being deleted, for the
    // messages below.
    TRowsInUse inUse;
    const TSetupEdit deleted = ShowAnswer(DeleteNumberedRow(table, row->value(NumberColumn(table)).toInt(), name, &inUse));
    switch (deleted) {
    case TSetupEdit::InUse:
        if (table == TNumberedTable::Block)
            InfoWithCounts("DB_MSG_3001", {inUse.Rooms, inUse.Lifts});
        else
            InfoWithCounts("DB_MSG_3002", {inUse.Rooms});
        return;
    case TSetupEdit::Missing:
        // The row is already gone from the table, so the list on screen is out of date. Unlike the
        // other refusals this one goes on to refresh and clear.
        Info(missingKey);
        break;
    case TSetupEdit::Ok:
        break;
    default:
        return;
    }
    // Refreshing makes the first row current, so StandOnNoRow has to follow it. In the other order
    // a second press of Delete would aim at a row the user never picked.
    RefreshNumbered(table);
    StandOnNoRow(grid);
    (table == TNumberedTable::Block ? edtBlockName : edtRoomType)->clear();
}

// Drops both the selection and the current index, so that CurrentRow returns nothing until a row
// is picked again.
void TfmRoom::StandOnNoRow(TGrid& grid)
{
    grid.View->selectionModel()->clear();
    grid.View->setCurrentIndex(QModelIndex());
}

void TfmRoom::AddRoom()
{
    if (edtFloor->text().trimmed().isEmpty() || edtCode->text().trimmed().isEmpty() ||
        edtRoom->text().trimmed().isEmpty()) {
        Info("DB_MSG_0029");
        return;
    }
    QString code;
    int lock = 0;
    // Checked after the empty editors, since an empty floor would count as 0. A false result here
    // can only mean that no building is chosen.
    if (!ComputeRoomCode(&code, &lock)) {
        // No building to put the room in.
        Info("DB_MSG_0022");
        edtFloor->setFocus();
        return;
    }
    const int span = FloorSpanNow();
    const int floor = edtFloor->text().trimmed().toInt();
    // Read after ComputeRoomCode, which may have replaced the text of this editor. The floor is
    // not corrected there, so its range check below is needed.
    const int roomNo = edtCode->text().trimmed().toInt();
    // A floor or room number out of range would give a lock number of another room.
    if (!FloorInRange(floor, span)) {
        InfoWithLimit("DB_MSG_0026", span - 1);
        edtFloor->setFocus();
        return;
    }
    if (!RoomNumberInRange(roomNo)) {
        InfoWithLimit("DB_MSG_0027", kMaxRoomNumber);
        edtFloor->setFocus();
        return;
    }
    int block = 0;
    // The result needs no check, because ComputeRoomCode has just read a number from the same
    // entry.
    EntryNumber(cbBlock->currentText(), &block);
    // A last number turns this into a run of rooms. The code and lock worked out above are then
    // left aside, as each room of the run gets its own.
    if (!edtCodeTo->text().trimmed().isEmpty()) {
        AddRoomRunOfEditors(block, floor, roomNo);
        return;
    }
    TNewRoom r;
    r.BlockNo = block;
    r.FloorNo = floor;
    r.RoomCode = code;
    r.RoomName = edtRoom->text();
    r.LockNo = lock;
    r.Passage = cbPassage->isChecked() ? kPassageOn : 0;
    r.RoomTypeNo = ChosenRoomType();
    switch (ShowAnswer(AddRoomRow(r))) {
    case TRoomEdit::NoName:
        Info("DB_MSG_0029");
        break;
    case TRoomEdit::CodeInUse:
        Info("DB_MSG_0024");
        break;
    case TRoomEdit::NameInUse:
        Info("DB_MSG_0023");
        break;
    case TRoomEdit::Ok:
        // Set before the refresh so that the new room becomes the current row.
        m_roomCode = code;
        RefreshRoomList();
        ReadyForRoomAfter(roomNo, r.RoomName);
        break;
    default: break;
    }
    edtFloor->setFocus();
}

// Ready for the next room of the floor: its number, name, code and lock number (not
// those of the room just added).
void TfmRoom::ReadyForRoomAfter(int roomNo, const QString& name)
{
    // After room 12 the editor offers 13. Setting the text runs CodeChanged, so a number past the
    // limit also brings up its message.
    edtCode->setText(QString::number(roomNo + 1));
    edtCodeTo->clear();
    edtRoom->setText(NextRoomName(name));
    QString code;
    int lock = 0;
    // The range is tested first because ComputeRoomCode would correct the number and show the code
    // of a different room. When there is no valid next room, both boxes are emptied instead.
    if (!RoomNumberInRange(roomNo + 1) || !ComputeRoomCode(&code, &lock)) {
        lbledtRoomCode->SetText(QString());
        lbledtLockno->SetText(QString());
    }
}

// Adds the rooms from first to last, both included. AddRoom has already checked the floor and the
// first number, so the last number is the one left to check.
void TfmRoom::AddRoomRunOfEditors(int block, int floor, int first)
{
    const int last = edtCodeTo->text().trimmed().toInt();
    if (last < first) {
        Info("DB_MSG_3114");
        edtCodeTo->setFocus();
        return;
    }
    if (!RoomNumberInRange(last)) {
        InfoWithLimit("DB_MSG_0027", kMaxRoomNumber);
        edtCodeTo->setFocus();
        return;
    }
    // One name for each room: 5 to 7 asks for 7 - 5 + 1 = 3 names. An empty list means no run
    // could be made from the name, and it must be caught before first() and last() are used below.
    const QStringList names = RoomRunNames(edtRoom->text(), last - first + 1);
    if (names.isEmpty()) {
        Info("DB_MSG_3113");
        edtRoom->setFocus();
        return;
    }
    // The values fill the question in this order: number of rooms, first name, last name, floor.
    // Nothing is written before the user agrees.
    if (!AskYesNo(LangFormat(LangText(QStringLiteral("DB_MSG_3110")),
                             {QString::number(names.size()), names.first(), names.last(), QString::number(floor)})))
        return;
    const int span = FloorSpanNow();
    QList<TNewRoom> rooms;
    // For a run from 5 to 7 the names at 0, 1 and 2 go to rooms 5, 6 and 7. Code and lock number
    // come from the same two functions as in ComputeRoomCode, so a run and single adds give equal
    // results.
    for (int no = first; no <= last; ++no) {
        TNewRoom r;
        r.BlockNo = block;
        r.FloorNo = floor;
        r.RoomCode = RoomCodeOf(QString::number(block), QString::number(floor), QString::number(no));
        r.RoomName = names.at(no - first);
        r.LockNo = LockNumberOf(block, floor, no, span);
        r.Passage = cbPassage->isChecked() ? kPassageOn : 0;
        r.RoomTypeNo = ChosenRoomType();
        rooms << r;
    }
    QStringList taken;
    // The whole run goes to the rules in one call, and taken names the entries that stand in its
    // way.
    switch (AddRoomRun(rooms, &taken)) {
    case TRoomEdit::CodeInUse:
    case TRoomEdit::NameInUse:
        ShowInfo(LangFormat(LangText(QStringLiteral("DB_MSG_3111")), {taken.join(QStringLiteral(", "))}));
        break;
    case TRoomEdit::Ok:
        // The list returns to the last room of the run, and the editors move on to the number
        // after it: 8 after a run from 5 to 7.
        m_roomCode = rooms.last().RoomCode;
        RefreshRoomList();
        InfoWithCounts("DB_MSG_3112", {int(rooms.size())});
        ReadyForRoomAfter(last, names.last());
        break;
    default:
        break;
    }
    edtFloor->setFocus();
}

void TfmRoom::ModifyRoom()
{
    // The code box decides which room is changed, and only name, passage and type are sent.
    // Leaving the room number editor recalculates that box, so an edited number points Modify at
    // another room instead of renumbering this one.
    const QString code = lbledtRoomCode->Text();
    switch (ShowAnswer(ModifyRoomRow(code, edtRoom->text(), cbPassage->isChecked() ? kPassageOn : 0, ChosenRoomType()))) {
    case TRoomEdit::NoName:
        Info("DB_MSG_3020");
        edtRoom->setFocus();
        return;
    case TRoomEdit::Missing:
        Info("DB_MSG_0025");
        return;
    case TRoomEdit::NameInUse:
        Info("DB_MSG_0023");
        return;
    case TRoomEdit::Ok:
        m_roomCode = code;
        RefreshRoomList();
        return;
    default:
        return;
    }
}

void TfmRoom::DeleteRoom()
{
    const QString code = lbledtRoomCode->Text();
    QVariantMap room;
    bool found = false;
    // Looked up before the question so that it shows the stored name, which may differ from the
    // one in the editor.
    if (!ShowOutcome(FindRoomByCode(code, &room, &found)))
        return;
    if (!found) {
        Info("DB_MSG_0025");
        return;
    }
    if (!Confirm("DB_MSG_3012", Field(room, "room_name")))
        return;
    // The rule fills these counts to explain a refusal: guests when the room is occupied, inner
    // rooms when it still has some.
    int innerRooms = 0;
    int guests = 0;
    switch (ShowAnswer(DeleteRoomRow(code, &innerRooms, &guests))) {
    case TRoomEdit::Missing:
        Info("DB_MSG_0025");
        return;
    case TRoomEdit::Occupied:
        ShowInfo(LangFormat(LangText(QStringLiteral("DB_MSG_3101")), {Field(room, "room_name"), QString::number(guests)}));
        return;
    case TRoomEdit::HasInnerRooms:
        InfoWithCounts("DB_MSG_3004", {innerRooms});
        return;
    case TRoomEdit::Ok:
        m_roomCode.clear();
        RefreshRoomList();
        // Follows the refresh, which makes a row current again, so that no other room looks chosen
        // after the delete.
        StandOnNoRow(m_room);
        ClearRoomEditors();
        return;
    default:
        return;
    }
}

// Building, type, floor and room number are kept, so another room can be entered at the same
// place.
void TfmRoom::ClearRoomEditors()
{
    lbledtRoomCode->SetText(QString());
    lbledtLockno->SetText(QString());
    edtRoom->clear();
    cbPassage->setChecked(false);
}

void TfmRoom::AddCommonDoor()
{
    // The rooms are read from the pickers' text, so what is shown there counts, whether it was
    // picked or set by a row click. All three must name a room.
    const TRoomCaption door = ParseRoomCaption(cbCommonDoor->Text());
    const TRoomCaption first = ParseRoomCaption(cbStartRoom->Text());
    const TRoomCaption last = ParseRoomCaption(cbEndRoom->Text());
    if (!door.IsRoom || !first.IsRoom || !last.IsRoom) {
        Info("DB_MSG_0025");
        return;
    }
    const int doorLock = door.LockNo.isEmpty() ? 0 : door.LockNo.toInt();
    // Padding to five digits makes text order equal number order: "00950" sorts before "01200",
    // while "950" would sort after "1200". Equal locks pass and give a range of one room.
    const QString firstLock = ZeroPad(first.LockNo, 5);
    const QString lastLock = ZeroPad(last.LockNo, 5);
    if (firstLock > lastLock)
        return;
    switch (ShowAnswer(SetCommonDoor(doorLock, firstLock.toInt(), lastLock.toInt(), first.Name, last.Name))) {
    case TRoomEdit::Missing:
        Info("DB_MSG_0025");
        return;
    case TRoomEdit::ApartmentDoor:
        Info("DB_MSG_0030");
        return;
    case TRoomEdit::Ok:
        // The door's lock is the key by which the refreshed list finds its row.
        m_doorLock = doorLock;
        RefreshCommonDoors();
        return;
    default:
        return;
    }
}

void TfmRoom::DeleteCommonDoor()
{
    const TRoomCaption door = ParseRoomCaption(cbCommonDoor->Text());
    if (!door.IsRoom) {
        Info("DB_MSG_0025");
        return;
    }
    const int doorLock = door.LockNo.isEmpty() ? 0 : door.LockNo.toInt();
    if (!Confirm("DB_MSG_3013", door.Name))
        return;
    switch (ShowAnswer(ClearCommonDoor(doorLock))) {
    case TRoomEdit::Missing:
        Info("DB_MSG_0025");
        return;
    case TRoomEdit::Ok:
        // -1 means no door is remembered, so the refresh does not search for the cleared one. The
        // first row it then makes current is dropped by StandOnNoRow.
        m_doorLock = -1;
        RefreshCommonDoors();
        StandOnNoRow(m_commonDoor);
        for (TTreeCombo* tree : {cbCommonDoor, cbStartRoom, cbEndRoom})
            tree->SetSelectedItem(nullptr);
        return;
    default:
        return;  // an apartment's door stays as it is
    }
}

void TfmRoom::AddApartment()
{
    const TRoomCaption chosen = ParseRoomCaption(cbApart->Text());
    if (!chosen.IsRoom) {
        Info("DB_MSG_0025");
        cbApart->setFocus();
        return;
    }
    // A caption without a lock number is passed on as lock 0, and the rule decides whether such a
    // room exists.
    const int lock = chosen.LockNo.isEmpty() ? 0 : chosen.LockNo.toInt();
    QString code;
    switch (ShowAnswer(AddApartmentRoom(lock, cbApartNo->currentText().toInt(), edtApartName->text(), &code))) {
    case TRoomEdit::NoName:
        Info("DB_MSG_3020");
        edtApartName->setFocus();
        return;
    case TRoomEdit::Missing:
        Info("DB_MSG_0025");
        return;
    case TRoomEdit::CommonDoor:
        Info("DB_MSG_0033");
        return;
    case TRoomEdit::CodeInUse:
        Info("DB_MSG_0024");
        return;
    case TRoomEdit::NameInUse:
        Info("DB_MSG_0023");
        return;
    case TRoomEdit::Ok:
        m_apartCode = code;
        // The apartment is also remembered for the room page, whose list then starts on it if it
        // is among the rooms listed.
        m_roomCode = code;
        RefreshApartments();
        return;
    default:
        return;
    }
}

void TfmRoom::DeleteApartment()
{
    // The hidden editor is set by showing a row, not by the picker. Choosing another room in
    // cbApart therefore does not change which apartment is deleted.
    const QString code = edtRoomCode4->text();
    QVariantMap room;
    bool found = false;
    if (!ShowOutcome(FindRoomByCode(code, &room, &found)))
        return;
    // A room that exists but whose lock_type is not 1 is treated like a missing one, so this page
    // cannot delete it.
    if (!found || IntField(room, "lock_type") != 1) {
        Info("DB_MSG_0025");
        return;
    }
    if (!Confirm("DB_MSG_3014", Field(room, "room_name")))
        return;
    int innerRooms = 0;
    int guests = 0;
    switch (ShowAnswer(DeleteApartmentRoom(code, &innerRooms, &guests))) {
    case TRoomEdit::Missing:
        Info("DB_MSG_0025");
        return;
    case TRoomEdit::Occupied:
        ShowInfo(LangFormat(LangText(QStringLiteral("DB_MSG_3101")), {Field(room, "room_name"), QString::number(guests)}));
        return;
    case TRoomEdit::HasInnerRooms:
        InfoWithCounts("DB_MSG_3004", {innerRooms});
        return;
    // Leaves the switch for the cleanup below; the other outcomes return and keep the row and
    // editors as they are.
    case TRoomEdit::Ok:
        break;
    default:
        return;
    }
    m_apartCode.clear();
    RefreshApartments();
    StandOnNoRow(m_apartment);
    edtRoomCode4->clear();
    // The picker is filled again so that it no longer offers the deleted room, and its selection
    // is dropped afterwards because filling comes first.
    FillRoomCombo(cbApart);
    cbApart->SetSelectedItem(nullptr);
    edtApartName->clear();
}

// ---------------------------------------------------------------- default lifts

void TfmRoom::SetDefaultLifts()
{
    bool ok = false;
    // The lock number comes from the read-only box, filled by a row click or by ComputeRoomCode.
    // An empty box fails the conversion and ends in the error message.
    const int lock = lbledtLockno->Text().trimmed().toInt(&ok);
    if (!ok) {
        ShowError(LangText(QStringLiteral("DB_MSG_0028")));
        return;
    }
    QStringList masks;
    // Reads the masks stored for this lock as the starting point. The second test covers a
    // selection function that has been left empty, since calling one would throw.
    if (!ShowOutcome(ReadLiftMasks(lock, &masks)) || !SelectFloors)
        return;
    // A refusal leaves the stored masks as they were. Otherwise the changed list is written back
    // below for the same lock.
    if (!SelectFloors(&masks))
        return;
    if (ShowOutcome(WriteLiftMasks(lock, masks)))
        Info("DB_MSG_2003");
}
