// The clock: start-up (src/app/Startup.h), then the event loop.
#include "Startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    prepareProcess();
    QApplication app(argc, argv);
    ClockProgram clock;
    if (!clock.started())
        return clock.exitCode();
    clock.show();
    return app.exec();
}
