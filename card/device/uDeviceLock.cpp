#include "card/device/uDeviceLock.h"

#include "card/uCardDevice.h"
#include "config/uFolderFile.h"

#include <cerrno>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
// The lock file of the program folder: made as every file there, or, when another
// program made it, opened read only (enough for flock, and for another user's file),
// never through a link, and only when it is a regular file.
int OpenLockFile(const QString& path)
{
    const int made = CreateFolderFile(path, nullptr, O_RDONLY);
    if (made >= 0 || errno != EEXIST)
        return made;
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}
}  // namespace

int32_t TDeviceLock::Acquire(const QString& path, bool create)
{
    Release();
    // O_NONBLOCK: opening a serial device must not wait for a modem line.
    const int fd = create ? OpenLockFile(path)
                          : open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENXIO || errno == ENODEV ? csPortNotFound : csOpenFailed;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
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
