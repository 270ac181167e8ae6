/*
 * Scans the script character by character and collects the current statement until a ";" or a GO
 * line hands it to Flush. The open quote and the block comment flag live outside the line loop, so
 * both can span lines.
 */
#include "db/uSqlScript.h"

namespace {
bool IsGoLine(const QString& line) { return line.trimmed().compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0; }

void Flush(QString& current, QStringList& out)
{
    const QString s = current.trimmed();
    if (!s.isEmpty())
        out << s;
    current.clear();
}
}  // namespace

QStringList SplitSqlScript(const QString& script)
{
    QStringList out;
    QString current;
    QChar quote;           // the open quote character, null outside quoted text
    bool inBlockComment = false;

    QString text = script;
    // The pair is replaced first; otherwise one Windows line end would become two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // Inside quoted text or a block comment, a line reading GO is content and ends nothing.
        if (quote.isNull() && !inBlockComment && IsGoLine(line)) {
            Flush(current, out);
            continue;
        }
        for (int i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            // Null at the end of a line, so a two-character mark is not joined across lines.
            const QChar next = i + 1 < line.size() ? line.at(i + 1) : QChar();
            if (inBlockComment) {
                if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                    inBlockComment = false;
                    ++i;
                }
                continue;
            }
            if (!quote.isNull()) {
                current += c;
                if (c == quote) {
                    // In 'it''s; ok' the doubled quote keeps the text open, so the semicolon after
                    // it does not split the statement.
                    if (next == quote) {  // a doubled quote stays inside the text
                        current += next;
                        ++i;
                    } else {
                        quote = QChar();
                    }
                }
                continue;
            }
            if (c == QLatin1Char('-') && next == QLatin1Char('-'))
                break;  // the rest of the line is a comment
            if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                inBlockComment = true;
                ++i;
                continue;
            }
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
                current += c;
                continue;
            }
            if (c == QLatin1Char(';')) {
                Flush(current, out);
                continue;
            }
            current += c;
        }
        // Added after a "--" comment too, so the last word before it does not run into the next
        // line.
        current += QLatin1Char('\n');
    }
    // The last statement may have no ";" or GO after it.
    Flush(current, out);
    return out;
}
