#include "Clock.h"
#include "FileDialog.h"
#include "MessageBoxes.h"
#include "RandomSource.h"
#include "SdlClipDevice.h"
#include "frmNirp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nirp"));
    QApplication::setApplicationVersion(QStringLiteral(NIRP_VERSION));

    SystemClock clock;
    FixedStartRandom random;
    QtMessageBoxes boxes;
    QtFileDialog files;
    SdlClipDevice device;
    frmNirp window(NirpServices{&clock, &random, &boxes, &files, &device});
    QObject::connect(&window, &frmNirp::programEnded, &app, &QApplication::quit, Qt::QueuedConnection);
    window.Form_Load();
    window.show();
    return app.exec();
}
