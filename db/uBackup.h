#pragma once
// Backup and restore of the whole database, without windows.
//
// The local file (SQLite): a backup is a compacted copy made by VACUUM INTO. A restore
// reads the backup as a regular file (a FIFO or a device never hangs it) whose size is
// what its header says (a cut or padded file is refused), copies it beside the
// database file, checks the copy once (PRAGMA quick_check and CheckHotelDatabase: the
// program's own tables and columns, nothing the table script does not make, the rows
// a first start needs) and only then renames it over the database file; the file
// before is kept as name + ".before-restore" (a second link to it, not a copy).
// The server (PostgreSQL): pg_dump -Fc; a restore checks the archive's entries
// (pg_restore --list: tables, their data, indexes, constraints, sequences, nothing
// else), restores it into a new database name + "_restoring", checks that, and only
// then swaps the names; the database before is dropped once the new one is connected.
// The tools run with an argument list; server, login, password and database name
// reach them through the environment, never on a command line.
//
// A backup is written to a temporary file beside the target (made as every file of
// the program folder: uFolderFile) and renamed into place only when it checks out,
// so a failed backup never leaves a half file under the chosen name. A refused or
// failed restore leaves the hotel as it was. After a restore the data module is
// connected again and the schema of an older backup upgraded.
#include "config/uOutcome.h"

#include <QDate>
#include <QString>
#include <functional>

// What a long step reports: the percentage done (-1 when unknown) and a line of
// detail (the tool's progress line, the step).
using TBackupProgress = std::function<void(int percent, const QString& detail)>;

// "Sdbk" for the server, "Adbk" for the local file.
QString BackupExtension(bool server);
// The file dialog filter of the kind: "*.Sdbk|*.sdbk" or "*.Adbk|*.adbk".
QString BackupFileFilter(bool server);
// "zuVuri_" + the date as yyyyMMdd, for example zuVuri_20090315.
QString ProposedBackupName(const QDate& date);

// Backs the connected database up into target. False with the reason in *error.
// *afterwards (when given) is what failed after the backup itself was made: the row
// of the operator log.
bool BackupDatabaseTo(const QString& target, QString* error, const TBackupProgress& progress = {},
                      TOutcome* afterwards = nullptr);
// Replaces the connected database with the backup in source and connects again.
// False with the reason in *error; the database is then the one before. *afterwards
// as above, and the upgrade of a restored backup of an older version.
bool RestoreDatabaseFrom(const QString& source, QString* error, const TBackupProgress& progress = {},
                         TOutcome* afterwards = nullptr);

// Whether a file is a sound backup of the kind (what the restore checks first; the
// server's restored database is checked again before it takes the hotel's place).
bool CheckBackupFile(const QString& path, bool server, QString* error);
