/*
 * Builds the program folder in a fixed order: the constructor only settles the path, then Prepare
 * checks it, creates it, copies files, writes the settings and last of all points the program home
 * at it. A failing step puts its reason in why and ends the call, so the program home moves only
 * after the steps before it succeeded. Prepare works once for a folder: after a success it is no
 * longer empty and would be refused.
 */
#include "tools/shots/uShotFolder.h"

#include "config/uIniFile.h"
#include "config/uSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

TShotFolder::TShotFolder(const QString& dir)
{
    if (dir.isEmpty()) {
        m_temp = std::make_unique<QTemporaryDir>();
        m_path = m_temp->path();
    } else {
        m_path = QDir(dir).absolutePath();
    }
}

bool TShotFolder::Prepare(QString* why)
{
    // Checked first, because an invalid QTemporaryDir has an empty path, which QDir would take as
    // the current directory.
    if (m_temp && !m_temp->isValid()) {
        *why = QStringLiteral("no temporary folder: ") + m_temp->errorString();
        return false;
    }
    QDir dir(m_path);
    // Never a folder in use: the run writes a database and settings of its own.
    if (dir.exists() && !dir.isEmpty()) {
        *why = m_path + QStringLiteral(" is not empty");
        return false;
    }
    if (!QDir().mkpath(m_path)) {
        *why = QStringLiteral("cannot create ") + m_path;
        return false;
    }
    if (!CopyShippedFiles(why) || !WriteSettings(why))
        return false;
    SetProgramHome(m_path);
    return true;
}

bool TShotFolder::CopyShippedFiles(QString* why) const
{
    const QDir shipped(QCoreApplication::applicationDirPath());
    // QFile::copy makes no folders, so Language must exist before the loop.
    QDir(m_path).mkpath(QStringLiteral("Language"));
    for (const char* name : {"Language/English.ini", "Language/Chinese.ini"}) {
        const QString relative = QLatin1String(name);
        if (!QFile::copy(shipped.filePath(relative), QDir(m_path).filePath(relative))) {
            *why = QStringLiteral("cannot copy ") + shipped.filePath(relative);
            return false;
        }
    }
    // Without it the splash shows its built-in picture.
    if (QFileInfo::exists(shipped.filePath(QStringLiteral("Setup.jpg"))))
        QFile::copy(shipped.filePath(QStringLiteral("Setup.jpg")), QDir(m_path).filePath(QStringLiteral("Setup.jpg")));
    return true;
}

bool TShotFolder::WriteSettings(QString* why) const
{
    TIniFile ini(QDir(m_path).filePath(QStringLiteral("Setup.ini")));
    ini.WriteBool("Startup", "LoginPrompt", false);
    ini.WriteInteger("DataBase", "type", 2);
    if (!ini.UpdateFile()) {
        *why = QStringLiteral("cannot write ") + QDir(m_path).filePath(QStringLiteral("Setup.ini"));
        return false;
    }
    return true;
}
