/*
 * Slows down repeated password attempts from a count of failures in a row and the clock reading of
 * the last one. Failed records both, WaitForTurn turns them into a delay and waits it out, and
 * Succeeded resets the count. The caller has to call WaitForTurn before checking a password and
 * report the result afterwards, since nothing here ties these steps together.
 */
#include "operators/uLoginThrottle.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

namespace {
constexpr int kFreeFailures = 3;
constexpr qint64 kFirstWaitMs = 1000;
constexpr qint64 kLongestWaitMs = 30000;

qint64 SteadyMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// Waits with the event loop running, so the window stays painted; the caller has
// disabled what must not be pressed meanwhile.
void WaitPainted(qint64 ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // The sleep is cut to the time left and to 20 ms at most, so events are soon handled
        // again.
        QThread::msleep(qMin<qint64>(20, qMax<qint64>(0, deadline.remainingTime())));
    }
}
}  // namespace

TLoginThrottle::TLoginThrottle() : TLoginThrottle(SteadyMs, WaitPainted) {}

TLoginThrottle::TLoginThrottle(TClock clock, TSleep sleep) : m_clock(std::move(clock)), m_sleep(std::move(sleep)) {}

qint64 TLoginThrottle::WaitAfter(int failures)
{
    if (failures < kFreeFailures)
        return 0;
    // Three failures give 0 doublings and 1000 ms, five give 2 and 4000 ms; eight give 5, where
    // 32000 ms would pass the cap.
    const int doublings = failures - kFreeFailures;
    // 1 s doubled each time; from 2^5 s on the cap holds.
    return doublings >= 5 ? kLongestWaitMs : qMin(kLongestWaitMs, kFirstWaitMs << doublings);
}

qint64 TLoginThrottle::PendingWait() const
{
    const qint64 wait = WaitAfter(m_failures);
    if (wait == 0)
        return 0;
    return qMax<qint64>(0, m_lastFailure + wait - m_clock());
}

qint64 TLoginThrottle::WaitForTurn()
{
    const qint64 wait = PendingWait();
    if (wait > 0)
        m_sleep(wait);
    return wait;
}

void TLoginThrottle::Failed()
{
    ++m_failures;
    m_lastFailure = m_clock();
}

void TLoginThrottle::Succeeded() { m_failures = 0; }

TLoginThrottle& LoginThrottle()
{
    static TLoginThrottle throttle;
    return throttle;
}
