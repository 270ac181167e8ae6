// A whole hotel set up through the setup frames, then listed by the main window: two
// buildings of three floors with twenty rooms each, an apartment with two inner
// rooms and a common door (the room frame), two time and two room sections (the
// section frame), three departments with ten staff (the staff frame) and two lifts
// with their floors (the lift frame).
#include "app/ui/ufrmMain.h"
#include "app/ui/uListView.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"
#include "db/ui/uTreeCombo.h"
#include "setup/ui/ufmLift.h"
#include "setup/ui/ufmRoom.h"
#include "setup/ui/ufmSection.h"
#include "setup/ui/ufmStaff.h"
#include "tests/setup/room/uSetupDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <set>

namespace {

class HotelTest : public TSetupTest {
protected:
    void SetUp() override
    {
        TSetupTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Globals().SystemName = "Grand Hotel";
        Globals().CurrentPopedom = QString(60, '1');
    }

    template <class TFrame>
    TFrame& Open(int page)
    {
        frame.reset();
        auto* f = new TFrame(&host);
        frame.reset(f);
        f->InitFrame(page, 0);
        return *f;
    }
    template <class T> T* Get(const char* name)
    {
        T* w = frame->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void Type(const char* edit, const QString& text)
    {
        QLineEdit* e = Get<QLineEdit>(edit);
        e->setText(text);
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(e, &out);
    }
    void Press(const char* name) { Get<QPushButton>(name)->click(); }
    void Choose(const char* combo, const QString& text)
    {
        QComboBox* c = Get<QComboBox>(combo);
        ASSERT_GE(c->findText(text), 0) << text.toStdString();
        c->setCurrentIndex(c->findText(text));
    }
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
        Open<TfmRoom>(TfmRoom::pgBlock);
        for (const char* name : {"North", "South"}) {
            Type("edtBlockName", name);
            Press("bbtnAdd");
        }
        Open<TfmRoom>(TfmRoom::pgRoomType);
        for (const char* name : {"Single", "Double", "Suite"}) {
            Type("edtRoomType", name);
            Press("bbtnAdd");
        }
        // A gap in the numbers: Suite stays number 2 at position 1.
        QTableView* types = Get<QTableView>("dbgRoomType");
        types->setCurrentIndex(types->model()->index(1, 0));
        emit types->clicked(types->currentIndex());
        db.prompter->Answer(mbYes);
        Press("bbtnDelete");
        db.prompter->Clear();  // the question of the delete

        Open<TfmRoom>(TfmRoom::pgRoom);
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
        Open<TfmRoom>(TfmRoom::pgApartment);
        for (int inner = 1; inner <= 2; ++inner) {
            Pick("cbApart", "105 | 261");
            Choose("cbApartNo", QString::number(inner));
            Type("edtApartName", QString("105-%1").arg(inner));
            Press("bbtnAdd");
        }
        Open<TfmRoom>(TfmRoom::pgCommonDoor);
        Pick("cbCommonDoor", "320 | 788");
        Pick("cbStartRoom", "301 | 769");
        Pick("cbEndRoom", "319 | 787");
        Press("bbtnAdd");
        frame.reset();
    }

    void ClickRow(const char* grid, int row)
    {
        QTableView* g = Get<QTableView>(grid);
        ASSERT_LT(row, g->model()->rowCount()) << grid;
        g->setCurrentIndex(g->model()->index(row, 0));
        emit g->clicked(g->currentIndex());
    }
    void Period(const char* from, const char* to)
    {
        Choose("cbStartHour", QString(from).left(2));
        Choose("cbStartMin", QString(from).right(2));
        Choose("cbEndHour", QString(to).left(2));
        Choose("cbEndMin", QString(to).right(2));
        Press("bbtnAdd");
    }
    void Range(const QString& first, const QString& last)
    {
        Pick("cbStartRoom", first);
        Pick("cbEndRoom", last);
        Press("bbtnAdd");
    }

    // Time sections 1 (day) and 2 (night, over midnight in two periods), room
    // sections 1 (the first building) and 2 (the second building and the common
    // door on its own), through the section frame.
    void BuildSections()
    {
        Open<TfmSection>(TfmSection::pgTime);
        Get<QComboBox>("cbTimeSection")->setCurrentIndex(1);
        Period("0800", "2000");
        Get<QComboBox>("cbTimeSection")->setCurrentIndex(2);
        Period("2000", "2400");
        Period("0000", "0600");
        Open<TfmSection>(TfmSection::pgRoom);
        Get<QComboBox>("cbRoomSection")->setCurrentIndex(1);
        Range("101 | 257", "320 | 788");
        Get<QComboBox>("cbRoomSection")->setCurrentIndex(2);
        Range("1101 | 8449", "1320 | 8980");
        Range("320 | 788", "320 | 788");
        frame.reset();
    }

    // Three departments, then ten staff spread over them, through the staff frame.
    void BuildStaff()
    {
        Open<TfmStaff>(TfmStaff::pgDepartment);
        for (const char* name : {"Front Desk", "Housekeeping", "Engineering"}) {
            Type("edtDeptName", name);
            Press("bbtnAddBase");
        }
        Open<TfmStaff>(TfmStaff::pgEmployee);
        for (int e = 0; e < 10; ++e) {
            // A row click after each add fills the editors, so each is set anew.
            Get<QComboBox>("cbDept")->setCurrentIndex(e % 3);
            Get<QComboBox>("cbSex")->setCurrentIndex(e % 2);
            Type("edtEmpCode", QString("E%1").arg(e, 2, 10, QChar('0')));
            Type("edtEmpName", QString("Staff %1").arg(e));
            Press("bbtnAddEmployee");
        }
        frame.reset();
    }

