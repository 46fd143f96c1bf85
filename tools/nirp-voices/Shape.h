#pragma once

#include <cstdint>
#include <vector>

namespace voices {

using Samples = std::vector<std::int16_t>;
using Signal = std::vector<float>; // mono, full scale at +-1.0

// The rate clips are written at: the clock's output rate, so that the player plays them as they are.
inline constexpr int ClipRate = 48000;
// Sound kept before the first loud sample of a clip and after its last one.
inline constexpr int TrimMarginMs = 5;
// Silence closing every spoken clip, so that words joined back to back do not run together.
inline constexpr int PauseAfterMs = 80;
// The length of a clip with no word.
inline constexpr int PauseMs = 50;
// The speech level every spoken clip is brought to, in dB of full scale (see speechLevelDb()).
inline constexpr double TargetLevelDb = -20.0;
// No sample of a written clip goes above this, in dB of full scale.
inline constexpr double PeakCeilingDb = -1.5;

// Cuts the silence (samples of a magnitude below threshold) at both ends down to margin samples. All-quiet input
// becomes empty.
Signal trimSilence(const Signal &in, float threshold, int margin);

// Fades at the ends of a word cut out of a phrase, so that the cut makes no click.
inline constexpr int CutFadeMs = 5;

// The samples of in from fromS to toS seconds (at rate), faded in and out over fadeMs with a raised cosine.
Signal cutSpan(const Signal &in, int rate, double fromS, double toS, int fadeMs);

// Converts between sample rates with libsoxr at very high quality. Empty on failure.
Signal resample(const Signal &in, int fromRate, int toRate);

// The loudness of speech: the RMS, in dB of full scale, of the 10 ms frames that lie within 20 dB of the loudest
// frame, so that pauses and breath do not count. -inf for silence.
double speechLevelDb(const Signal &in, int rate);

// Scales in so that speechLevelDb() is targetDb while only the peaks that would go above ceilingDb are turned
// down, with a smooth gain that looks ahead, so no sample passes the ceiling. The gain is raised to make up for
// the level the peaks lose; only a sound made almost entirely of peaks stays below targetDb.
Signal level(const Signal &in, int rate, double targetDb, double ceilingDb);

// 16-bit samples, rounded and kept within range.
Samples toPcm16(const Signal &in);

// The whole shaping of a spoken clip: resampled to ClipRate, levelled to TargetLevelDb under PeakCeilingDb,
// trimmed to TrimMarginMs of silence before and after the sound, closed with PauseAfterMs of silence.
// Empty when the input has no sound.
Samples shapeSpokenClip(const Signal &raw, int rate);
// A clip with no word: PauseMs of silence at ClipRate.
Samples silentClip();

} // namespace voices
