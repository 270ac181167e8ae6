#pragma once
// A card dump explained as readable text: the card header and its per-type fields,
// the lift area and the record areas that the layout defines, labelled in the active
// language.
#include <QByteArray>
#include <QString>

// The explanation of a raw card dump (1024 or 4096 bytes) with the card sectors of the
// settings ([Card] LockSector and LiftSector). Empty with ok = false when the dump
// cannot be read that way.
QString ExplainCardDump(const QByteArray& dump, bool* ok = nullptr);
