#pragma once
// The throw-away program folder of the picture run: the shipped language files and
// splash picture copied from the program folder this tool was built into, and a
// Setup.ini for the built-in SQLite database without the database dialog. The
// program folder is pointed at it.
#include <QString>
#include <QTemporaryDir>

#include <memory>

class TShotFolder {
public:
    // dir: the folder to build, which must be new or empty and is kept afterwards;
    // empty: a temporary folder, removed again at the end.
    explicit TShotFolder(const QString& dir);
    // False, with the reason, when the folder cannot be made.
    bool Prepare(QString* why);
    QString Path() const { return m_path; }

private:
    bool CopyShippedFiles(QString* why) const;
    bool WriteSettings(QString* why) const;

    std::unique_ptr<QTemporaryDir> m_temp;
    QString m_path;
};
