#include "ClockProcess.h"
#include "FloorRun.h"
#include "Hearing.h"
#include "Modes.h"
#include "Programs.h"
#include "Recorder.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>

using namespace Qt::StringLiterals;

namespace nirpbench {

namespace {

constexpr Ns Second = 1000000000;
// Sound is looked for from this long before a boundary, so that an early start shows too.
constexpr Ns LookBefore = Second / 5;

Ns realtimeNs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return Ns(ts.tv_sec) * Second + ts.tv_nsec;
}

// The wall clock's offset from CLOCK_MONOTONIC, read between two readings of the latter.
Ns realtimeOffset()
{
    const Ns a = monotonicNs(), r = realtimeNs(), b = monotonicNs();
    return r - (a + b) / 2;
}

// The first sample's offset from `boundary` (monotonic), read off the recording: the first sound less the
// silence the clip begins with.
double strokeOffsetMs(const Recorder &rec, Ns boundary, const ClipSet &set)
{
    const Heard h = hear(rec, boundary - LookBefore, boundary + 3 * Second, set.shape);
    return h.firstSoundMs - double(LookBefore) / 1e6 - set.shape.leadMs;
}

void sleepUntilRealtime(Ns t)
{
    const timespec ts{time_t(t / Second), long(t % Second)};
    while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

void printOffsets(const char *who, std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    QByteArray each;
    for (double x : v)
        each += ' ' + num(x);
    if (v.empty())
        std::printf("  %-58s nothing heard\n", who);
    else
        std::printf("  %-58s %+.1f / %+.1f / %+.1f ms (n=%zu):%s\n", who, v.front(), median(v), v.back(), v.size(),
                    each.constData());
    std::fflush(stdout);
}

} // namespace

int runStroke(const Options &o, const ClipSet &set, const Recorder &rec)
{
    // The working folder with "1min": the clock announces at every minute's boundary.
    QFile ini(set.dir + u"/nirp01.ini"_s);
    if (!ini.open(QIODevice::ReadOnly))
        return 1;
    QByteArray text = ini.readAll();
    ini.close();
    text.replace("*TimeInterval\r\nNothing\r\n", "*TimeInterval\r\n1min\r\n");
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate) || ini.write(text) < 0)
        return 1;
    ini.close();

    FloorFigures click = measureFloor(rec, 3);
    std::erase_if(click.freshMs, [](double ms) { return std::isnan(ms); });
    std::printf("\nOn the stroke: \"1min\" and the real time; the offset of each announcement's first sample (its "
                "first sound less the %.1f ms of silence the clip begins with) from hh:mm:00.000 as it reaches the "
                "sink. The recording's stamps, checked by a click written at a known time: heard %s ms after its "
                "write (median / max).\n",
                set.shape.leadMs, dist(click.freshMs).constData());
    std::printf("The peer, at each hh:mm:30.000: paplay of the same clip, started from a clock_nanosleep "
                "(CLOCK_REALTIME, TIMER_ABSTIME) at the boundary, as saytime from a loop.\n");
    std::fflush(stdout);

    ClockProcess clock;
    if (!clock.start(set.dir, clockEnvironment()) || !clock.waitFor("window", 20000)) {
        std::fprintf(stderr, "the clock did not start: %s\n", clock.log().constData());
        return 1;
    }
    std::vector<double> clockMs, peerMs;
    // The first minute boundary at least 5 s away, so that the clock sees it coming as it would any other.
    Ns minute = (realtimeNs() / (60 * Second) + 1) * 60 * Second;
    if (minute - realtimeNs() < 5 * Second)
        minute += 60 * Second;
    for (int i = 0; i < o.strokes; ++i, minute += 60 * Second) {
        sleepUntilRealtime(minute + 4 * Second);
        const double ms = strokeOffsetMs(rec, minute - realtimeOffset(), set);
        if (!std::isnan(ms))
            clockMs.push_back(ms);
        if (qEnvironmentVariableIsSet("NIRPBENCH_VERBOSE"))
            std::printf("  clock %d: %s ms\n", i + 1, num(ms).constData());

        const Ns half = minute + 30 * Second;
        sleepUntilRealtime(half);
        QProcess paplay;
        paplay.start(u"paplay"_s, {set.clip});
        paplay.waitForFinished(10000);
        sleepMs(1000);
        const double peer = strokeOffsetMs(rec, half - realtimeOffset(), set);
        if (!std::isnan(peer))
            peerMs.push_back(peer);
    }
    clock.stop();
    std::printf("First sample at the sink from its boundary, min / median / max:\n");
    printOffsets("the clock, interval announcements", clockMs);
    printOffsets("paplay started at the boundary", peerMs);
    return 0;
}

} // namespace nirpbench
