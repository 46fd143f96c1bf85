#include "ClockProcess.h"
#include "FloorRun.h"
#include "Hearing.h"
#include "Modes.h"
#include "Programs.h"
#include "Recorder.h"

#include <QDateTime>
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
// A ringing left alone makes this many announcements, one a second.
constexpr int RingingSteps = 21;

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

// The working folder's settings with the value of the entry `key` ("*AlmTim") replaced.
bool setEntry(const QString &dir, const QByteArray &key, const QByteArray &value)
{
    QFile ini(dir + u"/nirp01.ini"_s);
    if (!ini.open(QIODevice::ReadOnly))
        return false;
    QList<QByteArray> lines = ini.readAll().split('\n');
    ini.close();
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == key + '\r')
            lines[i + 1] = value + '\r';
    }
    return ini.open(QIODevice::WriteOnly | QIODevice::Truncate) && ini.write(lines.join('\n')) >= 0;
}

// The recorder's stamps, checked by a click written at a known time: the median and max of its delay.
QByteArray clickCheck(const Recorder &rec)
{
    FloorFigures click = measureFloor(rec, 3);
    std::erase_if(click.freshMs, [](double ms) { return std::isnan(ms); });
    return dist(click.freshMs);
}

// The first minute boundary at least `ahead` away, on the wall clock.
Ns minuteAhead(Ns ahead)
{
    Ns minute = (realtimeNs() / (60 * Second) + 1) * 60 * Second;
    if (minute - realtimeNs() < ahead)
        minute += 60 * Second;
    return minute;
}

// The first sound of each announcement heard from `from` to `until` (monotonic): sound after a silence longer
// than the joins inside an announcement.
std::vector<Ns> announcementStarts(const Recorder &rec, Ns from, Ns until)
{
    constexpr qint64 GapFrames = RecordRate * 150 / 1000;
    const qint64 f0 = rec.frameAt(from);
    const std::vector<quint16> lv = rec.levels(f0, rec.frameAt(until));
    std::vector<Ns> starts;
    qint64 quiet = GapFrames;
    for (qint64 i = 0; i < qint64(lv.size()); ++i) {
        if (lv[size_t(i)] <= SilentLevel) {
            ++quiet;
            continue;
        }
        if (quiet >= GapFrames)
            starts.push_back(rec.timeOfFrame(f0 + i));
        quiet = 0;
    }
    return starts;
}

// How many a ringing made: 21 after its last start, which the ticks of seconds 00 to 09 of the alarm minute make.
void printHeard(const char *what, const std::vector<int> &heard)
{
    QByteArray each;
    for (int n : heard)
        each += ' ' + QByteArray::number(n);
    std::printf("  %s heard, each ringing:%s\n", what, each.constData());
}

