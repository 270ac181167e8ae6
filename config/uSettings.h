#pragma once
// The machine-local configuration held in "Setup.ini" in the program folder.
#include "config/uProgramFolder.h"

#include <QLocale>
#include <QString>
#include <QStringList>

// Every key of Setup.ini. Field names follow Section.Key.
struct TSettings {
    // [Startup]
    QString Flash;               // splash picture, full path
    bool LoginPrompt = true;     // show the database dialog at start
    bool ToolBarIcon = false;

    // [System] (never written back)
    int MAX_BLOCK = 8;
    int MAX_APARTMENT = 5;
    int MAX_TIMESECTION = 20;
    int MAX_ROOMSECTION = 20;
    int MAX_DEPARTMENT = 100;
    int MAX_STAFF = 500;
    int MAX_LIFT = 8;
    int ONE_YEAR = 365;
    int MAX_ROOMTYPE = 100;

    // [DataBase]
    // The fields are named for what they hold; the keys keep the names of the files
    // the hotels have (SQLServer, LoginUID, LoginPWD, MsSQL, MsAccess).
    // SQLServer, the PostgreSQL server: "host" or "host:port"; with a standby, the
    // servers separated by commas ("db1,db2", "db1:5432,db2:5433"), of which the one
    // that accepts changes is used (db/uServerList).
    QString ServerHosts;
    QString ServerUser = "sa";               // LoginUID
    QString ServerPassword = "123456";       // LoginPWD: default of a new installation
    QString ServerDatabase = "diZora56";     // MsSQL: the server database (not saved)
    QString LocalDatabaseFile;               // MsAccess: the SQLite file, full path
    QString TableSQL;            // server table script, full path (not saved)
    int DatabaseType = 2;        // DataBase.type
    int SQLServerType = 0;
    bool Backup = false;         // written as "backup"
    // Seconds a lost connection to a list of servers is tried again before the
    // statement fails, while a standby takes over (read, never written back).
    int FailoverWait = 10;

    // [Grid.Color]
    int OddLine = -16777192;     // the platform's info-background colour
    int EvenLine = 15780518;     // RGB 166, 202, 240 stored as BGR

    // [Reader]
    int ReaderType = 0;
    int ReaderPort = 0;
    int ReaderBaud = 9600;       // always 9600 after a load
    QString ReaderKey = "A3B4C5"; // device key of the encoder, hex
    // Linux device (or libnfc connection string) of COM1..COM4 for the NFC encoder:
    // [Reader] Device1..Device4, never written back.
    QString ReaderDevice[4] = {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyS0", "/dev/ttyS1"};

    // [Card]
    int LockSector = 9;
    int LiftSector = 12;
    int GuestCard = 100;
    // [Card] PendingAfter (read, never written back): seconds after which a card job not
    // yet confirmed counts as left by a program that stopped (the pending lists); a
    // younger one is being written by a desk right now.
    int PendingAfter = 120;
    int FloorCard = 100;
    int GafferCard = 100;
    int EmergencyCard = 100;
    bool Terminating = true;

    // [SecurityCard]
    int StartSector = 21;
    int EndSector = 62;

    // [Languages]
    int LanguageDefault = 1;

    // [Debug]
    int DebugLevel = 0;

    // [Gust]
    QString CheckInTime = "05:00:00";
    QString CheckOutTime = "12:00:00";
    bool ClearCard = false;
    bool CheckOutAll = false;

    // [Parameter]
    int Motor = 60;
    int Pressure = 16;
    int Light = 3;

    // [Room]
    int ViewType = 3;

    // [Report] CsvBom (read, never written back): CSV exports start with the UTF-8
    // byte order mark, for spreadsheet programs that otherwise guess the encoding.
    bool CsvByteOrderMark = false;

    // [Pms]: the key interface of zuvuri-pms (read, never written back: it is set up
    // by editing Setup.ini next to the service).
    QString PmsMode = "server";        // "server" listens; "client" connects to the system
    QString PmsAddress = "127.0.0.1";  // the address listened on, or the system's in client mode
    int PmsPort = 5010;
    QString PmsAllow = "127.0.0.1";    // the peers accepted, separated by commas
    QString PmsOperator;               // the operator whose permissions the service has
    int PmsCardTimeout = 30;           // seconds to wait for each card put on the encoder
    int PmsIdleTimeout = 120;          // seconds a connection may send no record before it is closed
    // The encoders 2..9 (key coder KC) as device strings: "virtual:NAME" (a virtual
    // reader of its own) or "nfc:DEVICE" (a libnfc encoder); encoder 1 is [Reader].
    QString PmsEncoder[8];

    // [Api]: the web key interface of zuvuri-pms (read, never written back). It listens
    // only when Port is set; plain HTTP only on a loopback address, HTTPS with the
    // certificate and private key (PEM files) otherwise.
    QString ApiAddress = "127.0.0.1";
    int ApiPort = 0;  // 0: no web interface
    QString ApiCertificate;
    QString ApiPrivateKey;
    int ApiRatePerMinute = 120;  // requests per token and minute (a burst of ten seconds' worth, at least 5)

    // [Builtin]: built-in keys and passwords. Read with these defaults and never
    // written back, so an installation can replace them by editing Setup.ini.
    QString FactoryKey = "FFFFFFFFFFFF";      // key of blank cards and of the first system row
    QString CipherKey = "zuVuri56";           // DES key of the system-password cipher (8 chars)
    QString KeySuffix = "FFFF";               // appended to the 8-digit system password
    QString ScrambleMask = "5A3CA5C3";        // 4-byte header scrambling mask, hex
    int SystemCodeOffset = 0x5A;              // added to the system code of card headers
    QString DefaultSystemID = "ZUVURI56";     // system ID of a new installation
    QString ChainPassword = "20161208";       // a hotel chain's default system password (shown form)
    QString DisplayPermutation = "53172064";  // display order of the 8 password digits
    QString DisplayMask = "A55AC33C";         // XOR mask of the displayed password, hex
    QString DefaultOperator = "1234";         // code of the operator created on an empty table

    // Derived values.
    int FloorsPerBlock() const { return MAX_BLOCK > 0 ? 256 / MAX_BLOCK : 0; }
    int ReaderTypeInUse = 0;
};

// Languages.Default of a system with this locale: 0 (Chinese) for Chinese of the PRC, else 1.
int DefaultLanguageIndex(const QLocale& locale);

// The one settings instance of the process.
TSettings& Settings();

// Reads every key of Setup.ini (missing keys and non-numbers take their defaults).
// An integer outside its range is pulled to the nearer end of it (ranges: uSettings.cpp,
// LoadSettings) and noted in SettingsProblems.
void LoadSettings(TSettings& s = Settings());
// What the last LoadSettings found wrong: why Setup.ini could not be read (it is then
// never overwritten), and one line per integer key outside its range:
// "[Section] Key=value: lowest..highest, used".
struct TSettingsProblems {
    QString ReadError;
    QStringList OutOfRange;
};
const TSettingsProblems& SettingsProblems();
// Writes the Saved subset in its fixed order. Returns false when the file cannot be written.
bool SaveSettings(const TSettings& s = Settings());
// The error text shown when Setup.ini cannot be written (it names the file).
QString SettingsWriteErrorText();
