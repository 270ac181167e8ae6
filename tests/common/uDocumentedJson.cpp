/*
 * Reads the JSON examples out of the manual texts and compares real command output with them by
 * keys and value types, not by values. Examples and output lines go through the same parser, which
 * records a test failure for bad text and carries on with an empty object.
 */
#include "tests/common/uDocumentedJson.h"

#include "tests/common/uTestHome.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {
QJsonObject ObjectOf(const QByteArray& text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << ": " << text.toStdString();
    EXPECT_TRUE(doc.isObject()) << text.toStdString();
    return doc.object();
}

void ExpectSameShape(const QJsonValue& got, const QJsonValue& documented, const QString& path)
{
    // A type mismatch ends this call alone, so the caller's loop still checks the remaining keys.
    ASSERT_EQ(got.type(), documented.type()) << "key " << path.toStdString();
    if (documented.isObject()) {
        const QJsonObject g = got.toObject(), d = documented.toObject();
        EXPECT_EQ(g.keys(), d.keys()) << "keys of " << path.toStdString();
        // A missing key was already reported by the key comparison above, so it is passed over
        // here.
        for (const QString& key : d.keys())
            if (g.contains(key))
                ExpectSameShape(g.value(key), d.value(key), path + QLatin1Char('.') + key);
    } else if (documented.isArray() && !documented.toArray().isEmpty() && !got.toArray().isEmpty()) {
        // An empty array on either side has no element to compare and passes. The path grows on
        // the way down, as in "object.rooms[0].name".
        ExpectSameShape(got.toArray().first(), documented.toArray().first(), path + QStringLiteral("[0]"));
    }
}
}  // namespace

QJsonObject DocumentedJson(const QString& command, const QString& term)
{
    QFile file(SourcePath(QStringLiteral("packaging/man/%1.txt").arg(command)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The whole line must equal two spaces plus the term, so a trailing blank in the manual
    // prevents a match.
    const int at = int(lines.indexOf(QStringLiteral("  ") + term));
    EXPECT_GE(at, 0) << "no example \"" << term.toStdString() << "\" in " << command.toStdString();
    if (at < 0)
        return {};
    QString json;
    // The description's example lines are those indented eight spaces.
    for (int i = at + 1; i < lines.size() && lines.at(i).startsWith(QLatin1String("      ")); ++i)
        if (lines.at(i).startsWith(QLatin1String("        ")))
            json += lines.at(i).trimmed();
    return ObjectOf(json.toUtf8());
}

QList<QJsonObject> JsonLines(const QString& output)
{
    QList<QJsonObject> objects;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        objects << ObjectOf(line.toUtf8());
    return objects;
}

void ExpectLikeDocumented(const QJsonObject& got, const QJsonObject& documented)
{
    ExpectSameShape(got, documented, QStringLiteral("object"));
}
