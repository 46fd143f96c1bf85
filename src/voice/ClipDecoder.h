#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <SDL_audio.h>

#include <functional>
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
// Opens a clip file for reading, checked as readClipFile() checks it before it reads: its descriptor (the
// caller closes it) and size, or -1 and why not in `failed`.
int openClipFile(const QString &hostPath, qint64 *size, ClipFileBytes *failed);
// Reads exactly n bytes at a position of a file; false on an I/O error or a file that ends before.
bool readClipAt(int fd, qint64 at, char *out, qint64 n);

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
qint64 clipPartStep(int clipRate, int rate);
qint64 clipPartStep(const DecodedClip &clip, int rate);
// Frames of context either side of a part, at least (SDL's resampling filter reaches about ten).
inline constexpr qint64 PartMarginFrames = 256;

// Frames [first, first + clip.frames()) of a clip `total` frames long, decoded alone (ClipSource.h): a part
// of the clip converts from it as from the whole clip, if it holds the frames clipPartSpan() names.
struct ClipWindow
{
    const DecodedClip *clip = nullptr;
    qint64 first = 0;
    qint64 total = 0;
};
// The part [from, to) as convertClipPart() rounds it, and the frames [start, end) it reads.
struct ClipPartSpan
{
    qint64 from = 0;
    qint64 to = 0;
    qint64 start = 0;
    qint64 end = 0;
};
ClipPartSpan clipPartSpan(int clipRate, int rate, qint64 total, qint64 from, qint64 to);
// convertClipPart() of a part of the clip the window belongs to; the window must hold the part's span.
PcmResult convertClipPart(const ClipWindow &window, int rate, int channels, qint64 from, qint64 to);

// Reads n bytes at a position into out; false when it cannot (past the end, an I/O error).
using ClipReader = std::function<bool(qint64 at, char *out, qint64 n)>;
ClipReader bytesReader(QByteArrayView bytes);
// Where a clip's chunks lie, as the decoder's checks walked them: the "fmt " chunk before the first "data"
// chunk, and that one (-1 where there is none); `plain`: no second "fmt " chunk comes before the data.
struct ClipLayout
{
    qint64 fmt = -1;
    qint64 data = -1;
    bool plain = true;
    bool fact = false; // a "fact" chunk anywhere (SDL may shorten the clip to it)
    int chunks = 0;
};
// The decoder's checks of a file's chunks, `size` bytes read through `read`, before SDL sees it: only the
// chunk headers and the format's fields are read.
DecodeResult checkClipChunks(qint64 size, const ClipReader &read, ClipLayout *layout);
