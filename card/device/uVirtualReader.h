#pragma once
// A reader of the virtual encoder: which card dump file lies on it. The file
// "VirtualReader.txt" in the program folder holds the full path of that dump; no file
// (or an empty one) means no card. A named reader (a further encoder of the key
// interface) keeps its state in "VirtualReader-NAME.txt" beside it. The card tool
// puts cards on and takes them off.
#include <QString>

class TVirtualReader {
public:
    // The reader of the program folder, or the one of that name (ValidName).
    explicit TVirtualReader(const QString& name = QString()) : m_name(name) {}
    // A name is 1 to 32 letters, digits, "_" or "-" (it becomes part of a file name),
    // or empty for the program folder's reader.
    static bool ValidName(const QString& name);
    QString Name() const { return m_name; }

    QString StatePath() const;
    // The file that the virtual encoder locks while a program uses it.
    QString LockPath() const;
    // Full path of the card on the reader, or empty.
    QString CardOnReader() const;
    // Puts a dump file on the reader (it must be a 1K or 4K dump).
    bool PutCard(const QString& dumpFile, QString* error) const;
    bool TakeCard(QString* error) const;

private:
    QString File(const char* extension) const;

    QString m_name;
};
