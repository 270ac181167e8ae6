// The language file reader: the input as Language/English.ini, listed, loaded as the
// message table, and every message looked up and formatted with values.
#include "config/uIniFile.h"
#include "config/uLanguage.h"
#include "tests/fuzz/uFuzzHome.h"

#include <QDir>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString home = FuzzHome();
    QDir(home).mkpath(QStringLiteral("Language"));
    WriteFuzzFile(QStringLiteral("Language/English.ini"), data, size);
    LoadLanguageList();
    LanguageIndex() = 0;
    LoadMessageTable();
    const TIniFile ini(QDir(home).filePath(QStringLiteral("Language/English.ini")));
    for (const auto& kv : ini.ReadSectionValues(QStringLiteral("Message"))) {
        LangTextDefined(kv.first);
        LangFormat(LangText(kv.first), {QStringLiteral("%s"), QStringLiteral("%d%1"), QStringLiteral("x")});
    }
    ini.ReadString(QStringLiteral("Info"), QStringLiteral("Language"), QString());
    return 0;
}
