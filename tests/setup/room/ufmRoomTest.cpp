// The room frame driven through its controls on a real database: buildings and room
// types with their numbers and names, rooms with their codes, lock numbers and
// editor limits, common doors, apartments and the default lifts of a room.
#include "setup/ui/ufmRoom.h"

#include "config/uSettings.h"
#include "config/ui/uControls.h"
#include "db/ui/uTreeCombo.h"
#include "tests/setup/room/uSetupDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace {

// Drives one TfmRoom through named child widgets, the way an operator would: helpers type, leave,
// click and pick, and the tests then compare the boxes the scripted prompter recorded and the rows
// in the database. Rows needed by a page's lists go in before Open; answers to questions go to the
// prompter before the press that raises them.
class RoomFrameTest : public TSetupTest {
protected:
    // The frame goes first, while the data module and the prompter held in db still exist.
    void TearDown() override { frame.reset(); }

    // Starts a page afresh. The old frame is destroyed before the new one is built, so widget
    // pointers taken from Get before this call are dead afterwards. Settings a page depends on are
    // set before calling it.
    TfmRoom& Open(int page)
    {
        frame.reset();
        frame = std::make_unique<TfmRoom>(&host);
        frame->InitFrame(page, 0);
        return *frame;
    }
    // Looks a widget up by object name and type below the frame. A miss records a failure and
    // yields null, and the callers use the result at once, so name and type must both match.
    template <class T> T* Get(const char* name)
    {
        T* w = frame->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* Edit(const char* name) { return Get<QLineEdit>(name); }
    QString Shown(const char* name) { return Get<TLabeledEdit>(name)->Text(); }
    // click() runs the connected slots before it returns, so boxes and database changes can be
    // checked on the next line. On a disabled button it does nothing.
    void Press(const char* name) { Get<QPushButton>(name)->click(); }
    // Delete, with Yes to its question.
    void DeleteConfirmed()
    {
        // The answer has to be waiting before the press, because the question is asked and
        // answered inside the click. Without it the default button, No, is taken.
        db.prompter->Answer(mbYes);
        Press("bbtnDelete");
    }
    // Delivers the focus loss directly, since the host window is never shown and real focus
    // changes cannot be relied on. Setting the text alone does not run what the editor does on
    // being left.
    void Leave(QLineEdit* edit)
    {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(edit, &out);
    }
    // Making a row current from code does not emit clicked, so the signal is sent by hand after
    // the index is set. The assertion leaves only this helper; the calling test goes on.
    void ClickRow(const char* grid, int row)
    {
        QTableView* g = Get<QTableView>(grid);
        ASSERT_LT(row, g->model()->rowCount());
        const QModelIndex i = g->model()->index(row, 0);
        g->setCurrentIndex(i);
        emit g->clicked(i);
    }
    // One column's display texts in model order, so numbers are compared as strings and the row
    // order is part of the check.
    QStringList Column(const char* grid, int column)
    {
        QStringList out;
        QAbstractItemModel* m = Get<QTableView>(grid)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, column).data().toString();
        return out;
    }
    // Matches the whole entry text, such as "1 | B1" for number and name. A missing entry fails
    // here instead of setting index -1, which would silently clear the choice.
    void ChooseEntry(const char* combo, const QString& text)
    {
        QComboBox* c = Get<QComboBox>(combo);
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
    }
    // Rooms are captioned with name and lock number, as in "Lobby | 513", while a building is
    // captioned with its name alone, as in "B0". Both can be picked, which lets tests choose a
    // building where a room is wanted.
    void Pick(const char* combo, const QString& caption)
    {
        TTreeCombo* c = Get<TTreeCombo>(combo);
        QTreeWidgetItem* item = c->FindCaption(caption);
        ASSERT_NE(item, nullptr) << caption.toStdString();
        c->SetSelectedItem(item);
    }
    // Types a room on the rooms page and presses Add.
    void AddRoom(const QString& floor, const QString& number, const QString& name, bool passage = false)
    {
        // The floor is typed and left before the number, and the name comes last. Building and
        // room type stay as the test chose them, but the passage box is set on each call so that a
        // tick from an earlier room does not carry over.
        Edit("edtFloor")->setText(floor);
        Leave(Edit("edtFloor"));
        Edit("edtCode")->setText(number);
        Leave(Edit("edtCode"));
        Edit("edtRoom")->setText(name);
        Get<QCheckBox>("cbPassage")->setChecked(passage);
        Press("bbtnAdd");
    }
    // Numbers start at 0: AddBlocks(2) gives B0 and B1. It writes straight to the table, so call
    // it before Open if the page's building list is to contain them.
    void AddBlocks(int count)
    {
        for (int i = 0; i < count; ++i)
            db.Run("insert into zqBlock(block_no, block_name) values(?, ?)", {i, QString("B%1").arg(i)});
    }
    // Writes a room past the frame's checks, which allows states the editors would refuse. The
    // code is four groups of three digits: building 1, floor 2, room 5, apart 0 give 001002005000.
    // The lock number is (1 * 32 + 2) * 256 + 5 = 8709; apart is not part of it, so inner rooms
    // share the lock of their outer door. The factor 32 fits a MAX_BLOCK of 8.
    void InsertRoom(int block, int floor, int room, const QString& name, int lockType = 0, int apart = 0)
    {
        const QString code = QString("%1%2%3%4").arg(block, 3, 10, QChar('0')).arg(floor, 3, 10, QChar('0')).arg(room, 3, 10, QChar('0')).arg(apart, 3, 10, QChar('0'));
        db.Run("insert into zqRoom(block_no, floor_no, room_code, room_name, room_status, guest_count, lock_no,"
               " lock_type, lock_range, passage, roomtype_no) values(?, ?, ?, ?, 0, 0, ?, ?, '', 0, 0)",
               {block, floor, code, name, (block * 32 + floor) * 256 + room, lockType});
    }
    // Gives an empty map when the code is unknown. Fields missing from a map read as 0 or "", so
    // check isEmpty() first where those are also the expected values.
    QVariantMap Room(const QString& code)
    {
        const auto rows = db.Rows("select * from zqRoom where room_code = ?", {code});
        return rows.isEmpty() ? QVariantMap() : rows.first();
    }

