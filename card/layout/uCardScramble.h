#pragma once
// The scrambling of a card's header and lift blocks: what lies on the card is the
// plain image XORed with the card's serial and the ScrambleMask setting.
#include <cstdint>

// XORs each complete group of four bytes with the serial and the ScrambleMask
// setting; its own inverse.
void ScrambleCardData(uint8_t* data, const uint8_t serial[4], int count);
// The plain data of what was read: scrambled back, except that bytes the card holds
// as zeros throughout (never written: a blank card) stay zeros, so that a blank card
// never reads as the pattern of its serial (which may pass a header's checksum).
void UnscrambleReadData(uint8_t* data, const uint8_t serial[4], int count);
