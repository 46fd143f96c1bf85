// The bare Qt 6 clock bench_audio measures the clock's start-up and memory against: one label showing the
// time, updated just after each second boundary. Prints "nirpbench window <ns>" once it has been painted.

#include "bench_audio_report.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTimer>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    nirpbench::FirstFrameReporter firstFrame;
    app.installEventFilter(&firstFrame);

    QLabel label;
    QTimer tick;
    tick.setSingleShot(true);
    tick.setTimerType(Qt::PreciseTimer);
    const auto update = [&] {
        const QTime now = QTime::currentTime();
        label.setText(now.toString(u"hh:mm:ss"_s));
        tick.start(1000 - now.msec() + 2);
    };
    QObject::connect(&tick, &QTimer::timeout, &label, update);
    update();
    label.resize(200, 60);
    label.show();
    return app.exec();
}
