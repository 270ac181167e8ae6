#include "card/protocol/uCardProtocol.h"

#include "card/layout/uCardScramble.h"
#include "card/device/uCardGeometry.h"
#include "card/device/uReaderPool.h"

#include "card/layout/uCardDecode.h"
#include "card/layout/uCardImage.h"
#include "card/protocol/uCardProgress.h"
#include "card/types/uCardTypes.h"
#include "cipher/uCipher.h"
#include "config/uGlobals.h"
#include "config/uLanguage.h"
#include "config/uSettings.h"


#include <cstring>
#include <vector>

namespace {
constexpr int kBaud = 9600;           // the encoder always runs at 9600, whatever the settings say
constexpr int kRecordAttempts = 4;
constexpr int kSettleMs = 300;        // pause after the fixed blocks

// Moves the open sector from `from` to `to` and opens it with `to`.
bool Rekey(ICardDevice& reader, int block, const TSectorKey& from, const TSectorKey& to)
{
    // Equal keys need no change on the card. The authentication that follows runs in both cases,
    // so true means that the sector really opens with `to`.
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
        if (mode == amToFactory) return keys.Factory().Usable && Rekey(reader, block, rowKey, keys.Factory().Key);
        if (i == 0) return true;
        // The sector still carries an older system's key.
        return keys.Current().Usable && Rekey(reader, block, rowKey, keys.Current().Key);
    }
    return false;
}

void DeviceKey(uint8_t out[3])
{
    const QString text = Settings().ReaderKey.trimmed();
    // Two hex digits make one byte: "A1B2C3" gives A1, B2, C3. A pair that is absent or not hex
    // gives 0.
    for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>(text.mid(2 * i, 2).toUInt(nullptr, 16));
}

// The reader of one card operation and the stored keys it authenticates with. The
// encoder is borrowed from the ones kept open (card/device/uReaderPool.h) or opened for
// the operation; on every way out it is kept for the next one or closed and released,
// and an operation that failed always closes it.
class TReaderSession {
public:
    TReaderSession(const TCardReader& reader, const TSystemKeys& keys) : m_reader(reader), m_keys(keys), m_lease(reader) {}
    TReaderSession(const TReaderSession&) = delete;
    TReaderSession& operator=(const TReaderSession&) = delete;
    ICardDevice& Device() { return *m_lease.Device(); }
    const uint8_t* Serial() const { return m_serial; }
    // The kind of the card Open found (ckClassic1K or ckClassic4K).
    int32_t Kind() const { return m_kind; }
    bool Auth(int block, int mode)
    {
        m_openSector = -1;
        const bool ok = AuthWithKeys(Device(), block, mode, m_keys);
        if (ok) m_openSector = SectorOfBlock(block);
        return ok;
    }
    // A record block's sector is opened once for the blocks that follow in it; a failed
    // read or write closes it (the card halts), so the next attempt opens it again.
    bool OpenSectorOf(int block) { return m_openSector == SectorOfBlock(block) || Auth(block, amMoveToCurrent); }
    bool BlockDone(bool ok)
    {
        if (!ok) m_openSector = -1;
        return ok;
    }
    // The result of the operation, with the warnings said on the way: -1 closes the
    // encoder.
    TCardResult Outcome(bool ok)
    {
        if (ok) return {};
        m_lease.SetFailed();
        return TCardResult::Failed(m_warnings);
    }
    // A warning of the reader for the caller to show, after those said before.
    void AddWarning(const char* key)
    {
        m_warnings = TOutcome::Refused(QString::fromLatin1(key), {}, TMsgKind::Warning).Preceded(m_warnings);
    }

    // Steps common to reading and writing: open the encoder and admit the program (both
    // done already when it was kept open), find a card and its serial. False (after its
    // warning) when any of them fails.
    bool Open()
    {
        if (!m_lease.Device()) {
            AddWarning("CARD_MSG_0065");
            return Failed();
        }
        if (!m_lease.Open() && !OpenEncoder()) return Failed();
        m_kind = Device().card_kind(0);
        if ((m_kind != ckClassic1K && m_kind != ckClassic4K) || Device().rd_snr(131, 4, m_serial) != csOK) {
            AddWarning("CARD_MSG_0067");
            return Failed();
        }
        return true;
    }

private:
    bool Failed()
    {
        m_lease.SetFailed();
        return false;
    }
    bool OpenEncoder()
    {
        const int32_t status = Device().init_dev(m_reader.Port, kBaud);
        if (status != csOK) {
            AddWarning(status == csPortBusy ? "CARD_MSG_0094" : status == csPortNotFound ? "CARD_MSG_0093" : "CARD_MSG_0065");
            return false;
        }
        uint8_t deviceKey[3];
        DeviceKey(deviceKey);
        if (Device().auth_dev(0, 3, deviceKey) != csOK) {
            AddWarning("CARD_MSG_0066");
            return false;
        }
        m_lease.SetOpen();
        return true;
    }

