#include "SdlClipDevice.h"

#include "ClipDecoder.h"
#include "ClipPath.h"

#include <SDL.h>

#include <chrono>
#include <cstring>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

void setAudioHints()
{
    // Qt owns the process; SDL must not take SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Nirp");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Talking clock");
}

} // namespace

SdlClipDevice::SdlClipDevice(QObject *parent) : ClipDevice(parent)
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(DefaultIdleReleaseMs);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (!m_open && Mode() != ModePlaying)
            releaseOutput();
    });
}

SdlClipDevice::~SdlClipDevice()
{
    releaseOutput();
    if (m_sdlAudio)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlClipDevice::ensureOutput()
{
    if (m_output != 0) {
        // A device that went away (unplugged, server gone) is reopened on whatever is there now.
        if (SDL_GetAudioDeviceStatus(m_output) != SDL_AUDIO_STOPPED)
            return true;
        releaseOutput();
    }
    if (m_sinceFailure.isValid() && !m_sinceFailure.hasExpired(RetryOutputMs))
        return false;

    if (!m_sdlAudio) {
        setAudioHints();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            m_sinceFailure.start();
            return false;
        }
        m_sdlAudio = true;
    }

    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = OutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = OutputChannels;
    want.samples = OutputBufferFrames;
    SDL_AudioSpec have;
    SDL_zero(have);
    // Rate and channel count may follow the system (clips are converted to them anyway); the sample format
    // stays 16-bit, and SDL converts if the hardware wants another.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(
        nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (id == 0 || have.freq <= 0 || have.channels == 0) {
        if (id != 0)
            SDL_CloseAudioDevice(id);
        m_sinceFailure.start();
        return false;
    }
    m_sinceFailure.invalidate();
    m_output = id;
    m_format = OutputFormat{have.freq, have.channels, 2};
    m_freshOutput = true;
    SDL_PauseAudioDevice(m_output, 0);
    return true;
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
            std::this_thread::sleep_for(
                std::chrono::milliseconds(bytesToMs(qint64(OutputBufferFrames) * m_format.frameBytes())));
        }
        SDL_CloseAudioDevice(m_output);
        m_output = 0;
    }
    m_format = OutputFormat{};
    m_playing = false;
}

bool SdlClipDevice::loadClip()
{
    const DecodeResult decoded = decodeClipFile(resolveClipFile(fileName()));
    if (!decoded.ok())
        return false;
    // An empty clip opens, and plays nothing.
    if (decoded.clip.empty())
        return true;
    if (!ensureOutput())
        return false;
    PcmResult pcm = convertClip(decoded.clip, m_format.rate, m_format.channels);
    if (!pcm.ok())
        return false;
    m_pcm = std::move(pcm.pcm);
    return true;
}

void SdlClipDevice::setCommand(const QString &command)
{
    if (command == u"OPEN"_s) {
        m_idle.stop();
        m_playing = false;
        m_pcm.clear();
        m_open = loadClip();
    } else if (command == u"PLAY"_s) {
        if (!m_open || m_pcm.isEmpty() || !ensureOutput())
            return;
        if (m_freshOutput) {
            const QByteArray silence(LeadInFrames * m_format.frameBytes(), '\0');
            SDL_QueueAudio(m_output, silence.constData(), Uint32(silence.size()));
            m_freshOutput = false;
        }
        const qint64 ahead = SDL_GetQueuedAudioSize(m_output);
        if (SDL_QueueAudio(m_output, m_pcm.constData(), Uint32(m_pcm.size())) == 0) {
            m_playLengthMs = bytesToMs(ahead + m_pcm.size());
            m_playing = true;
        }
        // The queue holds its own copy.
        m_pcm.clear();
    } else if (command == u"STOP"_s) {
        if (m_playing && m_output != 0)
            SDL_ClearQueuedAudio(m_output);
        m_playing = false;
    } else if (command == u"CLOSE"_s) {
        m_playing = false;
        m_open = false;
        m_pcm.clear();
        if (m_output != 0)
            m_idle.start();
    }
}

int SdlClipDevice::Mode() const
{
    if (m_playing) {
        if (queuedBytes() > tailBytes())
            return ModePlaying;
        m_playing = false;
    }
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
    return m_playing ? bytesToMs(qMax<qint64>(0, queuedBytes() - tailBytes())) : 0;
}

qint64 SdlClipDevice::queuedBytes() const
{
    // A device that stopped (unplugged, server gone) will play nothing more of its queue.
    if (m_output == 0 || SDL_GetAudioDeviceStatus(m_output) != SDL_AUDIO_PLAYING)
        return 0;
    return qint64(SDL_GetQueuedAudioSize(m_output));
}
