/*
 * Parses an INI file once, in the constructor, into a preamble and a list of sections, answers
 * reads from that memory and writes it back whole. Each line is held either as a key with its
 * value or as raw text, which is how comments and unknown lines survive. The writing methods
 * change only the memory and set m_dirty; UpdateFile then decides whether the file has to be
 * replaced. A load error blocks that replacement for the life of the object.
 */
#include "config/uIniFile.h"

#include "config/uFolderFile.h"
#include "config/uRegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

TIniFile::TIniFile(const QString& fileName) : m_fileName(fileName) { Load(); }

bool TIniFile::Exists() const { return QFileInfo::exists(m_fileName); }

void TIniFile::Load()
{
    QByteArray data;
    QString reason;
    // Only a refusal is recorded as an error; a missing file leaves the object empty, and
    // UpdateFile may then create it.
    if (ReadRegularFile(m_fileName, kMaxTextFileBytes, &data, &reason) == TFileRead::Refused)
        m_loadError = reason;
    if (data.isEmpty())
        return;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    const QString text = QString::fromUtf8(data);
    Section* current = nullptr;
    for (QString raw : text.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString t = raw.trimmed();
        if (t.startsWith('[') && t.endsWith(']')) {
            m_sections.push_back({t.mid(1, t.size() - 2).trimmed(), {}});
            // This pointer into m_sections holds only until the next push_back, which is followed
            // at once by a new assignment.
            current = &m_sections.back();
            continue;
        }
        Line line;
        const int eq = raw.indexOf('=');
        // Only the first '=' splits: "a = b=c" gives the key a and the value b=c, and is written
        // back as a=b=c. A line that starts with '=' has no key and is kept raw.
        if (!t.isEmpty() && !t.startsWith(';') && !t.startsWith('#') && eq > 0) {
            line.key = raw.left(eq).trimmed();
            line.value = raw.mid(eq + 1).trimmed();
        } else {
            line.raw = raw;
        }
        if (current)
            current->lines.push_back(line);
        else
            m_preamble.push_back(line);
    }
    // A trailing newline leaves one empty line behind; drop it so rewrites stay stable.
    QVector<Line>& last = m_sections.isEmpty() ? m_preamble : m_sections.back().lines;
    if (!last.isEmpty() && last.back().key.isEmpty() && last.back().raw.isEmpty())
        last.pop_back();
}

const TIniFile::Section* TIniFile::FindSection(const QString& name) const
{
    // When a section name occurs twice the first one answers; the later one is still written back,
    // but its keys cannot be reached by name.
    for (const Section& s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

TIniFile::Section* TIniFile::FindSection(const QString& name)
{
    return const_cast<Section*>(static_cast<const TIniFile*>(this)->FindSection(name));
}

const TIniFile::Line* TIniFile::FindLine(const Section& s, const QString& key)
{
    for (const Line& l : s.lines)
        if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    const Section* s = FindSection(section);
    return s && FindLine(*s, key);
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const Section* s = FindSection(section);
    if (!s)
        return def;
    const Line* l = FindLine(*s, key);
    return l ? l->value : def;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const QString v = ReadString(section, key, QString()).trimmed();
    bool ok = false;
    // The conversion fails on empty text, on "12x" and on a number outside the range of int, so a
    // missing key and a malformed value both give def.
    const int n = v.toInt(&ok, 10);
    return ok ? n : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const Section* s = FindSection(section))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty())
                keys << l.key;
    return keys;
}

QVector<QPair<QString, QString>> TIniFile::ReadSectionValues(const QString& section) const
{
    QVector<QPair<QString, QString>> out;
    if (const Section* s = FindSection(section))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty())
                out.push_back({l.key, l.value});
    return out;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    Section* s = FindSection(section);
    if (!s) {
        m_sections.push_back({section, {}});
        s = &m_sections.back();
    }
    for (Line& l : s->lines) {
        if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0) {
            // An equal value leaves m_dirty alone, so storing unchanged settings does not cause a
            // rewrite.
            if (l.value != value) {
                l.value = value;
                m_dirty = true;
            }
            return;
        }
    }
    // New keys go after the last key of the section, ahead of trailing blank lines.
    int pos = s->lines.size();
    // With the lines key, comment, blank, blank, pos goes from 4 to 2, so the new key lands below
    // the comment.
    while (pos > 0 && s->lines[pos - 1].key.isEmpty() && s->lines[pos - 1].raw.trimmed().isEmpty())
        --pos;
    s->lines.insert(pos, Line{key, value, QString()});
    m_dirty = true;
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteComment(const QString& section, const QString& key, const QString& comment)
{
    Section* s = FindSection(section);
    if (!s)
        return;
    const QString line = QStringLiteral("; ") + comment;
    int at = -1;
    // The search for the comment covers the whole section, even past the key, so repeated calls do
    // not stack copies; the first line with the key fixes the place.
    for (int i = 0; i < s->lines.size(); ++i) {
        const Line& l = s->lines[i];
        if (l.key.isEmpty() && l.raw.trimmed() == line)
            return;
        if (at < 0 && !l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0)
            at = i;
    }
    if (at < 0)
        return;
    s->lines.insert(at, Line{QString(), QString(), line});
    m_dirty = true;
}

bool TIniFile::UpdateFile()
{
    m_writeError.clear();
    // A file that could not be read is never replaced by what little is known of it.
    if (!m_loadError.isEmpty()) {
        m_writeError = m_loadError;
        return false;
    }
    // Unchanged: left alone, so a desk user can open a shared file another user wrote;
    // only its mode is put right, and only on one's own file.
    if (!m_dirty && Exists())
        return !m_private || FixFolderFileMode(m_fileName, &m_writeError);
    // Reached when something changed or the file does not exist yet, so even an unchanged object
    // creates its file.
    QString out;
    QTextStream ts(&out);
    // Lines end in a plain newline here, so a file read with CRLF endings is written back with LF.
    auto put = [&ts](const Line& l) {
        if (l.key.isEmpty())
            ts << l.raw << '\n';
        else
            ts << l.key << '=' << l.value << '\n';
    };
    for (const Line& l : m_preamble)
        put(l);
    for (const Section& s : m_sections) {
        ts << '[' << s.name << "]\n";
        for (const Line& l : s.lines)
            put(l);
    }
    ts.flush();
    // A new file beside it, made as every file of the program folder is, renamed over
    // the path itself (a link there is replaced, not written through).
    if (!WriteFolderFile(m_fileName, out.toUtf8(), &m_writeError))
        return false;
    // Cleared only once the write has succeeded, so after a failure the next UpdateFile tries
    // again.
    m_dirty = false;
    return true;
}