    // Members are destroyed in reverse order, so host must stay declared before frame, which is
    // built on it.
    QWidget host;
    std::unique_ptr<TfmRoom> frame;
};

// ---------------------------------------------------------------- buildings and room types

TEST_P(RoomFrameTest, BuildingsTakeTheLowestFreeNumberAndUniqueNames)
{
    Open(TfmRoom::pgBlock);
    // Quotes, a piece of SQL and non-ASCII letters have to come back unchanged, which they would
    // not if a name were pasted into the statement text or narrowed on the way.
    const QString names[] = {"O'Hara \"East\"", "x'); drop--", QString::fromUtf8("北楼 Süd"), "D", "E",
                             "F", "G", "H"};
    for (const QString& n : names) {
        Edit("edtBlockName")->setText(n);
        Press("bbtnAdd");
    }
    EXPECT_TRUE(db.Boxes().isEmpty()) << db.Boxes().join(" | ").toStdString();
    EXPECT_EQ(Column("dbgBlock", 0), QStringList({"0", "1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(Column("dbgBlock", 1).mid(0, 3), QStringList({names[0], names[1], names[2]}));

    Edit("edtBlockName")->setText("New");  // all eight numbers taken
    Press("bbtnAdd");
    EXPECT_EQ(db.Boxes(), QStringList{db.Msg("DB_MSG_0021")});

    db.prompter->Clear();
    // Deleting number 2 leaves a gap in 0 to 7. The next building must take 2, the lowest free
    // number, and not one past the highest.
    ClickRow("dbgBlock", 2);
    EXPECT_EQ(Edit("edtBlockName")->text(), names[2]);
    DeleteConfirmed();
    db.prompter->Clear();
    Edit("edtBlockName")->setText(QString::fromUtf8("北楼 süd"));  // the deleted name, other case
    Press("bbtnAdd");
    EXPECT_TRUE(db.Boxes().isEmpty()) << db.Boxes().join(" | ").toStdString();
    const auto rows = db.Rows("select block_name from zqBlock where block_no = 2");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("block_name").toString(), QString::fromUtf8("北楼 süd"));

    // Names are unique without regard to case, a renaming to the own name included.
    ClickRow("dbgBlock", 3);
    // "d" is the selected building's own name D in another case, and the second is building 0's.
    // Both are refused, unlike for rooms, where saving the own name again is accepted. Row 3 stays
    // selected after a refusal, so the loop and the renaming after it need no new click.
    for (const QString& n : {QString("d"), QString("o'hara \"EAST\"")}) {
        db.prompter->Clear();
        Edit("edtBlockName")->setText(n);
        Press("bbtnModify");
        EXPECT_EQ(db.Boxes(), QStringList{db.Msg("DB_MSG_0020")}) << n.toStdString();
    }
    Edit("edtBlockName")->setText("Annexe");
    Press("bbtnModify");
    EXPECT_EQ(db.Rows("select block_name from zqBlock where block_no = 3").first().value("block_name"), "Annexe");
}

TEST_P(RoomFrameTest, RoomTypesAndTheirRefusals)
{
    // Set before the page is opened, so that the third of the three types below is one too many.
    Settings().MAX_ROOMTYPE = 2;
    Open(TfmRoom::pgRoomType);
    for (const char* n : {"Single", "Double", "Triple"}) {
        Edit("edtRoomType")->setText(n);
        Press("bbtnAdd");
    }
    EXPECT_EQ(db.Boxes(), QStringList{db.Msg("DB_MSG_0018")});
    EXPECT_EQ(Column("dbgRoomType", 1), QStringList({"Single", "Double"}));

    db.prompter->Clear();
    // Removing Single brings the count to one of two allowed. The refusal of "DOUBLE" then can
    // only come from the name, not from the limit.
    ClickRow("dbgRoomType", 0);
    DeleteConfirmed();  // Single
    db.prompter->Clear();
    Edit("edtRoomType")->setText("DOUBLE");
    Press("bbtnAdd");
    EXPECT_EQ(db.Boxes(), QStringList{db.Msg("DB_MSG_0017")});

    // A row deleted behind the frame's back is reported as gone.
    db.prompter->Clear();
    // The frame still shows Double after the table is emptied under it. Modify finds no row to
    // change; Delete still asks, naming the row as it was listed and not the "Suite" in the
    // editor, and then reports the row gone as well.
    ClickRow("dbgRoomType", 0);
    db.Run("delete from zqRoomType");
    Edit("edtRoomType")->setText("Suite");
    Press("bbtnModify");
    DeleteConfirmed();
    EXPECT_EQ(db.Boxes(), QStringList({db.Msg("DB_MSG_0019"), LangFormat(db.Msg("DB_MSG_3011"), {"Double"}),
                                       db.Msg("DB_MSG_0019")}));
}

// ---------------------------------------------------------------- rooms

TEST_P(RoomFrameTest, FloorEditorLimitsFollowMaxBlock)
{
    AddBlocks(1);
    struct Case {
        int maxBlock;
        const char* typed;
        bool refused;
        const char* afterLeaving;
    };
    // The highest floor is 256 / MAX_BLOCK - 1: 31 for 8, 15 for 16, 63 for 4. A higher value is
    // cut to that limit on leaving, so "32" becomes "31". A "0" is refused too, but leaving does
    // not change it.
    const Case cases[] = {
        {8, "1", false, "1"}, {8, "31", false, "31"}, {8, "32", true, "31"}, {8, "0", true, "0"},
        {16, "15", false, "15"}, {16, "16", true, "15"}, {4, "99", true, "63"},
    };
    for (const Case& c : cases) {
        Settings().MAX_BLOCK = c.maxBlock;
        Open(TfmRoom::pgRoom);
        // Cleared after Open, so that only boxes raised by the typing count. The check comes
        // before Leave because the refusal belongs to the text change itself.
        db.prompter->Clear();
        QLineEdit* floor = Edit("edtFloor");
        floor->setText(c.typed);
        EXPECT_EQ(db.Boxes(), c.refused ? QStringList{db.Msg("DB_MSG_0026", 256 / c.maxBlock - 1)} : QStringList())
            << c.maxBlock << " " << c.typed;
        Leave(floor);
        EXPECT_EQ(floor->text(), c.afterLeaving) << c.maxBlock << " " << c.typed;
    }
    // Only digits get in.
    QLineEdit* code = Edit("edtCode");
    code->clear();
    db.prompter->Clear();
    // Sent as key presses because setText bypasses the filtering of typed input. Of "1a;2-" only
    // the two digits remain.
    QTest::keyClicks(code, "1a;2-");
    EXPECT_EQ(code->text(), "12");
}

TEST_P(RoomFrameTest, AddingRoomsComputesCodeAndLockAndPreparesTheNext)
{
    // The second building is used so that its number shows in the results: the code starts with
    // 001 and the lock number is (1 * 32 + 3) * 256 + 12 = 8972.
    AddBlocks(2);
    db.Run("insert into zqRoomType(roomtype_no, roomtype_name) values(0, 'Single'), (5, 'Suite')");
    Open(TfmRoom::pgRoom);
    ChooseEntry("cbBlock", "1 | B1");
    Edit("edtFloor")->setText("3");
    Edit("edtCode")->setText("12");
    Leave(Edit("edtCode"));
    EXPECT_EQ(Shown("lbledtRoomCode"), "001003012000");
    EXPECT_EQ(Shown("lbledtLockno"), "8972");

    // The second entry is room type 5: the number is stored, not the position.
    ChooseEntry("cbRoomType", "5 | Suite");
    AddRoom("3", "12", "101", true);
    EXPECT_TRUE(db.Boxes().isEmpty()) << db.Boxes().join(" | ").toStdString();
    const QVariantMap r = Room("001003012000");
    // Stops here if the room is missing, since an empty map would satisfy the checks for 0 and ""
    // below.
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r.value("block_no").toInt(), 1);
    EXPECT_EQ(r.value("floor_no").toInt(), 3);
    EXPECT_EQ(r.value("room_name").toString(), "101");
    EXPECT_EQ(r.value("lock_no").toInt(), 8972);
    EXPECT_EQ(r.value("lock_type").toInt(), 0);
    // A ticked passage box is stored as 170, not as 1; an unticked one as 0, as the next room
    // shows.
    EXPECT_EQ(r.value("passage").toInt(), 170);
    EXPECT_EQ(r.value("roomtype_no").toInt(), 5);
    EXPECT_EQ(r.value("room_status").toInt(), 0);
    EXPECT_EQ(r.value("guest_count").toInt(), 0);
    EXPECT_EQ(r.value("lock_range").toString(), "");
    // After an add the number goes up by one, and so does a name that is a number: 101 becomes
    // 102.
    EXPECT_EQ(Edit("edtCode")->text(), "13");
    EXPECT_EQ(Edit("edtRoom")->text(), "102");
    // The code and lock shown are the next room's, not those of the room just added.
    EXPECT_EQ(Shown("lbledtRoomCode"), "001003013000");
    EXPECT_EQ(Shown("lbledtLockno"), "8973");

    // The list shows the building's rooms with their texts.
    EXPECT_EQ(Column("dbgRoom", 0), QStringList{"B1"});
    EXPECT_EQ(Column("dbgRoom", 4), QStringList{"Suite"});
    EXPECT_EQ(Column("dbgRoom", 5), QStringList{db.Msg("DB_MSG_0041")});
    EXPECT_EQ(Column("dbgRoom", 6), QStringList{db.Msg("ROOM_GENERAL")});

    // "A-1" is not a plain number, so no next name can be counted and the editor is emptied.
    AddRoom("3", "13", "A-1");
    EXPECT_EQ(Edit("edtRoom")->text(), "");
    EXPECT_EQ(Room("001003013000").value("passage").toInt(), 0);

    // A row click brings the row back into the editors, the room type by number.
    ChooseEntry("cbRoomType", "0 | Single");
    ClickRow("dbgRoom", 0);
    EXPECT_EQ(Get<QComboBox>("cbRoomType")->currentText(), "5 | Suite");
    // A row click shows the number as the three digits held in the room code, while after an add
    // it is counted without zeros.
    EXPECT_EQ(Edit("edtCode")->text(), "012");
    EXPECT_EQ(Edit("edtRoom")->text(), "101");
    EXPECT_TRUE(Get<QCheckBox>("cbPassage")->isChecked());
    EXPECT_EQ(Shown("lbledtLockno"), "8972");
}

// A floor's rooms from a first to a last number in one step: all of them, or none
// when any is taken (each taken one named), and the refusals of a run.
TEST_P(RoomFrameTest, ARunOfRoomsIsAddedAllOrNothing)
{
    AddBlocks(2);
    Open(TfmRoom::pgRoom);
    ChooseEntry("cbBlock", "1 | B1");
    // The last number must be in its editor before AddRoom, which ends by pressing Add. An empty
    // one means a single room.
    const auto addRun = [this](const QString& first, const QString& last, const QString& name) {
        Edit("edtCodeTo")->setText(last);
        AddRoom("2", first, name);
    };
    const auto rooms = [this] { return int(db.Rows("select room_code from zqRoom").size()); };
    db.prompter->Answer(mbYes);
    addRun("1", "5", "201");
    EXPECT_EQ(db.Boxes(),
              (QStringList{LangFormat(db.Msg("DB_MSG_3110"), {"5", "201", "205", "2"}), db.Msg("DB_MSG_3112", 5)}));
    EXPECT_EQ(rooms(), 5);
    for (int no = 1; no <= 5; ++no) {
        // The trailing zeros are appended after arg() because "%1000" in the pattern would be read
        // as the place marker %10 followed by "00".
        const QVariantMap r = Room(QString("00100200%1").arg(no) + "000");
        EXPECT_EQ(r.value("room_name").toString(), QString::number(200 + no));
        EXPECT_EQ(r.value("lock_no").toInt(), (32 + 2) * 256 + no) << no;
    }
    // The editors move past the whole run: from 1 to 5 the next number is 6 and the next name 206,
    // and the last number is emptied so that the next Add is for one room again.
    EXPECT_EQ(Edit("edtCode")->text(), "6");  // ready for the rooms after the run
    EXPECT_EQ(Edit("edtCodeTo")->text(), "");
    EXPECT_EQ(Edit("edtRoom")->text(), "206");
    EXPECT_EQ(Shown("lbledtRoomCode"), "001002006000");
    // Each room of the run gets its own log row; the run is not logged as one entry.
    EXPECT_EQ(db.Rows("select log_description from zqLog").size(), 5u);

    // Rooms 204 and 205 exist, and a room elsewhere is named 207: nothing is added.
    InsertRoom(1, 3, 9, "207");
    db.prompter->Clear();
    db.prompter->Answer(mbYes);
    // Numbers 4 to 8 would be named 204 to 208. 4 and 5 are taken by number, and 207 by name on
    // another floor. The check follows the Yes, hence two boxes, and the count stays at the five
    // rooms of the run plus the one inserted.
    addRun("4", "8", "204");
    ASSERT_EQ(db.Boxes().size(), 2);
    EXPECT_EQ(db.Boxes().at(1), LangFormat(db.Msg("DB_MSG_3111"), {"204, 205, 207"}));
    EXPECT_EQ(rooms(), 6);

    // No to the question, a last number below the first, a name that is no number.
    struct TCase {
        const char *first, *last, *name, *key;
    };
    // Number 6 and name 206 are free, so each case has just one reason to fail. The No matters
    // only to the first; the other two are refused before the question, which is why one box is
    // expected each time.
    const TCase refused[] = {
        {"6", "9", "206", "DB_MSG_3110"}, {"9", "6", "209", "DB_MSG_3114"}, {"6", "9", "Suite A", "DB_MSG_3113"}};
    for (const TCase& c : refused) {
        SCOPED_TRACE(c.key);
        db.prompter->Clear();
        db.prompter->Answer(mbNo);
        addRun(c.first, c.last, c.name);
        const QString text = db.Msg(c.key);
        ASSERT_EQ(db.Boxes().size(), 1);
        // The box has its values filled in and the language text still has its markers, so only
        // the part before the first '%' is compared. Without a marker indexOf gives -1 and
        // left(-1) is the whole text.
        EXPECT_TRUE(db.Boxes().first().startsWith(text.left(text.indexOf('%')))) << db.Boxes().first().toStdString();
        EXPECT_EQ(rooms(), 6);
    }
}

TEST_P(RoomFrameTest, RoomNumberLimitAndDuplicateRefusals)
{
    AddBlocks(1);
    Open(TfmRoom::pgRoom);
    // 255 is the last number that fits, as the room takes the part of the lock number below 256.
    // The add succeeds, and counting up to the next number is what raises the refusal.
    AddRoom("1", "255", "Top");
    ASSERT_FALSE(Room("000001255000").isEmpty());
    // The editor now reads 256, which is refused at once.
    EXPECT_EQ(Edit("edtCode")->text(), "256");
    EXPECT_EQ(db.Boxes(), QStringList{db.Msg("DB_MSG_0027", 255)});

    db.prompter->Clear();
    Edit("edtRoom")->setText("Other");
    Press("bbtnAdd");  // clamped to 255, which exists
    EXPECT_EQ(Edit("edtCode")->text(), "255");
    EXPECT_EQ(db.Boxes(), QStringList{db.Msg("DB_MSG_0024")});

    struct Case {
        const char *floor, *number, *name, *key;
    };
    // Number 7 is free on floor 1, so a refusal there comes from the name or from the empty field
    // and not from a taken room code.
    const Case refusals[] = {
        {"1", "7", "TOP", "DB_MSG_0023"},  // names are unique without regard to case
        {"", "7", "Seven", "DB_MSG_0029"},  // an emptied floor editor stays empty
        {"1", "7", "   ", "DB_MSG_0029"},
        {"0", "7", "Seven", "DB_MSG_0026"},  // floor 0 would not be a floor
    };
    for (const Case& c : refusals) {
        Edit("edtFloor")->setText(c.floor);
        Edit("edtCode")->setText(c.number);
        Edit("edtRoom")->setText(c.name);
        // Cleared after the editors are filled, because typing floor 0 already raises a box. The
        // test then looks at the last box, as the press may show more than one.
        db.prompter->Clear();
        Press("bbtnAdd");
        ASSERT_FALSE(db.Boxes().isEmpty()) << c.name;
        // Comparing with a QString compares the text; two char pointers would compare addresses.
        // Only DB_MSG_0026 takes a value, the highest floor 31.
        EXPECT_EQ(db.Boxes().last(), c.key == QString("DB_MSG_0026") ? db.Msg(c.key, 31) : db.Msg(c.key)) << c.name;
    }
    EXPECT_EQ(db.Rows("select * from zqRoom").size(), 1);
}

TEST_P(RoomFrameTest, NoBuildingRefusesTheRoom)
{
    // The schema has no buildings, so the combo is empty and Add must stop before writing a room.
    Open(TfmRoom::pgRoom);
    AddRoom("1", "1", "101");
    EXPECT_EQ(db.Boxes(), QStringList{db.Msg("DB_MSG_0022")});
    EXPECT_TRUE(db.Rows("select * from zqRoom").isEmpty());
}

TEST_P(RoomFrameTest, ModifyKeepsTheKeyAndDeleteRemovesTheRow)
{
    AddBlocks(1);
    db.Run("insert into zqRoomType(roomtype_no, roomtype_name) values(0, 'Single'), (3, 'Twin')");
    Open(TfmRoom::pgRoom);
    AddRoom("2", "1", "201");
    AddRoom("2", "2", "202");
    ClickRow("dbgRoom", 0);
    db.prompter->Clear();
    Edit("edtRoom")->setText("202");  // another room's name
    Press("bbtnModify");
    EXPECT_EQ(db.Boxes(), QStringList{db.Msg("DB_MSG_0023")});

    db.prompter->Clear();
    Edit("edtRoom")->setText("201");  // its own name is fine
    Press("bbtnModify");
    Edit("edtRoom")->setText(QString::fromUtf8("Ünter 'See'; --"));
    // Number 9 would give code 000002009000 and lock 521. The row must keep 000002001000 and lock
    // 513, because Modify changes the name, type and passage but not the key.
    Edit("edtCode")->setText("9");  // never changes by Modify
    ChooseEntry("cbRoomType", "3 | Twin");
    Get<QCheckBox>("cbPassage")->setChecked(true);
    Press("bbtnModify");
    EXPECT_TRUE(db.Boxes().isEmpty()) << db.Boxes().join(" | ").toStdString();
    const QVariantMap r = Room("000002001000");
    EXPECT_EQ(r.value("room_name").toString(), QString::fromUtf8("Ünter 'See'; --"));
    EXPECT_EQ(r.value("roomtype_no").toInt(), 3);
    EXPECT_EQ(r.value("passage").toInt(), 170);
    EXPECT_EQ(r.value("lock_no").toInt(), 513);
    EXPECT_TRUE(Room("000002009000").isEmpty());

    ClickRow("dbgRoom", 1);
    DeleteConfirmed();
    EXPECT_TRUE(Room("000002002000").isEmpty());
    EXPECT_EQ(Column("dbgRoom", 2), QStringList{QString::fromUtf8("Ünter 'See'; --")});
    // No row is left current, so a second Delete has nothing to take.
    EXPECT_EQ(Get<QTableView>("dbgRoom")->currentIndex().row(), -1);
    EXPECT_EQ(Edit("edtRoom")->text(), "");

    // With no row and no current index both buttons refuse at once; Delete does not even ask its
    // question.
    db.Run("delete from zqRoom");
    db.prompter->Clear();
    Press("bbtnModify");
    Press("bbtnDelete");
    EXPECT_EQ(db.Boxes(), QStringList({db.Msg("DB_MSG_0025"), db.Msg("DB_MSG_0025")}));
}

// A room where guests stay is not deleted (its guest rows would be left without a
// room, and a room added again under the name would show free with their cards
// active); once they have checked out it can be. The same for an apartment room.
TEST_P(RoomFrameTest, AnOccupiedRoomIsNotDeleted)
{
    AddBlocks(1);
    InsertRoom(0, 2, 1, "201");
    InsertRoom(0, 2, 5, "205", 1);
    InsertRoom(0, 2, 5, "205-1", 1, 1);
    // guest_checkout 1 is the state that holds a room back here; setting it to 0 further down
    // makes the same rooms deletable. sub tells apart the cards of guests who share a room.
    const auto guest = [this](const char* code, int sub) {
        db.Run("insert into zqCard(card_type, card_no, subcard_no, room_code, emp_name, guest_checkout, card_status)"
               " values(27, 40002, ?, ?, 'Ann', 1, 0)",
               {sub, QString(code)});
    };
    guest("000002001000", 0);
    guest("000002001000", 1);
    guest("000002005001", 0);
    db.Run("update zqRoom set room_status = 3, guest_count = 2 where room_code = '000002001000'");

    Open(TfmRoom::pgRoom);
    ClickRow("dbgRoom", 0);
    ASSERT_EQ(Shown("lbledtRoomCode"), "000002001000");
    db.prompter->Clear();
    DeleteConfirmed();
    EXPECT_FALSE(Room("000002001000").isEmpty());
    // The question comes first and the refusal after the Yes, naming the room and its two guests.
    ASSERT_EQ(db.Boxes().size(), 2);
    EXPECT_EQ(db.Boxes().last(), LangFormat(db.Msg("DB_MSG_3101"), {"201", "2"}));

    Open(TfmRoom::pgApartment);
    int innerRooms = 0;
    int guests = 0;
    // Called directly and not through the page, so that the result value and the guest count can
    // be checked along with the row.
    EXPECT_EQ(DeleteApartmentRoom("000002005001", &innerRooms, &guests), TRoomEdit::Occupied);
    EXPECT_EQ(guests, 1);
    EXPECT_FALSE(Room("000002005001").isEmpty());

    // Only the cards change; room 201 keeps status 3 and guest count 2. That it can now be deleted
    // shows the refusal rests on the guest rows and not on the room's own counters.
    db.Run("update zqCard set guest_checkout = 0");
    Open(TfmRoom::pgRoom);
    ClickRow("dbgRoom", 0);
    DeleteConfirmed();
    EXPECT_TRUE(Room("000002001000").isEmpty());
    EXPECT_EQ(DeleteApartmentRoom("000002005001"), TRoomEdit::Ok);
}

TEST_P(RoomFrameTest, DefaultLiftsWriteTwentyRowsForTheShownLock)
{
    AddBlocks(1);
    Open(TfmRoom::pgRoom);
    Press("bbtnSetLift");  // no room shown
    EXPECT_EQ(db.Boxes(), QStringList{db.Msg("DB_MSG_0028")});
    EXPECT_EQ(db.prompter->boxes.first().kind, TMsgKind::Error);

    AddRoom("1", "1", "101");
    ClickRow("dbgRoom", 0);
    QStringList seen;
    bool accept = false;
    const QString mask1 = QString(31, '0') + "1";
    // Stands in for the floor dialog: the frame passes the masks in, the hook edits them in place,
    // and false means cancelled. The copy in seen is taken before the edits, so it holds what the
    // frame supplied.
    frame->SelectFloors = [&](QStringList* masks) {
        seen = *masks;
        (*masks)[1] = mask1;
        (*masks)[2] = QString(32, '1');
        return accept;
    };
    db.prompter->Clear();
    Press("bbtnSetLift");  // cancelled: nothing written
    // Lifts 1 to 20 sit at their own index, which makes 21 entries with index 0 not belonging to a
    // lift. The hook has changed the masks even though it cancels, so an empty table proves the
    // edits were dropped.
    EXPECT_EQ(seen.size(), 21);
    EXPECT_TRUE(db.Rows("select * from zqLift_ctrldoors").isEmpty());

    accept = true;
    Press("bbtnSetLift");
    // Inserting again would leave 40 rows; the count of 20 below shows that the first rows are
    // reused. Lock 257 is floor 1, room 1: 1 * 256 + 1.
    Press("bbtnSetLift");  // the second time updates the same rows
    EXPECT_EQ(db.Boxes(), QStringList({db.Msg("DB_MSG_2003"), db.Msg("DB_MSG_2003")}));
    EXPECT_EQ(seen.value(1), mask1);  // the stored masks were handed to the dialog
    const auto rows = db.Rows("select lift_no, ctrl_code from zqLift_ctrldoors where lock_no = 257 order by lift_no");
    ASSERT_EQ(rows.size(), 20);
    EXPECT_EQ(rows.at(0).value("ctrl_code").toString(), mask1);
    EXPECT_EQ(rows.at(1).value("ctrl_code").toString(), QString(32, '1'));
    EXPECT_EQ(rows.at(19).value("lift_no").toInt(), 20);
    // A lift whose mask was not touched still gets its row, with an empty mask.
    EXPECT_EQ(rows.at(19).value("ctrl_code").toString(), "");
}

// ---------------------------------------------------------------- common doors and apartments

TEST_P(RoomFrameTest, CommonDoorStoresTheLockRangeOfItsRooms)
{
    AddBlocks(1);
    // Rooms 101 to 120 of floor 1 have locks 257 to 276, an unbroken range for the door to cover.
    for (int i = 1; i <= 20; ++i)
        InsertRoom(0, 1, i, QString::number(100 + i));
    InsertRoom(0, 2, 1, "Lobby");
    InsertRoom(0, 2, 5, "Suite");
    InsertRoom(0, 2, 5, "Suite-1", 1, 1);
    // Lock 517 belongs to both Suite and its inner room, so the update marks both as apartment
    // locks. Suite can then not become a common door.
    db.Run("update zqRoom set lock_type = 1 where lock_no = ?", {(2) * 256 + 5});
    Open(TfmRoom::pgCommonDoor);
    Pick("cbCommonDoor", "Lobby | 513");
    Pick("cbStartRoom", "120 | 276");
    Pick("cbEndRoom", "101 | 257");
    Press("bbtnAdd");  // first after last: silently not saved
    EXPECT_TRUE(db.Boxes().isEmpty());
    EXPECT_EQ(Room("000002001000").value("lock_type").toInt(), 0);

    Pick("cbStartRoom", "101 | 257");
    Pick("cbEndRoom", "120 | 276");
    Press("bbtnAdd");
    EXPECT_TRUE(db.Boxes().isEmpty()) << db.Boxes().join(" | ").toStdString();
    QVariantMap door = Room("000002001000");
    EXPECT_EQ(door.value("lock_type").toInt(), 2);
    // The range is stored as text, the two names followed by both lock numbers padded to five
    // digits. On reopening the page, the pickers are filled from this row again.
    EXPECT_EQ(door.value("lock_range").toString(), "101--120  (00257--00276)");
    EXPECT_EQ(Column("dbgCommonDoor", 1), QStringList{"101--120  (00257--00276)"});

    // Reopened on the door, the row fills the three pickers.
    Open(TfmRoom::pgCommonDoor);
    EXPECT_EQ(Get<TTreeCombo>("cbCommonDoor")->Text(), "Lobby | 513");
    EXPECT_EQ(Get<TTreeCombo>("cbStartRoom")->Text(), "101 | 257");
    EXPECT_EQ(Get<TTreeCombo>("cbEndRoom")->Text(), "120 | 276");

    struct Case {
        const char* door;
        const char* key;
    };
    // Suite is already an apartment door, and B0 is a building and not a room, so each is refused
    // for its own reason while the range stays valid.
    const Case refusals[] = {{"Suite | 517", "DB_MSG_0030"}, {"B0", "DB_MSG_0025"}};
    for (const Case& c : refusals) {
        db.prompter->Clear();
        Pick("cbCommonDoor", c.door);
        Press("bbtnAdd");
        EXPECT_EQ(db.Boxes(), QStringList{db.Msg(c.key)}) << c.door;
    }

    Pick("cbCommonDoor", "Lobby | 513");
    db.prompter->Clear();
    Press("bbtnDelete");  // No, the default answer: the door stays
    EXPECT_EQ(db.Boxes(), QStringList{LangFormat(db.Msg("DB_MSG_3013"), {"Lobby"})});
    EXPECT_EQ(Room("000002001000").value("lock_type").toInt(), 2);
    // Deleting a common door keeps the room: its type goes back to 0 and its range is emptied.
    DeleteConfirmed();
    door = Room("000002001000");
    EXPECT_EQ(door.value("lock_type").toInt(), 0);
    EXPECT_EQ(door.value("lock_range").toString(), "");
    EXPECT_TRUE(Column("dbgCommonDoor", 0).isEmpty());
}

TEST_P(RoomFrameTest, ApartmentInnerRoomsShareTheOuterLock)
{
    AddBlocks(1);
    InsertRoom(0, 2, 5, "205");
    InsertRoom(0, 2, 6, "Hall");
    // Hall becomes a common door, which is refused as an outer door below. Room 205 gets type 4,
    // so that the inner room's type can be seen to come from it and not from a default.
    db.Run("update zqRoom set lock_type = 2, lock_range = 'x' where room_name = 'Hall'");
    db.Run("update zqRoom set roomtype_no = 4 where room_name = '205'");
    Open(TfmRoom::pgApartment);
    EXPECT_EQ(Get<QComboBox>("cbApartNo")->count(), 5);
    Pick("cbApart", "205 | 517");
    ChooseEntry("cbApartNo", "3");
    Edit("edtApartName")->setText("205-3");
    Press("bbtnAdd");
    EXPECT_TRUE(db.Boxes().isEmpty()) << db.Boxes().join(" | ").toStdString();
    // Inner number 3 is the last group of the code, and the lock stays 2 * 256 + 5 = 517. Adding
    // the first inner room also turns the outer door from type 0 into type 1.
    const QVariantMap inner = Room("000002005003");
    ASSERT_FALSE(inner.isEmpty());
    EXPECT_EQ(inner.value("lock_no").toInt(), 517);
    EXPECT_EQ(inner.value("lock_type").toInt(), 1);
    EXPECT_EQ(inner.value("roomtype_no").toInt(), 4);
    EXPECT_EQ(inner.value("passage").toInt(), 0);
    EXPECT_EQ(Room("000002005000").value("lock_type").toInt(), 1);
    EXPECT_EQ(Column("dbgApartmentDoor", 2), QStringList({"000", "003"}));

    struct Case {
        const char *apart, *no, *name, *key;
    };
    // In order: inner number 3 is taken, the name differs from Hall only in case, Hall is a common
    // door, and B0 is a building.
    const Case refusals[] = {
        {"205 | 517", "3", "Other", "DB_MSG_0024"},
        {"205 | 517", "1", "HALL", "DB_MSG_0023"},
        {"Hall | 518", "1", "Hall-1", "DB_MSG_0033"},
        {"B0", "1", "X", "DB_MSG_0025"},
    };
    for (const Case& c : refusals) {
        db.prompter->Clear();
        Pick("cbApart", c.apart);
        ChooseEntry("cbApartNo", c.no);
        Edit("edtApartName")->setText(c.name);
        Press("bbtnAdd");
        EXPECT_EQ(db.Boxes(), QStringList{db.Msg(c.key)}) << c.name;
    }
    Pick("cbApart", "205 | 517");
    ChooseEntry("cbApartNo", "1");
    Edit("edtApartName")->setText("205-1");
    Press("bbtnAdd");
    EXPECT_EQ(db.Rows("select * from zqRoom where lock_no = 517").size(), 3);

    // The outer door with inner rooms stays, and says why; the inner rooms go; then
    // the outer door becomes a general room again and stays in the hotel.
    db.prompter->Clear();
    ClickRow("dbgApartmentDoor", 0);
    EXPECT_EQ(Edit("edtRoomCode4")->text(), "000002005000");
    DeleteConfirmed();
    EXPECT_EQ(db.Rows("select * from zqRoom where lock_no = 517").size(), 3);
    EXPECT_EQ(db.Boxes(), QStringList({LangFormat(db.Msg("DB_MSG_3014"), {"205"}), db.Msg("DB_MSG_3004", 2)}));
    // Row 1 both times: each delete moves the next inner room up, while the outer door stays in
    // row 0.
    for (int i = 0; i < 2; ++i) {
        ClickRow("dbgApartmentDoor", 1);
        EXPECT_NE(Edit("edtRoomCode4")->text(), "000002005000");
        DeleteConfirmed();
    }
    EXPECT_EQ(Column("dbgApartmentDoor", 0), QStringList{"205"});
    EXPECT_EQ(Get<TTreeCombo>("cbApart")->Text(), "");
    ClickRow("dbgApartmentDoor", 0);
    db.prompter->Clear();
    DeleteConfirmed();
    const auto left = db.Rows("select * from zqRoom where lock_no = 517");
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().value("lock_type").toInt(), 0);
    EXPECT_TRUE(Column("dbgApartmentDoor", 0).isEmpty());
    EXPECT_EQ(db.Boxes(), QStringList{LangFormat(db.Msg("DB_MSG_3014"), {"205"})});
    db.prompter->Clear();

    Press("bbtnDelete");  // nothing chosen any more
    EXPECT_EQ(db.Boxes(), QStringList{db.Msg("DB_MSG_0025")});
}

