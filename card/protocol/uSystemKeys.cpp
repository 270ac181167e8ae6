#include "card/protocol/uSystemKeys.h"

#include "cipher/uCipher.h"
#include "config/uSettings.h"

#include <sodium.h>

#include <algorithm>

namespace {
void Wipe(std::vector<TStoredKey>& rows)
{
    for (TStoredKey& row : rows) sodium_memzero(row.Key.data(), row.Key.size());
}
}  // namespace

void TSystemKeys::AddStoredPassword(const QString& sysPwd)
{
    if (m_rows.size() == m_rows.capacity()) {
        // Grow by hand so the keys left in the old buffer are wiped, not just freed.
        std::vector<TStoredKey> grown;
        // Capacity goes from 0 to 4, then doubles, so the emplace_back below never reallocates by
        // itself.
        grown.reserve(std::max<size_t>(4, 2 * m_rows.capacity()));
        grown.assign(m_rows.begin(), m_rows.end());
        Wipe(m_rows);
        m_rows.swap(grown);
    }
    bool ok = false;
    const QString text = SectorKeyText(sysPwd, Settings().CipherKey, Settings().KeySuffix, &ok);
    // A row is added even when its text gives no key, because AuthWithKeys and Previous go by
    // position.
    m_rows.emplace_back();
    m_rows.back().Usable = ok && KeyBytesOfText(text, m_rows.back().Key.data());
}

void TSystemKeys::SetFixedKeys(const QString& currentKeyText, const QString& factoryKeyText)
{
    m_current.Usable = KeyBytesOfText(currentKeyText, m_current.Key.data());
    m_factory.Usable = KeyBytesOfText(factoryKeyText, m_factory.Key.data());
}

void TSystemKeys::Clear()
{
    Wipe(m_rows);
    m_rows.clear();
    for (TStoredKey* fixed : {&m_current, &m_factory}) {
        sodium_memzero(fixed->Key.data(), fixed->Key.size());
        fixed->Usable = false;
    }
}

const TStoredKey* TSystemKeys::Previous() const
{
    if (m_rows.empty()) return nullptr;
    return &m_rows[m_rows.size() >= 2 ? 1 : 0];
}
