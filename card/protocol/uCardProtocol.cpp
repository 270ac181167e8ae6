#include "card/protocol/uCardProtocol.h"

#include "card/layout/uCardScramble.h"

#include "card/layout/uCardDecode.h"
#include "card/layout/uCardImage.h"
#include "card/protocol/uCardProgress.h"
#include "card/types/uCardTypes.h"
#include "card/uCipher.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uPrompter.h"
#include "config/uSettings.h"

#include <sodium.h>

#include <cstring>
#include <vector>

namespace {
constexpr int kBaud = 9600;           // the encoder always runs at 9600, whatever the settings say
constexpr int kRecordAttempts = 4;
constexpr int kSettleMs = 300;        // pause after the fixed blocks

// The keys AuthSector works with besides the stored ones: the current system key (the
// one the system in force keeps) and the factory key, wiped when the call ends.
struct TFixedKeys {
    TSectorKey current{}, factory{};
    bool currentOk = false, factoryOk = false;

    TFixedKeys()
    {
        currentOk = KeyBytesOfText(Globals().SectorKey, current.data());
        factoryOk = KeyBytesOfText(Settings().FactoryKey, factory.data());
    }
    ~TFixedKeys()
    {
        sodium_memzero(current.data(), current.size());
        sodium_memzero(factory.data(), factory.size());
    }
    TFixedKeys(const TFixedKeys&) = delete;
    TFixedKeys& operator=(const TFixedKeys&) = delete;
};

// Moves the open sector from `from` to `to` and opens it with `to`.
bool Rekey(ICardDevice& reader, int block, const TSectorKey& from, const TSectorKey& to)
{
    if (from != to && reader.change_key(0, block, from.data(), to.data()) != csOK) return false;
    return reader.auth_key(0, block, 6, to.data()) == csOK;
}

bool AuthWithKeys(ICardDevice& reader, int block, int mode, const TSystemKeys& keys)
{
    const std::vector<TStoredKey>& rows = keys.Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].Usable) continue;
        const TSectorKey& rowKey = rows[i].Key;
        if (reader.auth_key(0, block, 6, rowKey.data()) != csOK) continue;
        if (mode == amOpenOnly) return true;
        if (mode == amToPrevious) {
            const TStoredKey* previous = keys.Previous();
            return previous->Usable && Rekey(reader, block, rowKey, previous->Key);
        }
        const TFixedKeys fixed;
        if (mode == amToFactory) return fixed.factoryOk && Rekey(reader, block, rowKey, fixed.factory);
        if (i == 0) return true;
        // The sector still carries an older system's key.
        return fixed.currentOk && Rekey(reader, block, rowKey, fixed.current);
    }
    return false;
}

void DeviceKey(uint8_t out[3])
{
    const QString text = Settings().ReaderKey.trimmed();
    for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>(text.mid(2 * i, 2).toUInt(nullptr, 16));
}

void Warn(const char* key) { ShowWarning(LangText(QString::fromLatin1(key))); }

// The reader of one card operation and the stored keys it authenticates with:
// exit_dev and release on every way out.
class TReaderSession {
public:
    explicit TReaderSession(const TSystemKeys& keys) : m_keys(keys) {}
    ~TReaderSession()
    {
        if (m_device) m_device->exit_dev();
    }
    TReaderSession(const TReaderSession&) = delete;
    TReaderSession& operator=(const TReaderSession&) = delete;
    ICardDevice& Device() { return *m_device; }
    const uint8_t* Serial() const { return m_serial; }
    bool Auth(int block, int mode) { return AuthWithKeys(*m_device, block, mode, m_keys); }

    // Steps common to reading and writing: create, open, admit the program, find a
    // card and its serial. False (after its warning) when any of them fails.
    bool Open()
    {
        m_device = CreateCardDevice(Settings().ReaderType);
        if (!m_device) {
            Warn("CARD_MSG_0065");
            return false;
        }
        const int32_t status = m_device->init_dev(Settings().ReaderPort, kBaud);
        if (status != csOK) {
            Warn(status == csPortBusy ? "CARD_MSG_0094" : status == csPortNotFound ? "CARD_MSG_0093" : "CARD_MSG_0065");
            return false;
        }
        uint8_t deviceKey[3];
        DeviceKey(deviceKey);
        if (m_device->auth_dev(0, 3, deviceKey) != csOK) {
            Warn("CARD_MSG_0066");
            return false;
        }
        const int32_t kind = m_device->card_kind(0);
        if ((kind != ckClassic1K && kind != ckClassic4K) || m_device->rd_snr(131, 4, m_serial) != csOK) {
            Warn("CARD_MSG_0067");
            return false;
        }
        return true;
    }

private:
    const TSystemKeys& m_keys;
    std::unique_ptr<ICardDevice> m_device;
    uint8_t m_serial[4] = {};
};

