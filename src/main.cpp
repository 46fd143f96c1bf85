#include "AppIdentity.h"
#include "Clock.h"
#include "ClockStyle.h"
#include "DesktopStart.h"
#include "EndSignals.h"
#include "FileDialog.h"
#include "FolderLock.h"
#include "MessageBoxes.h"
#include "RandomSource.h"
#include "SdlClipDevice.h"
#include "SessionBus.h"
#include "frmNirp.h"

#include <QApplication>
#include <QLockFile>

#include <cstdlib>

int main(int argc, char *argv[])
{
    if (const int status = settleStart(argc, argv); status >= 0)
        return status;
    keepFromStartingSessionBus();
    QApplication app(argc, argv);
    setUpAppIdentity();
    installClockStyle();
    // Installed before the folder lock is taken, so that a signal never finds the lock taken and no handler.
    frmNirp *running = nullptr;
    endOnTerminationSignals(&app, [&running] {
        if (running)
            running->mnuEnd_Click();
        else
            QCoreApplication::exit(EXIT_FAILURE);
    });

    QtMessageBoxes boxes;
    QLockFile lock(QString::fromUtf16(FolderLockName));
    if (!claimWorkingFolder(lock, boxes))
        return EXIT_FAILURE;

    SystemClock clock;
    FixedStartRandom random;
    QtFileDialog files;
    SdlClipDevice device;
    frmNirp window(NirpServices{&clock, &random, &boxes, &files, &device});
    QObject::connect(&window, &frmNirp::programEnded, &app, &QApplication::quit, Qt::QueuedConnection);
    running = &window;
    window.Form_Load();
    DesktopStart desktop(window, clock, argc, argv);
    setIconAfterFirstFrame(&window);
    desktop.showWindow();
    return app.exec();
}
