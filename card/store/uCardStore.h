#pragma once
// What the cards carry from the database, read without a window: the lift floor
// masks of a lock, the lift of a setting card, the blacklist, the time and room
// section tables, and the stored system keys. Each read either fills its rows or
// reports Failed (a query failed: "DB_MSG_0002" with the driver's words), never
// an empty result in place of a failure.
#include "db/udmMain.h"
#include "card/layout/uCardRows.h"
#include "card/protocol/uSystemKeys.h"

enum class TCardStoreRead { Read, Failed };

// The ctrl_code of every zqLift_ctrldoors row of the lock in lifts 1..lifts (at
// most 20); the other masks are empty.
TStoreAnswer<TCardStoreRead> ReadCardLiftMasks(int lockNo, int lifts, TLiftMasks& masks);
// The zqLift row of the lift; Found false when there is none.
TStoreAnswer<TCardStoreRead> ReadSettingCardLift(int liftNo, TSettingCardLift& lift);
// Every zqBlackList row in card type, card number, sub-number order.
TStoreAnswer<TCardStoreRead> ReadBlacklist(TBlacklist& rows);
// What a terminating card carries: the first entries rows in that order, and
// the number of rows in all.
TStoreAnswer<TCardStoreRead> ReadCardBlacklist(int entries, TBlacklist& rows, int& total);
// The rows of zqTimeSection / zqRoomSection in section number order (rows whose
// section_no does not read as a number are left out).
TStoreAnswer<TCardStoreRead> ReadTimeSections(TSectionRows& rows);
TStoreAnswer<TCardStoreRead> ReadRoomSections(TSectionRows& rows);
// The key of every zqSysdata row, newest (highest sys_no) first. Empty, not
// Failed, when the table has no rows.
TStoreAnswer<TCardStoreRead> ReadSystemKeys(TSystemKeys& keys);
