#pragma once

#include "ClipDecoder.h"
#include "ClipDevice.h"
#include "OutputQueue.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QLoggingCategory>
#include <QTimer>

#include <array>

#include <cstdint>
#include <future>
#include <memory>

// Why clips are skipped, which output was opened and what SDL said: off by default, switched on with
// QT_LOGGING_RULES="nirp.voice.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcVoice)

// The clip device over SDL2 audio (SDL's own environment picks the driver: SDL_AUDIODRIVER, e.g. pulseaudio,
// pipewire, alsa, or dummy and disk in tests).
//
// The system output is opened for an announcement and closed again IdleReleaseMs after its last clip, on a
// worker thread (SDL's close waits for the sound server). Announcements that follow sooner (the ringing alarm's
// repeats, a continuous voice test) find it still open. While it is open with nothing to play, SDL's audio thread waits
// in the output queue (OutputQueue.h): it wakes nobody, and the next clip starts as soon as it is queued, not behind
// silence queued ahead of it. SDL's audio subsystem is started with the output and stopped with it: SDL 2.26's
// PulseAudio backend runs a thread for device changes as long as its audio is up, and that thread reads through a null
// pointer when a request of its own to the server fails (a server that does not answer for 30 s, for one). A quiet
// clock has no such thread, and while the output is open the failed answer never reaches it (PulseServerInfoGuard.h).
//
// Every clip is decoded by the clip decoder (ClipDecoder.h), converted to the output's format and appended to
// the output queue, so consecutive clips join without a gap and can never overlap. prefetch() opens the
// output and decodes and converts the announcement's clips ahead, on a worker thread, while the caller goes
// on; OPEN then takes the prepared clip (waiting for it if need be) or, for a clip nobody announced, prepares
// it there and then. A clip reads as playing (526) until no more than TailFrames of it are left in the queue:
// the tail still plays, and the next clip, queued behind it meanwhile, follows without the silence SDL would
// otherwise pad the last, partial buffer with.
//
// States: closed (524) -OPEN-> open (525; stays 524 when the file or the output failed) -PLAY-> playing (526)
// -queue drained or STOP-> open (525) -CLOSE-> closed (524). A clip with an empty data chunk opens and plays
// nothing; whatever the decoder refuses never plays and never blocks. Without any usable output the device
// never reads 526.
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
        friend bool operator==(const OutputFormat &, const OutputFormat &) = default;
    };

    static constexpr int OutputRate = 48000;
    static constexpr int OutputChannels = 2;
    // Frames per device buffer (about 85 ms): what a sound server is asked to buffer. It adds little to the
    // first sound (a millisecond or two against 1024 frames, measured): the server's buffer is empty when a
    // clip comes, and the first buffer reaches it whole, so it plays at once. But it is what carries the sound through
    // a machine that stalls (a busy virtual machine's host, say), as SDL 2.26's PulseAudio backend keeps no more than
    // one buffer with the server. Measured on a PulseAudio null sink with every core stalled once a second: 1024 frames
    // ran dry at every stall of 30 ms, 2048 at most of them, 4096 at none up to 30 ms and at stalls of 60 ms for 10 ms
    // only. SDL's audio thread is given a real-time priority where the system allows it.
    static constexpr int OutputBufferFrames = 4096;
    // A clip reads as ended while no more than a buffer of it is still queued. SDL takes a whole buffer at a
    // time, so a clip whose rest is shorter than a buffer has read as ended since SDL's take before: the
    // caller has had a whole buffer's time to queue the next clip behind it, and SDL's next take goes on into
    // that clip instead of padding this one's rest with silence.
    static constexpr int TailFrames = OutputBufferFrames;
    // The first clip of an announcement that is longer than twice the first cut is converted in parts, cut at
    // these times: its first 100 ms (more than a device buffer, so that SDL's first take is all sound) are
    // queued at once, and each later part is twice as long as the one before it, so that it has all the time
    // the parts before it take to play to be converted. The conversion then only has to keep to twice the
    // speed of the sound; one part of 900 ms behind the first 100 ms asked for nine times, which a fully
    // loaded machine missed now and then (a silence of up to 90 ms in the clip).
    static constexpr std::array<int, 4> PartCutsMs{100, 300, 700, 1500};
    static_assert(PartCutsMs[0] * OutputRate / 1000 >= OutputBufferFrames);
    // The output stays open this long after the last clip.
    static constexpr int IdleReleaseMs = 1500;
    // After a failed attempt to open the output, wait this long before trying again.
    static constexpr int RetryOutputMs = 3000;

    explicit SdlClipDevice(QObject *parent = nullptr);
    ~SdlClipDevice() override;

    void setCommand(const QString &command) override;
    void command(Command c);
    int Mode() const override;
    qint64 clipLengthMs() const override;
    qint64 remainingMs() const override;
    void prefetch(const QStringList &clipPaths) override;

    // Loads SDL2 on a worker thread, once, so that the announcement to come does not wait for the library and
    // the thirty it brings. Until then the clock holds none of them; nothing of SDL runs before that
    // announcement.
    void expectSoon() override;

    // Whether the system output is open now, and its format (all zero while it is not).
    bool outputOpen() const { return m_output != 0; }
    // Whether SDL's audio subsystem is up now.
    bool audioStarted() const { return m_sdlAudio; }
    OutputFormat outputFormat() const { return m_format; }
    // Closes the system output once what is queued has played (waiting at most that long plus a little);
    // the next clip opens it again.
    void releaseOutput();
    void setIdleReleaseMs(int ms) { m_idle.setInterval(ms); }
    // How many times the system output has been opened, for tests and benchmarks.
    int outputOpenings() const { return m_openings; }

    // A clip ready to queue: converted to `format`, or the reason it cannot play.
    struct Prepared
    {
        ClipError error = ClipError::None;
        QString message;
        QByteArray pcm;
        OutputFormat format;
        bool more = false; // pcm is the clip's start; the rest follows in parts (Ahead::rest)
    };

