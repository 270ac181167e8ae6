#pragma once
// A card as a JSON object for scripts (zuvuri-card explain --json, check --json): stable
// English keys, numbers as numbers, card times with four-digit years. The keys are
// documented in packaging/man/zuvuri-card.txt (JSON OUTPUT).
#include <QByteArray>
#include <QJsonObject>

#include <cstdint>

// The header and lift area of a read image (header at block 0, the lift area at the
// image blocks of liftSector): "state" (written, blank, cancelled, bad_checksum,
// unknown_type), "card_type", "card_type_name" (in the active language), "sys_code",
// "card_no", "sub_no", "card_time", "drink_count", the fields of the card's type by
// name ("lock_no", "check_in_time", ...; the secret card's password never) and
// "lift_masks" ({"1": "0101..."}: the lifts with a floor).
QJsonObject CardImageJson(const uint8_t* image, int liftSector);

// The object of a raw card dump with the card sectors of the settings, with "serial" and
// "size" ("1K" or "4K") besides; ok = false when the dump cannot be read that way.
QJsonObject CardDumpJson(const QByteArray& dump, bool* ok);
