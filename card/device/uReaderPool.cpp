#include "card/device/uReaderPool.h"

#include "config/uSettings.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <list>
#include <mutex>

namespace {
// What an open encoder was opened with: another value opens it afresh.
QString KeyOf(const TCardReader& reader)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(reader.Model)
        .arg(reader.Port)
        .arg(reader.Device, reader.VirtualName, Settings().ReaderKey.trimmed());
}
}  // namespace

class TReaderPool {
public:
    static TReaderPool& Instance()
    {
        static TReaderPool pool;
        return pool;
    }

    void Borrow(const TCardReader& reader, TReaderLease& lease)
    {
        lease.m_key = KeyOf(reader);
        std::list<std::unique_ptr<ICardDevice>> stale;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_idleMs > 0) {
                for (auto it = m_kept.begin(); it != m_kept.end();) {
                    if (it->Key == lease.m_key) {
                        lease.m_device = std::move(it->Device);
                        lease.m_open = true;
                        m_kept.erase(it);
                        break;
                    } else if (it->Model == reader.Model) {
                        // Left under settings no longer used: it may hold the same device.
                        stale.push_back(std::move(it->Device));
                        it = m_kept.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
        }
        CloseAll(stale);
        if (!lease.m_device) lease.m_device = CreateCardDevice(reader);
        lease.m_model = reader.Model;
    }

    void Return(TReaderLease& lease)
    {
        if (!lease.m_device) return;
        lease.m_device->ReleaseCard();
        std::unique_ptr<ICardDevice> closing;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const bool keep = m_idleMs > 0 && lease.m_open && !lease.m_failed && !HasKey(lease.m_key);
            if (keep) {
                TKept kept;
                kept.Key = lease.m_key;
                kept.Model = lease.m_model;
                kept.Device = std::move(lease.m_device);
                kept.Idle.start();
                m_kept.push_back(std::move(kept));
            } else {
                closing = std::move(lease.m_device);
            }
        }
        if (closing) closing->exit_dev();
    }

    void SetIdle(int idleSeconds)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_idleMs = idleSeconds > 0 ? qint64(idleSeconds) * 1000 : 0;
        }
        if (idleSeconds <= 0) {
            CloseIdle(true);
            delete m_timer;
            m_timer = nullptr;
            return;
        }
        if (!m_timer) {
            m_timer = new QTimer;
            QObject::connect(m_timer, &QTimer::timeout, [] { CloseIdleCardReaders(); });
        }
        m_timer->start(std::clamp(idleSeconds * 1000 / 4, 250, 5000));
    }

    void CloseIdle(bool force)
    {
        std::list<std::unique_ptr<ICardDevice>> closing;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto it = m_kept.begin(); it != m_kept.end();) {
                if (force || it->Idle.elapsed() >= m_idleMs) {
                    closing.push_back(std::move(it->Device));
                    it = m_kept.erase(it);
                } else {
                    ++it;
                }
            }
        }
        CloseAll(closing);
    }

    int Kept()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return int(m_kept.size());
    }

private:
    struct TKept {
        QString Key;
        int Model = 0;
        std::unique_ptr<ICardDevice> Device;
        QElapsedTimer Idle;
    };

    bool HasKey(const QString& key) const
    {
        for (const TKept& kept : m_kept)
            if (kept.Key == key) return true;
        return false;
    }
    static void CloseAll(std::list<std::unique_ptr<ICardDevice>>& devices)
    {
        for (auto& device : devices)
            if (device) device->exit_dev();
        devices.clear();
    }

    std::mutex m_mutex;
    std::list<TKept> m_kept;
    qint64 m_idleMs = 0;
    QTimer* m_timer = nullptr;
};

TReaderLease::TReaderLease(const TCardReader& reader) { TReaderPool::Instance().Borrow(reader, *this); }

TReaderLease::~TReaderLease() { TReaderPool::Instance().Return(*this); }

void KeepCardReadersOpen(int idleSeconds) { TReaderPool::Instance().SetIdle(idleSeconds); }

void CloseIdleCardReaders(bool force) { TReaderPool::Instance().CloseIdle(force); }

int KeptCardReaders() { return TReaderPool::Instance().Kept(); }
