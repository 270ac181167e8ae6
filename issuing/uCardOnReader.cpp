#include "issuing/uCardOnReader.h"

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

QByteArray SerialOnReader(const TCardReader& reader)
{
    std::unique_ptr<ICardDevice> device = CreateCardDevice(reader);
    if (!device || device->init_dev(reader.Port, 9600) != csOK) return {};
    QByteArray serial;
    const QString text = Settings().ReaderKey.trimmed();
    uint8_t key[3];
    for (int i = 0; i < 3; ++i) key[i] = static_cast<uint8_t>(text.mid(2 * i, 2).toUInt(nullptr, 16));
    uint8_t snr[4];
    if (device->auth_dev(0, 3, key) == csOK) {
        const int32_t kind = device->card_kind(0);
        if ((kind == ckClassic1K || kind == ckClassic4K) && device->rd_snr(131, 4, snr) == csOK)
            serial = QByteArray(reinterpret_cast<const char*>(snr), 4);
    }
    device->exit_dev();
    return serial;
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

TFind RoomOfCardOnReader(const TCardReader& reader, TStayRoom* room)
{
    TCardImage read;
    if (ReadCardWithStoredKeys(reader, kReadOrdinary, false, read) != 0) return TFind::Missing;
    const uint8_t* header = read.Block(0);
    if (header[2] != kGuestCardType) return TFind::Missing;
    return ReadStayRoomByLockNo(ReadBE16(header + 11), room);
}
