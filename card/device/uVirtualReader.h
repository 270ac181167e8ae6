#pragma once
// The virtual encoder's reader: which card dump file lies on it. The file
// "VirtualReader.txt" in the program folder holds the full path of that dump; no file
// (or an empty one) means no card. The card tool puts cards on and takes them off.
#include <QString>

class TVirtualReader {
public:
    static QString StatePath();
    // The file that the virtual encoder locks while a program uses it.
    static QString LockPath();
    // Full path of the card on the reader, or empty.
    static QString CardOnReader();
    // Puts a dump file on the reader (it must be a 1K or 4K dump).
    static bool PutCard(const QString& dumpFile, QString* error);
    static bool TakeCard(QString* error);
};
