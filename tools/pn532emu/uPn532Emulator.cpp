/*
 * Emulates a PN532 card reader with one MIFARE Classic card behind a pseudo-terminal. Start opens
 * the terminal and a thread that collects the host's bytes, cuts them into frames, works out an
 * answer, books its modelled time and sends an ACK followed by the answer. The card keeps the
 * state of a real session: it must be listed, then a sector authenticated, before blocks can be
 * read or written, and a refused command halts it until it is listed again. Callers may change the
 * card, timing and counters while the thread serves, so that state is guarded by m_mutex.
 */
#include "tools/pn532emu/uPn532Emulator.h"

#include "card/device/uCardGeometry.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {
const uint8_t kAck[] = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00};
// "Syntax error" application frame: the answer to a command the emulator does not know.
const uint8_t kErrorFrame[] = {0x00, 0x00, 0xFF, 0x01, 0xFF, 0x7F, 0x81, 0x00};

// PN532 status bytes of InDataExchange.
constexpr uint8_t stOK = 0x00;
// Also the answer to a refused read or write, since Halt returns it.
constexpr uint8_t stTimeout = 0x01;   // the target did not answer
constexpr uint8_t stAuthError = 0x14; // MIFARE authentication error

// PN532 command codes.
constexpr uint8_t cmdDiagnose = 0x00;
constexpr uint8_t cmdFirmware = 0x02;
constexpr uint8_t cmdReadRegister = 0x06;
constexpr uint8_t cmdWriteRegister = 0x08;
constexpr uint8_t cmdSetParameters = 0x12;
constexpr uint8_t cmdSAMConfiguration = 0x14;
constexpr uint8_t cmdPowerDown = 0x16;
constexpr uint8_t cmdRFConfiguration = 0x32;
constexpr uint8_t cmdInDataExchange = 0x40;
// Unlike InDataExchange, its parameters carry no target number before the card command.
constexpr uint8_t cmdInCommunicateThru = 0x42;
constexpr uint8_t cmdInDeselect = 0x44;
constexpr uint8_t cmdInListPassiveTarget = 0x4A;
constexpr uint8_t cmdInRelease = 0x52;

// MIFARE Classic commands.
constexpr uint8_t mfAuthA = 0x60, mfAuthB = 0x61, mfRead = 0x30, mfWrite = 0xA0;
}  // namespace

// The thread works on this object's members, and destroying a joinable std::thread ends the
// program, so it is joined first.
TPn532Emulator::~TPn532Emulator() { Stop(); }

bool TPn532Emulator::LoadCard(const std::string& dumpFile, std::string* error)
{
    const int fd = open(dumpFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = dumpFile + ": " + strerror(errno);
        return false;
    }
    // One byte more than the largest card: a file of 5000 bytes is read as 4097 and refused, where
    // a buffer of 4096 would cut it to a valid size.
    std::vector<uint8_t> image(kCard4KBytes + 1);
    const ssize_t n = pread(fd, image.data(), image.size(), 0);
    close(fd);
    // A failed read becomes an empty image, which SetCard refuses with the same message as a wrong
    // size.
    image.resize(n < 0 ? 0 : size_t(n));
    if (!SetCard(image)) {
        if (error) *error = dumpFile + ": not a 1K or 4K card dump";
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Set after SetCard, which clears the file name; the other way round, writes would never reach
    // the file. The lock is taken here and not earlier because SetCard locks the same
    // non-recursive mutex.
    m_dumpFile = dumpFile;
    return true;
}

// A card set this way has no file, so writes stay in memory. The host has to list and authenticate
// again, as for a card newly laid on the reader.
bool TPn532Emulator::SetCard(const std::vector<uint8_t>& image)
{
    if (BlockCountOfSize(int(image.size())) == 0)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_card = image;
    m_dumpFile.clear();
    m_selected = false;
    m_authSector = -1;
    return true;
}

bool TPn532Emulator::Start(std::string* error)
{
    if (Running())
        return true;
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128] = {};
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0 || ptsname_r(m_master, name, sizeof name) != 0) {
        // The message is built before close, which could overwrite errno.
        if (error) *error = std::string("pseudo-terminal: ") + strerror(errno);
        if (m_master >= 0) close(m_master);
        m_master = -1;
        return false;
    }
    m_ptyPath = name;
    // Holding the slave side open keeps the master readable between the reader's
    // sessions; raw mode keeps the line discipline from echoing or translating bytes.
    m_slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave >= 0) {
        termios raw{};
        if (tcgetattr(m_slave, &raw) == 0) {
            cfmakeraw(&raw);
            tcsetattr(m_slave, TCSANOW, &raw);
        }
    }
    // Cleared before the thread starts; after an earlier Stop the new thread would otherwise leave
    // its loop at once.
    m_stop = false;
    m_thread = std::thread(&TPn532Emulator::Serve, this);
    return true;
}

