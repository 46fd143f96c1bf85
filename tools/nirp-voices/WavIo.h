#pragma once

#include "Shape.h"

#include <QString>

namespace voices {

// Writes a 16-bit PCM mono WAV (the plain 44-byte header) atomically. False with *error on failure.
bool writeWav(const QString &path, const Samples &samples, int sampleRate, QString *error);

// What SDL makes of a clip file.
struct ClipInfo
{
    bool readable = false;
    QString error;      // SDL's reason when not readable
    bool pcm16 = false; // stored as signed 16-bit little-endian
    int channels = 0;
    int sampleRate = 0;
    qint64 frames = 0;
    int peak = 0;          // largest magnitude on the 16-bit scale
    int leadingQuiet = 0;  // frames before the first one reaching loudThreshold
    int trailingQuiet = 0; // frames after the last one reaching loudThreshold

    double durationMs() const { return sampleRate > 0 ? 1000.0 * double(frames) / sampleRate : 0.0; }
};

// Decodes with SDL_LoadWAV_RW and measures the samples after conversion to 16 bits.
ClipInfo inspectWav(const QString &path, int loudThreshold);

} // namespace voices
