#pragma once
// The stored rows that some cards carry besides TCardInfo: the lift floor masks of a
// guest room, the lift of a setting card, the blacklist of a terminating card and the
// section tables of a setting card. The caller reads them (card/store) and hands them
// to the encoders, which never look anything up themselves.
#include "card/layout/uCardInfo.h"

#include <QList>
#include <QString>

// The floor masks of one lock in lifts 1..20 (zqLift_ctrldoors.ctrl_code of the lock
// and lift; empty where the lock has no row): lift n at index n-1.
struct TLiftMasks {
    QString Masks[kChosenLifts];
};

// The lift that a setting card sets up (zqLift); Found is false when there is none,
// and the card then carries only the lift number.
struct TSettingCardLift {
    bool Found = false;
    int BeginAddr = 0;
    int EndAddr = 0;
    int TimeSection = 0;
    QString ControlFloor;  // the "0"/"1" floor mask
};

// One zqBlackList row.
struct TBlacklistRow {
    int CardType = 0;
    int CardNo = 0;
    int SubNo = 0;
};
// Every row, in card type, card number, sub-number order.
using TBlacklist = QList<TBlacklistRow>;

// One row of zqTimeSection or zqRoomSection: its number and its code as stored.
struct TSectionRow {
    int SectionNo = 0;
    QString Code;
};
// The rows of one section table in section number order.
using TSectionRows = QList<TSectionRow>;

// What EncodeCard takes besides the record and the frame's choices; each type reads
// only its own part: GuestLifts (27, unless the operator chose the floors),
// SettingLift (21), Blacklist and BlacklistRows (35).
struct TCardRows {
    TLiftMasks GuestLifts;
    TSettingCardLift SettingLift;
    // The first rows of the blacklist (the card carries at most 76) and the number of
    // rows in all; -1 when Blacklist holds every row.
    TBlacklist Blacklist;
    int BlacklistRows = -1;
};
