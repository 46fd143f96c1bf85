// The clip device's output opened and closed over and over on SDL's own PipeWire driver, on a PipeWire server of
// this program's own (with WirePlumber and pipewire-pulse, a null sink), as tst_streamidentity's last row does
// once: each round a device of its own plays a short clip, stays open and idle a moment, releases its output and
// goes (its audio thread ending). Rounds run in child processes of this program, a few rounds a process, each
// process ending as a test does; the parent counts the processes that died of a signal and prints what they said.
//
//   bench_pwclose [--processes N] [--rounds R] [--idle MS] [--load CORES] [--watch] [--wrap "valgrind ..."]
//
// --idle: how long each output stays open with nothing to play (fill() waits meanwhile); --load: stress-ng on
// that many cores meanwhile; --watch: SDL's frees are kept a while and looked at for writes after them (see
// watch::), which counts the writes that corrupt the heap now and then. See bench/README.md.

#include "PlayWav.h"
#include "SdlClipDevice.h"
#include "TestFiles.h"
#include "TestWav.h"
#include "audio/SoundServer.h"
#include "audio/Util.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <SDL_stdinc.h>

#include <dlfcn.h>
#include <malloc.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

struct Options
{
    int processes = 50;
    int rounds = 10;
    int idleMs = 200;
    int load = 0;
    bool watch = false; // SDL's frees are watched for writes after them (see watch::)
    QStringList wrap;   // a program the children run under (valgrind, say), with its arguments
};

Options parse(const QStringList &args)
{
    Options o;
    o.watch = args.contains(u"--watch"_s);
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        const int v = args.at(i + 1).toInt();
        if (args.at(i) == u"--processes"_s)
            o.processes = v;
        else if (args.at(i) == u"--rounds"_s)
            o.rounds = v;
        else if (args.at(i) == u"--idle"_s)
            o.idleMs = v;
        else if (args.at(i) == u"--load"_s)
            o.load = v;
        else if (args.at(i) == u"--wrap"_s)
            o.wrap = args.at(i + 1).split(u' ', Qt::SkipEmptyParts);
    }
    return o;
}

// What SDL frees is kept a while, filled with a pattern, and looked at again before it is freed for good: a
// block whose pattern has changed was written after SDL freed it (heap corruption, once the block is reused or
// sits in glibc's free lists).
namespace watch {

constexpr unsigned char Pattern = 0xa5;
constexpr size_t Kept = 1024;
SDL_free_func sdlFree = nullptr;
std::mutex lock;
std::array<void *, Kept> kept{};
size_t next = 0;
int written = 0;
QMap<size_t, int> writtenSizes;

void look(void *block)
{
    const size_t size = malloc_usable_size(block);
    const auto *bytes = static_cast<const unsigned char *>(block);
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != Pattern) {
            ++written;
            ++writtenSizes[size];
            return;
        }
    }
}

void freed(void *block)
{
    if (block == nullptr)
        return;
    const size_t size = malloc_usable_size(block);
    if (size > 0 && size < (size_t(1) << 40))
        std::memset(block, Pattern, size);
    void *old = nullptr;
    {
        const std::lock_guard guard(lock);
        old = std::exchange(kept[next], block);
        next = (next + 1) % Kept;
        if (old != nullptr)
            look(old);
    }
    if (old != nullptr)
        sdlFree(old);
}

// Before anything of SDL runs; SDL's own functions are libc's, so blocks from before are freed alike.
bool start()
{
    void *handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return false;
    auto get = reinterpret_cast<decltype(&SDL_GetMemoryFunctions)>(dlsym(handle, "SDL_GetMemoryFunctions"));
    auto set = reinterpret_cast<decltype(&SDL_SetMemoryFunctions)>(dlsym(handle, "SDL_SetMemoryFunctions"));
    SDL_malloc_func m;
    SDL_calloc_func c;
    SDL_realloc_func r;
    get(&m, &c, &r, &sdlFree);
    return set(m, c, r, &freed) == 0;
}

// Looks at every block still kept; the blocks written after they were freed.
int finish()
{
    const std::lock_guard guard(lock);
    for (void *&block : kept) {
        if (block != nullptr)
            look(block);
        block = nullptr;
    }
    return written;
}

} // namespace watch

