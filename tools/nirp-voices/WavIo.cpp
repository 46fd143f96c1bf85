#include "WavIo.h"

#include <QFile>
#include <QSaveFile>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace voices {

namespace {

void put16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xff));
    b.append(char(v >> 8));
}

void put32(QByteArray &b, quint32 v)
{
    put16(b, quint16(v & 0xffff));
    put16(b, quint16(v >> 16));
}

} // namespace

bool writeWav(const QString &path, const Samples &samples, int sampleRate, QString *error)
{
    const quint32 dataBytes = quint32(samples.size() * 2);
    QByteArray bytes;
    bytes.reserve(int(44 + dataBytes));
    bytes.append("RIFF");
    put32(bytes, 36 + dataBytes);
    bytes.append("WAVEfmt ");
    put32(bytes, 16); // fmt chunk size
    put16(bytes, 1);  // PCM
    put16(bytes, 1);  // mono
    put32(bytes, quint32(sampleRate));
    put32(bytes, quint32(sampleRate) * 2); // bytes per second
    put16(bytes, 2);                       // block align
    put16(bytes, 16);                      // bits per sample
    bytes.append("data");
    put32(bytes, dataBytes);
    for (std::int16_t s : samples)
        put16(bytes, quint16(s));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = u"cannot write %1: %2"_s.arg(path, file.errorString());
        return false;
    }
    return true;
}

ClipInfo inspectWav(const QString &path, int loudThreshold)
{
    ClipInfo info;
    SDL_AudioSpec spec{};
    Uint8 *raw = nullptr;
    Uint32 rawLen = 0;
    SDL_RWops *rw = SDL_RWFromFile(QFile::encodeName(path).constData(), "rb");
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &raw, &rawLen)) {
        info.error = QString::fromUtf8(SDL_GetError());
        return info;
    }
    std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> rawOwner(raw, &SDL_FreeWAV);
    info.pcm16 = spec.format == AUDIO_S16LSB;
    info.channels = spec.channels;
    info.sampleRate = spec.freq;

    // Measure on signed 16-bit samples whatever the stored format; the channel count is kept.
    SDL_AudioCVT cvt;
    const int need =
        SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, spec.channels, spec.freq);
    if (need < 0) {
        info.error = QString::fromUtf8(SDL_GetError());
        return info;
    }
    std::vector<Uint8> buf(size_t(rawLen) * size_t(std::max(1, cvt.len_mult)));
    std::memcpy(buf.data(), raw, rawLen);
    size_t len = rawLen;
    if (need == 1) {
        cvt.buf = buf.data();
        cvt.len = int(rawLen);
        if (SDL_ConvertAudio(&cvt) != 0) {
            info.error = QString::fromUtf8(SDL_GetError());
            return info;
        }
        len = size_t(cvt.len_cvt);
    }
    info.readable = true;

    const size_t count = len / 2;
    const auto *s = reinterpret_cast<const std::int16_t *>(buf.data());
    const int ch = std::max(1, info.channels);
    info.frames = qint64(count / size_t(ch));
    qint64 firstLoud = -1;
    qint64 lastLoud = -1;
    for (size_t i = 0; i < count; ++i) {
        const int a = std::abs(int(s[i]));
        info.peak = std::max(info.peak, a);
        if (a >= loudThreshold) {
            const qint64 frame = qint64(i / size_t(ch));
            if (firstLoud < 0)
                firstLoud = frame;
            lastLoud = frame;
        }
    }
    info.leadingQuiet = int(firstLoud < 0 ? info.frames : firstLoud);
    info.trailingQuiet = int(firstLoud < 0 ? info.frames : info.frames - 1 - lastLoud);
    return info;
}

} // namespace voices
