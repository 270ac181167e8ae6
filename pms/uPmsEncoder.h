#pragma once
// The encoders (key coders) the interface writes keys on: encoder 1 is the reader of
// Setup.ini, encoders 2 to 9 the device strings of [Pms] Encoder2..Encoder9:
// "virtual:NAME" (a virtual reader of its own beside the program folder's) or
// "nfc:DEVICE" (a libnfc encoder: a serial device or a libnfc connection string).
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

// While it lives the card operations (ReadCard, WriteCard and the serial look-up) use
// this encoder; the reader of the settings comes back afterwards.
class TPmsEncoderScope {
public:
    explicit TPmsEncoderScope(const TPmsEncoder& encoder);
    ~TPmsEncoderScope();
    TPmsEncoderScope(const TPmsEncoderScope&) = delete;
    TPmsEncoderScope& operator=(const TPmsEncoderScope&) = delete;

private:
    int m_type;
    int m_port;
    QString m_device;
    QString m_virtualName;
};
