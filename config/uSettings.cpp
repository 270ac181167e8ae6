#include "config/uSettings.h"

#include "config/uIniFile.h"

#include <QLocale>
#include <QSysInfo>

namespace {
QString SetupIniPath() { return HomePath(QStringLiteral("Setup.ini")); }

}  // namespace

int DefaultLanguageIndex(const QLocale& loc)
{
    // Language 0 is Chinese (PRC) by the order of the language list.
    return (loc.language() == QLocale::Chinese && loc.territory() == QLocale::China) ? 0 : 1;
}

TSettings& Settings()
{
    static TSettings s;
    return s;
}

// The login name of the user running the program; "postgres" when it cannot be told.
static QString CurrentUserName()
{
    const QString user = qEnvironmentVariable("USER").trimmed();
    return user.isEmpty() ? QStringLiteral("postgres") : user;
}

void LoadSettings(TSettings& s)
{
    const TIniFile ini(SetupIniPath());
    s.Flash = ini.ReadString("Startup", "Flash", ShippedPath("Setup.jpg"));
    s.LoginPrompt = ini.ReadBool("Startup", "LoginPrompt", true);
    s.ToolBarIcon = ini.ReadBool("Startup", "ToolBarIcon", false);

    s.MAX_BLOCK = ini.ReadInteger("System", "MAX_BLOCK", 8);
    s.MAX_APARTMENT = ini.ReadInteger("System", "MAX_APARTMENT", 5);
    s.MAX_TIMESECTION = ini.ReadInteger("System", "MAX_TIMESECTION", 20);
    s.MAX_ROOMSECTION = ini.ReadInteger("System", "MAX_ROOMSECTION", 20);
    s.MAX_DEPARTMENT = ini.ReadInteger("System", "MAX_DEPARTMENT", 100);
    s.MAX_STAFF = ini.ReadInteger("System", "MAX_STAFF", 500);
    s.MAX_LIFT = ini.ReadInteger("System", "MAX_LIFT", 8);
    s.ONE_YEAR = ini.ReadInteger("System", "ONE_YEAR", 365);
    s.MAX_ROOMTYPE = ini.ReadInteger("System", "MAX_ROOMTYPE", 100);

    // A PostgreSQL server on this computer, logged into as the user running the program.
    s.SQLServer = ini.ReadString("DataBase", "SQLServer", QStringLiteral("localhost"));
    s.LoginUID = ini.ReadString("DataBase", "LoginUID", CurrentUserName());
    s.LoginPWD = ini.ReadString("DataBase", "LoginPWD", TSettings().LoginPWD);
    s.MsSQL = ini.ReadString("DataBase", "MsSQL", "diZora56");
    s.MsAccess = ini.ReadString("DataBase", "MsAccess", HomePath("diZora56.db"));
    s.TableSQL = ini.ReadString("DataBase", "TableSQL", ShippedPath("diZora56.dat"));
    s.DatabaseType = ini.ReadInteger("DataBase", "type", 2);
    s.SQLServerType = ini.ReadInteger("DataBase", "SQLServerType", 0);
    s.Backup = ini.ReadBool("DataBase", "Backup", false);

    s.OddLine = ini.ReadInteger("Grid.Color", "OddLine", -16777192);
    s.EvenLine = ini.ReadInteger("Grid.Color", "EvenLine", 15780518);

    s.ReaderType = ini.ReadInteger("Reader", "Type", 0);
    s.ReaderPort = ini.ReadInteger("Reader", "Port", 0);
    s.ReaderBaud = ini.ReadInteger("Reader", "Baud", 0);
    s.ReaderKey = ini.ReadString("Reader", "ReaderKey", TSettings().ReaderKey);
    const TSettings defaults;
    for (int i = 0; i < 4; ++i)
        s.ReaderDevice[i] = ini.ReadString("Reader", QStringLiteral("Device%1").arg(i + 1), defaults.ReaderDevice[i]);

    s.LockSector = ini.ReadInteger("Card", "LockSector", 9);
    s.LiftSector = ini.ReadInteger("Card", "LiftSector", 12);
    s.GuestCard = ini.ReadInteger("Card", "GuestCard", 100);
    s.FloorCard = ini.ReadInteger("Card", "FloorCard", 100);
    s.GafferCard = ini.ReadInteger("Card", "GafferCard", 100);
    s.EmergencyCard = ini.ReadInteger("Card", "EmergencyCard", 100);
    s.Terminating = ini.ReadBool("Card", "Terminating", true);

    s.StartSector = ini.ReadInteger("SecurityCard", "StartSector", 21);
    s.EndSector = ini.ReadInteger("SecurityCard", "EndSector", 62);

    s.LanguageDefault = ini.ReadInteger("Languages", "Default", DefaultLanguageIndex(QLocale::system()));
    s.DebugLevel = ini.ReadInteger("Debug", "Level", 0);

    s.CheckInTime = ini.ReadString("Gust", "CheckInTime", "05:00:00");
    s.CheckOutTime = ini.ReadString("Gust", "CheckOutTime", "12:00:00");
    s.ClearCard = ini.ReadBool("Gust", "ClearCard", false);
    s.CheckOutAll = ini.ReadBool("Gust", "CheckOutAll", false);

    s.Motor = ini.ReadInteger("Parameter", "Motor", 60);
    s.Pressure = ini.ReadInteger("Parameter", "Pressure", 16);
    s.Light = ini.ReadInteger("Parameter", "Light", 3);

    s.ViewType = ini.ReadInteger("Room", "ViewType", 3);

    const TSettings d;
    s.FactoryKey = ini.ReadString("Builtin", "FactoryKey", d.FactoryKey).toUpper();
    s.CipherKey = ini.ReadString("Builtin", "CipherKey", d.CipherKey);
    s.KeySuffix = ini.ReadString("Builtin", "KeySuffix", d.KeySuffix).toUpper();
    s.ScrambleMask = ini.ReadString("Builtin", "ScrambleMask", d.ScrambleMask).toUpper();
    s.SystemCodeOffset = ini.ReadInteger("Builtin", "SystemCodeOffset", d.SystemCodeOffset);
    s.DefaultSystemID = ini.ReadString("Builtin", "DefaultSystemID", d.DefaultSystemID);
    s.ChainPassword = ini.ReadString("Builtin", "ChainPassword", d.ChainPassword).toUpper();
    s.DisplayPermutation = ini.ReadString("Builtin", "DisplayPermutation", d.DisplayPermutation);
    s.DisplayMask = ini.ReadString("Builtin", "DisplayMask", d.DisplayMask).toUpper();
    s.DefaultOperator = ini.ReadString("Builtin", "DefaultOperator", d.DefaultOperator);

    // Derived values.
    s.ReaderBaud = 9600;
    s.ReaderTypeInUse = s.ReaderType;
}

QString SettingsWriteErrorText() { return QStringLiteral("Cannot write \"%1\".").arg(SetupIniPath()); }

bool SaveSettings(const TSettings& s)
{
    TIniFile ini(SetupIniPath());
    ini.WriteString("Startup", "Flash", s.Flash);
    ini.WriteBool("Startup", "LoginPrompt", s.LoginPrompt);
    ini.WriteBool("Startup", "ToolBarIcon", s.ToolBarIcon);

    ini.WriteString("DataBase", "SQLServer", s.SQLServer);
    ini.WriteString("DataBase", "LoginUID", s.LoginUID);
    ini.WriteString("DataBase", "LoginPWD", s.LoginPWD);
    ini.WriteString("DataBase", "MsAccess", s.MsAccess);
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
    return ini.UpdateFile();
}
