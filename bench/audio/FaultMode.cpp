#include "Modes.h"

#include "ClockProcess.h"
#include "Hearing.h"
#include "Programs.h"
#include "Recorder.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <optional>
#include <thread>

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
    return failures == 0 ? 0 : 3;
}

} // namespace nirpbench
