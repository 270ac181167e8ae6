#pragma once
// The encoder input: the card data record that the card frame and the guest dialog
// fill, and the choices of the card frame that the encoder takes besides it.
#include <QDateTime>
#include <QString>

constexpr int kCardSections = 20;   // time and room sections a setting card carries
constexpr int kChosenLifts = 20;    // floor masks of the lift control dialog (lifts 1..20)

struct TCardInfo {
    int SysCode = 0;
    int CardType = 0;
    int CardNo = 0;
    int SubNo = 0;
    QDateTime CardTime;        // header bytes 6-10
    int LockSectorNew = 0;     // header byte 11 of a setting card unless a new sector is chosen
    QString SysKey;            // current sector key text (secret card)
    QString RoomCode;
    int LockNo = 0;
    int ApartNo = 0;           // lock number card
    int DoorFirst = 0;         // common door range of a lock number card
    int DoorLast = 0;
    int Passage = 0;           // 0/1 (types 23, 25)
    int ApartFirst = 0;        // apartment range of a guest card
    int ApartLast = 0;
    int TimeSection = 0;       // gaffer card
    int RoomSection = 0;
    int ClearMask = 0;         // clear card
    int TempClear = 0;
    QString TimeCodes[kCardSections];  // 24 digits per section (setting card)
    QString RoomCodes[kCardSections];  // 30 digits per section
    int DrinkCount = 0;        // image block 1 byte 0
};

// What the card frame's controls say for the types that need more than TCardInfo.
struct TCardFrameChoices {
    // Setting card (21).
    bool ChangeCardSector = false;  // rgCardSector "Yes"
    int NewSector = 0;              // cbCardNewSector index
    bool SetLightBright = false;    // ckbSetLightBright
    bool LightBright = true;        // rgpLightBright "Yes"
    QString LiftEntry;              // cbLift text: lift number " | " lift name
    // Clear card (30): cbTerminated (read only while the Terminating setting is off).
    bool Terminated = false;
    // Query card (31): cbQueryCard text, "A" when empty.
    QString QueryPart;
    // Security card (32).
    bool Open = false;              // cbOpen10
    bool Unlock = false;            // cbUnlock10
    bool PassageOption = false;     // cbPassage10
    // Control card (50).
    bool LiftControlFlag = true;    // cbLiftControlFlag
    int LiftTypeIndex = 0;          // rgLiftType
    // Guest card (27): the check-in date-time.
    QDateTime CheckInTime;
    // The lift floor choice of the lift control dialog (types 27, 28, 32, 34):
    // mask of lift n at index n-1, and whether the dialog ended with OK.
    QString LiftMasks[kChosenLifts];
    bool LiftChoiceConfirmed = false;
};
