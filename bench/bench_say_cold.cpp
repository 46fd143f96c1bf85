// bench_say_cold: `nirp --say` started cold (a new process, no clock running) to its first sound, beside
// espeak-ng's own cold start, on a PulseAudio null sink of the benchmark's own; then what the launcher adds:
// `nirp --say` against nirp-say started in the folder directly, and, on an Xvfb of the benchmark's own, the
// launched clock against the clock program started directly and a bare Qt window, each to its window's map.
// Another build's launcher (NIRPBENCH_OTHER_LAUNCHER) can take part in the same rounds.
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

#include "audio/Recorder.h"
#include "audio/SoundServer.h"
#include "audio/Util.h"
#include "audio/XServer.h"

#include "SetupStamp.h"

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
using voices::SetupStampName;
using voices::SetupStampQuietMs;

namespace {

// A frame this loud (of 32767) is sound; the null sink's silence is exact zeros.
constexpr int LoudLevel = 200;

using nirpbench::Ns;

Ns nowNs()
{
    return nirpbench::monotonicNs();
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
    nirpbench::endProcess(p, 3000);
}

// When the first loud frame after `from` left the sink, waiting up to 5 s for it.
std::optional<Ns> firstSoundAfter(const nirpbench::Recorder &rec, Ns from)
{
    constexpr qint64 Step = nirpbench::RecordRate / 100;
    const qint64 first = rec.frameAt(from);
    for (qint64 f = first; f < first + 5 * nirpbench::RecordRate; f += Step) {
        const std::vector<quint16> levels = rec.levels(f, f + Step);
        if (levels.size() < size_t(Step))
            return std::nullopt;
        for (size_t i = 0; i < levels.size(); ++i) {
            if (levels[i] >= LoudLevel)
                return rec.timeOfFrame(f + qint64(i));
        }
    }
    return std::nullopt;
}

// Whether the sink has been silent for the last `ms` (waiting for the recording to come that far).
bool quietFor(const nirpbench::Recorder &rec, int ms)
{
    const qint64 now = rec.frameAt(nowNs());
    const std::vector<quint16> levels = rec.levels(now - qint64(ms) * nirpbench::RecordRate / 1000, now);
    return std::all_of(levels.begin(), levels.end(), [](quint16 l) { return l < LoudLevel; });
}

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
std::optional<double> firstSound(const nirpbench::Recorder &rec, const Program &p, const QProcessEnvironment &env)
{
    for (int i = 0; i < 1000 && !quietFor(rec, 500); ++i)
        QThread::msleep(10);
    QProcess proc;
    const Ns start = startProgram(proc, p, env);
    const std::optional<Ns> heard = firstSoundAfter(rec, start);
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

// Watches an X server's top-level windows being mapped (with no window manager, a top-level window's map is
// its own).
class MapWatch
{
public:
    ~MapWatch()
    {
        if (m_conn != nullptr)
            xcb_disconnect(m_conn);
    }

    bool start(const QString &display)
    {
        m_conn = xcb_connect(display.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(m_conn))
            return false;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_conn, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_conn);
        return true;
    }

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
    xcb_connection_t *m_conn = nullptr;
};

std::optional<double> windowMap(MapWatch &x, const Program &p, const QProcessEnvironment &env)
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

// The rows, then what the first program (through the launcher) takes more than the second (without it), and the
// same for another build's launcher when `other` is its row.
void printTable(const char *title, const std::vector<Program> &programs, const std::vector<Figures> &figures,
                const char *difference, std::optional<size_t> other = std::nullopt)
{
    std::printf("\n%s\n", title);
    for (size_t i = 0; i < programs.size(); ++i)
        printRow(programs[i].name, figures[i]);
    std::printf("  %s: %.1f ms\n", difference, figures[0].median() - figures[1].median());
    if (other)
        std::printf("  the same for the other launcher: %.1f ms\n", figures[*other].median() - figures[1].median());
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
    bool pipewire = false;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--runs"_s && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == u"--no-windows"_s)
            windows = false;
        else if (args[i] == u"--pipewire"_s)
            pipewire = true;
        else {
            std::fprintf(stderr, "usage: bench_say_cold [--runs N] [--no-windows] [--pipewire]\n");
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
    // A second launcher (another build's) measured in the same rounds, so that both meet the same load.
    const QString otherLauncher = qEnvironmentVariable("NIRPBENCH_OTHER_LAUNCHER");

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
    // Once the new clips have been left alone, a check leaves the stamp by which every later start skips it, as
    // in daily use.
    QThread::msleep(SetupStampQuietMs + 300);
    voices.start(QString::fromUtf8(NIRP_VOICES), {u"setup"_s, folder});
    if (!voices.waitForFinished(60000) || voices.exitCode() != 0 ||
        !QFile::exists(folder + u'/' + QString::fromLatin1(SetupStampName))) {
        std::fprintf(stderr, "nirp-voices setup left no stamp\n");
        return 1;
    }

    nirpbench::SoundServer server(pipewire ? nirpbench::SoundServer::Kind::PipeWire
                                           : nirpbench::SoundServer::Kind::PulseAudio,
                                  tmp.path() + u"/run"_s);
    QString error;
    if (!server.start(error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        tmp.setAutoRemove(false);
        return 1;
    }
    env.insert(u"PULSE_SERVER"_s, qEnvironmentVariable("PULSE_SERVER"));
    nirpbench::Recorder rec;
    if (!rec.start(error)) {
        std::fprintf(stderr, "cannot record the sink's monitor: %s\n", qPrintable(error));
        return 1;
    }

    std::vector<Program> speakers{
        {"nirp --say", launcher, {u"--say"_s}, tmp.path()},
        {"nirp-say in the folder (no launcher)", say, {}, folder},
        {"espeak-ng \"two forty-five\"", u"espeak-ng"_s, {u"two forty-five"_s}, tmp.path()},
    };
    std::vector<Program> writers(speakers.begin(), speakers.begin() + 2);
    std::optional<size_t> other;
    if (!otherLauncher.isEmpty()) {
        speakers.push_back({"nirp --say, the other launcher", otherLauncher, {u"--say"_s}, tmp.path()});
        writers.push_back(speakers.back());
    }
    const std::vector<Figures> heard =
        measureAll(speakers, runs, [&](const Program &p) { return firstSound(rec, p, env); });
    const QByteArray title = "Cold start to first sound, " + QByteArray(server.name()) + " null sink:";
    if (!otherLauncher.isEmpty())
        other = 3;
    printTable(title.constData(), speakers, heard, "launcher's part of nirp --say (median difference)", other);
    const QString recording = tmp.path() + u"/disk.raw"_s;
    const std::vector<Figures> written =
        measureAll(writers, runs, [&](const Program &p) { return firstWrittenSound(p, env, recording); });
    if (!otherLauncher.isEmpty())
        other = 2;
    printTable("Cold start to the first loud sample written by SDL's disk driver (no sound server):", writers, written,
               "launcher's part (median difference)", other);

    if (!windows)
        return 0;
    nirpbench::XServer xserver;
    MapWatch x;
    if (!xserver.start() || !x.start(xserver.display())) {
        std::printf("\nNo Xvfb: the window maps are left out (apt-get install xvfb).\n");
        return 0;
    }
    env.insert(u"DISPLAY"_s, xserver.display());
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    std::vector<Program> starters{
        {"nirp (the launcher)", launcher, {}, tmp.path()},
        {"the clock program in the folder", clock, {}, folder},
        {"a bare Qt window", fromEnv("NIRPBENCH_BARE", NIRP_BARE), {}, tmp.path()},
    };
    if (!otherLauncher.isEmpty()) {
        starters.push_back({"nirp, the other launcher", otherLauncher, {}, tmp.path()});
        other = 3;
    }
    const std::vector<Figures> mapped =
        measureAll(starters, runs, [&](const Program &p) { return windowMap(x, p, env); });
    printTable("Start to the window's map, Xvfb:", starters, mapped,
               "launcher's part of the clock's start (median difference)", other);
    return 0;
}
