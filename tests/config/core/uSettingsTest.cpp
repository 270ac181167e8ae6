/*
 * Checks the settings kept in Setup.ini: their defaults, the handling of bad values, and which
 * keys a save writes. Settings() gives access to one shared object; LoadSettings fills it from the
 * file in the test home and SaveSettings writes a fixed subset back. A file changed by hand is
 * therefore loaded again before its values are checked, and keys outside the subset stay as they
 * stand in the file.
 */
#include "config/uIniFile.h"
#include "config/uSettings.h"
#include "tests/common/uTestHome.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
// Section and keys of the saved subset, in the order they are written.
const QStringList kSavedKeys = {
    "Startup/Flash", "Startup/LoginPrompt", "Startup/ToolBarIcon",
    "DataBase/SQLServer", "DataBase/LoginUID", "DataBase/LoginPWD", "DataBase/MsAccess", "DataBase/type",
    "DataBase/SQLServerType", "DataBase/backup",
    "Grid.Color/OddLine", "Grid.Color/EvenLine",
    "Reader/Type", "Reader/Port",
    "Card/LockSector", "Card/LiftSector", "Card/GuestCard", "Card/FloorCard", "Card/GafferCard",
    "Card/EmergencyCard", "Card/Terminating",
    "SecurityCard/StartSector", "SecurityCard/EndSector",
    "Languages/Default",
    "Gust/CheckInTime", "Gust/CheckOutTime", "Gust/ClearCard", "Gust/CheckOutAll",
    "Parameter/Motor", "Parameter/Pressure", "Parameter/Light",
    "Room/ViewType",
};

// Parses the raw text instead of using TIniFile, so names come back as spelled on disk. A line in
// brackets sets the section for the keys after it: [Card] followed by LockSector=9 gives
// Card/LockSector.
QStringList WrittenKeys(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QStringList out;
    QString section;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith('['))
            section = line.mid(1, line.size() - 2);
        else if (line.contains('='))
            out << section + '/' + line.left(line.indexOf('='));
    }
    return out;
}
}  // namespace

TEST(Settings, FirstStartWritesExactlyTheSavedKeys)
{
    TTestHome home;
    LoadSettings();
    ASSERT_TRUE(SaveSettings());
    QStringList written = WrittenKeys(home.File("Setup.ini"));
    // Card.Terminating is written with the Card section, which already exists.
    QStringList expected = kSavedKeys;
    // Sorting takes the order out of the comparison but keeps duplicates, so a key written twice
    // would still fail.
    written.sort();
    expected.sort();
    EXPECT_EQ(written, expected);
    for (const char* hidden : {"MAX_BLOCK", "MsSQL", "TableSQL", "Baud", "ReaderKey", "Level", "FactoryKey", "CipherKey"})
        EXPECT_FALSE(WrittenKeys(home.File("Setup.ini")).join(',').contains(hidden)) << hidden;
}

TEST(Settings, DefaultsOfAFreshFolder)
{
    TTestHome home;
    // LoadSettings is not called here: the new home alone must bring the defaults, with the file
    // paths inside its folder.
    const TSettings& s = Settings();
    EXPECT_EQ(s.Flash, home.File("Setup.jpg"));
    EXPECT_EQ(s.LocalDatabaseFile, home.File("diZora56.db"));
    EXPECT_EQ(s.TableSQL, home.File("diZora56.dat"));
    EXPECT_EQ(s.DatabaseType, 2);
    EXPECT_EQ(s.OddLine, -16777192);
    EXPECT_EQ(s.EvenLine, 15780518);
    EXPECT_EQ(s.FloorsPerBlock(), 32);
    EXPECT_EQ(s.LockSector, 9);
    EXPECT_EQ(s.CheckInTime, "05:00:00");
    EXPECT_EQ(s.FactoryKey, "FFFFFFFFFFFF");
    EXPECT_EQ(s.FactoryKey.right(4), s.KeySuffix);
}

