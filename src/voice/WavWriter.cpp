/*
 * Builds WAV files in memory: a 44-byte header, the samples, and a zero byte where their length is
 * odd. Values are written by shifts, low byte first, whatever the host's byte order.
 */
#include "WavWriter.h"

namespace wav {

void put16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xff)).append(char(v >> 8));
}

void put32(QByteArray &b, quint32 v)
{
    put16(b, quint16(v & 0xffff));
    put16(b, quint16(v >> 16));
}

// `bytes` is at most 4, as a wider shift of `v` is undefined; 0x123456 in 3 bytes gives 56 34 12.
void putLittleEndian(QByteArray &b, quint32 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

QByteArray header(quint16 formatTag, int channels, int rate, int bits, quint32 dataBytes)
{
    QByteArray b;
    b.reserve(44);
    const int blockAlign = channels * bits / 8;
    b.append("RIFF");
    // Counts what follows this field, padding included: 3 data bytes give 40, while the data
    // chunk's own size stays 3.
    put32(b, 36 + dataBytes + (dataBytes & 1));
    b.append("WAVEfmt ");
    put32(b, 16);
    put16(b, formatTag);
    put16(b, quint16(channels));
    put32(b, quint32(rate));
    put32(b, quint32(rate * blockAlign));
    put16(b, quint16(blockAlign));
    put16(b, quint16(bits));
    b.append("data");
    put32(b, dataBytes);
    return b;
}

QByteArray file(quint16 formatTag, int channels, int rate, int bits, QByteArrayView data)
{
    QByteArray b = header(formatTag, channels, rate, bits, quint32(data.size()));
    b.reserve(b.size() + data.size() + 1);
    b.append(data);
    if (data.size() % 2 != 0)
        b.append('\0');
    return b;
}

// `count` is samples over all channels, not frames; -2 is stored as FE FF.
QByteArray pcm16(const std::int16_t *samples, qsizetype count, int channels, int rate)
{
    QByteArray data;
    data.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i)
        put16(data, quint16(samples[i]));
    return file(1, channels, rate, 16, data);
}

} // namespace wav
