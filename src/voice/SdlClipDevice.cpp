// The SDL clip device. One file past 600 lines: the announcement's clips, the output's life on the audio thread
// and the plan for an announcement due at a known moment are one state machine over the same members (the
// queue, the output, the clips ahead), and each step reads them all; split, every part would reach into the
// others. The per-clip plan (reading, decoding, cutting, converting) lives apart, in ClipPreparer.
#include "SdlClipDevice.h"

#include "ClipPath.h"
#include "ClipSource.h"
#include "PulseServerInfoGuard.h"

#include "SdlLibrary.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcVoice, "nirp.voice", QtWarningMsg)

namespace {

// Every hint and environment variable SDL's audio reads, set once before anything of SDL runs: SDL's hints
// have no lock and setenv races with any getenv, and the clip decoder's worker reads both while the audio
// thread starts SDL's audio.
void prepareAudio()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Qt owns the process; SDL must not take SIGINT and SIGTERM.
        sdl()->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        sdl()->SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Nirp");
        sdl()->SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Talking clock");
        // SDL's audio thread asks for a real-time policy (directly, or through rtkit), so that a busy machine
        // cannot starve the small buffer it fills; where neither is allowed it keeps its normal priority.
        sdl()->SetHint(SDL_HINT_THREAD_FORCE_REALTIME_TIME_CRITICAL, "1");
        // The sound server learns whose stream it is: the application "nirp", with no media role, since a
        // role would give it that role's volume (an "event" stream follows the system sounds' slider) instead
        // of one of its own. libpulse reads these when SDL connects; a value the user set already wins. SDL's
        // PipeWire backend names a role ("Game") when given none: null takes it away again.
        setenv("PULSE_PROP_application.icon_name", "nirp", 0);
        setenv("PULSE_PROP_application.id", "io.github.nirp.Nirp", 0);
        setenv("PIPEWIRE_PROPS",
               "{ media.role = null application.icon-name = nirp application.id = io.github.nirp.Nirp }", 0);
        // SDL's audio brings up its events, whose start and stop add and remove hint callbacks: kept up for
        // good from here, so that SDL's audio starting and stopping on the audio thread never writes SDL's hints.
        sdl()->InitSubSystem(SDL_INIT_EVENTS);
    });
}

// SDL asks for a real-time policy for its audio thread only through rtkit on D-Bus; where there is none but
// the process may use one itself (root, or an RLIMIT_RTPRIO), give SDL's output threads a low real-time
// priority here. Nothing changes where neither is allowed. False while SDL's thread has not named itself yet.
bool raiseAudioThreads()
{
    bool found = false;
    QDir tasks(u"/proc/self/task"_s);
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid) + u"/comm"_s);
        if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("SDLAudioP"))
            continue;
        found = true;
        const pid_t thread = pid_t(tid.toInt());
        if ((sched_getscheduler(thread) & ~SCHED_RESET_ON_FORK) != SCHED_OTHER)
            continue;
        sched_param param{};
        // Below the sound server's own real-time threads (PulseAudio's run at 5, PipeWire's at 20 or more), so
        // that they, which take this thread's sound to the device, never wait for it.
        param.sched_priority = 4;
        if (sched_setscheduler(thread, SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0)
            qCDebug(lcVoice) << "SDL's audio thread" << thread << "runs with a real-time priority";
        else
            qCDebug(lcVoice) << "SDL's audio thread keeps its normal priority:" << std::strerror(errno);
    }
    return found;
}

// Whether SDL's audio is up, as the audio thread left it.
std::atomic<bool> sdlAudioUp = false;
// SDL's audio, or the audio thread, was left running for the process's end.
std::atomic<bool> audioLeftRunning = false;

// Keeps a queue that SDL's audio thread may still fill from as long as the process runs: never freed (and
// reachable, so no leak), since that thread may take from it until the very end.
void keepUntilExit(std::shared_ptr<OutputQueue> queue)
{
    static auto *const kept = new std::vector<std::shared_ptr<OutputQueue>>;
    queue->close();
    kept->push_back(std::move(queue));
}

void stopSdlAudio()
{
    std::unique_lock lock(ClipPreparer::audioStopLock());
    sdl()->QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudioUp = false;
}

