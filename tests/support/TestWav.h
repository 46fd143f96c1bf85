#pragma once

// WAV files built byte by byte, so that the code under test meets files it did not make.

#include <QByteArray>
#include <QList>

// Little-endian fields.
void put16(QByteArray &b, quint16 v);
void put32(QByteArray &b, quint32 v);

// The 44-byte RIFF/WAVE header of a file with one fmt chunk of 16 bytes and one data chunk of dataBytes
// (the RIFF size counts the pad byte an odd data chunk is followed by).
QByteArray wavHeader(quint16 formatTag, int channels, int rate, int bits, quint32 dataBytes);

// A mono 16-bit PCM file with the given samples.
QByteArray monoPcm16Wav(const QList<qint16> &samples, int rate);