TEST(Settings, KeyInterfaceSettingsAreReadAndNeverWritten)
{
    TTestHome home;
    EXPECT_EQ(Settings().PmsMode, "server");
    EXPECT_EQ(Settings().PmsAddress, "127.0.0.1");
    EXPECT_EQ(Settings().PmsPort, 5010);
    EXPECT_EQ(Settings().PmsAllow, "127.0.0.1");
    EXPECT_EQ(Settings().PmsCardTimeout, 30);
    // Values are tidied on reading: the mode is lowercased, port 70000 is cut to 65535 and the
    // operator loses its spaces. Encoder3 lands at index 1, so index 0 stays empty.
    home.WriteFile("Setup.ini", "[pms]\nmode=Client\nPort=70000\nOperator= 7 \nCardTimeout=5\nEncoder3=virtual:b\n");
    LoadSettings();
    const TSettings& s = Settings();
    EXPECT_EQ(s.PmsMode, "client");
    EXPECT_EQ(s.PmsPort, 65535);
    EXPECT_EQ(s.PmsOperator, "7");
    EXPECT_EQ(s.PmsCardTimeout, 5);
    EXPECT_EQ(s.PmsEncoder[0], "");
    EXPECT_EQ(s.PmsEncoder[1], "virtual:b");
    ASSERT_TRUE(SaveSettings());
    // The save leaves the hand-written Encoder3 in place.
    EXPECT_EQ(TIniFile(home.File("Setup.ini")).ReadString("Pms", "Encoder3", ""), "virtual:b");
    EXPECT_FALSE(WrittenKeys(home.File("Setup.ini")).contains("Pms/Allow"));
}

TEST(Settings, BadValuesGiveDefaultsAndDerivedValuesFollow)
{
    TTestHome home;
    // MAX_BLOCK=16 is taken, but lots, x and the empty LockSector fall back to 500, 0 and 9, and a
    // Baud of 19200 still yields 9600. BACKUP under [database] shows that case is ignored.
    home.WriteFile("Setup.ini",
                   "[System]\nMAX_BLOCK=16\nMAX_STAFF=lots\n[Reader]\nBaud=19200\nType=x\n[Card]\nLockSector=\n"
                   "[database]\nBACKUP=1\n");
    LoadSettings();
    const TSettings& s = Settings();
    EXPECT_EQ(s.FloorsPerBlock(), 16);
    EXPECT_EQ(s.MAX_STAFF, 500);
    EXPECT_EQ(s.ReaderBaud, 9600);
    EXPECT_EQ(s.ReaderType, 0);
    EXPECT_EQ(s.LockSector, 9);
    EXPECT_TRUE(s.Backup);
}

TEST(Settings, SaveWritesValuesChangedInMemoryAndKeepsUnsavedKeys)
{
    TTestHome home;
    home.WriteFile("Setup.ini", "[System]\nMAX_BLOCK=4\n[Builtin]\nFactoryKey=A1A2A3A4FFFF\n");
    LoadSettings();
    Settings().ViewType = 1;
    Settings().LockSector = 13;
    ASSERT_TRUE(SaveSettings());
    // A separate object, so the values compared below come from the file and not from the shared
    // settings changed in memory.
    TSettings reread;
    LoadSettings(reread);
    EXPECT_EQ(reread.ViewType, 1);
    EXPECT_EQ(reread.LockSector, 13);
    EXPECT_EQ(reread.MAX_BLOCK, 4);
    EXPECT_EQ(reread.FactoryKey, "A1A2A3A4FFFF");
    EXPECT_EQ(TIniFile(home.File("Setup.ini")).ReadString("Builtin", "FactoryKey", ""), "A1A2A3A4FFFF");
}

TEST(Settings, DefaultLanguageFollowsTheSystemLocale)
{
    // The indices fit the built-in list, Chinese at 0 and English at 1. Language alone does not
    // decide: Chinese in Taiwan gets 1.
    EXPECT_EQ(DefaultLanguageIndex(QLocale(QLocale::Chinese, QLocale::China)), 0);
    EXPECT_EQ(DefaultLanguageIndex(QLocale(QLocale::Chinese, QLocale::Taiwan)), 1);
    EXPECT_EQ(DefaultLanguageIndex(QLocale(QLocale::English, QLocale::UnitedStates)), 1);
}
