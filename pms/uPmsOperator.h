#pragma once
// The operator the key service works as ([Pms] Operator): it must exist and hold the
// Guest Card and Group Check-Out permissions. Read afresh from the database for every
// key request, so a right removed (or the operator deleted) while the service runs
// refuses the next request.
#include "config/uActionTag.h"
#include "config/uOutcome.h"
#include "operators/uOperatorStore.h"

// Done with the row and its permission string; Refused "PMS_MSG_3001" naming the
// operator (or its setting when none is set); Failed when the query failed.
TOutcome CheckPmsOperator(TOperatorRow* row = nullptr, QString* popedom = nullptr);

// The same for any operator and the permissions an action needs (the operator a token
// of the web interface acts as): Refused "PMS_MSG_3105" naming the code.
TOutcome CheckActingOperator(const QString& code, const QList<TActionTag>& permissions, TOperatorRow* row = nullptr,
                             QString* popedom = nullptr);
