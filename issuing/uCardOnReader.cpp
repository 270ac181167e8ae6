#include "issuing/uCardOnReader.h"

#include "card/device/uReaderPool.h"
#include "card/layout/uCardFields.h"
#include "card/layout/uCardImage.h"
#include "card/store/uCardOperations.h"
#include "card/uCardDevice.h"
#include "config/uSettings.h"

#include <QDeadlineTimer>
#include <QThread>

namespace {
constexpr int kPollMs = 200;
}  // namespace

// The encoder the desk keeps open (card/device/uReaderPool.h), or one opened for this
// look: a second one opened beside a kept one would meet its lock. No card on the
// reader is no reason to open the encoder afresh.
QByteArray SerialOnReader(const TCardReader& reader)
{
    TReaderLease lease(reader);
    ICardDevice* device = lease.Device();
    if (!device) return {};
    if (!lease.Open()) {
        const QString text = Settings().ReaderKey.trimmed();
        uint8_t key[3];
        for (int i = 0; i < 3; ++i) key[i] = static_cast<uint8_t>(text.mid(2 * i, 2).toUInt(nullptr, 16));
        if (device->init_dev(reader.Port, 9600) != csOK || device->auth_dev(0, 3, key) != csOK) {
            lease.SetFailed();
            return {};
        }
        lease.SetOpen();
    }
    const int32_t kind = device->card_kind(0);
    uint8_t snr[4];
    if ((kind != ckClassic1K && kind != ckClassic4K) || device->rd_snr(131, 4, snr) != csOK) return {};
    return QByteArray(reinterpret_cast<const char*>(snr), 4);
}

bool WaitForNextCard(const TCardReader& reader, const QByteArray& previous, int seconds)
{
    const QDeadlineTimer deadline(qint64(seconds) * 1000);
    while (!deadline.hasExpired()) {
        const QByteArray serial = SerialOnReader(reader);
        if (!serial.isEmpty() && serial != previous) return true;
        QThread::msleep(kPollMs);
    }
    return false;
}

TStoreAnswer<TFind> RoomOfCardOnReader(const TCardReader& reader, TStayRoom* room)
{
    TCardImage read;
    if (const TCardResult r = ReadCardWithStoredKeys(reader, kReadOrdinary, false, read); !r.Ok())
        return {TFind::Missing, r.Warnings()};
    const uint8_t* header = read.Block(0);
    if (header[2] != kGuestCardType) return TFind::Missing;
    return ReadStayRoomByLockNo(ReadBE16(header + 11), room);
}
