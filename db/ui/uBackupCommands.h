#pragma once
// The commands Data Backup and Data Restore: the file dialog, a progress window
// while the backup or restore runs, and the outcome box.
class QWidget;

// Asks for the target file (proposed: zuVuri_ + today, the kind's extension) and
// backs the database up: "DB_MSG_0004" when done, "DB_MSG_0005" with the reason when
// not. Cancelling the file dialog does nothing.
void BackupDatabase(QWidget* parent);
// Asks for the backup file and whether it is to replace the database ("DB_MSG_3103",
// No by default), and restores it: "DB_MSG_0007" when done, "DB_MSG_0008" with the
// reason when not (the database is then the one before). True when restored.
bool RestoreDatabase(QWidget* parent);
