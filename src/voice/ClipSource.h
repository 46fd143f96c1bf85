#pragma once

#include "ClipDecoder.h"

#include <QByteArray>
#include <QString>

#include <memory>

// A clip checked whole before any of it plays, then decoded a stretch at a time as it plays, so that what it
// holds does not grow with the clip's length.
//
// The check is the clip decoder's (ClipDecoder.h) over the whole file, without reading its sound: the size,
// every chunk header and the format; SDL then decodes only windows of the data chunk, each handed to it as a
// clip of its own (the format chunk, then a data chunk of just that window). That is exact for PCM and
// floating point, whose frames decode one by one, in the plain layout SDL reads the same way at any length
// (one "fmt " chunk before the data, no "fact" chunk, the data a whole number of frames). Any other clip
// (mu-law, A-law, ADPCM, a "fact" chunk, an odd layout) is read and decoded whole, as decodeClipFile() does,
// within MaxClipFileBytes. Either way what it accepts is what decodeClipFile() accepts, and its windows are
// that decoding's frames.
class ClipSource
{
public:
    static ClipSource open(const QString &hostPath);
    // The same from bytes held in memory (decodeClipBytes()'s rules).
    static ClipSource fromBytes(const QByteArray &bytes);

    ClipError error() const { return m_error; }
    QString message() const { return m_message; }
    bool ok() const { return m_error == ClipError::None; }
    // Decoded window by window; otherwise decoded whole.
    bool streamed() const { return m_streamed; }

    // As decoded: SDL's sample format, channels, rate, and the clip's frames.
    SDL_AudioFormat format() const { return m_format; }
    int channels() const { return m_channels; }
    int rate() const { return m_rate; }
    qint64 frames() const { return m_frames; }
    bool empty() const { return m_frames == 0; }

    // Frames [from, to) of the clip, decoded (with more around them when it is decoded whole); valid until the
    // next call. An I/O error after the check refuses the window.
    struct Window
    {
        ClipError error = ClipError::None;
        QString message;
        ClipWindow window;
        bool ok() const { return error == ClipError::None; }
    };
    Window window(qint64 from, qint64 to);
    // The most frames decoded at once so far: the clip's frames when it is decoded whole.
    qint64 mostWindowFrames() const { return m_streamed ? m_mostWindow : m_frames; }

private:
    void setUp(qint64 size);
    bool streamable(const ClipLayout &layout);
    void decodeWhole(QByteArrayView bytes);

    ClipError m_error = ClipError::None;
    QString m_message;
    bool m_streamed = false;
    SDL_AudioFormat m_format = 0;
    int m_channels = 0;
    int m_rate = 0;
    qint64 m_frames = 0;

    // Decoded whole.
    DecodedClip m_whole;
    // Streamed: where the sound is read from, the data chunk's first byte, a frame's bytes in the file, and
    // the clip handed to SDL (the format chunk, a data chunk header, then the window's bytes).
    ClipReader m_read;
    std::shared_ptr<void> m_file; // closes the descriptor m_read reads
    qint64 m_dataStart = 0;
    qint64 m_blockBytes = 0;
    qsizetype m_headerBytes = 0;
    QByteArray m_clip;
    DecodedClip m_window;
    qint64 m_mostWindow = 0;
};
