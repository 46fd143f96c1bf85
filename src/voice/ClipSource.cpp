#include "ClipSource.h"

#include <cstring>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

quint32 le(const char *p, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | quint32(static_cast<unsigned char>(p[i]));
    return v;
}

void setLe32(QByteArray &b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (8 * i) & 0xff);
}

// More chunks than this, or a limit of the user's own on the chunks SDL reads: decoded whole, so that SDL
// judges its limit over the whole file.
constexpr int MaxStreamedChunks = 1000;
// The longest "fmt " chunk handed to SDL with each window (SDL reads at most 1046 bytes of it).
constexpr qint64 MaxFormatBytes = 4096;

} // namespace

ClipSource ClipSource::open(const QString &hostPath)
{
    ClipSource source;
    ClipFileBytes failed;
    qint64 size = 0;
    const int fd = openClipFile(hostPath, &size, &failed);
    if (fd < 0) {
        source.m_error = failed.error;
        source.m_message = failed.message;
        return source;
    }
    source.m_file = std::shared_ptr<void>(nullptr, [fd](void *) { ::close(fd); });
    source.m_read = [fd](qint64 at, char *out, qint64 n) { return readClipAt(fd, at, out, n); };
    source.setUp(size);
    return source;
}

ClipSource ClipSource::fromBytes(const QByteArray &bytes)
{
    ClipSource source;
    if (bytes.isEmpty() || bytes.size() > MaxClipFileBytes) {
        source.decodeWhole(bytes);
        return source;
    }
    source.m_read = [bytes](qint64 at, char *out, qint64 n) { return bytesReader(bytes)(at, out, n); };
    source.setUp(bytes.size());
    return source;
}

void ClipSource::setUp(qint64 size)
{
    ClipLayout layout;
    const DecodeResult checked = checkClipChunks(size, m_read, &layout);
    if (!checked.ok()) {
        m_error = checked.error;
        m_message = checked.message;
        return;
    }
    if (streamable(layout)) {
        // SDL's word on the format, from the first frame alone.
        const Window first = window(0, 1);
        if (first.ok()) {
            m_format = m_window.format;
            m_channels = m_window.channels;
            m_rate = m_window.rate;
            return;
        }
        m_streamed = false;
        m_clip = {};
    }
    // Anything else, or what SDL refused from its first frame: read and decoded whole, for SDL's verdict.
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    const bool read = m_read(0, bytes.data(), size);
    m_read = {};
    m_file.reset();
    if (!read) {
        m_error = ClipError::Unreadable;
        m_message = u"the file changed while it was read"_s;
        return;
    }
    decodeWhole(bytes);
}

bool ClipSource::streamable(const ClipLayout &layout)
{
    // The plain layout, whose header, checked, tells all SDL will make of the clip at any length.
    if (!layout.plain || layout.fmt < 0 || layout.data < 0 || layout.fact || layout.chunks > MaxStreamedChunks ||
        !qEnvironmentVariableIsEmpty("SDL_WAVE_CHUNK_LIMIT"))
        return false;
    char head[8];
    char data[8];
    char fmt[40] = {};
    if (!m_read(layout.fmt, head, 8) || !m_read(layout.data, data, 8))
        return false;
    const qint64 fmtBytes = le(head + 4, 4);
    if (fmtBytes < 16 || fmtBytes > MaxFormatBytes || !m_read(layout.fmt + 8, fmt, qMin<qint64>(40, fmtBytes)))
        return false;
    quint16 tag = quint16(le(fmt, 2));
    if (tag == 0xfffe && fmtBytes >= 40)
        tag = quint16(le(fmt + 24, 2));
    const qint64 channels = le(fmt + 2, 2);
    const qint64 bits = le(fmt + 14, 2);
    const qint64 block = le(fmt + 12, 2);
    const qint64 dataBytes = le(data + 4, 4);
    // A frame as the header gives it, and as SDL reads it; SDL refuses data that ends inside one.
    if ((tag != 0x0001 && tag != 0x0003) || bits % 8 != 0 || block <= 0 || block != channels * bits / 8 ||
        dataBytes <= 0 || dataBytes % block != 0)
        return false;
    // The clip handed to SDL for a window: the RIFF header, the format chunk as it is, a data chunk.
    QByteArray clip("RIFF\0\0\0\0WAVE", 12);
    QByteArray chunk(qsizetype(8 + fmtBytes + (fmtBytes & 1)), '\0');
    if (!m_read(layout.fmt, chunk.data(), 8 + fmtBytes))
        return false;
    clip += chunk;
    clip.append("data\0\0\0\0", 8);
    m_clip = clip;
    m_headerBytes = clip.size();
    m_dataStart = layout.data + 8;
    m_blockBytes = block;
    m_frames = dataBytes / block;
    m_streamed = true;
    return true;
}

void ClipSource::decodeWhole(QByteArrayView bytes)
{
    m_streamed = false;
    DecodeResult decoded = decodeClipBytes(bytes);
    m_error = decoded.error;
    m_message = decoded.message;
    if (!decoded.ok())
        return;
    m_whole = std::move(decoded.clip);
    m_format = m_whole.format;
    m_channels = m_whole.channels;
    m_rate = m_whole.rate;
    m_frames = m_whole.frames();
}

ClipSource::Window ClipSource::window(qint64 from, qint64 to)
{
    Window w;
    if (!m_streamed) {
        w.window = ClipWindow{&m_whole, 0, m_frames};
        return w;
    }
    from = qBound<qint64>(0, from, m_frames);
    to = qBound<qint64>(from, to, m_frames);
    const qint64 bytes = (to - from) * m_blockBytes;
    m_clip.resize(m_headerBytes + qsizetype(bytes));
    if (!m_read(m_dataStart + from * m_blockBytes, m_clip.data() + m_headerBytes, bytes)) {
        w.error = ClipError::Unreadable;
        w.message = u"cannot read frames %1 to %2"_s.arg(from).arg(to);
        return w;
    }
    setLe32(m_clip, m_headerBytes - 4, quint32(bytes));
    setLe32(m_clip, 4, quint32(m_clip.size() - 8));
    DecodeResult decoded = decodeClipBytes(m_clip);
    if (!decoded.ok() || decoded.clip.frames() != to - from) {
        w.error = decoded.ok() ? ClipError::SdlRefused : decoded.error;
        w.message = decoded.ok() ? u"frames %1 to %2 decode to %3"_s.arg(from).arg(to).arg(decoded.clip.frames())
                                 : decoded.message;
        return w;
    }
    m_window = std::move(decoded.clip);
    m_mostWindow = qMax(m_mostWindow, to - from);
    w.window = ClipWindow{&m_window, from, m_frames};
    return w;
}
