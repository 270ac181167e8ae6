/*
 * Keeps a card as a plain file: the bytes of its blocks in order, 1024 for a 1K card and 4096 for
 * a 4K card. NewBlank makes such an image in memory, Save writes it, Load reads it back and
 * Describe turns it into text. Only Load checks the size; Save writes what it is given. The sector
 * helpers hide that sectors of a 4K card differ in length.
 */
#include "card/device/uCardDump.h"

#include "card/device/uCardGeometry.h"
#include "config/uFolderFile.h"
#include "config/uRegularFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <cstring>

bool TCardDump::Load(const QString& path, QByteArray& image, QString* error)
{
    // A FIFO or a device in the card's place must not hold up the reader.
    QByteArray data;
    // Reads at most the size of the largest card. The caller's image is assigned only after both
    // checks, so a failed load leaves it as it was.
    QString reason;
    if (ReadRegularFile(path, kCard4KBytes, &data, &reason) != TFileRead::Read) {
        if (error) *error = reason;
        return false;
    }
    if (BlockCountOfSize(int(data.size())) == 0) {
        if (error)
            *error = QStringLiteral("%1: not a card dump (%2 bytes; a 1K card has 1024, a 4K card 4096)")
                         .arg(path).arg(data.size());
        return false;
    }
    image = data;
    return true;
}

bool TCardDump::Save(const QString& path, const QByteArray& image, QString* error)
{
    return WriteFolderFile(path, image, error);
}

QByteArray TCardDump::NewBlank(bool large)
{
    const int size = large ? kCard4KBytes : kCard1KBytes;
    QByteArray image(size, '\0');
    uint8_t* card = reinterpret_cast<uint8_t*>(image.data());
    const quint32 serial = QRandomGenerator::system()->generate();
    // Lowest byte first: 0x12345678 becomes 78 56 34 12, and the check byte after it is 78 ^ 56 ^
    // 34 ^ 12 = 08.
    for (int i = 0; i < 4; ++i)
        card[i] = uint8_t(serial >> (8 * i));
    card[4] = card[0] ^ card[1] ^ card[2] ^ card[3];
    // SAK and ATQA as the card answers a selection, then manufacturer data.
    const uint8_t manufacturer[11] = {uint8_t(large ? 0x18 : 0x08), uint8_t(large ? 0x02 : 0x04), 0x00,
                                      0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69};
    // Bytes 5 to 15, which completes the 16 bytes of block 0.
    memcpy(card + 5, manufacturer, sizeof manufacturer);
    for (int sector = 0; sector < SectorCountOfSize(size); ++sector) {
        uint8_t* trailer = card + TrailerOfSector(sector) * kBlockSize;
        // Key A, access bits and key B fill the trailer's 16 bytes (6 + 4 + 6); both keys are the
        // transport key.
        memcpy(trailer, kTransportKey, 6);
        memcpy(trailer + 6, kTransportAccessBits, 4);
        memcpy(trailer + 10, kTransportKey, 6);
    }
    return image;
}

QString TCardDump::Describe(const QByteArray& image)
{
    // Expects an image of a valid card size; anything other than 4096 bytes is labelled 1K.
    const int size = int(image.size());
    const uint8_t* card = reinterpret_cast<const uint8_t*>(image.constData());
    QString text = QStringLiteral("%1 card, serial %2\n")
                       .arg(size == kCard4KBytes ? QStringLiteral("4K") : QStringLiteral("1K"),
                            QString::fromLatin1(image.left(4).toHex().toUpper()));
    for (int sector = 0; sector < SectorCountOfSize(size); ++sector) {
        text += QStringLiteral("Sector %1\n").arg(sector, 2);
        for (int block = FirstBlockOfSector(sector); block <= TrailerOfSector(sector); ++block) {
            // Wraps the bytes without copying them, so it is valid only while image lives.
            const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(card + block * kBlockSize),
                                                             kBlockSize);
            text += QStringLiteral("  %1  %2%3\n")
                        .arg(block, 3)
                        .arg(QString::fromLatin1(bytes.toHex(' ').toUpper()))
                        .arg(IsTrailerBlock(block) ? QStringLiteral("  trailer") : QString());
        }
    }
    return text;
}
