#pragma once

#include "Shape.h"

#include "ClipDecoder.h"

#include <QString>

namespace voices {

// Writes a 16-bit PCM mono WAV (the plain 44-byte header) atomically. False with *error on failure.
bool writeWav(const QString &path, const Samples &samples, int sampleRate, QString *error);

// What the clock's player makes of a clip file.
struct ClipInfo
{
    ClipError error = ClipError::None;
    QString message; // the decoder's detail when it refused the clip
    int channels = 0;
    int sampleRate = 0;
    qint64 frames = 0;
    int peak = 0;          // largest magnitude on the 16-bit scale
    int leadingQuiet = 0;  // frames before the first one reaching loudThreshold
    int trailingQuiet = 0; // frames after the last one reaching loudThreshold

    bool playable() const { return error == ClipError::None; }
    double durationMs() const { return sampleRate > 0 ? 1000.0 * double(frames) / sampleRate : 0.0; }
};

// Decodes with the player's decoder and converts as the player does for its output, then measures the samples.
ClipInfo inspectClip(const QString &path, int loudThreshold);

} // namespace voices
