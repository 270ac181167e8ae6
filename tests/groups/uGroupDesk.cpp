// One front desk as its own process, for the tests of several desks and of desks killed:
// connects as the program does (Setup.ini of --home), says "ready", waits until the
// file --go exists, then
//   --group NAME --room CODES: books a reservation of NAME for the rooms (room codes,
//     comma separated) and prints "Booked", "RoomTaken <room>", "NameInUse" or "Failed";
//   --checkin CODE --card FILE with --reservation PRE_NO or --normal CHI_NO: issues one
//     group card of the room on the virtual encoder's card FILE, as the guest tab does
//     in a group check-in, and prints the card's outcome ("Issued", "Failed", ...).
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uProgramFolder.h"
#include "config/uSettings.h"
#include "card/device/uVirtualReader.h"
#include "db/udmMain.h"
#include "groups/uGroupCardStep.h"
#include "groups/uGroupCheckIn.h"
#include "groups/uGroupStayStore.h"
#include "groups/uReservationStore.h"
#include "issuing/uGuestStay.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

namespace {
int Book(const QString& group, const QString& roomCodes)
{
    TReservation r;
    r.GroupName = group;
    r.Days = 1;
    QList<TRoomChoice> rooms;
    for (const QString& code : roomCodes.split(',')) rooms.append({code, 1});
    const TBookResult result = BookGroup(r, rooms);
    switch (result.Outcome) {
    case TBookOutcome::Booked: std::printf("Booked\n"); return 0;
    case TBookOutcome::RoomTaken: std::printf("RoomTaken %s\n", qPrintable(result.RoomName)); return 3;
    case TBookOutcome::NameInUse: std::printf("NameInUse\n"); return 4;
    default: std::printf("Failed\n"); return 5;
    }
}

const char* OutcomeName(TIssueOutcome outcome)
{
    switch (outcome) {
    case TIssueOutcome::Issued: return "Issued";
    case TIssueOutcome::Cancelled: return "Cancelled";
    case TIssueOutcome::Refused: return "Refused";
    case TIssueOutcome::NotWritten: return "NotWritten";
    case TIssueOutcome::CommitFailed: return "CommitFailed";
    default: break;
    }
    return "Failed";
}

// The guest tab in group mode: Check-In for an empty room, Roommate for an occupied one.
void IssueGroupCard(const TGroupCard& card)
{
    QList<TGuestRow> guests;
    if (!ReadActiveGuests(card.Room.RoomCode, &guests)) {
        std::printf("Failed\n");
        return;
    }
    const TGuestCardRequest r = GroupGuestRequest(card, !guests.isEmpty(), QDateTime::currentDateTime());
    std::printf("%s\n", OutcomeName(IssueGuestCard(DeskCardReader(), r).Outcome));
}

int CheckIn(const QString& roomCode, int preNo, int chiNo)
{
    const auto offer = [](const QString&) { return true; };
    TGroupCheckInResult result;
    if (preNo > 0) {
        QList<TBookedRoom> booked;
        if (!ReadBookedRooms(preNo, true, &booked)) return 5;
        QList<TBookedRoom> one;
        for (TBookedRoom b : booked)
            if (b.RoomCode == roomCode) {
                b.Count = b.CheckedIn + 1;  // one card
                one << b;
            }
        result = CheckInReservationRooms(preNo, one, offer, IssueGroupCard);
    } else {
        QList<TListedRoom> listed;
        if (!ReadNormalRooms(&listed)) return 5;
        QList<TListedRoom> one;
        for (const TListedRoom& l : listed)
            if (l.RoomCode == roomCode) one << l;
        TCheckInGroup group;
        group.ChiNo = chiNo;
        group.GroupName = QStringLiteral("Walk-in %1").arg(chiNo);
        group.Contact = QStringLiteral("Lead");
        result = CheckInNormalRooms(group, 1, one, 1, offer, IssueGroupCard);
    }
    return result.Outcome == TGroupCheckInOutcome::Done ? 0 : 5;
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption home("home", "Program folder.", "DIR");
    const QCommandLineOption group("group", "Group name.", "NAME");
    const QCommandLineOption room("room", "Room codes.", "CODES");
    const QCommandLineOption go("go", "Start when this file exists.", "FILE");
    const QCommandLineOption checkin("checkin", "Room code of one group card.", "CODE");
    const QCommandLineOption card("card", "Card file on the virtual encoder.", "FILE");
    const QCommandLineOption reservation("reservation", "Reservation number.", "PRE_NO");
    const QCommandLineOption normal("normal", "Normal group's number.", "CHI_NO");
    parser.addOptions({home, group, room, go, checkin, card, reservation, normal});
    parser.process(app);
    ResolveProgramHome(parser.value(home));
    AllowBuiltInLanguages(true);
    TdmMain dm;
    if (!dm.Create()) return 2;
    InstallGroupCardSteps();
    Globals().CurrentOperatorCode = QStringLiteral("1234");
    if (parser.isSet(card)) {
        Settings().ReaderType = 0;
        QString error;
        if (!TVirtualReader().PutCard(parser.value(card), &error)) return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(parser.value(go)) && waited.elapsed() < 60000) QThread::msleep(2);
    if (parser.isSet(checkin))
        return CheckIn(parser.value(checkin), parser.value(reservation).toInt(), parser.value(normal).toInt());
    return Book(parser.value(group), parser.value(room));
}
