#pragma once

#include "ClipDecoder.h"
#include "ClipFeed.h"
#include "ClipSource.h"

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
    bool more = false; // pcm is the clip's start; the rest follows through the clip's feed
};

// The plan for an announcement's clips, one after the other: each is checked whole, then decoded and converted
// to the output's format in parts (ClipSource.h), its start kept to be queued and the rest put into its feed
// (ClipFeed.h) as it plays, so that a clip of any length holds about the same memory. The announcement's first
// clip, when it is long, starts with short parts, so that its start can be queued at once. It needs no audio
// output, only its format, asked for once and only when a clip has to be converted; it runs on any one thread
// at a time.
class ClipPreparer
{
public:
    // The first clip of an announcement that is longer than twice the first cut is converted in parts, cut at
    // these times: its first 100 ms (more than a device buffer, so that SDL's first take is all sound) are
    // queued at once, and each later part is twice as long as the one before it, so that it has all the time
    // the parts before it take to play to be converted. The conversion then only has to keep to twice the
    // speed of the sound.
    static constexpr std::array<int, 4> PartCutsMs{100, 300, 700, 1500};
    // Past those cuts, and for every other clip, the parts are this long, and hold at most MaxPartBytes of
    // decoded sound (SDL's conversion of one needs a few times that). The first part is the clip's start.
    static constexpr int PartMs = 500;
    static constexpr qint64 MaxPartBytes = 1024 * 1024;

    using FormatSource = std::function<ClipOutputFormat()>;
    // The clip, or its start with `more` set.
    using Keep = std::function<void(PreparedClip)>;

    explicit ClipPreparer(FormatSource format);

    // Prepares the clip at `hostPath`, the announcement's first when `first`: keeps the clip or its start, then
    // puts the rest into `rest`, part by part as it plays, and finishes `rest`. Returns once all of the clip is
    // in, or nothing more of it is wanted.
    void prepare(const QString &hostPath, bool first, const Keep &keep, ClipFeed &rest);
    void prepare(ClipSource &source, bool first, const Keep &keep, ClipFeed &rest);

    // A whole decoded clip converted to `format` (with the lock below), in the parts a clip that is not an
    // announcement's first is prepared in, or why it cannot play.
    static PreparedClip convert(const DecodedClip &clip, const ClipOutputFormat &format);
    static PreparedClip refused(ClipError error, const QString &message);
    // Where the part that starts at frame `at` ends, for a clip of `frames` frames at `rate`, `frameBytes` a
    // decoded frame, converted to `outputRate`; `cut`: the clip starts with the short parts of PartCutsMs.
    static qint64 partEnd(int rate, qint64 frames, int frameBytes, int outputRate, bool cut, qint64 at);

    // SDL 2.26 frees its resampler's table when its audio stops, which a conversion on another thread may be
    // using: conversions hold this shared, SDL's audio stop holds it alone.
    static std::shared_mutex &audioStopLock();

private:
    const ClipOutputFormat &output();

    FormatSource m_format;
    std::optional<ClipOutputFormat> m_output;
};
