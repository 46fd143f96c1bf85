#include "ClipPreparer.h"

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
    std::shared_lock lock(audioStopLock());
    return preparedFrom(convertClip(clip, format.rate, format.channels), format);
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
    std::shared_lock lock(audioStopLock());
    return preparedFrom(convertClipPart(clip, format.rate, format.channels, from, to), format);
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
