#pragma once
// The stored system keys that one card operation authenticates with: the sector key
// of every zqSysdata row, newest row first. The caller reads the rows (card/store)
// and hands them to WriteCard, ReadCard or AuthSector; the keys are wiped when the
// object goes, so they live no longer than the operation.
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

using TSectorKey = std::array<uint8_t, 6>;

struct TStoredKey {
    TSectorKey Key{};
    bool Usable = false;  // false for a row whose sys_pwd is not a key: it opens nothing
};

class TSystemKeys {
public:
    TSystemKeys() = default;
    ~TSystemKeys() { Clear(); }
    // No copies: every copy would be one more key to wipe.
    TSystemKeys(const TSystemKeys&) = delete;
    TSystemKeys& operator=(const TSystemKeys&) = delete;

    // Appends the key of a stored sys_pwd text (deciphered with the CipherKey and
    // KeySuffix settings); rows come newest first.
    void AddStoredPassword(const QString& sysPwd);
    // Wipes and forgets every key.
    void Clear();

    const std::vector<TStoredKey>& Rows() const { return m_rows; }
    bool Empty() const { return m_rows.empty(); }
    // The previous system's key: the second row, or the only one; nullptr when there
    // are no rows.
    const TStoredKey* Previous() const;

private:
    std::vector<TStoredKey> m_rows;
};
