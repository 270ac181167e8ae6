/*
 * Finds the usable language files and serves the message texts of the active one, all from state
 * shared in this unit. LoadLanguageList has to run first, because the active language is an index
 * into its list. LoadMessageTable then fills the table that LangText reads. The index lives in the
 * settings, and changing it alone leaves the old texts in place until the table is loaded again.
 */
#include "config/uLanguage.h"

#include "config/uIniFile.h"
#include "config/uQtTranslations.h"
#include "config/uSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {
QStringList g_list;
QStringList g_problems;
QHash<QString, QString> g_messages;  // keys upper-cased
bool g_builtInAllowed = false;
bool g_usingBuiltIn = false;

// A missing file or a blank language name is passed over silently; only a file that could not be
// read is added to the problems.
bool IsUsable(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    const TIniFile ini(path);
    if (!ini.LoadError().isEmpty()) {
        g_problems << ini.LoadError();
        return false;
    }
    return !ini.ReadString("Info", "Language", QString()).trimmed().isEmpty();
}
}  // namespace

// Resources of a static library are registered before their first use (outside any
// namespace: the macro declares the library's registration function).
static void InitLanguageResources() { Q_INIT_RESOURCE(lang); }

// The positions depend on which files are usable: without a usable Chinese.ini, English.ini gets
// index 0 instead of 1.
void LoadLanguageList()
{
    g_list.clear();
    g_problems.clear();
    g_usingBuiltIn = false;
    const QDir dir(ShippedPath("Language"));
    const QStringList fixed{"Chinese.ini", "English.ini"};
    for (const QString& name : fixed) {
        // The file system is case-sensitive here: find the fixed names in any case.
        const QStringList hits = dir.entryList({name}, QDir::Files);
        // Without a hit the fixed name is used as it is, and IsUsable then turns it down as
        // missing.
        const QString path = dir.filePath(hits.isEmpty() ? name : hits.first());
        if (IsUsable(path))
            g_list << path;
    }
    // System entries too (a FIFO, a device): they are reported, not read.
    QStringList others = dir.entryList({"*.ini", "*.INI", "*.Ini"}, QDir::Files | QDir::System, QDir::Name);
    others.removeDuplicates();
    for (const QString& name : others) {
        // The two fixed files were handled above and would otherwise be listed twice.
        if (fixed.contains(name, Qt::CaseInsensitive))
            continue;
        const QString path = dir.filePath(name);
        if (IsUsable(path))
            g_list << path;
    }
    if (g_list.isEmpty() && g_builtInAllowed) {
        InitLanguageResources();
        for (const char* name : {":/lang/Chinese.ini", ":/lang/English.ini"})
            if (IsUsable(QLatin1String(name)))
                g_list << QLatin1String(name);
        g_usingBuiltIn = !g_list.isEmpty();
    }
}

void AllowBuiltInLanguages(bool allow) { g_builtInAllowed = allow; }

bool UsingBuiltInLanguages() { return g_usingBuiltIn; }

const QStringList& LanguageList() { return g_list; }

const QStringList& LanguageFileProblems() { return g_problems; }

int& LanguageIndex() { return Settings().LanguageDefault; }

QString ActiveLanguageFile()
{
    const int i = LanguageIndex();
    return (i >= 0 && i < g_list.size()) ? g_list.at(i) : QString();
}

void LoadMessageTable()
{
    const QString file = ActiveLanguageFile();
    if (file.isEmpty())
        return;
    g_messages.clear();
    const TIniFile ini(file);
    // The first of two equal keys wins, as in the lookups of TIniFile.
    for (const auto& kv : ini.ReadSectionValues("Message"))
        if (!g_messages.contains(kv.first.toUpper()))
            g_messages.insert(kv.first.toUpper(), kv.second);
    LoadQtTranslations(QtLocaleOf(file));
}

void ClearMessageTable() { g_messages.clear(); }

QString LangText(const QString& key)
{
    const auto it = g_messages.constFind(key.toUpper());
    return it == g_messages.constEnd() ? key : it.value();
}

bool LangTextDefined(const QString& key)
{
    const QString t = LangText(key);
    return !t.trimmed().isEmpty() && t != key;
}

// Works in one pass and does not scan inserted values, so a "%s" inside a value stays. "%s of
// %d%%" with "3" and "5" gives "3 of 5%". Both placeholders take the next value as text, with no
// check that "%d" gets a number.
QString LangFormat(const QString& text, const QStringList& args)
{
    QString out;
    int next = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == '%' && i + 1 < text.size()) {
            const QChar d = text.at(i + 1);
            if ((d == 's' || d == 'd') && next < args.size()) {
                out += args.at(next++);
                ++i;
                continue;
            }
            if (d == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}
