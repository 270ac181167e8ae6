/*
 * Opens and reads files while refusing anything that is not regular or is larger than the caller
 * allows. OpenRegularFile opens a descriptor and then examines it, and ReadRegularFile builds on
 * it, using the errno it leaves to tell a missing file from a refused one. Paths starting with
 * ":/" take a separate route through Qt's resources.
 */
#include "config/uRegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString Reason(const QString& path, const QString& why) { return QStringLiteral("%1: %2").arg(path, why); }
QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
}  // namespace

int OpenRegularFile(const QString& path, int flags, QString* reason, qint64* size)
{
    const QByteArray name = QFile::encodeName(path);
    // An empty name never reaches open and counts as ENOENT. O_NOCTTY keeps a terminal from
    // becoming the controlling terminal before the check below turns it away.
    const int fd = name.isEmpty() ? -1 : ::open(name.constData(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = name.isEmpty() ? ENOENT : errno;
        if (reason)
            *reason = Reason(path, ErrnoText(error));
        errno = error;  // tells a missing file from a refused one
        return -1;
    }
    struct stat st {};
    // Testing the open descriptor instead of the path means that the file checked is the file
    // read, even if the path is replaced in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (reason)
            *reason = Reason(path, QStringLiteral("not a regular file"));
        // ReadRegularFile takes only ENOENT and ENOTDIR for a missing file, so EINVAL makes a
        // folder or device Refused.
        errno = EINVAL;
        return -1;
    }
    if (size)
        *size = qint64(st.st_size);
    return fd;
}

namespace {
// A file built into the program (":/..."): in memory, so neither a FIFO nor a device.
TFileRead ReadResource(const QString& path, qint64 maxBytes, QByteArray* data, QString* reason)
{
    QFile file(path);
    if (!file.exists())
        return TFileRead::Missing;
    if (file.size() > maxBytes || !file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = Reason(path, QStringLiteral("larger than %1 bytes").arg(maxBytes));
        return TFileRead::Refused;
    }
    *data = file.readAll();
    return TFileRead::Read;
}
}  // namespace

TFileRead ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* data, QString* reason)
{
    if (path.startsWith(QLatin1String(":/")))
        return ReadResource(path, maxBytes, data, reason);
    qint64 size = 0;
    const int fd = OpenRegularFile(path, O_RDONLY, reason, &size);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? TFileRead::Missing : TFileRead::Refused;
    if (size > maxBytes) {
        ::close(fd);
        if (reason)
            *reason = Reason(path, QStringLiteral("larger than %1 bytes").arg(maxBytes));
        return TFileRead::Refused;
    }
    // Read one byte beyond the limit: a file that grew since fstat is refused too.
    QByteArray buffer(int(maxBytes + 1), Qt::Uninitialized);
    qint64 got = 0;
    // read may deliver less than asked, so the loop runs to end of file or a full buffer. With
    // maxBytes 10 the buffer holds 11: 11 bytes read mean the file is too long, and exactly 10 are
    // accepted.
    while (got < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + got, size_t(buffer.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Copied first because close may change errno.
            const int error = errno;
            ::close(fd);
            if (reason)
                *reason = Reason(path, ErrnoText(error));
            return TFileRead::Refused;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    if (got > maxBytes) {
        if (reason)
            *reason = Reason(path, QStringLiteral("larger than %1 bytes").arg(maxBytes));
        return TFileRead::Refused;
    }
    buffer.truncate(int(got));
    *data = buffer;
    return TFileRead::Read;
}
