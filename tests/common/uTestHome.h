#pragma once
// A fresh temporary program folder for one test: the program folder is pointed at
// it, the settings are reset to their defaults, and the message table is cleared.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>

// Readable test failures for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(", ").toStdString() << ']'; }

class TTestHome {
public:
    // withLanguages copies the shipped Language/ files into the folder and loads
    // the English one.
    explicit TTestHome(bool withLanguages = false);
    ~TTestHome();
    QString Path() const { return m_dir.path(); }
    QString File(const QString& relative) const;
    void WriteFile(const QString& relative, const QByteArray& content) const;
    // Copies the shipped English and Chinese files into Language/.
    void CopyLanguages() const;
    // Loads the language list and the [Message] section of the named file
    // ("English.ini" or "Chinese.ini").
    void UseLanguage(const QString& fileName) const;

private:
    QTemporaryDir m_dir;
};

// Where the shipped files are: the source tree and the built program folder.
QString SourcePath(const QString& relative);
QString BuildHomePath(const QString& relative);
