#pragma once

#include "ClipDecoder.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <shared_mutex>

// The output's sample format: signed 16-bit native-endian samples at `rate` and `channels` (all zero: no output).
struct ClipOutputFormat
{
    int rate = 0;
    int channels = 0;
    int bytesPerSample = 0;
    int frameBytes() const { return channels * bytesPerSample; }
    friend bool operator==(const ClipOutputFormat &, const ClipOutputFormat &) = default;
};

// A clip ready to queue: converted to `format`, or the reason it cannot play.
struct PreparedClip
{
    ClipError error = ClipError::None;
    QString message;
    QByteArray pcm;
    ClipOutputFormat format;
    bool more = false; // pcm is the clip's start; the rest follows in parts
};

// The plan for an announcement's clips, one after the other: each is read, decoded and converted to the output's
// format. The announcement's first clip, when it is long, is cut into parts, so that its start can be queued
// while the rest is still being converted. It needs no audio output, only its format, asked for once and only
// when a clip has to be converted (decoding goes on meanwhile); it runs on any one thread at a time.
class ClipPreparer
{
public:
    // The first clip of an announcement that is longer than twice the first cut is converted in parts, cut at
    // these times: its first 100 ms (more than a device buffer, so that SDL's first take is all sound) are
    // queued at once, and each later part is twice as long as the one before it, so that it has all the time
    // the parts before it take to play to be converted. The conversion then only has to keep to twice the
    // speed of the sound.
    static constexpr std::array<int, 4> PartCutsMs{100, 300, 700, 1500};
    // A first clip in PCM or floating point is not even decoded whole first: its first PartCutsMs[1] are
    // decoded alone, and its start is converted from them.
    static constexpr int HeadMs = PartCutsMs[1];

    using FormatSource = std::function<ClipOutputFormat()>;
    // Each part as soon as it is ready: first the clip (or its start, with `more` set), then exactly
    // PartCutsMs.size() more, the rest of a clip that was cut (empty for one that was not).
    using Keep = std::function<void(PreparedClip)>;

    explicit ClipPreparer(FormatSource format);

    // Prepares the clip at `hostPath`, the announcement's first when `first`.
    void prepare(const QString &hostPath, bool first, const Keep &keep);

    // A whole decoded clip converted to `format` (with the lock below), or why it cannot play.
    static PreparedClip convert(const DecodedClip &clip, const ClipOutputFormat &format);
    static PreparedClip refused(ClipError error, const QString &message);

    // SDL 2.26 frees its resampler's table when its audio stops, which a conversion on another thread may be
    // using: conversions hold this shared, SDL's audio stop holds it alone.
    static std::shared_mutex &audioStopLock();

private:
    const ClipOutputFormat &output();
    PreparedClip convertPart(const DecodedClip &clip, qint64 from, qint64 to);
    // Keeps the rest of a first clip whose start has been kept: converted part by part from the whole.
    void keepRest(const DecodeResult &whole, const Keep &keep);

    FormatSource m_format;
    std::optional<ClipOutputFormat> m_output;
};
