// Links and special files planted in the program folder (a group folder that every
// desk user may write): for every file the program writes or reads there, a link to
// a file outside is replaced or refused, never written through, and a FIFO or a link
// to an endless device is refused at once, never waited on or read to its end.
#include "card/device/uCardDump.h"
#include "card/device/uDeviceLock.h"
#include "card/device/uVirtualReader.h"
#include "card/lock/uLockState.h"
#include "card/records/uInfoLinesFile.h"
#include "card/uCardDevice.h"
#include "config/uIniFile.h"
#include "config/uProgramFolder.h"
#include "config/uSettings.h"
#include "db/uBackup.h"
#include "db/udmMain.h"
#include "reports/uReportExport.h"
#include "reports/uReportLayout.h"
#include "tests/common/uScriptedPrompter.h"
#include "tests/common/uTestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {
enum class TPlant { LinkOut, LinkToMissing, LinkToZero, Fifo };

const char* PlantName(TPlant p)
{
    switch (p) {
    case TPlant::LinkOut: return "a link to a file outside";
    case TPlant::LinkToMissing: return "a link to a missing file outside";
    case TPlant::LinkToZero: return "a link to /dev/zero";
    case TPlant::Fifo: return "a FIFO";
    }
    return "";
}

struct TFolderFile {
    const char* name;  // the file in the program folder
    std::function<void(const QString& path)> use;  // writes or reads it; must return
    bool writes;       // a write replaces a link (a read only refuses)
};

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A hang is a failure: the process ends when a step waits longer than this.
class TWatchdog {
public:
    TWatchdog() { ::alarm(30); }
    ~TWatchdog() { ::alarm(0); }
};

class PlantedFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home.UseLanguage("English.ini");
        outside.WriteFile("victim", "outside, unchanged");
        victim = outside.File("victim");
        card = outside.File("card.mfd");
        QString error;
        ASSERT_TRUE(TCardDump::Save(card, TCardDump::NewBlank(false), &error)) << error.toStdString();
    }
    void Plant(const QString& path, TPlant plant) const
    {
        QFile::remove(path);
        QDir().mkpath(QFileInfo(path).absolutePath());
        switch (plant) {
        case TPlant::LinkOut: ASSERT_TRUE(QFile::link(victim, path)); break;
        case TPlant::LinkToMissing: ASSERT_TRUE(QFile::link(outside.File("missing"), path)); break;
        case TPlant::LinkToZero: ASSERT_TRUE(QFile::link("/dev/zero", path)); break;
        case TPlant::Fifo: ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); break;
        }
    }
    // The hotel's database in the folder, for the files that need one.
    void OpenHotel()
    {
        Settings().DatabaseType = 0;
        Settings().LocalDatabaseFile = home.File("diZora56.db");
        dm.AllowNewDatabase(home.File("diZora56.db"));
        ASSERT_TRUE(dm.ConnectDatabase(0)) << dm.LastConnectError().toStdString();
        dm.LoadSystemData();
        dm.EnsureDefaultRows();
    }

    TTestHome outside;  // first: the last one made is the program folder
    TTestHome home{true};
    TScriptedPrompter prompter;
    TdmMain dm;
    QString victim;
    QString card;
};

