/*
 * Fills placeholders, looks up the tool's translated texts and parses whole numbers for the card
 * commands.
 */
#include "card/tool/uToolOptions.h"

#include "config/uIniFile.h"
#include "config/uLanguage.h"

QString Substituted(const QString& text, const QStringList& args)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Only one digit is read, so "%12" is argument 1 followed by a 2; "%0" stays as text.
        const int n = i + 1 < text.size() ? text.at(i + 1).digitValue() : -1;
        if (c == QLatin1Char('%') && n >= 1 && n <= args.size()) {
            out += args.at(n - 1);
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

QString ToolText(const char* key, const char* english, const QStringList& args)
{
    QString text = QString::fromLatin1(english);
    const QString file = ActiveLanguageFile();
    // The English text is the default of the lookup, so a missing key still gives a message.
    if (!file.isEmpty())
        text = TIniFile(file).ReadString(QStringLiteral("zuvuriCard"), QString::fromLatin1(key), text);
    return Substituted(text, args);
}

bool ToolNumber(const QString& text, int* value)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}
