#pragma once
// Backup and restore of the whole database, without windows.
//
// The local file (SQLite): a backup is a compacted copy made by VACUUM INTO; a
// restore copies the backup beside the database file, checks the copy and only then
// puts it in the file's place (the file before is kept as name + ".before-restore").
// The server (PostgreSQL): pg_dump -Fc and pg_restore --single-transaction --clean
// --if-exists after the database's other sessions were ended. The tools run with an
// argument list; server, login, password and database name reach them through the
// environment, never on a command line.
//
// A backup is written to a temporary file beside the target and renamed into place
// only when it checks out (the file: PRAGMA quick_check and the zuVuri tables; a
// backup to be restored gets the full PRAGMA integrity_check;
// the server: pg_restore --list reads it and lists the zuVuri tables), so a failed
// backup never leaves a half file under the chosen name. A backup that does not
// check out is never restored. After a restore the data module is connected again.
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
bool BackupDatabaseTo(const QString& target, QString* error, const TBackupProgress& progress = {});
// Replaces the connected database with the backup in source and connects again.
// False with the reason in *error; the database is then the one before.
bool RestoreDatabaseFrom(const QString& source, QString* error, const TBackupProgress& progress = {});

// Whether a file is a sound backup of the kind (what the restore checks first).
bool CheckBackupFile(const QString& path, bool server, QString* error);
