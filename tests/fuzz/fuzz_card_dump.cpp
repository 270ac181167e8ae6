// The dump loader's image builder and every decoder of the read image, with the card
// sectors and the read kind taken from the input: byte 0 the lock sector block, byte 1
// the lift sector block, byte 2 the kind, the rest the dump (any size, so the size
// checks are fuzzed too).
#include "card/device/uCardDump.h"
#include "card/layout/uCardDecode.h"
#include "card/layout/uCardImage.h"
#include "card/protocol/uCardProtocol.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int lockSector = data[0];
    const int liftSector = data[1];
    const int kinds[] = {kReadOrdinary, kReadSecurity, kQueryPartA, kQueryPartB, kQueryPartC};
    const int kind = kinds[data[2] % 5];
    const QByteArray dump(reinterpret_cast<const char*>(data + 3), int(size - 3));

    std::vector<uint8_t> image(kReadImageSize, 0);
    if (!ReadImageOfDump(dump, lockSector, liftSector, image.data(), kind))
        return 0;
    TCardDump::Describe(dump);
    const uint8_t* header = image.data();
    HeaderValidity(header);
    HeaderTypeKey(header);
    IsCancelledHeader(header);
    const TCardHeader h = DecodeCardHeader(header);
    CardTimeText(h.Time);
    CardTimeText(header + 33, 6);
    LockNoOfHeader(header);
    LiftMasksOf(image.data(), liftSector, 8);
    DecodeSettingLift(image.data(), liftSector);
    DecodeRoomSections(image.data());
    DecodeTimeSections(image.data());
    DecodeBlacklist(image.data());
    BlacklistRowCount(image.data(), liftSector);
    const TRecordRange range = RecordRangeOf(h.CardType, kind, data[0], data[1]);
    for (int e = range.First; e <= range.Last; ++e)
        HexBytesText(image.data() + CardBlockOfLogical(e) * 16, 16);
    return 0;
}
