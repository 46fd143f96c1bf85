// The running clock left idle: CPU seconds per minute, peak resident memory and wakeups a second (voluntary
// context switches of all its threads), beside a bare Qt window that updates one label from a 100 ms timer. Both run at
// the same time, as two child processes of this one.
//
//   bench_idle [seconds]        (default 60; QT_QPA_PLATFORM=offscreen works)

#include "Clock.h"
#include "RandomSource.h"
#include "ScriptedFileDialog.h"
#include "ScriptedMessageBoxes.h"
#include "SdlClipDevice.h"
#include "Startup.h"
#include "frmNirp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

struct Usage
{
    double cpuSeconds = 0;
    double peakMiB = 0;
    qint64 wakeups = 0; // voluntary context switches of all threads: each is a sleep that ended in a wakeup
};

// Sums over the threads alive at this moment, since the kernel keeps the count per thread. A
// thread that has ended takes its count with it.
qint64 voluntarySwitches()
{
    qint64 sum = 0;
    const QDir tasks(u"/proc/self/task"_s);
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + u"/status"_s));
        // A thread can end between the listing and this open; it is then left out.
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            // The prefix is 24 characters long, hence mid(24). Matching at the line's start keeps
            // out the "nonvoluntary_ctxt_switches:" line, which counts preemptions.
            if (line.startsWith("voluntary_ctxt_switches:"))
                sum += line.mid(24).trimmed().toLongLong();
        }
    }
    return sum;
}

Usage selfUsage()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    Usage u;
    u.cpuSeconds = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    // Linux gives ru_maxrss in KiB. It is a high-water mark, so it never falls and two readings
    // are not subtracted.
    u.peakMiB = double(ru.ru_maxrss) / 1024.0;
    u.wakeups = voluntarySwitches();
    return u;
}

int runChild(int argc, char **argv, const QString &mode, int seconds)
{
    QApplication app(argc, argv);
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    const Usage start = selfUsage();

    std::unique_ptr<QWidget> window;
    SystemClock clock;
    FixedStartRandom random;
    ScriptedMessageBoxes boxes;
    ScriptedFileDialog files;
    SdlClipDevice device;
    if (mode == u"nirp"_s) {
        // A language folder, which the clock lists ahead and checks at each tick.
        QDir().mkdir(u"English"_s);
        QFile ini(u"nirp01.ini"_s);
        if (ini.open(QIODevice::WriteOnly))
            ini.write("*EngloNEn\r\nEnglish\r\n*Language\r\nEnglish\r\n");
        ini.close();
        // Started and shown as the clock is, its tick running.
        std::unique_ptr<frmNirp> w = loadWindow(NirpServices{&clock, &random, &boxes, &files, &device});
        startTick(*w);
        showClockWindow(*w);
        window = std::move(w);
    } else {
        auto *label = new QLabel;
        auto *timer = new QTimer(label);
        QObject::connect(timer, &QTimer::timeout, label,
                         [label] { label->setText(QTime::currentTime().toString(u"hh:mm:ss"_s)); });
        timer->start(100);
        window.reset(label);
        window->show();
    }
    // The first paint (fonts, backing store) belongs to start-up: the idle minute is measured from 2 s on.
    Usage ready;
    Usage end;
    QTimer::singleShot(2000, &app, [&] {
        ready = selfUsage();
        QTimer::singleShot(seconds * 1000, &app, [&] {
            end = selfUsage();
            app.quit();
        });
    });
    app.exec();
    std::printf("%f %f %f %f\n", end.cpuSeconds - ready.cpuSeconds, end.peakMiB, ready.cpuSeconds - start.cpuSeconds,
                double(end.wakeups - ready.wakeups) / seconds);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before the QCoreApplication below, as a process may have just one application object
    // and the child makes a QApplication.
    if (argc >= 3 && (qstrcmp(argv[1], "--child") == 0))
        return runChild(argc, argv, QString::fromLocal8Bit(argv[2]), argc >= 4 ? atoi(argv[3]) : 60);

    QCoreApplication app(argc, argv);
    const int seconds = argc >= 2 ? qMax(5, atoi(argv[1])) : 60;
    std::printf("Idle for %d s, both programs at the same time...\n", seconds);
    std::fflush(stdout);
    QProcess nirp, bare;
    // The children's errors go straight to the terminal and stay out of the figures parsed below.
    for (QProcess *p : {&nirp, &bare})
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString self = QCoreApplication::applicationFilePath();
    nirp.start(self, {u"--child"_s, u"nirp"_s, QString::number(seconds)});
    bare.start(self, {u"--child"_s, u"bare"_s, QString::number(seconds)});
    // Both are already running, so waiting for them in turn does not separate their measurements.
    // -1 means no time limit.
    nirp.waitForFinished(-1);
    bare.waitForFinished(-1);
    const QStringList n = QString::fromLocal8Bit(nirp.readAllStandardOutput()).split(u' ');
    const QStringList b = QString::fromLocal8Bit(bare.readAllStandardOutput()).split(u' ');
    // A child that printed nothing yields a single empty field.
    if (n.size() < 4 || b.size() < 4) {
        std::fprintf(stderr, "a child failed\n");
        return 1;
    }
    // Scales CPU time to a minute: a 30 s run is doubled. Wakeups arrive already per second.
    const double perMinute = 60.0 / seconds;
    const double nCpu = n[0].toDouble() * perMinute, bCpu = b[0].toDouble() * perMinute;
    std::printf("%-28s %14s %14s %16s %12s\n", "", "CPU s/minute", "peak RSS MiB", "start-up CPU s", "wakeups/s");
    std::printf("%-28s %14.3f %14.1f %16.3f %12.1f\n", "Nirp (idle clock)", nCpu, n[1].toDouble(), n[2].toDouble(),
                n[3].toDouble());
    std::printf("%-28s %14.3f %14.1f %16.3f %12.1f\n", "bare Qt label, 100 ms timer", bCpu, b[1].toDouble(),
                b[2].toDouble(), b[3].toDouble());
    // The goals are printed for the reader and do not affect the exit status. The ratio shows 0
    // when the bare window used no measurable CPU.
    std::printf("CPU ratio Nirp / bare: %.2f (goal <= 1.2); Nirp peak RSS %.1f MiB (goal < 45)\n",
                bCpu > 0 ? nCpu / bCpu : 0.0, n[1].toDouble());
    return 0;
}
