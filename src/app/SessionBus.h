#pragma once

// Qt's accessibility bridge talks to screen readers over the user's D-Bus session bus. When there is none,
// libdbus would start one of its own ("autolaunch": dbus-launch and a dbus-daemon that outlive the clock).
// Call before the application object exists: with no session bus to be found, the bus address is set to one
// that never connects, so nothing is started; a session that has a bus is left as it is.
void keepFromStartingSessionBus();
