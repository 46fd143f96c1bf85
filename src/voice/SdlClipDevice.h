#pragma once

#include "ClipDecoder.h"
#include "ClipDevice.h"
#include "ClipPreparer.h"
#include "OutputFormat.h"
#include "OutputQueue.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QLoggingCategory>
#include <QTimer>

#include <array>

#include <chrono>

#include <cstdint>
#include <future>
#include <memory>
#include <optional>

// Why clips are skipped, which output was opened and what SDL said: off by default, switched on with
// QT_LOGGING_RULES="nirp.voice.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcVoice)

// The clip device over SDL2 audio (SDL's own environment picks the driver: SDL_AUDIODRIVER, e.g. pulseaudio,
// pipewire, alsa, or dummy and disk in tests).
//
// Every call into SDL's audio that can wait for the sound server (starting SDL's audio, opening the output,
// closing it, stopping SDL's audio) is made on one audio thread of the device's own, one at a time; the caller's
// thread (the window's) only waits for an opening, and at most OpenWaitMs from the announcement's start (plus
// what is left of the close of the output before, when it is still closing). A server that does not answer
// (stopped, hung) therefore costs the window no more than that: the announcement is dropped with a message, and
// so is every later one while that opening is still waiting; once it comes back, the next announcement plays as
// usual (a late output is kept for it, and released when none comes). A server that stops answering while a clip
// plays holds the output's thread: after StalledOutputMs without a take the clip reads as ended, its sound is
// dropped, and the rest of the announcement meets the reopening above.
//
// The system output is opened for an announcement and closed again IdleReleaseMs after its last clip. SDL's audio
// is started with each output and stopped with it, also after an output that failed to open: SDL settles on a
// driver when its audio starts, and one started while the sound server was gone (falling back to ALSA, say) or
// holding a connection to a server that has gone would keep the clock mute after the server is back. A quiet
// clock thus keeps nothing of SDL's audio, in particular not SDL 2.26's PulseAudio thread for device changes,
// which reads through a null pointer when a request of its own to the server fails (a server that does not answer
// for 30 s, for one); while the output is open the failed answer never reaches it (PulseServerInfoGuard.h).
// Announcements that follow sooner (the ringing alarm's repeats, a continuous voice test) find the output still open.
// While it is open with nothing to play, SDL's audio thread waits in the output queue (OutputQueue.h): it wakes nobody,
// and the next clip starts as soon as it is queued, not behind silence queued ahead of it.
//
// Every clip is checked by the clip decoder (ClipDecoder.h), converted to the output's format and appended to
// the output queue, so consecutive clips join without a gap and can never overlap. prefetch() starts opening the
// output and checks the announcement's clips and converts the start of each ahead, on a worker thread, while the
// caller goes on; OPEN then takes the prepared start (waiting for it if need be) or, for a clip nobody
// announced, prepares it there and then. The rest of a clip is decoded and converted on that worker as it plays,
// a little ahead of the output (ClipPreparer.h, ClipFeed.h), so that a long clip holds no more memory than a
// short one. A clip reads as playing (526) until all of it is queued and no more than TailFrames of it are left
// in the queue: the tail still plays, and the next clip, queued behind it meanwhile, follows without the silence
// SDL would otherwise pad the last, partial buffer with.
//
// States: closed (524) -OPEN-> open (525; stays 524 when the file or the output failed) -PLAY-> playing (526)
// -queue drained or STOP-> open (525) -CLOSE-> closed (524). A clip with an empty data chunk opens and plays
// nothing; whatever the decoder refuses never plays and never blocks. Without any usable output the device
// never reads 526.
class SdlClipDevice final : public ClipDevice
{
    Q_OBJECT
public:
    using OutputFormat = ClipOutputFormat;
    using Prepared = PreparedClip;