// Joins before closing, because the thread polls and reads the master. A second call does nothing:
// the thread is no longer joinable and both descriptors are -1.
void TPn532Emulator::Stop()
{
    if (m_thread.joinable()) {
        m_stop = true;
        m_thread.join();
    }
    if (m_slave >= 0) close(m_slave);
    if (m_master >= 0) close(m_master);
    m_slave = m_master = -1;
}

// Taking the card away also ends its session, so after it is put back the host must list it before
// anything else works. The image is kept.
void TPn532Emulator::SetCardPresent(bool present)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_present = present;
    if (!present) {
        m_selected = false;
        m_authSector = -1;
    }
}

// Reads and authentication go on as before; a write is answered like one the card rejects, and
// halts it.
void TPn532Emulator::SetRefuseWrites(bool refuse)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refuseWrites = refuse;
}

// Returns a copy made under the lock, so a block being written cannot be seen half done.
std::vector<uint8_t> TPn532Emulator::CardImage() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_card;
}

int TPn532Emulator::Selections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_selections;
}

int TPn532Emulator::FailedAuthentications() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failedAuths;
}

void TPn532Emulator::SetTiming(const TTiming& timing)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_timing = timing;
}

std::map<std::string, int> TPn532Emulator::CommandCounts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_counts;
}

// Unknown commands count too, as Account books them under "other".
int TPn532Emulator::Commands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int total = 0;
    for (const auto& kind : m_counts) total += kind.second;
    return total;
}

// The time adds up whether or not the emulator really waits for it.
double TPn532Emulator::ModelledMilliseconds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return double(m_modelledMicros) / 1000.0;
}

// Counts different sectors: opening sector 3 twice gives 1.
int TPn532Emulator::SectorsOpened() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_sectorsOpened.size());
}

int TPn532Emulator::BlocksTouched() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_blocksTouched.size());
}

// The numbers of selections and failed authentications are not reset here; they run on for the
// life of the object.
void TPn532Emulator::ResetCounts()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_counts.clear();
    m_modelledMicros = 0;
    m_sectorsOpened.clear();
    m_blocksTouched.clear();
}

namespace {
const char* KindOfCommand(uint8_t command, const std::vector<uint8_t>& frame)
{
    switch (command) {
    case cmdDiagnose: return "diagnose";
    case cmdFirmware: return "firmware";
    case cmdReadRegister: return "read-register";
    case cmdWriteRegister: return "write-register";
    case cmdSetParameters: return "set-parameters";
    case cmdSAMConfiguration: return "sam-configuration";
    case cmdPowerDown: return "power-down";
    case cmdRFConfiguration: return "rf-configuration";
    case cmdInListPassiveTarget: return "list-target";
    case cmdInDeselect: return "deselect";
    case cmdInRelease: return "release";
    case cmdInCommunicateThru: return "communicate-thru";
    case cmdInDataExchange:
        // The frame holds D4, the command, the target number and then the card command, so index 3
        // exists only from four bytes on.
        if (frame.size() > 3) {
            switch (frame[3]) {
            case mfAuthA:
            case mfAuthB: return "mifare-auth";
            case mfRead: return "mifare-read";
            case mfWrite: return "mifare-write";
            default: break;
            }
        }
        return "data-exchange";
    default: return "other";
    }
}
}  // namespace

