#include "Modes.h"

#include "ClockProcess.h"
#include "Programs.h"

#include <QDir>
#include <QFile>

#include <sched.h>

#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace nirpbench {

namespace {

// The threads of process pid by name.
std::vector<std::pair<pid_t, QByteArray>> threadsOf(qint64 pid)
{
    std::vector<std::pair<pid_t, QByteArray>> out;
    const QString dir = u"/proc/"_s + QString::number(pid) + u"/task"_s;
    for (const QString &tid : QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(dir + u"/"_s + tid + u"/comm"_s);
        if (comm.open(QIODevice::ReadOnly))
            out.emplace_back(pid_t(tid.toInt()), comm.readAll().trimmed());
    }
    return out;
}

} // namespace

// A sound server that stops answering, right after it has told its clients that a sink changed: a request the
// clock's SDL (its PulseAudio hotplug thread) sends in answer then fails after libpulse's 30 s timeout, and SDL
// 2.26 reads that failed answer through a null pointer. The clock speaks once and is quiet when the server
// stops. The hotplug thread, where there is one, is pinned to a CPU a busy thread of ours keeps occupied, so
// that the stop comes before its request is answered.
int runFreeze(const Options &o, const ClipSet &set, SoundServer &pulse)
{
    ClockProcess clock;
    QProcessEnvironment env = clockEnvironment();
    // With --open the output is not released for 10 minutes: the freezes find it open, as during an
    // announcement or while the alarm rings.
    if (o.freezeOpen)
        env.insert(u"NIRPBENCH_RELEASE_MS"_s, u"600000"_s);
    if (!clock.start(set.dir, env) || !clock.waitFor("window", 20000) || !clock.press()) {
        std::printf("the clock did not start or speak:\n%s\n", clock.log().constData());
        return 1;
    }
    const auto names = [&] {
        QByteArrayList n;
        for (const auto &[tid, name] : threadsOf(clock.pid()))
            n << name;
        return n.join(' ');
    };
    std::printf("Freeze: the clock's threads while it speaks: %s\n", names().constData());
    sleepMs(3000);
    std::printf("        and 3 s after its last clip:  %s (output %s)\n", names().constData(),
                SoundServer::outputOpen() ? "open" : "released");
    std::fflush(stdout);

    const int cpu = std::min(3, int(std::thread::hardware_concurrency()) - 1);
    QProcess busy;
    endWithParent(busy);
    busy.start(u"taskset"_s, {u"-c"_s, QString::number(cpu), u"sh"_s, u"-c"_s, u"while :; do :; done"_s});
    busy.waitForStarted(5000);
    for (const auto &[tid, name] : threadsOf(clock.pid())) {
        if (name == "PulseHotplug") {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            sched_setaffinity(tid, sizeof one, &one);
        }
    }
    sched_param rt{};
    rt.sched_priority = 10;
    sched_setscheduler(0, SCHED_FIFO, &rt); // where allowed: the stop follows the event at once

    // Line-buffered, so that each event reaches us as it happens.
    QProcess events;
    events.start(u"stdbuf"_s, {u"-oL"_s, u"pactl"_s, u"subscribe"_s});
    if (!events.waitForStarted(5000)) {
        std::printf("pactl subscribe did not start\n");
        return 1;
    }
    sleepMs(300);
    int died = 0;
    for (int round = 1; round <= o.freezes && died == 0; ++round) {
        QProcess volume;
        volume.start(u"pactl"_s, {u"set-sink-volume"_s, u"nirpbench"_s, QString::number(50 + round) + u"%"_s});
        bool stopped = false;
        const Ns deadline = monotonicNs() + Ns(10e9);
        while (!stopped && monotonicNs() < deadline) {
            if (!events.canReadLine() && !events.waitForReadyRead(100))
                continue;
            while (!stopped && events.canReadLine()) {
                if (events.readLine().contains("'change' on sink")) {
                    kill(pid_t(pulse.pid()), SIGSTOP);
                    stopped = true;
                }
            }
        }
        volume.kill();
        volume.waitForFinished(1000);
        if (!stopped) {
            std::printf("  round %d: no sink change was reported\n", round);
            continue;
        }
        std::printf("  round %d: the server stopped right after a sink change, for 35 s\n", round);
        std::fflush(stdout);
        sleepMs(35000);
        kill(pid_t(pulse.pid()), SIGCONT);
        // Lets QProcess notice an end meanwhile; running() alone reads a state nobody has updated.
        clock.waitFor("never", 1000);
        if (!clock.running())
            died = round;
        std::printf("  round %d: the clock %s\n", round, died ? (clock.crashed() ? "CRASHED" : "ended") : "runs on");
        std::fflush(stdout);
    }
    endProcess(busy, 100);
    events.kill();
    events.waitForFinished(1000);
    clock.stop();
    std::printf("Freeze done: %s\n", died ? qPrintable(u"the clock died in round %1"_s.arg(died))
                                          : qPrintable(u"the clock ran through %1 rounds"_s.arg(o.freezes)));
    return died ? 3 : 0;
}

} // namespace nirpbench
