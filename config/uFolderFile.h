#pragma once
// How the program makes its files (the database, backups, card dumps, the reader's
// files, lock states, card information files, exports, Setup.ini) and folders.
//
// Every file is made by CreateFolderFile: read and write for the owner, and for the
// group as well in a set-group-ID folder (the installation's shared folder, group
// zuvuri, mode 2770), where the new file keeps the folder's group, so every desk user
// and the key service open what another made. Outside such a folder only the owner
// may read it (it may hold guest data or a server password).
//
// No link is followed: a new file is created with O_EXCL|O_NOFOLLOW, and a whole file
// is written to a new temporary file beside its path and renamed over the path itself,
// so a symbolic link planted in a group folder is replaced, never written through.
#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <sys/types.h>

// The mode of a new file at path: 0660 in a set-group-ID folder, else 0600.
mode_t FolderFileMode(const QString& path);
QFileDevice::Permissions PrivateFilePermissions(const QString& path);

// Makes a new file at path (it must not exist, not even as a link) with exactly the
// mode above whatever the umask, opened with these open(2) flags (O_RDWR when 0).
// Returns the descriptor, or -1 with a reason naming the path.
int CreateFolderFile(const QString& path, QString* error, int flags = 0);

// Writes data as the whole of path: into a new temporary file beside it, synced, then
// renamed over path. An existing path (a file, a link, anything) is replaced.
bool WriteFolderFile(const QString& path, const QByteArray& data, QString* error);

// A new, empty temporary file beside a target, named after it, for writers that fill
// it themselves (VACUUM INTO, pg_dump, a copy, a PDF). Removed on destruction unless
// CommitTo renamed it.
class TFolderTempFile {
public:
    TFolderTempFile(const QString& target, const char* tag);
    ~TFolderTempFile();
    TFolderTempFile(const TFolderTempFile&) = delete;
    TFolderTempFile& operator=(const TFolderTempFile&) = delete;

    bool Ok() const { return m_fd >= 0 || m_closed; }
    const QString& Path() const { return m_path; }
    const QString& Error() const { return m_error; }
    // The open descriptor (read and write); -1 after Close.
    int Descriptor() const { return m_fd; }
    // Closes the descriptor, so another program may open the file by its name.
    void Close();
    // Renames the file over target (after closing it). False with a reason.
    bool CommitTo(const QString& target, QString* error);
    // Leaves the file in place (it was renamed by someone else).
    void Keep() { m_keep = true; }

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
    bool m_closed = false;
    bool m_keep = false;
};

// Renames from over to in one step (an existing to, even a link, is replaced).
bool RenameOver(const QString& from, const QString& to, QString* error);

// Makes a folder (and its missing parents): 02770 in a set-group-ID folder (the bit
// kept, so what is made in it stays in the group), else 0700. An existing folder is
// left as it is; a link or a file in its place is refused.
bool MakeFolder(const QString& path, QString* error);

// Puts a file's mode right (FolderFileMode) when it is wrong and the file is this
// user's; another user's file is left alone. False only when a chmod of one's own file
// fails.
bool FixFolderFileMode(const QString& path, QString* error);
