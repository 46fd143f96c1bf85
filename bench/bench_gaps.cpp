// Plays a three-clip announcement through PlayWav and SDL's disk driver, then reads back what would have
// been heard: the silence added at each join, whether any clips overlapped, and the CPU spent meanwhile.
// Goals: median added silence <= 5 ms, no overlap, CPU <= 2 % of the audio's duration.

#include "PlayWav.h"
#include "SdlClipDevice.h"
#include "WavWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <SDL_log.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <numbers>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// At 48000 Hz this makes 14400 samples a clip. The tone fit, the join search and the overlap test
// all build on this length.
constexpr int ClipMs = 300;
// Below half of full scale, so two clips mixed on top of each other can reach about 26200 without
// clipping and stand out from a single clip's peak of about 13107.
constexpr double Amplitude = 0.4;
constexpr int Runs = 5;
// Each tone fills 300 ms with whole cycles (132, 198 and 264), so a clip ends about where the next
// begins, at a zero crossing. The 220 Hz steps keep the tones apart in the order check.
constexpr double Tones[3] = {440, 660, 880};
// Silence is a run of at least this many samples no louder than SilentLevel; a tone touches zero only for a
// sample at a time.
constexpr int SilentRun = 4;
constexpr int SilentLevel = 16;

std::vector<qint16> tone(double hz, int rate)
{
    // The multiplication comes before the division, so a rate that is no multiple of 1000 loses
    // less than one sample.
    std::vector<qint16> s(size_t(rate) * ClipMs / 1000);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = qint16(std::lround(Amplitude * 32767 * std::sin(2 * std::numbers::pi * hz * double(i) / rate)));
    return s;
}

struct Span
{
    size_t begin, end;
};

// Splits samples into half-open stretches of sound, parted by silent runs. The samples 0, 0, 500,
// 0, 500, 0, 0, 0, 0 give one span {0, 5}: the first two quiet runs are too short to count, the
// last ends the span.
std::vector<Span> soundSpans(const std::vector<qint16> &s)
{
    std::vector<Span> spans;
    const auto quiet = [&](size_t i) { return std::abs(int(s[i])) <= SilentLevel; };
    bool in = false;
    size_t start = 0;
    for (size_t i = 0; i < s.size();) {
        if (quiet(i)) {
            size_t j = i;
            while (j < s.size() && quiet(j))
                ++j;
            if (j - i >= SilentRun) {
                if (in)
                    spans.push_back({start, i});
                in = false;
            } else if (!in) {
                in = true;
                // A quiet run too short to be silence counts as sound, so a tone that starts on a
                // zero sample keeps its first sample.
                start = i;
            }
            i = j;
        } else {
            if (!in) {
                in = true;
                start = i;
            }
            ++i;
        }
    }
    // Sound that lasts up to the final sample has no silent run to close it.
    if (in)
        spans.push_back({start, s.size()});
    return spans;
}

// Silence a clip carries itself at its start and at its end, in samples.
std::pair<size_t, size_t> ownSilence(const std::vector<qint16> &s)
{
    const auto spans = soundSpans(s);
    // With no sound at all, the whole length counts as silence at both ends.
    if (spans.empty())
        return {s.size(), s.size()};
    return {spans.front().begin, s.size() - spans.back().end};
}

