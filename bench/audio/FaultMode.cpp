#include "Modes.h"

#include "ClockProcess.h"
#include "Hearing.h"
#include "Programs.h"
#include "Recorder.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace nirpbench {

namespace {

// One press, heard on a recording of its own (the server may have been started again since the last one):
// how long its handler held the window, and its first sound (NaN: it stayed silent).
struct FaultPress
{
    double heldMs = std::nan("");
    double firstSoundMs = std::nan("");
};

FaultPress pressAndHear(ClockProcess &clock, const ClipSet &set)
{
    FaultPress p;
    Recorder rec;
    QString error;
    const bool recording = rec.start(error);
    sleepMs(300);
    const auto t = clock.press();
    if (!t)
        return p;
    p.heldMs = double(t->second - t->first) / 1e6;
    if (recording) {
        sleepMs(LastWindowMs);
        p.firstSoundMs = hear(rec, t->first, t->second + Ns(LastWindowMs) * 1000000, set.shape).firstSoundMs;
    }
    return p;
}

QByteArray spoke(const FaultPress &p)
{
    if (std::isnan(p.heldMs))
        return "no answer";
    return std::isnan(p.firstSoundMs) ? "silent" : "spoke (" + num(p.firstSoundMs, 0) + " ms)";
}

// The clock's end while the server hangs: SIGTERM to the end of the process, in a clock of its own for each run,
// after a first announcement (heard) and a quiet spell. The server is stopped (SIGSTOP) with the output still open
// just after a second announcement, while the idle release closes it, before a press (the opening waits), or
// 100 ms into an announcement; it is let go again once the clock has ended, or after GiveUpMs.
int endWhileHung(const ClipSet &set, SoundServer &server, pid_t target)
{
    constexpr int Runs = 3;
    constexpr int GiveUpMs = 10000;
    enum class When
    {
        OutputOpen,
        Releasing,
        Opening,
        Announcing
    };
    std::printf("\nEnding while the server hangs, on %s: ms from SIGTERM to the end of the clock (a clock not ended "
                "after %d s counts as \"> %d\"), min / median / max of %d runs, and how it ended.\n",
                server.name(), GiveUpMs / 1000, GiveUpMs, Runs);
    std::printf("%-42s %8s %8s %8s  %s\n", "the server stopped", "min", "median", "max", "ended");
    int failures = 0;
    for (const auto &[name, when] : {std::pair{"just after an announcement (output open)", When::OutputOpen},
                                     std::pair{"while the output is released", When::Releasing},
                                     std::pair{"before a press (the opening waits)", When::Opening},
                                     std::pair{"100 ms into an announcement", When::Announcing}}) {
        std::vector<double> took;
        QByteArray ended;
        bool silentFirst = false;
        for (int run = 0; run < Runs; ++run) {
            ClockProcess clock;
            if (!clock.start(set.dir, clockEnvironment()) || !clock.waitFor("window", 20000)) {
                std::printf("the clock did not start:\n%s\n", clock.log().constData());
                return 1;
            }
            // As in the faults above: a first announcement, heard, and its output released since.
            if (std::isnan(pressAndHear(clock, set).firstSoundMs))
                silentFirst = true;
            sleepMs(3000);
            switch (when) {
            case When::OutputOpen:
                clock.press();
                kill(target, SIGSTOP);
                sleepMs(300);
                break;
            case When::Releasing:
                // The release begins IdleReleaseMs (1.5 s) after the last clip.
                clock.press();
                sleepMs(1000);
                kill(target, SIGSTOP);
                sleepMs(1000);
                break;
            case When::Opening:
                kill(target, SIGSTOP);
                sleepMs(200);
                clock.press();
                break;
            case When::Announcing:
                clock.startPress();
                sleepMs(100);
                kill(target, SIGSTOP);
                sleepMs(200);
                break;
            }
            const std::optional<double> ms = clock.running() ? clock.endOnSignal(SIGTERM, GiveUpMs) : std::nullopt;
            took.push_back(ms ? *ms : GiveUpMs + 1);
            kill(target, SIGCONT);
            clock.stop();
            const QByteArray how = ms ? clock.endedHow() : QByteArray("still running");
            if (!ended.contains(how))
                ended += (ended.isEmpty() ? "" : ", ") + how;
            if (!ms || clock.crashed() || how != "status 0")
                ++failures;
        }
        std::sort(took.begin(), took.end());
        const auto shown = [](double ms) { return ms > GiveUpMs ? "> " + num(GiveUpMs, 0) : num(ms, 0); };
        std::printf("%-42s %8s %8s %8s  %s%s\n", name, shown(took.front()).constData(),
                    shown(took[took.size() / 2]).constData(), shown(took.back()).constData(), ended.constData(),
                    silentFirst ? "  (a first press before the fault was silent)" : "");
        std::fflush(stdout);
    }
    return failures;
}

} // namespace

