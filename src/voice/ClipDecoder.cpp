#include "ClipDecoder.h"

#include <QFile>

#include "SdlLibrary.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

quint16 le16(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint16(u[0] | u[1] << 8);
}

quint32 le32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

QString fourcc(const char *p)
{
    QString s;
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        s += c >= 0x20 && c < 0x7f ? QChar(char16_t(c)) : QChar(u'?');
    }
    return s;
}

} // namespace

void SdlWavFree::operator()(Uint8 *p) const
{
    if (p != nullptr && sdl() != nullptr)
        sdl()->FreeWAV(p);
}

void prepareClipDecoding()
{
    if (sdl() == nullptr)
        return;
    static std::once_flag once;
    std::call_once(once, [] {
        // Override, so that the environment cannot loosen them.
        sdl()->SetHintWithPriority(SDL_HINT_WAVE_RIFF_CHUNK_SIZE, "force", SDL_HINT_OVERRIDE);
        sdl()->SetHintWithPriority(SDL_HINT_WAVE_TRUNCATION, "strict", SDL_HINT_OVERRIDE);
        sdl()->SetHintWithPriority(SDL_HINT_WAVE_FACT_CHUNK, "truncate", SDL_HINT_OVERRIDE);
        // SDL 2.26 picks its sample converters on the first conversion it builds, without a lock: two threads
        // converting their first clips at once could find none ("No conversion from source format to float").
        SDL_AudioCVT cvt;
        sdl()->BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, 22050, AUDIO_S16SYS, 2, 48000);
    });
}

