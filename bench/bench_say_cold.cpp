// bench_say_cold: `nirp --say` started cold (a new process, no clock running) to its first sound, beside
// espeak-ng's own cold start, on a PulseAudio null sink of the benchmark's own; then what the launcher adds:
// `nirp --say` against nirp-say started in the folder directly, and, on an Xvfb of the benchmark's own, the
// launched clock against the clock program started directly and a bare Qt window, each to its window's map.
//
// The first sound is read off a recording of the sink's monitor: each fragment read is stamped with the time
// its last frame left the sink (the read's time less the latency the server reports). The voices are the ones
// nirp-voices makes, so the launcher's check of the folder meets a real folder.
//
// Needs the Debian packages pulseaudio, pulseaudio-utils (pactl) and espeak-ng; xvfb for the window maps.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <pulse/error.h>
#include <pulse/simple.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int Rate = 48000;
constexpr int FragmentFrames = Rate / 500; // 2 ms
// A frame this loud (of 32767) is sound; the null sink's silence is exact zeros.
constexpr int LoudLevel = 200;

using Ns = qint64;

Ns nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return Ns(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

double msSince(Ns from, Ns to)
{
    return double(to - from) / 1e6;
}

struct Figures
{
    std::vector<double> ms;

    double median() const
    {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
    double worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    double best() const { return ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()); }
};

void printRow(const char *what, const Figures &f)
{
    std::printf("  %-44s median %7.1f ms  best %7.1f  worst %7.1f  (%zu runs)\n", what, f.median(), f.best(), f.worst(),
                f.ms.size());
}

// Ends a process that is still running at the benchmark's end.
void endProcess(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

// A PulseAudio server with one null sink, in a folder of its own.
class PulseServer
{
public:
    ~PulseServer() { endProcess(m_process); }

    bool start(const QString &dir, QProcessEnvironment &env)
    {
        QDir().mkpath(dir + u"/pulse"_s);
        const QString socket = dir + u"/pulse/native"_s;
        env.insert(u"XDG_RUNTIME_DIR"_s, dir);
        env.insert(u"PULSE_RUNTIME_PATH"_s, dir + u"/pulse"_s);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(dir + u"/pulseaudio.log"_s);
        m_process.start(u"pulseaudio"_s, {u"-n"_s, u"--daemonize=no"_s, u"--exit-idle-time=-1"_s,
                                          u"--use-pid-file=no"_s, u"--log-target=stderr"_s, u"-L"_s,
                                          u"module-null-sink sink_name=saybench rate=48000 channels=2 format=s16le"_s,
                                          u"-L"_s, u"module-native-protocol-unix auth-anonymous=1 socket="_s + socket});
        if (!m_process.waitForStarted(5000))
            return false;
        env.insert(u"PULSE_SERVER"_s, u"unix:"_s + socket);
        qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(socket));
        for (int i = 0; i < 100 && m_process.state() == QProcess::Running; ++i) {
            QProcess info;
            info.setProcessEnvironment(env);
            info.start(u"pactl"_s, {u"info"_s});
            if (info.waitForFinished(2000) && info.exitCode() == 0)
                return true;
            QThread::msleep(50);
        }
        return false;
    }

private:
    QProcess m_process;
};

// Records the sink's monitor; each frame keeps the larger of its two channels' levels.
class Recorder
{
public:
    ~Recorder()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_pa != nullptr)
            pa_simple_free(m_pa);
    }

    bool start()
    {
        const pa_sample_spec spec{PA_SAMPLE_S16LE, Rate, 2};
        pa_buffer_attr attr;
        attr.maxlength = Rate * 4 * 8;
        attr.fragsize = FragmentFrames * 4;
        attr.tlength = attr.prebuf = attr.minreq = quint32(-1);
        int err = 0;
        m_pa = pa_simple_new(nullptr, "bench_say_cold", PA_STREAM_RECORD, "saybench.monitor", "sink monitor", &spec,
                             nullptr, &attr, &err);
        if (m_pa == nullptr) {
            std::fprintf(stderr, "cannot record the sink's monitor: %s\n", pa_strerror(err));
            return false;
        }
        m_thread = std::thread([this] { loop(); });
        return true;
    }

    // When the first loud frame after `from` left the sink, waiting up to `waitMs` for it.
    std::optional<Ns> firstSoundAfter(Ns from, int waitMs) const
    {
        const Ns until = nowNs() + Ns(waitMs) * 1'000'000;
        qsizetype next = 0;
        while (nowNs() < until) {
            {
                std::lock_guard lock(m_mutex);
                for (; next < qsizetype(m_fragments.size()); ++next) {
                    const Fragment &f = m_fragments[size_t(next)];
                    if (f.firstLoud < 0 || f.end < from)
                        continue;
                    const Ns at = f.end - Ns(FragmentFrames - f.firstLoud) * 1'000'000'000 / Rate;
                    if (at >= from)
                        return at;
                }
            }
            QThread::msleep(5);
        }
        return std::nullopt;
    }

    // Whether the sink has been silent for the last `ms`, as far as the recording has come, and the recording
    // has come up to the last few milliseconds.
    bool quietFor(int ms) const
    {
        const Ns now = nowNs();
        std::lock_guard lock(m_mutex);
        if (m_fragments.empty() || m_fragments.back().end < now - 50'000'000)
            return false;
        for (auto it = m_fragments.rbegin(); it != m_fragments.rend() && it->end >= now - Ns(ms) * 1'000'000; ++it) {
            if (it->firstLoud >= 0)
                return false;
        }
        return true;
    }

