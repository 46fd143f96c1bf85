#include "SessionBus.h"

#include <QByteArray>

#include <sys/stat.h>

namespace {

// The places libdbus looks for the session bus before it falls back to starting one: the address in the
// environment, else the socket "bus" in the user's runtime folder (a plain file there does not count).
bool sessionBusKnown()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    // The folder's bytes as they are: a name that is not UTF-8 does not survive a round trip through QString.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return false;
    struct stat st = {};
    return ::stat((runtime + "/bus").constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

} // namespace

void keepFromStartingSessionBus()
{
    if (!sessionBusKnown())
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}
