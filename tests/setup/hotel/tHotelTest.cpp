// A whole hotel set up through the room frame, then listed by the main window: two
// buildings of three floors with twenty rooms each, an apartment with two inner
// rooms and a common door, with sections, departments, staff and lifts beside them.
// With ZV_SHOTS_DIR set, every page of the room frame is also saved as a picture in
// English and in Chinese.
#include "app/ufrmMain.h"
#include "app/uListView.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/ui/uTreeCombo.h"
#include "setup/ufmRoom.h"
#include "tests/setup/room/uSetupDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <set>

namespace {

// Fixture that sets up a hotel through TfmRoom as a user would: Open shows one page of the frame,
// and Type, Choose, Pick and Press work its controls, found by object name. BuildHotel goes
// through the pages in the order in which they need each other's rows, and AddOtherSetup writes
// the remaining tables directly. The tests then compare the stored rows with the main window, or
// save pictures of the pages.
class HotelTest : public ::testing::TestWithParam<TBackend> {
protected:
    void SetUp() override
    {
        std::string why;
        // A backend that cannot be opened skips the test and gives the reason, so the suite also
        // runs where one of them is not available.
        if (!db.Open(GetParam(), &why))
            GTEST_SKIP() << why;
        Globals().SystemName = "Grand Hotel";
        Globals().CurrentPopedom = QString(60, '1');
    }

