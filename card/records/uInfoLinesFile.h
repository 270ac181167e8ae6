#pragma once
// The text copy of the last card's information list in the program folder:
// "LockInfo.txt" (query card) and "SecruityCardInfo.txt" (security card), one
// key=value line per row, UTF-8, overwritten at each read.
#include "card/records/uRecordRows.h"

QString LockInfoFile();           // ProgramHome()/LockInfo.txt
QString SecurityCardInfoFile();   // ProgramHome()/SecruityCardInfo.txt

// Replaces the file as a whole (never half written). False when it cannot be written.
bool SaveInfoLines(const QString& path, const TInfoLines& lines);
// The lines of the file (the key up to the first "="); false when it is missing or
// cannot be read (lines then empty). Files above 1 MB are refused.
bool LoadInfoLines(const QString& path, TInfoLines& lines);