// An authentication takes 22 bytes in and 6 + 10 out; 38 bytes at 115200 baud are 380 bit times,
// or 3298 microseconds, to which the card's own time is added. A baud rate of 0 leaves the line
// time out. The result is what the caller must wait, 0 unless Sleep is set.
int64_t TPn532Emulator::Account(uint8_t command, const std::vector<uint8_t>& frame, size_t bytesOut)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string kind = KindOfCommand(command, frame);
    ++m_counts[kind];
    // Every byte both ways on the UART: 10 bit times each.
    int64_t micros = m_timing.Baud > 0 ? int64_t((m_bytesIn + bytesOut) * 10 * 1000000 / size_t(m_timing.Baud)) : 0;
    // Wake-up bytes and ACKs from the host are thus charged to the command that follows them.
    m_bytesIn = 0;
    if (kind == "list-target") micros += m_timing.SelectMicroseconds;
    else if (kind == "mifare-auth") micros += m_timing.AuthMicroseconds;
    else if (kind == "mifare-read") micros += m_timing.ReadMicroseconds;
    else if (kind == "mifare-write") micros += m_timing.WriteMicroseconds;
    m_modelledMicros += micros;
    return m_timing.Sleep ? micros : 0;
}

void TPn532Emulator::Serve()
{
    // Kept across reads, since a frame may arrive in pieces.
    std::vector<uint8_t> rx;
    uint8_t buffer[512];
    while (!m_stop) {
        pollfd p{m_master, POLLIN, 0};
        // The 20 ms limit lets the loop look at m_stop when no bytes come; without it Stop could
        // hang in join.
        const int ready = poll(&p, 1, 20);
        if (ready <= 0 || !(p.revents & POLLIN)) {
            // A hung-up terminal makes poll return at once, so this pause keeps the loop from
            // spinning.
            if (ready > 0 && (p.revents & (POLLHUP | POLLERR)))
                usleep(5000);  // no slave open for the moment
            continue;
        }
        const ssize_t n = read(m_master, buffer, sizeof buffer);
        if (n <= 0) {
            usleep(5000);
            continue;
        }
        rx.insert(rx.end(), buffer, buffer + n);
        m_bytesIn += size_t(n);
        ProcessInput(rx);
    }
}

// Takes every complete host frame out of rx and answers it. Bytes before a start
// code (the wake-up 55 55 00 ..., postambles) are dropped.
void TPn532Emulator::ProcessInput(std::vector<uint8_t>& rx)
{
    for (;;) {
        size_t start = 0;
        // Stops at the last byte even without a match, as a lone 00 may be the first half of a
        // start code still arriving.
        while (start + 1 < rx.size() && !(rx[start] == 0x00 && rx[start + 1] == 0xFF))
            ++start;
        rx.erase(rx.begin(), rx.begin() + std::min(start, rx.size()));
        if (rx.size() < 4)
            return;
        const uint8_t len = rx[2], lcs = rx[3];
        if ((len == 0x00 && lcs == 0xFF) || (len == 0xFF && lcs == 0x00)) {
            rx.erase(rx.begin(), rx.begin() + 4);  // ACK or NACK from the host
            continue;
        }
        size_t dataStart = 4, dataLen = len;
        if (len == 0xFF && lcs == 0xFF) {  // extended frame
            if (rx.size() < 7)
                return;
            // Two length bytes, high one first: 01 08 is 264.
            dataLen = (size_t(rx[4]) << 8) | rx[5];
            if (uint8_t(rx[4] + rx[5] + rx[6]) != 0) {
                // Dropping one byte breaks this start code, so the search goes on behind it and a
                // damaged frame does not swallow a good one that follows.
                rx.erase(rx.begin());
                continue;
            }
            dataStart = 7;
        } else if (uint8_t(len + lcs) != 0) {
            rx.erase(rx.begin());
            continue;
        }
        // Waits for the data and its checksum; the bytes so far stay in rx for the next call.
        if (rx.size() < dataStart + dataLen + 1)
            return;
        const uint8_t* data = rx.data() + dataStart;
        uint8_t sum = 0;
        for (size_t i = 0; i <= dataLen; ++i)
            sum += data[i];  // data and DCS
        // A frame needs at least the host's direction byte D4 and a command code; the data and
        // checksum together must add up to 0 in eight bits.
        if (sum != 0 || dataLen < 2 || data[0] != 0xD4) {
            rx.erase(rx.begin());
            continue;
        }
        // Copied before the erase, because data points into rx. The postamble stays behind and is
        // skipped by the next search.
        const std::vector<uint8_t> frame(data, data + dataLen);
        rx.erase(rx.begin(), rx.begin() + dataStart + dataLen + 1);

        bool known = true;
        std::vector<uint8_t> payload = Answer(frame[1], frame.data() + 2, frame.size() - 2, &known);
        // The answer frame: preamble, start code, LEN, LCS, D5, code, data, DCS, postamble.
        const size_t answerBytes = known ? payload.size() + 9 : sizeof kErrorFrame;
        const int64_t wait = Account(frame[1], frame, sizeof kAck + answerBytes);
        // The whole modelled time passes before the ACK. Account has released the lock by now, so
        // other threads can still change the card meanwhile.
        if (wait > 0) std::this_thread::sleep_for(std::chrono::microseconds(wait));
        SendRaw(kAck, sizeof kAck);
        if (!known) {
            SendRaw(kErrorFrame, sizeof kErrorFrame);
            continue;
        }
        // The answer's code is the command's plus one: 4A is answered with 4B.
        payload.insert(payload.begin(), {0xD5, uint8_t(frame[1] + 1)});
        SendFrame(payload);
    }
}