bool startClock(ClockProcess &clock, const QString &dir)
{
    if (clock.start(dir, clockEnvironment()) && clock.waitFor("window", 20000))
        return true;
    std::fprintf(stderr, "the clock did not start: %s\n", clock.log().constData());
    return false;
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
    if (!setEntry(set.dir, "*TimeInterval", "1min"))
        return 1;
    std::printf("\nOn the stroke: \"1min\" and the real time; the offset of each announcement's first sample (its "
                "first sound less the %.1f ms of silence the clip begins with) from hh:mm:00.000 as it reaches the "
                "sink. The recording's stamps, checked by a click written at a known time: heard %s ms after its "
                "write (median / max).\n",
                set.shape.leadMs, clickCheck(rec).constData());
    std::printf("The peer, at each hh:mm:30.000: paplay of the same clip, started from a clock_nanosleep "
                "(CLOCK_REALTIME, TIMER_ABSTIME) at the boundary, as saytime from a loop.\n");
    std::fflush(stdout);

    ClockProcess clock;
    if (!startClock(clock, set.dir))
        return 1;
    std::vector<double> clockMs, peerMs;
    // The first minute boundary at least 5 s away, so that the clock sees it coming as it would any other.
    Ns minute = minuteAhead(5 * Second);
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

int runRinging(const Options &o, const Recorder &rec, const QString &root, const ClipSet &speech)
{
    // Clips short enough that an announcement of three ends well within the ringing's period, so that every
    // step starts on a whole second; with --set speech, clips of 420 ms, so that each announcement of three
    // outlasts the period and the next follows its end.
    static constexpr ClipFormat Short{"ringing", 22050, 1, 16, 15, 180, 25};
    const bool following = o.set == u"speech"_s;
    // A folder of its own on each server's run.
    static int runs = 0;
    const std::optional<ClipSet> made =
        following ? speech : makeClipSet(root + u"/ringing"_s + QString::number(++runs), Short);
    if (!made)
        return 1;
    const ClipSet &set = *made;
    const double clipMs = set.shape.leadMs + set.shape.soundMs + set.shape.trailMs;
    std::printf("\nThe alarm's ringing: the alarm set a minute ahead in the settings file, %d ringings of %d steps "
                "after its last start (%.0f ms clips, %s to an announcement); the offset of %s first sample (its "
                "first sound less the %.1f ms of silence the clip begins with) from %s, as it reaches the sink. The "
                "recording's stamps, checked by a click written at a known time: heard %s ms after its write "
                "(median / max).\n",
                o.strokes, RingingSteps, clipMs, following ? "three" : "two or three",
                following ? "the first announcement's" : "each announcement's", set.shape.leadMs,
                following ? "hh:mm:01.000" : "the whole second nearest to it", clickCheck(rec).constData());
    std::fflush(stdout);

    std::vector<double> firstMs, laterMs, allMs, joinsMs;
    std::vector<int> heard; // announcements (clips, with --set speech) a ringing
    for (int i = 0; i < o.strokes; ++i) {
        // Started well before its minute, which it then finds in the settings file; a minute of three clips
        // when they are to outlast the period.
        Ns minute = minuteAhead(8 * Second);
        QDateTime at = QDateTime::fromMSecsSinceEpoch(minute / 1000000);
        while (following && (at.time().minute() == 0 || at.time().minute() / 10 == 1)) {
            minute += 60 * Second;
            at = at.addSecs(60);
        }
        if (!setEntry(set.dir, "*AlrmoN", "oN") || !setEntry(set.dir, "*AlmTim", at.toString(u"HH:mm"_s).toLatin1()))
            return 1;
        ClockProcess clock;
        if (!startClock(clock, set.dir))
            return 1;
        // The ticks of seconds 00 to 09 each start the ringing again: up to 30 announcements.
        const Ns ringing = (RingingSteps + 9) * Ns(std::max(1000.0, 3 * clipMs + 20) * 1e6);
        sleepUntilRealtime(minute + Second + ringing + 3 * Second);
        clock.stop();
        if (following) {
            // The first step is on its second; each later one follows the end of the one before.
            const Ns first = minute + Second - realtimeOffset();
            const Heard h = hear(rec, first - LookBefore, first + ringing + 2 * Second, set.shape);
            firstMs.push_back(h.firstSoundMs - double(LookBefore) / 1e6 - set.shape.leadMs);
            joinsMs.insert(joinsMs.end(), h.joinsMs.begin(), h.joinsMs.end());
            heard.push_back(h.clips);
            continue;
        }
        // Each announcement from the whole second nearest to it.
        const Ns offset = realtimeOffset();
        const std::vector<Ns> starts =
            announcementStarts(rec, minute + Second / 2 - offset, minute + Second + ringing + 2 * Second - offset);
        for (size_t k = 0; k < starts.size(); ++k) {
            const Ns wall = starts[k] + offset;
            const double ms = double(wall - (wall + Second / 2) / Second * Second) / 1e6 - set.shape.leadMs;
            (k == 0 ? firstMs : laterMs).push_back(ms);
            allMs.push_back(ms);
            if (qEnvironmentVariableIsSet("NIRPBENCH_VERBOSE"))
                std::printf("  ringing %d, announcement %zu: %s ms from its second\n", i + 1, k + 1,
                            num(ms).constData());
        }
        heard.push_back(int(starts.size()));
    }
    if (following) {
        std::printf("The first announcement at the sink from hh:mm:01.000, and the silence added at each join, "
                    "within an announcement and from one to the next:\n");
        printOffsets("the first of each ringing", firstMs);
        std::printf("  %-58s %s ms (median / max)\n", "silence added at each join", dist(joinsMs).constData());
        printHeard("clips", heard);
        return 0;
    }
    std::printf("First sample at the sink from the whole second nearest to it, min / median / max:\n");
    printOffsets("the ringing's announcements", allMs);
    printOffsets("  the first of each ringing (the output opened for it)", firstMs);
    printOffsets("  the others (the output open and playing)", laterMs);
    printHeard("announcements", heard);
    return 0;
}

} // namespace nirpbench
