/*
 * Measures what the same announcements cost and how they sound with paplay: each is three
 * processes run one after another, with CPU time and context switches taken around them. The
 * recording is searched only after all announcements are made, each from its own press to the next
 * one.
 */
#include "PaplayRun.h"

#include <QProcess>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace nirpbench {

namespace {

// RUSAGE_CHILDREN covers only children that have ended and been waited for, so the difference of
// two calls gives the cost of the paplay runs finished between them.
double childCpuSeconds(double *switches)
{
    rusage ru{};
    getrusage(RUSAGE_CHILDREN, &ru);
    *switches = double(ru.ru_nvcsw + ru.ru_nivcsw);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

} // namespace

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
        const Ns press = monotonicNs();
        for (int k = 0; k < 3; ++k) {
            QProcess p;
            p.start(u"paplay"_s, {set.clip});
            if (!p.waitForFinished(30000) || p.exitCode() != 0) {
                fig.failure = u"paplay failed: "_s + QString::fromLocal8Bit(p.readAllStandardError());
                return fig;
            }
        }
        times.push_back({press, monotonicNs()});
        const double cpu1 = childCpuSeconds(&switches1);
        fig.tally.announceCpu.push_back(cpu1 - cpu0);
        fig.tally.announceSwitches.push_back(switches1 - switches0);
    }
    sleepMs(LastWindowMs);
    for (size_t i = 0; i < times.size(); ++i) {
        // The last announcement has no next press; its window ends 2000 ms after its last paplay
        // ended, which the sleep above has let pass.
        const Ns until = i + 1 < times.size() ? times[i + 1].first : times[i].second + Ns(LastWindowMs) * 1000000;
        fig.tally.add(hear(rec, times[i].first, until, set.shape));
    }
    return fig;
}

} // namespace nirpbench
