#pragma once
// The system keys that one card operation (or one job of them) works with: the
// sector key of every zqSysdata row, newest row first, to open a sector, and the key
// of the system in force and the factory key, to move a sector to. The caller reads
// them (card/store) and hands them to WriteCard, ReadCard or AuthSector, which look
// up no key of their own; the keys are wiped when the object goes, so they live no
// longer than the operation.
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
    // The key of the system in force and the factory key of blank cards, as key texts
    // (12 hex digits); a text that is no key gives a key that is not Usable.
    void SetFixedKeys(const QString& currentKeyText, const QString& factoryKeyText);
    // Wipes and forgets every key.
    void Clear();

    const std::vector<TStoredKey>& Rows() const { return m_rows; }
    bool Empty() const { return m_rows.empty(); }
    // The previous system's key: the second row, or the only one; nullptr when there
    // are no rows.
    const TStoredKey* Previous() const;
    const TStoredKey& Current() const { return m_current; }
    const TStoredKey& Factory() const { return m_factory; }

private:
    std::vector<TStoredKey> m_rows;
    TStoredKey m_current;
    TStoredKey m_factory;
};