    TfmRoom& Open(int page)
    {
        // The old frame goes before the new one is made; assigning alone would build the second
        // while the first still lives in host. References and control pointers from an earlier
        // Open are invalid afterwards.
        frame.reset();
        frame = std::make_unique<TfmRoom>(&host);
        frame->InitFrame(page, 0);
        return *frame;
    }
    template <class T> T* Get(const char* name)
    {
        T* w = frame->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // setText alone does not tell the frame that the user is done with the editor. The focus event
    // sent afterwards does, so whatever the frame does on leaving a field runs before the next
    // step.
    void Type(const char* edit, const QString& text)
    {
        QLineEdit* e = Get<QLineEdit>(edit);
        e->setText(text);
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(e, &out);
    }
    void Press(const char* name) { Get<QPushButton>(name)->click(); }
    // Takes the entry by its full text, such as "0 | North", so a wrong number or name in the list
    // fails here and not later in the stored rows.
    void Choose(const char* combo, const QString& text)
    {
        QComboBox* c = Get<QComboBox>(combo);
        ASSERT_GE(c->findText(text), 0) << text.toStdString();
        c->setCurrentIndex(c->findText(text));
    }
    // The same for the tree combos, whose room captions are made of the room name and the lock
    // number, as in "105 | 261".
    void Pick(const char* combo, const QString& caption)
    {
        TTreeCombo* c = Get<TTreeCombo>(combo);
        ASSERT_NE(c->FindCaption(caption), nullptr) << caption.toStdString();
        c->SetSelectedItem(c->FindCaption(caption));
    }

    // Buildings, room types, 120 rooms, the apartment and the common door, all
    // through the frame's controls.
    void BuildHotel()
    {
        // Buildings and room types come first, because the room page offers them in its lists.
        // Both are numbered from 0 in the order they are added.
        Open(TfmRoom::pgBlock);
        for (const char* name : {"North", "South"}) {
            Type("edtBlockName", name);
            Press("bbtnAdd");
        }
        Open(TfmRoom::pgRoomType);
        for (const char* name : {"Single", "Double", "Suite"}) {
            Type("edtRoomType", name);
            Press("bbtnAdd");
        }
        // A gap in the numbers: Suite stays number 2 at position 1.
        QTableView* types = Get<QTableView>("dbgRoomType");
        // Row 1 is "Double". Setting the current index does not send clicked, so the signal is
        // emitted to make the frame take over the row before the delete.
        types->setCurrentIndex(types->model()->index(1, 0));
        emit types->clicked(types->currentIndex());
        Press("bbtnDelete");

        Open(TfmRoom::pgRoom);
        // Two buildings with three floors of twenty rooms make 120. The first name on a floor is
        // block * 1000 + floor * 100 + 1, so floor 3 of South starts at 1301 and ends at 1320.
        for (int block = 0; block < 2; ++block) {
            Choose("cbBlock", block == 0 ? "0 | North" : "1 | South");
            Choose("cbRoomType", block == 0 ? "0 | Single" : "2 | Suite");
            for (int floor = 1; floor <= 3; ++floor) {
                Type("edtFloor", QString::number(floor));
                Type("edtCode", "1");
                Type("edtRoom", QString::number(block * 1000 + floor * 100 + 1));
                // The editors are left ready for the next room after each add.
                for (int room = 1; room <= 20; ++room)
                    Press("bbtnAdd");
            }
        }
        Open(TfmRoom::pgApartment);
        for (int inner = 1; inner <= 2; ++inner) {
            // In the first building the lock number is floor * 256 + room: 105 gives 256 + 5 =
            // 261, and 320 gives 768 + 20 = 788.
            Pick("cbApart", "105 | 261");
            Choose("cbApartNo", QString::number(inner));
            Type("edtApartName", QString("105-%1").arg(inner));
            Press("bbtnAdd");
        }
        Open(TfmRoom::pgCommonDoor);
        // Room 320 becomes the common door for 301 to 319; it is itself outside that range.
        Pick("cbCommonDoor", "320 | 788");
        Pick("cbStartRoom", "301 | 769");
        Pick("cbEndRoom", "319 | 787");
        Press("bbtnAdd");
        // The frame is closed before the main window reads the tables.
        frame.reset();
    }

    // Rows of the other setup tables, as their frames store them.
    void AddOtherSetup()
    {
        // A time section is stored as start and end in four digits each, 08:00 to 20:00 here. A
        // room section holds two lock numbers of five digits: 00257 to 00788 runs from room 101 to
        // room 320.
        db.Run("insert into zqTimeSection(section_no, section_name, section_code) values(1, 'Day', '08002000')");
        db.Run("insert into zqTimeSection(section_no, section_name, section_code) values(2, 'Night', '20002400')");
        db.Run("insert into zqRoomSection(section_no, section_name, section_code) values(1, 'North', '0025700788')");
        db.Run("insert into zqRoomSection(section_no, section_name, section_code) values(2, 'South', '0865709068')");
        for (int d = 0; d < 3; ++d)
            db.Run("insert into zqBase(base_no, base_name, base_type) values(?, ?, 0)", {d, QString("Dept %1").arg(d)});
        for (int e = 0; e < 10; ++e)
            db.Run("insert into zqEmployee(emp_no, emp_code, emp_name, emp_sex, dept_no) values(?, ?, ?, 0, ?)",
                   {e, QString::number(e), QString("Staff %1").arg(e), e % 3});
        for (int l = 1; l <= 2; ++l)
            db.Run("insert into zqLift(lift_no, lift_name) values(?, ?)", {l, QString("Lift %1").arg(l)});
    }

    TSetupDatabase db;
    QWidget host;
    // Declared after host so that it is destroyed first. The frame is a child of host, which would
    // otherwise delete it, and the pointer would then delete it again.
    std::unique_ptr<TfmRoom> frame;
};

QStringList ListColumn(const TfrmMain& w, int column)
{
    QStringList out;
    for (int r = 0; r < w.lvMain->Count(); ++r)
        out << w.lvMain->Text(r, column);
    return out;
}

TEST_P(HotelTest, TheMainWindowListsTheRoomsBuiltThroughTheFrame)
{
    BuildHotel();
    AddOtherSetup();
    ASSERT_TRUE(db.Boxes().isEmpty()) << db.Boxes().join(" | ").toStdString();

    // What the frame stored.
    const auto rooms = db.Rows("select * from zqRoom order by room_code");
    // 120 rooms and the two inner rooms of the apartment.
    ASSERT_EQ(rooms.size(), 122);
    std::set<int> locks;
    for (const QVariantMap& r : rooms)
        locks.insert(r.value("lock_no").toInt());
    EXPECT_EQ(locks.size(), 120u);  // the inner rooms share the outer door's lock
    // The outer door 105 and its two inner rooms.
    EXPECT_EQ(db.Rows("select * from zqRoom where lock_type = 1").size(), 3);
    const auto door = db.Rows("select * from zqRoom where lock_type = 2");
    ASSERT_EQ(door.size(), 1);
    EXPECT_EQ(door.first().value("lock_range").toString(), "301--319  (00769--00787)");
    // Every room of South is a Suite. Its number is still 2 after the delete of "Double", although
    // it now stands second in the list.
    EXPECT_EQ(db.Rows("select * from zqRoom where roomtype_no = 2").size(), 60);

    // Statuses set by the front desk flows.
    db.Run("update zqRoom set room_status = 3 where room_code = '000001005000'");  // the apartment
    db.Run("update zqRoom set room_status = 1 where room_name = '1101'");

    TfrmMain w;
    // As after the Base Setting wizard: the room types and the tree are read again.
    w.FillRoomTypes();
    w.RefreshRoomTree();
    QTreeWidgetItem* root = w.tvRoom->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->childCount(), 3);
    EXPECT_EQ(root->child(1)->childCount(), 3);
    w.tvRoom->setCurrentItem(root);
    // A current item set by code sends no click, and the click is what fills the list.
    emit w.tvRoom->itemClicked(root, 0);

