#include "ClockProcess.h"
#include "Hearing.h"
#include "Modes.h"
#include "Programs.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

using namespace Qt::StringLiterals;

namespace nirpbench {

namespace {

// 30 s of voice-like sound in the largest format a voice folder is likely to hold.
constexpr ClipFormat BigClip{"big", 96000, 2, 24, 12, 29960, 28};

struct MemoryFigures
{
    // Idle before the first press; the median of the samples while it speaks; the most of them, or VmHWM when
    // more (the kernel updates it only now and then).
    double idleMiB = std::nan(""), speakingMiB = std::nan(""), peakMiB = std::nan("");
    std::vector<double> firstMs;
    QString failure;
};

// A clock speaking from the folder: its resident memory before, sampled every 10 ms while it speaks, and each
// press's first sound.
MemoryFigures measureClockMemory(const Options &o, const Recorder &rec, const ClipSet &set)
{
    MemoryFigures fig;
    ClockProcess clock;
    if (!clock.start(set.dir, clockEnvironment()) || !clock.waitFor("window", 20000)) {
        fig.failure = u"the clock did not start: "_s + QString::fromLocal8Bit(clock.log());
        return fig;
    }
    const qint64 pid = clock.pid();
    sleepMs(3000);
    fig.idleMiB = statusMiB(pid, "VmRSS");
    std::atomic<bool> speaking = false, done = false;
    std::vector<double> samples;
    std::thread sampler([&] {
        while (!done) {
            if (speaking)
                samples.push_back(statusMiB(pid, "VmRSS"));
            sleepMs(10);
        }
    });
    for (int i = 0; i < o.presses; ++i) {
        sleepMs(PauseMs);
        speaking = true;
        const auto t = clock.press(300000);
        speaking = false;
        if (!t) {
            fig.failure = u"the clock did not finish an announcement: "_s + QString::fromLocal8Bit(clock.log());
            break;
        }
        fig.firstMs.push_back(hear(rec, t->first, t->second + Ns(LastWindowMs) * 1000000, set.shape).firstSoundMs);
    }
    done = true;
    sampler.join();
    fig.speakingMiB = median(samples);
    fig.peakMiB = std::max(maxOf(samples), statusMiB(pid, "VmHWM"));
    clock.stop();
    return fig;
}

// paplay of the clip, from its start to its first sound (it is ended after that).
std::vector<double> paplayFirstSounds(const Options &o, const Recorder &rec, const ClipSet &set)
{
    std::vector<double> first;
    for (int i = 0; i < o.presses; ++i) {
        sleepMs(PauseMs);
        const Ns press = monotonicNs();
        QProcess p;
        p.start(u"paplay"_s, {set.clip});
        sleepMs(1500);
        endProcess(p, 500);
        first.push_back(hear(rec, press, press + Ns(1500) * 1000000, set.shape).firstSoundMs);
    }
    return first;
}

} // namespace

int runBigClips(const Options &o, const Recorder &rec, const ClipSet &speech, const QString &tmp)
{
    const std::optional<ClipSet> big = makeClipSet(tmp, BigClip);
    if (!big) {
        std::fprintf(stderr, "could not write the clips into %s\n", qPrintable(tmp));
        return 1;
    }
    std::printf("\nResident memory (MiB) and press to first sound (ms, median / max), %d announcements a folder of "
                "three clips each; the big clips are %.0f s of 96 kHz 24-bit stereo (%.1f MB a file)\n",
                o.presses, (BigClip.leadMs + BigClip.soundMs + BigClip.trailMs) / 1000,
                double(QFile(big->clip).size()) / 1e6);
    std::printf("%-8s %8s %16s %12s %22s %22s\n", "folder", "idle", "while speaking", "peak", "first sound",
                "paplay first sound");
    std::printf("(while speaking: the median of samples every 10 ms during the announcements)\n");
    int status = 0;
    for (const ClipSet *set : {&speech, &*big}) {
        const MemoryFigures m = measureClockMemory(o, rec, *set);
        const std::vector<double> paplay = paplayFirstSounds(o, rec, *set);
        if (!m.failure.isEmpty()) {
            std::printf("%-8s %s\n", set->format.name, qPrintable(m.failure));
            status = 1;
            continue;
        }
        std::printf("%-8s %8s %16s %12s %22s %22s\n", set->format.name, num(m.idleMiB).constData(),
                    num(m.speakingMiB).constData(), num(m.peakMiB).constData(), dist(m.firstMs).constData(),
                    dist(paplay).constData());
        std::fflush(stdout);
    }
    return status;
}

} // namespace nirpbench