class SdlOpener final : public SdlClipDevice::Opener
{
public:
    SdlClipDevice::Opened open(OutputQueue &queue) override
    {
        SdlClipDevice::Opened opened;
        if (sdl() == nullptr) {
            opened.error = u"SDL2 cannot be loaded: "_s + sdlLoadError();
            return opened;
        }
        prepareAudio();
        // An opening that fails closes what it opened.
        const SdlFreesHeld held;
        // SDL picks its driver here, afresh for every output.
        if (sdl()->InitSubSystem(SDL_INIT_AUDIO) != 0) {
            opened.error = u"SDL's audio did not start: "_s + QString::fromUtf8(sdl()->GetError());
            return opened;
        }
        sdlAudioUp = true;
        opened.driver = sdl()->GetCurrentAudioDriver();
        SDL_AudioSpec want{};
        want.freq = SdlClipDevice::OutputRate;
        want.format = AUDIO_S16SYS;
        want.channels = SdlClipDevice::OutputChannels;
        want.samples = SdlClipDevice::OutputBufferFrames;
        want.callback = &OutputQueue::fillCallback;
        want.userdata = &queue;
        SDL_AudioSpec have{};
        // Rate and channel count may follow the system (clips are converted to them anyway); the sample format
        // stays 16-bit, and SDL converts if the hardware wants another.
        const SDL_AudioDeviceID id = sdl()->OpenAudioDevice(
            nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        if (id == 0 || have.freq <= 0 || have.channels == 0) {
            opened.error = QString::fromUtf8(opened.driver) + u": "_s + QString::fromUtf8(sdl()->GetError());
            if (id != 0)
                sdl()->CloseAudioDevice(id);
            // Not kept up for the next try: that one starts SDL's audio afresh, on the driver there is by then.
            stopSdlAudio();
            return opened;
        }
        queue.setBufferTime(std::chrono::microseconds(qint64(have.samples) * 1000000 / have.freq));
        // Running from the start: with nothing queued SDL's thread waits in the queue, and the sound server gets
        // nothing before the first clip, not even silence.
        sdl()->PauseAudioDevice(id, 0);
        opened.id = id;
        opened.format = SdlClipDevice::OutputFormat{have.freq, have.channels, 2};
        opened.bufferFrames = have.samples;
        return opened;
    }

    void close(std::uint32_t id) override
    {
        const SdlFreesHeld held;
        if (id != 0)
            sdl()->CloseAudioDevice(id);
        stopSdlAudio();
    }
};

} // namespace

// One thread that runs the device's jobs in order. Its end waits a little for the jobs left; a thread a
// sound server keeps waiting is let go then, holding what its jobs need, and ends with the process.
class SdlClipDevice::AudioThread
{
public:
    AudioThread() : m_jobs(std::make_shared<Jobs>())
    {
        m_thread = std::thread([jobs = m_jobs] {
            const SdlThreadCleanup cleanup;
            while (true) {
                std::function<void()> job;
                {
                    std::unique_lock lock(jobs->mutex);
                    jobs->wake.wait(lock, [&] { return jobs->stop || !jobs->queue.empty(); });
                    if (jobs->queue.empty())
                        return;
                    job = std::move(jobs->queue.front());
                    jobs->queue.pop_front();
                }
                job();
            }
        });
    }

    ~AudioThread() { end(std::chrono::milliseconds(SdlClipDevice::CloseWaitMs)); }

    // Ends the thread once the jobs posted have run, waiting `wait` at most: false when it was let go, still busy.
    bool end(std::chrono::milliseconds wait)
    {
        if (!m_thread.joinable())
            return true;
        std::future<void> done = post([] {});
        {
            std::lock_guard lock(m_jobs->mutex);
            m_jobs->stop = true;
        }
        m_jobs->wake.notify_one();
        if (done.wait_for(wait) == std::future_status::ready) {
            m_thread.join();
            return true;
        }
        m_thread.detach();
        audioLeftRunning = true;
        return false;
    }

