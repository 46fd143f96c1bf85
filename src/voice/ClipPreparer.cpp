/*
 * Turns one clip into sound in the output's format, handed over in parts so that playing can start
 * before the whole is converted. prepare() passes the first part to `keep` and later ones to the
 * ClipFeed; partEnd() picks where each part ends, convertPart() converts it. On each path `keep`
 * is called once, before the feed is finished, and the feed is finished once, also after a failure
 * or a stop. Part bounds count the clip's own frames, not the output's.
 */
#include "ClipPreparer.h"

#include "PlayWav.h"

#include <mutex>

using namespace Qt::StringLiterals;

namespace {

PreparedClip preparedFrom(PcmResult pcm, const ClipOutputFormat &format)
{
    if (!pcm.ok())
        return ClipPreparer::refused(pcm.error, pcm.message);
    PreparedClip p;
    p.pcm = std::move(pcm.pcm);
    p.format = format;
    return p;
}

// One part, [from, to), of the clip `window` belongs to; SDL's audio is not stopped during its conversion.
PcmResult convertPart(const ClipWindow &window, const ClipOutputFormat &format, qint64 from, qint64 to)
{
    // Held for one part at a time, so a thread that wants the lock alone waits for a part, not for
    // a whole clip.
    std::shared_lock lock(ClipPreparer::audioStopLock());
    return convertClipPart(window, format.rate, format.channels, from, to);
}

// The same of a clip decoded window by window: its window holds the frames the part reads, and no more.
PcmResult convertPart(ClipSource &source, const ClipOutputFormat &format, qint64 from, qint64 to)
{
    const ClipPartSpan span = clipPartSpan(source.rate(), format.rate, source.frames(), from, to);
    const ClipSource::Window w = source.window(span.start, span.end);
    if (!w.ok()) {
        PcmResult out;
        out.error = w.error;
        out.message = w.message;
        return out;
    }
    // The window points into `source` and lasts until its next window() call, so the part is
    // converted before another is asked for.
    return convertPart(w.window, format, from, to);
}

} // namespace

ClipPreparer::ClipPreparer(FormatSource format) : m_format(std::move(format)) {}

std::shared_mutex &ClipPreparer::audioStopLock()
{
    static std::shared_mutex lock;
    return lock;
}

PreparedClip ClipPreparer::refused(ClipError error, const QString &message)
{
    PreparedClip p;
    p.error = error;
    p.message = message;
    return p;
}

// With `cut`, the end is the first PartCutsMs time past `at`: at 44100 Hz the parts end at frames
// 4410, 13230, 30870 and 66150. After the last cut, or without `cut`, parts are bounded by PartMs
// and MaxPartBytes.
qint64 ClipPreparer::partEnd(int rate, qint64 frames, int frameBytes, int outputRate, bool cut, qint64 at)
{
    if (cut) {
        for (int ms : PartCutsMs) {
            const qint64 end = qint64(rate) * ms / 1000;
            if (end > at)
                return qMin(end, frames);
        }
    }
    // A whole number of the frames one whole number of output frames spans, so that no part is empty.
    const qint64 step = clipPartStep(rate, outputRate);
    const qint64 most = qMin(qint64(rate) * PartMs / 1000, MaxPartBytes / qMax(1, frameBytes));
    // Rounded down to whole steps, but never below one: a step of 147 and a bound of 1000 give
    // 882.
    const qint64 part = qMax(step, most / step * step);
    return qMin(frames, at + part);
}

// A stop between parts drops what was converted and returns an empty clip without an error.
PreparedClip ClipPreparer::convert(const DecodedClip &clip, const ClipOutputFormat &format)
{
    const ClipWindow whole{&clip, 0, clip.frames()};
    PcmResult out;
    for (qint64 at = 0, end = 0; at < clip.frames(); at = end) {
        if (allClipsStopped())
            return PreparedClip{};
        end = partEnd(clip.rate, clip.frames(), clip.frameBytes(), format.rate, false, at);
        PcmResult part = convertPart(whole, format, at, end);
        if (!part.ok())
            return preparedFrom(std::move(part), format);
        out.pcm += part.pcm;
    }
    return preparedFrom(std::move(out), format);
}

// The first answer is kept even when it is all zero, so later clips are then refused without
// asking again.
const ClipOutputFormat &ClipPreparer::output()
{
    if (!m_output)
        m_output = m_format();
    return *m_output;
}

void ClipPreparer::prepare(const QString &hostPath, bool first, const Keep &keep, ClipFeed &rest)
{
    // The program ends: nothing more is played.
    if (allClipsStopped()) {
        keep(PreparedClip{});
        rest.finish();
        return;
    }
    ClipSource source = ClipSource::open(hostPath);
    prepare(source, first, keep, rest);
}

void ClipPreparer::prepare(ClipSource &source, bool first, const Keep &keep, ClipFeed &rest)
{
    const auto whole = [&](PreparedClip clip) {
        keep(std::move(clip));
        rest.finish();
    };
    // Nothing to play is no error: an empty clip is kept and no output format is asked for.
    if (allClipsStopped() || (source.ok() && source.empty())) {
        whole(PreparedClip{});
        return;
    }
    if (!source.ok()) {
        whole(refused(source.error(), source.message()));
        return;
    }
    const ClipOutputFormat &format = output();
    if (format.rate == 0) {
        whole(refused(ClipError::SdlRefused, u"no sound output"_s));
        return;
    }
    const qint64 frames = source.frames();
    const int frameBytes = source.channels() * int(SDL_AUDIO_BITSIZE(source.format())) / 8;
    // At 44100 Hz a first clip of 8820 frames is not cut at these times, one of 8821 is.
    const bool cut = first && frames > 2 * (qint64(source.rate()) * PartCutsMs[0] / 1000);
    // Without `cut` a long clip still comes in parts, just larger ones.
    qint64 end = partEnd(source.rate(), frames, frameBytes, format.rate, cut, 0);
    PreparedClip start = preparedFrom(convertPart(source, format, 0, end), format);
    if (start.error != ClipError::None || end >= frames) {
        whole(std::move(start));
        return;
    }
    start.more = true;
    // Divided before multiplying by the frame size, so the estimate is whole output frames: 44100
    // frames left at 44100 Hz make 48000 at 48000 Hz.
    rest.setExpectedBytes((frames - end) * format.rate / source.rate() * format.frameBytes());
    keep(std::move(start));
    // The rest, part by part, as the output takes the sound before it.
    while (end < frames && !allClipsStopped()) {
        const qint64 at = end;
        end = partEnd(source.rate(), frames, frameBytes, format.rate, cut, at);
        PcmResult part = convertPart(source, format, at, end);
        if (!part.ok()) {
            // The start has already been handed over, so the failure can only travel through the
            // feed.
            rest.finish(part.error, part.message);
            return;
        }
        if (!rest.put(std::move(part.pcm)))
            break;
    }
    rest.finish();
}
