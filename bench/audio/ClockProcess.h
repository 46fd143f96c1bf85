#pragma once

// The clock measured, as a process of its own.
#include "Programs.h"
#include "Util.h"

#include <QByteArray>
#include <QProcess>

#include <csignal>
#include <cstdio>
#include <optional>
#include <utility>

namespace nirpbench {

using namespace Qt::StringLiterals;

// One run of bench_audio_clock (or, for --stress, of gdb running it), talked to over its standard input and
// output.
class ClockProcess
{
public:
    ~ClockProcess() { stop(); }

    bool start(const QString &dir, const QProcessEnvironment &env, bool underGdb = false)
    {
        m_log.clear();
        m_process.setWorkingDirectory(dir);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        endWithParent(m_process);
        // NIRPBENCH_CLOCK names another build of the helper, for A/B runs against an older clock.
        const QString clock = qEnvironmentVariable("NIRPBENCH_CLOCK", helperPath("bench_audio_clock"));
        if (underGdb) {
            m_process.start(u"gdb"_s, {u"-q"_s, u"-nx"_s, u"-batch"_s, u"-ex"_s, u"set pagination off"_s, u"-ex"_s,
                                       u"set print thread-events off"_s, u"-ex"_s, u"handle SIGPIPE nostop noprint"_s,
                                       u"-ex"_s, u"run"_s, u"-ex"_s, u"bt"_s, u"-ex"_s, u"thread apply all bt"_s,
                                       u"-ex"_s, u"info sharedlibrary"_s, u"--args"_s, clock});
        } else {
            m_process.start(clock, QStringList{});
        }
        return m_process.waitForStarted(5000);
    }

    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }
    const QByteArray &log() const { return m_log; }

    // Waits for "nirpbench <event> <ns>" and gives the time; nullopt after timeoutMs or when the process ended.
    std::optional<Ns> waitFor(const QByteArray &event, int timeoutMs)
    {
        const Ns deadline = monotonicNs() + Ns(timeoutMs) * 1000000;
        const QByteArray prefix = "nirpbench " + event + ' ';
        while (true) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine();
                m_log += line;
                if (line.startsWith(prefix))
                    return line.mid(prefix.size()).trimmed().toLongLong();
            }
            const Ns left = deadline - monotonicNs();
            if (left <= 0 || m_process.state() != QProcess::Running)
                break;
            m_process.waitForReadyRead(int(std::max<Ns>(1, left / 1000000)));
        }
        m_log += m_process.readAll();
        return std::nullopt;
    }

    // Starts a click on "Time": the time it began (its handler may still run).
    std::optional<Ns> startPress()
    {
        m_process.write("press\n");
        m_process.waitForBytesWritten(1000);
        return waitFor("press", 5000);
    }

    // A click on "Time": the times the click began and its handler returned.
    std::optional<std::pair<Ns, Ns>> press(int timeoutMs = 60000)
    {
        const std::optional<Ns> pressed = startPress();
        if (!pressed)
            return std::nullopt;
        const std::optional<Ns> done = waitFor("done", timeoutMs);
        if (!done)
            return std::nullopt;
        return std::pair{*pressed, *done};
    }

    // The longest the window's event loop stood still since the last call (or the start), in ms.
    std::optional<qint64> longestGapMs(int timeoutMs = 60000)
    {
        m_process.write("gap\n");
        m_process.waitForBytesWritten(1000);
        return waitFor("gap", timeoutMs);
    }

    // Sends `sig` and waits up to timeoutMs for the process to end: ms from the signal to its end, nullopt when it
    // had not ended by then.
    std::optional<double> endOnSignal(int sig, int timeoutMs)
    {
        const Ns sent = monotonicNs();
        ::kill(pid_t(pid()), sig);
        if (!m_process.waitForFinished(timeoutMs))
            return std::nullopt;
        const double ms = double(monotonicNs() - sent) / 1e6;
        m_log += m_process.readAll();
        showLog();
        return ms;
    }
    // How the process ended: its status, or the signal that killed it.
    QByteArray endedHow() const
    {
        if (m_process.exitStatus() == QProcess::CrashExit)
            return "crashed";
        return "status " + QByteArray::number(m_process.exitCode());
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
        m_log += m_process.readAll();
        showLog();
    }

    bool crashed() const { return m_process.exitStatus() == QProcess::CrashExit; }

private:
    // NIRPBENCH_CLOCK_LOG: the clock's own messages (QT_LOGGING_RULES, say), on standard error.
    void showLog() const
    {
        if (!qEnvironmentVariableIsSet("NIRPBENCH_CLOCK_LOG"))
            return;
        for (const QByteArray &line : m_log.split('\n')) {
            if (!line.isEmpty() && !line.startsWith("nirpbench "))
                std::fprintf(stderr, "clock: %s\n", line.constData());
        }
    }

    QProcess m_process;
    QByteArray m_log;
};

} // namespace nirpbench