    template <typename F> auto post(F f) -> std::future<decltype(f())>
    {
        auto task = std::make_shared<std::packaged_task<decltype(f())()>>(std::move(f));
        auto result = task->get_future();
        {
            std::lock_guard lock(m_jobs->mutex);
            m_jobs->queue.push_back([task] { (*task)(); });
        }
        m_jobs->wake.notify_one();
        return result;
    }

private:
    struct Jobs
    {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> queue;
        bool stop = false;
    };
    std::shared_ptr<Jobs> m_jobs;
    std::thread m_thread;
};

bool SdlClipDevice::audioStarted()
{
    return sdlAudioUp;
}

bool SdlClipDevice::leftRunning()
{
    return audioLeftRunning;
}

std::shared_ptr<SdlClipDevice::Opener> SdlClipDevice::sdlOpener()
{
    static const std::shared_ptr<Opener> opener = std::make_shared<SdlOpener>();
    return opener;
}

SdlClipDevice::SdlClipDevice(QObject *parent) : SdlClipDevice(sdlOpener(), parent) {}

SdlClipDevice::SdlClipDevice(std::shared_ptr<Opener> opener, QObject *parent)
    : ClipDevice(parent), m_opener(std::move(opener)), m_audio(std::make_shared<AudioThread>()),
      m_queue(std::make_shared<OutputQueue>())
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(IdleReleaseMs);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (!m_open && Mode() != ModePlaying && !m_plan)
            releaseInBackground();
    });
    m_planExpiry.setSingleShot(true);
    connect(&m_planExpiry, &QTimer::timeout, this, [this] {
        if (m_plan && !m_plan->adopted)
            dropPlan();
    });
    m_lateOpening.setInterval(50);
    connect(&m_lateOpening, &QTimer::timeout, this, &SdlClipDevice::checkLateOpening);
}

SdlClipDevice::~SdlClipDevice()
{
    dropPlan();
    finishPrefetch();
    if (m_nowWorker.valid())
        m_nowWorker.wait();
    releaseOutput();
    if (m_opening) {
        // An opening that has not come back: whatever it opens is closed behind it, on the audio thread, which
        // is let go if the server keeps it (AudioThread's end).
        m_audio->post([opener = m_opener, opening = std::make_shared<Opening>(std::move(*m_opening))] {
            if (const Opened opened = opening->result.get(); opened.id != 0)
                opener->close(opened.id);
        });
        m_opening.reset();
    }
    m_audio.reset();
    if (m_loader.valid())
        m_loader.wait();
}

void SdlClipDevice::leaveForExit()
{
    if (m_left)
        return;
    m_left = true;
    m_idle.stop();
    m_lateOpening.stop();
    finishPrefetch();
    m_open = false;
    m_playing = false;
    m_pcm.clear();
    m_rest = {};
    // SDL's audio thread goes on taking from the queue (silence from now on) until the process ends.
    if (m_output != 0) {
        m_queue->clear();
        keepUntilExit(m_queue);
        m_output = 0;
        audioLeftRunning = true;
    }
    // What an opening under way opens stays open likewise.
    if (m_opening) {
        keepUntilExit(m_opening->queue);
        m_opening.reset();
        audioLeftRunning = true;
    }
    m_audio->end(std::chrono::milliseconds(ExitWaitMs));
}

void SdlClipDevice::releaseInBackground()
{
    m_idle.stop();
    if (m_output == 0)
        return;
    // Nothing is left to play: the last clip ended IdleReleaseMs ago. SDL's close waits for its audio thread,
    // which waits for the sound server: 50-500 ms on PulseAudio, and as long as a server that stopped answering
    // takes. The window's thread goes on meanwhile; the next output is opened behind it on the audio thread.
    closeOutput();
}

std::shared_future<void> SdlClipDevice::closeOutput(bool drains)
{
    if (m_output == 0)
        return {};
    // SDL's audio thread may be waiting in the queue for more sound; it has to be let go to end. What is still
    // queued (an output that stopped, or stalled) is not played late.
    m_queue->clear();
    m_queue->close();
    m_format = OutputFormat{};
    m_playing = false;
    m_closing = m_audio
                    ->post([opener = m_opener, output = std::exchange(m_output, 0), queue = m_queue] {
                        QElapsedTimer took;
                        took.start();
                        opener->close(output);
                        qCDebug(lcVoice) << "sound output released and SDL audio stopped, on the audio thread, in"
                                         << took.elapsed() << "ms";
                    })
                    .share();
    m_closingSince.start();
    m_closingDrainMs =
        drains ? 3 * std::chrono::ceil<std::chrono::milliseconds>(m_queue->bufferTime()).count() + CloseSlackMs : 0;
    return m_closing;
}