// ---------------------------------------------------------------- deletes, double clicks, typing

TEST_P(RoomFrameTest, DeletingABuildingWithRoomsAsksThenRefusesNamingWhatIsLeft)
{
    AddBlocks(2);
    InsertRoom(1, 1, 1, "101");
    InsertRoom(1, 1, 2, "102");
    Open(TfmRoom::pgBlock);
    ClickRow("dbgBlock", 1);
    Press("bbtnDelete");  // No, the default answer
    ASSERT_EQ(db.prompter->boxes.size(), 1);
    // A reference into the prompter's list, so everything read through it has to come before the
    // Clear below.
    const TMessageRequest& question = db.prompter->boxes.first();
    EXPECT_EQ(question.kind, TMsgKind::Question);
    EXPECT_EQ(question.buttons, mbYes | mbNo);
    EXPECT_EQ(question.defaultButton, mbNo);
    EXPECT_EQ(question.text, LangFormat(db.Msg("DB_MSG_3010"), {"B1"}));
    db.prompter->Clear();
    DeleteConfirmed();
    EXPECT_EQ(db.Boxes(), QStringList({LangFormat(db.Msg("DB_MSG_3010"), {"B1"}),
                                       LangFormat(db.Msg("DB_MSG_3001"), {"2", "0"})}));
    EXPECT_EQ(Column("dbgBlock", 1), QStringList({"B0", "B1"}));

    // An empty building goes, and leaves no row chosen for a second click.
    ClickRow("dbgBlock", 0);
    DeleteConfirmed();
    EXPECT_EQ(Column("dbgBlock", 1), QStringList{"B1"});
    EXPECT_EQ(Get<QTableView>("dbgBlock")->currentIndex().row(), -1);
    db.prompter->Clear();
    // With no current row the refusal comes at once and the waiting Yes is not asked for, so B1
    // stays.
    DeleteConfirmed();
    EXPECT_EQ(db.Boxes(), QStringList{db.Msg("DB_MSG_0022")});
    EXPECT_EQ(Column("dbgBlock", 1), QStringList{"B1"});

    // A building needs a name.
    db.prompter->Clear();
    Edit("edtBlockName")->setText("  ");
    Press("bbtnAdd");
    EXPECT_EQ(db.Boxes(), QStringList{db.Msg("DB_MSG_3020")});
    EXPECT_EQ(Column("dbgBlock", 1), QStringList{"B1"});
}