bool ReaderTypeValid() { return Settings().ReaderType == 0 || Settings().ReaderType == 1; }

// Writes card blocks first..first+2 from `data` (48 bytes). False on any failure.
bool WriteRun(ICardDevice& reader, const int blocks[3], const uint8_t* data)
{
    bool ok = true;
    for (int i = 0; i < 3; ++i)
        if (reader.wr_card(0, blocks[i], kBlockSize, data + i * kBlockSize) != csOK) ok = false;
    return ok;
}

bool ReadRun(ICardDevice& reader, const int blocks[3], uint8_t* const targets[3])
{
    bool ok = true;
    for (int i = 0; i < 3; ++i)
        if (reader.rd_Card(0, blocks[i], kBlockSize, targets[i]) != csOK) ok = false;
    return ok;
}

// The header (image blocks 0, 1, 2 <-> card blocks L, L+1, L-1) or the lift area
// (Lf..Lf+2), scrambled on the card. The write image itself stays plain.
bool WriteHeader(TReaderSession& session, int mode)
{
    const int L = Settings().LockSector;
    if (!ValidHeaderSector(L)) return false;
    if (!session.Auth(L, mode)) {
        Warn("CARD_MSG_0068");
        return false;
    }
    uint8_t data[kHeaderBytes];
    std::memcpy(data, WriteImage(), kHeaderBytes);
    ScrambleCardData(data, session.Serial(), kHeaderBytes);
    const int blocks[3] = {L, L + 1, L - 1};
    return WriteRun(session.Device(), blocks, data);
}

bool WriteLiftArea(TReaderSession& session, int mode)
{
    const int Lf = Settings().LiftSector;
    if (!ValidLiftSector(Lf)) return false;
    if (!session.Auth(Lf, mode)) {
        Warn("CARD_MSG_0068");
        return false;
    }
    uint8_t data[3 * kBlockSize];
    std::memcpy(data, WriteBlock(Lf), sizeof data);
    ScrambleCardData(data, session.Serial(), kBlockSize);
    const int blocks[3] = {Lf, Lf + 1, Lf + 2};
    return WriteRun(session.Device(), blocks, data);
}

bool ReadHeader(TReaderSession& session)
{
    const int L = Settings().LockSector;
    if (!ValidHeaderSector(L)) return false;
    if (!session.Auth(L, amOpenOnly)) {
        Warn("CARD_MSG_0068");
        return false;
    }
    const int blocks[3] = {L, L + 1, L - 1};
    uint8_t* const targets[3] = {ReadBlock(0), ReadBlock(1), ReadBlock(2)};
    const bool ok = ReadRun(session.Device(), blocks, targets);
    ScrambleCardData(ReadImage(), session.Serial(), kHeaderBytes);
    return ok;
}

bool ReadLiftArea(TReaderSession& session)
{
    const int Lf = Settings().LiftSector;
    if (!ValidLiftSector(Lf)) return false;
    if (!session.Auth(Lf, amOpenOnly)) {
        Warn("CARD_MSG_0068");
        return false;
    }
    const int blocks[3] = {Lf, Lf + 1, Lf + 2};
    uint8_t* const targets[3] = {ReadBlock(Lf), ReadBlock(Lf + 1), ReadBlock(Lf + 2)};
    const bool ok = ReadRun(session.Device(), blocks, targets);
    ScrambleCardData(ReadBlock(Lf), session.Serial(), kBlockSize);
    return ok;
}

// Moves the sectors of a large area to the current system key.
bool RekeySectors(TReaderSession& session, int firstSector, int lastSector)
{
    for (int s = firstSector; s <= lastSector; ++s)
        if (!session.Auth(TrailerOfSector(s), amMoveToCurrent)) return false;
    return true;
}

bool WriteRecordArea(TReaderSession& session, uint8_t mode, int last)
{
    auto progress = CreateCardProgress();
    progress->Show(LangText("CARD_MSG_0073"), kRecordAreaStart, 117);
    progress->SetPosition(0);
    bool ok = true;
    for (int e = kRecordAreaStart; e <= last; ++e) {
        if (IsTrailerBlock(e)) continue;
        bool written = false;
        for (int attempt = 0; attempt < kRecordAttempts && !written; ++attempt)
            written = session.Auth(e, amMoveToCurrent) &&
                      session.Device().wr_card(mode, e, kBlockSize, WriteBlock(e)) == csOK;
        if (!written) {
            ok = false;
            break;
        }
        progress->ProcessEvents();
        progress->SetPosition(e);
    }
    progress->Close();
    return ok;
}

