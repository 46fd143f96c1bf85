/*
 * Measures how long the clock takes to show its first window and how much memory it then holds,
 * beside a bare clock and the program proper. Each run starts one process, waits for the window
 * line on its output, lets it settle, reads its memory and ends it. The figures are gathered over
 * the runs and printed as medians and ratios.
 */
#include "Startup.h"

#include "Programs.h"
#include "Util.h"
#include "XServer.h"

#include <QProcess>

#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace nirpbench {

namespace {

struct StartRun
{
    // NaN stands for "not measured": both figures stay so when the program does not start, and the
    // time also when no window line arrives.
    double startupMs = std::nan("");
    double rssMiB = std::nan("");
    bool soundLoaded = false; // libSDL2 mapped when the memory was read
};

StartRun startOnce(const QString &program, const QString &dir, const QProcessEnvironment &env)
{
    StartRun r;
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessEnvironment(env);
    const Ns t0 = monotonicNs();
    p.start(program, QStringList{});
    if (!p.waitForStarted(5000))
        return r;
    // The program itself says nothing: only its memory is read, after the same settling time.
    const bool silent = program == QStringLiteral(NIRP_PROGRAM);
    // For the silent program the deadline is already past, so the loop below never runs and its
    // start-up time stays NaN.
    const Ns deadline = silent ? t0 : t0 + Ns(20e9);
    const QByteArray prefix = "nirpbench window ";
    while (monotonicNs() < deadline && p.state() == QProcess::Running && std::isnan(r.startupMs)) {
        if (!p.canReadLine()) {
            // Waiting in slices of 100 ms lets the loop notice the deadline or the end of the
            // process.
            p.waitForReadyRead(100);
            continue;
        }
        const QByteArray line = p.readLine();
        // The line carries a time in nanoseconds that must come from the same monotonic clock as
        // t0: with t0 at 5000000000, "nirpbench window 5120000000" gives 120 ms.
        if (line.startsWith(prefix))
            r.startupMs = double(line.mid(prefix.size()).trimmed().toLongLong() - t0) / 1e6;
    }
    sleepMs(silent ? 2200 : 2000);
    // Memory and mappings are looked up by process id, so both must be read before the program is
    // told to quit.
    r.rssMiB = statusMiB(p.processId(), "VmRSS");
    r.soundLoaded = mapsLibrary(p.processId(), "libSDL2");
    p.write("quit\n");
    p.closeWriteChannel();
    if (!p.waitForFinished(1000))
        endProcess(p, 3000);
    return r;
}

} // namespace

void measureStartup(const Options &o, const ClipSet &set)
{
    // On a real X server when there is one, as the window meets a desktop; offscreen otherwise, where Qt puts
    // the pointer over the window, so that the clock loads its sound library at once.
    XServer x;
    QProcessEnvironment env = clockEnvironment();
    const bool onX = x.start();
    if (onX) {
        // Replaces the offscreen platform that clockEnvironment sets.
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.insert(u"DISPLAY"_s, x.display());
    }
    std::vector<double> clockMs, clockMiB, bareMs, bareMiB, nirpMiB;
    int soundLoaded = 0;
    for (int i = 0; i < o.startupRuns; ++i) {
        // The three programs take turns within each round, so a slow drift in the machine's load
        // falls on all of them alike.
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

} // namespace nirpbench
