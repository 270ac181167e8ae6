/*
 * Moves the program's configuration between Setup.ini and a TSettings, normally the one instance
 * behind Settings(). LoadSettings fills the fields section by section, sends nearly all integers
 * through ReadBounded, and sets the derived fields last. What it finds wrong gathers in
 * g_problems, which SettingsProblems hands out after the load. SaveSettings writes back only part
 * of the keys, so a new field needs a decision on whether it belongs there as well as a line in
 * LoadSettings.
 */
#include "config/uSettings.h"

#include "config/uIniFile.h"

#include <QLocale>
#include <QSysInfo>

#include <algorithm>

namespace {
QString SetupIniPath() { return HomePath(QStringLiteral("Setup.ini")); }

// Describes the latest load only. SettingsProblems returns a reference to this object, so a caller
// that wants to keep the findings past another LoadSettings must copy them.
TSettingsProblems g_problems;

// An integer key held to its range: a value outside it is pulled to the nearer end,
// and the key, the value found and the value used are noted for the start-up warning.
int ReadBounded(const TIniFile& ini, const char* section, const char* key, int def, int lowest, int highest)
{
    // The default goes through the clamp too, so it must lie within the range or a missing key
    // would be reported as a problem.
    const int value = ini.ReadInteger(section, key, def);
    // std::clamp needs lowest <= highest. For example, MAX_LIFT=50 with the range 1..20 gives 20
    // and the line "[System] MAX_LIFT=50: 1..20, 20".
    const int used = std::clamp(value, lowest, highest);
    if (used != value)
        g_problems.OutOfRange << QStringLiteral("[%1] %2=%3: %4..%5, %6")
                                     .arg(QLatin1String(section), QLatin1String(key))
                                     .arg(value)
                                     .arg(lowest)
                                     .arg(highest)
                                     .arg(used);
    return used;
}
}  // namespace

const TSettingsProblems& SettingsProblems() { return g_problems; }

// Both language and territory must match: zh_CN gives 0, while zh_TW and en_US give 1.
int DefaultLanguageIndex(const QLocale& loc)
{
    // Language 0 is Chinese (PRC) by the order of the language list.
    return (loc.language() == QLocale::Chinese && loc.territory() == QLocale::China) ? 0 : 1;
}

TSettings& Settings()
{
    // Built on the first call, so other static objects can use it whatever their order of
    // construction. Until LoadSettings runs it holds the defaults of the struct.
    static TSettings s;
    return s;
}

// The login name of the user running the program; "postgres" when it cannot be told.
static QString CurrentUserName()
{
    // A variable that is unset, empty or only blanks ends up the same way, as an empty string
    // after trimming.
    const QString user = qEnvironmentVariable("USER").trimmed();
    return user.isEmpty() ? QStringLiteral("postgres") : user;
}

