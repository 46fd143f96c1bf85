#include "SdlClipDevice.h"

#include "ClipPath.h"
#include "PlayWav.h"
#include "PulseServerInfoGuard.h"

#include "SdlLibrary.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sched.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcVoice, "nirp.voice", QtWarningMsg)

namespace {

// Every hint and environment variable SDL's audio reads, set once before anything of SDL runs: SDL's hints
// have no lock and setenv races with any getenv, and the clip decoder's worker reads both while this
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
        // The sound server learns what the stream is: a short event sound of the application "nirp". libpulse
        // reads these when SDL connects; a value the user set already wins.
        setenv("PULSE_PROP_media.role", "event", 0);
        setenv("PULSE_PROP_application.icon_name", "nirp", 0);
        setenv("PULSE_PROP_application.id", "io.github.nirp.Nirp", 0);
        setenv("PIPEWIRE_PROPS", "{ media.role = Notification application.icon-name = nirp }", 0);
        // The role in the words of the backend: SDL takes PulseAudio first (PipeWire's server answers it too),
        // its PipeWire backend only when asked for, or when PulseAudio is not there, and then the PIPEWIRE_PROPS
        // above name the role.
        const QByteArray driver = qgetenv("SDL_AUDIODRIVER").toLower();
        sdl()->SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, driver.startsWith("pipewire") ? "Notification" : "event");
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

SdlClipDevice::Prepared refused(ClipError error, const QString &message)
{
    SdlClipDevice::Prepared p;
    p.error = error;
    p.message = message;
    return p;
}

// A conversion's result as a clip ready to queue in `format`, or the reason it cannot play.
SdlClipDevice::Prepared preparedFrom(PcmResult pcm, const SdlClipDevice::OutputFormat &format)
{
    if (!pcm.ok())
        return refused(pcm.error, pcm.message);
    SdlClipDevice::Prepared p;
    p.pcm = std::move(pcm.pcm);
    p.format = format;
    return p;
}

// Long stretches of a clip are converted a slice at a time: once the clips are stopped for good (the program
// ends) a worker is let go within one slice, instead of after a long clip's whole conversion.
constexpr int ConvertSliceMs = 2000;

// convertClipPart() of frames [from, to), slice by slice (the parts of a clip join into its whole conversion);
// nothing once the clips are stopped.
PcmResult convertUnlessStopped(const DecodedClip &clip, int rate, int channels, qint64 from, qint64 to)
{
    const qint64 frames = clip.frames();
    const qint64 slice = qMax<qint64>(1, qint64(clip.rate) * ConvertSliceMs / 1000);
    PcmResult out;
    for (qint64 at = from; at < qMin(to, frames); at += slice) {
        if (allClipsStopped())
            return PcmResult{};
        PcmResult part = convertClipPart(clip, rate, channels, at, at + slice >= to ? to : at + slice);
        if (!part.ok())
            return part;
        out.rate = part.rate;
        out.channels = part.channels;
        out.pcm += part.pcm;
    }
    return out;
}

} // namespace

SdlClipDevice::SdlClipDevice(QObject *parent) : ClipDevice(parent)
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(IdleReleaseMs);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (!m_open && Mode() != ModePlaying)
            releaseInBackground();
    });
}

SdlClipDevice::~SdlClipDevice()
{
    finishPrefetch();
    releaseOutput();
    stopAudio();
    if (m_loader.valid())
        m_loader.wait();
}

void SdlClipDevice::releaseInBackground()
{
    m_idle.stop();
    if (m_output == 0 && !m_sdlAudio)
        return;
    // The worker reads SDL's hints, which stopping SDL's audio must not race.
    finishPrefetch();
    finishRelease();
    // Nothing is left to play: the last clip ended IdleReleaseMs ago.
    const SDL_AudioDeviceID output = takeOutput();
    const bool audio = std::exchange(m_sdlAudio, false);
    // SDL's close waits for its audio thread, which waits for the sound server: 50-500 ms on PulseAudio, and
    // as long as a server that stopped answering takes. The window's thread goes on meanwhile; the next
    // output waits for this one to be gone first.
    m_releasing = std::async(std::launch::async, [output, audio] {
        QElapsedTimer took;
        took.start();
        if (output != 0)
            sdl()->CloseAudioDevice(output);
        if (audio)
            sdl()->QuitSubSystem(SDL_INIT_AUDIO);
        qCDebug(lcVoice) << "sound output released and SDL audio stopped, in the background, in" << took.elapsed()
                         << "ms";
    });
}

void SdlClipDevice::finishRelease()
{
    if (m_releasing.valid())
        m_releasing.wait();
    m_releasing = {};
}

