#pragma once
// Virtual encoders with a clerk who puts the next blank card on as soon as the encoder
// beeps (a device that swaps the card on its reader after each successful write), so
// that the figures of a key benchmark are the service's and the cards', not a hand's.
// Two cards per reader, put on in turn: the next card is never the one written last.
#include "card/uCardDevice.h"

#include <QString>
#include <memory>

// The virtual reader of key coder `coder` in the benchmarks: the desk's for coder 1,
// "cN" for the others ([Pms] EncoderN=virtual:cN).
QString BenchReaderName(int coder);
// The first card on the reader.
void PutFirstFedCard(const QString& reader);
// The card device factory of the fed encoders (SetCardDeviceFactory).
std::unique_ptr<ICardDevice> MakeFedCardDevice(const TCardReader& reader);
