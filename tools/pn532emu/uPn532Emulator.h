#pragma once
// A PN532 on a pseudo-terminal, holding one MIFARE Classic card (1K or 4K), for
// tests of the NFC encoder through libnfc's own pn532_uart driver ("pn532_uart:" +
// PtyPath()). It speaks the PN532 host frames (ACK, wake-up, the commands libnfc uses
// to open, select and exchange) and answers the MIFARE authenticate, read and write
// commands carried by InDataExchange. The PN532 does the MIFARE cipher itself, so the
// emulator only compares keys. A sector opened with key A reads and writes as its
// access bits allow key A to. A failed authentication halts the card until the next
// selection, as on a real card.
//
// It counts the commands it answers by kind, and models what they would take on a real
// reader: the bytes of every frame both ways on a UART at a given baud rate (start bit,
// 8 data bits, stop bit), plus the card's own operation time for the commands that
// reach it. The card times are the typical transaction times of NXP's MIFARE Classic
// data sheet (MF1S50yyX, "MIFARE Classic command flow diagram"): identification and
// selection about 2.5 ms, authentication 2 ms, reading a block 2.5 ms, writing one
// 5.5 ms. It can also take that time for real before it answers.
//
// It serves on its own thread from Start until Stop (or destruction). The control
// functions may be called from any thread while it runs.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class TPn532Emulator {
public:
    TPn532Emulator() = default;
    ~TPn532Emulator();
    TPn532Emulator(const TPn532Emulator&) = delete;
    TPn532Emulator& operator=(const TPn532Emulator&) = delete;

    // The card in the field, from a raw dump (1024 or 4096 bytes). Every block written
    // to the card is written to the file at once. False (with a reason) for a file that
    // cannot be read or has another size.
    bool LoadCard(const std::string& dumpFile, std::string* error = nullptr);
    // A card held in memory only.
    bool SetCard(const std::vector<uint8_t>& image);

    bool Start(std::string* error = nullptr);
    void Stop();
    bool Running() const { return m_thread.joinable(); }
    // The slave side of the pseudo-terminal, e.g. "/dev/pts/7".
    std::string PtyPath() const { return m_ptyPath; }

    // Takes the card out of the field (false) or puts it back (true).
    void SetCardPresent(bool present);
    // Makes the card refuse every write (as a damaged or read-only card does).
    void SetRefuseWrites(bool refuse);
    std::vector<uint8_t> CardImage() const;
    // How many times a reader selected the card, and how many authentications failed.
    int Selections() const;
    int FailedAuthentications() const;

    // What a reader would take. baud 0: no UART (the frames cost nothing).
    struct TTiming {
        int Baud = 115200;
        int SelectMicroseconds = 2500;
        int AuthMicroseconds = 2000;
        int ReadMicroseconds = 2500;
        int WriteMicroseconds = 5500;
        bool Sleep = false;  // take the modelled time before answering
    };
    void SetTiming(const TTiming& timing);
    // Commands answered since the last ResetCounts, by kind ("firmware",
    // "sam-configuration", "rf-configuration", "list-target", "mifare-auth",
    // "mifare-read", "mifare-write", ...), and their modelled time.
    std::map<std::string, int> CommandCounts() const;
    int Commands() const;
    double ModelledMilliseconds() const;
    // The card work since the last ResetCounts: the sectors opened and the blocks read
    // or written, each counted once (one selection, one authentication per sector and
    // one command per block is the least a job touching them can send).
    int SectorsOpened() const;
    int BlocksTouched() const;
    void ResetCounts();

private:
    void Serve();
    void ProcessInput(std::vector<uint8_t>& rx);
    std::vector<uint8_t> Answer(uint8_t command, const uint8_t* params, size_t count, bool* known);
    std::vector<uint8_t> ListTarget(const uint8_t* params, size_t count);
    std::vector<uint8_t> Exchange(const uint8_t* data, size_t count);
    void SendFrame(const std::vector<uint8_t>& payload);
    void SendRaw(const uint8_t* bytes, size_t count);
    // Counts one answered command and models its time; the time to take before answering.
    int64_t Account(uint8_t command, const std::vector<uint8_t>& frame, size_t bytesOut);
    bool SaveBlock(int block);
    const uint8_t* SectorTrailer(int block) const;
    uint8_t Halt();

    mutable std::mutex m_mutex;
    std::vector<uint8_t> m_card;
    std::string m_dumpFile;
    bool m_present = true;
    bool m_refuseWrites = false;
    bool m_selected = false;
    bool m_halted = false;
    int m_authSector = -1;
    bool m_authKeyA = true;  // the open sector was opened with key A
    int m_selections = 0;
    int m_failedAuths = 0;
    uint8_t m_registers[0x10000] = {};
    TTiming m_timing;
    std::map<std::string, int> m_counts;
    int64_t m_modelledMicros = 0;
    std::set<int> m_sectorsOpened;
    std::set<int> m_blocksTouched;
    size_t m_bytesIn = 0;  // received since the last answer

    int m_master = -1;
    int m_slave = -1;
    std::string m_ptyPath;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
