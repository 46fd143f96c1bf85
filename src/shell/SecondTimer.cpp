#include "SecondTimer.h"

#include "Clock.h"

SecondTimer::SecondTimer(const Clock &clock, QObject *parent) : QTimer(parent), m_clock(clock)
{
    // A coarse timer may fire up to 5 % of its wait early or late; this one must land just after the boundary.
    setTimerType(Qt::PreciseTimer);
}

int SecondTimer::waitAfter(const QTime &now)
{
    return 1000 - now.msec() + LateMs;
}

void SecondTimer::start()
{
    QTimer::start(waitAfter(m_clock.currentTime()));
}

void SecondTimer::runNextAfter(const QTime &now)
{
    // On an active timer this restarts the wait from now; a run due during a long announcement comes at once
    // after it, once.
    setInterval(waitAfter(now));
}