// One process's rounds: exit status 0 when every output opened, 3 when one did not.
int runRounds(const QString &clip, const Options &o)
{
    int missed = 0;
    for (int r = 0; r < o.rounds; ++r) {
        SdlClipDevice device;
        // A loaded machine may take longer than the window's wait to open an output: not what is measured here.
        device.setOpenWaitMs(5000);
        device.setIdleReleaseMs(600000);
        PlayWav(device, clip);
        if (!device.outputOpen())
            ++missed;
        std::this_thread::sleep_for(std::chrono::milliseconds(o.idleMs));
        device.releaseOutput();
    }
    if (o.watch) {
        const int written = watch::finish();
        std::printf("freed blocks written: %d", written);
        for (auto it = watch::writtenSizes.cbegin(); it != watch::writtenSizes.cend(); ++it)
            std::printf(" [%d of %zu bytes]", it.value(), it.key());
        std::printf("\n");
    }
    return missed == 0 ? 0 : 3;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const Options o = parse(args);
    if (args.size() > 2 && args.at(1) == u"--child"_s) {
        qputenv("SDL_AUDIODRIVER", "pipewire");
        if (o.watch && !watch::start()) {
            std::fprintf(stderr, "SDL's memory functions cannot be watched\n");
            return 1;
        }
        return runRounds(args.at(2), o);
    }

    QTemporaryDir dir;
    const QString clip = dir.filePath(u"tone.wav"_s);
    if (!dir.isValid() || !writeFile(clip, toneWav({440, 200, 48000}))) {
        std::fprintf(stderr, "no folder for the clip\n");
        return 1;
    }
    nirpbench::SoundServer server(nirpbench::SoundServer::Kind::PipeWire, dir.filePath(u"server"_s));
    QString error;
    if (!server.start(error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QProcess load;
    if (o.load > 0) {
        nirpbench::endWithParent(load);
        load.start(u"stress-ng"_s, {u"--cpu"_s, QString::number(o.load), u"--quiet"_s});
        load.waitForStarted(5000);
    }

    std::printf("SDL's PipeWire driver: %d processes of %d rounds, idle %d ms, load on %d cores\n", o.processes,
                o.rounds, o.idleMs, o.load);
    int crashed = 0;
    int noOutput = 0;
    int written = 0;
    QMap<QString, int> said;
    QElapsedTimer took;
    took.start();
    for (int p = 0; p < o.processes; ++p) {
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        nirpbench::endWithParent(child);
        QStringList command = o.wrap;
        command << app.applicationFilePath() << u"--child"_s << clip << u"--rounds"_s << QString::number(o.rounds)
                << u"--idle"_s << QString::number(o.idleMs);
        if (o.watch)
            command << u"--watch"_s;
        child.start(command.takeFirst(), command);
        child.waitForFinished(-1);
        const QString out = QString::fromLocal8Bit(child.readAll());
        if (child.exitStatus() == QProcess::CrashExit) {
            ++crashed;
            // glibc's last words, or the signal alone.
            QString last;
            for (const QString &line : out.split(u'\n'))
                if (line.contains(u"()"_s) || line.contains(u"corrupt"_s))
                    last = line.trimmed();
            ++said[last.isEmpty() ? u"a signal, nothing said"_s : last];
        } else if (child.exitCode() == 3) {
            ++noOutput;
        }
        if (child.exitStatus() == QProcess::NormalExit && o.watch) {
            const qsizetype at = out.indexOf(u"freed blocks written: "_s);
            const QString line = out.mid(at, out.indexOf(u'\n', at) - at);
            written += line.section(u' ', 3, 3).toInt();
            if (!line.endsWith(u": 0"_s))
                std::printf("process %d: %s\n", p, qPrintable(line));
        } else if (child.exitCode() != 0) {
            std::printf("a process ended with status %d:\n%s\n", child.exitCode(), qPrintable(out.right(2000)));
        }
    }
    nirpbench::endProcess(load, 5000);
    const int rounds = o.processes * o.rounds;
    std::printf("rounds: %d in %.1f s; processes killed by a signal: %d of %d", rounds, took.elapsed() / 1000.0,
                crashed, o.processes);
    std::printf(crashed > 0 ? " (one in %.0f rounds)\n" : "\n", double(rounds) / std::max(1, crashed));
    for (auto it = said.cbegin(); it != said.cend(); ++it)
        std::printf("  %d x %s\n", it.value(), qPrintable(it.key()));
    if (o.watch)
        std::printf("blocks SDL had freed and that were written after: %d in %d rounds\n", written, rounds);
    if (noOutput > 0)
        std::printf("processes where an output did not open: %d\n", noOutput);
    return 0;
}
