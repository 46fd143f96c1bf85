#include "SessionBus.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace {

// The places libdbus looks for the session bus before it falls back to starting one: the address in the
// environment, else the socket "bus" in the user's runtime folder (a plain file there does not count).
bool sessionBusKnown()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return false;
    struct stat st = {};
    return ::stat(QFile::encodeName(runtime + QStringLiteral("/bus")).constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

} // namespace

void keepFromStartingSessionBus()
{
    if (!sessionBusKnown())
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}
