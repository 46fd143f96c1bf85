#include "ClockRun.h"

#include "ClockProcess.h"
#include "ProcessWatch.h"
#include "Programs.h"
#include "SoundServer.h"

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace nirpbench {

// One press of a clock that has been left alone, heard from the press to LastWindowMs after its handler
// returned; nothing when the press did not finish.
namespace {

std::optional<Heard> hearOnePress(ClockProcess &clock, const Recorder &rec, const ClipSet &set)
{
    const auto t = clock.press();
    if (!t)
        return std::nullopt;
    sleepMs(LastWindowMs);
    return hear(rec, t->first, t->second + Ns(LastWindowMs) * 1000000, set.shape);
}

} // namespace

ClockFigures measureClock(const Options &o, const Recorder &rec, const ClipSet &set)
{
    ClockFigures fig;
    ClockProcess clock;
    ProcessWatch watch;
    if (!clock.start(set.dir, clockEnvironment()) || !clock.waitFor("window", 20000)) {
        fig.failure = u"the clock did not start: "_s + QString::fromLocal8Bit(clock.log());
        return fig;
    }
    watch.start(clock.pid());
    sleepMs(3000);
    const Ns idleFrom = monotonicNs();
    sleepMs(o.idleSeconds * 1000);
    const ProcessWatch::Sample idle = watch.between(idleFrom, monotonicNs());
    fig.idleWakeups = idle.voluntary;
    fig.idleInvoluntary = idle.involuntary;
    fig.idleCpuPerSecond = idle.cpuSeconds / o.idleSeconds;

    // The announcements follow each other like the ringing alarm's (a second apart), so all but the first
    // find the output open; each is read off the recording from its press to the next one.
    std::vector<std::pair<Ns, Ns>> times;
    std::vector<bool> open;
    for (int i = 0; i < o.presses; ++i) {
        if (i > 0)
            sleepMs(PauseMs);
        open.push_back(SoundServer::outputOpen());
        const auto t = clock.press();
        if (!t) {
            fig.failure = u"the clock did not finish an announcement: "_s + QString::fromLocal8Bit(clock.log());
            return fig;
        }
        times.push_back(*t);
    }
    const auto [lastPress, lastDone] = times.back();
    sleepMs(LastWindowMs);
    Ns lastSound = lastDone;
    for (size_t i = 0; i < times.size(); ++i) {
        const Ns until = i + 1 < times.size() ? times[i + 1].first : lastDone + Ns(LastWindowMs) * 1000000;
        Heard h = hear(rec, times[i].first, until, set.shape);
        h.outputWasOpen = open[i];
        h.firstOfRun = i == 0;
        const ProcessWatch::Sample during = watch.between(times[i].first, times[i].second);
        fig.tally.announceCpu.push_back(during.cpuSeconds);
        fig.tally.announceSwitches.push_back((during.voluntary + during.involuntary) * double(during.time) / 1e9);
        fig.tally.add(h);
        if (i + 1 == times.size())
            lastSound = std::max(lastDone, h.lastSoundNs);
    }
    // From the end of the last clip as heard (it may end after the handler has returned).
    const double after = std::max(3.0, o.afterSeconds);
    sleepMs(std::max(0.0, double(lastSound + Ns(after * 1e9) - monotonicNs()) / 1e6) + 300);
    fig.afterFirstWakeups = watch.between(lastSound, lastSound + Ns(2e9)).voluntary;
    fig.afterRestWakeups = watch.between(lastSound + Ns(2e9), lastSound + Ns(after * 1e9)).voluntary;
    for (size_t i = 0; i + 1 < std::size(AfterSteps) && AfterSteps[i + 1] <= after; ++i)
        fig.afterTimeline.push_back(
            watch.between(lastSound + Ns(AfterSteps[i] * 1e9), lastSound + Ns(AfterSteps[i + 1] * 1e9)).voluntary);
    const double windowSeconds = double(lastSound - lastPress) / 1e9 + after;
    fig.cpuPerAnnouncement =
        watch.between(lastPress, lastSound + Ns(after * 1e9)).cpuSeconds - fig.idleCpuPerSecond * windowSeconds;
    watch.stop();
    // Announcements after a quiet spell, each finding the output closed again (SDL loaded by now).
    for (int i = 0; i < QuietPresses; ++i) {
        for (int k = 0; k < 50 && SoundServer::outputOpen(); ++k)
            sleepMs(100);
        sleepMs(QuietMs);
        const bool wasOpen = SoundServer::outputOpen();
        std::optional<Heard> h = hearOnePress(clock, rec, set);
        if (!h)
            break;
        h->outputWasOpen = wasOpen;
        fig.tally.add(*h);
    }
    clock.stop();

    // A clock the pointer never came to (pressed through the accessibility interface, say): its first press
    // also loads SDL. Offscreen Qt puts the pointer over the window; this clock moves it away first.
    for (int i = 0; i < QuietPresses; ++i) {
        QProcessEnvironment away = clockEnvironment();
        away.insert(u"NIRPBENCH_POINTER_AWAY"_s, u"1"_s);
        ClockProcess untouched;
        if (!untouched.start(set.dir, away) || !untouched.waitFor("window", 20000))
            break;
        sleepMs(QuietMs);
        fig.soundLoadedUntouched += mapsLibrary(untouched.pid(), "libSDL2") ? 1 : 0;
        std::optional<Heard> h = hearOnePress(untouched, rec, set);
        if (!h)
            break;
        h->noPointer = true;
        fig.tally.add(*h);
        untouched.stop();
    }
    return fig;
}

} // namespace nirpbench
