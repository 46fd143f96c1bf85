#pragma once

#include "DesktopPresence.h"
#include "RunningClock.h"

class Clock;
class ClockProgram;
class frmNirp;

// The clock program's start on the desktop, in two steps around the making of the window.

// First, before anything of Qt: what settles the start at once. The exit status when this start ends here
// (`--autostart on|off`, or a clock already running in the folder, which is asked to come forward), else -1.
// Also prepares the environment Qt's platform plugin reads.
int settleStart(int argc, char **argv);

// Then, once the window is loaded: its ties to the desktop (DesktopPresence), and the socket by which later
// starts in the folder reach it.
class DesktopStart
{
public:
    DesktopStart(frmNirp &window, const Clock &clock, int argc, char **argv);

    // Shows the clock's window (ClockProgram::show), unless the start asked for the status icon alone and
    // there is one: then the window waits, hidden, for the icon to bring it.
    void show(ClockProgram &program);

    DesktopPresence &presence() { return m_presence; }

private:
    frmNirp &m_window;
    DesktopPresence m_presence;
    ClockListener m_listener;
    bool m_hidden = false;
};
