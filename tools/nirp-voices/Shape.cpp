#include "Shape.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace voices {

namespace {

double fromDb(double db)
{
    return std::pow(10.0, db / 20.0);
}

// Level below which a sample counts as silence when trimming (about -44 dBFS, after levelling).
constexpr float TrimThreshold = 0.0063f;

// For each i, the smallest of in[i - radius .. i + radius].
std::vector<float> runningMin(const std::vector<float> &in, size_t radius)
{
    std::vector<float> out(in.size());
    std::deque<size_t> window; // indexes of increasing values
    size_t next = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        const size_t last = std::min(in.size() - 1, i + radius);
        for (; next <= last; ++next) {
            while (!window.empty() && in[window.back()] >= in[next])
                window.pop_back();
            window.push_back(next);
        }
        while (window.front() + radius < i)
            window.pop_front();
        out[i] = in[window.front()];
    }
    return out;
}

} // namespace

Signal trimSilence(const Signal &in, float threshold, int margin)
{
    auto loud = [threshold](float s) { return std::abs(s) >= threshold; };
    const auto first = std::find_if(in.begin(), in.end(), loud);
    if (first == in.end())
        return {};
    const auto last = std::find_if(in.rbegin(), in.rend(), loud).base(); // one past the last loud sample
    const auto begin = first - std::min<std::ptrdiff_t>(margin, first - in.begin());
    const auto end = last + std::min<std::ptrdiff_t>(margin, in.end() - last);
    return Signal(begin, end);
}

Signal cutSpan(const Signal &in, int rate, double fromS, double toS, int fadeMs)
{
    const auto at = [&](double s) { return std::clamp<double>(std::round(s * rate), 0.0, double(in.size())); };
    const size_t begin = size_t(at(fromS));
    const size_t end = std::max(begin, size_t(at(toS)));
    Signal out(in.begin() + std::ptrdiff_t(begin), in.begin() + std::ptrdiff_t(end));
    const size_t fade = std::min(out.size() / 2, size_t(std::max(0, rate * fadeMs / 1000)));
    for (size_t i = 0; i < fade; ++i) {
        const float g = float(0.5 - 0.5 * std::cos(3.14159265358979 * (double(i) + 0.5) / double(fade)));
        out[i] *= g;
        out[out.size() - 1 - i] *= g;
    }
    return out;
}

Signal resample(const Signal &in, int fromRate, int toRate)
{
    if (fromRate == toRate || in.empty())
        return in;
    Signal out(size_t(double(in.size()) * toRate / fromRate) + 16);
    size_t done = 0;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    const soxr_error_t error = soxr_oneshot(fromRate, toRate, 1, in.data(), in.size(), nullptr, out.data(), out.size(),
                                            &done, &io, &quality, nullptr);
    if (error)
        return {};
    out.resize(done);
    return out;
}

double speechLevelDb(const Signal &in, int rate)
{
    const size_t frame = size_t(std::max(1, rate / 100));
    std::vector<double> energy; // mean square of each whole frame
    for (size_t start = 0; start + frame <= in.size(); start += frame) {
        double sum = 0;
        for (size_t i = start; i < start + frame; ++i)
            sum += double(in[i]) * double(in[i]);
        energy.push_back(sum / double(frame));
    }
    if (energy.empty()) // shorter than one frame
        return -std::numeric_limits<double>::infinity();
    const double loudest = *std::max_element(energy.begin(), energy.end());
    if (loudest <= 0)
        return -std::numeric_limits<double>::infinity();
    double sum = 0;
    int count = 0;
    for (double e : energy) {
        if (e >= loudest / 100.0) { // 20 dB
            sum += e;
            ++count;
        }
    }
    return 10.0 * std::log10(sum / count);
}

namespace {

// in scaled by gain, with the peaks that would pass the ceiling turned down by a smooth gain.
Signal scaleUnder(const Signal &in, int rate, float gain, float ceiling)
{
    Signal out(in.size());
    std::vector<float> allowed(in.size()); // the gain each sample may have on its own
    for (size_t i = 0; i < in.size(); ++i) {
        out[i] = in[i] * gain;
        const float a = std::abs(out[i]);
        allowed[i] = a > ceiling ? ceiling / a : 1.0f;
    }
    // The smallest allowed gain within 2 ms either side, averaged over the same width: every sample's gain is an
    // average of values none of which is above its own allowed gain, so no sample passes the ceiling, and the gain
    // changes gradually around a peak.
    const size_t radius = size_t(std::max(1, rate / 500));
    const std::vector<float> held = runningMin(allowed, radius);
    double sum = 0;
    size_t lo = 0;
    size_t hi = 0; // the window is held[lo, hi)
    for (size_t i = 0; i < out.size(); ++i) {
        const size_t wantHi = std::min(out.size(), i + radius + 1);
        const size_t wantLo = i > radius ? i - radius : 0;
        for (; hi < wantHi; ++hi)
            sum += held[hi];
        for (; lo < wantLo; ++lo)
            sum -= held[lo];
        const float g = std::min(1.0f, float(sum / double(hi - lo)));
        out[i] *= std::min(g, allowed[i]); // the minimum only guards against rounding in the running sum
    }
    return out;
}

} // namespace

Signal level(const Signal &in, int rate, double targetDb, double ceilingDb)
{
    const double now = speechLevelDb(in, rate);
    if (!std::isfinite(now))
        return in;
    const float ceiling = float(fromDb(ceilingDb));
    double gainDb = targetDb - now;
    Signal out = scaleUnder(in, rate, float(fromDb(gainDb)), ceiling);
    // Turning peaks down lowers the level of peaky sounds; a little more gain makes up for it.
    for (int round = 0; round < 4; ++round) {
        const double short_ = targetDb - speechLevelDb(out, rate);
        if (std::abs(short_) < 0.1)
            break;
        gainDb += short_;
        out = scaleUnder(in, rate, float(fromDb(gainDb)), ceiling);
    }
    return out;
}

Samples toPcm16(const Signal &in)
{
    Samples out(in.size());
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = std::int16_t(std::lround(std::clamp(in[i] * 32767.0f, -32768.0f, 32767.0f)));
    return out;
}

Samples shapeSpokenClip(const Signal &raw, int rate)
{
    const Signal at48 = resample(raw, rate, ClipRate);
    Signal clip =
        trimSilence(level(at48, ClipRate, TargetLevelDb, PeakCeilingDb), TrimThreshold, ClipRate * TrimMarginMs / 1000);
    if (clip.empty())
        return {};
    clip.resize(clip.size() + size_t(ClipRate * PauseAfterMs / 1000), 0.0f);
    return toPcm16(clip);
}

Samples silentClip()
{
    return Samples(size_t(ClipRate * PauseMs / 1000), 0);
}

} // namespace voices
