// The real clock left idle as a Wayland client of a weston of its own (headless), beside the same clock on
// an Xvfb of its own: wakeups a second of each of its threads (voluntary context switches), and in all.
// Each is followed by the bare Qt label clock of bench_audio on the same server, which shows what Qt itself
// costs for one frame a second (with the frame-callback watch off on Wayland, as the clock has it).
//
//   bench_wayland_idle [seconds [weston option...]]
//
// Default 30 s per display server; needs weston, qt6-wayland and Xvfb. Weston's headless output renders
// nothing by default and hands each buffer back as it repaints, as its GL renderer does; with
// `--use-pixman` it keeps each buffer until the next one comes, which answers every frame twice.

#include "Xvfb.h"
#include "audio/Util.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Voluntary context switches per thread of process `pid`, keyed by its name and id.
QMap<QString, qint64> switchesByThread(qint64 pid)
{
    QMap<QString, qint64> out;
    const QDir tasks(u"/proc/%1/task"_s.arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + u"/comm"_s));
        QFile status(tasks.filePath(task + u"/status"_s));
        if (!comm.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly))
            continue;
        const QString name = QString::fromUtf8(comm.readAll().trimmed()) + u" ("_s + task + u')';
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                out[name] += line.mid(24).trimmed().toLongLong();
    }
    return out;
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    for (int i = 0; i < ms / 20; ++i) {
        if (done())
            return true;
        QThread::msleep(20);
    }
    return done();
}

// Runs `program` with `env` for settle + seconds and prints its threads' wakeups a second.
void measure(const QString &label, const QString &program, const QProcessEnvironment &env, int seconds)
{
    QTemporaryDir work;
    QProcess clock;
    clock.setProcessEnvironment(env);
    clock.setWorkingDirectory(work.path());
    clock.setStandardOutputFile(QProcess::nullDevice());
    clock.setStandardErrorFile(work.filePath(u"clock.log"_s));
    nirpbench::endWithParent(clock);
    clock.start(program, {});
    if (!clock.waitForStarted(10000)) {
        std::printf("%s: the clock did not start\n", qPrintable(label));
        return;
    }
    QThread::sleep(5); // start-up done, first frames drawn
    const QMap<QString, qint64> before = switchesByThread(clock.processId());
    QThread::sleep(seconds);
    const QMap<QString, qint64> after = switchesByThread(clock.processId());
    if (clock.state() != QProcess::Running) {
        std::printf("%s: the clock ended early; see %s\n", qPrintable(label),
                    qPrintable(work.filePath(u"clock.log"_s)));
        return;
    }
    qint64 total = 0;
    std::printf("%s, idle for %d s: wakeups a second\n", qPrintable(label), seconds);
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const qint64 n = it.value() - before.value(it.key());
        total += n;
        std::printf("  %-28s %6.2f\n", qPrintable(it.key()), double(n) / seconds);
    }
    std::printf("  %-28s %6.2f\n", "all threads", double(total) / seconds);
    clock.terminate();
    clock.waitForFinished(10000);
}

// The clock, then the bare Qt clock, on the display server `env` names.
void measureBoth(const QString &server, QProcessEnvironment env, int seconds)
{
    measure(server, QString::fromUtf8(NIRP_PROGRAM), env, seconds);
    if (env.value(u"QT_QPA_PLATFORM"_s) == u"wayland"_s && !env.contains(u"QT_WAYLAND_FRAME_CALLBACK_TIMEOUT"_s))
        env.insert(u"QT_WAYLAND_FRAME_CALLBACK_TIMEOUT"_s, u"0"_s);
    measure(server + u", bare Qt label clock"_s, QString::fromUtf8(BARE_CLOCK_PROGRAM), env, seconds);
}

} // namespace

int main(int argc, char *argv[])
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    QStringList westonOptions;
    for (int i = 2; i < argc; ++i)
        westonOptions << QString::fromLocal8Bit(argv[i]);
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    base.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    base.insert(u"SDL_AUDIODRIVER"_s, u"dummy"_s);
    base.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"disabled:"_s);
    base.remove(u"WAYLAND_DISPLAY"_s);
    base.remove(u"DISPLAY"_s);
    base.remove(u"QT_QPA_PLATFORM"_s);

    const QString weston = QStandardPaths::findExecutable(u"weston"_s);
    if (!weston.isEmpty()) {
        QProcess compositor;
        compositor.setProcessEnvironment(base);
        compositor.setStandardOutputFile(runtime.filePath(u"weston.log"_s));
        compositor.setStandardErrorFile(runtime.filePath(u"weston.log"_s));
        nirpbench::endWithParent(compositor);
        compositor.start(weston,
                         QStringList{u"--backend=headless-backend.so"_s, u"--socket=nirp-bench"_s, u"--idle-time=0"_s} +
                             westonOptions);
        if (waitFor([&] { return QFile::exists(runtime.filePath(u"nirp-bench"_s)); }, 20000)) {
            QProcessEnvironment env = base;
            env.insert(u"WAYLAND_DISPLAY"_s, u"nirp-bench"_s);
            env.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
            measureBoth(
                u"weston (headless%1)"_s.arg(westonOptions.isEmpty() ? QString() : u' ' + westonOptions.join(u' ')),
                env, seconds);
        } else {
            std::printf("weston did not start; see %s\n", qPrintable(runtime.filePath(u"weston.log"_s)));
        }
        compositor.terminate();
        compositor.waitForFinished(10000);
    } else {
        std::printf("weston is not installed\n");
    }

    QProcess x;
    nirpbench::endWithParent(x);
    const QString display = startXvfb(x);
    if (!display.isEmpty()) {
        QProcessEnvironment env = base;
        env.insert(u"DISPLAY"_s, display);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        measureBoth(u"Xvfb"_s, env, seconds);
        x.terminate();
        x.waitForFinished(10000);
    } else {
        std::printf("Xvfb is not installed or did not start\n");
    }
    return 0;
}