std::vector<uint8_t> TPn532Emulator::Answer(uint8_t command, const uint8_t* params, size_t count, bool* known)
{
    switch (command) {
    case cmdDiagnose:
        return std::vector<uint8_t>(params, params + count);
    case cmdFirmware:
        return {0x32, 0x01, 0x06, 0x07};
    case cmdReadRegister: {
        std::vector<uint8_t> values;
        // Addresses come as two bytes each, high byte first; an odd byte at the end is ignored.
        for (size_t i = 0; i + 1 < count; i += 2)
            values.push_back(m_registers[(params[i] << 8) | params[i + 1]]);
        return values;
    }
    case cmdWriteRegister:
        for (size_t i = 0; i + 2 < count; i += 3)
            m_registers[(params[i] << 8) | params[i + 1]] = params[i + 2];
        return {};
    case cmdSetParameters:
    case cmdSAMConfiguration:
    case cmdRFConfiguration:
        return {};
    case cmdPowerDown:
        return {stOK};
    case cmdInListPassiveTarget:
        return ListTarget(params, count);
    case cmdInDataExchange:
        // ListTarget always hands out target number 1, so any other number has no card behind it.
        if (count < 1 || params[0] != 1)
            return {stTimeout};
        return Exchange(params + 1, count - 1);
    case cmdInCommunicateThru:
        return Exchange(params, count);
    case cmdInDeselect:
    case cmdInRelease: {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_selected = false;
        m_authSector = -1;
        return {stOK};
    }
    default:
        *known = false;
        return {};
    }
}

// InListPassiveTarget: MaxTg, BrTy, optional UID. Only 106 kbps type A finds the card.
std::vector<uint8_t> TPn532Emulator::ListTarget(const uint8_t* params, size_t count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (count < 2 || params[1] != 0x00 || !m_present || m_card.empty())
        return {0x00};
    const uint8_t* uid = m_card.data();
    // Only a UID of exactly four bytes filters the card; with other lengths the card is found as
    // if none had been given.
    if (count == 2 + 4 && memcmp(params + 2, uid, 4) != 0)
        return {0x00};
    m_selected = true;
    // Listing is the one way out of the halted state, and it closes the sector that was open.
    m_halted = false;
    m_authSector = -1;
    ++m_selections;
    const bool large = m_card.size() == size_t(kCard4KBytes);
    // One target, number 1, followed by its type bytes, the UID length and the UID. The type bytes
    // differ by size so that the host can tell a 4K card from a 1K.
    return {0x01, 0x01, 0x00, uint8_t(large ? 0x02 : 0x04), uint8_t(large ? 0x18 : 0x08), 0x04,
            uid[0], uid[1], uid[2], uid[3]};
}

// Returns the timeout status so that a refusal can halt and answer in one expression. The caller
// must hold m_mutex.
uint8_t TPn532Emulator::Halt()
{
    m_halted = true;
    m_authSector = -1;
    return stTimeout;
}

