#pragma once

// The clips bench_audio plays: voice-like sounds made here, in a working folder as the user has it.
#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace nirpbench {

inline constexpr int RecordRate = 48000;
// A sample louder than this (of 32767) is sound; about -54 dBFS.
inline constexpr int SilentLevel = 64;
// Silence shorter than this inside a sound does not split it (a waveform crosses zero for a few samples).
inline constexpr int MinSilenceFrames = RecordRate / 2000; // 0.5 ms

struct ClipFormat
{
    const char *name;
    int rate;
    int channels;
    int bits;
    double leadMs, soundMs, trailMs;
};

// clang-format off
inline constexpr ClipFormat ClipFormats[] = {
    {"speech", 22050, 1, 16, 15, 380, 25},
    {"large", 96000, 2, 24, 12, 2960, 28},
};
// clang-format on

// What a clip holds, measured on the clip itself with the recording's silence rule.
struct ClipShape
{
    double leadMs = 0, soundMs = 0, trailMs = 0;
};

// A working folder as the user has it: nirp01.ini with English current (its grammar speaks two or three clips
// at every minute), no interval, no alarm, and the folder English holding every clip that grammar can ask for
// (all the same clip, hard links of one file).
struct ClipSet
{
    ClipFormat format;
    ClipShape shape;
    QString dir;
    QString clip;
};

// A voice-like sound: a band-limited sawtooth whose pitch glides from 125 to 170 Hz, with a syllable-rate
// loudness swing and 1 ms ramps, that never falls silent for more than a few samples inside. Frames are
// interleaved, in [-1, 1].
std::vector<double> voiceLike(const ClipFormat &f);
// What a clip holds, measured with the recording's silence rule.
ClipShape shapeOf(const std::vector<double> &frames, const ClipFormat &f);
QByteArray wavFile(const std::vector<double> &frames, const ClipFormat &f);
// The working folder of clips in format f under root; nothing when it cannot be written.
std::optional<ClipSet> makeClipSet(const QString &root, const ClipFormat &f);

} // namespace nirpbench
