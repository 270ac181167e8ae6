#pragma once
// What the zuvuri-card commands share: their own texts and numbers.
#include <QString>
#include <QStringList>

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
