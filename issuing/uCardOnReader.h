#pragma once
// What lies on the encoder of the settings, looked at quietly (no box): the card's
// serial, the next card put on it, the room of the guest card on it. The command
// line and the key interface wait for cards with these.
#include "issuing/uGuestStayStore.h"

#include <QByteArray>

// The serial of the card on the reader: empty when there is none (or the encoder
// cannot be opened).
QByteArray SerialOnReader();
// Waits until a card other than `previous` lies on the reader; false after `seconds`.
bool WaitForNextCard(const QByteArray& previous, int seconds);
// The room of the guest card on the reader (by its lock number): Missing when no
// guest card lies there.
TFind RoomOfCardOnReader(TStayRoom* room);
