// The clock: start-up (src/app/Startup.h) and its ties to the desktop (src/desktop/DesktopStart.h), then the
// event loop.
#include "DesktopStart.h"
#include "Startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    prepareProcess();
    if (const int status = settleStart(argc, argv); status >= 0)
        return status;
    QApplication app(argc, argv);
    ClockProgram clock;
    if (!clock.started())
        return clock.exitCode();
    DesktopStart desktop(clock.window(), clock.clock(), argc, argv);
    desktop.show(clock);
    return app.exec();
}