private:
    struct Fragment
    {
        Ns end;        // when its last frame left the sink
        int firstLoud; // its first loud frame, or -1
    };

    void loop()
    {
        std::vector<qint16> buf(FragmentFrames * 2);
        while (!m_stop) {
            int err = 0;
            if (pa_simple_read(m_pa, buf.data(), buf.size() * sizeof(qint16), &err) < 0)
                break;
            const Ns t = nowNs();
            const pa_usec_t latency = pa_simple_get_latency(m_pa, &err);
            int loud = -1;
            for (int i = 0; i < FragmentFrames && loud < 0; ++i) {
                if (std::max(std::abs(int(buf[size_t(2 * i)])), std::abs(int(buf[size_t(2 * i + 1)]))) >= LoudLevel)
                    loud = i;
            }
            std::lock_guard lock(m_mutex);
            m_fragments.push_back({t - Ns(latency) * 1000, loud});
        }
    }

    pa_simple *m_pa = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    mutable std::mutex m_mutex;
    std::vector<Fragment> m_fragments;
};

struct Program
{
    const char *name;
    QString path;
    QStringList args;
    QString folder; // working folder; empty: the benchmark's
};

// Starts p with env in its folder, its output dropped; returns the time just before the start.
Ns startProgram(QProcess &proc, const Program &p, const QProcessEnvironment &env)
{
    proc.setProcessEnvironment(env);
    proc.setWorkingDirectory(p.folder);
    proc.setStandardOutputFile(QProcess::nullDevice());
    proc.setStandardErrorFile(QProcess::nullDevice());
    const Ns start = nowNs();
    proc.start(p.path, p.args);
    return start;
}

// Starts `p` once the sink has been quiet a while and returns its first sound after the start, in ms.
std::optional<double> firstSound(const Recorder &rec, const Program &p, const QProcessEnvironment &env)
{
    for (int i = 0; i < 1000 && !rec.quietFor(500); ++i)
        QThread::msleep(10);
    QProcess proc;
    const Ns start = startProgram(proc, p, env);
    const std::optional<Ns> heard = rec.firstSoundAfter(start, 5000);
    if (!proc.waitForFinished(15000))
        endProcess(proc);
    if (!heard || proc.exitCode() != 0) {
        std::fprintf(stderr, "%s: no sound (exit code %d)\n", p.name, proc.exitCode());
        return std::nullopt;
    }
    if (qEnvironmentVariableIsSet("NIRPBENCH_VERBOSE"))
        std::printf("  %s: %.1f ms\n", p.name, msSince(start, *heard));
    return msSince(start, *heard);
}

