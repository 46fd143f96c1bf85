/*
 * Builds a synthetic sound for a clip format and lays out a working folder around it. The sound
 * exists first as interleaved doubles, and those same frames are both measured for their audible
 * extent and encoded as a WAV file, so the shape kept in the set describes what gets played. One
 * WAV is written, then hard-linked under each required clip name.
 */
#include "Clips.h"

#include "ClipNames.h"
#include "WavWriter.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace nirpbench {

std::vector<double> voiceLike(const ClipFormat &f)
{
    // Each part is rounded to frames by itself: 15, 380 and 25 ms at 22050 Hz give 331, 8379 and
    // 551, 9261 in total.
    const int lead = int(std::lround(f.leadMs * f.rate / 1000)), sound = int(std::lround(f.soundMs * f.rate / 1000));
    const int total = lead + sound + int(std::lround(f.trailMs * f.rate / 1000));
    const int ramp = f.rate / 1000;
    std::vector<double> out(size_t(total) * size_t(f.channels), 0.0);
    double phase = 0.3; // near the waveform's peak, so the sound starts on a loud sample
    for (int i = 0; i < sound; ++i) {
        const double t = double(i) / f.rate;
        const double f0 = 125 + 45 * double(i) / sound;
        double v = 0;
        for (int k = 1; k <= 10; ++k)
            v += std::sin(k * phase) / k;
        // The ten-term sum stays below 1.85, so v stays within [-1, 1].
        v /= 1.85;
        double env = 0.62 + 0.38 * std::sin(2 * std::numbers::pi * 4.3 * t);
        // Counting from i + 1 keeps the first frame's gain above zero and reaches 1 at i = ramp -
        // 1; the fade-out mirrors it.
        if (i < ramp)
            env *= 0.5 - 0.5 * std::cos(std::numbers::pi * (i + 1) / ramp);
        if (sound - i <= ramp)
            env *= 0.5 - 0.5 * std::cos(std::numbers::pi * (sound - i) / ramp);
        // Accumulating the phase lets the pitch glide without jumps; wrapping at 2 pi is harmless
        // because k is whole.
        phase = std::fmod(phase + 2 * std::numbers::pi * f0 / f.rate, 2 * std::numbers::pi);
        for (int c = 0; c < f.channels; ++c)
            out[size_t(lead + i) * size_t(f.channels) + size_t(c)] = 0.3 * env * v * (c == 0 ? 1.0 : 0.8);
    }
    return out;
}

ClipShape shapeOf(const std::vector<double> &frames, const ClipFormat &f)
{
    const double threshold = double(SilentLevel) / 32768.0;
    const size_t n = frames.size() / size_t(f.channels);
    size_t first = n, last = 0;
    for (size_t i = 0; i < n; ++i) {
        for (int c = 0; c < f.channels; ++c) {
            // One channel above the threshold makes the whole frame count as sound.
            if (std::abs(frames[i * size_t(f.channels) + size_t(c)]) > threshold) {
                first = std::min(first, i);
                last = i;
            }
        }
    }
    ClipShape s;
    s.leadMs = 1000.0 * double(first) / f.rate;
    // last is inclusive, hence the + 1: first 2 and last 6 of 10 frames give 2, 5 and 3.
    s.soundMs = 1000.0 * double(last + 1 - first) / f.rate;
    s.trailMs = 1000.0 * double(n - last - 1) / f.rate;
    return s;
}

QByteArray wavFile(const std::vector<double> &frames, const ClipFormat &f)
{
    const int sampleBytes = f.bits / 8;
    QByteArray data;
    data.reserve(qsizetype(frames.size()) * sampleBytes);
    // 32767 for 16 bits, 8388607 for 24; -1 and 1 get equal magnitudes.
    const double full = double((1 << (f.bits - 1)) - 1);
    for (double v : frames)
        wav::putLittleEndian(data, quint32(qint32(std::lround(v * full))), sampleBytes);
    return wav::file(1, f.channels, f.rate, f.bits, data);
}

namespace {

QByteArray settingsFile()
{
    QByteArray b =
        "*ClockType\r\nDigital\r\n*TimeSchedule\r\n  Start  End\r\n*TimeAStart\r\n0\r\n*TimeAEnd\r\n23\r\n"
        "*TimeInterval\r\nNothing\r\n*ProgoFF\r\nProgramer\r\n*JapaoFF\r\nJapanese\r\n*EngloNEn\r\nEnglish\r\n"
        "*GermoFF\r\nGerman\r\n*KoreoFF\r\nKorean\r\n*ChinoFF\r\nChinese\r\n*FrenoFF\r\nFrench\r\n"
        "*SpanoFF\r\nSpanish\r\n*ItaloFF\r\nItalian\r\n";
    // Numbers are padded to two digits, *Us01oFF to *Us20oFF, each followed by an empty value
    // line.
    for (int i = 1; i <= 20; ++i)
        b += "*Us" + QByteArray::number(i).rightJustified(2, '0') + "oFF\r\n\r\n";
    b += "*Language\r\nEnglish\r\n*AlrmoN\r\noFF\r\n*AlmTim\r\n07:30\r\n";
    return b;
}

} // namespace

std::optional<ClipSet> makeClipSet(const QString &root, const ClipFormat &f)
{
    ClipSet set{f, {}, root + u'/' + QLatin1StringView(f.name), {}};
    const std::vector<double> frames = voiceLike(f);
    set.shape = shapeOf(frames, f);
    if (!QDir().mkpath(set.dir + u"/English"_s))
        return std::nullopt;
    set.clip = set.dir + u"/clip.wav"_s;
    QFile clip(set.clip), ini(set.dir + u"/nirp01.ini"_s);
    if (!clip.open(QIODevice::WriteOnly) || clip.write(wavFile(frames, f)) < 0 || !ini.open(QIODevice::WriteOnly) ||
        ini.write(settingsFile()) < 0)
        return std::nullopt;
    clip.close();
    for (const QString &name : requiredClips(u"En"_s)) {
        // link() fails on an existing name, so a folder already filled for this format under root
        // gives nullopt.
        if (::link(QFile::encodeName(set.clip).constData(),
                   QFile::encodeName(set.dir + u"/English/"_s + name).constData()) != 0)
            return std::nullopt;
    }
    return set;
}

} // namespace nirpbench