    const TCardReader& m_reader;
    const TSystemKeys& m_keys;
    TReaderLease m_lease;
    TOutcome m_warnings;
    uint8_t m_serial[4] = {};
    int32_t m_kind = ckNone;
    int m_openSector = -1;
};

bool ReaderModelValid(const TCardReader& reader) { return reader.Model == 0 || reader.Model == 1; }

// Writes card blocks first..first+2 from `data` (48 bytes). False on any failure.
bool WriteRun(ICardDevice& reader, const int blocks[3], const uint8_t* data)
{
    bool ok = true;
    // A failed block does not end the loop; the remaining blocks are still tried and the result
    // stays false.
    for (int i = 0; i < 3; ++i)
        if (reader.wr_card(0, blocks[i], kBlockSize, data + i * kBlockSize) != csOK) ok = false;
    return ok;
}

// blocks and targets run in parallel: card block blocks[i] lands in targets[i]. As in WriteRun,
// one failure does not stop the rest.
bool ReadRun(ICardDevice& reader, const int blocks[3], uint8_t* const targets[3])
{
    bool ok = true;
    for (int i = 0; i < 3; ++i)
        if (reader.rd_Card(0, blocks[i], kBlockSize, targets[i]) != csOK) ok = false;
    return ok;
}

// The header (image blocks 0, 1, 2 <-> card blocks L, L+1, L-1) or the lift area
// (Lf..Lf+2), scrambled on the card. The image itself stays plain.
bool WriteHeader(TReaderSession& session, const TCardImage& image, int mode)
{
    const int L = Settings().LockSector;
    if (!ValidHeaderSector(L)) return false;
    if (!session.Auth(L, mode)) {
        session.AddWarning("CARD_MSG_0068");
        return false;
    }
    uint8_t data[kHeaderBytes];
    std::memcpy(data, image.Data(), kHeaderBytes);
    ScrambleCardData(data, session.Serial(), kHeaderBytes);
    const int blocks[3] = {L, L + 1, L - 1};
    return WriteRun(session.Device(), blocks, data);
}

bool WriteLiftArea(TReaderSession& session, const TCardImage& image, int mode)
{
    const int Lf = Settings().LiftSector;
    if (!ValidLiftSector(Lf)) return false;
    if (!session.Auth(Lf, mode)) {
        session.AddWarning("CARD_MSG_0068");
        return false;
    }
    uint8_t data[3 * kBlockSize];
    std::memcpy(data, image.Block(Lf), sizeof data);
    ScrambleCardData(data, session.Serial(), kBlockSize);
    const int blocks[3] = {Lf, Lf + 1, Lf + 2};
    return WriteRun(session.Device(), blocks, data);
}

bool ReadHeader(TReaderSession& session, TCardImage& image)
{
    const int L = Settings().LockSector;
    if (!ValidHeaderSector(L)) return false;
    if (!session.Auth(L, amOpenOnly)) {
        session.AddWarning("CARD_MSG_0068");
        return false;
    }
    const int blocks[3] = {L, L + 1, L - 1};
    uint8_t* const targets[3] = {image.Block(0), image.Block(1), image.Block(2)};
    const bool ok = ReadRun(session.Device(), blocks, targets);
    UnscrambleReadData(image.Data(), session.Serial(), kHeaderBytes);
    return ok;
}

bool ReadLiftArea(TReaderSession& session, TCardImage& image)
{
    const int Lf = Settings().LiftSector;
    if (!ValidLiftSector(Lf)) return false;
    if (!session.Auth(Lf, amOpenOnly)) {
        session.AddWarning("CARD_MSG_0068");
        return false;
    }
    const int blocks[3] = {Lf, Lf + 1, Lf + 2};
    uint8_t* const targets[3] = {image.Block(Lf), image.Block(Lf + 1), image.Block(Lf + 2)};
    const bool ok = ReadRun(session.Device(), blocks, targets);
    UnscrambleReadData(image.Block(Lf), session.Serial(), kBlockSize);
    return ok;
}

