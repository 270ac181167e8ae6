#pragma once
// The encoders (key coders) the interface writes keys on: encoder 1 is the reader of
// Setup.ini, encoders 2 to 9 the device strings of [Pms] Encoder2..Encoder9:
// "virtual:NAME" (a virtual reader of its own beside the program folder's) or
// "nfc:DEVICE" (a libnfc encoder: a serial device or a libnfc connection string).
#include "card/uCardDevice.h"

#include <QString>

struct TPmsEncoder {
    int Number = 1;
    bool Settings = true;  // the reader of Setup.ini as it stands
    int Model = 0;         // 0 virtual, 1 NFC
    QString VirtualName;
    QString Device;
};

// False when the encoder is not set up or its device string does not read.
bool PmsEncoderOf(int number, TPmsEncoder* encoder);
bool ParsePmsEncoder(const QString& text, TPmsEncoder* encoder);

// The encoder the card operations of a key record are given: the desk's reader for
// encoder 1, else the virtual reader or NFC device of its string (port 0).
TCardReader PmsCardReader(const TPmsEncoder& encoder);