// CPU time, not wall time: the process clock adds up all threads, the thread clock only the
// calling one.
double cpuSeconds(clockid_t which)
{
    timespec ts{};
    clock_gettime(which, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Counts steps from negative to non-negative, one a cycle. Over 150 ms, 440 Hz gives about 66 of
// them, and one more or less shifts the result by some 6.7 Hz, well within the caller's 20 Hz
// tolerance.
double zeroCrossingHz(const std::vector<qint16> &s, size_t from, size_t to, int rate)
{
    int rising = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (s[i - 1] < 0 && s[i] >= 0)
            ++rising;
    return rising * double(rate) / double(to - from);
}

struct RunResult
{
    // Stays false on every early return, where joinMs may still be empty; check it before reading
    // the rest.
    bool ok = false;
    std::vector<double> joinMs;
    bool overlap = false;
    bool orderOk = true;
    double leadInMs = 0;
    double wallMs = 0;
    double cpuProcess = 0;
    double cpuThread = 0;
};

RunResult runOnce(const QString &dir, int run)
{
    RunResult result;
    const QString out = dir + u"/out%1.raw"_s.arg(run);
    // Set before the device exists, since SDL reads the name when it opens the disk output. Each
    // run gets a file of its own.
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(out));

    const int rate = SdlClipDevice::OutputRate;
    std::vector<std::vector<qint16>> clips;
    QStringList paths;
    for (int k = 0; k < 3; ++k) {
        clips.push_back(tone(Tones[k], rate));
        const QString path = dir + u"/clip%1.wav"_s.arg(k);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(wav::pcm16(clips.back().data(), qsizetype(clips.back().size()), 1, rate)) < 0)
            return result;
        paths.append(path);
    }

    // Declared outside the block because it is needed after the device is gone.
    SdlClipDevice::OutputFormat format;
    {
        SdlClipDevice device;
        QElapsedTimer wall;
        const double p0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double t0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        wall.start();
        for (const QString &p : paths)
            PlayWav(device, p);
        // Read before the device is destroyed, so playing out the last clip is not part of the
        // wall or CPU figures.
        result.wallMs = double(wall.nsecsElapsed()) / 1e6;
        result.cpuThread = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t0;
        result.cpuProcess = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - p0;
        format = device.outputFormat();
    } // the device lets the last clip play out and closes the file
    // Checked before the frame size and the rate serve as divisors below.
    if (format.channels <= 0) {
        std::fprintf(stderr, "no output opened (SDL disk driver unavailable?)\n");
        return result;
    }

    QFile f(out);
    if (!f.open(QIODevice::ReadOnly))
        return result;
    const QByteArray raw = f.readAll();
    const size_t frames = size_t(raw.size()) / size_t(format.frameBytes());
    std::vector<qint16> heard(frames);
    // Takes the first two bytes of each frame as one 16-bit sample; further channels are skipped.
    for (size_t i = 0; i < frames; ++i)
        std::memcpy(&heard[i], raw.constData() + i * size_t(format.frameBytes()), 2);

    const auto spans = soundSpans(heard);
    if (spans.empty())
        return result;
    const double msPerFrame = 1000.0 / format.rate;
    const size_t clipFrames = size_t(format.rate) * ClipMs / 1000;
    result.leadInMs = double(spans.front().begin) * msPerFrame;

    // Each silent stretch between two spans belongs to the join nearest to the sound heard before it.
    result.joinMs.assign(2, 0.0);
    size_t soundBefore = 0;
    size_t totalSound = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        totalSound += spans[i].end - spans[i].begin;
        if (i + 1 == spans.size())
            break;
        soundBefore += spans[i].end - spans[i].begin;
        // With 14400 frames a clip, a gap after 14390 frames of sound rounds to join 1 and one
        // after 28780 to join 2. A gap after 5000 rounds to 0, which no join has. Several gaps at
        // one join add up.
        const long join = std::lround(double(soundBefore) / double(clipFrames));
        const double gapMs = double(spans[i + 1].begin - spans[i].end) * msPerFrame;
        if (join >= 1 && join <= 2)
            result.joinMs[size_t(join - 1)] += gapMs;
        else
            result.orderOk = false; // silence inside a clip: something was cut
    }
    // Subtract silence the clips bring themselves at each join.
    for (size_t k = 0; k < 2; ++k) {
        const double own = double(ownSilence(clips[k]).second + ownSilence(clips[k + 1]).first) * msPerFrame;
        result.joinMs[k] = std::max(0.0, result.joinMs[k] - own);
    }
    // Overlapping clips would leave less sound than three clips' worth, and louder peaks.
    int peak = 0;
    for (qint16 v : heard)
        peak = std::max(peak, std::abs(int(v)));
    // Allows 1 ms of missing sound in 900 ms, and a peak 5 % above one clip's. A clip cut short by
    // more than 1 ms also trips the first test.
    result.overlap =
        double(totalSound) < 3.0 * double(clipFrames) - format.rate / 1000.0 || peak > Amplitude * 32767 * 1.05;

    // Each clip's tone in its own middle, in call order.
    size_t cursor = spans.front().begin;
    for (int k = 0; k < 3; ++k) {
        // The window is the middle half of the clip, 75 to 225 ms in, so small errors in the
        // cursor do not let a neighbouring tone in.
        const size_t mid = cursor + clipFrames / 4;
        const double hz = zeroCrossingHz(heard, mid, std::min(frames, mid + clipFrames / 2), format.rate);
        if (std::abs(hz - Tones[k]) > 20)
            result.orderOk = false;
        // The next clip starts after this one and its added silence; the last has no join to look
        // up.
        cursor += clipFrames + size_t(k < 2 ? result.joinMs[size_t(k)] / msPerFrame : 0);
    }
    result.ok = true;
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("SDL_AUDIODRIVER", "disk");
    // A priority above the highest real one mutes SDL's audio log messages.
    SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);

    std::printf("bench_gaps: %d announcements of 3 clips (%.0f/%.0f/%.0f Hz, %d ms, 16-bit mono %d Hz), "
                "SDL disk driver, %d-frame buffer\n",
                Runs, Tones[0], Tones[1], Tones[2], ClipMs, SdlClipDevice::OutputRate,
                SdlClipDevice::OutputBufferFrames);
    std::vector<double> joins;
    bool overlap = false;
    bool order = true;
    double worstCpuProcess = 0;
    double worstCpuThread = 0;
    const double audioSeconds = 3 * ClipMs / 1000.0;
    for (int run = 0; run < Runs; ++run) {
        const RunResult r = runOnce(dir.path(), run);
        // One failed run ends the benchmark with status 2, apart from status 1 for a missed goal.
        if (!r.ok) {
            std::printf("run %d: could not be measured\n", run + 1);
            return 2;
        }
        std::printf("run %d: join 1 %.2f ms, join 2 %.2f ms, lead-in %.1f ms, wall %.1f ms for %.0f ms of audio, "
                    "CPU process %.2f %% / waiting thread %.2f %%%s%s\n",
                    run + 1, r.joinMs[0], r.joinMs[1], r.leadInMs, r.wallMs, audioSeconds * 1000,
                    100 * r.cpuProcess / audioSeconds, 100 * r.cpuThread / audioSeconds, r.overlap ? ", OVERLAP" : "",
                    r.orderOk ? "" : ", ORDER/CUT PROBLEM");
        joins.insert(joins.end(), r.joinMs.begin(), r.joinMs.end());
        overlap = overlap || r.overlap;
        order = order && r.orderOk;
        worstCpuProcess = std::max(worstCpuProcess, 100 * r.cpuProcess / audioSeconds);
        worstCpuThread = std::max(worstCpuThread, 100 * r.cpuThread / audioSeconds);
    }
    std::vector<double> sorted = joins;
    std::sort(sorted.begin(), sorted.end());
    // Averages the two middle values, here the fifth and sixth of ten joins; for an odd count both
    // indexes meet on the same one.
    const double median = (sorted[(sorted.size() - 1) / 2] + sorted[sorted.size() / 2]) / 2;
    const bool gapsOk = median <= 5.0;
    // Only the whole process is held to the goal; the waiting thread's share is already in it and
    // is just printed.
    const bool cpuOk = worstCpuProcess <= 2.0;
    std::printf("added silence per join: median %.2f ms, max %.2f ms (goal: median <= 5 ms) %s\n", median,
                sorted.back(), gapsOk ? "OK" : "MISSED");
    std::printf("overlap: %s (goal: none) %s\n", overlap ? "yes" : "none", overlap ? "MISSED" : "OK");
    std::printf("clip order and length: %s\n", order ? "as called" : "WRONG");
    std::printf("CPU while waiting, worst run: process %.2f %%, waiting thread %.2f %% of the audio's duration "
                "(goal: <= 2 %%) %s\n",
                worstCpuProcess, worstCpuThread, cpuOk ? "OK" : "MISSED");
    return gapsOk && !overlap && order && cpuOk ? 0 : 1;
}
