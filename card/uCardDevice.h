#pragma once
// The card reader/encoder: the operations that ReadCard and WriteCard use, and
// nothing else. A device object is created for one card operation and released at
// its end (CreateCardDevice), for the encoder that a TCardReader names.
#include <QString>

#include <cstdint>
#include <memory>

// Which encoder a card operation talks to. The desk's encoder is the one of the
// [Reader] settings (DeskCardReader); the key interface names further ones of its own.
// A card operation takes it as an argument, so two encoders can work at the same time
// and nothing is switched for the length of an operation.
struct TCardReader {
    int Model = 0;         // 0 virtual encoder, 1 NFC encoder
    int Port = 0;          // the port index init_dev is given (0..3)
    QString Device;        // NFC: a serial device path or a libnfc connection string
    QString VirtualName;   // virtual: empty for the program folder's reader, else its name (TVirtualReader)
};
// The encoder of the [Reader] Type, Port and Device1..Device4 settings as they stand.
TCardReader DeskCardReader();

// Status codes of the device operations. 0 is success everywhere except card_kind.
constexpr int32_t csOK = 0;
constexpr int32_t csPortNotFound = -20;      // init_dev: the serial device does not exist
constexpr int32_t csPortBusy = -21;          // init_dev: the device is in use by another program
constexpr int32_t csOpenFailed = -22;        // init_dev: any other failure to reach the encoder
constexpr int32_t csNotOpen = -23;           // an operation before init_dev succeeded
constexpr int32_t csDeviceKey = -24;         // auth_dev: wrong device key
constexpr int32_t csNoCard = -30;            // no card in the field (or it was taken away)
constexpr int32_t csAuthFailed = -31;        // auth_key / change_key: the key does not open the sector
constexpr int32_t csNotAuthenticated = -32;  // read/write of a sector that was not opened
constexpr int32_t csBadBlock = -33;          // a block number outside the card
constexpr int32_t csWriteFailed = -34;       // the card refused the write
constexpr int32_t csReadFailed = -35;        // the card did not answer the read
constexpr int32_t csBadTrailer = -36;        // a trailer write with invalid access bits was refused
constexpr int32_t csBadArgument = -37;

// card_kind answers.
constexpr int32_t ckNone = 0, ckClassic1K = 80, ckClassic4K = 112;

// The card operations (auth_key .. wr_card, card_kind, rd_snr) work only after init_dev
// and a successful auth_dev (-23 / -24 otherwise). auth_key opens the sector of a block
// with key A; rd_Card / wr_card reach only blocks of the sector opened last. A failed
// authentication, read or write closes every sector, as on a real card; the next
// auth_key selects the same card again. card_kind looks at the field afresh on each
// call, for the card of the session once one has been selected.
// change_key opens the sector with the old key itself, keeps the access bits and key B,
// and proves the new key. wr_card refuses block 0 and a trailer with invalid access bits.
class ICardDevice {
public:
    virtual ~ICardDevice() = default;
    virtual int32_t init_dev(int port, int baud) = 0;
    virtual int32_t exit_dev() = 0;
    virtual int32_t auth_dev(int mode, int keyLength, const uint8_t* deviceKey) = 0;
    virtual int32_t beep(int count, int length) = 0;
    virtual int32_t auth_key(uint8_t mode, int block, int keyLength, const uint8_t* key6) = 0;
    virtual int32_t card_kind(uint8_t mode) = 0;
    virtual int32_t change_key(uint8_t mode, int block, const uint8_t* oldKey6, const uint8_t* newKey6) = 0;
    virtual int32_t rd_snr(int mode, int length, uint8_t* serial4) = 0;
    virtual int32_t rd_Card(uint8_t mode, int block, int length, uint8_t* data16) = 0;
    virtual int32_t wr_card(uint8_t mode, int block, int length, const uint8_t* data16) = 0;
    virtual int32_t last_error() = 0;

    // The operation with the card in the field is over and the encoder stays open (kept
    // for the next one, card/device/uReaderPool.h): written blocks are made durable and
    // the card is let go, so the next operation takes whatever card is then in the field.
    virtual void ReleaseCard() {}

    // Pauses that the card protocol takes between steps (300 ms after the fixed
    // blocks, 100 ms before clearing writes). Tests may shorten them.
    virtual void Pause(int milliseconds);
};

// Creates the device of an encoder (model 0 virtual encoder, 1 NFC encoder); nullptr
// for any other model. A test may install a factory that hands out its own devices.
using TCardDeviceFactory = std::unique_ptr<ICardDevice> (*)(const TCardReader& reader);
std::unique_ptr<ICardDevice> CreateCardDevice(const TCardReader& reader);
void SetCardDeviceFactory(TCardDeviceFactory factory);  // nullptr restores the built-in one

// Scales every Pause of the devices (1.0 real time; 0 no sleeping). For tests and benchmarks.
void SetCardPauseScale(double scale);
double CardPauseScale();
