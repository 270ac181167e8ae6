#pragma once
// The reader operations on a MIFARE Classic card, common to every encoder model: the
// checks of arguments and state, which sector is open, the trailer rules and the key
// change. A model supplies only the raw card primitives (select, authenticate, read
// and write one block) of its transport.
//
// As on a real card, a failed authentication, read or write halts the card: the next
// authentication selects it again (the same serial only) and no sector is open until
// an authentication succeeds. A card taken away stays the card of the session: every
// operation fails until it is back (or the session ends).
#include "card/uCardDevice.h"

#include <cstdint>

class TMifareCardDevice : public ICardDevice {
public:
    int32_t init_dev(int port, int baud) override;
    int32_t exit_dev() override;
    int32_t auth_dev(int mode, int keyLength, const uint8_t* deviceKey) override;
    int32_t beep(int count, int length) override;
    int32_t auth_key(uint8_t mode, int block, int keyLength, const uint8_t* key6) override;
    int32_t card_kind(uint8_t mode) override;
    int32_t change_key(uint8_t mode, int block, const uint8_t* oldKey6, const uint8_t* newKey6) override;
    int32_t rd_snr(int mode, int length, uint8_t* serial4) override;
    int32_t rd_Card(uint8_t mode, int block, int length, uint8_t* data16) override;
    int32_t wr_card(uint8_t mode, int block, int length, const uint8_t* data16) override;
    int32_t last_error() override { return m_lastError; }
    void ReleaseCard() override;

protected:
    struct TSelectedCard {
        int32_t kind = ckNone;   // ckClassic1K, ckClassic4K or ckNone (not a usable card)
        uint8_t serial[4] = {};
    };
    // Opens the encoder on a port index; a card status (csOK, csPortNotFound, ...).
    virtual int32_t OpenReader(int port) = 0;
    virtual void CloseReader() = 0;
    // Selects the card in the field. With a serial, only that card answers.
    virtual int32_t SelectCard(const uint8_t* serialOrNull, TSelectedCard& card) = 0;
    // csOK, csAuthFailed (wrong key; the card halts) or csNoCard.
    virtual int32_t Authenticate(int block, const uint8_t* key6) = 0;
    // 16 bytes of a block of the open sector; csOK, csReadFailed or csNoCard.
    virtual int32_t ReadBlock(int block, uint8_t* data16) = 0;
    virtual int32_t WriteBlock(int block, const uint8_t* data16) = 0;
    // The card of the operation is let go while the encoder stays open.
    virtual void LetCardGo() {}

    // No card belongs to the session any more (closed): nothing is open.
    void ForgetCard();
    // The card stops answering until it is selected again: nothing is open.
    void Halt();

private:
    int32_t Result(int32_t status);
    int32_t ReadyForCard();
    int32_t Reselect();
    int CardBytes() const;

    bool m_open = false;
    bool m_accepted = false;   // auth_dev succeeded
    bool m_selected = false;
    bool m_halted = false;
    TSelectedCard m_card;
    int m_authSector = -1;
    int32_t m_lastError = csOK;
};
