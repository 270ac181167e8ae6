/*
 * Sets up the sample hotel by typing, choosing and pressing in the setup frames through the frame
 * driver, which finds each control by its object name. The order matters: rooms need their
 * buildings and room types, sections pick rooms by number, and lifts choose a building and a time
 * section. Combo entries are given as their full "number | name" text, so they depend on the order
 * in which the entries were added.
 */
#include "tools/shots/uShotHotel.h"

#include "operators/ui/ufmOperator.h"
#include "app/ui/ufrmMain.h"
#include "setup/ui/ufmLift.h"
#include "setup/ui/ufmRoom.h"
#include "setup/ui/ufmSection.h"
#include "setup/ui/ufmStaff.h"
#include "tools/shots/uFrameDriver.h"

namespace {

void BuildRooms(TFrameDriver& d)
{
    d.Open<TfmRoom>(TfmRoom::pgBlock);
    for (const char* name : {"North", "South"}) {
        d.Type("edtBlockName", name);
        d.Press("bbtnAdd");
    }
    d.Open<TfmRoom>(TfmRoom::pgRoomType);
    for (const char* name : {"Single", "Double", "Suite"}) {
        d.Type("edtRoomType", name);
        d.Press("bbtnAdd");
    }
    d.Open<TfmRoom>(TfmRoom::pgRoom);
    struct TFloor {
        const char* block;
        const char* roomType;
        int floor;
        int rooms;
    };
    // North was added first and is entry 0, South entry 1; the room types are numbered 0 to 2 in
    // the same way. Changing the order of the adds above would break these texts.
    for (const TFloor& f : {TFloor{"0 | North", "0 | Single", 1, 5}, TFloor{"0 | North", "1 | Double", 2, 5},
                            TFloor{"1 | South", "2 | Suite", 1, 4}}) {
        d.Choose("cbBlock", f.block);
        d.Choose("cbRoomType", f.roomType);
        d.Type("edtFloor", QString::number(f.floor));
        d.Type("edtCode", "1");
        // Only the first room's name is typed. The building's entry number decides the thousand:
        // South, floor 1 gives 1000 + 100 + 1 = 1101, while North, floor 2 gives 201.
        d.Type("edtRoom", QString::number((f.block[0] == '1' ? 1000 : 0) + f.floor * 100 + 1));
        // The editors are left ready for the next room after each add.
        for (int room = 0; room < f.rooms; ++room)
            d.Press("bbtnAdd");
    }
    d.Open<TfmRoom>(TfmRoom::pgApartment);
    for (int inner = 1; inner <= 2; ++inner) {
        // In the first building the number after the bar is floor * 256 + code, so room 105 is 1 *
        // 256 + 5 = 261 and room 205 is 2 * 256 + 5 = 517.
        d.Pick("cbApart", "105 | 261");
        d.Choose("cbApartNo", QString::number(inner));
        d.Type("edtApartName", QString("105-%1").arg(inner));
        d.Press("bbtnAdd");
    }
    d.Open<TfmRoom>(TfmRoom::pgCommonDoor);
    // The common door is room 205 itself, in front of the range 201 to 204.
    d.Pick("cbCommonDoor", "205 | 517");
    d.Pick("cbStartRoom", "201 | 513");
    d.Pick("cbEndRoom", "204 | 516");
    d.Press("bbtnAdd");
}

// Times are four digits without a colon: "0800" is split into hour "08" and minute "00", so a
// shorter text would be split wrongly.
void AddPeriod(TFrameDriver& d, const QString& from, const QString& to)
{
    d.Choose("cbStartHour", from.left(2));
    d.Choose("cbStartMin", from.right(2));
    d.Choose("cbEndHour", to.left(2));
    d.Choose("cbEndMin", to.right(2));
    d.Press("bbtnAdd");
}

// Time section 1 by day, 2 by night over midnight; room section 1 the first
// building.
void BuildSections(TFrameDriver& d)
{
    d.Open<TfmSection>(TfmSection::pgTime);
    d.ChooseIndex("cbTimeSection", 1);
    AddPeriod(d, "0800", "2000");
    d.ChooseIndex("cbTimeSection", 2);
    // The night is entered as two periods that meet at midnight, 2400 ending the first and 0000
    // starting the second.
    AddPeriod(d, "2000", "2400");
    AddPeriod(d, "0000", "0600");
    d.Open<TfmSection>(TfmSection::pgRoom);
    d.ChooseIndex("cbRoomSection", 1);
    d.Pick("cbStartRoom", "101 | 257");
    d.Pick("cbEndRoom", "205 | 517");
    d.Press("bbtnAdd");
}

void BuildStaff(TFrameDriver& d)
{
    d.Open<TfmStaff>(TfmStaff::pgDepartment);
    for (const char* name : {"Front Desk", "Housekeeping", "Engineering"}) {
        d.Type("edtDeptName", name);
        d.Press("bbtnAddBase");
    }
    d.Open<TfmStaff>(TfmStaff::pgEmployee);
    const char* names[] = {"Li Wei", "Wang Fang", "Anna Berg", "Tom Moore", "Zhang Min"};
    // The remainders spread the five employees over the lists: departments 0, 1, 2, 0, 1 and sexes
    // 0, 1, 0, 1, 0.
    for (int e = 0; e < 5; ++e) {
        // A row click after each add fills the editors, so each is set anew.
        d.ChooseIndex("cbDept", e % 3);
        d.ChooseIndex("cbSex", e % 2);
        // Padded to two digits with zeros, giving E01 to E05.
        d.Type("edtEmpCode", QString("E%1").arg(e + 1, 2, 10, QChar('0')));
        d.Type("edtEmpName", names[e]);
        d.Press("bbtnAddEmployee");
    }
}

// The first lift serves every floor of North in time section 1, the second South in
// time section 2.
void BuildLifts(TFrameDriver& d)
{
    d.Open<TfmLift>(TfmLift::pgLift);
    for (const char* name : {"East", "West"}) {
        d.Type("edtLiftName", name);
        d.Press("bbtnAddLift");
    }
    d.Open<TfmLift>(TfmLift::pgLiftControl);
    const struct {
        const char* block;
        const char* timeSection;
    } lifts[] = {{"0 | North", "1"}, {"1 | South", "2"}};
    for (int row = 0; row < 2; ++row) {
        // The row is clicked first, since the choices that follow are for the lift of that row,
        // and each lift is saved before the next is clicked.
        d.ClickRow("dbgLiftControl", row);
        d.Choose("cbBlock", lifts[row].block);
        d.Tick("tvControlFloors", 0, -1, true);
        d.Pick("cbTimeSection", lifts[row].timeSection);
        d.Press("bbtnSave");
    }
}

// The operator frame is opened with the main window's menu and action list, which is why this step
// needs the main window.
void BuildOperators(TFrameDriver& d, const TfrmMain& main)
{
    d.Open<TfmOperator>(0, main.mmMain, main.alMain);
    d.Type("edtOperCode", "N1");
    d.Type("edtOperName", "Night Desk");
    d.Press("bbtnAdd");
}

}  // namespace

void BuildShotHotel(TFrameDriver& driver, const TfrmMain& main)
{
    BuildRooms(driver);
    BuildSections(driver);
    BuildStaff(driver);
    BuildLifts(driver);
    BuildOperators(driver, main);
    driver.Close();
}