void SdlClipDevice::expectSoon()
{
    if (!m_loader.valid())
        m_loader = std::async(std::launch::async, [] { sdl(); });
}

void SdlClipDevice::stopAudio()
{
    finishRelease();
    if (!m_sdlAudio)
        return;
    // The worker reads SDL's hints, which starting and stopping SDL's audio must not race.
    finishPrefetch();
    sdl()->QuitSubSystem(SDL_INIT_AUDIO);
    m_sdlAudio = false;
    qCDebug(lcVoice) << "SDL audio stopped";
}

bool SdlClipDevice::ensureAudio()
{
    if (m_sdlAudio)
        return true;
    finishRelease();
    if (m_sinceFailure.isValid() && !m_sinceFailure.hasExpired(RetryOutputMs))
        return false;
    if (sdl() == nullptr) {
        qCDebug(lcVoice) << "no sound: SDL2 cannot be loaded:" << sdlLoadError();
        m_sinceFailure.start();
        return false;
    }
    prepareAudio();
    if (sdl()->InitSubSystem(SDL_INIT_AUDIO) != 0) {
        qCDebug(lcVoice) << "no sound: SDL's audio did not start:" << sdl()->GetError();
        m_sinceFailure.start();
        return false;
    }
    qCDebug(lcVoice) << "SDL audio driver" << sdl()->GetCurrentAudioDriver() << "- server information requests"
                     << (pulse_guard::inEffect() ? "guarded" : "NOT guarded");
    m_sdlAudio = true;
    return true;
}

bool SdlClipDevice::ensureOutput()
{
    if (m_output != 0) {
        // A device that went away (unplugged, server gone) is reopened on whatever is there now.
        if (sdl()->GetAudioDeviceStatus(m_output) != SDL_AUDIO_STOPPED)
            return true;
        qCDebug(lcVoice) << "the sound output stopped; opening it again";
        releaseOutput();
    }
    if (m_sinceFailure.isValid() && !m_sinceFailure.hasExpired(RetryOutputMs))
        return false;
    if (!ensureAudio())
        return false;

    SDL_AudioSpec want{};
    want.freq = OutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = OutputChannels;
    want.samples = OutputBufferFrames;
    want.callback = &OutputQueue::fillCallback;
    want.userdata = &m_queue;
    m_queue.clear();
    m_queue.open();
    SDL_AudioSpec have{};
    // Rate and channel count may follow the system (clips are converted to them anyway); the sample format
    // stays 16-bit, and SDL converts if the hardware wants another.
    const SDL_AudioDeviceID id = sdl()->OpenAudioDevice(
        nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (id == 0 || have.freq <= 0 || have.channels == 0) {
        qCDebug(lcVoice) << "no sound output:" << sdl()->GetError();
        if (id != 0)
            sdl()->CloseAudioDevice(id);
        m_sinceFailure.start();
        return false;
    }
    m_sinceFailure.invalidate();
    m_output = id;
    m_format = OutputFormat{have.freq, have.channels, 2};
    m_queue.setBufferTime(std::chrono::microseconds(qint64(have.samples) * 1000000 / have.freq));
    ++m_openings;
    // Running from the start: with nothing queued SDL's thread waits in the queue, and the sound server gets
    // nothing before the first clip, not even silence.
    sdl()->PauseAudioDevice(id, 0);
    m_raised = raiseAudioThreads();
    qCDebug(lcVoice) << "sound output open:" << have.freq << "Hz," << have.channels << "channels," << have.samples
                     << "frames a buffer";
    return true;
}

void SdlClipDevice::releaseOutput()
{
    m_idle.stop();
    finishRelease();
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
            std::this_thread::sleep_for(std::chrono::ceil<std::chrono::milliseconds>(m_queue.bufferTime()));
        }
    }
    if (const SDL_AudioDeviceID output = takeOutput()) {
        sdl()->CloseAudioDevice(output);
        m_queue.clear();
        qCDebug(lcVoice) << "sound output released";
    }
}

std::uint32_t SdlClipDevice::takeOutput()
{
    // SDL's audio thread may be waiting in the queue for more sound; it has to be let go to end.
    if (m_output != 0)
        m_queue.close();
    m_format = OutputFormat{};
    m_playing = false;
    return std::exchange(m_output, 0);
}

void SdlClipDevice::finishPrefetch()
{
    if (m_worker.valid())
        m_worker.wait();
    m_worker = {};
    m_ahead.clear();
}

