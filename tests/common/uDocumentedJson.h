#pragma once
// The JSON objects of the commands' --json as their manual pages document them: each
// example stands in the JSON OUTPUT section of packaging/man/COMMAND.txt under a term
// line ("  records --json (an opening record)"), on the lines of its description that
// are indented eight spaces.
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <ostream>

// Readable test failures for JSON objects.
inline void PrintTo(const QJsonObject& o, std::ostream* os)
{
    *os << QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

// The example under the term in the command's manual text; an empty object (and a
// test failure) when it is not there or is no JSON object.
QJsonObject DocumentedJson(const QString& command, const QString& term);

// Every line of a --json output as an object; a line that is none fails the test.
QList<QJsonObject> JsonLines(const QString& output);

// The object has exactly the documented keys, each with a value of the documented
// type (nested objects and the first element of arrays alike).
void ExpectLikeDocumented(const QJsonObject& got, const QJsonObject& documented);
