#pragma once
// The wrong passwords typed for each operator code, kept in the database
// (zqLoginFailure), so that the back-off of the login holds across processes: a
// command-line tool started again and again, several at once, or on several
// computers of one hotel, meets the same count. A successful login clears it.
#include "db/udmMain.h"

#include <QString>
#include <QtGlobal>

struct TLoginFailures {
    int count = 0;         // wrong passwords in a row
    qint64 lastMs = 0;     // the time of the last one, milliseconds since 1970 (UTC)
};

class TLoginFailureStore {
public:
    // The count of the code as typed (letter case ignored); none kept: count 0. False
    // when the query failed (the data module has said why).
    static TStoreResult Read(const QString& code, TLoginFailures* failures);
    // One more wrong password for the code at `nowMs`; one statement, so that
    // processes failing at the same moment all count.
    static TStoreResult Failed(const QString& code, qint64 nowMs);
    static TStoreResult Succeeded(const QString& code);
};

// The milliseconds the next attempt of the code must still wait at `nowMs` (the
// back-off of TLoginThrottle counted from the last failure; 0: it may go at once).
qint64 LoginWaitLeft(const TLoginFailures& failures, qint64 nowMs);
