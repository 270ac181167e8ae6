#pragma once
// Wrong passwords at the login cost time: after three failures in a row each
// further attempt waits longer, 1 s, then 2 s, 4 s and so on up to 30 s, counted from
// the failure before it. A successful login starts the count again. The clock and
// the wait are injected so that tests need not wait.
#include <QtGlobal>

#include <functional>

class TLoginThrottle {
public:
    using TClock = std::function<qint64()>;       // milliseconds, monotonic
    using TSleep = std::function<void(qint64 ms)>;

    // The steady clock of the process and a wait that keeps the windows painted.
    TLoginThrottle();
    TLoginThrottle(TClock clock, TSleep sleep);

    // The wait the next attempt has before it may be checked, counted from the last
    // failure (0 when it may go at once).
    qint64 PendingWait() const;
    // Waits out PendingWait(); returns the milliseconds waited.
    qint64 WaitForTurn();
    void Failed();
    void Succeeded();
    int FailuresInARow() const { return m_failures; }

    // The wait before the attempt that follows this many failures in a row.
    static qint64 WaitAfter(int failures);

private:
    TClock m_clock;
    TSleep m_sleep;
    int m_failures = 0;
    qint64 m_lastFailure = 0;
};

// The one throttle of the process: Relogin counts with the start-up login.
TLoginThrottle& LoginThrottle();