namespace {

// A refusal, as a decoding's result or, with Result = ClipFileBytes, a reading's.
template <typename Result = DecodeResult> Result failure(ClipError error, const QString &message)
{
    Result r;
    r.error = error;
    r.message = message;
    return r;
}

// The format fields of a "fmt " chunk, checked against what SDL decodes and the player converts.
DecodeResult checkFormat(const char *fmt, quint32 length)
{
    if (length < 16)
        return {}; // SDL names this itself
    quint16 tag = le16(fmt);
    const int channels = le16(fmt + 2);
    const qint64 rate = le32(fmt + 4);
    const int bits = le16(fmt + 14);
    if (tag == 0xfffe && length >= 40)
        tag = le16(fmt + 24); // WAVE_FORMAT_EXTENSIBLE: the sub-format GUID starts with the tag
    switch (tag) {
    case 0x0001: // PCM
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return failure(ClipError::UnsupportedFormat, u"%1-bit PCM"_s.arg(bits));
        break;
    case 0x0003: // IEEE float
        if (bits != 32)
            return failure(ClipError::UnsupportedFormat, u"%1-bit floating point"_s.arg(bits));
        break;
    case 0x0002: // Microsoft ADPCM
    case 0x0006: // A-law
    case 0x0007: // mu-law
    case 0x0011: // IMA ADPCM
        break;
    default:
        return failure(ClipError::UnsupportedFormat, u"encoding 0x%1"_s.arg(tag, 4, 16, QChar(u'0')));
    }
    if (channels < 1 || channels > MaxClipChannels)
        return failure(ClipError::UnsupportedFormat, u"%1 channels"_s.arg(channels));
    if (rate < MinClipRate || rate > MaxClipRate)
        return failure(ClipError::UnsupportedFormat, u"%1 Hz"_s.arg(rate));
    // PCM and float whose block is smaller than a frame: SDL takes each block for a frame and widens it from
    // beyond the data, so that what it gives back differs from one decoding to the next.
    const qint64 block = le16(fmt + 12);
    if ((tag == 0x0001 || tag == 0x0003) && block < qint64(channels) * (bits / 8))
        return failure(ClipError::UnsupportedFormat,
                       u"a block of %1 bytes, smaller than a frame of %2"_s.arg(block).arg(channels * (bits / 8)));
    return {};
}

// Walks the top-level chunks the way SDL will with the RIFF size forced: every chunk whose header starts
// before the end the RIFF header gives, even one whose header crosses that end, since SDL reads it whole and
// allocates what it claims. No chunk may reach past that end, nor past the end of the file, nor claim more
// than any clip may hold. Reads only the chunk headers and the "fmt " chunk's fields; notes where the chunks
// lie in `layout`, if given.
DecodeResult checkChunks(qint64 size, const ClipReader &read, ClipLayout *layout = nullptr)
{
    char head[12];
    if (size < 12 || !read(0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
        if (size < 12 && size >= 4 && read(0, head, 4) && std::memcmp(head, "RIFF", 4) == 0)
            return failure(ClipError::Truncated, u"the file ends inside the RIFF header (%1 bytes)"_s.arg(size));
        return {}; // not RIFF WAVE: SDL says so
    }
    const qint64 riffEnd = 8 + qint64(le32(head + 4));
    qint64 pos = 12;
    while (pos < riffEnd) {
        if (pos + 8 > size) {
            if (pos == size)
                break; // the chunks end where the file does; SDL judges what is missing
            return failure(ClipError::Truncated, u"the file ends inside a chunk header at byte %1"_s.arg(pos));
        }
        char chunk[8];
        if (!read(pos, chunk, 8))
            return failure(ClipError::Unreadable, u"cannot read the chunk header at byte %1"_s.arg(pos));
        const QString id = fourcc(chunk);
        const qint64 length = le32(chunk + 4);
        const qint64 end = pos + 8 + length;
        if (length > MaxClipFileBytes)
            return failure(ClipError::BadChunkSize, u"chunk \"%1\" claims %2 bytes"_s.arg(id).arg(length));
        if (end > riffEnd)
            return failure(
                ClipError::BadChunkSize,
                u"chunk \"%1\" claims %2 bytes, past the RIFF end at byte %3"_s.arg(id).arg(length).arg(riffEnd));
        if (end > size)
            return failure(ClipError::Truncated,
                           u"chunk \"%1\" holds %2 of %3 bytes"_s.arg(id).arg(size - pos - 8).arg(length));
        if (id == u"fmt ") {
            char fmt[40] = {};
            if (!read(pos + 8, fmt, qMin<qint64>(length, sizeof fmt)))
                return failure(ClipError::Unreadable, u"cannot read the format at byte %1"_s.arg(pos));
            DecodeResult f = checkFormat(fmt, quint32(length));
            if (!f.ok())
                return f;
        }
        if (layout != nullptr) {
            ++layout->chunks;
            if (id == u"fact")
                layout->fact = true;
            if (layout->data < 0) {
                if (id == u"data")
                    layout->data = pos;
                else if (id == u"fmt " && layout->fmt >= 0)
                    layout->plain = false;
                else if (id == u"fmt ")
                    layout->fmt = pos;
            }
        }
        pos = end + (length & 1);
    }
    return {};
}

DecodeResult checkChunks(QByteArrayView bytes, ClipLayout *layout = nullptr)
{
    return checkChunks(bytes.size(), bytesReader(bytes), layout);
}

} // namespace

ClipReader bytesReader(QByteArrayView bytes)
{
    return [bytes](qint64 at, char *out, qint64 n) {
        if (at < 0 || n < 0 || at + n > bytes.size())
            return false;
        std::memcpy(out, bytes.data() + at, size_t(n));
        return true;
    };
}

DecodeResult checkClipChunks(qint64 size, const ClipReader &read, ClipLayout *layout)
{
    return checkChunks(size, read, layout);
}

QString clipErrorName(ClipError error)
{
    switch (error) {
    case ClipError::None:
        return u"ok"_s;
    case ClipError::Missing:
        return u"missing"_s;
    case ClipError::NotRegularFile:
        return u"not a regular file"_s;
    case ClipError::Unreadable:
        return u"unreadable"_s;
    case ClipError::Empty:
        return u"empty file"_s;
    case ClipError::TooLarge:
        return u"too large"_s;
    case ClipError::BadChunkSize:
        return u"bad chunk size"_s;
    case ClipError::Truncated:
        return u"cut short"_s;
    case ClipError::UnsupportedFormat:
        return u"unsupported format"_s;
    case ClipError::SdlRefused:
        return u"refused by SDL"_s;
    }
    return u"unknown"_s;
}

DecodeResult decodeClipBytes(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return failure(ClipError::Empty, u"0 bytes"_s);
    if (bytes.size() > MaxClipFileBytes)
        return failure(ClipError::TooLarge, u"%1 bytes, more than %2"_s.arg(bytes.size()).arg(MaxClipFileBytes));
    DecodeResult result = checkChunks(bytes);
    if (!result.ok())
        return result;
    if (sdl() == nullptr)
        return failure(ClipError::SdlRefused, u"SDL2 cannot be loaded: "_s + sdlLoadError());

    prepareClipDecoding();
    SDL_RWops *rw = sdl()->RWFromConstMem(bytes.data(), int(bytes.size()));
    if (rw == nullptr)
        return failure(ClipError::SdlRefused, QString::fromUtf8(sdl()->GetError()));
    SDL_AudioSpec spec{};
    Uint8 *buffer = nullptr;
    Uint32 length = 0;
    if (sdl()->LoadWAV_RW(rw, 1, &spec, &buffer, &length) == nullptr)
        return failure(ClipError::SdlRefused, QString::fromUtf8(sdl()->GetError()));

    DecodedClip &clip = result.clip;
    clip.samples.reset(buffer);
    clip.format = spec.format;
    clip.channels = spec.channels;
    clip.rate = spec.freq;
    clip.bytes = length;
    // What SDL decodes from the checked header stays in range; this guards the converter all the same.
    if (clip.channels < 1 || clip.channels > MaxClipChannels || clip.rate < MinClipRate || clip.rate > MaxClipRate ||
        clip.frameBytes() <= 0)
        return failure(ClipError::UnsupportedFormat,
                       u"%1 channels at %2 Hz after decoding"_s.arg(clip.channels).arg(clip.rate));
    if (clip.bytes % Uint32(clip.frameBytes()) != 0)
        clip.bytes -= clip.bytes % Uint32(clip.frameBytes());
    if (clip.bytes == 0)
        clip.samples.reset();
    return result;
}

DecodeResult decodeClipFile(const QString &hostPath)
{
    ClipFileBytes file = readClipFile(hostPath);
    if (!file.ok())
        return failure(file.error, file.message);
    return decodeClipBytes(file.bytes);
}

int openClipFile(const QString &hostPath, qint64 *size, ClipFileBytes *failed)
{
    const auto fail = [failed](ClipError error, const QString &message) {
        *failed = failure<ClipFileBytes>(error, message);
        return -1;
    };
    if (hostPath.isEmpty())
        return fail(ClipError::Missing, u"no path"_s);
    const QByteArray name = QFile::encodeName(hostPath);
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        const QString why = QString::fromLocal8Bit(std::strerror(e));
        return fail(e == ENOENT || e == ENOTDIR ? ClipError::Missing : ClipError::Unreadable, why);
    }
    struct stat st;
    const auto refuse = [&](ClipError error, const QString &message) {
        ::close(fd);
        return fail(error, message);
    };
    if (::fstat(fd, &st) != 0)
        return refuse(ClipError::Unreadable, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(st.st_mode))
        return refuse(ClipError::NotRegularFile, S_ISDIR(st.st_mode) ? u"a directory"_s : u"a special file"_s);
    if (st.st_size == 0)
        return refuse(ClipError::Empty, u"0 bytes"_s);
    if (st.st_size > MaxClipFileBytes)
        return refuse(ClipError::TooLarge, u"%1 bytes, more than %2"_s.arg(qint64(st.st_size)).arg(MaxClipFileBytes));
    *size = st.st_size;
    return fd;
}