void SdlClipDevice::expectSoon()
{
    if (!m_loader.valid())
        m_loader = std::async(std::launch::async, [] { sdl(); });
}

void SdlClipDevice::openOutputSoon()
{
    if (m_left || m_output != 0 || m_opening || sdl() == nullptr)
        return;
    // Every hint is set before the audio thread reads any (see prefetch()).
    prepareAudio();
    prepareClipDecoding();
    startOpening();
}

void SdlClipDevice::startOpening()
{
    Opening opening;
    opening.queue = std::make_shared<OutputQueue>();
    opening.waitMs = m_openWaitMs;
    opening.since.start();
    opening.result = m_audio->post([opener = m_opener, queue = opening.queue] { return opener->open(*queue); });
    m_opening = std::move(opening);
}

void SdlClipDevice::takeOpening()
{
    m_lateOpening.stop();
    const qint64 took = m_opening->since.elapsed();
    const Opened opened = m_opening->result.get();
    const std::shared_ptr<OutputQueue> queue = std::move(m_opening->queue);
    m_opening.reset();
    if (opened.id == 0) {
        qCDebug(lcVoice).noquote() << "no sound output:" << opened.error;
        m_sinceFailure.start();
        return;
    }
    m_sinceFailure.invalidate();
    m_output = opened.id;
    m_format = opened.format;
    m_driver = opened.driver;
    if (m_firstDriver.isEmpty())
        m_firstDriver = opened.driver;
    // SDL fell back to another driver (the server was gone when SDL's audio started): the output is let go as
    // soon as its announcement ends, so that the next one looks for the server again.
    m_fallback = m_driver != m_firstDriver && !qEnvironmentVariableIsSet("SDL_AUDIODRIVER");
    m_queue = queue;
    ++m_openings;
    m_raised = raiseAudioThreads();
    qCDebug(lcVoice) << "sound output open in" << took << "ms: SDL audio driver" << opened.driver << ","
                     << opened.format.rate << "Hz," << opened.format.channels << "channels," << opened.bufferFrames
                     << "frames a buffer; server information requests"
                     << (pulse_guard::inEffect() ? "guarded" : "NOT guarded");
}

