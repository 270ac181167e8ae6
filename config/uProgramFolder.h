#pragma once
// Where the program keeps its files, in the build folder and when installed.
//
// The program folder holds what one installation writes: Setup.ini, the database
// file, LockInfo.txt, SecruityCardInfo.txt, the virtual reader's files, backups. It is
// the first of:
//   1. --home DIR;
//   2. the environment variable ZUVURI_HOME;
//   3. the executable's folder when it holds a Setup.ini, or when it is writable and is
//      not the bin folder of an installed prefix (the build folder, a copied folder);
//   4. the installation's shared folder (/var/lib/zuvuri for the prefix /usr,
//      PREFIX/var/lib/zuvuri for another prefix) when it exists and the user may write it;
//   5. $XDG_DATA_HOME/zuVuri (~/.local/share/zuVuri), created when missing.
//
// The shipped files (Language/, Report/, help/, Setup.jpg, the table scripts) are read
// from the program folder when present there, else from PREFIX/share/zuvuri beside the
// executable, else from the executable's own folder (the build layout).
#include <QString>

// Everything the choice of the program folder depends on.
struct TFolderPlaces {
    QString homeOption;        // --home DIR (empty: not given)
    QString homeVariable;      // ZUVURI_HOME
    QString executableFolder;  // empty when the executable is unknown
    bool installedExecutable = false;  // the executable sits in PREFIX/bin beside PREFIX/share/zuvuri
    QString sharedFolder;      // /var/lib/zuvuri
    QString dataHome;          // XDG_DATA_HOME
    QString userHome;          // HOME
};

// The places of this process: the environment and the running executable.
TFolderPlaces CurrentFolderPlaces(const QString& homeOption = QString());
// The program folder for these places, in the order above. Looks at the file system
// but creates nothing.
QString ChooseProgramFolder(const TFolderPlaces& places);
// The per-user folder of rule 5: $XDG_DATA_HOME/zuVuri, or HOME/.local/share/zuVuri when
// XDG_DATA_HOME is unset or not an absolute path.
QString UserProgramFolder(const TFolderPlaces& places);

// Chooses the program folder of this process and sets it; the per-user folder is
// created (owner only) when it is the one chosen. Returns the folder.
QString ResolveProgramHome(const QString& homeOption = QString());

// The installation's shared folder when ResolveProgramHome passed it over for the
// per-user folder because this user may not write it (not in its group); else empty.
QString PassedOverSharedFolder();

// The program folder (resolved on first use when nobody has set it).
QString ProgramHome();
void SetProgramHome(const QString& dir);
// Full path of a file in the program folder.
QString HomePath(const QString& relative);

// PREFIX/share/zuvuri of an installed executable; empty in the build layout.
QString InstalledDataFolder();
// Full path of a shipped file or folder: in the program folder when it is there, else
// where the installation or the build keeps it. A file found nowhere is named in the
// program folder, so messages about it point there.
QString ShippedPath(const QString& relative);