bool readClipAt(int fd, qint64 at, char *out, qint64 n)
{
    qint64 got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, out + got, size_t(n - got), off_t(at + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        got += r;
    }
    return true;
}

ClipFileBytes readClipFile(const QString &hostPath)
{
    ClipFileBytes failed;
    qint64 size = 0;
    const int fd = openClipFile(hostPath, &size, &failed);
    if (fd < 0)
        return failed;
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    // Exactly what the file holds; a file that shrinks meanwhile gives what is left.
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failure<ClipFileBytes>(ClipError::Unreadable, QString::fromLocal8Bit(std::strerror(errno)));
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    ClipFileBytes file;
    file.bytes = std::move(bytes);
    return file;
}

namespace {

// Converts frames [first, first + count) of the clip.
PcmResult convertFrames(const DecodedClip &clip, qint64 first, qint64 count, int rate, int channels)
{
    PcmResult out;
    out.rate = rate;
    out.channels = channels;
    if (channels < 1 || channels > MaxClipChannels || rate < MinClipRate || rate > MaxClipRate) {
        out.error = ClipError::UnsupportedFormat;
        out.message = u"cannot convert to %1 channels at %2 Hz"_s.arg(channels).arg(rate);
        return out;
    }
    if (clip.empty())
        return out;
    if (sdl() == nullptr) {
        out.error = ClipError::SdlRefused;
        out.message = u"SDL2 cannot be loaded: "_s + sdlLoadError();
        return out;
    }
    prepareClipDecoding();
    SDL_AudioCVT cvt;
    // SDL_AudioCVT over the whole clip: SDL 2.26's SDL_AudioStream loses frames when resampling large puts.
    const int built =
        sdl()->BuildAudioCVT(&cvt, clip.format, Uint8(clip.channels), clip.rate, AUDIO_S16SYS, Uint8(channels), rate);
    if (built < 0) {
        out.error = ClipError::UnsupportedFormat;
        out.message = QString::fromUtf8(sdl()->GetError());
        return out;
    }
    const qint64 frameBytes = clip.frameBytes();
    const qint64 inBytes = count * frameBytes;
    const qint64 need = inBytes * qMax(1, cvt.len_mult);
    if (need > MaxPcmBytes) {
        out.error = ClipError::TooLarge;
        out.message = u"converting needs %1 bytes, more than %2"_s.arg(need).arg(MaxPcmBytes);
        return out;
    }
    out.pcm.resize(qsizetype(need));
    std::memcpy(out.pcm.data(), clip.samples.get() + first * frameBytes, size_t(inBytes));
    if (built == 0) {
        out.pcm.truncate(qsizetype(inBytes));
    } else {
        cvt.buf = reinterpret_cast<Uint8 *>(out.pcm.data());
        cvt.len = int(inBytes);
        if (sdl()->ConvertAudio(&cvt) != 0) {
            out.error = ClipError::SdlRefused;
            out.message = QString::fromUtf8(sdl()->GetError());
            out.pcm.clear();
            return out;
        }
        out.pcm.truncate(qsizetype(cvt.len_cvt));
    }
    const qsizetype frame = 2 * channels;
    out.pcm.truncate(out.pcm.size() / frame * frame);
    return out;
}

// The bytes [skip, skip + length) of a conversion, in a buffer of their own: SDL's conversion buffer is many
// times the sound it leaves, and would be held as long as the sound waits to play.
void keepOnly(QByteArray &pcm, qsizetype skip, qsizetype length)
{
    skip = qMin(skip, pcm.size());
    length = qMin(length, pcm.size() - skip);
    pcm = QByteArray(pcm.constData() + skip, length);
}

} // namespace

