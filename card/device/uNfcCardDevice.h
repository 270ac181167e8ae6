#pragma once
// Reader model 1: a MIFARE Classic card on an NFC encoder through libnfc (a PN532 on a
// serial port, an ACR122 on USB), named by the device it is created for: a device
// path ("/dev/ttyUSB0") is a PN532 on that serial device; a value with a ':' (or a
// bare driver name such as "acr122_usb") is a libnfc connection string.
#include "card/device/uDeviceLock.h"
#include "card/device/uMifareCardDevice.h"

#include <QString>

struct nfc_context;
struct nfc_device;

class TNfcCardDevice : public TMifareCardDevice {
public:
    explicit TNfcCardDevice(const QString& device) : m_deviceName(device) {}
    ~TNfcCardDevice() override;

    // The libnfc connection string of a Reader.Device value, and the device file to lock
    // (empty when the device is not a file, e.g. USB).
    static QString ConnectionString(const QString& device, QString* lockPath);

protected:
    int32_t OpenReader(int port) override;
    void CloseReader() override;
    int32_t SelectCard(const uint8_t* serialOrNull, TSelectedCard& card) override;
    int32_t Authenticate(int block, const uint8_t* key6) override;
    int32_t ReadBlock(int block, uint8_t* data16) override;
    int32_t WriteBlock(int block, const uint8_t* data16) override;
    void LetCardGo() override;

private:
    int Transceive(const uint8_t* tx, size_t txLength, uint8_t* rx, size_t rxLength);

    QString m_deviceName;
    TDeviceLock m_lock;
    nfc_context* m_context = nullptr;
    nfc_device* m_device = nullptr;
    uint8_t m_uid[4] = {};       // the four UID bytes that authentication uses
    uint8_t m_fullUid[10] = {};
    size_t m_uidLength = 0;
    bool m_fieldOn = false;      // the RF field; off between the operations of a kept reader
};
