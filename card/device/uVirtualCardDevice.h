#pragma once
// Reader model 0: the virtual encoder. The card on it is a MIFARE Classic dump file
// (see TVirtualReader); every block written lands in the file at once. It behaves as
// a card does: key A of the sector trailer opens a sector, key A reads back as zeros,
// block 0 cannot be written, a failed authentication halts the card.
#include "card/device/uDeviceLock.h"
#include "card/device/uMifareCardDevice.h"
#include "card/device/uVirtualReader.h"

#include <QString>

class TVirtualCardDevice : public TMifareCardDevice {
public:
    // The encoder of the virtual reader of that name (TVirtualReader).
    explicit TVirtualCardDevice(const QString& readerName) : m_reader(readerName) {}
    ~TVirtualCardDevice() override;

protected:
    int32_t OpenReader(int port) override;
    void CloseReader() override;
    int32_t SelectCard(const uint8_t* serialOrNull, TSelectedCard& card) override;
    int32_t Authenticate(int block, const uint8_t* key6) override;
    int32_t ReadBlock(int block, uint8_t* data16) override;
    int32_t WriteBlock(int block, const uint8_t* data16) override;
    void LetCardGo() override;

private:
    // A descriptor of the selected card's file while it is still on the reader, else -1.
    int OpenCard(bool forWriting) const;

    TVirtualReader m_reader;
    TDeviceLock m_lock;
    QString m_cardPath;
    long long m_cardSize = 0;
    bool m_unsynced = false;  // blocks written since the last sync
};
