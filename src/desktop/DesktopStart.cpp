/*
 * Decides whether this process goes on as a clock, then ties the loaded window to the desktop.
 * settleStart comes first; on -1 the window is made, a DesktopStart is built around it, and show
 * picks between the window and the icon alone.
 */
#include "DesktopStart.h"

#include "AppIdentity.h"
#include "Autostart.h"
#include "Startup.h"
#include "WaylandQuiet.h"
#include "frmNirp.h"

#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdlib>

int settleStart(int argc, char **argv)
{
    // Tested before the socket, so that switching autostart does not also bring a running clock
    // forward.
    if (const int status = autostartOption(argc, argv); status >= 0)
        return status;
    if (askRunningClock(ClockRequest::Show))
        return EXIT_SUCCESS;
    quietWaylandFrames();
    return -1;
}

DesktopStart::DesktopStart(frmNirp &window, const Clock &clock, int argc, char **argv)
    : m_window(window),
      m_presence(window, clock, QDBusConnection::sessionBus(), QSystemTrayIcon::isSystemTrayAvailable()),
      m_hidden(startsHidden(argc, argv))
{
    QObject::connect(&m_listener, &ClockListener::showWanted, &m_presence, &DesktopPresence::showWindow);
    QObject::connect(&m_listener, &ClockListener::sayWanted, &window, &frmNirp::cmdNowTime_Click);
    m_listener.listen();
}

void DesktopStart::show(ClockProgram &program)
{
    // Started hidden, the clock is its status icon alone; with no icon to show, the window as ever.
    if (!m_hidden || !m_presence.statusIcon()) {
        program.show();
    } else {
        setIconAfterFirstFrame(&m_window);
        QTimer::singleShot(0, &m_window, &frmNirp::startListingAhead);
    }
}
