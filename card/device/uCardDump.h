#pragma once
// MIFARE Classic dump files in the raw ".mfd" layout (1024 bytes for a 1K card, 4096
// for a 4K card, block after block), as common NFC tools read and write them.
#include <QByteArray>
#include <QString>

class TCardDump {
public:
    // Reads a dump; false with a reason for a missing file or one of another size.
    static bool Load(const QString& path, QByteArray& image, QString* error);
    // Writes a whole dump, replacing the file in one step.
    static bool Save(const QString& path, const QByteArray& image, QString* error);
    // A blank card as it comes from a supplier: a random serial and its check byte
    // (BCC, the XOR of the four serial bytes) and the manufacturer bytes in block 0,
    // every trailer with the transport key as key A and key B and the transport
    // access bits, every other block zero.
    static QByteArray NewBlank(bool large);
    // The card as hex text, by sector and block, trailers marked.
    static QString Describe(const QByteArray& image);
};