    // Two lifts, then on the lift control page: the first serves every floor of
    // North in time section 1, the second floors 1 and 2 of South in section 2.
    void BuildLifts()
    {
        Open<TfmLift>(TfmLift::pgLift);
        for (const char* name : {"East", "West"}) {
            Type("edtLiftName", name);
            Press("bbtnAddLift");
        }
        Open<TfmLift>(TfmLift::pgLiftControl);
        ClickRow("dbgLiftControl", 0);
        Choose("cbBlock", "0 | North");
        QTreeWidgetItem* root = Get<QTreeWidget>("tvControlFloors")->topLevelItem(0);
        ASSERT_NE(root, nullptr);
        root->setCheckState(0, Qt::Checked);
        Pick("cbTimeSection", "1");
        Press("bbtnSave");

        ClickRow("dbgLiftControl", 1);
        Choose("cbBlock", "1 | South");
        root = Get<QTreeWidget>("tvControlFloors")->topLevelItem(0);
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->childCount(), 3);
        root->setCheckState(0, Qt::Unchecked);
        root->child(0)->setCheckState(0, Qt::Checked);
        root->child(1)->setCheckState(0, Qt::Checked);
        Pick("cbTimeSection", "2");
        Press("bbtnSave");
        frame.reset();
    }

    // The rows of a table as "column=value" texts, one line a row.
    QStringList Stored(const QString& sql, const QStringList& columns)
    {
        QStringList out;
        for (const QVariantMap& r : db.Rows(sql)) {
            QStringList cells;
            for (const QString& c : columns)
                cells << r.value(c).toString();
            out << cells.join('|');
        }
        return out;
    }

    QWidget host;
    std::unique_ptr<QWidget> frame;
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
    ASSERT_TRUE(db.Boxes().isEmpty()) << db.Boxes().join(" | ").toStdString();
    BuildSections();
    BuildStaff();
    BuildLifts();
    // The section frame says (once for the time, once for the room sections) that the
    // locks learn them from a setting card; then the lift control page's two saves.
    ASSERT_EQ(db.Boxes(), QStringList({db.Msg("DB_MSG_3115"), db.Msg("DB_MSG_3115"), db.Msg("DB_MSG_2003"),
                                       db.Msg("DB_MSG_2003")}));

    // What the section, staff and lift frames stored.
    const QString time = db.Msg("DB_MSG_0051"), room = db.Msg("DB_MSG_0052");
    EXPECT_EQ(Stored("select * from zqTimeSection order by section_no", {"section_no", "section_name", "section_code"}),
              QStringList({"1|" + time + "1|08002000", "2|" + time + "2|2000240000000600"}));
    EXPECT_EQ(Stored("select * from zqRoomSection order by section_no", {"section_no", "section_name", "section_code"}),
              QStringList({"1|" + room + "1|0025700788", "2|" + room + "2|08449089800078800788"}));
    EXPECT_EQ(Stored("select * from zqBase order by base_no", {"base_no", "base_name", "base_type"}),
              QStringList({"0|Front Desk|0", "1|Housekeeping|0", "2|Engineering|0"}));
    QStringList staff;
    for (int e = 0; e < 10; ++e)
        staff << QString("%1|E%2|Staff %1|%3|%4").arg(e).arg(e, 2, 10, QChar('0')).arg(e % 2).arg(e % 3);
    EXPECT_EQ(Stored("select * from zqEmployee order by emp_no", {"emp_no", "emp_code", "emp_name", "emp_sex", "dept_no"}),
              staff);
    const QString none(32, '0');
    EXPECT_EQ(Stored("select * from zqLift order by lift_no",
                     {"lift_no", "lift_name", "begin_addr", "end_addr", "block_no", "control_floor", "time_section"}),
              QStringList({"1|East|208|211|0|111" + none.left(29) + "|1", "2|West|212|215|1|11" + none.left(30) + "|2"}));

    // What the frame stored.
    const auto rooms = db.Rows("select * from zqRoom order by room_code");
    ASSERT_EQ(rooms.size(), 122);
    std::set<int> locks;
    for (const QVariantMap& r : rooms)
        locks.insert(r.value("lock_no").toInt());
    EXPECT_EQ(locks.size(), 120u);  // the inner rooms share the outer door's lock
    EXPECT_EQ(db.Rows("select * from zqRoom where lock_type = 1").size(), 3);
    const auto door = db.Rows("select * from zqRoom where lock_type = 2");
    ASSERT_EQ(door.size(), 1);
    EXPECT_EQ(door.first().value("lock_range").toString(), "301--319  (00769--00787)");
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
        EXPECT_EQ(w.lvMain->Text(r, 1), r < 62 ? "Single" : "Suite") << name.toStdString();
    }

    // Filters: a status button and the room type by its number.
    w.findChild<QToolButton*>("tbtnOccupied")->click();
    EXPECT_EQ(ListColumn(w, 0), QStringList{"105"});
    w.findChild<QToolButton*>("tbtnDirty")->click();
    EXPECT_EQ(ListColumn(w, 0), QStringList{"1101"});
    w.cbRoomType->setCurrentIndex(w.cbRoomType->findText("Suite"));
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

ZV_BOTH_BACKENDS(HotelTest);

}  // namespace
