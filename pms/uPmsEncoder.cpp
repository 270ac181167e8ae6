/*
 * Reads an encoder from its settings text and lends it to the global reader settings. A
 * TPmsEncoderScope saves the current values, writes the encoder's and restores the saved ones when
 * it ends. The settings are shared, so scopes must end in reverse order.
 */
#include "pms/uPmsEncoder.h"

#include "card/device/uVirtualReader.h"
#include "config/uSettings.h"

bool ParsePmsEncoder(const QString& text, TPmsEncoder* encoder)
{
    const QString model = text.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
    // Only the first colon splits: "NFC:a:b" gives the model nfc and the device "a:b".
    const QString rest = text.section(QLatin1Char(':'), 1).trimmed();
    encoder->Settings = false;
    if (model == QLatin1String("virtual") && !rest.isEmpty()) {
        encoder->Model = 0;
        encoder->VirtualName = rest;
        // The name becomes a file name: checked there.
        const QString before = TVirtualReader::SelectedReader();
        const bool safe = TVirtualReader::SelectReader(rest);
        // Selecting served only as a test, so the former reader is put back.
        TVirtualReader::SelectReader(before);
        return safe;
    }
    if (model == QLatin1String("nfc") && !rest.isEmpty()) {
        encoder->Model = 1;
        encoder->Device = rest;
        return true;
    }
    return false;
}

bool PmsEncoderOf(int number, TPmsEncoder* encoder)
{
    *encoder = TPmsEncoder();
    encoder->Number = number;
    if (number == 1) return true;
    if (number < 2 || number > 9) return false;
    // Encoder 2 is at index 0 and encoder 9 at index 7.
    const QString text = Settings().PmsEncoder[number - 2];
    return !text.isEmpty() && ParsePmsEncoder(text, encoder);
}

TPmsEncoderScope::TPmsEncoderScope(const TPmsEncoder& encoder)
{
    TSettings& s = Settings();
    m_type = s.ReaderType;
    m_port = s.ReaderPort;
    m_device = s.ReaderDevice[0];
    m_virtualName = TVirtualReader::SelectedReader();
    // Returns after saving, so the destructor has valid values here too.
    if (encoder.Settings) return;
    s.ReaderType = encoder.Model;
    s.ReaderPort = 0;
    if (encoder.Model == 1) s.ReaderDevice[0] = encoder.Device;
    else TVirtualReader::SelectReader(encoder.VirtualName);
}

TPmsEncoderScope::~TPmsEncoderScope()
{
    TSettings& s = Settings();
    s.ReaderType = m_type;
    s.ReaderPort = m_port;
    s.ReaderDevice[0] = m_device;
    TVirtualReader::SelectReader(m_virtualName);
}
