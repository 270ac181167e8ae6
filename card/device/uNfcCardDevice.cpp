#include "card/device/uNfcCardDevice.h"

#include "card/device/uCardGeometry.h"

#include <QFileInfo>
#include <cstring>
#include <nfc/nfc.h>

namespace {
// MIFARE Classic commands carried by the PN532's InDataExchange.
constexpr uint8_t mfAuthA = 0x60, mfRead = 0x30, mfWrite = 0xA0;

// SAK of a MIFARE Classic card: bit 3 marks Classic, bit 4 the 4K memory; bit 0 a Mini.
int32_t KindOfSak(uint8_t sak)
{
    // The mask drops the other SAK bits: 0x88 gives 0x08, a 1K card, while 0x09 keeps bit 0 and
    // matches no case.
    switch (sak & 0x19) {
    case 0x08: return ckClassic1K;
    case 0x18: return ckClassic4K;
    default: return ckNone;
    }
}
}  // namespace

// Closed here because the base destructor could no longer reach this class's CloseReader.
TNfcCardDevice::~TNfcCardDevice() { exit_dev(); }

QString TNfcCardDevice::ConnectionString(const QString& device, QString* lockPath)
{
    const QString value = device.trimmed();
    QString path;
    QString connstring;
    if (value.contains(':')) {
        connstring = value;
        // "pn532_uart:/dev/ttyUSB0:115200" gives /dev/ttyUSB0 to lock; "acr122_usb:001:004" gives
        // 001, which is no path, so nothing is locked.
        const QString port = value.section(':', 1, 1);  // "driver:port[:speed]"
        if (port.startsWith('/'))
            path = port;
    } else if (value.startsWith('/')) {
        connstring = QStringLiteral("pn532_uart:") + value;
        path = value;
    } else {
        connstring = value;
    }
    if (lockPath)
        *lockPath = path;
    return connstring;
}

int32_t TNfcCardDevice::OpenReader(int port)
{
    if (port < 0 || port > 3)
        return csPortNotFound;
    QString lockPath;
    const QString connstring = ConnectionString(m_deviceName, &lockPath);
    if (connstring.isEmpty())
        return csPortNotFound;
    // libnfc does not lock a serial port: the lock keeps a second program off it.
    if (!lockPath.isEmpty()) {
        if (const int32_t status = m_lock.Acquire(lockPath, false))
            return status;
    }
    const QByteArray cs = connstring.toLocal8Bit();
    nfc_connstring name = {};
    if (size_t(cs.size()) >= sizeof name) {
        m_lock.Release();
        return csOpenFailed;
    }
    memcpy(name, cs.constData(), size_t(cs.size()));
    nfc_init(&m_context);
    if (m_context)
        m_device = nfc_open(m_context, name);
    if (!m_device || nfc_initiator_init(m_device) < 0) {
        CloseReader();
        return csOpenFailed;
    }
    // As libnfc's own MIFARE tools: one selection attempt, no ISO14443-4 switch, and
    // the PN532 frames the MIFARE commands itself (InDataExchange).
    nfc_device_set_property_bool(m_device, NP_INFINITE_SELECT, false);
    nfc_device_set_property_bool(m_device, NP_AUTO_ISO14443_4, false);
    nfc_device_set_property_bool(m_device, NP_HANDLE_CRC, true);
    nfc_device_set_property_bool(m_device, NP_HANDLE_PARITY, true);
    if (nfc_device_set_property_bool(m_device, NP_EASY_FRAMING, true) < 0) {
        CloseReader();
        return csOpenFailed;
    }
    m_fieldOn = true;  // nfc_initiator_init leaves the field on
    return csOK;
}

// The field goes off: the card loses power and is in its first state when the field
// comes on again for the next operation, as after closing the reader.
void TNfcCardDevice::LetCardGo()
{
    if (m_device && m_fieldOn)
        nfc_device_set_property_bool(m_device, NP_ACTIVATE_FIELD, false);
    m_fieldOn = false;
    m_uidLength = 0;
}

void TNfcCardDevice::CloseReader()
{
    if (m_device)
        nfc_close(m_device);
    if (m_context)
        nfc_exit(m_context);
    m_device = nullptr;
    m_context = nullptr;
    m_fieldOn = false;
    m_uidLength = 0;
    m_lock.Release();
}

int32_t TNfcCardDevice::SelectCard(const uint8_t* serialOrNull, TSelectedCard& card)
{
    if (!m_device)
        return csNotOpen;
    if (!m_fieldOn) {
        if (nfc_device_set_property_bool(m_device, NP_ACTIVATE_FIELD, true) < 0)
            return csNoCard;
        m_fieldOn = true;
    }
    const nfc_modulation modulation{NMT_ISO14443A, NBR_106};
    nfc_target target;
    // Selecting the known card again: libnfc wants its whole UID (it adds the cascade tags).
    const bool again = serialOrNull && m_uidLength >= 4 && memcmp(serialOrNull, m_uid, 4) == 0;
    const int found = again ? nfc_initiator_select_passive_target(m_device, modulation, m_fullUid, m_uidLength, &target)
                      : serialOrNull ? nfc_initiator_select_passive_target(m_device, modulation, serialOrNull, 4, &target)
                                     : nfc_initiator_select_passive_target(m_device, modulation, nullptr, 0, &target);
    if (found <= 0)
        return csNoCard;
    const nfc_iso14443a_info& info = target.nti.nai;
    if (info.szUidLen < 4 || info.szUidLen > sizeof m_fullUid)
        return csNoCard;
    memcpy(m_fullUid, info.abtUid, info.szUidLen);
    m_uidLength = info.szUidLen;
    // A 7-byte UID card authenticates with its last four bytes.
    memcpy(m_uid, info.abtUid + info.szUidLen - 4, 4);
    memcpy(card.serial, m_uid, 4);
    card.kind = KindOfSak(info.btSak);
    return csOK;
}

int TNfcCardDevice::Transceive(const uint8_t* tx, size_t txLength, uint8_t* rx, size_t rxLength)
{
    if (!m_device)
        return NFC_EIO;
    return nfc_initiator_transceive_bytes(m_device, tx, txLength, rx, rxLength, -1);
}

int32_t TNfcCardDevice::Authenticate(int block, const uint8_t* key6)
{
    uint8_t tx[12] = {mfAuthA, uint8_t(block)};
    memcpy(tx + 2, key6, 6);
    memcpy(tx + 8, m_uid, 4);
    uint8_t rx[32];
    const int result = Transceive(tx, sizeof tx, rx, sizeof rx);
    // Authentication returns no data, so a count of zero is success.
    if (result >= 0)
        return csOK;
    return result == NFC_EMFCAUTHFAIL ? csAuthFailed : csNoCard;
}

int32_t TNfcCardDevice::ReadBlock(int block, uint8_t* data16)
{
    const uint8_t tx[2] = {mfRead, uint8_t(block)};
    uint8_t rx[32];
    const int result = Transceive(tx, sizeof tx, rx, sizeof rx);
    if (result != kBlockSize)
        return csReadFailed;
    memcpy(data16, rx, kBlockSize);
    return csOK;
}

int32_t TNfcCardDevice::WriteBlock(int block, const uint8_t* data16)
{
    uint8_t tx[2 + kBlockSize] = {mfWrite, uint8_t(block)};
    memcpy(tx + 2, data16, kBlockSize);
    uint8_t rx[32];
    return Transceive(tx, sizeof tx, rx, sizeof rx) >= 0 ? csOK : csWriteFailed;
}
