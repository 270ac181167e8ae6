#pragma once
// The virtual encoder's reader: which card dump file lies on it. The file
// "VirtualReader.txt" in the program folder holds the full path of that dump; no file
// (or an empty one) means no card. The card tool puts cards on and takes them off.
#include <QString>

class TVirtualReader {
public:
    // Which virtual reader the virtual encoder uses: empty for the one of the program
    // folder, else "VirtualReader-NAME.txt" beside it (a further encoder of the key
    // interface). A name is 1 to 32 letters, digits, "_" or "-"; false otherwise.
    static bool SelectReader(const QString& name);
    static QString SelectedReader();
    static QString StatePath();
    // The file that the virtual encoder locks while a program uses it.
    static QString LockPath();
    // Full path of the card on the reader, or empty.
    static QString CardOnReader();
    // Puts a dump file on the reader (it must be a 1K or 4K dump).
    static bool PutCard(const QString& dumpFile, QString* error);
    static bool TakeCard(QString* error);
};
