#include "config/uProgramFolder.h"

#include "config/uFolderFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>


namespace {
QString g_home;
QString g_passedOver;

// A relative folder is fixed against the current directory now, so a later change of directory
// does not move it.
QString Absolute(const QString& dir) { return QDir::cleanPath(QDir(dir).absolutePath()); }

// Empty means not known. Callers test for that, because QDir takes an empty path as the current
// directory.
QString ExecutableFolder()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

// PREFIX/share/zuvuri seen from PREFIX/bin, whether or not it exists.
QString DataFolderBeside(const QString& executableFolder)
{
    return QDir::cleanPath(QDir(executableFolder).filePath(QStringLiteral(ZV_BIN_TO_DATA)));
}

// The installation's shared folder. The prefix /usr keeps its variable data in /var
// (as GNU and Debian lay it out), any other prefix in PREFIX/var.
QString SharedFolderOf(const QString& executableFolder, bool installed)
{
    const QString system = QStringLiteral("/var/lib/zuvuri");
    if (!installed)
        return system;
    // Links are resolved first, so a prefix that is a link to /usr also counts as /usr. The prefix
    // /opt/x gives /opt/x/var/lib/zuvuri.
    const QString prefix = QFileInfo(QDir(executableFolder).filePath(QStringLiteral(ZV_BIN_TO_PREFIX))).canonicalFilePath();
    if (prefix == QLatin1String("/usr"))
        return system;
    return QDir(prefix).filePath(QStringLiteral("var/lib/zuvuri"));
}

// Where shipped files are when the program folder does not have them.
QString ShippedFolder()
{
    // A program that is not installed expects the shipped files beside its executable.
    const QString installed = InstalledDataFolder();
    return installed.isEmpty() ? ExecutableFolder() : installed;
}
}  // namespace

TFolderPlaces CurrentFolderPlaces(const QString& homeOption)
{
    TFolderPlaces p;
    p.homeOption = homeOption;
    p.homeVariable = qEnvironmentVariable("ZUVURI_HOME");
    p.executableFolder = ExecutableFolder();
    // The program counts as installed when the data folder exists at its place relative to the
    // executable.
    p.installedExecutable = !p.executableFolder.isEmpty() && QFileInfo(DataFolderBeside(p.executableFolder)).isDir();
    p.sharedFolder = SharedFolderOf(p.executableFolder, p.installedExecutable);
    p.dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    p.userHome = QDir::homePath();
    return p;
}

QString UserProgramFolder(const TFolderPlaces& places)
{
    // A relative XDG_DATA_HOME is invalid and to be ignored.
    const QString base = !places.dataHome.isEmpty() && QDir::isAbsolutePath(places.dataHome)
                             ? places.dataHome
                             : QDir(places.userHome).filePath(QStringLiteral(".local/share"));
    return QDir::cleanPath(QDir(base).filePath(QStringLiteral("zuVuri")));
}

// The first match wins: the option, the variable, the executable's folder, the shared folder, the
// user's folder. The option and the variable are taken even when their folder does not exist.
QString ChooseProgramFolder(const TFolderPlaces& places)
{
    if (!places.homeOption.isEmpty())
        return Absolute(places.homeOption);
    if (!places.homeVariable.isEmpty())
        return Absolute(places.homeVariable);
    if (!places.executableFolder.isEmpty()) {
        const QDir exe(places.executableFolder);
        // A Setup.ini beside the executable settles it, also in an installed or read-only folder.
        if (QFileInfo(exe.filePath(QStringLiteral("Setup.ini"))).isFile())
            return Absolute(places.executableFolder);
        // An installed bin folder is never a program folder by being writable: that is
        // /usr/bin for root.
        if (!places.installedExecutable && QFileInfo(places.executableFolder).isWritable())
            return Absolute(places.executableFolder);
    }
    // A shared folder this user cannot write to is passed over for the user's own.
    const QFileInfo shared(places.sharedFolder);
    if (!places.sharedFolder.isEmpty() && shared.isDir() && shared.isWritable())
        return Absolute(places.sharedFolder);
    return UserProgramFolder(places);
}

QString ResolveProgramHome(const QString& homeOption)
{
    const TFolderPlaces places = CurrentFolderPlaces(homeOption);
    const QString folder = ChooseProgramFolder(places);
    const QFileInfo shared(places.sharedFolder);
    g_passedOver.clear();
    if (folder == UserProgramFolder(places)) {
        // The installation's hotel is there, but not for this user: say so, or the
        // desk silently keeps a hotel of its own.
        if (!places.sharedFolder.isEmpty() && shared.isDir() && !shared.isWritable())
            g_passedOver = Absolute(places.sharedFolder);
        if (!QFileInfo::exists(folder))
            MakeFolder(folder, nullptr);
    }
    SetProgramHome(folder);
    return folder;
}

QString PassedOverSharedFolder() { return g_passedOver; }

// Resolves on first use when no folder was set. Without an application object it returns empty and
// stores nothing, so a later call can still resolve.
QString ProgramHome()
{
    if (g_home.isEmpty() && QCoreApplication::instance())
        ResolveProgramHome();
    return g_home;
}

void SetProgramHome(const QString& dir) { g_home = Absolute(dir); }

QString HomePath(const QString& relative) { return QDir(ProgramHome()).filePath(relative); }

QString InstalledDataFolder()
{
    const QString exe = ExecutableFolder();
    if (exe.isEmpty())
        return QString();
    const QString data = DataFolderBeside(exe);
    return QFileInfo(data).isDir() ? data : QString();
}

// A file in the program folder hides the shipped one of the same name. When neither exists the
// path in the program folder is returned, so a result does not prove that the file is there.
QString ShippedPath(const QString& relative)
{
    const QString local = HomePath(relative);
    if (QFileInfo::exists(local))
        return local;
    const QString folder = ShippedFolder();
    if (!folder.isEmpty()) {
        const QString shipped = QDir(folder).filePath(relative);
        if (QFileInfo::exists(shipped))
            return shipped;
    }
    return local;
}
