#pragma once

// The one WAV writer of the tree: the voices nirp-voices makes, and the clips the tests and benchmarks make.
// Bytes only; where they go is the caller's business.

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace wav {

// Little-endian fields of 16 and 32 bits, and of `bytes` bytes (1 to 4).
void put16(QByteArray &b, quint16 v);
void put32(QByteArray &b, quint32 v);
void putLittleEndian(QByteArray &b, quint32 v, int bytes);

// The 44-byte RIFF/WAVE header of a file with one fmt chunk of 16 bytes and one data chunk of dataBytes (the
// RIFF size counts the pad byte an odd data chunk is followed by).
QByteArray header(quint16 formatTag, int channels, int rate, int bits, quint32 dataBytes);

// A whole file: that header, the data, and the pad byte after odd data.
QByteArray file(quint16 formatTag, int channels, int rate, int bits, QByteArrayView data);

// A 16-bit PCM file of `count` samples (interleaved frames when channels > 1).
QByteArray pcm16(const std::int16_t *samples, qsizetype count, int channels, int rate);

} // namespace wav
