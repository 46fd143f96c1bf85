#include "AppIdentity.h"
#include "Autostart.h"
#include "Clock.h"
#include "ClockStyle.h"
#include "DesktopPresence.h"
#include "EndSignals.h"
#include "FileDialog.h"
#include "FolderLock.h"
#include "MessageBoxes.h"
#include "RandomSource.h"
#include "RunningClock.h"
#include "SdlClipDevice.h"
#include "SessionBus.h"
#include "WaylandQuiet.h"
#include "frmNirp.h"

#include <QApplication>
#include <QLockFile>
#include <QSystemTrayIcon>

#include <cstdlib>

int main(int argc, char *argv[])
{
    if (const int status = autostartOption(argc, argv); status >= 0)
        return status;
    // A clock runs in this folder already: it comes forward, and this start ends.
    if (askRunningClock(ClockRequest::Show))
        return EXIT_SUCCESS;
    keepFromStartingSessionBus();
    quietWaylandFrames();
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
    DesktopPresence desktop(window, clock, QDBusConnection::sessionBus(), QSystemTrayIcon::isSystemTrayAvailable());
    ClockListener listener;
    QObject::connect(&listener, &ClockListener::showWanted, &desktop, &DesktopPresence::showWindow);
    QObject::connect(&listener, &ClockListener::sayWanted, &window, &frmNirp::cmdNowTime_Click);
    listener.listen();
    setIconAfterFirstFrame(&window);
    // Started hidden, it is the status icon alone; with no icon to show, the window as ever.
    if (!startsHidden(argc, argv) || !desktop.statusIcon())
        window.show();
    return app.exec();
}
