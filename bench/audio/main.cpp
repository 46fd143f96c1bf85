// The clock's sound as a user meets it, measured on a real PulseAudio server that this program starts for
// itself (a null sink, its monitor recorded at low latency), side by side with paplay of the same clips:
//
//   - wakeups a second of the clock process, idle and after an announcement (voluntary context switches of
//     all its threads, from /proc/PID/task/*/status, sampled every 100 ms), and its CPU per announcement;
//   - press to first sound, on the run's first press (which also loads SDL), from a closed output (after a
//     quiet spell) and from an open one: the press is the moment the clock performs the click on "Time"
//     (bench_audio_clock stamps it), the sound is the first non-silent sample of the recording; both on
//     CLOCK_MONOTONIC. Each also less the silence the clip begins with (its lead-in), which is when the
//     clip's first sample came out: the clock's own delay;
//   - the floor of the audio path: a libpulse stream of this program's, from its write to the sound;
//   - silence added at each join (the gap between two clips' sounds, less the silence the clips hold
//     themselves) and dropouts (silences inside a clip's sound), for speech-like clips and for large ones
//     (3 s, 96 kHz, 24-bit stereo), made here;
//   - each of these without load and under full CPU load (stress-ng --cpu <all cores>);
//   - start-up time to the first painted window and resident memory, beside a bare Qt 6 clock.
//
//   bench_audio [--presses N] [--idle S] [--after S] [--no-load | --only-load] [--set speech|large]
//               [--stall MS [--stall-every MS]] [--startup-runs N]
//                               --stall: under load, every core is also taken for MS once a second (or
//                                              every --stall-every MS, at least twice the stall) by a
//                                              real-time busy loop, as a busy virtual machine's host does
//   bench_audio --stress N [--clocks K] [--release MS] [--no-gdb]
//                                              N announcements under load by K clocks at once (4), each
//                                              with a short idle release (150 ms) and under gdb (or, with
//                                              --no-gdb, printing its own stack on a crash); counts crashes
//                                              and keeps their backtraces in the current folder
//   bench_audio --freeze N [--open]
//                               N times, the sound server stops answering for 35 s right after telling its
//                                              clients that a sink changed, while the clock is quiet (with
//                                              --open: while its output is open, as when it speaks); says
//                                              whether the clock lived through it
//
//   bench_audio --faults [--hold S]
//                               each fault of the server in a clock of its own: the server stops answering
//                                              (SIGSTOP, for S seconds, 12 by default) or ends and is started
//                                              again, before a press or during an announcement; prints how long
//                                              the press held the window and whether the next presses spoke;
//                                              then how long the clock takes to end on SIGTERM while the server
//                                              hangs
//   bench_audio --big-clips [--presses N]
//                               resident memory of the clock idle, while it speaks and at its peak, and press to
//                                              first sound, with 30 s clips of 96 kHz 24-bit stereo beside the
//                                              speech clips; paplay's first sound of the same clip
//   bench_audio --stroke N
//                               N announcements with "1min" at the real time: the offset of each one's first
//                                              sample at the sink from its minute's boundary, beside paplay
//                                              started from a clock_nanosleep at a boundary
//   bench_audio --stroke N --alarm
//                               N ringings of the alarm, each set a minute ahead in the settings file: the
//                                              offset of each ringing announcement's first sample at the sink
//                                              from its whole second; with --set speech, announcements
//                                              longer than its period: the silence added at each join
//
//   each with [--server pulseaudio|pipewire|both] [--driver pulseaudio|pipewire|default]: the sound server the bench
//                                              starts (PipeWire: pipewire, wireplumber and pipewire-pulse, with
//                                              a private dbus-daemon) and the clock's SDL_AUDIODRIVER
//
// Needs the Debian packages pulseaudio, pulseaudio-utils (paplay, pactl) and stress-ng; gdb for --stress;
// pipewire, pipewire-bin, wireplumber, pipewire-pulse and dbus-daemon for --server pipewire.

#include "Clips.h"
#include "ClockRun.h"
#include "FloorRun.h"
#include "Modes.h"
#include "Options.h"
#include "PaplayRun.h"
#include "Printing.h"
#include "Programs.h"
#include "Recorder.h"
#include "SoundServer.h"
#include "Stalls.h"
#include "Startup.h"
#include "Stress.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace Qt::StringLiterals;
using namespace nirpbench;

