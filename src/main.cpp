// The clock: start-up (src/app/Startup.h) and its ties to the desktop (src/desktop/DesktopStart.h), the event
// loop, and the process's end.
#include "DesktopStart.h"
#include "Startup.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char *argv[])
{
    prepareProcess();
    if (const int status = settleStart(argc, argv); status >= 0)
        return status;
    int status = EXIT_FAILURE;
    {
        QApplication app(argc, argv);
        ClockProgram clock;
        if (clock.started()) {
            DesktopStart desktop(clock.window(), clock.clock(), argc, argv);
            desktop.show(clock);
            status = app.exec();
        } else {
            status = clock.exitCode();
        }
    }
    return finishProcess(status);
}
