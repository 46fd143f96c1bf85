// Resident memory over many presses of "Time" through the real window: the main window with the real SDL clip
// device (SDL's dummy driver unless SDL_AUDIODRIVER says otherwise) and short generated "En" clips, the button
// clicked with the mouse through QTest every --gap ms. Each run has an X server (Xvfb) and a session bus of its
// own. Three runs: accessibility off; on (the bridge registered with at-spi2's registry, which the bench checks);
// and on with a client that listens to every event as a screen reader does. Prints the resident set, the heap in
// use, the style's pixmap cache, the mappings and the threads after 50, 100, 200, 400, ... presses and every
// 1000, the growth from the 100th press on, and the resident set once the allocator has handed back what it
// keeps of freed memory.
//
//   bench_soak_window [--presses N] [--gap ms] [--a11y off|on|reader|all] [--platform xcb|offscreen]
//                     [--release ms] [--no-clips]
//   (defaults 400, 350, all, xcb; offscreen has no accessibility bridge; --release sets how long the device keeps
//   its output open after an announcement: below the gap, every press opens it and starts SDL's audio afresh, as
//   announcements a minute apart do)
//
// Needs Xvfb (xvfb), dbus-daemon (dbus-daemon), at-spi-bus-launcher and at-spi2-registryd (at-spi2-core), busctl
// (systemd) and, for the listening client, python3-pyatspi at run time. NIRP_BENCH_NO_TEARDOWN=1 ends the child
// without freeing anything after the last press, so that a heap profiler (heaptrack) lists what the window
// still holds as not freed.

#include "AppIdentity.h"
#include "ClipNames.h"
#include "Clock.h"
#include "ClockStyle.h"
#include "RandomSource.h"
#include "ScriptedFileDialog.h"
#include "ScriptedMessageBoxes.h"
#include "SdlClipDevice.h"
#include "TestFiles.h"
#include "TestWav.h"
#include "audio/Util.h"
#include "frmNirp.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
// The cache's cost (in MB, rounded up) is declared for Qt's own tests only; the library exports it.
#define Q_TEST_QPIXMAPCACHE
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Accessibility off; on (the bridge registered with at-spi2's registry); on with a client listening to events.
enum class A11y
{
    Off,
    On,
    Reader
};

QString a11yName(A11y a)
{
    return a == A11y::Off ? u"off"_s : a == A11y::On ? u"on"_s : u"reader"_s;
}

struct Options
{
    int presses = 400;
    int gapMs = 350;
    int releaseMs = -1; // the device's own time to keep the output open after an announcement
    bool noClips = false;
    QString a11y = u"all"_s;
    QString platform = u"xcb"_s;
};

bool parse(const QStringList &args, Options &o)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const QString value = args.value(i + 1);
        bool ok = true;
        if (a == u"--presses"_s)
            o.presses = value.toInt(&ok), ++i;
        else if (a == u"--gap"_s)
            o.gapMs = value.toInt(&ok), ++i;
        else if (a == u"--release"_s)
            o.releaseMs = value.toInt(&ok), ++i;
        else if (a == u"--no-clips"_s)
            o.noClips = true;
        else if (a == u"--a11y"_s)
            o.a11y = value, ++i;
        else if (a == u"--platform"_s)
            o.platform = value, ++i;
        else if (a != u"--child"_s)
            return false;
        if (!ok || o.presses < 1 || o.gapMs < 0 ||
            !QStringList{u"off"_s, u"on"_s, u"reader"_s, u"all"_s}.contains(o.a11y) ||
            !QStringList{u"xcb"_s, u"offscreen"_s}.contains(o.platform))
            return false;
    }
    return true;
}

long statusKb(const QByteArray &field)
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

long mappings()
{
    QFile f(u"/proc/self/maps"_s);
    return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : -1;
}

