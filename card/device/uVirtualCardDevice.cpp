#include "card/device/uVirtualCardDevice.h"

#include "card/device/uCardGeometry.h"
#include "card/device/uVirtualReader.h"
#include "config/uRegularFile.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool ReadAt(int fd, int block, uint8_t* data16)
{
    return pread(fd, data16, kBlockSize, off_t(block) * kBlockSize) == kBlockSize;
}

// Kind of a card file by its size.
int32_t KindOfSize(long long size)
{
    return size == kCard1KBytes ? ckClassic1K : size == kCard4KBytes ? ckClassic4K : ckNone;
}
}  // namespace

TVirtualCardDevice::~TVirtualCardDevice() { exit_dev(); }

// No port: the lock beside the reader file keeps two programs from encoding at once.
int32_t TVirtualCardDevice::OpenReader(int /*port*/)
{
    const int32_t status = m_lock.Acquire(m_reader.LockPath(), true);
    return status == csPortNotFound ? csOpenFailed : status;
}

void TVirtualCardDevice::CloseReader()
{
    LetCardGo();
    m_lock.Release();
}

void TVirtualCardDevice::LetCardGo()
{
    // Written blocks are in the file at once; they are made durable once per operation.
    if (m_unsynced && !m_cardPath.isEmpty()) {
        const int fd = OpenRegularFile(m_cardPath, O_WRONLY, nullptr);
        if (fd >= 0) {
            fdatasync(fd);
            close(fd);
        }
    }
    m_unsynced = false;
    m_cardPath.clear();
}

int TVirtualCardDevice::OpenCard(bool forWriting) const
{
    if (m_cardPath.isEmpty() || m_reader.CardOnReader() != m_cardPath)
        return -1;
    qint64 size = 0;
    const int fd = OpenRegularFile(m_cardPath, forWriting ? O_RDWR : O_RDONLY, nullptr, &size);
    if (fd >= 0 && size != m_cardSize) {
        close(fd);
        return -1;
    }
    return fd;
}

int32_t TVirtualCardDevice::SelectCard(const uint8_t* serialOrNull, TSelectedCard& card)
{
    const QString path = m_reader.CardOnReader();
    if (path.isEmpty())
        return csNoCard;
    // Only a regular file is a card: a FIFO or a device on the reader is no card, and
    // it is opened without blocking so that it cannot hold the desk up.
    qint64 size = 0;
    const int fd = OpenRegularFile(path, O_RDONLY, nullptr, &size);
    if (fd < 0)
        return csNoCard;
    uint8_t block0[kBlockSize];
    const bool ok = ReadAt(fd, 0, block0);
    close(fd);
    if (!ok)
        return csNoCard;
    if (serialOrNull && memcmp(serialOrNull, block0, 4) != 0)
        return csNoCard;
    m_cardPath = path;
    m_cardSize = size;
    card.kind = KindOfSize(size);
    memcpy(card.serial, block0, 4);
    return csOK;
}

int32_t TVirtualCardDevice::Authenticate(int block, const uint8_t* key6)
{
    const int fd = OpenCard(false);
    if (fd < 0)
        return csNoCard;
    uint8_t trailer[kBlockSize];
    const bool read = ReadAt(fd, TrailerOfSector(SectorOfBlock(block)), trailer);
    close(fd);
    if (!read)
        return csNoCard;
    // A sector whose access bits do not match cannot be opened by any key.
    return AccessBitsValid(trailer + 6) && memcmp(trailer, key6, 6) == 0 ? csOK : csAuthFailed;
}

int32_t TVirtualCardDevice::ReadBlock(int block, uint8_t* data16)
{
    const int fd = OpenCard(false);
    if (fd < 0)
        return csNoCard;
    uint8_t trailer[kBlockSize];
    const bool read = ReadAt(fd, block, data16) && ReadAt(fd, TrailerOfSector(SectorOfBlock(block)), trailer);
    close(fd);
    // The sector's access bits decide what key A may see (key A itself never reads back).
    return read && KeyARead(trailer, block, data16) ? csOK : csReadFailed;
}

// One pwrite of the 16 bytes at the block's offset: a 16-byte aligned block never
// straddles a disk sector, so a block is either written whole or not at all. The
// sector's access bits decide whether key A may write it, and which parts of a
// trailer it changes.
int32_t TVirtualCardDevice::WriteBlock(int block, const uint8_t* data16)
{
    const int fd = OpenCard(true);
    if (fd < 0)
        return m_reader.CardOnReader() == m_cardPath && !m_cardPath.isEmpty() ? csWriteFailed : csNoCard;
    uint8_t trailer[kBlockSize];
    uint8_t result[kBlockSize];
    const bool written = ReadAt(fd, TrailerOfSector(SectorOfBlock(block)), trailer) &&
                         KeyAWrite(trailer, block, data16, result) &&
                         pwrite(fd, result, kBlockSize, off_t(block) * kBlockSize) == kBlockSize;
    close(fd);
    m_unsynced = m_unsynced || written;
    return written ? csOK : csWriteFailed;
}
