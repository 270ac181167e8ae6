/*
 * Holds an exclusive flock through one open descriptor: closing it ends the lock, so Acquire keeps
 * it open until Release.
 */
#include "card/device/uDeviceLock.h"

#include "card/uCardDevice.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

int32_t TDeviceLock::Acquire(const QString& path, bool create)
{
    // An earlier lock goes first, so a failed call leaves none held.
    Release();
    const QByteArray name = path.toLocal8Bit();
    // O_NONBLOCK: opening a serial device must not wait for a modem line.
    int flags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    if (create)
        flags |= O_CREAT;
    const int fd = open(name.constData(), flags, 0600);
    if (fd < 0)
        return errno == ENOENT || errno == ENXIO || errno == ENODEV ? csPortNotFound : csOpenFailed;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close may change errno.
        const int err = errno;
        close(fd);
        return err == EWOULDBLOCK ? csPortBusy : csOpenFailed;
    }
    m_fd = fd;
    return csOK;
}

void TDeviceLock::Release()
{
    if (m_fd >= 0) {
        flock(m_fd, LOCK_UN);
        close(m_fd);
        m_fd = -1;
    }
}