namespace {

// The figures (or one of the other modes) on one sound server.
int runOnServer(const Options &o, const std::vector<ClipSet> &sets, SoundServer &pulse, const QString &tmp,
                bool startup)
{
    QString error;
    if (!pulse.start(error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s server with a null sink \"nirpbench\" at %s; the clock's SDL_AUDIODRIVER=%s\n", pulse.name(),
                qgetenv("PULSE_SERVER").constData(), qPrintable(o.driver));
    std::printf("The press: bench_audio_clock (the clock's own window and services, as build/src/nirp) clicks "
                "\"Time\" and stamps the moment; the sound: the first sample above %d/32767 on the sink's monitor.\n",
                SilentLevel);
    std::fflush(stdout);

    if (o.faults)
        return runFaults(o, sets.front(), pulse);
    if (o.freezes > 0)
        return runFreeze(o, sets.front(), pulse);
    if (o.stress > 0) {
        // One working folder for each clock: the clock keeps others out of its folder.
        std::vector<ClipSet> folders;
        for (int i = 0; i < o.clocks; ++i) {
            std::optional<ClipSet> s = makeClipSet(tmp + u"/stress"_s + QString::number(i), ClipFormats[0]);
            if (!s) {
                std::fprintf(stderr, "could not write the clips into %s\n", qPrintable(tmp));
                return 1;
            }
            folders.push_back(*s);
        }
        return runStress(o, folders, QDir::currentPath());
    }

    Recorder rec;
    if (!rec.start(error)) {
        std::fprintf(stderr, "cannot record the sink's monitor: %s\n", qPrintable(error));
        return 1;
    }
    sleepMs(500);
    if (o.bigClips) {
        const int status = runBigClips(o, rec, sets.front(), tmp);
        rec.stop();
        return status;
    }
    if (o.strokes > 0 && o.alarm)
        return runRinging(o, rec, tmp, sets.front());
    if (o.strokes > 0)
        return runStroke(o, sets.front(), rec);

    for (int loaded = o.unloaded ? 0 : 1; loaded <= (o.load ? 1 : 0); ++loaded) {
        Stress stress;
        if (loaded) {
            const double perSet = 3 + o.idleSeconds + o.afterSeconds + o.presses * 12.0;
            if (!stress.start(int(2 * perSet * double(sets.size())) + 120)) {
                std::fprintf(stderr, "stress-ng did not start\n");
                return 1;
            }
        }
        Stalls stalls;
        if (loaded && o.stallMs > 0 && !stalls.start(o.stallMs, o.stallEveryMs)) {
            std::fprintf(stderr, "--stall needs real-time scheduling (root, or an RLIMIT_RTPRIO)\n");
            return 2;
        }
        const QByteArray condition =
            !loaded         ? "unloaded"
            : o.stallMs > 0 ? "under full CPU load (stress-ng --cpu all cores), every core taken for " +
                                  QByteArray::number(o.stallMs) + " ms " +
                                  (o.stallEveryMs == 1000 ? QByteArray("once a second")
                                                          : "every " + QByteArray::number(o.stallEveryMs) + " ms")
                            : "under full CPU load (stress-ng --cpu all cores)";
        double load[3] = {0, 0, 0};
        getloadavg(load, 3);
        std::printf("\n%s: load average %.2f at the start (%u cores)\n", condition.constData(), load[0],
                    std::thread::hardware_concurrency());
        for (const ClipSet &set : sets) {
            if (!o.set.isEmpty() && o.set != QLatin1StringView(set.format.name))
                continue;
            const ClockFigures c = measureClock(o, rec, set);
            const PaplayFigures p = measurePaplay(o, rec, set);
            printFigures(condition.constData(), set, o.afterSeconds, c, p);
        }
        stalls.stop();
        stress.stop();
    }
    {
        const FloorFigures f = measureFloor(rec, 5);
        std::printf("\nThe audio path's floor, libpulse write to first sound ms (median/max): new stream %s, stream "
                    "run empty %s\n",
                    dist(f.freshMs).constData(), dist(f.drainedMs).constData());
    }
    const auto [lo, hi] = rec.stampSpreadMs();
    std::printf("\nRecording time stamps stray %.2f .. %.2f ms (1st..99th percentile) from their neighbours.\n", lo,
                hi);
    rec.stop();
    if (startup)
        measureStartup(o, sets.front());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Options> parsed = parseOptions(QCoreApplication::arguments());
    if (!parsed)
        return 2;
    const Options &o = *parsed;
    setClockDriver(o.driver);

    QStringList missing;
    QList<const char *> tools{"pulseaudio", "pactl", "paplay", "stress-ng"};
    if (o.servers.contains(u"pipewire"_s))
        tools << "pipewire"
              << "wireplumber"
              << "pipewire-pulse"
              << "dbus-daemon";
    for (const char *tool : tools) {
        if (QStandardPaths::findExecutable(QLatin1StringView(tool)).isEmpty())
            missing << QLatin1StringView(tool);
    }
    if (!missing.isEmpty()) {
        std::fprintf(stderr,
                     "bench_audio needs %s: apt-get install pulseaudio pulseaudio-utils stress-ng (gdb for "
                     "--stress; pipewire pipewire-bin wireplumber pipewire-pulse dbus-daemon for --server pipewire)\n",
                     qPrintable(missing.join(u", "_s)));
        return 2;
    }

    QTemporaryDir tmp(QDir::tempPath() + u"/nirpbench-XXXXXX"_s);
    if (!tmp.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    std::vector<ClipSet> sets;
    for (const ClipFormat &f : ClipFormats) {
        std::optional<ClipSet> s = makeClipSet(tmp.path(), f);
        if (!s) {
            std::fprintf(stderr, "could not write the clips into %s\n", qPrintable(tmp.path()));
            return 1;
        }
        sets.push_back(*s);
    }

    int status = 0;
    for (const QString &name : o.servers) {
        SoundServer server(name == u"pipewire"_s ? SoundServer::Kind::PipeWire : SoundServer::Kind::PulseAudio,
                           tmp.path() + u"/server-"_s + name);
        status = std::max(status, runOnServer(o, sets, server, tmp.path(), &name == &o.servers.front()));
    }
    return status;
}