    static constexpr int OutputRate = ClipOutputRate;
    static constexpr int OutputChannels = ClipOutputChannels;
    // Frames per device buffer (about 85 ms): what a sound server is asked to buffer. It hardly delays the first
    // sound (the server's buffer is empty when a clip comes, and the first buffer reaches it whole), and it is
    // what carries the sound through a machine that stalls, as SDL 2.26's PulseAudio backend keeps no more than
    // one buffer with the server (figures in docs/sound.md). SDL's audio thread is given a real-time priority
    // where the system allows it.
    static constexpr int OutputBufferFrames = 4096;
    // A clip reads as ended while no more than a buffer of it is still queued. SDL takes a whole buffer at a
    // time, so a clip whose rest is shorter than a buffer has read as ended since SDL's take before: the
    // caller has had a whole buffer's time to queue the next clip behind it, and SDL's next take goes on into
    // that clip instead of padding this one's rest with silence.
    static constexpr int TailFrames = OutputBufferFrames;
    // The first clip of a long announcement is queued in parts (ClipPreparer.h); its first part fills more than
    // a device buffer, so that SDL's first take is all sound.
    static constexpr std::array<int, 4> PartCutsMs = ClipPreparer::PartCutsMs;
    static_assert(PartCutsMs[0] * OutputRate / 1000 >= OutputBufferFrames);
    // The output stays open this long after the last clip.
    static constexpr int IdleReleaseMs = 1500;
    // Within one announcement, or for clips nobody announced, wait this long after a failed attempt to open the
    // output before trying again; each announcement tries afresh.
    static constexpr int RetryOutputMs = 3000;
    // The longest the caller waits for an opening of the output, from its start: longer than an opening takes
    // on PulseAudio and PipeWire, and short enough that the window answers within 100 ms whatever the server
    // does.
    static constexpr int OpenWaitMs = 80;
    // An output that has taken nothing of the sound queued for it this long is held by a server that does not
    // answer: its clip reads as ended, what is queued is dropped rather than played late, and the output is
    // closed and opened again (within OpenWaitMs, as any opening). SDL takes a buffer every 85 ms while the
    // server plays, and a loaded machine's stalls last tens of milliseconds.
    static constexpr int StalledOutputMs = 300;
    // What a close of the output under way may take beyond its own pace (a buffer's wait, two to drain) before
    // an announcement behind it stops waiting for it: a loaded machine's SDL sleeps and thread switches, which
    // stretched closes of 255 ms to over 300. A close waits for no server until its last moment, so an
    // announcement made while one is under way is spoken, not dropped as for a server that has hung.
    static constexpr int CloseSlackMs = 250;

    // What the audio thread opened: the output's id (0 when none could be opened, `error` saying why), its format,
    // its buffer and SDL's driver.
    struct Opened
    {
        std::uint32_t id = 0;
        OutputFormat format;
        int bufferFrames = 0;
        QByteArray driver;
        QString error;
    };
    // The calls that can wait for the sound server, made on the device's audio thread only, one at a time.
    class Opener
    {
    public:
        virtual ~Opener() = default;
        // Starts SDL's audio and opens the system output, running, on `queue`; stops SDL's audio again when the
        // output cannot be opened.
        virtual Opened open(OutputQueue &queue) = 0;
        // Closes an output open() gave, and stops SDL's audio.
        virtual void close(std::uint32_t id) = 0;
    };
    // SDL's own calls.
    static std::shared_ptr<Opener> sdlOpener();

    explicit SdlClipDevice(QObject *parent = nullptr);
    // With another opener (tests: one that makes the server hang or fail).
    explicit SdlClipDevice(std::shared_ptr<Opener> opener, QObject *parent = nullptr);
    ~SdlClipDevice() override;

