#pragma once

#include "ClipDevice.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdint>

// The clip device over SDL2 audio (SDL's own environment picks the driver: SDL_AUDIODRIVER, e.g. pulseaudio,
// pipewire, alsa, or dummy and disk in tests).
//
// The system output is opened once, when a clip first needs it, and kept: every clip is decoded by SDL,
// converted to the output's format and appended to the output's queue, so consecutive clips join without a
// gap and can never overlap. "CLOSE" releases the clip, not the output; the output is released only after
// idleReleaseMs without a clip. A clip reads as playing (526) until no more than TailFrames of it are left
// in the queue: the tail still plays, and the next clip, queued behind it meanwhile, follows without the
// silence SDL would otherwise pad the last, partial buffer with.
//
// States: closed (524) -OPEN-> open (525; stays 524 when the file or the output failed) -PLAY-> playing (526)
// -queue drained or STOP-> open (525) -CLOSE-> closed (524).
//
// Clips are read by the clip decoder (ClipDecoder.h): whatever it refuses never plays and never blocks; a clip
// with an empty data chunk opens and plays nothing. Without any usable output the
// device never reads 526.
class SdlClipDevice final : public ClipDevice
{
    Q_OBJECT
public:
    struct OutputFormat
    {
        int rate = 0;
        int channels = 0;
        int bytesPerSample = 0; // signed 16-bit native-endian samples
        int frameBytes() const { return channels * bytesPerSample; }
    };

    static constexpr int OutputRate = 48000;
    static constexpr int OutputChannels = 2;
    // Frames per device buffer: the most silence a join can gain, about 11 ms.
    static constexpr int OutputBufferFrames = 512;
    static constexpr int TailFrames = 2 * OutputBufferFrames;
    // Silence put ahead of the first clip after the output opens, so that a sink that starts slowly does
    // not swallow the clip's start.
    static constexpr int LeadInFrames = 1024;
    // The output stays open this long after the last clip: long enough that announcements a minute apart
    // (the shortest interval, the alarm's repeats, a voice test) share one output, so that nothing is
    // reopened and a recording sink (SDL's disk driver) keeps one file; short enough to free the device
    // between hourly announcements.
    static constexpr int DefaultIdleReleaseMs = 90000;
    // After a failed attempt to open the output, wait this long before trying again.
    static constexpr int RetryOutputMs = 3000;

    explicit SdlClipDevice(QObject *parent = nullptr);
    ~SdlClipDevice() override;

    void setCommand(const QString &command) override;
    int Mode() const override;
    qint64 clipLengthMs() const override;
    qint64 remainingMs() const override;

    // Whether the system output is open now, and its format (all zero while it is not).
    bool outputOpen() const { return m_output != 0; }
    OutputFormat outputFormat() const { return m_format; }
    // Closes the system output once what is queued has played (waiting at most that long plus a little);
    // the next clip opens it again.
    void releaseOutput();
    void setIdleReleaseMs(int ms) { m_idle.setInterval(ms); }

private:
    bool ensureOutput();
    bool loadClip();
    qint64 bytesToMs(qint64 bytes) const;
    qint64 queuedBytes() const;
    qint64 tailBytes() const { return qint64(TailFrames) * m_format.frameBytes(); }

    std::uint32_t m_output = 0;
    bool m_sdlAudio = false;
    bool m_freshOutput = false;
    QElapsedTimer m_sinceFailure;
    OutputFormat m_format;

    bool m_open = false;
    QByteArray m_pcm;
    mutable bool m_playing = false;
    qint64 m_playLengthMs = 0;
    QTimer m_idle;
};