PcmResult convertClip(const DecodedClip &clip, int rate, int channels)
{
    PcmResult out = convertFrames(clip, 0, clip.frames(), rate, channels);
    out.pcm.squeeze();
    return out;
}

namespace {

// The fewest frames of the clip that convert to a whole number of output frames at `rate`, and that number.
std::pair<qint64, qint64> partSteps(int clipRate, int rate)
{
    if (clipRate <= 0 || rate <= 0)
        return {1, 1};
    const int common = std::gcd(clipRate, rate);
    return {clipRate / common, rate / common};
}

} // namespace

qint64 clipPartStep(int clipRate, int rate)
{
    return partSteps(clipRate, rate).first;
}

qint64 clipPartStep(const DecodedClip &clip, int rate)
{
    return clipPartStep(clip.rate, rate);
}

namespace {

// Enough of the neighbours that SDL's resampler sees the same samples around a part as over the whole clip
// (its filter reaches a few frames either way); a whole number of steps, so the output frames fall where
// they fall in the whole clip's conversion.
qint64 partMargin(qint64 step)
{
    return (PartMarginFrames + step - 1) / step * step;
}

} // namespace

ClipPartSpan clipPartSpan(int clipRate, int rate, qint64 total, qint64 from, qint64 to)
{
    const qint64 step = clipPartStep(clipRate, rate);
    ClipPartSpan span;
    span.from = qBound<qint64>(0, from / step * step, total);
    span.to = to >= total ? total : qBound<qint64>(span.from, to / step * step, total);
    const qint64 margin = partMargin(step);
    span.start = qMax<qint64>(0, span.from - margin);
    span.end = span.to == total ? total : qMin(total, span.to + margin);
    return span;
}

PcmResult convertClipPart(const ClipWindow &window, int rate, int channels, qint64 from, qint64 to)
{
    const DecodedClip &clip = *window.clip;
    const auto [step, outStep] = partSteps(clip.rate, rate);
    const ClipPartSpan span = clipPartSpan(clip.rate, rate, window.total, from, to);
    if (span.start < window.first || span.end > window.first + clip.frames()) {
        PcmResult out;
        out.error = ClipError::SdlRefused;
        out.message = u"frames %1 to %2 are not decoded"_s.arg(span.start).arg(span.end);
        return out;
    }
    PcmResult out = convertFrames(clip, span.start - window.first, span.end - span.start, rate, channels);
    if (!out.ok())
        return out;
    const qsizetype frameBytes = 2 * channels;
    const qsizetype skip = qsizetype((span.from - span.start) / step * outStep) * frameBytes;
    keepOnly(out.pcm, skip,
             span.to != window.total ? qsizetype((span.to - span.from) / step * outStep) * frameBytes : out.pcm.size());
    return out;
}

PcmResult convertClipPart(const DecodedClip &clip, int rate, int channels, qint64 from, qint64 to)
{
    return convertClipPart(ClipWindow{&clip, 0, clip.frames()}, rate, channels, from, to);
}
