// One front desk as its own process, for the two-desk tests: connects as the program
// does (Setup.ini of --home), waits until the file --go exists, then books a
// reservation of --group for the rooms --room (room codes, comma separated) and
// prints the outcome: "Booked", "RoomTaken <room>", "NameInUse" or "Failed".
#include "config/uLanguage.h"
#include "config/uProgramFolder.h"
#include "db/udmMain.h"
#include "groups/uReservationStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption home("home", "Program folder.", "DIR");
    const QCommandLineOption group("group", "Group name.", "NAME");
    const QCommandLineOption room("room", "Room codes.", "CODES");
    const QCommandLineOption go("go", "Start when this file exists.", "FILE");
    parser.addOptions({home, group, room, go});
    parser.process(app);
    ResolveProgramHome(parser.value(home));
    AllowBuiltInLanguages(true);
    TdmMain dm;
    if (!dm.Create()) return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(parser.value(go)) && waited.elapsed() < 60000) QThread::msleep(2);
    TReservation r;
    r.GroupName = parser.value(group);
    r.Days = 1;
    QList<TRoomChoice> rooms;
    for (const QString& code : parser.value(room).split(',')) rooms.append({code, 1});
    const TBookResult result = BookGroup(r, rooms);
    switch (result.Outcome) {
    case TBookOutcome::Booked: std::printf("Booked\n"); return 0;
    case TBookOutcome::RoomTaken: std::printf("RoomTaken %s\n", qPrintable(result.RoomName)); return 3;
    case TBookOutcome::NameInUse: std::printf("NameInUse\n"); return 4;
    default: std::printf("Failed\n"); return 5;
    }
}
