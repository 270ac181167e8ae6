#pragma once
// A scriptable reader for the card protocol tests: an in-memory MIFARE Classic card
// with one key A per sector, and a script that makes a named step fail. Every call is
// logged; the state outlives the device so a test can look at it after the protocol
// has released the reader.
#include "card/uCardDevice.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

struct TFakeCardState {
    // Script.
    int32_t initStatus = csOK;
    int32_t authDevStatus = csOK;
    int32_t kind = ckClassic4K;          // what card_kind answers
    // With kind A and laterKinds {B, C} a device answers A, B, C, C and so on: the last entry is
    // kept. Answers are used up in the shared state, but a new device starts with kind again.
    std::vector<int32_t> laterKinds;     // answers of the following card_kind calls, in order
    int32_t snrStatus = csOK;
    std::map<int, int> failWrites;       // block -> number of writes that fail
    std::map<int, int> failReads;        // block -> number of reads that fail

    // Card.
    uint8_t serial[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    // Keys are kept apart from the blocks: writing a key block through wr_card stores its bytes
    // but leaves the key that auth_key checks as it was.
    std::vector<uint8_t> blocks = std::vector<uint8_t>(256 * 16, 0);
    std::array<std::array<uint8_t, 6>, 40> keys{};

    // What happened.
    QStringList calls;
    int openSector = -1;
    bool exited = false;
    bool released = false;
    // Counts attempts, failed ones included, since the call is logged before its outcome is known.
    // The space after the number keeps block 6 apart from block 64.
    int writesOf(int block) const { return calls.filter(QStringLiteral("wr_card %1 ").arg(block)).size(); }

    TFakeCardState()
    {
        for (auto& k : keys) k.fill(0xFF);
    }
    // Sectors 0 to 31 have 4 blocks, the later ones 16: block 127 is in sector 31, block 128 in
    // 128 / 16 + 24 = 32 and block 255 in 39.
    static int Sector(int block) { return block < 128 ? block / 4 : block / 16 + 24; }
    void SetAllKeys(const uint8_t* key6)
    {
        for (auto& k : keys) std::memcpy(k.data(), key6, 6);
    }
};

class TFakeCardDevice : public ICardDevice {
public:
    explicit TFakeCardDevice(std::shared_ptr<TFakeCardState> state) : m(std::move(state)) {}
    ~TFakeCardDevice() override { m->released = true; }

    int32_t init_dev(int port, int baud) override
    {
        Log(QStringLiteral("init_dev %1 %2").arg(port).arg(baud));
        return m->initStatus;
    }
    int32_t exit_dev() override
    {
        Log("exit_dev");
        m->exited = true;
        return csOK;
    }
    int32_t auth_dev(int mode, int keyLength, const uint8_t* key) override
    {
        Log(QStringLiteral("auth_dev %1 %2 %3").arg(mode).arg(keyLength).arg(Hex(key, keyLength)));
        return m->authDevStatus;
    }
    int32_t beep(int, int) override
    {
        Log("beep");
        return csOK;
    }
    int32_t auth_key(uint8_t, int block, int, const uint8_t* key6) override
    {
        Log(QStringLiteral("auth_key %1 %2").arg(block).arg(Hex(key6, 6)));
        const int s = TFakeCardState::Sector(block);
        // The sector bound is tested first, so keys is not indexed past its end; on a 1K card
        // block 64 gives sector 16 and is refused whatever the key.
        if (s >= SectorCount() || std::memcmp(m->keys[s].data(), key6, 6) != 0) {
            m->openSector = -1;
            return csAuthFailed;
        }
        m->openSector = s;
        return csOK;
    }
    int32_t card_kind(uint8_t mode) override
    {
        Log(QStringLiteral("card_kind %1").arg(mode));
        if (m_kindCalls++ > 0 && !m->laterKinds.empty()) {
            const int32_t k = m->laterKinds.front();
            if (m->laterKinds.size() > 1) m->laterKinds.erase(m->laterKinds.begin());
            return k;
        }
        return m->kind;
    }
    int32_t change_key(uint8_t, int block, const uint8_t* oldKey6, const uint8_t* newKey6) override
    {
        Log(QStringLiteral("change_key %1 %2").arg(block).arg(Hex(newKey6, 6)));
        const int s = TFakeCardState::Sector(block);
        // Needs the sector opened by auth_key beforehand; the old key alone is not enough. The
        // sector stays open after the change.
        if (s != m->openSector || std::memcmp(m->keys[s].data(), oldKey6, 6) != 0) return csAuthFailed;
        std::memcpy(m->keys[s].data(), newKey6, 6);
        return csOK;
    }
    int32_t rd_snr(int mode, int length, uint8_t* serial4) override
    {
        Log(QStringLiteral("rd_snr %1 %2").arg(mode).arg(length));
        if (m->snrStatus == csOK) std::memcpy(serial4, m->serial, 4);
        return m->snrStatus;
    }
    int32_t rd_Card(uint8_t mode, int block, int, uint8_t* data16) override
    {
        Log(QStringLiteral("rd_Card %1 %2").arg(block).arg(mode));
        // Consume runs first, so a scripted failure is used up even when the sector is not open.
        if (Consume(m->failReads, block) || TFakeCardState::Sector(block) != m->openSector) return csReadFailed;
        std::memcpy(data16, &m->blocks[block * 16], 16);
        return csOK;
    }
    int32_t wr_card(uint8_t mode, int block, int, const uint8_t* data16) override
    {
        Log(QStringLiteral("wr_card %1 %2").arg(block).arg(mode));
        if (Consume(m->failWrites, block) || TFakeCardState::Sector(block) != m->openSector) return csWriteFailed;
        std::memcpy(&m->blocks[block * 16], data16, 16);
        return csOK;
    }
    int32_t last_error() override { return 0; }
    void Pause(int ms) override { Log(QStringLiteral("pause %1").arg(ms)); }

private:
    int SectorCount() const { return m->kind == ckClassic1K ? 16 : 40; }
    static bool Consume(std::map<int, int>& failures, int block)
    {
        // Uses find, as indexing would add an entry for each block asked about. A count of 2 fails
        // two attempts and lets the third through.
        auto it = failures.find(block);
        if (it == failures.end() || it->second == 0) return false;
        --it->second;
        return true;
    }
    static QString Hex(const uint8_t* p, int n)
    {
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(p), n).toHex().toUpper());
    }
    void Log(const QString& call) { m->calls << call; }

    std::shared_ptr<TFakeCardState> m;
    int m_kindCalls = 0;
};

// Installs a device factory that hands out fake devices on one shared state, and
// counts how many devices were asked for.
class TFakeReaderInstall {
public:
    TFakeReaderInstall() : state(std::make_shared<TFakeCardState>())
    {
        // Create is static and has no object to read from, so the state reaches it through
        // s_state. Only one install may be alive at a time, as a second would replace the state
        // and the count of the first.
        s_state = state;
        s_created = 0;
        SetCardDeviceFactory(&Create);
    }
    ~TFakeReaderInstall()
    {
        SetCardDeviceFactory(nullptr);
        s_state.reset();
    }
    int Created() const { return s_created; }
    std::shared_ptr<TFakeCardState> state;

private:
    static std::unique_ptr<ICardDevice> Create(const TCardReader&)
    {
        ++s_created;
        return std::make_unique<TFakeCardDevice>(s_state);
    }
    static inline std::shared_ptr<TFakeCardState> s_state;
    static inline int s_created = 0;
};