    void setCommand(const QString &command) override;
    void command(Command c);
    int Mode() const override;
    qint64 clipLengthMs() const override;
    qint64 remainingMs() const override;
    void prefetch(const QStringList &clipPaths) override;
    // Prepares the clips and opens the output now, and places the first clip so that its first frame reaches
    // the loudspeaker at `at`: the output hands out silence meanwhile, and its first clip's sound from the
    // frame that reaches it then (read off the times of SDL's takes, see
    // OutputQueue::placeAt). The announcement that comes with a prefetch() of the same clips, from
    // PlanEarlyMs before `at` to PlanLateMs after it, finds the first clip queued; anything else drops it.
    void expectAt(const QDateTime &at, const QStringList &clipPaths) override;
    // How far ahead a plan may be made.
    static constexpr int PlanLeadMinMs = 100;
    static constexpr int PlanLeadMaxMs = 5000;
    static constexpr int PlanEarlyMs = 50;
    static constexpr int PlanLateMs = 500;
    // The sound server's start of a stream, in microseconds (see serverStartDelay()): PipeWire's PulseAudio
    // server (pipewire-pulse) starts one some 5 ms after its first buffer, PulseAudio at once.
    static constexpr int PipeWirePulseStartUs = 5000;
    // Whether a plan waits for its announcement.
    bool planned() const { return m_plan.has_value(); }

    // Loads SDL2 on a worker thread, once, so that the announcement to come does not wait for the library and
    // the thirty it brings. Until then the clock holds none of them; nothing of SDL runs before that
    // announcement.
    void expectSoon() override;
    // For a program that announces right after its start (nirp-say): loads SDL2 (on the caller's thread) and
    // starts opening the output on the audio thread while the caller goes on; the announcement's prefetch()
    // takes that opening as its own.
    void openOutputSoon();

    // Whether the system output is open now, and its format (all zero while it is not).
    bool outputOpen() const { return m_output != 0; }
    // Whether SDL's audio is up now (started and stopped on the audio thread, with each output).
    static bool audioStarted();
    // Whether an opening is under way on the audio thread (and SDL's audio up for it).
    bool opening() const { return m_opening.has_value(); }
    // SDL's driver of the open output (empty while none is open).
    QByteArray outputDriver() const { return m_output != 0 ? m_driver : QByteArray(); }
    OutputFormat outputFormat() const { return m_format; }
    // Closes the system output once what is queued has played (waiting at most that long plus a little), and
    // waits (at most CloseWaitMs) for the audio thread to have closed it; the next clip opens it again.
    void releaseOutput();
    static constexpr int CloseWaitMs = 2000;
    // The program ends: from here on nothing plays. What plays stops at once, and the output is not closed but
    // left to the process's end: SDL's close first sleeps while two of its buffers drain (170 ms), and a server
    // that does not answer holds it for as long as it likes. The audio thread is waited for ExitWaitMs at most
    // (an idle release or an opening may be under way, which a server that answers finishes well within that),
    // and let go when it is still busy then.
    void leaveForExit();
    static constexpr int ExitWaitMs = 300;
    // SDL's audio, or the audio thread in a call into it, was left running (leaveForExit(), or an end that gave up
    // waiting for the server): the process must then end without running its libraries' destructors, which would
    // free what those threads still use.
    static bool leftRunning();
    void setIdleReleaseMs(int ms) { m_idle.setInterval(ms); }
    // How long callers wait for an opening (OpenWaitMs); tests on a loaded machine wait longer.
    void setOpenWaitMs(int ms) { m_openWaitMs = ms; }
    // How long an output may take nothing before it counts as stalled (StalledOutputMs); likewise.
    void setStalledOutputMs(int ms) { m_stalledMs = ms; }
    // How many times the system output has been opened, for tests and benchmarks.
    int outputOpenings() const { return m_openings; }

private:
    class AudioThread;
    struct Ahead
    {
        QString path;
        std::shared_future<Prepared> clip;
        std::shared_ptr<ClipFeed> rest;
    };

    struct Opening
    {
        std::future<Opened> result;
        std::shared_ptr<OutputQueue> queue;
        QElapsedTimer since;
        qint64 waitMs = 0; // how long callers wait for it from its start
        bool told = false; // the caller has been told that it takes too long
    };

