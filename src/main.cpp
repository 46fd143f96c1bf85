#include "AppIdentity.h"
#include "Clock.h"
#include "ClockStyle.h"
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
    // First of all, so that a signal during start-up is kept for the event loop instead of killing the clock.
    catchEndSignals();
    keepFromStartingSessionBus();
    QApplication app(argc, argv);
    setUpAppIdentity();
    installClockStyle();
    // Before the folder lock is taken, so that a signal never finds the lock taken and no handler.
    frmNirp *running = nullptr;
    endOnTerminationSignals(&app, [&running] {
        if (running)
            running->mnuEnd_Click();
        // A modal box (the birthday notice, the About box, a voice test's question, "already running") holds
        // the thread in an event loop of its own: every loop ends now, and start-up goes no further.
        QCoreApplication::exit(running ? EXIT_SUCCESS : EXIT_FAILURE);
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
    // The birthday notice is shown during start-up, before the event loop: a signal that closed it ends here.
    if (endSignal() != 0)
        return EXIT_SUCCESS;
    setIconAfterFirstFrame(&window);
    window.show();
    return app.exec();
}
