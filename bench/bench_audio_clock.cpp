// The clock as the user starts it (the program's own start-up, src/app/Startup.h), plus a control
// line on standard input for bench_audio:
//   press   performs a click on the "Time" button; prints "nirpbench press <ns>" just before the click and
//           "nirpbench done <ns>" when the click's handler has returned
//   gap     prints "nirpbench gap <ms>": the longest the window's event loop went without running a 5 ms
//           heartbeat timer since the last "gap", i.e. the longest the window did not answer; the first "gap"
//           starts the heartbeat (and prints 0), so that it adds no wakeups to the other measurements
//   quit    ends the program (so does the end of standard input)
// It also prints "nirpbench window <ns>" once the main window has been painted for the first time.
// NIRPBENCH_POINTER_AWAY keeps the pointer off the window (offscreen Qt puts it over the window, which has the
// clock load SDL at once). NIRPBENCH_RELEASE_MS, when set, shortens the output's idle release (the stress run);
// NIRPBENCH_BACKTRACE prints the crashing thread's stack on a fatal signal (the stress run without gdb).

#include "bench_audio_report.h"

#include "Startup.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void printBacktrace(int signo, siginfo_t *info, void *)
{
    // Only async-signal-safe calls, then the default action, so the exit status still shows the signal.
    char line[96];
    const int n = std::snprintf(line, sizeof line, "nirpbench crash signal %d address %p\n", signo, info->si_addr);
    if (n > 0 && write(STDOUT_FILENO, line, size_t(n)) < 0)
        _exit(128 + signo);
    void *frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDOUT_FILENO);
    raise(signo);
}

void backtraceOnFatalSignals()
{
    // Loaded before any crash, so the handler does not allocate while libgcc is first loaded.
    void *frames[1];
    backtrace(frames, 1);
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = printBacktrace;
    sa.sa_flags = SA_SIGINFO | SA_RESETHAND;
    for (int s : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        sigaction(s, &sa, nullptr);
}

int runClock(int argc, char *argv[])
{
    QApplication app(argc, argv);
    nirpbench::FirstFrameReporter firstFrame;
    app.installEventFilter(&firstFrame);
    ClockProgram clock;
    if (!clock.started())
        return clock.exitCode();
    frmNirp &window = clock.window();
    if (const int ms = qEnvironmentVariableIntValue("NIRPBENCH_RELEASE_MS"); ms > 0)
        clock.device().setIdleReleaseMs(ms);
    // Away from the window, where offscreen Qt would put it: no pointer comes to this clock.
    if (qEnvironmentVariableIsSet("NIRPBENCH_POINTER_AWAY"))
        QCursor::setPos(window.screen()->geometry().bottomRight());
    clock.show();

    // The window's heartbeat: its longest gap is the longest the window left input unanswered.
    QElapsedTimer sinceBeat;
    sinceBeat.start();
    qint64 longestGapMs = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, &app,
                     [&] { longestGapMs = std::max(longestGapMs, sinceBeat.restart()); });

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
            } else if (line == "gap") {
                if (!heartbeat.isActive()) {
                    heartbeat.start(5);
                    sinceBeat.restart();
                }
                longestGapMs = std::max(longestGapMs, sinceBeat.elapsed());
                std::printf("nirpbench gap %lld\n", static_cast<long long>(longestGapMs));
                std::fflush(stdout);
                longestGapMs = 0;
            } else if (line == "quit") {
                QApplication::quit();
            }
        }
    });
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("NIRPBENCH_BACKTRACE"))
        backtraceOnFatalSignals();
    // The program's own start-up and end, with the bench's reports and settings around it.
    prepareProcess();
    return finishProcess(runClock(argc, argv));
}