void SdlClipDevice::checkLateOpening()
{
    if (!m_opening) {
        m_lateOpening.stop();
        return;
    }
    if (m_opening->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    qCDebug(lcVoice) << "the sound server answered after" << m_opening->since.elapsed() << "ms";
    takeOpening();
    // Too late for the announcement that asked for it; kept for the next one, and released if none comes.
    if (m_output != 0 && !m_open)
        m_idle.start();
}

bool SdlClipDevice::ensureOutput()
{
    if (m_left)
        return false;
    if (m_output != 0) {
        // A device that went away (unplugged, server gone) is reopened on whatever is there now, and so is
        // one a server holds (stopped, hung).
        if (outputStalled()) {
            qCWarning(lcVoice) << "the sound output has taken nothing for" << m_queue->untakenFor().count()
                               << "ms; its sound is dropped and the output opened again";
        } else if (sdl()->GetAudioDeviceStatus(m_output) != SDL_AUDIO_STOPPED) {
            return true;
        } else {
            qCDebug(lcVoice) << "the sound output stopped; opening it again";
        }
        closeOutput(false);
    }
    if (!m_opening) {
        if (m_sinceFailure.isValid() && !m_sinceFailure.hasExpired(RetryOutputMs))
            return false;
        // Loaded here, not in the opening's time: loading does not wait for the server.
        if (sdl() == nullptr) {
            qCDebug(lcVoice) << "no sound: SDL2 cannot be loaded:" << sdlLoadError();
            m_sinceFailure.start();
            return false;
        }
        // The close of the output before, when still under way, goes first on the audio thread, and the opening
        // behind it. SDL's close lets its output's thread end the wait for the device it may be in (a buffer's
        // time while the output plays) and then sleeps while two of its buffers drain (255 ms in all, more on a
        // loaded machine: CloseSlackMs): the caller waits for what is left of that, and then, for the rest of the
        // close and the opening, OpenWaitMs as for an opening alone.
        qint64 drainLeft = 0;
        if (m_closing.valid()) {
            if (m_closing.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
                m_closing = {};
            else
                drainLeft = qMax<qint64>(0, m_closingDrainMs - m_closingSince.elapsed());
        }
        startOpening();
        m_opening->waitMs += drainLeft;
    }
    // An opening is waited for OpenWaitMs from its start at most, whatever the server does; one that an
    // earlier announcement started and gave up on is not waited for again.
    const qint64 left = m_opening->waitMs - m_opening->since.elapsed();
    if (m_opening->result.wait_for(std::chrono::milliseconds(qMax<qint64>(0, left))) == std::future_status::ready) {
        takeOpening();
        return m_output != 0;
    }
    if (!m_opening->told) {
        if (m_closing.valid() && m_closing.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            qCWarning(lcVoice) << "the sound server has not let the last output go after" << m_closingSince.elapsed()
                               << "ms: announcements are dropped until it does";
        else
            qCWarning(lcVoice) << "the sound server has not answered for" << m_opening->since.elapsed()
                               << "ms: announcements are dropped until it does";
        m_opening->told = true;
    } else {
        qCDebug(lcVoice) << "still no answer from the sound server after" << m_opening->since.elapsed() << "ms";
    }
    m_lateOpening.start();
    return false;
}

void SdlClipDevice::releaseOutput()
{
    m_idle.stop();
    if (m_output != 0) {
        // Let the tail of the last clip play out; a vanished device drains nothing, hence the bound.
        const qint64 queued = queuedBytes();
        if (queued > 0) {
            QElapsedTimer waited;
            waited.start();
            const qint64 limit = bytesToMs(queued) + 100;
            while (queuedBytes() > 0 && !waited.hasExpired(limit))
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // The last buffer is with the driver now.
            std::this_thread::sleep_for(std::chrono::ceil<std::chrono::milliseconds>(m_queue->bufferTime()));
        }
    }
    if (const std::shared_future<void> closed = closeOutput(); closed.valid()) {
        if (closed.wait_for(std::chrono::milliseconds(CloseWaitMs)) != std::future_status::ready)
            qCWarning(lcVoice) << "the sound server has not let the output go after" << CloseWaitMs << "ms";
    }
}

void SdlClipDevice::dropFeeds()
{
    for (const Ahead &ahead : std::as_const(m_ahead))
        ahead.rest->drop();
    if (m_rest != nullptr)
        m_rest->drop();
}

void SdlClipDevice::finishPrefetch()
{
    dropFeeds();
    if (m_worker.valid())
        m_worker.wait();
    m_worker = {};
    m_ahead.clear();
}

void SdlClipDevice::dropPlan()
{
    if (!m_plan)
        return;
    if (m_plan->placed.valid())
        m_plan->placed.wait();
    if (m_queue == m_plan->queue)
        m_queue->unplace();
    m_plan.reset();
    m_planExpiry.stop();
    // The output opened for it is released as after any announcement.
    if (!m_open && m_output != 0)
        m_idle.start();
    qCDebug(lcVoice) << "the announcement planned ahead did not come; its sound is dropped";
}

std::chrono::nanoseconds SdlClipDevice::serverStartDelay() const
{
    // The server's name comes with its information, which SDL asks for as its PulseAudio driver starts.
    const bool pipeWire = m_driver == "pulseaudio" && pulse_guard::serverIsPipeWire();
    return std::chrono::microseconds(pipeWire ? PipeWirePulseStartUs : 0);
}

void SdlClipDevice::expectAt(const QDateTime &at, const QStringList &clipPaths)
{
    using namespace std::chrono;
    // Every tick that will not announce says so.
    if (!m_plan && clipPaths.isEmpty())
        return;
    const nanoseconds lead =
        milliseconds(at.toMSecsSinceEpoch()) - duration_cast<nanoseconds>(system_clock::now().time_since_epoch());
    // The same plan again (looked at once more before its moment) stays as it is.
    if (m_plan && !m_plan->adopted && clipPaths == m_plan->paths && at.isValid() &&
        abs(steady_clock::now() + lead - m_plan->at) < milliseconds(5))
        return;
    dropPlan();
    if (clipPaths.isEmpty() || !at.isValid())
        return;
    if (lead < milliseconds(PlanLeadMinMs) || lead > milliseconds(PlanLeadMaxMs))
        return;
    const steady_clock::time_point when = steady_clock::now() + lead;
    prefetch(clipPaths);
    if (m_output == 0 || m_ahead.isEmpty())
        return;
    m_queue->placeAt(when, serverStartDelay(), m_format.rate, m_format.frameBytes());
    m_queue->expect(OutputQueue::Next::More);
    const std::shared_future<qint64> placed =
        std::async(std::launch::async, [queue = m_queue, format = m_format, first = m_ahead.front()] {
            const Prepared &clip = first.clip.get();
            if (clip.error != ClipError::None || clip.pcm.isEmpty() || !(clip.format == format))
                return qint64(0);
            // The clip's start; a long clip's rest streams once it plays (play() attaches its feed).
            queue->append(clip.pcm);
            return qint64(clip.pcm.size());
        }).share();
    m_plan = Plan{when, clipPaths, m_queue, placed, false};
    m_planExpiry.start(int(duration_cast<milliseconds>(lead).count()) + PlanLateMs);
}

bool SdlClipDevice::openPlacedClip()
{
    const Plan plan = *std::exchange(m_plan, std::nullopt);
    const qint64 placed = plan.placed.get();
    // An output that went away meanwhile is opened again by ensureOutput(), with an empty queue of its own.
    if (placed > 0 && m_queue == plan.queue && ensureOutput() && m_queue == plan.queue) {
        if (m_ahead.front().clip.get().more)
            m_rest = m_ahead.front().rest;
        m_ahead.removeFirst();
        m_announced = true;
        m_open = true;
        m_placedClip = true;
        return true;
    }
    if (m_queue == plan.queue)
        m_queue->unplace();
    return false;
}

void SdlClipDevice::prefetch(const QStringList &clipPaths)
{
    if (m_plan) {
        const auto now = std::chrono::steady_clock::now();
        if (!m_plan->adopted && clipPaths == m_plan->paths &&
            now >= m_plan->at - std::chrono::milliseconds(PlanEarlyMs) &&
            now <= m_plan->at + std::chrono::milliseconds(PlanLateMs)) {
            m_plan->adopted = true;
            return;
        }
        dropPlan();
    }
    finishPrefetch();
    if (clipPaths.isEmpty())
        return;
    // SDL's hints are not guarded by a lock: every hint is set here, before the worker reads them. The worker
    // decodes while the audio thread starts SDL's audio and opens the output.
    if (sdl() != nullptr)
        prepareAudio();
    prepareClipDecoding();
    auto format = std::make_shared<std::promise<OutputFormat>>();
    struct Job
    {
        QString path;
        std::promise<Prepared> clip;
        std::shared_ptr<ClipFeed> rest;
    };
    std::vector<Job> jobs;
    for (const QString &path : clipPaths) {
        Job job{path, {}, std::make_shared<ClipFeed>()};
        m_ahead.append(Ahead{path, job.clip.get_future().share(), job.rest});
        jobs.push_back(std::move(job));
    }
    // Decoding needs no output; converting waits for the output's format, which this thread finds out while
    // the worker decodes.
    m_worker = std::async(std::launch::async, [jobs = std::move(jobs), formatKnown = format->get_future()]() mutable {
        const SdlThreadCleanup cleanup;
        ClipPreparer preparer([&formatKnown] { return formatKnown.get(); });
        for (Job &job : jobs) {
            // The promise is let go once it is kept, so that a clip's sound belongs to the caller alone once
            // taken, and is freed as soon as it has played rather than with this worker.
            preparer.prepare(
                resolveClipFile(job.path), &job == &jobs.front(),
                [&job](Prepared start) {
                    job.clip.set_value(std::move(start));
                    job.clip = {};
                },
                *job.rest);
            job.rest.reset();
        }
    });
    // Each announcement tries the output afresh, and waits for it OpenWaitMs from now at most.
    m_sinceFailure.invalidate();
    format->set_value(ensureOutput() ? m_format : OutputFormat{});
}

SdlClipDevice::Prepared SdlClipDevice::prepareNow(const QString &path)
{
    ClipSource source = ClipSource::open(resolveClipFile(path));
    if (!source.ok())
        return ClipPreparer::refused(source.error(), source.message());
    if (source.empty())
        return Prepared{};
    if (!ensureOutput())
        return ClipPreparer::refused(ClipError::SdlRefused, u"no sound output"_s);
    // Its start now, its rest on a worker as it plays, as for a clip announced ahead.
    if (m_nowWorker.valid())
        m_nowWorker.wait();
    auto rest = std::make_shared<ClipFeed>();
    std::promise<Prepared> start;
    std::future<Prepared> started = start.get_future();
    m_nowWorker = std::async(
        std::launch::async, [source = std::move(source), format = m_format, rest, start = std::move(start)]() mutable {
            const SdlThreadCleanup cleanup;
            ClipPreparer preparer([format] { return format; });
            preparer.prepare(
                source, false, [&start](Prepared clip) { start.set_value(std::move(clip)); }, *rest);
        });
    Prepared clip = started.get();
    if (clip.more)
        m_rest = rest;
    return clip;
}

void SdlClipDevice::openClip()
{
    m_idle.stop();
    m_playing = false;
    m_pcm.clear();
    dropRest();
    m_open = false;
    m_announced = false;
    m_placedClip = false;
    const QString path = fileName();
    if (m_plan) {
        if (m_plan->adopted && !m_ahead.isEmpty() && m_ahead.front().path == path && openPlacedClip())
            return;
        dropPlan();
    }

    Prepared clip;
    qsizetype at = 0;
    while (at < m_ahead.size() && m_ahead.at(at).path != path)
        ++at;
    if (at < m_ahead.size()) {
        // Clips announced ahead but skipped by the caller are dropped with the ones before.
        for (qsizetype i = 0; i < at; ++i)
            m_ahead.at(i).rest->drop();
        clip = m_ahead.at(at).clip.get();
        if (clip.more)
            m_rest = m_ahead.at(at).rest;
        m_ahead.remove(0, at + 1);
        m_announced = true;
        if (!clip.pcm.isEmpty() && !(ensureOutput() && clip.format == m_format)) {
            dropRest();
            clip = prepareNow(path); // the output went away or came back in another format meanwhile
        }
    } else {
        clip = prepareNow(path);
    }
    if (clip.pcm.isEmpty() && nextAfterClip() == OutputQueue::Next::Nothing)
        m_queue->expect(OutputQueue::Next::Nothing); // the announcement's last clip adds nothing to what is queued
    if (clip.error != ClipError::None) {
        qCDebug(lcVoice).noquote() << "skipped" << path << "-" << clipErrorName(clip.error) + u": "_s + clip.message;
        return;
    }
    if (clip.pcm.isEmpty())
        qCDebug(lcVoice).noquote() << "empty clip, nothing to play:" << path;
    m_open = true;
    m_pcm = std::move(clip.pcm);
}

void SdlClipDevice::play()
{
    if (std::exchange(m_placedClip, false)) {
        if (!m_open)
            return;
        // Queued already, and placed: what is left of its wait, and the clip (a long one's rest streams on).
        const OutputQueue::Next after = nextAfterClip();
        const qint64 bytes = m_queue->queuedBytes() + queueRest(after);
        m_playLengthMs = bytesToMs(bytes) + std::chrono::ceil<std::chrono::milliseconds>(m_queue->placedWait()).count();
        m_playing = true;
        return;
    }
    if (!m_open || m_pcm.isEmpty() || !ensureOutput())
        return;
    const qint64 ahead = m_queue->queuedBytes();
    qint64 bytes = m_pcm.size();
    // The queue waits for what is still to come (this clip's parts, the announcement's next clip) as long as
    // the server has sound, and pads the announcement's end at once. That end is told only once the whole clip
    // is queued, so that the tail of the clip before it is never padded early.
    const OutputQueue::Next after = nextAfterClip();
    if (m_rest != nullptr || after == OutputQueue::Next::More)
        m_queue->expect(OutputQueue::Next::More);
    m_queue->append(std::move(m_pcm));
    // The start plays already; the rest follows as the output takes it, converted a little ahead.
    bytes += queueRest(after);
    m_playLengthMs = bytesToMs(ahead + bytes);
    m_playing = true;
    if (!m_raised)
        m_raised = raiseAudioThreads();
}

qint64 SdlClipDevice::queueRest(OutputQueue::Next after)
{
    if (m_rest != nullptr) {
        m_rest->attach(m_queue, after, bytesPerSecond());
        return m_rest->pendingBytes();
    }
    if (after != OutputQueue::Next::More)
        m_queue->expect(after);
    return 0;
}

void SdlClipDevice::dropRest()
{
    if (m_rest != nullptr)
        m_rest->drop();
    m_rest = {};
}

void SdlClipDevice::setCommand(const QString &text)
{
    if (const std::optional<Command> c = commandFromText(text))
        command(*c);
}

void SdlClipDevice::command(Command c)
{
    switch (c) {
    case Command::Open:
        openClip();
        break;
    case Command::Play:
        play();
        break;
    case Command::Stop:
        // Only the clip that still plays is cut; the tail of one that reads as ended plays out.
        if (Mode() == ModePlaying) {
            if (m_rest != nullptr)
                m_rest->drop();
            m_queue->clear();
        }
        m_playing = false;
        break;
    case Command::Close:
        m_playing = false;
        m_placedClip = false;
        m_open = false;
        m_pcm.clear();
        if (m_rest != nullptr && m_rest->error() != ClipError::None)
            qCDebug(lcVoice).noquote() << "the rest of" << fileName() << "cannot play -"
                                       << clipErrorName(m_rest->error()) + u": "_s + m_rest->message();
        dropRest();
        if (m_output != 0)
            m_idle.start();
        break;
    }
}

int SdlClipDevice::Mode() const
{
    if (m_playing && clipBytesLeft() > tailBytes())
        return ModePlaying;
    return m_open ? ModeStopped : ModeNotReady;
}

qint64 SdlClipDevice::bytesToMs(qint64 bytes) const
{
    const qint64 perSecond = bytesPerSecond();
    return perSecond > 0 ? (bytes * 1000 + perSecond - 1) / perSecond : 0;
}

qint64 SdlClipDevice::clipLengthMs() const
{
    if (m_playing)
        return m_playLengthMs;
    return m_open ? bytesToMs(m_pcm.size()) : 0;
}

qint64 SdlClipDevice::remainingMs() const
{
    // Mode()'s test of a clip still playing, on one reading of the output.
    if (!m_playing)
        return 0;
    const qint64 left = clipBytesLeft() - tailBytes();
    return left > 0 ? bytesToMs(left) : 0;
}

OutputQueue::Next SdlClipDevice::nextAfterClip() const
{
    if (!m_announced)
        return OutputQueue::Next::Unknown;
    return m_ahead.isEmpty() ? OutputQueue::Next::Nothing : OutputQueue::Next::More;
}

bool SdlClipDevice::outputStalled() const
{
    return m_output != 0 && m_queue->untakenFor().count() >= m_stalledMs;
}

bool SdlClipDevice::outputLive() const
{
    return m_output != 0 && !outputStalled() && sdl()->GetAudioDeviceStatus(m_output) == SDL_AUDIO_PLAYING;
}

qint64 SdlClipDevice::queuedBytes() const
{
    // A device that stopped (unplugged, server gone) or stalled will play nothing more of its queue.
    return outputLive() ? m_queue->queuedBytes() : 0;
}

qint64 SdlClipDevice::clipBytesLeft() const
{
    if (!outputLive())
        return 0;
    // The rest still to be converted counts at least as a buffer's worth until the last part is in, so that
    // the clip never reads as ended before.
    const qint64 rest =
        m_rest != nullptr && !m_rest->done() ? qMax<qint64>(m_rest->pendingBytes(), tailBytes() + 1) : 0;
    return m_queue->queuedBytes() + rest;
}
