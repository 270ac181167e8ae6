/*
 * Turns an encoder number into the reader that the card code opens: PmsEncoderOf picks the device
 * string, ParsePmsEncoder splits it, and PmsCardReader copies the result into a TCardReader.
 */
#include "pms/uPmsEncoder.h"

#include "card/device/uVirtualReader.h"
#include "config/uSettings.h"

bool ParsePmsEncoder(const QString& text, TPmsEncoder* encoder)
{
    const QString model = text.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
    // Takes everything after the first colon, so nfc:pn532_uart:/dev/ttyUSB0 keeps
    // pn532_uart:/dev/ttyUSB0 as its device.
    const QString rest = text.section(QLatin1Char(':'), 1).trimmed();
    encoder->Settings = false;
    if (model == QLatin1String("virtual") && !rest.isEmpty()) {
        encoder->Model = 0;
        encoder->VirtualName = rest;
        // The name becomes part of a file name.
        return TVirtualReader::ValidName(rest);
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
    // A fresh TPmsEncoder already stands for the settings' reader. For the others, number 2 reads
    // index 0 and number 9 index 7.
    if (number == 1) return true;
    if (number < 2 || number > 9) return false;
    const QString text = Settings().PmsEncoder[number - 2];
    return !text.isEmpty() && ParsePmsEncoder(text, encoder);
}

TCardReader PmsCardReader(const TPmsEncoder& encoder)
{
    if (encoder.Settings) return DeskCardReader();
    TCardReader reader;
    reader.Model = encoder.Model;
    if (encoder.Model == 1) reader.Device = encoder.Device;
    else reader.VirtualName = encoder.VirtualName;
    return reader;
}
