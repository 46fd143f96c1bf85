/*
 * Has several clocks announce over and over under full processor load and counts those that crash
 * or hang. One thread drives each clock, starting it, pressing for an announcement, pausing, and
 * replacing it when no answer comes. The threads share atomic counters, which also tell them when
 * to stop, and a mutex that keeps their printed lines whole. The exit code sums up the outcome.
 */
#include "Modes.h"

#include "ClockProcess.h"
#include "Programs.h"
#include "Stress.h"

#include <QFile>
#include <QStandardPaths>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>

using namespace Qt::StringLiterals;

namespace nirpbench {

// Needs at least o.clocks entries in folders, as worker i runs its clock in folders[i].
int runStress(const Options &o, const std::vector<ClipSet> &folders, const QString &keepDir)
{
    const bool gdb = o.gdb && !QStandardPaths::findExecutable(u"gdb"_s).isEmpty();
    std::printf("Stress: %d announcements by %d clocks at once under stress-ng --cpu %u, output released after "
                "%d ms idle, pauses of 0-%d ms between announcements, the clocks %s.\n",
                o.stress, o.clocks, std::thread::hardware_concurrency(), o.releaseMs, 3 * o.releaseMs,
                gdb ? "under gdb" : "without gdb (the crashing thread's stack only)");
    std::fflush(stdout);
    Stress stress;
    // The load is given 3 s for each announcement and 300 s to spare: 100 announcements make 600
    // s.
    if (!stress.start(o.stress * 3 + 300)) {
        std::printf("stress-ng did not start\n");
        return 1;
    }
    QProcessEnvironment env = clockEnvironment();
    env.insert(u"NIRPBENCH_RELEASE_MS"_s, QString::number(o.releaseMs));
    if (!gdb)
        env.insert(u"NIRPBENCH_BACKTRACE"_s, u"1"_s);
    std::atomic<int> crashes = 0, hangs = 0, starts = 0, done = 0, failures = 0;
    std::mutex printing;
    const Ns began = monotonicNs();
    const auto worker = [&](int index) {
        // A fixed seed for each worker repeats its sequence of pauses from run to run.
        std::mt19937 random(12345 + unsigned(index));
        // Pauses fall on both sides of the release time: with 500 ms they run from 0 to 1500 ms.
        std::uniform_int_distribution<int> pause(0, 3 * o.releaseMs);
        ClockProcess clock;
        bool up = false;
        // The count is checked before a press, not reserved, so the total can pass the target: at
        // 99 of 100, four clocks may all press and end at 103.
        while (done < o.stress && failures == 0) {
            if (!up) {
                ++starts;
                up = clock.start(folders[size_t(index)].dir, env, gdb) && clock.waitFor("window", 60000).has_value();
                if (!up) {
                    std::lock_guard lock(printing);
                    std::printf("a clock did not start:\n%s\n", clock.log().constData());
                    // A failed start ends this worker, and the others leave at their next check of
                    // the loop condition.
                    ++failures;
                    return;
                }
            }
            if (clock.press(60000)) {
                if (++done % 50 == 0) {
                    std::lock_guard lock(printing);
                    std::printf("  %d announcements, %d crashes, %.0f s\n", int(done), int(crashes),
                                double(monotonicNs() - began) / 1e9);
                    std::fflush(stdout);
                }
                sleepMs(pause(random));
                continue;
            }
            // No answer: crashed (gdb shows the signal and the backtraces) or hung.
            clock.waitFor("never", 3000);
            const bool signal =
                clock.log().contains("received signal") || clock.log().contains("nirpbench crash") || clock.crashed();
            // Must be read before stop(), which ends the clock. One that has exited without a
            // trace of a signal counts as a crash.
            const bool hung = !signal && clock.running();
            clock.stop();
            // The atomic increment hands each worker its own number, so no two write the same
            // file.
            const int n = hung ? ++hangs : ++crashes;
            const QString file =
                keepDir + (hung ? u"/bench_audio_hang_"_s : u"/bench_audio_crash_"_s) + QString::number(n) + u".txt"_s;
            QFile out(file);
            if (out.open(QIODevice::WriteOnly))
                out.write(clock.log());
            std::lock_guard lock(printing);
            std::printf("  %s after %d announcements; the clock's output in %s\n", hung ? "HANG" : "CRASH", int(done),
                        qPrintable(file));
            std::fflush(stdout);
            up = false;
        }
        clock.stop();
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < o.clocks; ++i)
        workers.emplace_back(worker, i);
    for (std::thread &t : workers)
        t.join();
    std::printf("Stress done: %d announcements in %.0f s, %d clock starts, %d crashes, %d hangs.\n", int(done),
                double(monotonicNs() - began) / 1e9, int(starts), int(crashes), int(hangs));
    // A clock that failed to start outranks crashes and hangs: one failure and two crashes return
    // 1, two crashes alone return 3.
    return failures > 0 ? 1 : crashes + hangs > 0 ? 3 : 0;
}

} // namespace nirpbench
