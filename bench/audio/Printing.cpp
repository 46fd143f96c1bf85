/*
 * Prints one block of results for a condition and a clip set, with the clock's figures in one
 * column and paplay's in the next. Values become text first, through num, dist and the small
 * lambdas here, and row lays them out. A failure message is printed above the table, which still
 * follows with whatever was gathered.
 */
#include "Printing.h"

#include <algorithm>
#include <cstdio>

namespace nirpbench {

namespace {

// Pads the label to 52 characters and the clock's text to 28; longer text is not cut but pushes
// the rest to the right.
void row(const char *label, const QByteArray &nirp, const QByteArray &paplay)
{
    std::printf("  %-52s %-28s %s\n", label, nirp.constData(), paplay.constData());
}

} // namespace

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
    // Entry i covers the time from AfterSteps[i] to AfterSteps[i + 1], so AfterSteps must hold at
    // least one entry more than the timeline. Steps of 2, 5 and 10 would give a part for 2-5 s and
    // one for 5-10 s.
    for (size_t i = 0; i < c.afterTimeline.size(); ++i)
        timeline += QByteArray::number(AfterSteps[i]) + "-" + QByteArray::number(AfterSteps[i + 1]) +
                    " s: " + num(c.afterTimeline[i]) + (i + 1 < c.afterTimeline.size() ? ", " : "");
    row(("wakeups/s 2-" + after + " s after the last clip").constData(), num(c.afterRestWakeups), "-");
    // The timeline takes the whole width instead of a column, as it has no paplay counterpart.
    std::printf("  %-52s %s\n", "wakeups/s after the last clip, by time", timeline.constData());
    row(("CPU s per announcement and " + after + " s after, over idle").constData(), num(c.cpuPerAnnouncement, 3), "-");
    row("CPU s during an announcement (median/max)", dist(c.tally.announceCpu, 3), dist(p.tally.announceCpu, 3));
    row("context switches during an announcement", dist(c.tally.announceSwitches, 0),
        dist(p.tally.announceSwitches, 0));
    // As heard, and less the silence the clip itself begins with: the latter is when the clip's first
    // sample comes out, the clock's own delay.
    const auto less = [](std::vector<double> v, double ms) {
        // v is a copy, so the tally keeps its times as heard: 45 ms with a lead-in of 12 ms
        // becomes 33 ms in these rows only.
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
    // Paplay's column carries a note on the clock here instead of a figure of its own.
    row("  the same to the clip's first sample, no pointer", dist(less(c.tally.noPointerMs, lead)),
        ("(SDL loaded before the press in " + QByteArray::number(c.soundLoadedUntouched) + " of " +
         QByteArray::number(qsizetype(c.tally.noPointerMs.size())) + ")"));
    row("  the same to the clip's first sample, closed", dist(less(c.tally.closedMs, lead)),
        dist(less(p.tally.closedMs, lead)));
    row("  the same to the clip's first sample, open", dist(less(c.tally.openMs, lead)), "-");
    row("added silence per join ms (median/max)", dist(c.tally.joinsMs, 2), dist(p.tally.joinsMs, 2));
    // Only strictly more than 1 ms counts: added silences of 0.4, 1.0 and 1.3 ms give 1.
    const auto over1 = [](const std::vector<double> &v) {
        return QByteArray::number(qsizetype(std::count_if(v.begin(), v.end(), [](double x) { return x > 1.0; })));
    };
    row("joins with more than 1 ms added", over1(c.tally.joinsMs), over1(p.tally.joinsMs));
    // maxOf is reached only when there is a dropout, so it is not asked for the longest of none.
    const auto drops = [](const Tally &t) {
        return QByteArray::number(qsizetype(t.dropoutsMs.size())) + " in " + num(t.soundSeconds) + " s" +
               (t.dropoutsMs.empty() ? QByteArray() : ", longest " + num(maxOf(t.dropoutsMs), 2) + " ms");
    };
    row("dropouts inside clips", drops(c.tally), drops(p.tally));
    const auto clipError = [](const std::vector<double> &v) {
        if (v.empty())
            return QByteArray("-");
        // A negative value is a clip heard shorter than it was made: errors of -3, 0.5 and 1 ms
        // print as a range from -3 to 1. The check above keeps the iterators from being read on an
        // empty list.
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

} // namespace nirpbench
