/*
 * Keeps two card dumps per reader and swaps them under the virtual encoder, so that a loop of key
 * writes needs no hand. A device from the factory notes a beep and puts the reader's other dump on
 * when it is destroyed, so each device has to be released before the next card appears.
 */
#include "bench/common/uBenchFedCards.h"

#include "card/device/uCardDump.h"
#include "card/device/uVirtualCardDevice.h"
#include "card/device/uVirtualReader.h"
#include "config/uProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <map>
#include <mutex>

namespace {
std::mutex s_mutex;
std::map<QString, int> s_next;

void PutNext(const QString& reader)
{
    int index = 0;
    {
        const std::lock_guard<std::mutex> lock(s_mutex);
        // A reader not seen yet starts at 0 in the map, so its cards go 1, 0, 1, 0.
        index = s_next[reader] = 1 - s_next[reader];
    }
    const QString file =
        QDir(ProgramHome())
            .filePath(QStringLiteral("feed-%1-%2.mfd").arg(reader.isEmpty() ? "desk" : reader).arg(index));
    QString error;
    if (!QFileInfo::exists(file))
        TCardDump::Save(file, TCardDump::NewBlank(true), &error);
    TVirtualReader(reader).PutCard(file, &error);
}

// The virtual encoder whose clerk puts the next card on once it beeped.
class TFedCardDevice : public TVirtualCardDevice {
public:
    explicit TFedCardDevice(const QString& reader) : TVirtualCardDevice(reader), m_reader(reader) {}
    // Waiting for the destructor lets calls made after the beep still meet the card just written.
    ~TFedCardDevice() override
    {
        if (m_beeped)
            PutNext(m_reader);
    }
    int32_t beep(int count, int length) override
    {
        m_beeped = true;
        return TVirtualCardDevice::beep(count, length);
    }

private:
    QString m_reader;
    bool m_beeped = false;
};
}  // namespace

QString BenchReaderName(int coder) { return coder == 1 ? QString() : QStringLiteral("c%1").arg(coder); }

void PutFirstFedCard(const QString& reader) { PutNext(reader); }

std::unique_ptr<ICardDevice> MakeFedCardDevice(const TCardReader& reader)
{
    return std::make_unique<TFedCardDevice>(reader.VirtualName);
}