bool ReadRecordArea(TReaderSession& session, int type, const TRecordRange& range)
{
    auto progress = CreateCardProgress();
    if (range.Last >= 256)
        progress->Show(LangText("CARD_MSG_0069"), 0, 256);
    else
        progress->Show(LangText("CARD_MSG_0069"), range.First, range.Last);
    progress->SetPosition(0);
    bool ok = true;
    for (int e = range.First; e <= range.Last && e < kReadImageBlocks; ++e) {
        const int c = CardBlockOfLogical(e);
        if (IsTrailerBlock(c)) continue;
        bool read = false;
        for (int attempt = 0; attempt < kRecordAttempts && !read; ++attempt)
            read = session.Auth(c, amMoveToCurrent) &&
                   session.Device().rd_Card(static_cast<uint8_t>(type), c, kBlockSize, ReadBlock(e)) == csOK;
        if (!read) {
            ok = false;
            break;
        }
        progress->ProcessEvents();
        progress->SetPosition(c);
    }
    progress->Close();
    return ok;
}

// The record area a card of this type carries (none for an unknown type).
TRecordArea RecordAreaOf(int cardType)
{
    const TCardTypeInfo* type = CardTypeInfo(cardType);
    return type ? type->Records : TRecordArea::None;
}

// Record areas that need the large card; a security card's patrol area also fits the small one.
bool NeedsLargeCard(TRecordArea area)
{
    return area == TRecordArea::Sections || area == TRecordArea::Blacklist || area == TRecordArea::OpeningRecords;
}
}  // namespace

bool AuthSector(ICardDevice& reader, int block, int mode, const TSystemKeys& keys)
{
    return AuthWithKeys(reader, block, mode, keys);
}

int WriteCard(int kind, int authMode, const TSystemKeys& keys)
{
    if (!ReaderTypeValid()) return -1;
    TReaderSession session(keys);
    if (!session.Open()) return -1;
    ICardDevice& reader = session.Device();
    // A card that carries the system password is written with the authentication asked for.
    const TCardTypeInfo* type = CardTypeInfo(kind);
    const int mode = type && type->Has(THeaderField::Password) ? authMode : amMoveToCurrent;
    const TRecordArea area = RecordAreaOf(kind);

    bool ok = WriteHeader(session, mode);
    ok = WriteLiftArea(session, mode) && ok;

    reader.Pause(kSettleMs);
    const int32_t k = reader.card_kind(0);
    const int32_t kindNow = reader.card_kind(static_cast<uint8_t>(k));
    const bool large = kindNow == ckClassic4K || (kindNow == ckClassic1K && area == TRecordArea::PatrolRecords);
    if (!large) {
        if (NeedsLargeCard(area)) ok = false;  // the record area does not fit
    } else {
        const TSettings& s = Settings();
        bool keyed = true;
        if (area == TRecordArea::Sections || area == TRecordArea::OpeningRecords) keyed = RekeySectors(session, 16, 39);
        if (area == TRecordArea::PatrolRecords)
            keyed = RekeySectors(session, SectorOfBlock(s.StartSector), SectorOfBlock(s.EndSector));
        ok = keyed && ok;
        // The setting card's sections end in block 117, the terminating card's blacklist in 88.
        if (area == TRecordArea::Sections || area == TRecordArea::Blacklist)
            ok = WriteRecordArea(session, static_cast<uint8_t>(k), area == TRecordArea::Sections ? 117 : 88) && ok;
    }
    if (!ok) return -1;
    reader.beep(1, 1);
    return 0;
}

int ReadCard(int kind, bool beep, const TSystemKeys& keys)
{
    if (!ReaderTypeValid()) return -1;
    TReaderSession session(keys);
    if (!session.Open()) return -1;
    ICardDevice& reader = session.Device();

    bool ok = ReadHeader(session);
    ok = ReadLiftArea(session) && ok;

    const int32_t k = reader.card_kind(0);
    const int type = ReadFieldAt(ReadImage(), CommonField(THeaderField::Type));
    const bool large = k == ckClassic4K || (k == ckClassic1K && RecordAreaOf(type) == TRecordArea::PatrolRecords);
    if (!large) {
        if (kind == 21 || kind == 31 || (kind >= kQueryPartA && kind <= kQueryPartC)) ok = false;
    } else {
        const TSettings& s = Settings();
        ok = ReadRecordArea(session, type, RecordRangeOf(type, kind, s.StartSector, s.EndSector)) && ok;
    }
    if (!ok) return -1;
    if (beep) reader.beep(1, 1);
    return 0;
}
