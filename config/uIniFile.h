#pragma once
// A small INI reader/writer in the manner of the classic Windows INI files:
// section and key names are compared without regard to letter case, the file is
// UTF-8 text, and order, comments and unknown lines survive a rewrite.
#include <QString>
#include <QStringList>
#include <QVector>

class TIniFile {
public:
    explicit TIniFile(const QString& fileName);

    const QString& FileName() const { return m_fileName; }
    bool Exists() const;

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Any text that is not a whole decimal number yields the default.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // True for any non-zero number; a non-number yields the default.
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    bool ValueExists(const QString& section, const QString& key) const;
    // Keys of a section in file order, and key=value pairs of a section in file order.
    QStringList ReadSection(const QString& section) const;
    QVector<QPair<QString, QString>> ReadSectionValues(const QString& section) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    // Puts the comment line ("; " + comment) directly above the key unless the section
    // holds it already: it tells whoever edits the file what the key takes.
    void WriteComment(const QString& section, const QString& key, const QString& comment);

    // Writes the file when it was changed (a new file beside it, renamed over it, made
    // as every file of the program folder: see uFolderFile), and leaves it untouched
    // when not. Returns false when it cannot be written (WriteError says why), and
    // always for a file that could not be read (LoadError).
    bool UpdateFile();
    // Makes UpdateFile put the mode of an unchanged file right too (for a file that
    // holds a password), when the file is this user's.
    void SetPrivate(bool on) { m_private = on; }
    const QString& WriteError() const { return m_writeError; }

    // Why an existing file was not read: not a regular file (a FIFO, a device, a
    // folder), larger than 1 MB, or a read error. Empty when it was read or is missing;
    // the file then reads as empty.
    const QString& LoadError() const { return m_loadError; }

private:
    struct Line {
        QString key;    // empty for comments and blank lines
        QString value;
        QString raw;    // the line as read, for comments
    };
    struct Section {
        QString name;
        QVector<Line> lines;
    };
    void Load();
    const Section* FindSection(const QString& name) const;
    Section* FindSection(const QString& name);
    static const Line* FindLine(const Section& s, const QString& key);

    QString m_fileName;
    QVector<Line> m_preamble;
    QVector<Section> m_sections;
    QString m_loadError;
    QString m_writeError;
    bool m_dirty = false;
    bool m_private = false;
};
