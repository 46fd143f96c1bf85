#pragma once

#include <QTime>
#include <QTimer>

class Clock;

// The timer of the clock tick, and of the alarm's ringing steps. It does not poll: each run is set to fall just
// after the wall clock's next second boundary, so an idle clock wakes about once a second and shows each new
// second a few milliseconds after it begins. A run that comes early (a boundary not yet passed) only sets the
// next one; a step of the wall clock (set by hand, a resume from suspend) is followed at the next run, within a
// second.
class SecondTimer final : public QTimer
{
    Q_OBJECT
public:
    // How long after the boundary a run is set, so that the wall clock has surely passed it by then.
    static constexpr int LateMs = 5;

    SecondTimer(const Clock &clock, QObject *parent = nullptr);

    // The wait from `now` to just after its next second boundary: 1000 - now.msec() + LateMs.
    static int waitAfter(const QTime &now);

    // Starts (or restarts) the timer with its first run just after the clock's next second boundary. Hides
    // QTimer::start(): callers hold a SecondTimer.
    void start();

    // Sets the next run just after the next second boundary after `now`, the time the tick has just read; the
    // timer stays as active as it was.
    void runNextAfter(const QTime &now);

private:
    const Clock &m_clock;
};