void LoadSettings(TSettings& s)
{
    // Must come before the first ReadBounded, which appends to the list; otherwise a second load
    // would repeat the findings of the first.
    g_problems = {};
    const TIniFile ini(SetupIniPath());
    // A read error does not stop the load. It is only noted here, and the fields below are still
    // assigned.
    g_problems.ReadError = ini.LoadError();
    s.Flash = ini.ReadString("Startup", "Flash", ShippedPath("Setup.jpg"));
    s.LoginPrompt = ini.ReadBool("Startup", "LoginPrompt", true);
    s.ToolBarIcon = ini.ReadBool("Startup", "ToolBarIcon", false);

    // FloorsPerBlock divides 256 by this value, so the range keeps the result between 2 and 256;
    // the default of 8 gives 32 floors.
    s.MAX_BLOCK = ReadBounded(ini, "System", "MAX_BLOCK", 8, 1, 128);
    s.MAX_APARTMENT = ReadBounded(ini, "System", "MAX_APARTMENT", 5, 1, 999);
    s.MAX_TIMESECTION = ReadBounded(ini, "System", "MAX_TIMESECTION", 20, 1, 255);
    s.MAX_ROOMSECTION = ReadBounded(ini, "System", "MAX_ROOMSECTION", 20, 1, 255);
    s.MAX_DEPARTMENT = ReadBounded(ini, "System", "MAX_DEPARTMENT", 100, 1, 9999);
    s.MAX_STAFF = ReadBounded(ini, "System", "MAX_STAFF", 500, 1, 99999);
    s.MAX_LIFT = ReadBounded(ini, "System", "MAX_LIFT", 8, 1, 20);
    s.ONE_YEAR = ReadBounded(ini, "System", "ONE_YEAR", 365, 1, 3650);
    s.MAX_ROOMTYPE = ReadBounded(ini, "System", "MAX_ROOMTYPE", 100, 1, 999);

    // A PostgreSQL server on this computer, logged into as the user running the program.
    s.ServerHosts = ini.ReadString("DataBase", "SQLServer", QStringLiteral("localhost"));
    // The fallback is the login name and not the ServerUser default of the struct, so a loaded
    // TSettings differs here from a freshly made one.
    s.ServerUser = ini.ReadString("DataBase", "LoginUID", CurrentUserName());
    // The default comes from a fresh TSettings and not from s, which may still hold the value of
    // an earlier load.
    s.ServerPassword = ini.ReadString("DataBase", "LoginPWD", TSettings().ServerPassword);
    s.ServerDatabase = ini.ReadString("DataBase", "MsSQL", "diZora56");
    s.LocalDatabaseFile = ini.ReadString("DataBase", "MsAccess", HomePath("diZora56.db"));
    s.TableSQL = ini.ReadString("DataBase", "TableSQL", ShippedPath("diZora56.dat"));
    s.DatabaseType = ReadBounded(ini, "DataBase", "type", 2, 0, 2);
    s.SQLServerType = ReadBounded(ini, "DataBase", "SQLServerType", 0, 0, 1);
    s.Backup = ini.ReadBool("DataBase", "Backup", false);
    s.FailoverWait = ReadBounded(ini, "DataBase", "FailoverWait", 10, 0, 300);

    // Colours are signed and may be negative, as the default of OddLine is. The default of
    // EvenLine is 0xF0CAA6, with blue 240 in the high byte and red 166 in the low one.
    s.OddLine = ReadBounded(ini, "Grid.Color", "OddLine", -16777192, -16777216, 16777215);
    s.EvenLine = ReadBounded(ini, "Grid.Color", "EvenLine", 15780518, -16777216, 16777215);

    s.ReaderType = ReadBounded(ini, "Reader", "Type", 0, 0, 1);
    s.ReaderPort = ReadBounded(ini, "Reader", "Port", 0, 0, 3);
    s.ReaderBaud = ini.ReadInteger("Reader", "Baud", 0);
    s.ReaderKey = ini.ReadString("Reader", "ReaderKey", TSettings().ReaderKey);
    const TSettings defaults;
    // The keys count from 1 and the array from 0: Device1 goes to ReaderDevice[0] and Device4 to
    // ReaderDevice[3].
    for (int i = 0; i < 4; ++i)
        s.ReaderDevice[i] = ini.ReadString("Reader", QStringLiteral("Device%1").arg(i + 1), defaults.ReaderDevice[i]);

    s.LockSector = ReadBounded(ini, "Card", "LockSector", 9, 2, 253);
    s.LiftSector = ReadBounded(ini, "Card", "LiftSector", 12, 1, 252);
    s.GuestCard = ReadBounded(ini, "Card", "GuestCard", 100, 1, 255);
    s.PendingAfter = ReadBounded(ini, "Card", "PendingAfter", 120, 0, 86400);
    s.FloorCard = ReadBounded(ini, "Card", "FloorCard", 100, 1, 255);
    s.GafferCard = ReadBounded(ini, "Card", "GafferCard", 100, 1, 255);
    s.EmergencyCard = ReadBounded(ini, "Card", "EmergencyCard", 100, 1, 255);
    s.Terminating = ini.ReadBool("Card", "Terminating", true);

    s.StartSector = ReadBounded(ini, "SecurityCard", "StartSector", 21, 1, 255);
    s.EndSector = ReadBounded(ini, "SecurityCard", "EndSector", 62, 1, 255);

    // The system locale decides only while the key is missing. SaveSettings writes the index, and
    // from then on the stored value wins over the locale.
    s.LanguageDefault = ReadBounded(ini, "Languages", "Default", DefaultLanguageIndex(QLocale::system()), 0, 255);
    s.DebugLevel = ReadBounded(ini, "Debug", "Level", 0, 0, 9999);

    s.CheckInTime = ini.ReadString("Gust", "CheckInTime", "05:00:00");
    s.CheckOutTime = ini.ReadString("Gust", "CheckOutTime", "12:00:00");
    s.ClearCard = ini.ReadBool("Gust", "ClearCard", false);
    s.CheckOutAll = ini.ReadBool("Gust", "CheckOutAll", false);

    s.Motor = ReadBounded(ini, "Parameter", "Motor", 60, 0, 255);
    s.Pressure = ReadBounded(ini, "Parameter", "Pressure", 16, 0, 255);
    s.Light = ReadBounded(ini, "Parameter", "Light", 3, 0, 255);

    s.ViewType = ReadBounded(ini, "Room", "ViewType", 3, 0, 3);
    s.CsvByteOrderMark = ini.ReadBool("Report", "CsvBom", false);

    // Trimmed and lowered so that "Client " in the file compares equal to "client". Other words
    // are passed on as they are.
    s.PmsMode = ini.ReadString("Pms", "Mode", "server").trimmed().toLower();
    s.PmsAddress = ini.ReadString("Pms", "Address", "127.0.0.1").trimmed();
    s.PmsPort = ReadBounded(ini, "Pms", "Port", 5010, 1, 65535);
    s.PmsAllow = ini.ReadString("Pms", "Allow", "127.0.0.1");
    s.PmsOperator = ini.ReadString("Pms", "Operator", QString()).trimmed();
    s.PmsCardTimeout = ReadBounded(ini, "Pms", "CardTimeout", 30, 0, 3600);
    // The lowest value is 1, unlike CardTimeout: an IdleTimeout of 0 becomes 1 second and is
    // reported.
    s.PmsIdleTimeout = ReadBounded(ini, "Pms", "IdleTimeout", 120, 1, 86400);
    // Encoder 1 is the [Reader] one, so the keys start at 2: Encoder2 goes to PmsEncoder[0] and
    // Encoder9 to PmsEncoder[7]. A missing key leaves an empty string.
    for (int i = 0; i < 8; ++i)
        s.PmsEncoder[i] = ini.ReadString("Pms", QStringLiteral("Encoder%1").arg(i + 2), QString()).trimmed();
    s.ApiAddress = ini.ReadString("Api", "Address", "127.0.0.1").trimmed();
    // 0 is within the range here, unlike the [Pms] port, because it means that there is no web
    // interface.
    s.ApiPort = ReadBounded(ini, "Api", "Port", 0, 0, 65535);
    s.ApiCertificate = ini.ReadString("Api", "Certificate", QString()).trimmed();
    s.ApiPrivateKey = ini.ReadString("Api", "PrivateKey", QString()).trimmed();
    s.ApiRatePerMinute = ReadBounded(ini, "Api", "RatePerMinute", 120, 1, 60000);

    // A fresh object supplies the defaults, so a key removed from the file returns to its built-in
    // value on the next load instead of keeping the one in s.
    const TSettings d;
    // Hex values are brought to upper case, so either case may be typed in the file. CipherKey,
    // DefaultSystemID and DefaultOperator keep the case they are typed in.
    s.FactoryKey = ini.ReadString("Builtin", "FactoryKey", d.FactoryKey).toUpper();
    s.CipherKey = ini.ReadString("Builtin", "CipherKey", d.CipherKey);
    s.KeySuffix = ini.ReadString("Builtin", "KeySuffix", d.KeySuffix).toUpper();
    s.ScrambleMask = ini.ReadString("Builtin", "ScrambleMask", d.ScrambleMask).toUpper();
    s.SystemCodeOffset = ReadBounded(ini, "Builtin", "SystemCodeOffset", d.SystemCodeOffset, 0, 65535);
    s.DefaultSystemID = ini.ReadString("Builtin", "DefaultSystemID", d.DefaultSystemID);
    s.ChainPassword = ini.ReadString("Builtin", "ChainPassword", d.ChainPassword).toUpper();
    s.DisplayPermutation = ini.ReadString("Builtin", "DisplayPermutation", d.DisplayPermutation);
    s.DisplayMask = ini.ReadString("Builtin", "DisplayMask", d.DisplayMask).toUpper();
    s.DefaultOperator = ini.ReadString("Builtin", "DefaultOperator", d.DefaultOperator);

    // Derived values.
    s.ReaderBaud = 9600;
    // A copy taken at load time: a later change to ReaderType alone does not alter it.
    // SaveSettings writes ReaderType and not this field.
    s.ReaderTypeInUse = s.ReaderType;
}