TEST_F(PlantedFilesTest, NothingOutsideTheFolderChangesAndNothingHangs)
{
    OpenHotel();
    const QList<TFolderFile> files{
        {"Setup.ini (saved)", [](const QString&) { SaveSettings(); }, true},
        {"Setup.ini (read)", [](const QString&) { LoadSettings(); }, false},
        {"VirtualReader.txt (put)", [this](const QString&) { TVirtualReader().PutCard(card, nullptr); }, true},
        {"VirtualReader.txt (read)", [](const QString&) { TVirtualReader().CardOnReader(); }, false},
        {"VirtualReader.lock", [](const QString& p) {
             TDeviceLock lock;
             lock.Acquire(p, true);
         }, false},
        {"LockInfo.txt (saved)", [](const QString& p) { SaveInfoLines(p, {{"Key", "value"}}); }, true},
        {"LockInfo.txt (read)", [](const QString& p) {
             TInfoLines lines;
             LoadInfoLines(p, lines);
         }, false},
        {"SecruityCardInfo.txt", [](const QString& p) { SaveInfoLines(p, {{"Key", "value"}}); }, true},
        {"Locks/Lock258.ini (saved)", [](const QString&) {
             TLockState state;
             state.LockNo = 258;
             state.Save(nullptr);
         }, true},
        {"Locks/Lock259.ini (read)", [](const QString&) {
             TLockState state;
             state.Load(259, nullptr);
         }, false},
        {"guest.mfd (card dump written)", [](const QString& p) { TCardDump::Save(p, TCardDump::NewBlank(false), nullptr); },
         true},
        {"guest.mfd (card dump read)", [](const QString& p) {
             QByteArray image;
             TCardDump::Load(p, image, nullptr);
         }, false},
        {"zuVuri_20270101.Adbk (backup made)", [](const QString& p) {
             QString error;
             BackupDatabaseTo(p, &error);
         }, true},
        {"zuVuri_20270102.Adbk (backup restored)", [](const QString& p) {
             QString error;
             RestoreDatabaseFrom(p, &error);
         }, false},
        {"export.csv", [](const QString& p) {
             QString error;
             WriteCsvFile(p, TReportData{}, &error);
         }, true},
        {"Report/RoomPictrue.Rep (read)", [](const QString& p) {
             TReportLayout layout;
             QString error;
             ReadLayoutFile(p, &layout, &error);
         }, false},
    };
    for (const TFolderFile& f : files) {
        const QString relative = QString::fromLatin1(f.name).section(QLatin1Char(' '), 0, 0);
        const QString path = relative.startsWith("VirtualReader") ? (relative.endsWith(".lock") ? TVirtualReader().LockPath()
                                                                                              : TVirtualReader().StatePath())
                                                                 : home.File(relative);
        for (TPlant plant : {TPlant::LinkOut, TPlant::LinkToMissing, TPlant::LinkToZero, TPlant::Fifo}) {
            SCOPED_TRACE(std::string(f.name) + " as " + PlantName(plant));
            if (f.writes && plant == TPlant::LinkToZero && ::geteuid() == 0)
                continue;  // were it written through, root would replace the machine's /dev/zero
            Plant(path, plant);
            {
                TWatchdog watchdog;
                f.use(path);
            }
            EXPECT_EQ(ReadAll(victim), QByteArray("outside, unchanged"));
            EXPECT_FALSE(QFileInfo::exists(outside.File("missing")));
            struct stat st {};
            ASSERT_EQ(::stat("/dev/zero", &st), 0);
            EXPECT_TRUE(S_ISCHR(st.st_mode));
            // A write replaces a link to a file by a file of the folder; what is read
            // before it is written (Setup.ini) refuses a link to a device or a FIFO.
            if (f.writes && (plant == TPlant::LinkOut || plant == TPlant::LinkToMissing)) {
                EXPECT_FALSE(QFileInfo(path).isSymLink());
            }
            QFile::remove(path);
        }
    }
    // The database file itself: a link or a FIFO in its place is refused, not opened.
    dm.CloseDatabase();
    for (TPlant plant : {TPlant::LinkOut, TPlant::LinkToZero, TPlant::Fifo}) {
        SCOPED_TRACE(std::string("diZora56.db as ") + PlantName(plant));
        const QString db = home.File("other.db");
        Plant(db, plant);
        Settings().LocalDatabaseFile = db;
        TWatchdog watchdog;
        EXPECT_FALSE(dm.ConnectDatabase(0));
        EXPECT_EQ(ReadAll(victim), QByteArray("outside, unchanged"));
        QFile::remove(db);
    }
}
}  // namespace
