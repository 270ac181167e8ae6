// The card tool's explanation of a dump in the shipped English texts, with the card
// sectors of the settings taken from the input: byte 0 LockSector, byte 1 LiftSector,
// the rest the dump.
#include "card/tool/uCardExplain.h"
#include "config/uSettings.h"
#include "tests/fuzz/uFuzzHome.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome(true);
    if (size < 2)
        return 0;
    Settings().LockSector = data[0];
    Settings().LiftSector = data[1];
    bool ok = false;
    ExplainCardDump(QByteArray(reinterpret_cast<const char*>(data + 2), int(size - 2)), &ok);
    return 0;
}
