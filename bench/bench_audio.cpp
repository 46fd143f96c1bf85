// The clock's sound as a user meets it, measured on a real PulseAudio server that this program starts for
// itself (a null sink, its monitor recorded at low latency), side by side with paplay of the same clips:
//
//   - wakeups a second of the clock process, idle and after an announcement (voluntary context switches of
//     all its threads, from /proc/PID/task/*/status, sampled every 100 ms), and its CPU per announcement;
//   - press to first sound, on the run's first press (which also loads SDL), from a closed output (after a
//     quiet spell) and from an open one: the press is the moment the clock performs the click on "Time"
//     (bench_audio_clock stamps it), the sound is the first non-silent sample of the recording; both on
//     CLOCK_MONOTONIC. Each also less the silence the clip begins with (its lead-in), which is when the
//     clip's first sample came out: the clock's own delay;
//   - the floor of the audio path: a libpulse stream of this program's, from its write to the sound;
//   - silence added at each join (the gap between two clips' sounds, less the silence the clips hold
//     themselves) and dropouts (silences inside a clip's sound), for speech-like clips and for large ones
//     (3 s, 96 kHz, 24-bit stereo), made here;
//   - each of these without load and under full CPU load (stress-ng --cpu <all cores>);
//   - start-up time to the first painted window and resident memory, beside a bare Qt 6 clock.
//
//   bench_audio [--presses N] [--idle S] [--after S] [--no-load | --only-load] [--set speech|large]
//               [--stall MS [--stall-every MS]] [--startup-runs N]
//                               --stall: under load, every core is also taken for MS once a second (or
//                                              every --stall-every MS, at least twice the stall) by a
//                                              real-time busy loop, as a busy virtual machine's host does
//   bench_audio --stress N [--clocks K] [--release MS] [--no-gdb]
//                                              N announcements under load by K clocks at once (4), each
//                                              with a short idle release (150 ms) and under gdb (or, with
//                                              --no-gdb, printing its own stack on a crash); counts crashes
//                                              and keeps their backtraces in the current folder
//   bench_audio --freeze N [--open]
//                               N times, the sound server stops answering for 35 s right after telling its
//                                              clients that a sink changed, while the clock is quiet (with
//                                              --open: while its output is open, as when it speaks); says
//                                              whether the clock lived through it
//
//   bench_audio --faults [--hold S]
//                               each fault of the server in a clock of its own: the server stops answering
//                                              (SIGSTOP, for S seconds, 12 by default) or ends and is started
//                                              again, before a press or during an announcement; prints how long
//                                              the press held the window and whether the next presses spoke
//   each with [--server pulseaudio|pipewire|both] [--driver pulseaudio|pipewire|default]: the sound server the bench
//                                              starts (PipeWire: pipewire, wireplumber and pipewire-pulse, with
//                                              a private dbus-daemon) and the clock's SDL_AUDIODRIVER
//
// Needs the Debian packages pulseaudio, pulseaudio-utils (paplay, pactl) and stress-ng; gdb for --stress;
// pipewire, pipewire-bin, wireplumber, pipewire-pulse and dbus-daemon for --server pipewire.

#include "ClipNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <sched.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <numbers>
#include <optional>
#include <random>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Ns = qint64;

