#include "card/records/uInfoLinesFile.h"

#include "config/uProgramFolder.h"

#include <QFile>

#include <cstdio>

namespace {
constexpr qint64 kMaxInfoFileBytes = 1 << 20;
}

QString LockInfoFile() { return HomePath(QStringLiteral("LockInfo.txt")); }
QString SecurityCardInfoFile() { return HomePath(QStringLiteral("SecruityCardInfo.txt")); }

bool SaveInfoLines(const QString& path, const TInfoLines& lines)
{
    QByteArray text;
    for (const TInfoLine& line : lines) {
        // A line break inside a value would split the row when the file is read back.
        QString value = line.Value;
        value.replace('\n', ' ').replace('\r', ' ');
        text += (line.Key + '=' + value).toUtf8() + '\n';
    }
    // Written beside and renamed over the old file, so a reader never meets half a file;
    // not synced to disk: the file is read back only while the card's rows are on screen.
    const QString next = path + QStringLiteral(".new");
    QFile file(next);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const bool written = file.write(text) == text.size();
    file.close();
    if (!written || std::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(next);
        return false;
    }
    return true;
}

bool LoadInfoLines(const QString& path, TInfoLines& lines)
{
    lines.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxInfoFileBytes) return false;
    const QList<QByteArray> raw = file.readAll().split('\n');
    for (int i = 0; i < raw.size(); ++i) {
        QString line = QString::fromUtf8(raw[i]);
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty() && i == raw.size() - 1) break;
        const int eq = line.indexOf('=');
        lines << (eq < 0 ? TInfoLine{line, QString()} : TInfoLine{line.left(eq), line.mid(eq + 1)});
    }
    return true;
}
