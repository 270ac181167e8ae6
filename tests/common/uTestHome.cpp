/*
 * Isolates a test from the real program folder and from earlier tests by resetting the global
 * settings, globals and message table around a temporary folder. The language helpers then fill
 * that folder and choose the active file.
 */
#include "tests/common/uTestHome.h"

#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString SourcePath(const QString& relative) { return QDir(QStringLiteral(ZV_SOURCE_DIR)).filePath(relative); }
QString BuildHomePath(const QString& relative) { return QDir(QStringLiteral(ZV_BUILD_HOME)).filePath(relative); }

TTestHome::TTestHome(bool withLanguages)
{
    // The folder is switched first, so the loads below run with the test's own folder in force.
    SetProgramHome(m_dir.path());
    Settings() = TSettings();
    LoadSettings();
    Globals() = TGlobals();
    ClearMessageTable();
    if (withLanguages) {
        CopyLanguages();
        UseLanguage("English.ini");
    }
}

void TTestHome::CopyLanguages() const
{
    QDir().mkpath(File("Language"));
    // QFile::copy doesn't overwrite, so a language file the test has already written stays as it
    // is.
    for (const char* name : {"English.ini", "Chinese.ini"})
        QFile::copy(SourcePath(QStringLiteral("lang/") + name), File(QStringLiteral("Language/") + name));
}

TTestHome::~TTestHome() { ClearMessageTable(); }

QString TTestHome::File(const QString& relative) const { return QDir(m_dir.path()).filePath(relative); }

void TTestHome::WriteFile(const QString& relative, const QByteArray& content) const
{
    // Creates missing parents, so a path such as Language/English.ini works in an empty folder.
    QDir().mkpath(QFileInfo(File(relative)).absolutePath());
    QFile f(File(relative));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
}

void TTestHome::UseLanguage(const QString& fileName) const
{
    LoadLanguageList();
    const QStringList& list = LanguageList();
    // With no match the index keeps its old value, and the message table is loaded for that one.
    for (int i = 0; i < list.size(); ++i)
        if (QFileInfo(list.at(i)).fileName().compare(fileName, Qt::CaseInsensitive) == 0)
            LanguageIndex() = i;
    LoadMessageTable();
}