    ASSERT_EQ(w.lvMain->Count(), 122);
    QStringList expected;
    for (const QVariantMap& r : rooms)
        expected << r.value("room_name").toString();
    EXPECT_EQ(ListColumn(w, 0), expected);

    for (int r = 0; r < w.lvMain->Count(); ++r) {
        const QString name = w.lvMain->Text(r, 0);
        const TListView::TItem& item = w.lvMain->Item(r);
        int state = 0, image = 0;
        QString apartment;
        // What each row must show; all rooms not named here keep state 0, image 0 and no apartment
        // number. The inner rooms are expected in state 3 although only the row of the outer door
        // was updated.
        if (name == "105") {
            state = 3, image = 1, apartment = "000";
        } else if (name.startsWith("105-")) {
            state = 3, image = 2, apartment = name == "105-1" ? "001" : "002";
        } else if (name == "320") {
            image = 3;
        } else if (name == "1101") {
            state = 1;
        }
        EXPECT_EQ(item.StateImage, state) << name.toStdString();
        EXPECT_EQ(item.Image, image) << name.toStdString();
        EXPECT_EQ(w.lvMain->Text(r, 5), apartment) << name.toStdString();
        EXPECT_EQ(w.lvMain->Text(r, 6), name == "320" ? "301--319  (00769--00787)" : "") << name.toStdString();
        // In the order of the codes the first building comes first: its 60 rooms and the two inner
        // rooms fill rows 0 to 61.
        EXPECT_EQ(w.lvMain->Text(r, 1), r < 62 ? "Single" : "Suite") << name.toStdString();
    }

    // Filters: a status button and the room type by its number.
    w.findChild<QToolButton*>("tbtnOccupied")->click();
    // Only the outer door is found, though the inner rooms show the same state in the full list.
    EXPECT_EQ(ListColumn(w, 0), QStringList{"105"});
    w.findChild<QToolButton*>("tbtnDirty")->click();
    EXPECT_EQ(ListColumn(w, 0), QStringList{"1101"});
    w.cbRoomType->setCurrentIndex(w.cbRoomType->findText("Suite"));
    // All 60 suites and not just 1101, so choosing a type replaces the status filter instead of
    // adding to it.
    EXPECT_EQ(w.lvMain->Count(), 60);
    EXPECT_EQ(ListColumn(w, 0).first(), "1101");

    // A floor of the second building.
    QTreeWidgetItem* floor = root->child(1)->child(1);
    w.tvRoom->setCurrentItem(floor);
    emit w.tvRoom->itemClicked(floor, 0);
    ASSERT_EQ(w.lvMain->Count(), 20);
    EXPECT_EQ(w.lvMain->Text(0, 0), "1201");
    EXPECT_EQ(w.lvMain->Text(19, 0), "1220");
}

// Pictures of every page with the hotel in it, in both languages.
TEST_P(HotelTest, PagesInBothLanguages)
{
    const QString dir = qEnvironmentVariable("ZV_SHOTS_DIR");
    // One backend is enough: the file names do not contain the backend, so a second run would
    // write over the same pictures.
    if (dir.isEmpty() || GetParam() != TBackend::Sqlite)
        GTEST_SKIP() << "ZV_SHOTS_DIR not set";
    BuildHotel();
    QDir().mkpath(dir);
    // The position is the page number given to InitFrame, so the names must follow the order of
    // the frame's pages.
    const char* pages[] = {"block", "roomtype", "room", "commondoor", "apartment"};
    for (const char* language : {"English.ini", "Chinese.ini"}) {
        db.home->UseLanguage(language);
        for (int page = 0; page < 5; ++page) {
            QWidget window;
            window.resize(490, 465);
            // Owned by window, which deletes it at the end of each pass; the next frame is built
            // anew in the current language.
            auto* f = new TfmRoom(&window);
            f->resize(window.size());
            f->InitFrame(page, 0);
            window.show();
            // Lets the layout and painting that are still waiting happen before the picture is
            // taken.
            QApplication::processEvents();
            // The first two letters name the language, for example fmRoom_block_En.png and
            // fmRoom_block_Ch.png.
            const QString file = QString("%1/fmRoom_%2_%3.png").arg(dir, pages[page], QString(language).left(2));
            EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, HotelTest, ::testing::Values(TBackend::Sqlite, TBackend::Postgres), BackendName);

}  // namespace
