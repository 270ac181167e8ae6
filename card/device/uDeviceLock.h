#pragma once
// An exclusive advisory lock (flock) on a device file, held while one program encodes
// cards, so two programs never talk to the same encoder at once.
#include <QString>
#include <cstdint>

class TDeviceLock {
public:
    TDeviceLock() = default;
    ~TDeviceLock() { Release(); }
    TDeviceLock(const TDeviceLock&) = delete;
    TDeviceLock& operator=(const TDeviceLock&) = delete;

    // csOK when the lock is held; csPortNotFound when the file does not exist (and
    // create is false), csPortBusy when another open file holds the lock, csOpenFailed
    // when the file cannot be opened (permissions).
    int32_t Acquire(const QString& path, bool create);
    void Release();

private:
    int m_fd = -1;
};
