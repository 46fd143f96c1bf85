#include "WavIo.h"

#include "OutputFormat.h"
#include "SafeSave.h"
#include "WavWriter.h"

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace voices {

bool writeWav(const QString &path, const Samples &samples, int sampleRate, QString *error)
{
    const QByteArray bytes = wav::pcm16(samples.data(), qsizetype(samples.size()), 1, sampleRate);
    // Not QSaveFile: its temporary file is named by an absolute path, which a working folder whose name is not
    // UTF-8 does not survive.
    const SafeSaveOutcome saved = saveFileSafely(path, bytes);
    if (!saved.ok && error)
        *error = u"cannot write %1: %2"_s.arg(path, saved.why);
    return saved.ok;
}

ClipInfo inspectClip(const QString &path, int loudThreshold)
{
    ClipInfo info;
    const DecodeResult decoded = decodeClipFile(path);
    if (!decoded.ok()) {
        info.error = decoded.error;
        info.message = decoded.message;
        return info;
    }
    info.channels = decoded.clip.channels;
    info.sampleRate = decoded.clip.rate;
    // The conversion the player makes for its output, with its limits; its samples are what is heard.
    const PcmResult pcm = convertClip(decoded.clip, ClipOutputRate, ClipOutputChannels);
    if (!pcm.ok()) {
        info.error = pcm.error;
        info.message = pcm.message;
        return info;
    }
    info.frames = decoded.clip.frames();

    const auto *s = reinterpret_cast<const std::int16_t *>(pcm.pcm.constData());
    const qint64 count = pcm.pcm.size() / 2;
    // The peak in a loop of its own, in blocks of a fixed length that the compiler vectorises; the loud ends are
    // then found from each end, where they lie close. Every start checks every clip of every language this way.
    constexpr qint64 Block = 64;
    std::int16_t high = 0;
    std::int16_t low = 0;
    qint64 at = 0;
    for (; at + Block <= count; at += Block) {
        for (qint64 j = 0; j < Block; ++j) {
            high = std::max(high, s[at + j]);
            low = std::min(low, s[at + j]);
        }
    }
    for (; at < count; ++at) {
        high = std::max(high, s[at]);
        low = std::min(low, s[at]);
    }
    info.peak = std::max(int(high), -int(low));
    qint64 firstLoud = -1;
    qint64 lastLoud = -1;
    if (info.peak >= loudThreshold) {
        qint64 i = 0;
        while (std::abs(int(s[i])) < loudThreshold)
            ++i;
        firstLoud = i / ClipOutputChannels;
        i = count - 1;
        while (std::abs(int(s[i])) < loudThreshold)
            --i;
        lastLoud = i / ClipOutputChannels;
    }
    // Quiet stretches in frames of the stored rate.
    const double scale = double(info.sampleRate) / ClipOutputRate;
    const qint64 outFrames = pcm.frames();
    info.leadingQuiet = int(firstLoud < 0 ? info.frames : qint64(double(firstLoud) * scale));
    info.trailingQuiet = int(firstLoud < 0 ? info.frames : qint64(double(outFrames - 1 - lastLoud) * scale));
    return info;
}

} // namespace voices
