// What a card job sends to a PN532 through libnfc, for every card type: the emulator
// (tools/pn532emu) counts the reader commands of a write and a read of a large card
// and models their time on a 115200-baud UART with the card's own operation times
// (see uPn532Emulator.h). Printed beside the least the job's card work needs: one
// selection, one authentication per sector it opens, one command per block. The
// protocol's pause of 300 ms after the fixed blocks is left out of the times (it is
// the same in every case); the job of a reader kept open (the desk) and of a reader
// opened for the job (the tools) are both shown.
//
//   bench_card_reader [--real-time]   --real-time: the emulator also takes the
//                                     modelled time, and the wall time is printed
#include "card/device/uCardDump.h"
#include "card/device/uReaderPool.h"
#include "card/layout/uReadKinds.h"
#include "card/store/uCardOperations.h"
#include "config/uGlobals.h"
#include "config/uSettings.h"
#include "db/udmMain.h"
#include "issuing/uCardOnReader.h"
#include "tools/pn532emu/uPn532Emulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {
struct TJobFigures {
    int commands = 0;
    int least = 0;
    double modelledMs = 0;
    double wallMs = 0;
    bool ok = false;
};

TCardInfo CardOfType(int type)
{
    TCardInfo info;
    info.CardType = type;
    info.CardNo = 300 + type;
    info.SubNo = 0;
    info.CardTime = QDateTime(QDate(2031, 1, 2), QTime(3, 4));
    for (int n = 0; n < kCardSections; ++n) {
        info.TimeCodes[n] = QString("08001200") + QString(16, '0');
        info.RoomCodes[n] = QString("0025700276") + QString(20, '0');
    }
    return info;
}

int ReadKindOf(int type) { return type == 31 ? kQueryPartA : type == 32 ? kReadSecurity : kReadOrdinary; }

template <typename Job>
TJobFigures Measure(TPn532Emulator& emulator, Job job)
{
    emulator.ResetCounts();
    QElapsedTimer wall;
    wall.start();
    TJobFigures f;
    f.ok = job();
    f.wallMs = double(wall.nsecsElapsed()) / 1e6;
    f.commands = emulator.Commands();
    f.least = 1 + emulator.SectorsOpened() + emulator.BlocksTouched();
    f.modelledMs = emulator.ModelledMilliseconds();
    return f;
}

void PrintRow(const char* job, int type, const TJobFigures& kept, const TJobFigures& opened, bool realTime)
{
    std::printf("%-6s %4d  %8d %8d %6.2f  %9.1f %9.1f", job, type, kept.commands, kept.least,
                kept.least ? double(kept.commands) / kept.least : 0.0, kept.modelledMs, opened.modelledMs);
    std::printf("  %8d", opened.commands);
    if (realTime) std::printf("  %9.1f %9.1f", kept.wallMs, opened.wallMs);
    std::printf("%s\n", kept.ok && opened.ok ? "" : "  FAILED");
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool realTime = app.arguments().contains("--real-time");
    QTemporaryDir home;
    SetProgramHome(home.path());
    Settings() = TSettings();
    LoadSettings();
    Settings().LocalDatabaseFile = home.filePath("bench.db");
    TdmMain dm;
    dm.AllowNewDatabase(Settings().LocalDatabaseFile);
    if (!dm.ConnectDatabase(0)) {
        std::fprintf(stderr, "the benchmark database cannot be created\n");
        return 1;
    }
    dm.LoadSystemData();

    TPn532Emulator emulator;
    TPn532Emulator::TTiming timing;
    timing.Sleep = realTime;
    emulator.SetTiming(timing);
    const QByteArray blank = TCardDump::NewBlank(true);
    std::string error;
    if (!emulator.SetCard(std::vector<uint8_t>(blank.begin(), blank.end())) || !emulator.Start(&error)) {
        std::fprintf(stderr, "pn532emu: %s\n", error.c_str());
        return 1;
    }
    TCardReader reader;
    reader.Model = 1;
    reader.Device = QString::fromStdString(emulator.PtyPath());
    SetCardPauseScale(0);

    std::printf("PN532 at 115200 baud (modelled), a 4K card; times without the 300 ms pause\n");
    std::printf("%-6s %4s  %8s %8s %6s  %9s %9s  %8s%s\n", "job", "type", "commands", "least", "ratio", "kept ms",
                "open ms", "open cmd", realTime ? "  kept wall open wall" : "");
    for (int type : {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 34, 35, 36, 50}) {
        const TEncodedCard card = EncodeCardFromStore(CardOfType(type));
        const auto write = [&] { return WriteCardWithStoredKeys(reader, card.Image) == 0; };
        TCardImage read;
        const auto readBack = [&] { return ReadCardWithStoredKeys(reader, ReadKindOf(type), true, read) == 0; };
        // The first write moves a blank card to the system key: measured from the second on.
        KeepCardReadersOpen(0);
        write();
        const TJobFigures writeOpened = Measure(emulator, write);
        const TJobFigures readOpened = Measure(emulator, readBack);
        KeepCardReadersOpen(60);
        write();
        const TJobFigures writeKept = Measure(emulator, write);
        readBack();
        const TJobFigures readKept = Measure(emulator, readBack);
        KeepCardReadersOpen(0);
        PrintRow("write", type, writeKept, writeOpened, realTime);
        PrintRow("read", type, readKept, readOpened, realTime);
    }
    // The quick dialog looks at the card on the reader after each card it wrote.
    const auto look = [&] { return !SerialOnReader(reader).isEmpty(); };
    KeepCardReadersOpen(0);
    const TJobFigures lookOpened = Measure(emulator, look);
    KeepCardReadersOpen(60);
    look();
    const TJobFigures lookKept = Measure(emulator, look);
    KeepCardReadersOpen(0);
    PrintRow("serial", 0, lookKept, lookOpened, realTime);
    emulator.Stop();
    return 0;
}