// Runs a step whenever a box is shown: what the operator does while it is open.
class TActingPrompter : public TPrompter {
public:
    // Called from within Message, so it runs while the operation that raised the box is still
    // waiting for its answer.
    std::function<void()> During;
    int Message(const TMessageRequest& r) override
    {
        // Recorded before During runs, so a box raised by a nested operation would appear in the
        // list as well.
        texts << r.text;
        if (During)
            During();
        return r.defaultButton;
    }
    QString FileName(const TFileRequest&) override { return QString(); }
    QStringList texts;
};

TEST_P(RoomFrameTest, ClicksWhileAnOperationRunsAreDropped)
{
    AddBlocks(1);
    Open(TfmRoom::pgRoom);
    AddRoom("1", "1", "101");
    QPushButton* add = Get<QPushButton>("bbtnAdd");
    TActingPrompter acting;
    // acting lives on this test's stack, so the database's prompter must be put back before the
    // test returns. Keep ASSERT_ checks out of the lines between, as they return early.
    SetPrompter(&acting);
    bool enabledDuringBox = true;
    acting.During = [&] {
        enabledDuringBox = add->isEnabled() || Get<QPushButton>("bbtnDelete")->isEnabled();
        add->click();  // pressed again while the box is up
        // A click that is still queued when the box goes.
        const QPoint centre = add->rect().center();
        // Posted, not sent, so the pair waits in the queue until events are next processed. If it
        // reached the enabled button, Add would run again. The queue takes ownership of the
        // events.
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(add, new QMouseEvent(t, centre, add->mapToGlobal(centre), Qt::LeftButton,
                                                             t == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                           : Qt::NoButton,
                                                             Qt::NoModifier));
    };
    Edit("edtFloor")->setText("1");
    Edit("edtCode")->setText("1");
    Edit("edtRoom")->setText("Other");
    Press("bbtnAdd");  // room 1 of floor 1 exists: a box
    // Removed before the queue is emptied, so that an operation started by a leftover click would
    // only add its text to the list and not post further clicks.
    acting.During = nullptr;
    QCoreApplication::processEvents();
    SetPrompter(db.prompter.get());
    EXPECT_FALSE(enabledDuringBox);
    EXPECT_EQ(acting.texts, QStringList{db.Msg("DB_MSG_0024")});  // the operation ran once
    EXPECT_EQ(db.Rows("select * from zqRoom").size(), 1);
    EXPECT_TRUE(add->isEnabled());
}