int childRun(int argc, char **argv, const Options &o)
{
    QApplication app(argc, argv);
    // As the clock starts: its identity and style.
    setUpAppIdentity();
    installClockStyle();
    QTemporaryDir work;
    if (!work.isValid() || !QDir::setCurrent(work.path()))
        return 1;
    // Every "En" clip: a 60 ms tone at 44.1 kHz, converted to the output's rate as a user's clips are; or a
    // folder with none, where every clip is missing.
    QDir().mkpath(work.filePath(u"English"_s));
    for (const QString &name : requiredClips(u"En"_s)) {
        if (!o.noClips)
            writeFile(work.filePath(u"English/"_s + name), toneWav({440, 60, 44100, 1, Enc::S16}));
    }
    writeFile(work.filePath(u"nirp01.ini"_s), "*EngloNEn\r\nEnglish\r\n*Language\r\nEnglish\r\n");

    SystemClock clock;
    FixedStartRandom random;
    ScriptedMessageBoxes boxes;
    ScriptedFileDialog files;
    SdlClipDevice device;
    if (o.releaseMs >= 0)
        device.setIdleReleaseMs(o.releaseMs);
    auto w = std::make_unique<frmNirp>(NirpServices{&clock, &random, &boxes, &files, &device});
    w->Form_Load();
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        return 1;

    const bool a11y = !qEnvironmentVariableIsEmpty("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    std::printf("accessibility %s (QAccessible::isActive: %s)\n",
                !a11y                                              ? "off"
                : qEnvironmentVariableIsEmpty("NIRP_BENCH_READER") ? "on, no client listening"
                                                                   : "on, a client reading every event",
                QAccessible::isActive() ? "yes" : "no");
    std::printf("%8s %10s %10s %12s %9s %8s\n", "presses", "RSS kB", "heap kB", "pixmaps MB", "mappings", "threads");
    std::fflush(stdout);

    int done = 0;
    long rssAt100 = -1;
    QElapsedTimer took;
    const auto report = [&] {
        const struct mallinfo2 m = mallinfo2();
        const long rss = statusKb("VmRSS:");
        if (done == 100)
            rssAt100 = rss;
        std::printf("%8d %10ld %10zu %12d %9ld %8ld\n", done, rss, (m.uordblks + m.hblkhd) / 1024,
                    QPixmapCache::totalUsed(), mappings(), statusKb("Threads:"));
        std::fflush(stdout);
    };
    const auto reportDue = [&] {
        if (done == o.presses)
            return true;
        for (int at = 50; at <= o.presses; at *= 2) {
            if (done == at)
                return true;
        }
        return done % 1000 == 0;
    };
    std::function<void()> press = [&] {
        QTest::mouseClick(w->cmdNowTime, Qt::LeftButton);
        ++done;
        if (reportDue())
            report();
        if (done == o.presses) {
            const long last = statusKb("VmRSS:");
            std::printf("%d presses in %.1f s; the output opened %d times\n", done, took.elapsed() / 1000.0,
                        device.outputOpenings());
            if (rssAt100 >= 0 && done > 100)
                std::printf("growth from press 100 to %d: %ld kB, %.2f kB a press (goal: at most 512 kB)\n", done,
                            last - rssAt100, double(last - rssAt100) / (done - 100));
            // What the allocator keeps of freed memory, apart from what the program still holds.
            malloc_trim(0);
            std::printf("RSS after malloc_trim: %ld kB\n", statusKb("VmRSS:"));
            std::fflush(stdout);
            // Under a heap profiler, what is still held after the last press shows as not freed.
            if (qEnvironmentVariableIsSet("NIRP_BENCH_NO_TEARDOWN"))
                std::_Exit(0);
            app.quit();
            return;
        }
        QTimer::singleShot(o.gapMs, &app, press);
    };

    // The bridge registers once the event loop runs; the registry must list the clock before the presses.
    QTimer::singleShot(1500, &app, [&] {
        if (a11y) {
            QProcess busctl;
            busctl.start(u"busctl"_s, {u"--address="_s + qEnvironmentVariable("NIRP_BENCH_A11Y_BUS"), u"call"_s,
                                       u"org.a11y.atspi.Registry"_s, u"/org/a11y/atspi/accessible/root"_s,
                                       u"org.a11y.atspi.Accessible"_s, u"GetChildren"_s});
            // The registry answers from its own list; it does not call back into this process.
            busctl.waitForFinished(5000);
            const QByteArray reply = busctl.readAllStandardOutput().trimmed();
            std::printf("registry's applications: %s\n", reply.constData());
            if (!reply.startsWith("a(so) ") || reply.startsWith("a(so) 0")) {
                std::fprintf(stderr, "the accessibility bridge did not register\n");
                app.exit(3);
                return;
            }
        }
        took.start();
        press();
    });
    return app.exec();
}

// The parts one run starts for itself: an X server (the accessibility bridge comes with the X platform only),
// a session bus and, with accessibility on, at-spi2's bus launcher, which starts the accessibility bus and the
// registry on it.
struct Desktop
{
    QProcess xvfb;
    QProcess daemon;
    QProcess launcher;
    QProcess reader;
    QString display;
    QString address;
    QString a11yAddress;
    ~Desktop()
    {
        for (QProcess *p : {&reader, &launcher, &daemon, &xvfb})
            nirpbench::endProcess(*p, 3000);
    }
};

QString firstLine(QProcess &p)
{
    for (int i = 0; i < 100 && !p.canReadLine(); ++i)
        p.waitForReadyRead(100);
    return QString::fromLocal8Bit(p.readLine().trimmed());
}

// As a screen reader listens: every object, window and focus event, each event's source asked its name, role and
// states (which the clock answers over the accessibility bus).
constexpr char ReaderScript[] = R"(
import sys, pyatspi
heard_count = 0
def heard(event):
    global heard_count
    heard_count += 1
    if heard_count % 10000 == 0:
        print("listener: %d events" % heard_count, file=sys.stderr, flush=True)
    try:
        event.source.name, event.source.getRole(), event.source.getState()
    except Exception:
        pass