    // Closes the output and stops SDL's audio on the audio thread, once nothing is left to play.
    void releaseInBackground();
    // Lets go of the open output (if any) and has the audio thread close it; its future tells when it has.
    // `drains`: SDL's output still runs, and its close begins with the drain sleep; not so for an output that
    // stopped or that a server holds.
    std::shared_future<void> closeOutput(bool drains = true);
    // Starts opening the output on the audio thread; callers wait for it up to OpenWaitMs from now.
    void startOpening();
    // Takes the opening's result once it is there: the output, or why there is none.
    void takeOpening();
    void checkLateOpening();
    bool ensureOutput();
    void finishPrefetch();
    // Nothing more of the clips prepared ahead, nor of the open one, is wanted: their workers are let go.
    void dropFeeds();
    Prepared prepareNow(const QString &path);
    // Drops a plan (expectAt()) that no announcement took, and its sound.
    void dropPlan();
    // Takes the adopted plan's placed clip as the open clip; false when there is none to take.
    bool openPlacedClip();
    // From the first take of a buffer by an output that had played all it had to that buffer's first frame
    // at the loudspeaker: the sound server's start of a stream.
    std::chrono::nanoseconds serverStartDelay() const;
    void openClip();
    void play();
    // Queues the rest of the clip being played to stream on (returns its bytes still to come), or, for a clip
    // without one, tells the queue what follows it.
    qint64 queueRest(OutputQueue::Next after);
    // Lets go of the rest of the clip, and what of it is converted ahead.
    void dropRest();
    qint64 bytesPerSecond() const { return qint64(m_format.rate) * m_format.frameBytes(); }
    qint64 bytesToMs(qint64 bytes) const;
    qint64 queuedBytes() const;
    // The open output has taken nothing of its queue for StalledOutputMs.
    bool outputStalled() const;
    // The output plays: open, not stopped and not stalled.
    bool outputLive() const;
    // What is still to come of the open clip: queued, or still to be converted.
    qint64 clipBytesLeft() const;
    // What follows the open clip: the announcement's next clip, its end, or, for a clip nobody announced,
    // maybe more.
    OutputQueue::Next nextAfterClip() const;
    qint64 tailBytes() const { return qint64(TailFrames) * m_format.frameBytes(); }

    std::shared_ptr<Opener> m_opener;
    std::shared_ptr<AudioThread> m_audio;
    std::optional<Opening> m_opening;
    int m_openWaitMs = OpenWaitMs;
    int m_stalledMs = StalledOutputMs;
    std::shared_future<void> m_closing; // the audio thread's close of the output before
    QElapsedTimer m_closingSince;
    qint64 m_closingDrainMs = 0; // how long a close is waited for before its server: a buffer, two to drain, slack
    QTimer m_lateOpening;        // looks for an opening the caller gave up waiting for
    QByteArray m_driver;
    QByteArray m_firstDriver; // the driver of the first output that opened
    bool m_fallback = false;  // the open output is on another driver than that: it is not kept after its announcement

    std::uint32_t m_output = 0;
    bool m_left = false;   // leaveForExit(): nothing opens any more
    bool m_raised = false; // SDL's audio thread of this output has been found (and given its priority)
    int m_openings = 0;
    QElapsedTimer m_sinceFailure;
    OutputFormat m_format;

    // The announcement's clips being prepared on the worker, in order; OPEN takes them from the front.
    QList<Ahead> m_ahead;
    struct Plan
    {
        std::chrono::steady_clock::time_point at;
        QStringList paths;
        std::shared_ptr<OutputQueue> queue;
        std::shared_future<qint64> placed; // bytes of the first clip queued; 0 when it could not be
        bool adopted = false;              // the announcement has come (its prefetch())
    };
    std::optional<Plan> m_plan;
    bool m_placedClip = false; // the open clip is queued already, placed by a plan
    QTimer m_planExpiry;       // drops a plan whose announcement has not come by PlanLateMs after its moment
    bool m_announced = false;  // the open clip was announced ahead (prefetch())
    std::future<void> m_worker;
    std::future<void> m_loader;

    std::shared_ptr<OutputQueue> m_queue; // the open output's
    bool m_open = false;
    QByteArray m_pcm;
    std::shared_ptr<ClipFeed> m_rest; // the rest of the open clip, when m_pcm is only its start
    std::future<void> m_nowWorker;    // converts the rest of a clip nobody announced
    bool m_playing = false;
    qint64 m_playLengthMs = 0;
    QTimer m_idle;
};
