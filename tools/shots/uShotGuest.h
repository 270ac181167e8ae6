#pragma once
// The pictures of guest stays: the guest tab of the card frame in each of its states
// (no room, a free room, Check-In, a room with a guest, Roommate, Relet), the quick
// guest card dialog and the check card dialog, with a stay written on a virtual card.
class TFrameDriver;
class TShotCamera;

void TakeGuestShots(TShotCamera& camera, TFrameDriver& driver);