pyatspi.Registry.registerEventListener(heard, "object:", "window:", "focus:")
print("listening", flush=True)
pyatspi.Registry.start()
)";

bool startDesktop(Desktop &d, bool onX, A11y a11y)
{
    if (onX) {
        nirpbench::endWithParent(d.xvfb);
        d.xvfb.start(u"Xvfb"_s,
                     {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x1024x24"_s, u"-nolisten"_s, u"tcp"_s});
        if (!d.xvfb.waitForStarted(5000))
            return false;
        const QString number = firstLine(d.xvfb);
        if (number.isEmpty())
            return false;
        d.display = u":"_s + number;
    }
    nirpbench::endWithParent(d.daemon);
    d.daemon.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
    if (!d.daemon.waitForStarted(5000))
        return false;
    d.address = firstLine(d.daemon);
    if (d.address.isEmpty())
        return false;
    if (a11y == A11y::Off)
        return true;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, d.address);
    if (!d.display.isEmpty())
        env.insert(u"DISPLAY"_s, d.display);
    d.launcher.setProcessEnvironment(env);
    nirpbench::endWithParent(d.launcher);
    d.launcher.start(u"/usr/libexec/at-spi-bus-launcher"_s, {u"--launch-immediately"_s});
    if (!d.launcher.waitForStarted(5000))
        return false;
    for (int tries = 0; tries < 50 && d.a11yAddress.isEmpty(); ++tries) {
        QThread::msleep(100);
        QProcess ask;
        ask.start(u"busctl"_s, {u"--address="_s + d.address, u"call"_s, u"org.a11y.Bus"_s, u"/org/a11y/bus"_s,
                                u"org.a11y.Bus"_s, u"GetAddress"_s});
        ask.waitForFinished(3000);
        const QByteArray reply = ask.readAllStandardOutput().trimmed(); // s "unix:path=..."
        if (reply.startsWith("s \""))
            d.a11yAddress = QString::fromLocal8Bit(reply.mid(3, reply.size() - 4));
    }
    if (d.a11yAddress.isEmpty())
        return false;
    if (a11y != A11y::Reader)
        return true;
    d.reader.setProcessEnvironment(env);
    d.reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    nirpbench::endWithParent(d.reader);
    d.reader.start(u"/usr/bin/python3"_s, {u"-c"_s, QString::fromUtf8(ReaderScript)});
    return d.reader.waitForStarted(5000) && firstLine(d.reader) == u"listening"_s;
}

int runOne(const Options &o, A11y a11y)
{
    const bool onX = o.platform == u"xcb"_s;
    Desktop desktop;
    if (!startDesktop(desktop, onX, a11y)) {
        std::fprintf(stderr, "could not start %sa private session bus%s%s\n", onX ? "Xvfb and " : "",
                     a11y != A11y::Off ? " with at-spi2" : "", a11y == A11y::Reader ? " and a listener" : "");
        return 1;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, desktop.address);
    env.insert(u"QT_QPA_PLATFORM"_s, o.platform);
    if (onX)
        env.insert(u"DISPLAY"_s, desktop.display);
    env.remove(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s);
    env.remove(u"AT_SPI_BUS_ADDRESS"_s);
    if (a11y != A11y::Off) {
        env.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
        env.insert(u"NIRP_BENCH_A11Y_BUS"_s, desktop.a11yAddress);
    }
    if (a11y == A11y::Reader)
        env.insert(u"NIRP_BENCH_READER"_s, u"1"_s);
    if (!env.contains(u"SDL_AUDIODRIVER"_s))
        env.insert(u"SDL_AUDIODRIVER"_s, u"dummy"_s);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    nirpbench::endWithParent(child);
    QStringList args{u"--child"_s,
                     u"--presses"_s,
                     QString::number(o.presses),
                     u"--gap"_s,
                     QString::number(o.gapMs),
                     u"--release"_s,
                     QString::number(o.releaseMs)};
    if (o.noClips)
        args << u"--no-clips"_s;
    child.start(QCoreApplication::applicationFilePath(), args);
    child.waitForFinished(-1);
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    Options o;
    // The accessibility bridge comes with the X platform only.
    if (!parse(args, o) || (o.platform == u"offscreen"_s && o.a11y != u"off"_s)) {
        std::fprintf(
            stderr,
            "usage: bench_soak_window [--presses N] [--gap ms] [--a11y off|on|reader|all] [--platform xcb|offscreen]\n"
            "                         [--release ms] [--no-clips]\n"
            "(offscreen only with --a11y off)\n");
        return 2;
    }
    if (args.contains(u"--child"_s))
        return childRun(argc, argv, o);
    QCoreApplication app(argc, argv);
    int rc = 0;
    for (const A11y a11y : {A11y::Off, A11y::On, A11y::Reader}) {
        if (o.a11y != u"all"_s && o.a11y != a11yName(a11y))
            continue;
        rc |= runOne(o, a11y);
        std::printf("\n");
    }
    return rc;
}
