// The clock as the user starts it (the same services and window as the program's main), plus a control
// line on standard input for bench_audio:
//   press   performs a click on the "Time" button; prints "nirpbench press <ns>" just before the click and
//           "nirpbench done <ns>" when the click's handler has returned
//   quit    ends the program (so does the end of standard input)
// It also prints "nirpbench window <ns>" once the main window has been painted for the first time.
// NIRPBENCH_RELEASE_MS, when set, shortens the output's idle release (the stress run).

#include "bench_audio_report.h"

#include "Clock.h"
#include "FileDialog.h"
#include "MessageBoxes.h"
#include "RandomSource.h"
#include "SdlClipDevice.h"
#include "frmNirp.h"

#include <QApplication>
#include <QPushButton>
#include <QSocketNotifier>

#include <unistd.h>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nirp"));
    QApplication::setApplicationVersion(QStringLiteral("1.07"));
    nirpbench::FirstFrameReporter firstFrame;
    app.installEventFilter(&firstFrame);

    SystemClock clock;
    FixedStartRandom random;
    QtMessageBoxes boxes;
    QtFileDialog files;
    SdlClipDevice device;
    if (const int ms = qEnvironmentVariableIntValue("NIRPBENCH_RELEASE_MS"); ms > 0)
        device.setIdleReleaseMs(ms);
    frmNirp window(NirpServices{&clock, &random, &boxes, &files, &device});
    QObject::connect(&window, &frmNirp::programEnded, &app, &QApplication::quit, Qt::QueuedConnection);
    window.Form_Load();
    window.show();

    QByteArray pending;
    QSocketNotifier control(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&control, &QSocketNotifier::activated, &app, [&] {
        char buf[256];
        const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            control.setEnabled(false);
            QApplication::quit();
            return;
        }
        pending.append(buf, qsizetype(n));
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (line == "press") {
                nirpbench::report("press");
                window.cmdNowTime->click();
                nirpbench::report("done");
            } else if (line == "quit") {
                QApplication::quit();
            }
        }
    });
    return app.exec();
}