TEST_P(RoomFrameTest, AnEmptiedNumberEditorStaysEmptyUntilLeft)
{
    AddBlocks(1);
    Open(TfmRoom::pgRoom);
    for (const char* name : {"edtFloor", "edtCode"}) {
        QLineEdit* e = Edit(name);
        e->setFocus();
        e->setText("12");
        e->selectAll();
        // With everything selected an accepted key would replace the text, so "12" staying shows
        // that the letter was rejected and the selection left alone.
        QTest::keyClick(e, Qt::Key_A);  // not a digit: dropped, the selection stays
        EXPECT_EQ(e->text(), "12") << name;
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        EXPECT_EQ(e->text(), "") << name;
        QTest::keyClicks(e, "7");
        EXPECT_EQ(e->text(), "7") << name;
        e->clear();
    }
    EXPECT_TRUE(db.Boxes().isEmpty()) << db.Boxes().join(" | ").toStdString();
    // No box appears while the editors are empty; only on being left does the number editor fill
    // in 1.
    Leave(Edit("edtCode"));
    EXPECT_EQ(Edit("edtCode")->text(), "1");  // filled in once left
}

// ---------------------------------------------------------------- robustness

TEST_P(RoomFrameTest, EveryPageCopesWithAnEmptyDatabaseAndOrphanRows)
{
    // Pages 0 to 4 exist; 9 falls back to 0. The presses have no expected result: the point is
    // that each button returns on an empty database.
    for (int page : {0, 1, 2, 3, 4, 9}) {
        Open(page);
        EXPECT_EQ(frame->Page(), page > 4 ? 0 : page);
        for (const char* b : {"bbtnAdd", "bbtnModify", "bbtnDelete"})
            Press(b);
    }
    // Rooms of a building and a room type that are gone, and a broken lock range.
    InsertRoom(6, 1, 1, "Ghost");
    // Has no condition, so it must run before Door is inserted, or Door would get type 42 too.
    db.Run("update zqRoom set roomtype_no = 42");
    InsertRoom(6, 1, 2, "Door", 2);
    // The range has an opening bracket but no closing one and no second number. The page shows the
    // "12" it can read as plain text instead of a room caption.
    db.Run("update zqRoom set lock_range = '(12' where room_name = 'Door'");
    Open(TfmRoom::pgRoom);
    ClickRow("dbgRoom", 0);
    EXPECT_EQ(Edit("edtRoom")->text(), "Ghost");
    EXPECT_EQ(Column("dbgRoom", 0), QStringList({"", ""}));
    EXPECT_EQ(Get<QComboBox>("cbBlock")->currentIndex(), -1);
    EXPECT_EQ(Get<QComboBox>("cbRoomType")->currentIndex(), -1);
    Open(TfmRoom::pgCommonDoor);
    EXPECT_EQ(Get<TTreeCombo>("cbStartRoom")->Text(), "12");
    for (int page : {2, 3, 4}) {
        Open(page);
        for (const char* b : {"bbtnAdd", "bbtnModify", "bbtnDelete"})
            Press(b);
    }
}

// TEST_P cases only run once their suite is instantiated; without this line none of the tests
// above would be executed.
ZV_BOTH_BACKENDS(RoomFrameTest);

}  // namespace
