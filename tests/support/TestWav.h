#pragma once

// WAV files built byte by byte, so that the code under test meets files it did not make.

#include "WavWriter.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// Little-endian fields, and the 44-byte header of a file with one fmt and one data chunk (WavWriter.h).
using wav::put16;
using wav::put32;
inline QByteArray wavHeader(quint16 formatTag, int channels, int rate, int bits, quint32 dataBytes)
{
    return wav::header(formatTag, channels, rate, bits, dataBytes);
}

// A mono 16-bit PCM file with the given samples.
QByteArray monoPcm16Wav(const QList<qint16> &samples, int rate);

// ---- Tones in every encoding SDL decodes, and the damaged clips the decoder must refuse ----

enum class Enc
{
    U8,
    S16,
    S24,
    S32,
    F32,
    MuLaw,
    ALaw
};

// G.711 mu-law and A-law of a sample in [-1, 1].
quint8 muLaw(double x);

quint8 aLaw(double x);

struct Tone
{
    double hz = 440;
    int ms = 150;
    int rate = 44100;
    int channels = 1;
    Enc enc = Enc::S16;
};

inline constexpr double Amplitude = 0.4;

// A sine tone of Amplitude at t.hz, in t's encoding, rate and channel count (every channel alike).
QByteArray toneWav(const Tone &t);

// A copy of `bytes` with a little-endian 32-bit or 16-bit value written at `at`.
inline QByteArray patched32(QByteArray bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
    return bytes;
}
inline QByteArray patched16(QByteArray bytes, int at, quint16 value)
{
    bytes[at] = char(value & 0xff);
    bytes[at + 1] = char(value >> 8);
    return bytes;
}

// A well-formed clip whose data chunk is empty.
inline QByteArray emptyDataWav()
{
    return wavHeader(1, 1, 48000, 16, 0);
}

// Clips of several shapes, valid and damaged, named for what they are: the decoder tests' cases and the seed
// corpus of the decoder's fuzz target. Byte offsets are those of the plain 44-byte header.
QList<std::pair<QString, QByteArray>> clipSeeds();