void SdlClipDevice::prefetch(const QStringList &clipPaths)
{
    finishPrefetch();
    if (clipPaths.isEmpty())
        return;
    // SDL's hints are not guarded by a lock: every hint is set here, before the worker reads them (and after
    // a released output is gone). The worker decodes while this thread starts SDL's audio and opens the output.
    finishRelease();
    if (sdl() != nullptr)
        prepareAudio();
    prepareClipDecoding();
    auto format = std::make_shared<std::promise<OutputFormat>>();
    struct Job
    {
        QString path;
        std::promise<Prepared> clip;
        std::array<std::promise<Prepared>, PartCutsMs.size()> rest;
    };
    std::vector<Job> jobs;
    for (const QString &path : clipPaths) {
        Job job{path, {}, {}};
        Ahead ahead{path, job.clip.get_future().share(), {}};
        for (std::promise<Prepared> &part : job.rest)
            ahead.rest.append(part.get_future().share());
        m_ahead.append(std::move(ahead));
        jobs.push_back(std::move(job));
    }
    // Decoding needs no output; converting waits for the output's format, which this thread finds out while
    // the worker decodes.
    m_worker = std::async(std::launch::async, [jobs = std::move(jobs), formatKnown = format->get_future()]() mutable {
        std::optional<OutputFormat> output;
        for (Job &job : jobs) {
            const bool firstClip = &job == &jobs.front();
            // A promise is let go once it is kept, so that a clip's sound belongs to the caller alone once
            // taken, and is freed as soon as it has played rather than with this worker.
            const auto keep = [](std::promise<Prepared> &promise, Prepared value) {
                promise.set_value(std::move(value));
                promise = {};
            };
            // The clip, and then its rest: nothing, unless the clip is cut into parts below.
            const auto done = [&](Prepared clip) {
                keep(job.clip, std::move(clip));
                for (std::promise<Prepared> &part : job.rest)
                    keep(part, Prepared{});
            };
            // The program ends: nothing more is played.
            if (allClipsStopped()) {
                done(Prepared{});
                continue;
            }
            ClipFileBytes file = readClipFile(resolveClipFile(job.path));
            if (!file.ok()) {
                done(refused(file.error, file.message));
                continue;
            }
            // The file's bytes are let go once decoded, before the conversions.
            const auto decodeWhole = [&file] {
                DecodeResult whole = decodeClipBytes(file.bytes);
                file.bytes = {};
                return whole;
            };
            const auto prepared = [&](PcmResult pcm) { return preparedFrom(std::move(pcm), *output); };
            const auto cutAt = [](const DecodedClip &clip, size_t i) {
                return qMin(clip.frames(), qint64(clip.rate) * PartCutsMs[i] / 1000);
            };
            // The rest of a first clip whose start is queued already: converted part by part from the whole.
            const auto keepRest = [&](const DecodeResult &whole) {
                const qint64 frames = whole.clip.frames();
                for (size_t i = 0; i < job.rest.size(); ++i) {
                    const qint64 from = cutAt(whole.clip, i);
                    const qint64 to = i + 1 < job.rest.size() ? cutAt(whole.clip, i + 1) : frames;
                    keep(job.rest[i], !whole.ok()     ? refused(whole.error, whole.message)
                                      : from < frames ? prepared(convertUnlessStopped(whole.clip, output->rate,
                                                                                      output->channels, from, to))
                                                      : Prepared{});
                }
            };
            // The first clip's start is ready to queue before all of it is converted. A first clip in PCM is
            // not even decoded whole first: its first cuts are decoded alone, and its start is queued from them.
            if (firstClip) {
                const DecodeResult head = decodeClipHead(file.bytes, PartCutsMs[1]);
                if (head.ok()) {
                    if (!output)
                        output = formatKnown.get();
                    const qint64 cut = cutAt(head.clip, 0);
                    // The head must hold the frames the conversion looks at beyond the start, too.
                    if (output->rate != 0 && clipPartReach(head.clip, output->rate, cut) < head.clip.frames()) {
                        Prepared start = prepared(convertClipPart(head.clip, output->rate, output->channels, 0, cut));
                        if (start.error == ClipError::None) {
                            start.more = true;
                            keep(job.clip, std::move(start));
                            keepRest(decodeWhole());
                            continue;
                        }
                    }
                }
            }
            const DecodeResult decoded = decodeWhole();
            if (!decoded.ok()) {
                done(refused(decoded.error, decoded.message));
                continue;
            }
            if (decoded.clip.empty()) {
                done(Prepared{});
                continue;
            }
            if (!output)
                output = formatKnown.get();
            if (output->rate == 0) {
                done(refused(ClipError::SdlRefused, u"no sound output"_s));
                continue;
            }
            const qint64 frames = decoded.clip.frames();
            if (firstClip && frames > 2 * cutAt(decoded.clip, 0)) {
                Prepared start =
                    prepared(convertClipPart(decoded.clip, output->rate, output->channels, 0, cutAt(decoded.clip, 0)));
                if (start.error == ClipError::None) {
                    start.more = true;
                    keep(job.clip, std::move(start));
                    keepRest(decoded);
                    continue;
                }
            }
            done(prepared(convertUnlessStopped(decoded.clip, output->rate, output->channels, 0, frames)));
        }
    });
    format->set_value(ensureOutput() ? m_format : OutputFormat{});
}

