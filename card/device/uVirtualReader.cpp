#include "card/device/uVirtualReader.h"

#include "card/device/uCardDump.h"
#include "config/uFolderFile.h"
#include "config/uRegularFile.h"
#include "config/uSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
QString& ReaderName()
{
    static QString name;
    return name;
}

QString ReaderFile(const char* extension)
{
    const QString stem = ReaderName().isEmpty() ? QStringLiteral("VirtualReader")
                                                : QStringLiteral("VirtualReader-") + ReaderName();
    return HomePath(stem + QLatin1String(extension));
}
}  // namespace

bool TVirtualReader::SelectReader(const QString& name)
{
    // The name becomes part of a file name: nothing that could leave the folder.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    if (!name.isEmpty() && !safe.match(name).hasMatch()) return false;
    ReaderName() = name;
    return true;
}

QString TVirtualReader::SelectedReader() { return ReaderName(); }

QString TVirtualReader::StatePath() { return ReaderFile(".txt"); }
QString TVirtualReader::LockPath() { return ReaderFile(".lock"); }

QString TVirtualReader::CardOnReader()
{
    QByteArray state;
    if (ReadRegularFile(StatePath(), 4096, &state, nullptr) != TFileRead::Read)
        return QString();
    // One path on one line: anything after it means the file was not written by PutCard.
    const QString text = QString::fromUtf8(state);
    const QString path = text.trimmed();
    if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')))
        return QString();
    return path;
}

bool TVirtualReader::PutCard(const QString& dumpFile, QString* error)
{
    const QString path = QFileInfo(dumpFile).absoluteFilePath();
    // The reader file holds one path per line: a path with a line break in it would
    // name another card.
    for (const QChar c : path) {
        if (c.category() == QChar::Other_Control) {
            if (error) *error = QStringLiteral("%1: a card path must not hold line breaks or control characters").arg(dumpFile);
            return false;
        }
    }
    QByteArray image;
    if (!TCardDump::Load(dumpFile, image, error))
        return false;
    // Renamed over the reader file itself: a link in its place is replaced, never
    // written through.
    return WriteFolderFile(StatePath(), path.toUtf8() + '\n', error);
}

bool TVirtualReader::TakeCard(QString* error)
{
    if (QFile::exists(StatePath()) && !QFile::remove(StatePath())) {
        if (error) *error = QStringLiteral("%1: cannot be removed").arg(StatePath());
        return false;
    }
    return true;
}
