/*
 * Keeps one temporary folder in a function-local static: the first FuzzHome call creates it and
 * makes it the program home, and WriteFuzzFile resolves its paths against it.
 */
#include "tests/fuzz/uFuzzHome.h"

#include "config/uLanguage.h"
#include "config/uProgramFolder.h"
#include "config/uSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

QString FuzzHome(bool withLanguage)
{
    // withLanguage counts only in the call that creates the folder; a later FuzzHome(true) adds no
    // language file.
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zv-fuzz-XXXXXX"));
        SetProgramHome(dir->path());
        if (withLanguage) {
            QDir(dir->path()).mkpath(QStringLiteral("Language"));
            QFile::copy(QStringLiteral(ZV_SOURCE_DIR "/lang/English.ini"), dir->filePath(QStringLiteral("Language/English.ini")));
            LoadLanguageList();
            LanguageIndex() = 0;
            LoadMessageTable();
        }
    }
    return dir->path();
}

void WriteFuzzFile(const QString& relative, const uint8_t* data, size_t size)
{
    QFile f(QDir(FuzzHome()).filePath(relative));
    // Truncating keeps the tail of a longer earlier input out of this one.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char*>(data), qint64(size));
}
