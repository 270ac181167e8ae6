/*
 * Creates files and folders whose access follows the parent folder: in a set-group-ID folder the
 * group may read and write them, elsewhere only the owner may. WriteFolderFile replaces a file as
 * a whole: TFolderTempFile makes a new file beside the target, the data is written and synced, and
 * a rename puts it in the target's place. A failure before the rename leaves the target as it was,
 * and the destructor removes the new file.
 */
#include "config/uFolderFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A folder that cannot be examined counts as not shared, which leads to the stricter mode.
bool SetGroupIdFolder(const QString& folder)
{
    struct stat st {};
    return ::stat(QFile::encodeName(folder).constData(), &st) == 0 && (st.st_mode & S_ISGID);
}

QString FolderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

bool WriteAll(int fd, const QByteArray& data)
{
    qint64 done = 0;
    while (done < data.size()) {
        // A call may take only part of the data or be interrupted by a signal; the loop goes on
        // from done.
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
}  // namespace

mode_t FolderFileMode(const QString& path)
{
    return SetGroupIdFolder(FolderOf(path)) ? mode_t(0660) : mode_t(0600);
}

QFileDevice::Permissions PrivateFilePermissions(const QString& path)
{
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (FolderFileMode(path) & S_IRGRP)
        permissions |= QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    return permissions;
}

int CreateFolderFile(const QString& path, QString* error, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    const mode_t mode = FolderFileMode(path);
    // O_EXCL makes an existing name fail, even a symbolic link, so an open that succeeds has made
    // a new file. flags of 0 mean O_RDWR.
    const int fd = name.isEmpty() ? -1
                                  : ::open(name.constData(), (flags ? flags : O_RDWR) | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                           mode);
    if (fd < 0) {
        const int e = name.isEmpty() ? ENOENT : errno;
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, ErrnoText(e));
        // Set again because building the message may change errno, and TFolderTempFile reads it to
        // tell a taken name from other failures.
        errno = e;
        return -1;
    }
    // The umask would take the group's bits away; the set-group-ID folder gave the group.
    if (::fchmod(fd, mode) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(name.constData());
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, ErrnoText(e));
        errno = e;
        return -1;
    }
    return fd;
}

TFolderTempFile::TFolderTempFile(const QString& target, const char* tag)
{
    const QString stem = QDir(FolderOf(target)).filePath(QFileInfo(target).fileName() + QLatin1Char('.') + QLatin1String(tag) + QLatin1Char('-'));
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_path = stem + QString::number(QRandomGenerator::global()->generate(), 36);
        m_fd = CreateFolderFile(m_path, &m_error);
        // Only a taken name is worth another random one.
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    // An empty path tells the destructor that there is no file of ours to remove.
    if (m_fd < 0)
        m_path.clear();
}

TFolderTempFile::~TFolderTempFile()
{
    Close();
    if (!m_keep && !m_path.isEmpty())
        ::unlink(QFile::encodeName(m_path).constData());
}

void TFolderTempFile::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        m_closed = true;
    }
}

bool TFolderTempFile::CommitTo(const QString& target, QString* error)
{
    // Synced before the rename, so that after a crash the target's name does not stand for data
    // that never reached the disk.
    if (m_fd >= 0 && ::fsync(m_fd) != 0) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(m_path, ErrnoText(errno));
        return false;
    }
    Close();
    if (!RenameOver(m_path, target, error))
        return false;
    m_keep = true;
    return true;
}

bool RenameOver(const QString& from, const QString& to, QString* error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (error)
        *error = QStringLiteral("%1 cannot be renamed to %2: %3").arg(from, to, ErrnoText(errno));
    return false;
}

bool WriteFolderFile(const QString& path, const QByteArray& data, QString* error)
{
    TFolderTempFile temp(path, "new");
    if (!temp.Ok()) {
        if (error)
            *error = temp.Error();
        return false;
    }
    if (!WriteAll(temp.Descriptor(), data)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, ErrnoText(errno));
        return false;
    }
    return temp.CommitTo(path, error);
}

bool MakeFolder(const QString& path, QString* error)
{
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    struct stat st {};
    // lstat does not follow links, so a symbolic link here is refused, even one to a folder.
    if (::lstat(QFile::encodeName(absolute).constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        if (error)
            *error = QStringLiteral("%1: not a folder").arg(absolute);
        return false;
    }
    const QString parent = FolderOf(absolute);
    // Parents are made first: with only /a there, /a/b/c makes /a/b and then c. At the root the
    // parent equals the path, which ends the recursion.
    if (parent != absolute && !QFileInfo(parent).isDir() && !MakeFolder(parent, error))
        return false;
    const bool shared = SetGroupIdFolder(parent);
    // 02770 passes the set-group-ID bit on, so files made inside get 0660 in their turn.
    const mode_t mode = shared ? mode_t(02770) : mode_t(0700);
    const QByteArray name = QFile::encodeName(absolute);
    if (::mkdir(name.constData(), mode) != 0 && errno != EEXIST) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(absolute, ErrnoText(errno));
        return false;
    }
    // The umask would take the group's bits away (the folder is ours: just made).
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // If another process made the name since the lstat, the open checks that it is a folder. The
    // mode is changed only on a folder we own.
    if (fd < 0 || ::fstat(fd, &st) != 0 || (st.st_uid == ::geteuid() && (st.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(absolute, ErrnoText(errno));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

bool FixFolderFileMode(const QString& path, QString* error)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    // A missing file, one that is not a regular file or one of another owner is left alone and
    // counts as success.
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return true;
    const mode_t mode = FolderFileMode(path);
    if ((st.st_mode & 07777) == mode)
        return true;
    if (::chmod(name.constData(), mode) == 0)
        return true;
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, ErrnoText(errno));
    return false;
}
