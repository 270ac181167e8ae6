#pragma once
// Files from outside the program (settings, language files, card dumps) are opened so
// that nothing can hold the program up or make it swallow more than it expects: only
// regular files, opened without blocking (a FIFO would wait for a writer, a device
// such as /dev/zero never ends), and read up to a limit.
#include <QByteArray>
#include <QString>

// The most a settings or language file may hold.
constexpr qint64 kMaxTextFileBytes = 1024 * 1024;

enum class TFileRead { Read, Missing, Refused };

// Reads the whole of a regular file of at most maxBytes. Missing: there is no such
// file (reason says why). Refused: anything else that is not such a file, with a
// reason naming the path (a folder, a FIFO, a device, a file that is too large, a
// read error). data is only changed on Read.
TFileRead ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* data, QString* reason);

// Opens a regular file with these open(2) flags plus O_NONBLOCK and O_CLOEXEC, and
// checks that it is one before anything is read; -1 (with a reason) otherwise. The
// caller closes the descriptor.
int OpenRegularFile(const QString& path, int flags, QString* reason, qint64* size = nullptr);
