/*
 * Takes one room through a whole stay on the guest tab and photographs each state on the way. The
 * steps build on each other: the room is emptied, a guest is checked in and the card issued, and
 * the later openings of the tab then find that guest. The two dialogs at the end come after the
 * frame is closed, and the check card dialog reads the virtual card the stay was written on.
 */
#include "tools/shots/uShotGuest.h"

#include "card/device/uCardDump.h"
#include "card/device/uVirtualReader.h"
#include "config/uProgramFolder.h"
#include "config/uSettings.h"
#include "issuing/uGuestStay.h"
#include "issuing/ui/uGuestCardPage.h"
#include "issuing/ui/ufmCard.h"
#include "issuing/ui/ufrmChkCard.h"
#include "issuing/ui/ufrmGuestCard.h"
#include "tools/shots/uFrameDriver.h"
#include "tools/shots/uShotCamera.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {
const char* const kRoom = "101";

// A blank card on the virtual reader of the program folder.
bool PutBlankCard()
{
    const QString file = HomePath(QStringLiteral("shot-guest.mfd"));
    QString error;
    Settings().ReaderType = 0;
    return TCardDump::Save(file, TCardDump::NewBlank(true), &error) && TVirtualReader().PutCard(file, &error);
}

// The values are given by position, so their order must follow the fields of TRoomData.
TRoomData RoomData(const TStayRoom& room)
{
    return TRoomData{room.BlockName, room.FloorNo, room.RoomName, room.RoomCode, room.LockNo, room.LockType, room.Status};
}

// The guest tab for the room, as a double-click on it opens it.
TGuestCardPage* OpenGuestTab(TFrameDriver& driver, const TStayRoom& room)
{
    auto* card = driver.Open<TfmCard>(TfmCard::pgGuest);
    if (!card) return nullptr;
    const TRoomData data = RoomData(room);
    card->GuestPage()->Enter(&data);
    return card->GuestPage();
}

// Whoever stays in the room from an earlier run leaves.
void EmptyRoom(const TStayRoom& room)
{
    // Both settings are changed for this one check-out only and put back, so the rest of the run
    // works with the values it started with.
    const bool all = Settings().CheckOutAll;
    const bool clear = Settings().ClearCard;
    Settings().CheckOutAll = true;
    Settings().ClearCard = false;
    CheckOutGuest(DeskCardReader(), room);
    Settings().CheckOutAll = all;
    Settings().ClearCard = clear;
}
}  // namespace

void TakeGuestShots(TShotCamera& camera, TFrameDriver& driver)
{
    TStayRoom room;
    // Without the room or a blank card there is nothing to show, and no guest picture is taken.
    if (ShowAnswer(ReadStayRoomByName(QLatin1String(kRoom), &room)) != TFind::Found || !PutBlankCard()) return;
    EmptyRoom(room);

    TGuestCardPage* g = OpenGuestTab(driver, room);
    if (!g) return;
    camera.Take(driver.Host(), "fmCard_7_room");
    g->bbtnCheckIn->click();
    g->edtGuestName->setText(QStringLiteral("Ann Lee"));
    g->sptStayDays->setValue(2);
    g->edtPassport->setText(QStringLiteral("E1234567"));
    camera.Take(driver.Host(), "fmCard_7_checkin");
    g->bbtnIssue->click();

    // The tab is entered again after issuing, so that it shows the room with its new guest; the
    // page pointer is taken from the frame just opened.
    g = OpenGuestTab(driver, room);
    camera.Take(driver.Host(), "fmCard_7_guest");
    g->bbtnRoommate->click();
    camera.Take(driver.Host(), "fmCard_7_roommate");

    g = OpenGuestTab(driver, room);
    g->bbtnRelet->click();
    // Shown only: the issue button is not pressed again, so the stay remains at two days.
    g->sptStayDays->setValue(4);
    camera.Take(driver.Host(), "fmCard_7_relet");
    driver.Close();

    {
        TfrmGuestCard quick;
        quick.edtRoomName->setText(QStringLiteral("102"));
        quick.edtStayDays->setText(QStringLiteral("3"));
        camera.Take(quick, "frmGuestCard");
    }
    {
        TfrmChkCard check;
        check.bbtnRead->click();
        camera.Take(check, "frmChkCard");
    }
}
