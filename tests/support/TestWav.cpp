/*
 * Builds small audio files in memory. A tone is computed one sample at a time as a double, encoded
 * into a data buffer, and given its header last, when the byte count is known. The clip list
 * derives its damaged variants by cutting or patching copies of one 16-bit mono tone, so the patch
 * offsets depend on that tone's header layout.
 */
#include "TestWav.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

QByteArray monoPcm16Wav(const QList<qint16> &samples, int rate)
{
    return wav::pcm16(samples.constData(), samples.size(), 1, rate);
}

quint8 muLaw(double x)
{
    // G.711 mu-law of a 14-bit magnitude.
    int s = int(std::lround(std::clamp(x, -1.0, 1.0) * 8158.0));
    const int sign = s < 0 ? 0x80 : 0;
    // The bias of 33 puts the leading one at bit 5 or higher, so the search below finds one; the
    // cap keeps the sum within 13 bits (8191).
    s = std::min(std::abs(s), 8158) + 33;
    int exp = 7;
    for (int mask = 0x1000; (s & mask) == 0 && exp > 0; mask >>= 1)
        --exp;
    // The four bits under the leading one. Full scale gives s = 8191, exp 7, mant 15 and the byte
    // 0x80; zero gives s = 33, exp 0, mant 0 and 0xff.
    const int mant = (s >> (exp + 1)) & 0x0f;
    return quint8(~(sign | exp << 4 | mant));
}

quint8 aLaw(double x)
{
    int s = int(std::lround(std::clamp(x, -1.0, 1.0) * 4095.0));
    const int sign = s >= 0 ? 0x80 : 0;
    s = std::min(std::abs(s), 4095);
    int exp = 0;
    int mant;
    // Magnitudes under 32 have no implied leading bit. Above that the leading one is dropped: 4095
    // gives exp 7 and mant 15, so 1.0 becomes 0xff ^ 0x55 = 0xaa.
    if (s < 32) {
        mant = s >> 1;
    } else {
        exp = 1;
        for (int v = s >> 5; v > 1; v >>= 1)
            ++exp;
        mant = (s >> exp) & 0x0f;
    }
    return quint8((sign | exp << 4 | mant) ^ 0x55);
}

QByteArray toneWav(const Tone &t)
{
    // Rounds down to whole frames, and the int product must not overflow: 11025 Hz for 40 ms gives
    // 441.
    const int frames = t.rate * t.ms / 1000;
    QByteArray data;
    for (int i = 0; i < frames; ++i) {
        const double x = Amplitude * std::sin(2 * std::numbers::pi * t.hz * i / t.rate);
        for (int c = 0; c < t.channels; ++c) {
            switch (t.enc) {
            case Enc::U8:
                data.append(char(quint8(128 + std::lround(x * 127))));
                break;
            case Enc::S16:
                put16(data, quint16(qint16(std::lround(x * 32767))));
                break;
            case Enc::S24: {
                const qint32 v = qint32(std::lround(x * 8388607));
                data.append(char(v & 0xff)).append(char((v >> 8) & 0xff)).append(char((v >> 16) & 0xff));
                break;
            }
            case Enc::S32:
                put32(data, quint32(qint32(std::lround(x * 2147483647.0))));
                break;
            case Enc::F32: {
                const float f = float(x);
                quint32 u;
                // Keeps the float's bit pattern; a cast would convert the value and lose the
                // fraction.
                std::memcpy(&u, &f, 4);
                put32(data, u);
                break;
            }
            case Enc::MuLaw:
                data.append(char(muLaw(x)));
                break;
            case Enc::ALaw:
                data.append(char(aLaw(x)));
                break;
            }
        }
    }
    const quint16 tag = t.enc == Enc::F32 ? 3 : t.enc == Enc::MuLaw ? 7 : t.enc == Enc::ALaw ? 6 : 1;
    const int bits = t.enc == Enc::S16                          ? 16
                     : t.enc == Enc::S24                        ? 24
                     : (t.enc == Enc::S32 || t.enc == Enc::F32) ? 32
                                                                : 8;
    return wav::file(tag, t.channels, t.rate, bits, data);
}

QList<std::pair<QString, QByteArray>> clipSeeds()
{
    const QByteArray good = toneWav({440, 40, 44100, 1, Enc::S16});
    QByteArray withList = good.left(12);
    withList += "LIST";
    // The length, 5, leaves out the pad byte, so a reader must step over 6 bytes to reach the fmt
    // chunk.
    withList += QByteArray::fromHex("05000000");
    withList += "INFOx";
    withList += '\0'; // pad byte of the odd-sized chunk
    withList += good.mid(12);
    // The inserted chunk adds 14 bytes, and the RIFF size counts all but the file's first 8.
    withList = patched32(withList, 4, quint32(withList.size() - 8));
    // The base tone has 1764 frames, 3528 data bytes. Cutting 101 leaves 3427, ending in half a
    // sample; a RIFF size of 36 covers the headers but no data.
    return {
        {QStringLiteral("s16-mono-44k"), good},
        {QStringLiteral("u8-mono-11k"), toneWav({400, 40, 11025, 1, Enc::U8})},
        {QStringLiteral("s24-stereo-96k"), toneWav({500, 20, 96000, 2, Enc::S24})},
        {QStringLiteral("s32-stereo-16k"), toneWav({600, 40, 16000, 2, Enc::S32})},
        {QStringLiteral("f32-mono-48k"), toneWav({700, 40, 48000, 1, Enc::F32})},
        {QStringLiteral("mulaw-8k"), toneWav({800, 40, 8000, 1, Enc::MuLaw})},
        {QStringLiteral("alaw-8k"), toneWav({900, 40, 8000, 1, Enc::ALaw})},
        {QStringLiteral("list-chunk-odd-size"), withList},
        {QStringLiteral("empty-data"), emptyDataWav()},
        {QStringLiteral("cut-short"), good.left(good.size() - 101)},
        {QStringLiteral("header-only"), good.left(44)},
        {QStringLiteral("cut-in-fmt"), good.left(30)},
        {QStringLiteral("bad-data-size"), patched32(good, 40, 0xfffffff0u)},
        {QStringLiteral("bad-fmt-size"), patched32(good, 16, 0x7ffffff0u)},
        {QStringLiteral("data-past-riff-end"), patched32(good, 4, 36)},
        {QStringLiteral("zero-channels"), patched16(good, 22, 0)},
        {QStringLiteral("12-bit-pcm"), patched16(good, 34, 12)},
        {QStringLiteral("unknown-encoding"), patched16(good, 20, 0x55)},
    };
}
