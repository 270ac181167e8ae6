#pragma once
// What lies on an encoder, looked at quietly (no box): the card's serial, the next
// card put on it, the room of the guest card on it. The command line and the key
// interface wait for cards with these.
#include "card/uCardDevice.h"
#include "issuing/uGuestStayStore.h"

#include <QByteArray>

// The serial of the card on `reader`: empty when there is none (or the encoder cannot
// be opened).
QByteArray SerialOnReader(const TCardReader& reader);
// Waits until a card other than `previous` lies on `reader`; false after `seconds`.
bool WaitForNextCard(const TCardReader& reader, const QByteArray& previous, int seconds);
// The room of the guest card on `reader` (by its lock number): Missing when no guest
// card lies there.
TStoreAnswer<TFind> RoomOfCardOnReader(const TCardReader& reader, TStayRoom* room);
