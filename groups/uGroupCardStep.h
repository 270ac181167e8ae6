#pragma once
// The group rows a guest card of a group check-in records, described as a text kept
// with the card's row (zqCard.write_group) from its reservation on, so the confirmation
// records them whoever makes it: the desk that wrote the card, or, after that program
// died, the pending list, `zuvuri-card pending confirm` or the card check. The text
// names the kind of group card and what its rows need:
//   a reservation's room:  {"kind":"reservation","pre_no":12}
//   a normal group's room: {"kind":"normal","chi_no":5,"days":2,"group_name":..., ...}
// Every program that confirms cards installs the runner (InstallGroupCardSteps).
#include "config/uOutcome.h"
#include "groups/uGroupRows.h"

#include <QString>

QString ReservationCardStep(int preNo);
QString NormalCardStep(const TCheckInGroup& group, int days);

// Inside the card's transaction: the step's rows for the card of roomCode
// (RecordReservationCard / RecordNormalCard). A text no step reads is refused
// ("GRP_MSG_3008").
TOutcome RunGroupCardStep(const QString& step, const QString& roomCode);

// The card journal's confirmation runs group steps through RunGroupCardStep.
void InstallGroupCardSteps();
