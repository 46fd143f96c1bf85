#include "TestWav.h"

void put16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xff)).append(char(v >> 8));
}

void put32(QByteArray &b, quint32 v)
{
    put16(b, quint16(v & 0xffff));
    put16(b, quint16(v >> 16));
}

QByteArray wavHeader(quint16 formatTag, int channels, int rate, int bits, quint32 dataBytes)
{
    QByteArray b;
    const int blockAlign = channels * bits / 8;
    b.append("RIFF");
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

QByteArray monoPcm16Wav(const QList<qint16> &samples, int rate)
{
    QByteArray b = wavHeader(1, 1, rate, 16, quint32(samples.size() * 2));
    for (qint16 s : samples)
        put16(b, quint16(s));
    return b;
}
