#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <SDL_audio.h>

#include <memory>

// The one WAV decoder of the clock and of nirp-voices: what `nirp-voices check` accepts is exactly what the
// player plays.
//
// SDL's loader (SDL_LoadWAV_RW) does the decoding, with its strict hints forced on (the chunk walk stops at
// the RIFF size, a cut-short data chunk is an error, a fact chunk never lengthens a clip). Ahead of SDL the
// decoder reads the file once, exactly as many bytes as it holds, refuses files over MaxClipFileBytes, and
// walks the chunk headers so that no chunk may claim more bytes than the file holds (SDL would allocate
// whatever a header claims). Errors come back as values, never thrown, never logged here:
//
//     const DecodeResult r = decodeClipFile(u"English/07h.wav"_s);
//     if (!r.ok())
//         qDebug() << clipErrorName(r.error) << r.message;     // "cut short" "data chunk holds 100 of 400 bytes"
//     const PcmResult pcm = convertClip(r.clip, 48000, 2);    // signed 16-bit, native endian, interleaved
//
// A well-formed clip whose data chunk is empty decodes to an empty clip (ok(), frames() == 0): it plays
// nothing. Every function may run on any thread.

enum class ClipError
{
    None,
    Missing,           // no such file (or the path is empty)
    NotRegularFile,    // a directory, FIFO, device, socket
    Unreadable,        // exists, but opening or reading it failed (permissions, I/O error)
    Empty,             // 0 bytes
    TooLarge,          // over MaxClipFileBytes, or its conversion over MaxPcmBytes
    BadChunkSize,      // a chunk claims more than the file holds (or more than any clip may hold)
    Truncated,         // the file was cut short: its last chunk (usually the data) ends early
    UnsupportedFormat, // an encoding, channel count, sample size or rate the player cannot play
    SdlRefused,        // SDL's loader or converter said no; its words are in the message
};

// A short English name of the error ("missing", "cut short", ...), for logs and nirp-voices' report.
QString clipErrorName(ClipError error);

// Owns SDL's sample buffer (SDL_FreeWAV on destruction).
struct SdlWavFree
{
    void operator()(Uint8 *p) const;
};
using SdlWavBuffer = std::unique_ptr<Uint8[], SdlWavFree>;

// A clip as stored in the file: SDL's sample format (AUDIO_S16LSB, AUDIO_F32LSB, ...; compressed encodings
// come out of SDL as AUDIO_S16SYS), channel count and rate, and the decoded sample bytes.
struct DecodedClip
{
    SDL_AudioFormat format = 0;
    int channels = 0;
    int rate = 0;
    SdlWavBuffer samples; // null when the clip is empty
    Uint32 bytes = 0;

    int frameBytes() const { return channels * int(SDL_AUDIO_BITSIZE(format)) / 8; }
    qint64 frames() const { return frameBytes() > 0 ? qint64(bytes) / frameBytes() : 0; }
    bool empty() const { return bytes == 0; }
};

struct DecodeResult
{
    ClipError error = ClipError::None;
    QString message; // what went wrong, in detail; SDL's own message where SDL refused
    DecodedClip clip;

    bool ok() const { return error == ClipError::None; }
};

// Signed 16-bit native-endian interleaved samples at `rate` and `channels`.
struct PcmResult
{
    ClipError error = ClipError::None;
    QString message;
    QByteArray pcm; // whole frames only; empty for an empty clip
    int rate = 0;
    int channels = 0;

    bool ok() const { return error == ClipError::None; }
    qint64 frames() const { return channels > 0 ? pcm.size() / (2 * channels) : 0; }
};

inline constexpr qint64 MaxClipFileBytes = 32 * 1024 * 1024;
// Limit on the memory for converting one clip (SDL's conversion buffer may need many times the clip).
inline constexpr qint64 MaxPcmBytes = 256 * 1024 * 1024;
// The rates the player converts from.
inline constexpr int MinClipRate = 1000;
inline constexpr int MaxClipRate = 384000;
inline constexpr int MaxClipChannels = 8;

// Decodes the file at a host path (no backslash mapping here; see ClipPath.h). Never blocks on a FIFO.
DecodeResult decodeClipFile(const QString &hostPath);
// Decodes WAV bytes held in memory, under the same rules (Missing and NotRegularFile aside).
DecodeResult decodeClipBytes(QByteArrayView bytes);

// A clip file's bytes, read whole, as decodeClipFile() reads them before decoding.
struct ClipFileBytes
{
    ClipError error = ClipError::None;
    QString message;
    QByteArray bytes;

    bool ok() const { return error == ClipError::None; }
};
ClipFileBytes readClipFile(const QString &hostPath);

// Decodes the first `ms` milliseconds of a clip alone, so that the start of a large clip can be converted and
// played before the whole is decoded (which takes milliseconds for a few seconds of 96 kHz sound). The bytes
// are checked whole, as decodeClipBytes() checks them. Only PCM and floating-point clips are cut, since their
// frames decode one by one, so that the start decodes to exactly the whole clip's first frames; any other
// encoding, and a clip no longer than that, gives UnsupportedFormat: decode those whole.
DecodeResult decodeClipHead(QByteArrayView bytes, int ms);
// Sets SDL's strict WAV hints and has SDL pick its sample converters (the first decode or conversion does it
// anyway). Neither has a lock in SDL: a program that sets other hints, or converts on several threads at once,
// calls this first, on the thread that sets them.
void prepareClipDecoding();
// Converts a decoded clip; an empty clip gives an empty, successful result.
PcmResult convertClip(const DecodedClip &clip, int rate, int channels);
// Converts frames [from, to) of a clip as convertClip() converts them within the whole, so that the parts of
// a clip converted one after the other and joined are its whole conversion: the start of a long clip can
// play while the rest is converted. `from` and `to` are rounded down to a multiple of clipPartStep() (the
// frames one whole number of output frames spans); a `to` at or past the end takes the rest of the clip.
PcmResult convertClipPart(const DecodedClip &clip, int rate, int channels, qint64 from, qint64 to);
qint64 clipPartStep(const DecodedClip &clip, int rate);
// The frames convertClipPart() reads, from the part's start on, for a part that ends at `to` and is not the
// clip's last: a clip's head (decodeClipHead()) converts a part as the whole clip does if it holds more.
qint64 clipPartReach(const DecodedClip &clip, int rate, qint64 to);
// Frames of context either side of a part, at least (SDL's resampling filter reaches about ten).
inline constexpr qint64 PartMarginFrames = 256;
