/*
 * Composes the records of two cards in the shared read image and decodes them as if they had just
 * been read, so no reader takes part. Each card clears that image first, which means the query
 * pages must be pictured before the security card is composed. The decode call comes last for each
 * card, when its blocks are filled.
 */
#include "tools/shots/uShotRecordCards.h"

#include "card/layout/uCardFields.h"
#include "card/layout/uCardImage.h"
#include "card/layout/uLockRecords.h"
#include "card/store/uRecordOperations.h"
#include "cipher/uCipher.h"
#include "config/uSettings.h"
#include "issuing/ui/ufmCard.h"
#include "issuing/ui/ufrmPatrol.h"
#include "tools/shots/uFrameDriver.h"
#include "tools/shots/uShotCamera.h"

#include <QDateTime>
#include <QTabWidget>

namespace {
// A fixed moment, so the recorded times are the same in each run.
const QDateTime kClock(QDate(2024, 5, 2), QTime(9, 30, 0));

// A query card's three parts as the lock of room 101 (lock 257) fills them, with
// openings of guests, staff and unknown cards at rooms 101 and 201.
void ReadBackQueryCard()
{
    ClearReadImage();
    TLockInfoBlock info;
    info.SysCode = CurrentSystemCode();
    info.Counts = {{27, 12}, {34, 3}};
    info.ClockCentury = 0x20;
    PutCardTime(info.Clock, kClock, 6);
    info.LockNo = 257;
    info.FloorNo = 1;
    info.LockSector = Settings().LockSector;
    PutLockInfo(ReadImage(), info);
    // Each row gives the first four values of a TOpeningRecord, in its field order. The 24 records
    // go through the six rows four times.
    const int kinds[][4] = {{27, 1, 0, 170}, {27, 1, 1, 170}, {34, 1, 0, 170}, {27, 2, 0, 0}, {0, 0, 0, 0}, {25, 1, 0, 170}};
    const QList<int> blocks = OpeningRecordBlocks();
    for (int i = 0; i < 24; ++i) {
        const int* k = kinds[i % 6];
        TOpeningRecord r{k[0], k[1], k[2], k[3], i < 16 ? 257 : 513};
        // The records start a day before the clock and are 15 minutes apart: the first is at 09:30
        // on 1 May, the last, 23 * 900 seconds later, at 15:15.
        PutCardTime(r.Time, kClock.addSecs(-3600 * 24 + 900 * i), 6);
        PutOpeningRecord(ReadBlock(blocks[i]), r);
    }
    DecodeQueryCardRecords();
}

// A security card that three patrol points have written.
void ReadBackSecurityCard()
{
    ClearReadImage();
    uint8_t* h = ReadBlock(0);
    PutBE16(h, CurrentSystemCode());
    h[2] = 32;
    PutBE16(h + 3, 1);
    PutCardTime(h + 6, kClock.addDays(365), 5);
    h[11] = 4;
    h[12] = h[13] = uint8_t(Settings().StartSector);
    h[14] = uint8_t(Settings().EndSector);
    // The checksum covers bytes 0 to 14, so it is worked out after they are all set; a later
    // change to one of them would make it wrong.
    h[15] = CardChecksum(h, 15);
    const QList<int> blocks = PatrolRecordBlocks(Settings().StartSector, Settings().EndSector);
    const int locks[] = {257, 513, 516};
    for (int i = 0; i < 3; ++i) {
        TPatrolRecord r{locks[i]};
        // The three visits are ten minutes apart, at 09:30, 09:40 and 09:50, at the locks of rooms
        // 101, 201 and 204.
        PutCardTime(r.Time, kClock.addSecs(600 * i), 6);
        PutPatrolRecord(ReadBlock(blocks[i]), r);
    }
    DecodeSecurityCardRecords();
}
}  // namespace

void TakeRecordPages(TShotCamera& camera, TFrameDriver& driver)
{
    ReadBackQueryCard();
    const char* names[] = {"fmCard_8_query", "fmCard_8_lockinfo", "fmCard_8_entry"};
    for (int sub = 0; sub < 3; ++sub) {
        if (auto* card = driver.Open<TfmCard>(TfmCard::pgQuery))
            card->findChild<QTabWidget*>(QStringLiteral("pgcEntry"))->setCurrentIndex(sub);
        camera.Take(driver.Host(), QString::fromLatin1(names[sub]));
    }
    // Replaces the query card's data in the read image, and comes before the dialog is built so
    // that the patrol records are there for it.
    ReadBackSecurityCard();
    TfrmPatrol patrol;
    camera.Take(patrol, QStringLiteral("frmPatrol"));
}
