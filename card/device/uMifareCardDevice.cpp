#include "card/device/uMifareCardDevice.h"

#include "card/device/uCardGeometry.h"
#include "cipher/uCipher.h"
#include "config/uSettings.h"

#include <cstring>

int32_t TMifareCardDevice::Result(int32_t status)
{
    m_lastError = status;
    return status;
}

void TMifareCardDevice::Halt()
{
    m_halted = true;
    m_authSector = -1;
}

void TMifareCardDevice::ForgetCard()
{
    m_selected = false;
    m_halted = false;
    m_authSector = -1;
    m_card = TSelectedCard();
}

void TMifareCardDevice::ReleaseCard()
{
    if (m_open)
        LetCardGo();
    ForgetCard();
}

int TMifareCardDevice::CardBytes() const
{
    return m_card.kind == ckClassic4K ? kCard4KBytes : m_card.kind == ckClassic1K ? kCard1KBytes : 0;
}

// The baud rate is the encoder's business: the program always passes 9600.
int32_t TMifareCardDevice::init_dev(int port, int /*baud*/)
{
    exit_dev();
    const int32_t status = OpenReader(port);
    m_open = status == csOK;
    return Result(status);
}

int32_t TMifareCardDevice::exit_dev()
{
    if (m_open)
        CloseReader();
    m_open = false;
    m_accepted = false;
    ForgetCard();
    return Result(csOK);
}

// The encoder works only for a program that knows its 3-byte device key ([Reader]
// ReaderKey, six hex digits).
int32_t TMifareCardDevice::auth_dev(int /*mode*/, int keyLength, const uint8_t* deviceKey)
{
    if (!m_open)
        return Result(csNotOpen);
    bool ok = false;
    const QByteArray expected = HexToBytes(Settings().ReaderKey.trimmed(), &ok);
    m_accepted = ok && expected.size() == 3 && keyLength == 3 && deviceKey &&
                 memcmp(expected.constData(), deviceKey, 3) == 0;
    return Result(m_accepted ? csOK : csDeviceKey);
}

int32_t TMifareCardDevice::beep(int, int) { return Result(m_open ? csOK : csNotOpen); }

int32_t TMifareCardDevice::ReadyForCard()
{
    if (!m_open)
        return csNotOpen;
    if (!m_accepted)
        return csDeviceKey;
    return csOK;
}

// Selects the card of this session again after a halt, or any card the first time.
// Once a card has been selected the session stays bound to its serial: the header is
// scrambled with it, so a card put on the reader in its place is never taken.
int32_t TMifareCardDevice::Reselect()
{
    TSelectedCard card;
    const bool known = m_selected;
    const int32_t status = SelectCard(known ? m_card.serial : nullptr, card);
    if (status != csOK || card.kind == ckNone) {
        if (known)
            Halt();
        else
            ForgetCard();
        return csNoCard;
    }
    m_card = card;
    m_selected = true;
    m_halted = false;
    m_authSector = -1;
    return csOK;
}

// Every call looks at the field afresh: the first call of a session takes the card that
// is there; later calls answer for that same card only (ckNone once it is gone).
int32_t TMifareCardDevice::card_kind(uint8_t /*mode*/)
{
    if (ReadyForCard() != csOK) {
        Result(ReadyForCard());
        return ckNone;
    }
    if (Reselect() != csOK) {
        Result(csNoCard);
        return ckNone;
    }
    Result(csOK);
    return m_card.kind;
}

int32_t TMifareCardDevice::rd_snr(int /*mode*/, int length, uint8_t* serial4)
{
    if (const int32_t ready = ReadyForCard())
        return Result(ready);
    if (length < 4 || !serial4)
        return Result(csBadArgument);
    if (!m_selected || m_halted) {
        if (const int32_t status = Reselect())
            return Result(status);
    }
    memcpy(serial4, m_card.serial, 4);
    return Result(csOK);
}

int32_t TMifareCardDevice::auth_key(uint8_t /*mode*/, int block, int keyLength, const uint8_t* key6)
{
    if (const int32_t ready = ReadyForCard())
        return Result(ready);
    if (keyLength != 6 || !key6)
        return Result(csBadArgument);
    if (!m_selected || m_halted) {
        if (const int32_t status = Reselect())
            return Result(status);
    }
    if (!BlockOnCard(block, CardBytes()))
        return Result(csBadBlock);
    m_authSector = -1;
    const int32_t status = Authenticate(block, key6);
    if (status != csOK) {
        Halt();
        return Result(status);
    }
    m_authSector = SectorOfBlock(block);
    return Result(csOK);
}

int32_t TMifareCardDevice::rd_Card(uint8_t /*mode*/, int block, int length, uint8_t* data16)
{
    if (const int32_t ready = ReadyForCard())
        return Result(ready);
    if (length != kBlockSize || !data16)
        return Result(csBadArgument);
    if (!m_selected || !BlockOnCard(block, CardBytes()))
        return Result(m_selected ? csBadBlock : csNoCard);
    if (m_halted || SectorOfBlock(block) != m_authSector)
        return Result(csNotAuthenticated);
    const int32_t status = ReadBlock(block, data16);
    if (status != csOK)
        Halt();
    return Result(status);
}

int32_t TMifareCardDevice::wr_card(uint8_t /*mode*/, int block, int length, const uint8_t* data16)
{
    if (const int32_t ready = ReadyForCard())
        return Result(ready);
    if (length != kBlockSize || !data16)
        return Result(csBadArgument);
    if (!m_selected || !BlockOnCard(block, CardBytes()))
        return Result(m_selected ? csBadBlock : csNoCard);
    if (m_halted || SectorOfBlock(block) != m_authSector)
        return Result(csNotAuthenticated);
    // Block 0 holds the serial and the manufacturer's data: a card never takes it.
    if (block == 0)
        return Result(csWriteFailed);
    // A trailer with mismatched access bits would lock the sector for good.
    if (IsTrailerBlock(block) && !AccessBitsValid(data16 + 6))
        return Result(csBadTrailer);
    const int32_t status = WriteBlock(block, data16);
    if (status != csOK)
        Halt();
    return Result(status);
}

// Replaces key A of the block's sector. The old key must open the sector; the access
// bits and key B stay as the card gives them back (key A itself reads as zeros). The
// new key is proven by opening the sector with it.
int32_t TMifareCardDevice::change_key(uint8_t mode, int block, const uint8_t* oldKey6, const uint8_t* newKey6)
{
    if (!oldKey6 || !newKey6)
        return Result(csBadArgument);
    if (const int32_t status = auth_key(mode, block, 6, oldKey6))
        return status;
    const int trailer = TrailerOfSector(SectorOfBlock(block));
    uint8_t data[kBlockSize];
    if (const int32_t status = rd_Card(mode, trailer, kBlockSize, data))
        return status;
    memcpy(data, newKey6, 6);
    if (const int32_t status = wr_card(mode, trailer, kBlockSize, data))
        return status;
    if (auth_key(mode, block, 6, newKey6) != csOK)
        return Result(csWriteFailed);
    return Result(csOK);
}