Ns nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return Ns(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void sleepMs(double ms)
{
    std::this_thread::sleep_for(std::chrono::microseconds(qint64(ms * 1000)));
}

double median(std::vector<double> v)
{
    if (v.empty())
        return std::nan("");
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double maxOf(const std::vector<double> &v)
{
    return v.empty() ? std::nan("") : *std::max_element(v.begin(), v.end());
}

// Children that outlive this program (killed, or ended by timeout) would keep a sound server or a CPU load
// running: each long-lived child gets SIGTERM when this program ends.
void endWithParent(QProcess &p)
{
    p.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Asks a process to end (SIGTERM), and kills it if it has not after graceMs.
void endProcess(QProcess &p, int graceMs)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(graceMs)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Clips

constexpr int RecordRate = 48000;
// A sample louder than this (of 32767) is sound; about -54 dBFS.
constexpr int SilentLevel = 64;
// Silence shorter than this inside a sound does not split it (a waveform crosses zero for a few samples).
constexpr int MinSilenceFrames = RecordRate / 2000; // 0.5 ms

struct ClipFormat
{
    const char *name;
    int rate;
    int channels;
    int bits;
    double leadMs, soundMs, trailMs;
};

// clang-format off
constexpr ClipFormat ClipFormats[] = {
    {"speech", 22050, 1, 16, 15, 380, 25},
    {"large", 96000, 2, 24, 12, 2960, 28},
};
// clang-format on

// What a clip holds, measured on the clip itself with the recording's silence rule.
struct ClipShape
{
    double leadMs = 0, soundMs = 0, trailMs = 0;
};

// A voice-like sound: a band-limited sawtooth whose pitch glides from 125 to 170 Hz, with a syllable-rate
// loudness swing and 1 ms ramps, that never falls silent for more than a few samples inside. Frames are
// interleaved, in [-1, 1].
std::vector<double> voiceLike(const ClipFormat &f)
{
    const int lead = int(std::lround(f.leadMs * f.rate / 1000)), sound = int(std::lround(f.soundMs * f.rate / 1000));
    const int total = lead + sound + int(std::lround(f.trailMs * f.rate / 1000));
    const int ramp = f.rate / 1000;
    std::vector<double> out(size_t(total) * size_t(f.channels), 0.0);
    double phase = 0.3; // near the waveform's peak, so the sound starts on a loud sample
    for (int i = 0; i < sound; ++i) {
        const double t = double(i) / f.rate;
        const double f0 = 125 + 45 * double(i) / sound;
        double v = 0;
        for (int k = 1; k <= 10; ++k)
            v += std::sin(k * phase) / k;
        v /= 1.85;
        double env = 0.62 + 0.38 * std::sin(2 * std::numbers::pi * 4.3 * t);
        if (i < ramp)
            env *= 0.5 - 0.5 * std::cos(std::numbers::pi * (i + 1) / ramp);
        if (sound - i <= ramp)
            env *= 0.5 - 0.5 * std::cos(std::numbers::pi * (sound - i) / ramp);
        phase = std::fmod(phase + 2 * std::numbers::pi * f0 / f.rate, 2 * std::numbers::pi);
        for (int c = 0; c < f.channels; ++c)
            out[size_t(lead + i) * size_t(f.channels) + size_t(c)] = 0.3 * env * v * (c == 0 ? 1.0 : 0.8);
    }
    return out;
}

ClipShape shapeOf(const std::vector<double> &frames, const ClipFormat &f)
{
    const double threshold = double(SilentLevel) / 32768.0;
    const size_t n = frames.size() / size_t(f.channels);
    size_t first = n, last = 0;
    for (size_t i = 0; i < n; ++i) {
        for (int c = 0; c < f.channels; ++c) {
            if (std::abs(frames[i * size_t(f.channels) + size_t(c)]) > threshold) {
                first = std::min(first, i);
                last = i;
            }
        }
    }
    ClipShape s;
    s.leadMs = 1000.0 * double(first) / f.rate;
    s.soundMs = 1000.0 * double(last + 1 - first) / f.rate;
    s.trailMs = 1000.0 * double(n - last - 1) / f.rate;
    return s;
}

void put(QByteArray &b, quint32 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

QByteArray wavFile(const std::vector<double> &frames, const ClipFormat &f)
{
    const int sampleBytes = f.bits / 8;
    const quint32 dataBytes = quint32(frames.size()) * quint32(sampleBytes);
    QByteArray b("RIFF");
    put(b, 36 + dataBytes, 4);
    b.append("WAVEfmt ");
    put(b, 16, 4);
    put(b, 1, 2);
    put(b, quint32(f.channels), 2);
    put(b, quint32(f.rate), 4);
    put(b, quint32(f.rate * f.channels * sampleBytes), 4);
    put(b, quint32(f.channels * sampleBytes), 2);
    put(b, quint32(f.bits), 2);
    b.append("data");
    put(b, dataBytes, 4);
    const double full = double((1 << (f.bits - 1)) - 1);
    for (double v : frames)
        put(b, quint32(qint32(std::lround(v * full))), sampleBytes);
    return b;
}

// A working folder as the user has it: nirp01.ini with English current (its grammar speaks two or three clips
// at every minute), no interval, no alarm, and the folder English holding every clip that grammar can ask for
// (all the same clip, hard links of one file).
struct ClipSet
{
    ClipFormat format;
    ClipShape shape;
    QString dir;
    QString clip;
};

QByteArray settingsFile()
{
    QByteArray b =
        "*ClockType\r\nDigital\r\n*TimeSchedule\r\n  Start  End\r\n*TimeAStart\r\n0\r\n*TimeAEnd\r\n23\r\n"
        "*TimeInterval\r\nNothing\r\n*ProgoFF\r\nProgramer\r\n*JapaoFF\r\nJapanese\r\n*EngloNEn\r\nEnglish\r\n"
        "*GermoFF\r\nGerman\r\n*KoreoFF\r\nKorean\r\n*ChinoFF\r\nChinese\r\n*FrenoFF\r\nFrench\r\n"
        "*SpanoFF\r\nSpanish\r\n*ItaloFF\r\nItalian\r\n";
    for (int i = 1; i <= 20; ++i)
        b += "*Us" + QByteArray::number(i).rightJustified(2, '0') + "oFF\r\n\r\n";
    b += "*Language\r\nEnglish\r\n*AlrmoN\r\noFF\r\n*AlmTim\r\n07:30\r\n";
    return b;
}

std::optional<ClipSet> makeClipSet(const QString &root, const ClipFormat &f)
{
    ClipSet set{f, {}, root + u'/' + QLatin1StringView(f.name), {}};
    const std::vector<double> frames = voiceLike(f);
    set.shape = shapeOf(frames, f);
    if (!QDir().mkpath(set.dir + u"/English"_s))
        return std::nullopt;
    set.clip = set.dir + u"/clip.wav"_s;
    QFile clip(set.clip), ini(set.dir + u"/nirp01.ini"_s);
    if (!clip.open(QIODevice::WriteOnly) || clip.write(wavFile(frames, f)) < 0 || !ini.open(QIODevice::WriteOnly) ||
        ini.write(settingsFile()) < 0)
        return std::nullopt;
    clip.close();
    for (const QString &name : requiredClips(u"En"_s)) {
        if (::link(QFile::encodeName(set.clip).constData(),
                   QFile::encodeName(set.dir + u"/English/"_s + name).constData()) != 0)
            return std::nullopt;
    }
    return set;
}

// ---------------------------------------------------------------------------------------------------------
// The sound server

// A PulseAudio server, or PipeWire with WirePlumber and pipewire-pulse (as Debian 12's desktop runs them, with
// a private D-Bus for WirePlumber), of this program's own: a private runtime folder, a null sink "nirpbench"
// as the default sink. Everything this program starts from then on talks to that server only.
class SoundServer
{
public:
    enum class Kind
    {
        PulseAudio,
        PipeWire
    };
    SoundServer(Kind kind, const QString &dir) : m_kind(kind), m_dir(dir) {}
    ~SoundServer() { stop(); }

    Kind kind() const { return m_kind; }
    const char *name() const { return m_kind == Kind::PulseAudio ? "PulseAudio" : "PipeWire"; }

    bool start(QString &error)
    {
        QDir().mkpath(m_dir + u"/pulse"_s);
        QFile::setPermissions(m_dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_RUNTIME_DIR"_s, m_dir);
        env.insert(u"PULSE_RUNTIME_PATH"_s, m_dir + u"/pulse"_s);
        env.insert(u"PIPEWIRE_RUNTIME_DIR"_s, m_dir);
        env.insert(u"HOME"_s, m_dir);
        env.insert(u"XDG_CONFIG_HOME"_s, m_dir + u"/config"_s);
        env.insert(u"XDG_STATE_HOME"_s, m_dir + u"/state"_s);
        env.remove(u"PULSE_SERVER"_s);
        const QString socket = m_dir + u"/pulse/native"_s;
        if (m_kind == Kind::PulseAudio) {
            if (!launch(m_pulse, u"pulseaudio"_s,
                        {u"-n"_s, u"--daemonize=no"_s, u"--exit-idle-time=-1"_s, u"--system=false"_s,
                         u"--disallow-exit"_s, u"--use-pid-file=no"_s, u"--log-target=stderr"_s, u"-L"_s,
                         u"module-null-sink sink_name=nirpbench rate=48000 channels=2 format=s16le"_s, u"-L"_s,
                         u"module-native-protocol-unix auth-anonymous=1 socket="_s + socket},
                        env, error))
                return false;
        } else {
            const QString bus = u"unix:path="_s + m_dir + u"/bus"_s;
            if (!launch(m_dbus, u"dbus-daemon"_s,
                        {u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--address="_s + bus}, env, error))
                return false;
            env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus);
            if (!waitForFile(m_dir + u"/bus"_s) || !launch(m_pipewire, u"pipewire"_s, {}, env, error) ||
                !waitForFile(m_dir + u"/pipewire-0"_s) || !launch(m_wireplumber, u"wireplumber"_s, {}, env, error) ||
                !launch(m_pulse, u"pipewire-pulse"_s, {}, env, error)) {
                if (error.isEmpty())
                    error = u"PipeWire did not start; see the logs in "_s + m_dir;
                return false;
            }
            // SDL's own PipeWire driver finds the server through these.
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir));
            qputenv("PIPEWIRE_RUNTIME_DIR", QFile::encodeName(m_dir));
        }
        qputenv("PULSE_SERVER", QByteArray("unix:") + QFile::encodeName(socket));
        for (int i = 0; i < 100; ++i) {
            if (pactl({u"info"_s}))
                return m_kind == Kind::PulseAudio || addNullSink(error);
            if (m_pulse.state() != QProcess::Running)
                break;
            sleepMs(50);
        }
        error = QString::fromLatin1(name()) + u" did not answer; see the logs in "_s + m_dir;
        return false;
    }

    void stop()
    {
        for (QProcess *p : {&m_pulse, &m_wireplumber, &m_pipewire, &m_dbus})
            endProcess(*p, 3000);
    }
    // The server SDL's PulseAudio driver talks to (pulseaudio, or pipewire-pulse).
    qint64 pid() const { return m_pulse.processId(); }
    // The server SDL's PipeWire driver talks to (pipewire; pulseaudio on PulseAudio).
    qint64 corePid() const { return m_kind == Kind::PipeWire ? m_pipewire.processId() : m_pulse.processId(); }

    // Whether any stream plays into the sink now, i.e. whether the clock's output is open.
    static bool outputOpen()
    {
        QProcess p;
        p.start(u"pactl"_s, {u"list"_s, u"short"_s, u"sink-inputs"_s});
        p.waitForFinished(5000);
        return !p.readAllStandardOutput().trimmed().isEmpty();
    }

private:
    bool launch(QProcess &p, const QString &program, const QStringList &args, const QProcessEnvironment &env,
                QString &error)
    {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setStandardOutputFile(m_dir + u'/' + program + u".log"_s);
        endWithParent(p);
        p.start(program, args);
        if (p.waitForStarted(5000))
            return true;
        error = program + u" did not start"_s;
        return false;
    }

    static bool waitForFile(const QString &path)
    {
        for (int i = 0; i < 100 && !QFile::exists(path); ++i)
            sleepMs(20);
        return QFile::exists(path);
    }

    static bool pactl(const QStringList &args)
    {
        QProcess p;
        p.start(u"pactl"_s, args);
        return p.waitForFinished(2000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    bool addNullSink(QString &error)
    {
        if (pactl({u"load-module"_s, u"module-null-sink"_s, u"sink_name=nirpbench"_s, u"rate=48000"_s, u"channels=2"_s,
                   u"format=s16le"_s}) &&
            pactl({u"set-default-sink"_s, u"nirpbench"_s}))
            return true;
        error = u"pipewire-pulse took no null sink"_s;
        return false;
    }

    Kind m_kind;
    QString m_dir;
    QProcess m_pulse, m_wireplumber, m_pipewire, m_dbus;
};

// ---------------------------------------------------------------------------------------------------------
// The X server the start-up is measured on

// An Xvfb of the benchmark's own, as the window meets a desktop: a real X connection, with the pointer where
// the server puts it (the middle of the screen, away from the window).
class XServer
{
public:
    ~XServer() { endProcess(m_process, 3000); }

    bool start()
    {
        if (QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty())
            return false;
        endWithParent(m_process);
        m_process.start(u"Xvfb"_s,
                        {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x1024x24"_s, u"-nolisten"_s, u"tcp"_s});
        if (!m_process.waitForStarted(5000))
            return false;
        for (int i = 0; i < 100 && !m_process.canReadLine(); ++i)
            m_process.waitForReadyRead(100);
        const QByteArray number = m_process.readLine().trimmed();
        if (number.isEmpty())
            return false;
        m_display = u":"_s + QString::fromLatin1(number);
        return true;
    }

    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

// ---------------------------------------------------------------------------------------------------------
// Recording the sink's monitor

// Records the null sink's monitor at 48 kHz in 2 ms fragments. Each frame keeps its loudness (the larger of
// its two channels); each fragment read is stamped with the CLOCK_MONOTONIC time its last frame left the
// sink (the read's time less the latency the server reports).
class Recorder
{
public:
    ~Recorder() { stop(); }

    bool start(QString &error)
    {
        const pa_sample_spec spec{PA_SAMPLE_S16LE, RecordRate, 2};
        pa_buffer_attr attr;
        attr.maxlength = RecordRate * 4 * 8;
        attr.fragsize = RecordRate * 4 / 500;
        attr.tlength = attr.prebuf = attr.minreq = quint32(-1);
        int err = 0;
        m_pa = pa_simple_new(nullptr, "bench_audio", PA_STREAM_RECORD, "nirpbench.monitor", "sink monitor", &spec,
                             nullptr, &attr, &err);
        if (m_pa == nullptr) {
            error = QString::fromLocal8Bit(pa_strerror(err));
            return false;
        }
        m_thread = std::thread([this] { loop(); });
        return true;
    }

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_pa != nullptr)
            pa_simple_free(m_pa);
        m_pa = nullptr;
    }

    // The frame that left the sink at time t (extrapolated past the last fragment).
    qint64 frameAt(Ns t) const
    {
        std::lock_guard lock(m_mutex);
        if (m_anchors.empty())
            return 0;
        auto it = std::lower_bound(m_anchors.begin(), m_anchors.end(), t,
                                   [](const Anchor &a, Ns value) { return a.time < value; });
        if (it == m_anchors.end())
            --it;
        return it->frame + qint64(std::llround(double(t - it->time) * RecordRate / 1e9));
    }

    // When frame f left the sink: the median over the nearby fragments' stamps, each carried to f.
    Ns timeOfFrame(qint64 f) const
    {
        std::lock_guard lock(m_mutex);
        if (m_anchors.empty())
            return 0;
        auto it = std::lower_bound(m_anchors.begin(), m_anchors.end(), f,
                                   [](const Anchor &a, qint64 value) { return a.frame < value; });
        const qsizetype at = it - m_anchors.begin();
        const qsizetype from = std::max<qsizetype>(0, at - 25), to = std::min<qsizetype>(m_anchors.size(), at + 25);
        std::vector<double> t;
        for (qsizetype i = from; i < to; ++i)
            t.push_back(double(m_anchors[size_t(i)].time) - double(m_anchors[size_t(i)].frame - f) * 1e9 / RecordRate);
        return Ns(median(t));
    }

    // Loudness of frames [from, to), waiting (up to 3 s) until they have been recorded.
    std::vector<quint16> levels(qint64 from, qint64 to) const
    {
        for (int i = 0; i < 300; ++i) {
            {
                std::lock_guard lock(m_mutex);
                if (qint64(m_levels.size()) >= to || m_stop)
                    break;
            }
            sleepMs(10);
        }
        std::lock_guard lock(m_mutex);
        from = std::clamp<qint64>(from, 0, qint64(m_levels.size()));
        to = std::clamp<qint64>(to, from, qint64(m_levels.size()));
        return {m_levels.begin() + from, m_levels.begin() + to};
    }

    // How far the fragments' stamps stray from their neighbours' (1st and 99th percentile, ms): the
    // uncertainty of every time this program reads off the recording.
    std::pair<double, double> stampSpreadMs() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<double> offsets, dev;
        for (const Anchor &a : m_anchors)
            offsets.push_back(double(a.time) - double(a.frame) * 1e9 / RecordRate);
        for (size_t i = 0; i < offsets.size(); i += 5) {
            const size_t from = i >= 100 ? i - 100 : 0, to = std::min(offsets.size(), i + 100);
            dev.push_back((offsets[i] - median({offsets.begin() + qsizetype(from), offsets.begin() + qsizetype(to)})) /
                          1e6);
        }
        if (dev.empty())
            return {0, 0};
        std::sort(dev.begin(), dev.end());
        return {dev[dev.size() / 100], dev[dev.size() * 99 / 100]};
    }

private:
    struct Anchor
    {
        qint64 frame; // the fragment's last frame
        Ns time;
    };

    void loop()
    {
        constexpr int Frames = RecordRate / 500;
        std::vector<qint16> buf(Frames * 2);
        while (!m_stop) {
            int err = 0;
            if (pa_simple_read(m_pa, buf.data(), buf.size() * sizeof(qint16), &err) < 0)
                break;
            const Ns t = nowNs();
            const pa_usec_t latency = pa_simple_get_latency(m_pa, &err);
            std::lock_guard lock(m_mutex);
            for (int i = 0; i < Frames; ++i)
                m_levels.push_back(
                    quint16(std::max(std::abs(int(buf[size_t(2 * i)])), std::abs(int(buf[size_t(2 * i + 1)])))));
            m_anchors.push_back({qint64(m_levels.size()) - 1, t - Ns(latency) * 1000});
        }
    }

    pa_simple *m_pa = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    mutable std::mutex m_mutex;
    std::vector<quint16> m_levels;
    std::vector<Anchor> m_anchors;
};

// ---------------------------------------------------------------------------------------------------------
// Watching a process

// Every 100 ms: the context switches of all threads of a process (a thread that ended keeps its last count)
// and its CPU time (utime + stime, which the kernel keeps for ended threads too).
class ProcessWatch
{
public:
    struct Sample
    {
        Ns time;
        double voluntary, involuntary, cpuSeconds;
    };

    ~ProcessWatch() { stop(); }

    void start(qint64 pid)
    {
        stop();
        m_pid = pid;
        m_stop = false;
        m_samples.clear();
        m_threads.clear();
        m_thread = std::thread([this] {
            while (!m_stop) {
                sampleOnce();
                sleepMs(100);
            }
        });
    }

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    // Values at time t, interpolated between the samples around it.
    Sample at(Ns t) const
    {
        std::lock_guard lock(m_mutex);
        if (m_samples.empty())
            return {t, 0, 0, 0};
        auto it = std::lower_bound(m_samples.begin(), m_samples.end(), t,
                                   [](const Sample &s, Ns value) { return s.time < value; });
        if (it == m_samples.begin())
            return *it;
        if (it == m_samples.end())
            return m_samples.back();
        const Sample &b = *it, &a = *(it - 1);
        const double w = double(t - a.time) / double(std::max<Ns>(1, b.time - a.time));
        return {t, a.voluntary + w * (b.voluntary - a.voluntary), a.involuntary + w * (b.involuntary - a.involuntary),
                a.cpuSeconds + w * (b.cpuSeconds - a.cpuSeconds)};
    }

    // Voluntary and involuntary switches a second, and CPU seconds, over [t0, t1].
    Sample between(Ns t0, Ns t1) const
    {
        const Sample a = at(t0), b = at(t1);
        const double s = double(t1 - t0) / 1e9;
        return {t1 - t0, (b.voluntary - a.voluntary) / s, (b.involuntary - a.involuntary) / s,
                b.cpuSeconds - a.cpuSeconds};
    }

private:
    static bool readCounts(const QString &file, qint64 &vol, qint64 &invol)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> lines = f.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                vol = line.mid(24).trimmed().toLongLong();
            else if (line.startsWith("nonvoluntary_ctxt_switches:"))
                invol = line.mid(27).trimmed().toLongLong();
        }
        return true;
    }

    void sampleOnce()
    {
        const QString base = u"/proc/"_s + QString::number(m_pid);
        const QStringList tids = QDir(base + u"/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &tid : tids) {
            qint64 vol = 0, invol = 0;
            if (readCounts(base + u"/task/"_s + tid + u"/status"_s, vol, invol))
                m_threads[tid.toLongLong()] = {vol, invol};
        }
        double cpu = 0;
        QFile stat(base + u"/stat"_s);
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray s = stat.readAll();
            const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 13)
                cpu = double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
        }
        if (tids.isEmpty())
            return; // gone
        double vol = 0, invol = 0;
        for (const auto &[tid, counts] : m_threads) {
            vol += double(counts.first);
            invol += double(counts.second);
        }
        std::lock_guard lock(m_mutex);
        m_samples.push_back({nowNs(), vol, invol, cpu});
    }

    qint64 m_pid = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop = true;
    mutable std::mutex m_mutex;
    std::vector<Sample> m_samples;
    std::map<qint64, std::pair<qint64, qint64>> m_threads;
};

// ---------------------------------------------------------------------------------------------------------
// The programs measured

// Whether the process has a library of that name mapped.
bool mapsLibrary(qint64 pid, const QByteArray &name)
{
    QFile f(u"/proc/"_s + QString::number(pid) + u"/maps"_s);
    return f.open(QIODevice::ReadOnly) && f.readAll().contains(name);
}

QString helperPath(const char *name)
{
    return QCoreApplication::applicationDirPath() + u'/' + QLatin1StringView(name);
}

// SDL's driver for the clocks (--driver).
QString clockDriver = u"pulseaudio"_s;

QProcessEnvironment clockEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // "default": SDL picks, as for the clock on a desktop.
    if (clockDriver == u"default"_s)
        env.remove(u"SDL_AUDIODRIVER"_s);
    else
        env.insert(u"SDL_AUDIODRIVER"_s, clockDriver);
    return env;
}

// One run of bench_audio_clock (or, for --stress, of gdb running it), talked to over its standard input and
// output.
class ClockProcess
{
public:
    ~ClockProcess() { stop(); }

    bool start(const QString &dir, const QProcessEnvironment &env, bool underGdb = false)
    {
        m_log.clear();
        m_process.setWorkingDirectory(dir);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        endWithParent(m_process);
        // NIRPBENCH_CLOCK names another build of the helper, for A/B runs against an older clock.
        const QString clock = qEnvironmentVariable("NIRPBENCH_CLOCK", helperPath("bench_audio_clock"));
        if (underGdb) {
            m_process.start(u"gdb"_s, {u"-q"_s, u"-nx"_s, u"-batch"_s, u"-ex"_s, u"set pagination off"_s, u"-ex"_s,
                                       u"set print thread-events off"_s, u"-ex"_s, u"handle SIGPIPE nostop noprint"_s,
                                       u"-ex"_s, u"run"_s, u"-ex"_s, u"bt"_s, u"-ex"_s, u"thread apply all bt"_s,
                                       u"-ex"_s, u"info sharedlibrary"_s, u"--args"_s, clock});
        } else {
            m_process.start(clock, QStringList{});
        }
        return m_process.waitForStarted(5000);
    }

    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }
    const QByteArray &log() const { return m_log; }

    // Waits for "nirpbench <event> <ns>" and gives the time; nullopt after timeoutMs or when the process ended.
    std::optional<Ns> waitFor(const QByteArray &event, int timeoutMs)
    {
        const Ns deadline = nowNs() + Ns(timeoutMs) * 1000000;
        const QByteArray prefix = "nirpbench " + event + ' ';
        while (true) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine();
                m_log += line;
                if (line.startsWith(prefix))
                    return line.mid(prefix.size()).trimmed().toLongLong();
            }
            const Ns left = deadline - nowNs();
            if (left <= 0 || m_process.state() != QProcess::Running)
                break;
            m_process.waitForReadyRead(int(std::max<Ns>(1, left / 1000000)));
        }
        m_log += m_process.readAll();
        return std::nullopt;
    }

    // A click on "Time": the times the click began and its handler returned.
    std::optional<std::pair<Ns, Ns>> press(int timeoutMs = 60000)
    {
        m_process.write("press\n");
        m_process.waitForBytesWritten(1000);
        const std::optional<Ns> pressed = waitFor("press", 5000);
        if (!pressed)
            return std::nullopt;
        const std::optional<Ns> done = waitFor("done", timeoutMs);
        if (!done)
            return std::nullopt;
        return std::pair{*pressed, *done};
    }

    // The longest the window's event loop stood still since the last call (or the start), in ms.
    std::optional<qint64> longestGapMs(int timeoutMs = 60000)
    {
        m_process.write("gap\n");
        m_process.waitForBytesWritten(1000);
        return waitFor("gap", timeoutMs);
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
        m_log += m_process.readAll();
        // NIRPBENCH_CLOCK_LOG: the clock's own messages (QT_LOGGING_RULES, say), on standard error.
        if (qEnvironmentVariableIsSet("NIRPBENCH_CLOCK_LOG")) {
            for (const QByteArray &line : m_log.split('\n')) {
                if (!line.isEmpty() && !line.startsWith("nirpbench "))
                    std::fprintf(stderr, "clock: %s\n", line.constData());
            }
        }
    }

    bool crashed() const { return m_process.exitStatus() == QProcess::CrashExit; }