SdlClipDevice::Prepared SdlClipDevice::prepareNow(const QString &path)
{
    const DecodeResult decoded = decodeClipFile(resolveClipFile(path));
    if (!decoded.ok())
        return refused(decoded.error, decoded.message);
    if (decoded.clip.empty())
        return Prepared{};
    if (!ensureOutput())
        return refused(ClipError::SdlRefused, u"no sound output"_s);
    return preparedFrom(convertClip(decoded.clip, m_format.rate, m_format.channels), m_format);
}

void SdlClipDevice::openClip()
{
    m_idle.stop();
    m_playing = false;
    m_pcm.clear();
    m_rest = {};
    m_open = false;
    m_announced = false;
    const QString path = fileName();

    Prepared clip;
    qsizetype at = 0;
    while (at < m_ahead.size() && m_ahead.at(at).path != path)
        ++at;
    if (at < m_ahead.size()) {
        // Clips announced ahead but skipped by the caller are dropped with the ones before.
        clip = m_ahead.at(at).clip.get();
        if (clip.more)
            m_rest = m_ahead.at(at).rest;
        m_ahead.remove(0, at + 1);
        m_announced = true;
        if (!clip.pcm.isEmpty() && !(ensureOutput() && clip.format == m_format)) {
            m_rest = {};
            clip = prepareNow(path); // the output went away or came back in another format meanwhile
        }
    } else {
        clip = prepareNow(path);
    }
    if (clip.pcm.isEmpty() && nextAfterClip() == OutputQueue::Next::Nothing)
        m_queue.expect(OutputQueue::Next::Nothing); // the announcement's last clip adds nothing to what is queued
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
    if (!m_open || m_pcm.isEmpty() || !ensureOutput())
        return;
    const qint64 ahead = m_queue.queuedBytes();
    qint64 bytes = m_pcm.size();
    // The queue waits for what is still to come (this clip's parts, the announcement's next clip) as long as
    // the server has sound, and pads the announcement's end at once. That end is told only once the whole clip
    // is queued, so that the tail of the clip before it is never padded early.
    const OutputQueue::Next after = nextAfterClip();
    if (!m_rest.isEmpty() || after == OutputQueue::Next::More)
        m_queue.expect(OutputQueue::Next::More);
    m_queue.append(std::move(m_pcm));
    // The start plays already; each further part is converted by the time the one before it is done.
    for (const std::shared_future<Prepared> &part : std::exchange(m_rest, {})) {
        Prepared rest = part.get();
        if (rest.error != ClipError::None)
            qCDebug(lcVoice).noquote() << "the rest of" << fileName() << "cannot play -"
                                       << clipErrorName(rest.error) + u": "_s + rest.message;
        bytes += rest.pcm.size();
        m_queue.append(std::move(rest.pcm));
    }
    if (after != OutputQueue::Next::More)
        m_queue.expect(after);
    m_playLengthMs = bytesToMs(ahead + bytes);
    m_playing = true;
    if (!m_raised)
        m_raised = raiseAudioThreads();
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
        if (Mode() == ModePlaying)
            m_queue.clear();
        m_playing = false;
        break;
    case Command::Close:
        m_playing = false;
        m_open = false;
        m_pcm.clear();
        m_rest = {};
        if (m_output != 0)
            m_idle.start();
        break;
    }
}

int SdlClipDevice::Mode() const
{
    if (m_playing && queuedBytes() > tailBytes())
        return ModePlaying;
    return m_open ? ModeStopped : ModeNotReady;
}

qint64 SdlClipDevice::bytesToMs(qint64 bytes) const
{
    const qint64 perSecond = qint64(m_format.rate) * m_format.frameBytes();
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
    return Mode() == ModePlaying ? bytesToMs(qMax<qint64>(0, queuedBytes() - tailBytes())) : 0;
}

OutputQueue::Next SdlClipDevice::nextAfterClip() const
{
    if (!m_announced)
        return OutputQueue::Next::Unknown;
    return m_ahead.isEmpty() ? OutputQueue::Next::Nothing : OutputQueue::Next::More;
}

qint64 SdlClipDevice::queuedBytes() const
{
    // A device that stopped (unplugged, server gone) will play nothing more of its queue.
    if (m_output == 0 || sdl()->GetAudioDeviceStatus(m_output) != SDL_AUDIO_PLAYING)
        return 0;
    return m_queue.queuedBytes();
}
