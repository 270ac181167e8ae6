#pragma once
// What one Issue of the card frame asks for, as plain values: the card frame fills it
// from its tab and the command line from its options, and both hand it to IssueCard
// (issuing/uCardIssue.h), so every card is checked, numbered, written and stored by
// the same code.
#include "card/layout/uCardInfo.h"

#include <QDateTime>
#include <QString>

struct TCardRequest {
    int CardType = 0;

    // The Substitute/New radio group of the tab: true for New. Hidden groups and the
    // command line's default: Substitute.
    bool NewNumber = false;

    // The holder (types 25..36 and 50 but 27): HolderPicked is false when the
    // holder picker's caption has no "(" (nothing, or a department, was picked).
    bool HolderPicked = false;
    QString HolderNo;    // employee number (the text between "(" and ")")
    QString HolderName;  // the text before "("

    // The expiry as the tab's date and time pickers say (see TCardExpiry).
    QDateTime Expiry;

    // Setting card (21): the values of the hidden edits (the settings div 2) and
    // whether their set boxes are checked.
    int MotorEdit = 0;
    int PressureEdit = 0;
    bool SetMotor = false;
    bool SetPressure = false;

    // Secret card (22): cbOriginal.
    bool Original = false;

    // Lock number card (23) and floor card (29): the room picked.
    // Lock number card: RoomPicked is false when cbRoomName's caption has no "|".
    // Floor card: RoomPicked is false when neither a floor nor a room is picked
    // (cbFloorNo7 blank); LockNoText is edtLockNo7.
    bool RoomPicked = false;
    QString RoomCode;           // edtRoomCode / edtRoomCode7
    QString LockNoText;         // edtLockNo3 / edtLockNo7
    QString ApartmentText = QStringLiteral("000");  // edtApartment
    QString CommonDoorText;     // edtCommonDoor: the lock range text of a common door
    bool Passage = false;       // cbPassage (23), cbPassage5 (25)

    // Time card (24): edtDelayTime, in minutes.
    QString DelayText = QStringLiteral("5");

    // Drink count (25, 28, 32, 34).
    int DrinkCount = 3;

    // Clear card (30): the clear mask (sum of the checked clbClear items) and the
    // temporary code (rgTemporary); a clear card carries one of them.
    int ClearMask = 0;
    int TempClear = 0;

    // Gaffer card (28): the numbers of the picked sections, -1 when none is picked.
    int RoomSection = -1;
    int TimeSection = -1;

    // What EncodeCard reads from the tab besides TCardInfo: the setting card's sector
    // change, light and lift, the clear card's Terminated box, the query part, the
    // security options, the control card's lift type, the lift floor choice.
    TCardFrameChoices Choices;
};

// The clear mask and temporary code values of the clear card's items (clbClear, and
// rgTemporary after its "No Card" (0)) are ClearMaskBits() (card/types/uCardTypes.h),
// in the order of their items.

// The holder of a staff picker caption "emp_name ( emp_no )": the trimmed text
// between the first "(" and the first ")", and the trimmed text before "(". False
// when the caption has no "(".
bool ParseHolderCaption(const QString& caption, QString* empNo, QString* empName);
