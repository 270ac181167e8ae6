#pragma once
// The pictures of the group front desk: the reservation dialog with its rooms, the
// room choice and card count dialogs, group check-in on both pages, group check-out
// with a staying group's rooms, and the group record's three pages. A reservation, a
// group checked in from it (its card on a virtual card), a walk-in group and a
// checked-out group are made once, before the first pictures.
class TShotCamera;

void TakeGroupShots(TShotCamera& camera);