private:
    QProcess m_process;
    QByteArray m_log;
};

class Stress
{
public:
    ~Stress() { stop(); }
    bool start(int seconds)
    {
        const int cores = std::max(1, int(std::thread::hardware_concurrency()));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endWithParent(m_process);
        m_process.start(u"stress-ng"_s, {u"--cpu"_s, QString::number(cores), u"--timeout"_s,
                                         QString::number(seconds) + u's', u"--quiet"_s});
        if (!m_process.waitForStarted(5000))
            return false;
        sleepMs(1000); // let every worker get going
        return m_process.state() == QProcess::Running;
    }
    void stop() { endProcess(m_process, 5000); }

private:
    QProcess m_process;
};

// A machine that stalls: every `periodMs`, a real-time busy loop takes every core for `stallMs`, as a busy
// virtual machine's host takes its virtual CPUs away now and then. Nothing below the loops' priority runs
// meanwhile: not the clock, not the sound server, not paplay. A stream survives a stall only with more sound
// buffered with the server than the stall lasts.
class Stalls
{
public:
    ~Stalls() { stop(); }
    // False where real-time scheduling is not allowed.
    bool start(int stallMs, int periodMs)
    {
        m_stop = false;
        const int cores = std::max(1, int(std::thread::hardware_concurrency()));
        const Ns first = nowNs() + Ns(periodMs) * 1000000;
        std::atomic<int> refused{0};
        std::atomic<int> ready{0};
        for (int cpu = 0; cpu < cores; ++cpu) {
            m_threads.emplace_back([=, this, &refused, &ready] {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                pthread_setaffinity_np(pthread_self(), sizeof one, &one);
                sched_param rt{};
                rt.sched_priority = 50; // above sound servers' and SDL's real-time threads
                if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &rt) != 0)
                    ++refused;
                ++ready;
                for (Ns next = first; !m_stop; next += Ns(periodMs) * 1000000) {
                    const timespec at{time_t(next / 1000000000), long(next % 1000000000)};
                    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
                    const Ns until = next + Ns(stallMs) * 1000000;
                    while (nowNs() < until) {
                    }
                }
            });
        }
        while (ready < cores)
            sleepMs(10);
        if (refused > 0) {
            stop();
            return false;
        }
        return true;
    }
    void stop()
    {
        m_stop = true;
        for (std::thread &t : m_threads)
            t.join();
        m_threads.clear();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// ---------------------------------------------------------------------------------------------------------
// Reading an announcement off the recording

// Pause between the end of one announcement and the next press; how long after the last announcement's
// handler returned its sound is still looked for.
constexpr int PauseMs = 800;
constexpr int LastWindowMs = 2000;
// Announcements made after the output has been released, and how long the clock is left quiet before each.
constexpr int QuietPresses = 3;
constexpr int QuietMs = 1000;
// A clip's sound may come out this much shorter than it was made (resampling trims its edges).
constexpr double ClipEndToleranceMs = 5;

struct Heard
{
    bool outputWasOpen = false;
    bool firstOfRun = false; // the clock's first announcement: it also starts SDL's audio
    bool noPointer = false;  // ... in a clock the pointer never came to: it also loads SDL
    Ns lastSoundNs = 0;
    double firstSoundMs = std::nan(""); // press to first sound
    std::vector<double> joinsMs;        // silence added at each join
    std::vector<double> dropoutsMs;     // silences inside a clip's sound
    std::vector<double> dropoutsAtMs;   // where they begin, from their clip's first sound
    std::vector<double> clipErrorsMs;   // each clip's sound, heard less made
    double soundSeconds = 0;
    int clips = 0;
};

Heard hear(const Recorder &rec, Ns press, Ns until, const ClipShape &shape)
{
    Heard h;
    const qint64 f0 = rec.frameAt(press), f1 = rec.frameAt(until);
    const std::vector<quint16> lv = rec.levels(f0, f1);
    struct Span
    {
        qint64 begin, end;
    };
    std::vector<Span> spans;
    qint64 quiet = MinSilenceFrames;
    for (qint64 i = 0; i < qint64(lv.size()); ++i) {
        if (lv[size_t(i)] > SilentLevel) {
            if (quiet >= MinSilenceFrames || spans.empty())
                spans.push_back({i, i + 1});
            else
                spans.back().end = i + 1;
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    if (spans.empty())
        return h;
    h.firstSoundMs = double(rec.timeOfFrame(f0 + spans.front().begin) - press) / 1e6;
    h.lastSoundNs = rec.timeOfFrame(f0 + spans.back().end);
    const double ownGapMs = shape.trailMs + shape.leadMs;
    qint64 clipBegin = spans.front().begin;
    for (size_t i = 0; i < spans.size(); ++i) {
        const bool last = i + 1 == spans.size();
        const double gapMs = last ? 0 : 1000.0 * double(spans[i + 1].begin - spans[i].end) / RecordRate;
        // A dropout delays the rest of the clip rather than losing it, so a clip has ended only once as much
        // sound as it holds has been heard since it began; a silence before that is a dropout, however long,
        // and so is one near its end that is shorter than half the silence the two clips hold.
        const double heardSoFarMs = 1000.0 * double(spans[i].end - clipBegin) / RecordRate;
        if (!last && (heardSoFarMs < shape.soundMs - ClipEndToleranceMs || gapMs < ownGapMs / 2)) {
            h.dropoutsMs.push_back(gapMs);
            h.dropoutsAtMs.push_back(1000.0 * double(spans[i].end - clipBegin) / RecordRate);
            continue;
        }
        const double heardMs = 1000.0 * double(spans[i].end - clipBegin) / RecordRate;
        h.clipErrorsMs.push_back(heardMs - shape.soundMs);
        h.soundSeconds += heardMs / 1000;
        ++h.clips;
        if (!last) {
            h.joinsMs.push_back(gapMs - ownGapMs);
            clipBegin = spans[i + 1].begin;
        }
    }
    return h;
}

struct Tally
{
    std::vector<double> firstMs, noPointerMs, closedMs, openMs, joinsMs, dropoutsMs, clipErrorsMs, announceCpu,
        announceSwitches;
    double soundSeconds = 0;
    int announcements = 0, silentAnnouncements = 0;
    void add(const Heard &h)
    {
        ++announcements;
        if (qEnvironmentVariableIsSet("NIRPBENCH_VERBOSE")) {
            std::printf("    announcement: first sound %.2f ms (output %s%s), %d clips, joins", h.firstSoundMs,
                        h.outputWasOpen ? "open" : "closed", h.firstOfRun ? ", first" : "", h.clips);
            for (double j : h.joinsMs)
                std::printf(" %.2f", j);
            for (size_t i = 0; i < h.dropoutsMs.size(); ++i)
                std::printf("%s%.2f ms at %.1f ms", i == 0 ? "; dropouts " : ", ", h.dropoutsMs[i], h.dropoutsAtMs[i]);
            std::printf("\n");
            std::fflush(stdout);
        }
        if (std::isnan(h.firstSoundMs)) {
            ++silentAnnouncements;
            return;
        }
        (h.noPointer       ? noPointerMs
         : h.firstOfRun    ? firstMs
         : h.outputWasOpen ? openMs
                           : closedMs)
            .push_back(h.firstSoundMs);
        joinsMs.insert(joinsMs.end(), h.joinsMs.begin(), h.joinsMs.end());
        dropoutsMs.insert(dropoutsMs.end(), h.dropoutsMs.begin(), h.dropoutsMs.end());
        clipErrorsMs.insert(clipErrorsMs.end(), h.clipErrorsMs.begin(), h.clipErrorsMs.end());
        soundSeconds += h.soundSeconds;
    }
};

// Seconds after the last clip at which the timeline of wakeups is cut.
constexpr double AfterSteps[] = {0, 0.5, 1, 1.5, 2, 3, 5, 10, 30, 60, 120};

struct ClockFigures
{
    Tally tally;
    double idleWakeups = std::nan(""), idleInvoluntary = std::nan(""), idleCpuPerSecond = 0;
    double afterFirstWakeups = std::nan(""), afterRestWakeups = std::nan(""), cpuPerAnnouncement = std::nan("");
    std::vector<double> afterTimeline; // wakeups a second over AfterSteps
    int soundLoadedUntouched = 0;      // clocks the pointer never came to that had SDL loaded before the press
    QString failure;
};

struct Options
{
    int presses = 4;
    double idleSeconds = 10;
    double afterSeconds = 60;
    bool load = true;
    bool unloaded = true;
    QString set;          // one clip set only (its name), or all
    int startupRuns = 15; // the bare clock alone varies by a third from run to run on a busy machine
    int stress = 0;
    int freezes = 0;
    bool freezeOpen = false;
    int stallMs = 0;         // with load: every core also taken for this long
    int stallEveryMs = 1000; // every this long
    int releaseMs = 150;
    int clocks = 4;
    bool gdb = true;
    QStringList servers{u"pulseaudio"_s};
    QString driver = u"pulseaudio"_s;
    bool faults = false;
    int holdS = 12;
};

// One press of a clock that has been left alone, heard from the press to LastWindowMs after its handler
// returned; nothing when the press did not finish.
std::optional<Heard> hearOnePress(ClockProcess &clock, const Recorder &rec, const ClipSet &set)
{
    const auto t = clock.press();
    if (!t)
        return std::nullopt;
    sleepMs(LastWindowMs);
    return hear(rec, t->first, t->second + Ns(LastWindowMs) * 1000000, set.shape);
}

ClockFigures measureClock(const Options &o, const Recorder &rec, const ClipSet &set)
{
    ClockFigures fig;
    ClockProcess clock;
    ProcessWatch watch;
    if (!clock.start(set.dir, clockEnvironment()) || !clock.waitFor("window", 20000)) {
        fig.failure = u"the clock did not start: "_s + QString::fromLocal8Bit(clock.log());
        return fig;
    }
    watch.start(clock.pid());
    sleepMs(3000);
    const Ns idleFrom = nowNs();
    sleepMs(o.idleSeconds * 1000);
    const ProcessWatch::Sample idle = watch.between(idleFrom, nowNs());
    fig.idleWakeups = idle.voluntary;
    fig.idleInvoluntary = idle.involuntary;
    fig.idleCpuPerSecond = idle.cpuSeconds / o.idleSeconds;

    // The announcements follow each other like the ringing alarm's (a second apart), so all but the first
    // find the output open; each is read off the recording from its press to the next one.
    std::vector<std::pair<Ns, Ns>> times;
    std::vector<bool> open;
    for (int i = 0; i < o.presses; ++i) {
        if (i > 0)
            sleepMs(PauseMs);
        open.push_back(SoundServer::outputOpen());
        const auto t = clock.press();
        if (!t) {
            fig.failure = u"the clock did not finish an announcement: "_s + QString::fromLocal8Bit(clock.log());
            return fig;
        }
        times.push_back(*t);
    }
    const auto [lastPress, lastDone] = times.back();
    sleepMs(LastWindowMs);
    Ns lastSound = lastDone;
    for (size_t i = 0; i < times.size(); ++i) {
        const Ns until = i + 1 < times.size() ? times[i + 1].first : lastDone + Ns(LastWindowMs) * 1000000;
        Heard h = hear(rec, times[i].first, until, set.shape);
        h.outputWasOpen = open[i];
        h.firstOfRun = i == 0;
        const ProcessWatch::Sample during = watch.between(times[i].first, times[i].second);
        fig.tally.announceCpu.push_back(during.cpuSeconds);
        fig.tally.announceSwitches.push_back((during.voluntary + during.involuntary) * double(during.time) / 1e9);
        fig.tally.add(h);
        if (i + 1 == times.size())
            lastSound = std::max(lastDone, h.lastSoundNs);
    }
    // From the end of the last clip as heard (it may end after the handler has returned).
    const double after = std::max(3.0, o.afterSeconds);
    sleepMs(std::max(0.0, double(lastSound + Ns(after * 1e9) - nowNs()) / 1e6) + 300);
    fig.afterFirstWakeups = watch.between(lastSound, lastSound + Ns(2e9)).voluntary;
    fig.afterRestWakeups = watch.between(lastSound + Ns(2e9), lastSound + Ns(after * 1e9)).voluntary;
    for (size_t i = 0; i + 1 < std::size(AfterSteps) && AfterSteps[i + 1] <= after; ++i)
        fig.afterTimeline.push_back(
            watch.between(lastSound + Ns(AfterSteps[i] * 1e9), lastSound + Ns(AfterSteps[i + 1] * 1e9)).voluntary);
    const double windowSeconds = double(lastSound - lastPress) / 1e9 + after;
    fig.cpuPerAnnouncement =
        watch.between(lastPress, lastSound + Ns(after * 1e9)).cpuSeconds - fig.idleCpuPerSecond * windowSeconds;
    watch.stop();
    // Announcements after a quiet spell, each finding the output closed again (SDL loaded by now).
    for (int i = 0; i < QuietPresses; ++i) {
        for (int k = 0; k < 50 && SoundServer::outputOpen(); ++k)
            sleepMs(100);
        sleepMs(QuietMs);
        const bool wasOpen = SoundServer::outputOpen();
        std::optional<Heard> h = hearOnePress(clock, rec, set);
        if (!h)
            break;
        h->outputWasOpen = wasOpen;
        fig.tally.add(*h);
    }
    clock.stop();

    // A clock the pointer never came to (pressed through the accessibility interface, say): its first press
    // also loads SDL. Offscreen Qt puts the pointer over the window; this clock moves it away first.
    for (int i = 0; i < QuietPresses; ++i) {
        QProcessEnvironment away = clockEnvironment();
        away.insert(u"NIRPBENCH_POINTER_AWAY"_s, u"1"_s);
        ClockProcess untouched;
        if (!untouched.start(set.dir, away) || !untouched.waitFor("window", 20000))
            break;
        sleepMs(QuietMs);
        fig.soundLoadedUntouched += mapsLibrary(untouched.pid(), "libSDL2") ? 1 : 0;
        std::optional<Heard> h = hearOnePress(untouched, rec, set);
        if (!h)
            break;
        h->noPointer = true;
        fig.tally.add(*h);
        untouched.stop();
    }
    return fig;
}

struct PaplayFigures
{
    Tally tally;
    QString failure;
};

double childCpuSeconds(double *switches)
{
    rusage ru{};
    getrusage(RUSAGE_CHILDREN, &ru);
    *switches = double(ru.ru_nvcsw + ru.ru_nivcsw);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// The same clips the way a shell script would speak them: one paplay after another, three clips an
// announcement. The press is the moment the first paplay is started.
PaplayFigures measurePaplay(const Options &o, const Recorder &rec, const ClipSet &set)
{
    PaplayFigures fig;
    std::vector<std::pair<Ns, Ns>> times;
    for (int i = 0; i < o.presses; ++i) {
        sleepMs(PauseMs);
        double switches0 = 0, switches1 = 0;
        const double cpu0 = childCpuSeconds(&switches0);
        const Ns press = nowNs();
        for (int k = 0; k < 3; ++k) {
            QProcess p;
            p.start(u"paplay"_s, {set.clip});
            if (!p.waitForFinished(30000) || p.exitCode() != 0) {
                fig.failure = u"paplay failed: "_s + QString::fromLocal8Bit(p.readAllStandardError());
                return fig;
            }
        }
        times.push_back({press, nowNs()});
        const double cpu1 = childCpuSeconds(&switches1);
        fig.tally.announceCpu.push_back(cpu1 - cpu0);
        fig.tally.announceSwitches.push_back(switches1 - switches0);
    }
    sleepMs(LastWindowMs);
    for (size_t i = 0; i < times.size(); ++i) {
        const Ns until = i + 1 < times.size() ? times[i + 1].first : times[i].second + Ns(LastWindowMs) * 1000000;
        fig.tally.add(hear(rec, times[i].first, until, set.shape));
    }
    return fig;
}

// The floor of the audio path itself: a libpulse stream opened here, the way SDL opens one (a target length
// of one 1024-frame buffer, latency adjusted), and a tone written to it at once, or after it has run empty
// for a while. The time is from the write to the tone's first sample on the monitor.
struct FloorFigures
{
    std::vector<double> freshMs, drainedMs;
};

FloorFigures measureFloor(const Recorder &rec, int runs)
{
    FloorFigures fig;
    const pa_sample_spec spec{PA_SAMPLE_S16LE, 48000, 2};
    std::vector<qint16> tone(48000 / 5 * 2);
    for (size_t i = 0; i < tone.size() / 2; ++i)
        tone[2 * i] = tone[2 * i + 1] = qint16(8000 * std::sin(2 * std::numbers::pi * 1000 * double(i) / 48000));
    const auto heardAfter = [&](Ns written) {
        sleepMs(400);
        const qint64 f0 = rec.frameAt(written);
        const std::vector<quint16> lv = rec.levels(f0, f0 + RecordRate / 4);
        for (size_t i = 0; i < lv.size(); ++i)
            if (lv[i] > SilentLevel)
                return double(rec.timeOfFrame(f0 + qint64(i)) - written) / 1e6;
        return std::nan("");
    };
    for (int r = 0; r < runs; ++r) {
        pa_buffer_attr attr;
        attr.maxlength = attr.prebuf = attr.minreq = quint32(-1);
        attr.tlength = attr.fragsize = 1024 * 4;
        int err = 0;
        pa_simple *pa =
            pa_simple_new(nullptr, "bench_audio", PA_STREAM_PLAYBACK, nullptr, "floor", &spec, nullptr, &attr, &err);
        if (pa == nullptr)
            return fig;
        // First on the new stream, then on the same stream once it has run empty.
        for (std::vector<double> *into : {&fig.freshMs, &fig.drainedMs}) {
            if (into == &fig.drainedMs)
                sleepMs(300);
            const Ns t = nowNs();
            pa_simple_write(pa, tone.data(), tone.size() * sizeof(qint16), &err);
            pa_simple_drain(pa, &err);
            into->push_back(heardAfter(t));
        }
        pa_simple_free(pa);
    }
    return fig;
}

// ---------------------------------------------------------------------------------------------------------
// Printing

QByteArray num(double v, int decimals = 1)
{
    return std::isnan(v) ? QByteArray("-") : QByteArray::number(v, 'f', decimals);
}

QByteArray dist(const std::vector<double> &v, int decimals = 1)
{
    if (v.empty())
        return "-";
    return num(median(v), decimals) + " / " + num(maxOf(v), decimals) +
           " (n=" + QByteArray::number(qsizetype(v.size())) + ")";
}

void row(const char *label, const QByteArray &nirp, const QByteArray &paplay)
{
    std::printf("  %-52s %-28s %s\n", label, nirp.constData(), paplay.constData());
}

void printFigures(const char *condition, const ClipSet &set, double afterSeconds, const ClockFigures &c,
                  const PaplayFigures &p)
{
    const ClipFormat &f = set.format;
    std::printf("\n== %s; clips \"%s\": %d Hz, %d-bit, %s, %.0f ms of sound (%.1f ms lead-in, %.1f ms tail) ==\n",
                condition, f.name, f.rate, f.bits, f.channels == 1 ? "mono" : "stereo", set.shape.soundMs,
                set.shape.leadMs, set.shape.trailMs);
    if (!c.failure.isEmpty())
        std::printf("  clock: %s\n", qPrintable(c.failure));
    if (!p.failure.isEmpty())
        std::printf("  paplay: %s\n", qPrintable(p.failure));
    row("", "Nirp", "paplay");
    row("wakeups/s idle (+ involuntary switches/s)", num(c.idleWakeups) + " (+" + num(c.idleInvoluntary) + ")", "-");
    row("wakeups/s 0-2 s after the last clip", num(c.afterFirstWakeups), "-");
    const QByteArray after = QByteArray::number(afterSeconds, 'f', 0);
    QByteArray timeline;
    for (size_t i = 0; i < c.afterTimeline.size(); ++i)
        timeline += QByteArray::number(AfterSteps[i]) + "-" + QByteArray::number(AfterSteps[i + 1]) +
                    " s: " + num(c.afterTimeline[i]) + (i + 1 < c.afterTimeline.size() ? ", " : "");
    row(("wakeups/s 2-" + after + " s after the last clip").constData(), num(c.afterRestWakeups), "-");
    std::printf("  %-52s %s\n", "wakeups/s after the last clip, by time", timeline.constData());
    row(("CPU s per announcement and " + after + " s after, over idle").constData(), num(c.cpuPerAnnouncement, 3), "-");
    row("CPU s during an announcement (median/max)", dist(c.tally.announceCpu, 3), dist(p.tally.announceCpu, 3));
    row("context switches during an announcement", dist(c.tally.announceSwitches, 0),
        dist(p.tally.announceSwitches, 0));
    // As heard, and less the silence the clip itself begins with: the latter is when the clip's first
    // sample comes out, the clock's own delay.
    const auto less = [](std::vector<double> v, double ms) {
        for (double &x : v)
            x -= ms;
        return v;
    };
    const double lead = set.shape.leadMs;
    row("press to first sound ms, first press of the run", dist(c.tally.firstMs), "-");
    row("press to first sound ms, first press, no pointer yet", dist(c.tally.noPointerMs), "-");
    row("press to first sound ms, closed output", dist(c.tally.closedMs), dist(p.tally.closedMs));
    row("press to first sound ms, open output", dist(c.tally.openMs), "-");
    row("  the same to the clip's first sample, first press", dist(less(c.tally.firstMs, lead)), "-");
    row("  the same to the clip's first sample, no pointer", dist(less(c.tally.noPointerMs, lead)),
        ("(SDL loaded before the press in " + QByteArray::number(c.soundLoadedUntouched) + " of " +
         QByteArray::number(qsizetype(c.tally.noPointerMs.size())) + ")"));
    row("  the same to the clip's first sample, closed", dist(less(c.tally.closedMs, lead)),
        dist(less(p.tally.closedMs, lead)));
    row("  the same to the clip's first sample, open", dist(less(c.tally.openMs, lead)), "-");
    row("added silence per join ms (median/max)", dist(c.tally.joinsMs, 2), dist(p.tally.joinsMs, 2));
    const auto over1 = [](const std::vector<double> &v) {
        return QByteArray::number(qsizetype(std::count_if(v.begin(), v.end(), [](double x) { return x > 1.0; })));
    };
    row("joins with more than 1 ms added", over1(c.tally.joinsMs), over1(p.tally.joinsMs));
    const auto drops = [](const Tally &t) {
        return QByteArray::number(qsizetype(t.dropoutsMs.size())) + " in " + num(t.soundSeconds) + " s" +
               (t.dropoutsMs.empty() ? QByteArray() : ", longest " + num(maxOf(t.dropoutsMs), 2) + " ms");
    };
    row("dropouts inside clips", drops(c.tally), drops(p.tally));
    const auto clipError = [](const std::vector<double> &v) {
        if (v.empty())
            return QByteArray("-");
        const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        return num(*lo, 2) + " .. " + num(*hi, 2);
    };
    row("clip sound heard less made, ms (min..max)", clipError(c.tally.clipErrorsMs), clipError(p.tally.clipErrorsMs));
    const auto silent = [](const Tally &t) {
        return QByteArray::number(t.silentAnnouncements) + " of " + QByteArray::number(t.announcements);
    };
    row("announcements with no sound at all", silent(c.tally), silent(p.tally));
    std::fflush(stdout);
}

// ---------------------------------------------------------------------------------------------------------
// Start-up and memory

struct StartRun
{
    double startupMs = std::nan("");
    double rssMiB = std::nan("");
    bool soundLoaded = false; // libSDL2 mapped when the memory was read
};

double rssMiB(qint64 pid)
{
    QFile f(u"/proc/"_s + QString::number(pid) + u"/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return std::nan("");
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return double(line.mid(6).trimmed().split(' ').value(0).toLongLong()) / 1024.0;
    }
    return std::nan("");
}

StartRun startOnce(const QString &program, const QString &dir, const QProcessEnvironment &env)
{
    StartRun r;
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessEnvironment(env);
    const Ns t0 = nowNs();
    p.start(program, QStringList{});
    if (!p.waitForStarted(5000))
        return r;
    // The program itself says nothing: only its memory is read, after the same settling time.
    const bool silent = program == QStringLiteral(NIRP_PROGRAM);
    const Ns deadline = silent ? t0 : t0 + Ns(20e9);
    const QByteArray prefix = "nirpbench window ";
    while (nowNs() < deadline && p.state() == QProcess::Running && std::isnan(r.startupMs)) {
        if (!p.canReadLine()) {
            p.waitForReadyRead(100);
            continue;
        }
        const QByteArray line = p.readLine();
        if (line.startsWith(prefix))
            r.startupMs = double(line.mid(prefix.size()).trimmed().toLongLong() - t0) / 1e6;
    }
    sleepMs(silent ? 2200 : 2000);
    r.rssMiB = rssMiB(p.processId());
    r.soundLoaded = mapsLibrary(p.processId(), "libSDL2");
    p.write("quit\n");
    p.closeWriteChannel();
    if (!p.waitForFinished(1000))
        endProcess(p, 3000);
    return r;
}

void measureStartup(const Options &o, const ClipSet &set)
{
    // On a real X server when there is one, as the window meets a desktop; offscreen otherwise, where Qt puts
    // the pointer over the window, so that the clock loads its sound library at once.
    XServer x;
    QProcessEnvironment env = clockEnvironment();
    const bool onX = x.start();
    if (onX) {
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.insert(u"DISPLAY"_s, x.display());
    }
    std::vector<double> clockMs, clockMiB, bareMs, bareMiB, nirpMiB;
    int soundLoaded = 0;
    for (int i = 0; i < o.startupRuns; ++i) {
        const StartRun c = startOnce(helperPath("bench_audio_clock"), set.dir, env);
        const StartRun b = startOnce(helperPath("bench_audio_bareclock"), set.dir, env);
        const StartRun n = startOnce(QStringLiteral(NIRP_PROGRAM), set.dir, env);
        clockMs.push_back(c.startupMs);
        clockMiB.push_back(c.rssMiB);
        bareMs.push_back(b.startupMs);
        bareMiB.push_back(b.rssMiB);
        nirpMiB.push_back(n.rssMiB);
        soundLoaded += c.soundLoaded ? 1 : 0;
    }
    const double cms = median(clockMs), bms = median(bareMs), cmib = median(clockMiB), bmib = median(bareMiB);
    std::printf("\n== start-up to the first painted window and resident memory 2 s later (%s, %d runs, "
                "medians) ==\n",
                onX ? "Xvfb, pointer away from the window" : "offscreen: no Xvfb", o.startupRuns);
    std::printf("  %-52s %-14s %s\n", "", "start-up ms", "RSS MiB");
    std::printf("  %-52s %-14s %s   (SDL2 loaded by then in %d of %d runs)\n", "Nirp (bench_audio_clock)",
                num(cms).constData(), num(cmib).constData(), soundLoaded, o.startupRuns);
    std::printf("  %-52s %-14s %s\n", "Nirp (build/src/nirp, memory only)", "-", num(median(nirpMiB)).constData());
    std::printf("  %-52s %-14s %s\n", "bare Qt 6 clock (QLabel)", num(bms).constData(), num(bmib).constData());
    std::printf("  %-52s %-14s %s   (goal <= 1.30 both)\n", "ratio Nirp / bare", num(cms / bms, 2).constData(),
                num(cmib / bmib, 2).constData());
    std::fflush(stdout);
}

// ---------------------------------------------------------------------------------------------------------
// The stress run

int runStress(const Options &o, const std::vector<ClipSet> &folders, const QString &keepDir)
{
    const bool gdb = o.gdb && !QStandardPaths::findExecutable(u"gdb"_s).isEmpty();
    std::printf("Stress: %d announcements by %d clocks at once under stress-ng --cpu %u, output released after "
                "%d ms idle, pauses of 0-%d ms between announcements, the clocks %s.\n",
                o.stress, o.clocks, std::thread::hardware_concurrency(), o.releaseMs, 3 * o.releaseMs,
                gdb ? "under gdb" : "without gdb (the crashing thread's stack only)");
    std::fflush(stdout);
    Stress stress;
    if (!stress.start(o.stress * 3 + 300)) {
        std::printf("stress-ng did not start\n");
        return 1;
    }
    QProcessEnvironment env = clockEnvironment();
    env.insert(u"NIRPBENCH_RELEASE_MS"_s, QString::number(o.releaseMs));
    if (!gdb)
        env.insert(u"NIRPBENCH_BACKTRACE"_s, u"1"_s);
    std::atomic<int> crashes = 0, hangs = 0, starts = 0, done = 0, failures = 0;
    std::mutex printing;
    const Ns began = nowNs();
    const auto worker = [&](int index) {
        std::mt19937 random(12345 + unsigned(index));
        std::uniform_int_distribution<int> pause(0, 3 * o.releaseMs);
        ClockProcess clock;
        bool up = false;
        while (done < o.stress && failures == 0) {
            if (!up) {
                ++starts;
                up = clock.start(folders[size_t(index)].dir, env, gdb) && clock.waitFor("window", 60000).has_value();
                if (!up) {
                    std::lock_guard lock(printing);
                    std::printf("a clock did not start:\n%s\n", clock.log().constData());
                    ++failures;
                    return;
                }
            }
            if (clock.press(60000)) {
                if (++done % 50 == 0) {
                    std::lock_guard lock(printing);
                    std::printf("  %d announcements, %d crashes, %.0f s\n", int(done), int(crashes),
                                double(nowNs() - began) / 1e9);
                    std::fflush(stdout);
                }
                sleepMs(pause(random));
                continue;
            }
            // No answer: crashed (gdb shows the signal and the backtraces) or hung.
            clock.waitFor("never", 3000);
            const bool signal =
                clock.log().contains("received signal") || clock.log().contains("nirpbench crash") || clock.crashed();
            const bool hung = !signal && clock.running();
            clock.stop();
            const int n = hung ? ++hangs : ++crashes;
            const QString file =
                keepDir + (hung ? u"/bench_audio_hang_"_s : u"/bench_audio_crash_"_s) + QString::number(n) + u".txt"_s;
            QFile out(file);
            if (out.open(QIODevice::WriteOnly))
                out.write(clock.log());
            std::lock_guard lock(printing);
            std::printf("  %s after %d announcements; the clock's output in %s\n", hung ? "HANG" : "CRASH", int(done),
                        qPrintable(file));
            std::fflush(stdout);
            up = false;
        }
        clock.stop();
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < o.clocks; ++i)
        workers.emplace_back(worker, i);
    for (std::thread &t : workers)
        t.join();
    std::printf("Stress done: %d announcements in %.0f s, %d clock starts, %d crashes, %d hangs.\n", int(done),
                double(nowNs() - began) / 1e9, int(starts), int(crashes), int(hangs));
    return failures > 0 ? 1 : crashes + hangs > 0 ? 3 : 0;
}

// The threads of process pid by name.
std::vector<std::pair<pid_t, QByteArray>> threadsOf(qint64 pid)
{
    std::vector<std::pair<pid_t, QByteArray>> out;
    const QString dir = u"/proc/"_s + QString::number(pid) + u"/task"_s;
    for (const QString &tid : QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(dir + u"/"_s + tid + u"/comm"_s);
        if (comm.open(QIODevice::ReadOnly))
            out.emplace_back(pid_t(tid.toInt()), comm.readAll().trimmed());
    }
    return out;
}

// A sound server that stops answering, right after it has told its clients that a sink changed: a request the
// clock's SDL (its PulseAudio hotplug thread) sends in answer then fails after libpulse's 30 s timeout, and SDL
// 2.26 reads that failed answer through a null pointer. The clock speaks once and is quiet when the server
// stops. The hotplug thread, where there is one, is pinned to a CPU a busy thread of ours keeps occupied, so
// that the stop comes before its request is answered.
int runFreeze(const Options &o, const ClipSet &set, SoundServer &pulse)
{
    ClockProcess clock;
    QProcessEnvironment env = clockEnvironment();
    // With --open the output is not released for 10 minutes: the freezes find it open, as during an
    // announcement or while the alarm rings.
    if (o.freezeOpen)
        env.insert(u"NIRPBENCH_RELEASE_MS"_s, u"600000"_s);
    if (!clock.start(set.dir, env) || !clock.waitFor("window", 20000) || !clock.press()) {
        std::printf("the clock did not start or speak:\n%s\n", clock.log().constData());
        return 1;
    }
    const auto names = [&] {
        QByteArrayList n;
        for (const auto &[tid, name] : threadsOf(clock.pid()))
            n << name;
        return n.join(' ');
    };
    std::printf("Freeze: the clock's threads while it speaks: %s\n", names().constData());
    sleepMs(3000);
    std::printf("        and 3 s after its last clip:  %s (output %s)\n", names().constData(),
                SoundServer::outputOpen() ? "open" : "released");
    std::fflush(stdout);

    const int cpu = std::min(3, int(std::thread::hardware_concurrency()) - 1);
    QProcess busy;
    endWithParent(busy);
    busy.start(u"taskset"_s, {u"-c"_s, QString::number(cpu), u"sh"_s, u"-c"_s, u"while :; do :; done"_s});
    busy.waitForStarted(5000);
    for (const auto &[tid, name] : threadsOf(clock.pid())) {
        if (name == "PulseHotplug") {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            sched_setaffinity(tid, sizeof one, &one);
        }
    }
    sched_param rt{};
    rt.sched_priority = 10;
    sched_setscheduler(0, SCHED_FIFO, &rt); // where allowed: the stop follows the event at once

    // Line-buffered, so that each event reaches us as it happens.
    QProcess events;
    events.start(u"stdbuf"_s, {u"-oL"_s, u"pactl"_s, u"subscribe"_s});
    if (!events.waitForStarted(5000)) {
        std::printf("pactl subscribe did not start\n");
        return 1;
    }
    sleepMs(300);
    int died = 0;
    for (int round = 1; round <= o.freezes && died == 0; ++round) {
        QProcess volume;
        volume.start(u"pactl"_s, {u"set-sink-volume"_s, u"nirpbench"_s, QString::number(50 + round) + u"%"_s});
        bool stopped = false;
        const Ns deadline = nowNs() + Ns(10e9);
        while (!stopped && nowNs() < deadline) {
            if (!events.canReadLine() && !events.waitForReadyRead(100))
                continue;
            while (!stopped && events.canReadLine()) {
                if (events.readLine().contains("'change' on sink")) {
                    kill(pid_t(pulse.pid()), SIGSTOP);
                    stopped = true;
                }
            }
        }
        volume.kill();
        volume.waitForFinished(1000);
        if (!stopped) {
            std::printf("  round %d: no sink change was reported\n", round);
            continue;
        }
        std::printf("  round %d: the server stopped right after a sink change, for 35 s\n", round);
        std::fflush(stdout);
        sleepMs(35000);
        kill(pid_t(pulse.pid()), SIGCONT);
        // Lets QProcess notice an end meanwhile; running() alone reads a state nobody has updated.
        clock.waitFor("never", 1000);
        if (!clock.running())
            died = round;
        std::printf("  round %d: the clock %s\n", round, died ? (clock.crashed() ? "CRASHED" : "ended") : "runs on");
        std::fflush(stdout);
    }
    endProcess(busy, 100);
    events.kill();
    events.waitForFinished(1000);
    clock.stop();
    std::printf("Freeze done: %s\n", died ? qPrintable(u"the clock died in round %1"_s.arg(died))
                                          : qPrintable(u"the clock ran through %1 rounds"_s.arg(o.freezes)));
    return died ? 3 : 0;
}

// ---------------------------------------------------------------------------------------------------------
// Faults of the sound server

// One press, heard on a recording of its own (the server may have been started again since the last one):
// how long its handler held the window, and its first sound (NaN: it stayed silent).
struct FaultPress
{
    double heldMs = std::nan("");
    double firstSoundMs = std::nan("");
};

FaultPress pressAndHear(ClockProcess &clock, const ClipSet &set)
{
    FaultPress p;
    Recorder rec;
    QString error;
    const bool recording = rec.start(error);
    sleepMs(300);
    const auto t = clock.press();
    if (!t)
        return p;
    p.heldMs = double(t->second - t->first) / 1e6;
    if (recording) {
        sleepMs(LastWindowMs);
        p.firstSoundMs = hear(rec, t->first, t->second + Ns(LastWindowMs) * 1000000, set.shape).firstSoundMs;
    }
    return p;
}

QByteArray spoke(const FaultPress &p)
{
    if (std::isnan(p.heldMs))
        return "no answer";
    return std::isnan(p.firstSoundMs) ? "silent" : "spoke (" + num(p.firstSoundMs, 0) + " ms)";
}

// Each fault in a clock of its own, after a first announcement and a quiet spell (the output released): the
// server stops answering (SIGSTOP) for holdS seconds, or ends and is started again, before a press or 100 ms
// into an announcement. For each: how long the press (and a second one right after it) held the window, its
// click handler holding the window's event loop, and whether the presses after the server is back spoke.
int runFaults(const Options &o, const ClipSet &set, SoundServer &server)
{
    const bool nativeDriver = o.driver == u"pipewire"_s;
    std::printf("\nFaults on %s, SDL_AUDIODRIVER=%s; a hung server stays stopped %d s. press ms: how long the "
                "press's handler held the window (a normal announcement holds it for its clips, about %.0f ms "
                "here); 2nd ms: a press right after it; gap ms: the longest the window's 5 ms heartbeat stood still "
                "from the fault to the end of the 2nd press; then whether a press after the server is back spoke, "
                "and one 3 s later.\n",
                server.name(), qPrintable(o.driver), o.holdS, 3 * (set.shape.soundMs + set.shape.leadMs));
    std::printf("%-38s %8s %8s %8s %-16s %-16s\n", "fault", "press ms", "2nd ms", "gap ms", "next press", "3 s later");
    std::fflush(stdout);
    struct Fault
    {
        const char *name;
        bool hang;
        bool during;
    };
    int failures = 0;
    for (const Fault f : {Fault{"hung, before a press", true, false}, Fault{"hung, during an announcement", true, true},
                          Fault{"gone and back, before a press", false, false},
                          Fault{"gone and back, during an announcement", false, true}}) {
        ClockProcess clock;
        const QProcessEnvironment env = clockEnvironment();
        if (!clock.start(set.dir, env) || !clock.waitFor("window", 20000)) {
            std::printf("the clock did not start:\n%s\n", clock.log().constData());
            return 1;
        }
        const FaultPress warm = pressAndHear(clock, set);
        sleepMs(3000); // the output is released
        clock.longestGapMs();
        const pid_t target = pid_t(nativeDriver ? server.corePid() : server.pid());
        const auto fault = [&] {
            if (f.hang) {
                kill(target, SIGSTOP);
            } else {
                kill(pid_t(server.pid()), SIGKILL);
                kill(pid_t(server.corePid()), SIGKILL);
            }
        };
        std::thread during;
        if (f.during) {
            during = std::thread([&] {
                sleepMs(100);
                fault();
            });
        } else {
            fault();
            sleepMs(200);
        }
        // The server comes back holdS after the fault, whatever the clock does meanwhile.
        std::thread resume;
        if (f.hang)
            resume = std::thread([&] {
                sleepMs(o.holdS * 1000.0 + (f.during ? 100 : 0));
                kill(target, SIGCONT);
            });
        const std::optional<std::pair<Ns, Ns>> first = clock.press(120000);
        if (during.joinable())
            during.join();
        const std::optional<std::pair<Ns, Ns>> second = clock.press(120000);
        const std::optional<qint64> gap = clock.longestGapMs(120000);
        if (resume.joinable())
            resume.join();
        QString error;
        if (!f.hang) {
            server.stop();
            if (!server.start(error)) {
                std::printf("%s did not start again: %s\n", server.name(), qPrintable(error));
                return 1;
            }
        }
        sleepMs(1500);
        const FaultPress next = pressAndHear(clock, set);
        sleepMs(3000);
        const FaultPress later = pressAndHear(clock, set);
        const auto held = [](const std::optional<std::pair<Ns, Ns>> &t) {
            return t ? num(double(t->second - t->first) / 1e6, 0) : QByteArray("no answer");
        };
        std::printf("%-38s %8s %8s %8s %-16s %-16s%s\n", f.name, held(first).constData(), held(second).constData(),
                    gap ? num(double(*gap), 0).constData() : "no answer", spoke(next).constData(),
                    spoke(later).constData(),
                    std::isnan(warm.firstSoundMs) ? "  (the first press before the fault was silent)" : "");
        std::fflush(stdout);
        if (std::isnan(next.firstSoundMs) || !clock.running())
            ++failures;
        clock.stop();
    }
    return failures == 0 ? 0 : 3;
}

// The figures (or one of the other modes) on one sound server.
int runOnServer(const Options &o, const std::vector<ClipSet> &sets, SoundServer &pulse, const QString &tmp,
                bool startup)
{
    QString error;
    if (!pulse.start(error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s server with a null sink \"nirpbench\" at %s; the clock's SDL_AUDIODRIVER=%s\n", pulse.name(),
                qgetenv("PULSE_SERVER").constData(), qPrintable(o.driver));
    std::printf("The press: bench_audio_clock (the clock's own window and services, as build/src/nirp) clicks "
                "\"Time\" and stamps the moment; the sound: the first sample above %d/32767 on the sink's monitor.\n",
                SilentLevel);
    std::fflush(stdout);

    if (o.faults)
        return runFaults(o, sets.front(), pulse);
    if (o.freezes > 0)
        return runFreeze(o, sets.front(), pulse);
    if (o.stress > 0) {
        // One working folder for each clock: the clock keeps others out of its folder.
        std::vector<ClipSet> folders;
        for (int i = 0; i < o.clocks; ++i) {
            std::optional<ClipSet> s = makeClipSet(tmp + u"/stress"_s + QString::number(i), ClipFormats[0]);
            if (!s) {
                std::fprintf(stderr, "could not write the clips into %s\n", qPrintable(tmp));
                return 1;
            }
            folders.push_back(*s);
        }
        return runStress(o, folders, QDir::currentPath());
    }

    Recorder rec;
    if (!rec.start(error)) {
        std::fprintf(stderr, "cannot record the sink's monitor: %s\n", qPrintable(error));
        return 1;
    }
    sleepMs(500);

    for (int loaded = o.unloaded ? 0 : 1; loaded <= (o.load ? 1 : 0); ++loaded) {
        Stress stress;
        if (loaded) {
            const double perSet = 3 + o.idleSeconds + o.afterSeconds + o.presses * 12.0;
            if (!stress.start(int(2 * perSet * double(sets.size())) + 120)) {
                std::fprintf(stderr, "stress-ng did not start\n");
                return 1;
            }
        }
        Stalls stalls;
        if (loaded && o.stallMs > 0 && !stalls.start(o.stallMs, o.stallEveryMs)) {
            std::fprintf(stderr, "--stall needs real-time scheduling (root, or an RLIMIT_RTPRIO)\n");
            return 2;
        }
        const QByteArray condition =
            !loaded         ? "unloaded"
            : o.stallMs > 0 ? "under full CPU load (stress-ng --cpu all cores), every core taken for " +
                                  QByteArray::number(o.stallMs) + " ms " +
                                  (o.stallEveryMs == 1000 ? QByteArray("once a second")
                                                          : "every " + QByteArray::number(o.stallEveryMs) + " ms")
                            : "under full CPU load (stress-ng --cpu all cores)";
        double load[3] = {0, 0, 0};
        getloadavg(load, 3);
        std::printf("\n%s: load average %.2f at the start (%u cores)\n", condition.constData(), load[0],
                    std::thread::hardware_concurrency());
        for (const ClipSet &set : sets) {
            if (!o.set.isEmpty() && o.set != QLatin1StringView(set.format.name))
                continue;
            const ClockFigures c = measureClock(o, rec, set);
            const PaplayFigures p = measurePaplay(o, rec, set);
            printFigures(condition.constData(), set, o.afterSeconds, c, p);
        }
        stalls.stop();
        stress.stop();
    }
    {
        const FloorFigures f = measureFloor(rec, 5);
        std::printf("\nThe audio path's floor, libpulse write to first sound ms (median/max): new stream %s, stream "
                    "run empty %s\n",
                    dist(f.freshMs).constData(), dist(f.drainedMs).constData());
    }
    const auto [lo, hi] = rec.stampSpreadMs();
    std::printf("\nRecording time stamps stray %.2f .. %.2f ms (1st..99th percentile) from their neighbours.\n", lo,
                hi);
    rec.stop();
    if (startup)
        measureStartup(o, sets.front());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = QCoreApplication::arguments();
    bool usage = false;
    for (qsizetype i = 1; i < args.size() && !usage; ++i) {
        const QString &a = args.at(i);
        const bool valued = a != u"--no-load"_s && a != u"--only-load"_s && a != u"--no-gdb"_s && a != u"--open"_s &&
                            a != u"--faults"_s;
        if (valued && i + 1 >= args.size()) {
            usage = true;
            break;
        }
        const QString value = valued ? args.at(++i) : QString();
        if (a == u"--presses"_s)
            o.presses = std::max(2, value.toInt());
        else if (a == u"--idle"_s)
            o.idleSeconds = std::max(1.0, value.toDouble());
        else if (a == u"--after"_s)
            o.afterSeconds = std::max(3.0, value.toDouble());
        else if (a == u"--startup-runs"_s)
            o.startupRuns = std::max(1, value.toInt());
        else if (a == u"--stress"_s)
            o.stress = std::max(1, value.toInt());
        else if (a == u"--freeze"_s)
            o.freezes = std::max(1, value.toInt());
        else if (a == u"--clocks"_s)
            o.clocks = std::max(1, value.toInt());
        else if (a == u"--release"_s)
            o.releaseMs = std::max(1, value.toInt());
        else if (a == u"--no-load"_s)
            o.load = false;
        else if (a == u"--only-load"_s)
            o.unloaded = false;
        else if (a == u"--open"_s)
            o.freezeOpen = true;
        else if (a == u"--stall"_s)
            o.stallMs = std::clamp(value.toInt(), 1, 500);
        else if (a == u"--stall-every"_s)
            o.stallEveryMs = std::clamp(value.toInt(), 20, 60000);
        else if (a == u"--set"_s) {
            o.set = value;
            if (std::none_of(std::begin(ClipFormats), std::end(ClipFormats),
                             [&](const ClipFormat &f) { return o.set == QLatin1StringView(f.name); }))
                usage = true;
        } else if (a == u"--no-gdb"_s)
            o.gdb = false;
        else if (a == u"--faults"_s)
            o.faults = true;
        else if (a == u"--hold"_s)
            o.holdS = std::max(1, value.toInt());
        else if (a == u"--server"_s) {
            o.servers = value == u"both"_s ? QStringList{u"pulseaudio"_s, u"pipewire"_s} : QStringList{value};
            usage = usage || (value != u"both"_s && value != u"pulseaudio"_s && value != u"pipewire"_s);
        } else if (a == u"--driver"_s) {
            o.driver = value;
            usage = usage || (value != u"pulseaudio"_s && value != u"pipewire"_s && value != u"default"_s);
        } else
            usage = true;
    }
    if (usage) {
        std::fprintf(stderr,
                     "usage: bench_audio [--presses N] [--idle S] [--after S] [--no-load | --only-load]\n"
                     "                   [--set speech|large] [--stall MS [--stall-every MS]] [--startup-runs N]\n"
                     "       bench_audio --stress N [--clocks K] [--release MS] [--no-gdb]\n"
                     "       bench_audio --freeze N [--open]\n"
                     "       bench_audio --faults [--hold S]\n"
                     "  each with [--server pulseaudio|pipewire|both] [--driver pulseaudio|pipewire|default]\n");
        return 2;
    }
    o.stallEveryMs = std::max(o.stallEveryMs, 2 * o.stallMs); // a machine that runs at least half the time
    clockDriver = o.driver;

    QStringList missing;
    QList<const char *> tools{"pulseaudio", "pactl", "paplay", "stress-ng"};
    if (o.servers.contains(u"pipewire"_s))
        tools << "pipewire"
              << "wireplumber"
              << "pipewire-pulse"
              << "dbus-daemon";
    for (const char *tool : tools) {
        if (QStandardPaths::findExecutable(QLatin1StringView(tool)).isEmpty())
            missing << QLatin1StringView(tool);
    }
    if (!missing.isEmpty()) {
        std::fprintf(stderr,
                     "bench_audio needs %s: apt-get install pulseaudio pulseaudio-utils stress-ng (gdb for "
                     "--stress; pipewire pipewire-bin wireplumber pipewire-pulse dbus-daemon for --server pipewire)\n",
                     qPrintable(missing.join(u", "_s)));
        return 2;
    }

    QTemporaryDir tmp(QDir::tempPath() + u"/nirpbench-XXXXXX"_s);
    if (!tmp.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    std::vector<ClipSet> sets;
    for (const ClipFormat &f : ClipFormats) {
        std::optional<ClipSet> s = makeClipSet(tmp.path(), f);
        if (!s) {
            std::fprintf(stderr, "could not write the clips into %s\n", qPrintable(tmp.path()));
            return 1;
        }
        sets.push_back(*s);
    }

    int status = 0;
    for (const QString &name : o.servers) {
        SoundServer server(name == u"pipewire"_s ? SoundServer::Kind::PipeWire : SoundServer::Kind::PulseAudio,
                           tmp.path() + u"/server-"_s + name);
        status = std::max(status, runOnServer(o, sets, server, tmp.path(), &name == &o.servers.front()));
    }
    return status;
}