// Each fault in a clock of its own, after a first announcement and a quiet spell (the output released): the
// server stops answering (SIGSTOP) for holdS seconds, or ends and is started again, before a press or 100 ms
// into an announcement. For each: how long the press (and a second one right after it) held the window, its
// click handler holding the window's event loop, and whether the presses after the server is back spoke.
int runFaults(const Options &o, const ClipSet &set, SoundServer &server)
{
    const bool nativeDriver = o.driver == u"pipewire"_s;
    std::printf("\nFaults on %s, SDL_AUDIODRIVER=%s; a hung server stays stopped %d s. press ms: how long the "
                "press's handler held the window (a normal announcement holds it for its clips, about %.0f ms "
                "here); 2nd ms: a press right after it; gap ms: the longest the window's 5 ms heartbeat stood still "
                "from the fault to the end of the 2nd press; then whether a press after the server is back spoke, "
                "and one 3 s later.\n",
                server.name(), qPrintable(o.driver), o.holdS, 3 * (set.shape.soundMs + set.shape.leadMs));
    std::printf("%-38s %8s %8s %8s %-16s %-16s\n", "fault", "press ms", "2nd ms", "gap ms", "next press", "3 s later");
    std::fflush(stdout);
    struct Fault
    {
        const char *name;
        bool hang;
        bool during;
    };
    int failures = 0;
    for (const Fault f : {Fault{"hung, before a press", true, false}, Fault{"hung, during an announcement", true, true},
                          Fault{"gone and back, before a press", false, false},
                          Fault{"gone and back, during an announcement", false, true}}) {
        ClockProcess clock;
        const QProcessEnvironment env = clockEnvironment();
        if (!clock.start(set.dir, env) || !clock.waitFor("window", 20000)) {
            std::printf("the clock did not start:\n%s\n", clock.log().constData());
            return 1;
        }
        const FaultPress warm = pressAndHear(clock, set);
        sleepMs(3000); // the output is released
        clock.longestGapMs();
        const pid_t target = pid_t(nativeDriver ? server.corePid() : server.pid());
        const auto fault = [&] {
            if (f.hang) {
                kill(target, SIGSTOP);
            } else {
                kill(pid_t(server.pid()), SIGKILL);
                kill(pid_t(server.corePid()), SIGKILL);
            }
        };
        std::thread during;
        if (f.during) {
            during = std::thread([&] {
                sleepMs(100);
                fault();
            });
        } else {
            fault();
            sleepMs(200);
        }
        // The server comes back holdS after the fault, whatever the clock does meanwhile.
        std::thread resume;
        if (f.hang)
            resume = std::thread([&] {
                sleepMs(o.holdS * 1000.0 + (f.during ? 100 : 0));
                kill(target, SIGCONT);
            });
        const std::optional<std::pair<Ns, Ns>> first = clock.press(120000);
        if (during.joinable())
            during.join();
        const std::optional<std::pair<Ns, Ns>> second = clock.press(120000);
        const std::optional<qint64> gap = clock.longestGapMs(120000);
        if (resume.joinable())
            resume.join();
        QString error;
        if (!f.hang) {
            server.stop();
            if (!server.start(error)) {
                std::printf("%s did not start again: %s\n", server.name(), qPrintable(error));
                return 1;
            }
        }
        sleepMs(1500);
        const FaultPress next = pressAndHear(clock, set);
        sleepMs(3000);
        const FaultPress later = pressAndHear(clock, set);
        const auto held = [](const std::optional<std::pair<Ns, Ns>> &t) {
            return t ? num(double(t->second - t->first) / 1e6, 0) : QByteArray("no answer");
        };
        std::printf("%-38s %8s %8s %8s %-16s %-16s%s\n", f.name, held(first).constData(), held(second).constData(),
                    gap ? num(double(*gap), 0).constData() : "no answer", spoke(next).constData(),
                    spoke(later).constData(),
                    std::isnan(warm.firstSoundMs) ? "  (the first press before the fault was silent)" : "");
        std::fflush(stdout);
        if (std::isnan(next.firstSoundMs) || !clock.running())
            ++failures;
        clock.stop();
    }
    failures += endWhileHung(set, server, pid_t(nativeDriver ? server.corePid() : server.pid()));
    return failures == 0 ? 0 : 3;
}

} // namespace nirpbench
