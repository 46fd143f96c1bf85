#include "AppIdentity.h"
#include "Clock.h"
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
    keepFromStartingSessionBus();
    QApplication app(argc, argv);
    setUpAppIdentity();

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
    window.Form_Load();
    window.show();
    return app.exec();
}