// Starts `p` with SDL's disk driver writing to `recording` and returns when its first loud sample was written,
// in ms: the first sound with no sound server in the way (16-bit stereo; the file is polled every 0.1 ms).
std::optional<double> firstWrittenSound(const Program &p, QProcessEnvironment env, const QString &recording)
{
    QFile::remove(recording);
    env.insert(u"SDL_AUDIODRIVER"_s, u"disk"_s);
    env.insert(u"SDL_DISKAUDIOFILE"_s, recording);
    QProcess proc;
    const Ns start = startProgram(proc, p, env);
    std::optional<Ns> written;
    QFile file(recording);
    qint64 seen = 0;
    while (!written && nowNs() - start < Ns(5'000'000'000)) {
        if (file.isOpen() || file.open(QIODevice::ReadOnly)) {
            const QByteArray more = file.read(1 << 20);
            const auto *s = reinterpret_cast<const qint16 *>(more.constData());
            for (qsizetype i = 0; i < more.size() / 2 && !written; ++i) {
                if (std::abs(int(s[i])) >= LoudLevel)
                    written = nowNs();
            }
            seen += more.size();
        }
        if (!written)
            QThread::usleep(100);
    }
    if (!proc.waitForFinished(15000))
        endProcess(proc);
    if (!written || proc.exitCode() != 0) {
        std::fprintf(stderr, "%s: nothing written (exit code %d, %lld bytes)\n", p.name, proc.exitCode(),
                     static_cast<long long>(seen));
        return std::nullopt;
    }
    return msSince(start, *written);
}

// An Xvfb of the benchmark's own, watched for windows being mapped (no window manager: a top-level window's
// map is its own).
class XServer
{
public:
    ~XServer()
    {
        if (m_conn != nullptr)
            xcb_disconnect(m_conn);
        endProcess(m_process);
    }

    bool start()
    {
        if (QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty())
            return false;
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
        m_conn = xcb_connect(m_display.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(m_conn))
            return false;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_conn, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_conn);
        return true;
    }

    QString display() const { return m_display; }

    // Drops the events so far.
    void drain()
    {
        while (xcb_generic_event_t *e = xcb_poll_for_event(m_conn))
            std::free(e);
    }

    // When the next top-level window was mapped, waiting up to `waitMs`.
    std::optional<Ns> nextMap(int waitMs)
    {
        const Ns until = nowNs() + Ns(waitMs) * 1'000'000;
        pollfd fd{xcb_get_file_descriptor(m_conn), POLLIN, 0};
        while (nowNs() < until) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(m_conn)) {
                const bool mapped = (e->response_type & 0x7f) == XCB_MAP_NOTIFY;
                std::free(e);
                if (mapped)
                    return nowNs();
            }
            poll(&fd, 1, 5);
        }
        return std::nullopt;
    }

private:
    QProcess m_process;
    QString m_display;
    xcb_connection_t *m_conn = nullptr;
};

std::optional<double> windowMap(XServer &x, const Program &p, const QProcessEnvironment &env)
{
    QProcess proc;
    x.drain();
    const Ns start = startProgram(proc, p, env);
    const std::optional<Ns> mapped = x.nextMap(10000);
    endProcess(proc);
    if (!mapped) {
        std::fprintf(stderr, "%s: no window\n", p.name);
        return std::nullopt;
    }
    return msSince(start, *mapped);
}

// Runs each program `runs` times, interleaved, so that whatever else the machine does falls on all of them
// alike; the first round, while the recording's stamps and the caches settle, is not counted.
template <typename Measure>
std::vector<Figures> measureAll(const std::vector<Program> &programs, int runs, Measure measure)
{
    std::vector<Figures> figures(programs.size());
    for (int r = -1; r < runs; ++r) {
        for (size_t i = 0; i < programs.size(); ++i) {
            const std::optional<double> ms = measure(programs[i]);
            if (ms && r >= 0)
                figures[i].ms.push_back(*ms);
        }
    }
    return figures;
}

// The rows, then what the first program (through the launcher) takes more than the second (without it).
void printTable(const char *title, const std::vector<Program> &programs, const std::vector<Figures> &figures,
                const char *difference)
{
    std::printf("\n%s\n", title);
    for (size_t i = 0; i < programs.size(); ++i)
        printRow(programs[i].name, figures[i]);
    std::printf("  %s: %.1f ms\n", difference, figures[0].median() - figures[1].median());
}

