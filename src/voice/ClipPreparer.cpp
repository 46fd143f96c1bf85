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

// Long stretches of a clip are converted a slice at a time: once the clips are stopped for good (the program
// ends) a worker is let go within one slice, instead of after a long clip's whole conversion. SDL's audio is
// not stopped during a slice's conversion.
constexpr int ConvertSliceMs = 2000;

// convertClipPart() of frames [from, to), slice by slice (the parts of a clip join into its whole conversion);
// nothing once the clips are stopped.
PcmResult convertUnlessStopped(const DecodedClip &clip, const ClipOutputFormat &format, qint64 from, qint64 to)
{
    const qint64 end = qMin(to, clip.frames());
    const qint64 slice = qMax<qint64>(1, qint64(clip.rate) * ConvertSliceMs / 1000);
    PcmResult out;
    for (qint64 at = from; at < end; at += slice) {
        if (allClipsStopped())
            return PcmResult{};
        std::shared_lock lock(ClipPreparer::audioStopLock());
        PcmResult part = convertClipPart(clip, format.rate, format.channels, at, at + slice >= to ? to : at + slice);
        if (!part.ok())
            return part;
        out.rate = part.rate;
        out.channels = part.channels;
        out.pcm += part.pcm;
    }
    return out;
}

qint64 cutAt(const DecodedClip &clip, size_t i)
{
    return qMin(clip.frames(), qint64(clip.rate) * ClipPreparer::PartCutsMs[i] / 1000);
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

PreparedClip ClipPreparer::convert(const DecodedClip &clip, const ClipOutputFormat &format)
{
    return preparedFrom(convertUnlessStopped(clip, format, 0, clip.frames()), format);
}

const ClipOutputFormat &ClipPreparer::output()
{
    if (!m_output)
        m_output = m_format();
    return *m_output;
}

PreparedClip ClipPreparer::convertPart(const DecodedClip &clip, qint64 from, qint64 to)
{
    const ClipOutputFormat &format = output();
    return preparedFrom(convertUnlessStopped(clip, format, from, to), format);
}

void ClipPreparer::keepRest(const DecodeResult &whole, const Keep &keep)
{
    const qint64 frames = whole.clip.frames();
    for (size_t i = 0; i < PartCutsMs.size(); ++i) {
        const qint64 from = cutAt(whole.clip, i);
        const qint64 to = i + 1 < PartCutsMs.size() ? cutAt(whole.clip, i + 1) : frames;
        keep(!whole.ok()     ? refused(whole.error, whole.message)
             : from < frames ? convertPart(whole.clip, from, to)
                             : PreparedClip{});
    }
}

void ClipPreparer::prepare(const QString &hostPath, bool first, const Keep &keep)
{
    // The clip, and then its rest: nothing, as it is not cut into parts.
    const auto whole = [&keep](PreparedClip clip) {
        keep(std::move(clip));
        for (size_t i = 0; i < PartCutsMs.size(); ++i)
            keep(PreparedClip{});
    };
    // The program ends: nothing more is played.
    if (allClipsStopped()) {
        whole(PreparedClip{});
        return;
    }
    ClipFileBytes file = readClipFile(hostPath);
    if (!file.ok()) {
        whole(refused(file.error, file.message));
        return;
    }
    // The file's bytes are let go once decoded, before the conversions.
    const auto decodeWhole = [&file] {
        DecodeResult decoded = decodeClipBytes(file.bytes);
        file.bytes = {};
        return decoded;
    };
    // The first clip's start is ready to queue before all of it is converted, from its head alone where the
    // head decodes apart.
    if (first) {
        const DecodeResult head = decodeClipHead(file.bytes, HeadMs);
        if (head.ok()) {
            const qint64 cut = cutAt(head.clip, 0);
            // The head must hold the frames the conversion looks at beyond the start, too.
            if (output().rate != 0 && clipPartReach(head.clip, output().rate, cut) < head.clip.frames()) {
                PreparedClip start = convertPart(head.clip, 0, cut);
                if (start.error == ClipError::None) {
                    start.more = true;
                    keep(std::move(start));
                    keepRest(decodeWhole(), keep);
                    return;
                }
            }
        }
    }
    const DecodeResult decoded = decodeWhole();
    if (!decoded.ok()) {
        whole(refused(decoded.error, decoded.message));
        return;
    }
    if (decoded.clip.empty()) {
        whole(PreparedClip{});
        return;
    }
    if (output().rate == 0) {
        whole(refused(ClipError::SdlRefused, u"no sound output"_s));
        return;
    }
    if (first && decoded.clip.frames() > 2 * cutAt(decoded.clip, 0)) {
        PreparedClip start = convertPart(decoded.clip, 0, cutAt(decoded.clip, 0));
        if (start.error == ClipError::None) {
            start.more = true;
            keep(std::move(start));
            keepRest(decoded, keep);
            return;
        }
    }
    whole(convert(decoded.clip, output()));
}
