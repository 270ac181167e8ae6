#include "card/records/uInfoLinesFile.h"

#include "config/uProgramFolder.h"

#include "config/uFolderFile.h"
#include "config/uRegularFile.h"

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
    // Written beside and renamed over the old file, so a reader never meets half a file
    // and a link in its place is replaced, not written through.
    return WriteFolderFile(path, text, nullptr);
}

bool LoadInfoLines(const QString& path, TInfoLines& lines)
{
    lines.clear();
    // A FIFO or a device in its place must not hold the page up or fill the memory.
    QByteArray data;
    if (ReadRegularFile(path, kMaxInfoFileBytes, &data, nullptr) != TFileRead::Read) return false;
    const QList<QByteArray> raw = data.split('\n');
    for (int i = 0; i < raw.size(); ++i) {
        QString line = QString::fromUtf8(raw[i]);
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty() && i == raw.size() - 1) break;
        const int eq = line.indexOf('=');
        lines << (eq < 0 ? TInfoLine{line, QString()} : TInfoLine{line.left(eq), line.mid(eq + 1)});
    }
    return true;
}
