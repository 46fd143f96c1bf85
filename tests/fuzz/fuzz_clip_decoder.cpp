// libFuzzer entry for the clip decoder's bytes entries. Any bytes must decode or be refused without a crash, a
// hang or a sanitizer report; a clip that decodes must be self-consistent and convert to the output formats
// the player uses. A clip checked from its headers and decoded window by window must be accepted or refused as
// the whole decoding is, and its windows must be that decoding's frames.
#include "ClipDecoder.h"
#include "ClipSource.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void fail(const char *what, const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(std::min<std::size_t>(size, 512)));
    std::fprintf(stderr, "clip decoder: %s\ninput (%zu bytes, hex): %s\n", what, size, input.toHex().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const DecodeResult r = decodeClipBytes(QByteArrayView(data, qsizetype(size)));
    ClipSource source = ClipSource::fromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (source.error() != r.error)
        fail("a clip checked window by window judged otherwise than decoded whole", data, size);
    if (r.ok()) {
        if (source.frames() != r.clip.frames() || source.format() != r.clip.format ||
            source.channels() != r.clip.channels || source.rate() != r.clip.rate)
            fail("a clip checked window by window that decodes to another shape", data, size);
        const qint64 n = r.clip.frames();
        const qint64 frameBytes = r.clip.frameBytes();
        for (const auto &[from, to] : {std::pair{qint64(0), n}, std::pair{n / 3, 2 * n / 3}, std::pair{n - 1, n}}) {
            if (from < 0 || from >= to)
                continue;
            const ClipSource::Window w = source.window(from, to);
            if (!w.ok() || w.window.first > from || w.window.first + w.window.clip->frames() < to ||
                std::memcmp(w.window.clip->samples.get() + (from - w.window.first) * frameBytes,
                            r.clip.samples.get() + from * frameBytes, size_t((to - from) * frameBytes)) != 0)
                fail("a window that is not the whole clip's frames", data, size);
        }
    }
    if (!r.ok()) {
        if (r.message.isEmpty())
            fail("a refusal without a message", data, size);
        if (r.clip.samples)
            fail("a refused clip still holds samples", data, size);
        return 0;
    }
    const DecodedClip &clip = r.clip;
    if (clip.channels < 1 || clip.channels > MaxClipChannels || clip.rate < MinClipRate || clip.rate > MaxClipRate)
        fail("a decoded clip out of range", data, size);
    if (clip.bytes % Uint32(clip.frameBytes()) != 0)
        fail("a decoded clip with a partial frame", data, size);
    if (clip.empty() != (clip.samples == nullptr))
        fail("an empty clip holding a buffer, or samples without one", data, size);
    for (const auto &[rate, channels] : {std::pair{48000, 2}, std::pair{44100, 1}}) {
        const PcmResult pcm = convertClip(clip, rate, channels);
        if (!pcm.ok() && pcm.error != ClipError::TooLarge)
            fail("a decoded clip that does not convert", data, size);
        if (pcm.pcm.size() % (2 * channels) != 0)
            fail("converted samples with a partial frame", data, size);
        if (clip.empty() && !pcm.pcm.isEmpty())
            fail("an empty clip converted to sound", data, size);
    }
    return 0;
}