private:
    struct Ahead
    {
        QString path;
        std::shared_future<Prepared> clip;
        QList<std::shared_future<Prepared>> rest;
    };

    bool ensureAudio();
    void stopAudio();
    // Closes the output and stops SDL's audio on a worker thread, once nothing is left to play.
    void releaseInBackground();
    void finishRelease();
    // Lets go of the open output (if any) and returns it, for the caller to close.
    std::uint32_t takeOutput();
    bool ensureOutput();
    void finishPrefetch();
    Prepared prepareNow(const QString &path);
    void openClip();
    void play();
    qint64 bytesToMs(qint64 bytes) const;
    qint64 queuedBytes() const;
    // What follows the open clip: the announcement's next clip, its end, or, for a clip nobody announced,
    // maybe more.
    OutputQueue::Next nextAfterClip() const;
    qint64 tailBytes() const { return qint64(TailFrames) * m_format.frameBytes(); }

    std::uint32_t m_output = 0;
    bool m_sdlAudio = false;
    bool m_raised = false; // SDL's audio thread of this output has been found (and given its priority)
    int m_openings = 0;
    QElapsedTimer m_sinceFailure;
    OutputFormat m_format;

    // The announcement's clips being prepared on the worker, in order; OPEN takes them from the front.
    QList<Ahead> m_ahead;
    bool m_announced = false; // the open clip was announced ahead (prefetch())
    std::future<void> m_worker;
    std::future<void> m_loader;
    std::future<void> m_releasing; // SDL's close of the released output, and its audio's stop

    OutputQueue m_queue;
    bool m_open = false;
    QByteArray m_pcm;
    QList<std::shared_future<Prepared>> m_rest; // the rest of the open clip, when m_pcm is only its start
    bool m_playing = false;
    qint64 m_playLengthMs = 0;
    QTimer m_idle;
};
