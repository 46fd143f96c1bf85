// The clock: start-up (src/app/Startup.h), the event loop, and the process's end.
#include "Startup.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char *argv[])
{
    prepareProcess();
    int status = EXIT_FAILURE;
    {
        QApplication app(argc, argv);
        ClockProgram clock;
        if (clock.started()) {
            clock.show();
            status = app.exec();
        } else {
            status = clock.exitCode();
        }
    }
    return finishProcess(status);
}
