#pragma once
// What the zuvuri-card commands share: their options, their own texts and numbers.
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// The options of one command line: each valued option with its values in order, the
// flags given, and the words that are no option.
struct TToolOptions {
    QMap<QString, QStringList> values;
    QSet<QString> flags;
    QStringList positional;
    QString Value(const QString& name) const { return values.value(name).value(0); }
    bool Has(const QString& name) const { return values.contains(name) || flags.contains(name); }
    QStringList Names() const { return values.keys() + flags.values(); }
};

// Reads args: an option of `valued` takes the next word as its value, one of `flags`
// stands alone; any other "--" word is refused. False with *error on a usage error.
bool ParseToolOptions(const QStringList& args, const QStringList& valued, const QStringList& flags, TToolOptions* o,
                      QString* error);

// The tool's own texts, from the [zuvuriCard] section of the active language file; the
// English text stands when the file has none. Arguments fill %1, %2, ... in one pass:
// a value that itself holds "%1" is inserted as it stands.
QString ToolText(const char* key, const char* english, const QStringList& args = {});

// %1..%9 of text replaced by the arguments in one pass: a value (a translated text, a
// card field) that itself holds "%1" is inserted as it stands and never read as a
// placeholder. A placeholder without its argument stays.
QString Substituted(const QString& text, const QStringList& args);

// A whole number typed on the command line (spaces around it allowed).
bool ToolNumber(const QString& text, int* value);
