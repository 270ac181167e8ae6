/*
 * Works out, checks and applies the lock sector that a setting card moves the locks to. The value
 * comes from the tab's choices or from a card's header, and 0 means no move in both cases.
 * MoveToNewLockSector belongs after the card is written, since it changes the desk's own setting.
 */
#include "issuing/uSettingCardSector.h"

#include "card/device/uCardGeometry.h"
#include "card/layout/uCardImage.h"
#include "card/types/uCardTypes.h"
#include "config/uSettings.h"
#include "db/uOperatorLog.h"
#include "db/udmMain.h"

namespace {
constexpr int kSettingCardType = TypeNo(TCardType::Setting);
constexpr int kCardSectors = 16;  // the sectors "Change Card Sector" offers

// Sector 5 gives 21, and 21 / 4 leads back to 5.
int LockSectorOf(int sector) { return sector * 4 + 1; }
}  // namespace

int NewLockSectorOfChoices(const TCardFrameChoices& choices)
{
    return choices.ChangeCardSector ? LockSectorOf(choices.NewSector) : 0;
}

bool ValidNewLockSector(int sector)
{
    if (sector < 1 || sector >= kCardSectors) return false;
    return ValidHeaderSector(LockSectorOf(sector)) && SectorOfBlock(Settings().LiftSector) != sector;
}

int NewLockSectorOnCard(const uint8_t* header)
{
    const TCardTypeInfo* info = CardTypeInfo(kSettingCardType);
    if (!info || header[2] != kSettingCardType) return 0;
    const int block = ReadField(header, *info, THeaderField::LockSector);
    if (block == Settings().LockSector) return 0;
    const int sector = block / 4;
    // Division alone would also accept neighbours: 22 / 4 is 5, but sector 5 must be stored as 21,
    // so 22 gives 0.
    return block == LockSectorOf(sector) && ValidNewLockSector(sector) ? block : 0;
}

TOutcome MoveToNewLockSector(int lockSector, const TOutcome& done)
{
    if (lockSector <= 0) return done;
    Settings().LockSector = lockSector;
    if (!SaveSettings()) return TOutcome::Failed(QString(), {}, SettingsWriteErrorText()).Preceded(done);
    if (const TStoreResult logged = WriteOperatorLog(QStringLiteral("LOG_0040")); !logged) return TOutcome(logged).Preceded(done);
    return done;
}
