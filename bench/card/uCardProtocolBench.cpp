// A full WriteCard + ReadCard on the virtual encoder with the protocol's pauses
// shortened to nothing, each with the stored system keys read from the database as
// the program does: a setting card (header, lift area, 24 sectors re-keyed and 40
// record blocks written, 40 read) and a query card part (192 record blocks read, each
// with its own sector authentication). Figures are printed; nothing is asserted.
#include "card/device/uCardDump.h"
#include "card/device/uVirtualReader.h"
#include "card/store/uCardOperations.h"
#include "config/uGlobals.h"
#include "config/uSettings.h"
#include "db/udmMain.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
TCardInfo SettingCard()
{
    TCardInfo info;
    info.CardType = 21;
    info.CardNo = 1;
    info.CardTime = QDateTime::currentDateTime();
    for (int n = 0; n < kCardSections; ++n) {
        info.TimeCodes[n] = QString("08001200") + QString(16, '0');
        info.RoomCodes[n] = QString("0025700276") + QString(20, '0');
    }
    return info;
}

void BM_SettingCardWriteRead(benchmark::State& state)
{
    for (auto _ : state) {
        const TEncodedCard card = EncodeCardFromStore(SettingCard());
        TCardImage read;
        if (WriteCardWithStoredKeys(DeskCardReader(), card.Image) != 0
            || ReadCardWithStoredKeys(DeskCardReader(), kReadOrdinary, false, read) != 0) {
            state.SkipWithError("card operation failed");
            break;
        }
    }
}

void BM_QueryCardPartWriteRead(benchmark::State& state)
{
    TCardInfo info;
    info.CardType = 31;
    info.CardNo = 1;
    for (auto _ : state) {
        const TEncodedCard card = EncodeCardFromStore(info);
        TCardImage read;
        if (WriteCardWithStoredKeys(DeskCardReader(), card.Image) != 0
            || ReadCardWithStoredKeys(DeskCardReader(), kQueryPartA, false, read) != 0) {
            state.SkipWithError("card operation failed");
            break;
        }
    }
}
BENCHMARK(BM_SettingCardWriteRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryCardPartWriteRead)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    SetProgramHome(home.path());
    Settings() = TSettings();
    LoadSettings();  // the defaults of an empty Setup.ini (device key and all)
    Settings().LocalDatabaseFile = home.filePath("bench.db");
    TdmMain dm;
    dm.AllowNewDatabase(Settings().LocalDatabaseFile);
    if (!dm.ConnectDatabase(0)) {
        std::fprintf(stderr, "the benchmark database cannot be created\n");
        return 1;
    }
    dm.LoadSystemData();
    QString error;
    const QString card = home.filePath("card.mfd");
    if (!TCardDump::Save(card, TCardDump::NewBlank(true), &error) || !TVirtualReader().PutCard(card, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    SetCardPauseScale(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
