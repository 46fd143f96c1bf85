// libFuzzer entry for the clip decoder's bytes entry. Any bytes must decode or be refused without a crash, a
// hang or a sanitizer report; a clip that decodes must be self-consistent and convert to the output formats
// the player uses.
#include "ClipDecoder.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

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
