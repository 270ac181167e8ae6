#pragma once
// The card protocol: the only two routines that exchange data with a card.
// ReadCard reads the card on an encoder into a card image, WriteCard writes a card
// image (card/layout/uCardImage.h). Both open the encoder they are given (or take it
// as it was kept open, card/device/uReaderPool.h), run one fixed sequence of reader
// operations, close and release the encoder unless it is kept open (never after a
// failure), and return 0 or -1 with the reader's warnings for the caller to show. A card without a record area
// is not looked at again after the pause; a record area's sector is opened once for
// its blocks. The sectors are opened with the stored system keys
// that the caller read for this operation (card/store/uCardOperations.h reads them and
// calls these). Neither keeps nor changes anything outside its arguments, so two
// encoders may be worked at the same time.
#include "card/protocol/uSystemKeys.h"
#include "card/layout/uCardImage.h"
#include "card/layout/uReadKinds.h"
#include "card/uCardDevice.h"
#include "config/uOutcome.h"

#include <cstdint>


// AuthSector modes.
constexpr int amMoveToCurrent = 0;  // open with any stored key, then move the sector to the current key
constexpr int amToPrevious = 1;     // open, then move to the previous system's key
constexpr int amToFactory = 2;      // open, then move to the factory key
constexpr int amOpenOnly = 3;       // open only, keys unchanged

// The answer of ReadCard and WriteCard: 0 (done) or -1 (failed), compared as the
// number. A failure carries the reader's warnings in the order they came: the encoder
// not found ("CARD_MSG_0065", "CARD_MSG_0093", "CARD_MSG_0094"), refused
// ("CARD_MSG_0066"), no usable card ("CARD_MSG_0067"), an area no stored key opens
// ("CARD_MSG_0068", once per area), a card too small for the record area of the type
// to be written ("CARD_MSG_0096", before anything is written). A failure the protocol
// has no words for (a block not written, a card too small to read a record area from,
// a reader model that is not 0 or 1) carries none: the caller says what did not happen.
class TCardResult {
public:
    TCardResult() = default;
    static TCardResult Failed(const TOutcome& warnings = TOutcome());
    operator int() const { return m_code; }
    bool Ok() const { return m_code == 0; }
    const TOutcome& Warnings() const { return m_warnings; }
    // The caller's own message of the failure, after the reader's warnings.
    TOutcome Explained(TOutcome message) const { return message.Preceded(m_warnings); }

private:
    int m_code = 0;
    TOutcome m_warnings;
};

// kind: 22 ordinary read, 32 security card, 65/66/67 query card part A/B/C.
// beep: the success signal. With no stored keys no sector opens: "CARD_MSG_0068".
// The blocks read land in `image`; the others stay as they were (the three parts of a
// query card are read into one image).
TCardResult ReadCard(const TCardReader& reader, int kind, bool beep, const TSystemKeys& keys, TCardImage& image);
// Writes `image` as a card of the type its header carries (anything but 21, 22, 31, 32
// and 35 is written as an ordinary card: a cleared header too). authMode is used for
// the header and lift area only for a secret card (22).
TCardResult WriteCard(const TCardReader& reader, const TCardImage& image, const TSystemKeys& keys, int authMode = amMoveToCurrent);

// Opens the sector of `block` with the stored system keys (newest first) and re-keys
// it as the mode says. False when no stored key opens it.
bool AuthSector(ICardDevice& reader, int block, int mode, const TSystemKeys& keys);