// Moves the sectors of a large area to the current system key.
bool RekeySectors(TReaderSession& session, int firstSector, int lastSector)
{
    // The trailer block stands for its sector in the authentication. The first failure ends the
    // loop, with the earlier sectors already moved; a later run can pass over those that open with
    // the newest key.
    for (int s = firstSector; s <= lastSector; ++s)
        if (!session.Auth(TrailerOfSector(s), amMoveToCurrent)) return false;
    return true;
}

bool WriteRecordArea(TReaderSession& session, const TCardImage& image, uint8_t mode, int last)
{
    auto progress = CreateCardProgress();
    progress->Show(LangText("CARD_MSG_0073"), kRecordAreaStart, 117);
    progress->SetPosition(0);
    bool ok = true;
    for (int e = kRecordAreaStart; e <= last; ++e) {
        if (IsTrailerBlock(e)) continue;
        bool written = false;
        for (int attempt = 0; attempt < kRecordAttempts && !written; ++attempt)
            written = session.OpenSectorOf(e) &&
                      session.BlockDone(session.Device().wr_card(mode, e, kBlockSize, image.Block(e)) == csOK);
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

bool ReadRecordArea(TReaderSession& session, TCardImage& image, int type, const TRecordRange& range)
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
            read = session.OpenSectorOf(c) &&
                   session.BlockDone(session.Device().rd_Card(static_cast<uint8_t>(type), c, kBlockSize, image.Block(e)) == csOK);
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

TCardResult TCardResult::Failed(const TOutcome& warnings)
{
    TCardResult r;
    r.m_code = -1;
    r.m_warnings = warnings.As(TOutcomeKind::Failed);
    return r;
}

TCardResult WriteCard(const TCardReader& encoder, const TCardImage& image, const TSystemKeys& keys, int authMode)
{
    if (!ReaderModelValid(encoder)) return TCardResult::Failed();
    TReaderSession session(encoder, keys);
    if (!session.Open()) return session.Outcome(false);
    ICardDevice& reader = session.Device();
    const int kind = ReadFieldAt(image.Data(), CommonField(THeaderField::Type));
    // A card that carries the system password is written with the authentication asked for.
    const TCardTypeInfo* type = CardTypeInfo(kind);
    const int mode = type && type->Has(THeaderField::Password) ? authMode : amMoveToCurrent;
    const TRecordArea area = RecordAreaOf(kind);
    // A record area that only a 4K card holds: a small card is refused before anything
    // is written, so it never carries a header without the data that belongs to it.
    if (NeedsLargeCard(area) && session.Kind() != ckClassic4K) {
        session.AddWarning("CARD_MSG_0096");
        return session.Outcome(false);
    }

    bool ok = WriteHeader(session, image, mode);
    ok = WriteLiftArea(session, image, mode) && ok;

    reader.Pause(kSettleMs);
    // A card without a record area is done: what the card is now changes nothing.
    if (area == TRecordArea::None) {
        if (ok) reader.beep(1, 1);
        return session.Outcome(ok);
    }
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
            ok = WriteRecordArea(session, image, static_cast<uint8_t>(k), area == TRecordArea::Sections ? 117 : 88) && ok;
    }
    if (ok) reader.beep(1, 1);
    return session.Outcome(ok);
}

TCardResult ReadCard(const TCardReader& encoder, int kind, bool beep, const TSystemKeys& keys, TCardImage& image)
{
    if (!ReaderModelValid(encoder)) return TCardResult::Failed();
    TReaderSession session(encoder, keys);
    if (!session.Open()) return session.Outcome(false);
    ICardDevice& reader = session.Device();

    bool ok = ReadHeader(session, image);
    ok = ReadLiftArea(session, image) && ok;

    const int32_t k = reader.card_kind(0);
    const int type = ReadFieldAt(image.Data(), CommonField(THeaderField::Type));
    const bool large = k == ckClassic4K || (k == ckClassic1K && RecordAreaOf(type) == TRecordArea::PatrolRecords);
    if (!large) {
        if (kind == 21 || kind == 31 || (kind >= kQueryPartA && kind <= kQueryPartC)) ok = false;
    } else {
        const TSettings& s = Settings();
        ok = ReadRecordArea(session, image, type, RecordRangeOf(type, kind, s.StartSector, s.EndSector)) && ok;
    }
    if (ok && beep) reader.beep(1, 1);
    return session.Outcome(ok);
}
