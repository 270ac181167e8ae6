// The INI reader and writer, and the settings loader with its range checks, on
// Setup.ini as the input: every section and key read back, a value written and the
// file rewritten and read again.
#include "config/uIniFile.h"
#include "config/uSettings.h"
#include "tests/fuzz/uFuzzHome.h"

#include <QDir>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    WriteFuzzFile(QStringLiteral("Setup.ini"), data, size);
    TSettings s;
    LoadSettings(s);
    const QString path = QDir(FuzzHome()).filePath(QStringLiteral("Setup.ini"));
    TIniFile ini(path);
    for (const QString& section : {QStringLiteral("Startup"), QStringLiteral("DataBase"), QStringLiteral("System"),
                                   QStringLiteral("Card")}) {
        for (const auto& kv : ini.ReadSectionValues(section)) {
            ini.ReadInteger(section, kv.first, 0);
            ini.ReadBool(section, kv.first, false);
        }
    }
    ini.WriteString(QStringLiteral("Card"), QStringLiteral("LockSector"), QStringLiteral("9"));
    ini.UpdateFile();
    TIniFile again(path);
    again.ReadString(QStringLiteral("Card"), QStringLiteral("LockSector"), QString());
    return 0;
}
