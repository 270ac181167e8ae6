#pragma once
// The field encodings of the card layout: big-endian 16-bit numbers, BCD digit
// pairs for times, floor masks as bits, and the system code of card headers.
#include <QDateTime>
#include <QString>
#include <cstdint>

// High byte first; a wider number keeps its low 16 bits.
void PutBE16(uint8_t* p, int value);
int ReadBE16(const uint8_t* p);

// A two-digit decimal field as one byte whose hex digits are the decimal digits
// (45 -> 0x45). Values outside 0..99 keep their last two decimal digits.
uint8_t ToBcd(int value);
// The decimal value of a BCD byte; ok = false when a digit is above 9.
int FromBcd(uint8_t b, bool* ok = nullptr);

// Year within the century, month, day, hour, minute (and second when fields is 6)
// as BCD bytes. An invalid date-time gives zero bytes.
void PutCardTime(uint8_t* p, const QDateTime& time, int fields);
// The reverse (year 2000 + the century digits); an invalid QDateTime when the bytes
// are not a real BCD date and time.
QDateTime CardTimeOf(const uint8_t* p, int fields);

// Byte i of a floor mask from characters 8i+1..8i+8 ("1" sets the bit, the first
// character is the most significant bit; missing characters give 0), for `count` bytes.
void PutFloorMask(uint8_t* p, const QString& mask, int count);
// The 8·count character "0"/"1" mask of `count` mask bytes.
QString FloorMaskOf(const uint8_t* p, int count);

// The system code of a system ID text: |sum of its character codes - the
// SystemCodeOffset setting|, stored in header bytes 0-1 (low 16 bits).
int SystemCodeOf(const QString& systemId);
// The system code of the system in force (Globals().SystemID).
int CurrentSystemCode();