// Takes the path from SetupIniPath, as loading and saving do, so the message names the file that
// was really tried.
QString SettingsWriteErrorText() { return QStringLiteral("Cannot write \"%1\".").arg(SetupIniPath()); }

// [System], [Debug], [Report], [Pms], [Api] and [Builtin] are not written, nor are single keys
// such as MsSQL, TableSQL, FailoverWait, ReaderKey and PendingAfter. Values go out unclamped; one
// outside its range is pulled in and reported by the next LoadSettings.
bool SaveSettings(const TSettings& s)
{
    TIniFile ini(SetupIniPath());
    ini.SetPrivate(true);  // the file holds the server password
    ini.WriteString("Startup", "Flash", s.Flash);
    ini.WriteBool("Startup", "LoginPrompt", s.LoginPrompt);
    ini.WriteBool("Startup", "ToolBarIcon", s.ToolBarIcon);

    ini.WriteString("DataBase", "SQLServer", s.ServerHosts);
    ini.WriteComment("DataBase", "SQLServer",
                     QStringLiteral("SQLServer: host or host:port; with a standby the servers separated by commas"
                                    " (db1,db2 or db1:5432,db2:5433), of which the one that accepts changes is used;"
                                    " FailoverWait: seconds a lost connection to such a list is tried again (10)"));
    ini.WriteString("DataBase", "LoginUID", s.ServerUser);
    ini.WriteString("DataBase", "LoginPWD", s.ServerPassword);
    ini.WriteString("DataBase", "MsAccess", s.LocalDatabaseFile);
    ini.WriteInteger("DataBase", "type", s.DatabaseType);
    ini.WriteInteger("DataBase", "SQLServerType", s.SQLServerType);
    ini.WriteBool("DataBase", "backup", s.Backup);

    ini.WriteInteger("Grid.Color", "OddLine", s.OddLine);
    ini.WriteInteger("Grid.Color", "EvenLine", s.EvenLine);

    ini.WriteInteger("Reader", "Type", s.ReaderType);
    ini.WriteInteger("Reader", "Port", s.ReaderPort);

    ini.WriteInteger("Card", "LockSector", s.LockSector);
    ini.WriteInteger("Card", "LiftSector", s.LiftSector);
    ini.WriteInteger("Card", "GuestCard", s.GuestCard);
    ini.WriteInteger("Card", "FloorCard", s.FloorCard);
    ini.WriteInteger("Card", "GafferCard", s.GafferCard);
    ini.WriteInteger("Card", "EmergencyCard", s.EmergencyCard);

    ini.WriteInteger("SecurityCard", "StartSector", s.StartSector);
    ini.WriteInteger("SecurityCard", "EndSector", s.EndSector);

    ini.WriteBool("Card", "Terminating", s.Terminating);
    ini.WriteInteger("Languages", "Default", s.LanguageDefault);

    ini.WriteString("Gust", "CheckInTime", s.CheckInTime);
    ini.WriteString("Gust", "CheckOutTime", s.CheckOutTime);
    ini.WriteBool("Gust", "ClearCard", s.ClearCard);
    ini.WriteBool("Gust", "CheckOutAll", s.CheckOutAll);

    ini.WriteInteger("Parameter", "Motor", s.Motor);
    ini.WriteInteger("Parameter", "Pressure", s.Pressure);
    ini.WriteInteger("Parameter", "Light", s.Light);

    ini.WriteInteger("Room", "ViewType", s.ViewType);
    // The one result that is checked: callers learn of a failed save only through this value and
    // can then show SettingsWriteErrorText.
    return ini.UpdateFile();
}