// One MIFARE command to the selected card; answers the PN532 status and any data.
std::vector<uint8_t> TPn532Emulator::Exchange(const uint8_t* data, size_t count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_present || !m_selected || m_halted || count < 2)
        return {stTimeout};
    const int block = data[1];
    const int cardBytes = int(m_card.size());
    switch (data[0]) {
    case mfAuthA:
    case mfAuthB: {
        // Command, block, six key bytes and four UID bytes make 12.
        if (count < 12 || !BlockOnCard(block, cardBytes)) {
            ++m_failedAuths;
            Halt();
            return {stAuthError};
        }
        const int sector = SectorOfBlock(block);
        // The trailer holds key A at 0, the access bits at 6 and key B at 10. Block 4 lies in
        // sector 1, whose trailer is block 7, at byte 112.
        const uint8_t* trailer = m_card.data() + TrailerOfSector(sector) * kBlockSize;
        const uint8_t* stored = data[0] == mfAuthA ? trailer : trailer + 10;
        // Malformed access bits close the sector to both keys, even the right one.
        const bool ok = AccessBitsValid(trailer + 6) && memcmp(stored, data + 2, 6) == 0 &&
                        memcmp(data + 8, m_card.data(), 4) == 0;
        if (!ok) {
            ++m_failedAuths;
            Halt();
            return {stAuthError};
        }
        // One sector is open at a time; this replaces the one before.
        m_authSector = sector;
        m_authKeyA = data[0] == mfAuthA;
        m_sectorsOpened.insert(sector);
        return {stOK};
    }
    case mfRead: {
        // Without authentication m_authSector is -1, which matches no sector, so this test covers
        // that case as well.
        if (!BlockOnCard(block, cardBytes) || SectorOfBlock(block) != m_authSector)
            return {Halt()};
        uint8_t bytes[kBlockSize];
        memcpy(bytes, m_card.data() + block * kBlockSize, kBlockSize);
        // Key A never reads back; with key A the access bits decide the rest.
        if (m_authKeyA && !KeyARead(SectorTrailer(block), block, bytes))
            return {Halt()};
        if (IsTrailerBlock(block))
            memset(bytes, 0, 6);
        m_blocksTouched.insert(block);
        std::vector<uint8_t> answer{stOK};
        answer.insert(answer.end(), bytes, bytes + kBlockSize);
        return answer;
    }
    case mfWrite: {
        // Needs 2 + 16 bytes. Block 0, which holds the UID, is never written. These checks come
        // before the card changes, so a refused write leaves it as it was.
        if (count < 2 + kBlockSize || !BlockOnCard(block, cardBytes) || SectorOfBlock(block) != m_authSector ||
            block == 0 || m_refuseWrites)
            return {Halt()};
        uint8_t bytes[kBlockSize];
        memcpy(bytes, data + 2, kBlockSize);
        if (m_authKeyA && !KeyAWrite(SectorTrailer(block), block, data + 2, bytes))
            return {Halt()};
        memcpy(m_card.data() + block * kBlockSize, bytes, kBlockSize);
        m_blocksTouched.insert(block);
        // A card file that cannot take the block fails the write, as a damaged card would.
        return {SaveBlock(block) ? stOK : Halt()};
    }
    default:
        return {Halt()};
    }
}

// Points into m_card, so it is good only while the caller holds the lock.
const uint8_t* TPn532Emulator::SectorTrailer(int block) const
{
    return m_card.data() + TrailerOfSector(SectorOfBlock(block)) * kBlockSize;
}

bool TPn532Emulator::SaveBlock(int block)
{
    // A card without a file has nothing to save, which counts as success.
    if (m_dumpFile.empty())
        return true;
    // Opened without O_CREAT: if the file has been deleted, the write fails and no stray one-block
    // file appears.
    const int fd = open(m_dumpFile.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // No fdatasync: the page cache shows the block to every reader of the file at once,
    // and a sync in the answer path can stall for longer than the host waits for the
    // reply under disk load (libnfc gives a command 350 ms). The host then gives up,
    // and the late reply is read in place of the next command's ACK.
    const bool saved = pwrite(fd, m_card.data() + block * kBlockSize, kBlockSize, off_t(block) * kBlockSize) == kBlockSize;
    close(fd);
    return saved;
}

// Payload D5 41 00 gets length 03 and FD as its complement; its sum is 16 in eight bits, so the
// checksum is EA.
void TPn532Emulator::SendFrame(const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> frame{0x00, 0x00, 0xFF};
    const uint8_t len = uint8_t(payload.size());
    frame.push_back(len);
    frame.push_back(uint8_t(0x100 - len));
    uint8_t sum = 0;
    for (uint8_t b : payload) {
        frame.push_back(b);
        sum += b;
    }
    frame.push_back(uint8_t(0x100 - sum));
    frame.push_back(0x00);
    SendRaw(frame.data(), frame.size());
}

// Goes on after a partial write until all bytes are out. On a lasting error the rest is dropped
// without a report, and the host sees a missing answer.
void TPn532Emulator::SendRaw(const uint8_t* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t n = write(m_master, bytes, count);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return;
        }
        bytes += n;
        count -= size_t(n);
    }
}
