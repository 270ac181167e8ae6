#include "card/device/uVirtualReader.h"

#include "card/device/uCardDump.h"
#include "config/uSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString TVirtualReader::StatePath() { return HomePath(QStringLiteral("VirtualReader.txt")); }
QString TVirtualReader::LockPath() { return HomePath(QStringLiteral("VirtualReader.lock")); }

QString TVirtualReader::CardOnReader()
{
    QFile file(StatePath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readLine(4096)).trimmed();
}

bool TVirtualReader::PutCard(const QString& dumpFile, QString* error)
{
    QByteArray image;
    if (!TCardDump::Load(dumpFile, image, error))
        return false;
    QSaveFile state(StatePath());
    if (!state.open(QIODevice::WriteOnly) ||
        state.write(QFileInfo(dumpFile).absoluteFilePath().toUtf8() + '\n') < 0 || !state.commit()) {
        if (error) *error = QStringLiteral("%1: %2").arg(StatePath(), state.errorString());
        return false;
    }
    return true;
}

bool TVirtualReader::TakeCard(QString* error)
{
    if (QFile::exists(StatePath()) && !QFile::remove(StatePath())) {
        if (error) *error = QStringLiteral("%1: cannot be removed").arg(StatePath());
        return false;
    }
    return true;
}