QString fromEnv(const char *name, const char *fallback)
{
    const QByteArray v = qgetenv(name);
    return QString::fromLocal8Bit(v.isEmpty() ? QByteArray(fallback) : v);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int runs = 20;
    bool windows = true;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--runs"_s && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == u"--no-windows"_s)
            windows = false;
        else {
            std::fprintf(stderr, "usage: bench_say_cold [--runs N] [--no-windows]\n");
            return 2;
        }
    }
    for (const char *tool : {"pulseaudio", "pactl", "espeak-ng"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(stderr, "bench_say_cold needs %s: apt-get install pulseaudio pulseaudio-utils espeak-ng\n",
                         tool);
            return 1;
        }
    }
    // Another build's programs, for a before-and-after run.
    const QString launcher = fromEnv("NIRPBENCH_LAUNCHER", NIRP_LAUNCHER);
    const QString say = fromEnv("NIRPBENCH_SAY", NIRP_SAY);
    const QString clock = fromEnv("NIRPBENCH_CLOCK_PROGRAM", NIRP_CLOCK);

    QTemporaryDir tmp;
    const QString dataHome = tmp.path() + u"/data"_s;
    const QString folder = dataHome + u"/nirp"_s;
    QProcessEnvironment env;
    env.insert(u"HOME"_s, tmp.path());
    env.insert(u"XDG_DATA_HOME"_s, dataHome);
    env.insert(u"PATH"_s, u"/usr/bin:/bin"_s);
    env.insert(u"LANG"_s, u"C.UTF-8"_s);
    env.insert(u"SDL_AUDIODRIVER"_s, u"pulseaudio"_s);

    std::printf("making the voices...\n");
    std::fflush(stdout);
    QProcess voices;
    voices.setProcessEnvironment(env);
    voices.start(QString::fromUtf8(NIRP_VOICES), {u"setup"_s, folder});
    if (!voices.waitForFinished(600000) || voices.exitCode() != 0) {
        std::fprintf(stderr, "nirp-voices setup failed\n");
        return 1;
    }

    PulseServer server;
    if (!server.start(tmp.path() + u"/run"_s, env)) {
        std::fprintf(stderr, "pulseaudio did not start; see %s/run/pulseaudio.log\n", qPrintable(tmp.path()));
        tmp.setAutoRemove(false);
        return 1;
    }
    Recorder rec;
    if (!rec.start())
        return 1;

    const std::vector<Program> speakers{
        {"nirp --say", launcher, {u"--say"_s}, tmp.path()},
        {"nirp-say in the folder (no launcher)", say, {}, folder},
        {"espeak-ng \"two forty-five\"", u"espeak-ng"_s, {u"two forty-five"_s}, tmp.path()},
    };
    const std::vector<Figures> heard =
        measureAll(speakers, runs, [&](const Program &p) { return firstSound(rec, p, env); });
    printTable("Cold start to first sound, PulseAudio null sink:", speakers, heard,
               "launcher's part of nirp --say (median difference)");
    const std::vector<Program> writers(speakers.begin(), speakers.begin() + 2);
    const QString recording = tmp.path() + u"/disk.raw"_s;
    const std::vector<Figures> written =
        measureAll(writers, runs, [&](const Program &p) { return firstWrittenSound(p, env, recording); });
    printTable("Cold start to the first loud sample written by SDL's disk driver (no sound server):", writers, written,
               "launcher's part (median difference)");

    if (!windows)
        return 0;
    XServer x;
    if (!x.start()) {
        std::printf("\nNo Xvfb: the window maps are left out (apt-get install xvfb).\n");
        return 0;
    }
    env.insert(u"DISPLAY"_s, x.display());
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    const std::vector<Program> starters{
        {"nirp (the launcher)", launcher, {}, tmp.path()},
        {"the clock program in the folder", clock, {}, folder},
        {"a bare Qt window", fromEnv("NIRPBENCH_BARE", NIRP_BARE), {}, tmp.path()},
    };
    const std::vector<Figures> mapped =
        measureAll(starters, runs, [&](const Program &p) { return windowMap(x, p, env); });
    printTable("Start to the window's map, Xvfb:", starters, mapped,
               "launcher's part of the clock's start (median difference)");
    return 0;
}
