#include "card/device/uVirtualReader.h"

#include "card/device/uCardDump.h"
#include "config/uFolderFile.h"
#include "config/uRegularFile.h"
#include "config/uSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

QString TVirtualReader::File(const char* extension) const
{
    // A name that is not valid never reaches the disk: it names no file at all.
    const QString stem = m_name.isEmpty() ? QStringLiteral("VirtualReader") : QStringLiteral("VirtualReader-") + m_name;
    return ValidName(m_name) ? HomePath(stem + QLatin1String(extension)) : QString();
}

bool TVirtualReader::ValidName(const QString& name)
{
    // The name becomes part of a file name: nothing that could leave the folder.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    return name.isEmpty() || safe.match(name).hasMatch();
}

QString TVirtualReader::StatePath() const { return File(".txt"); }
QString TVirtualReader::LockPath() const { return File(".lock"); }

QString TVirtualReader::CardOnReader() const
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

bool TVirtualReader::PutCard(const QString& dumpFile, QString* error) const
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

bool TVirtualReader::TakeCard(QString* error) const
{
    if (QFile::exists(StatePath()) && !QFile::remove(StatePath())) {
        if (error) *error = QStringLiteral("%1: cannot be removed").arg(StatePath());
        return false;
    }
    return true;
}
