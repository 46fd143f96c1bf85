/*
 * Folds one announcement after another into shared vectors and counters, so that medians and
 * maxima can be taken over a whole run.
 */
#include "Tally.h"

#include <cmath>
#include <cstdio>

namespace nirpbench {

void Tally::add(const Heard &h)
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
    // A silent announcement raises both counters but adds no figure, as a NaN would upset the sort
    // behind the median.
    if (std::isnan(h.firstSoundMs)) {
        ++silentAnnouncements;
        return;
    }
    (h.noPointer       ? noPointerMs
     : h.firstOfRun    ? firstMs
     : h.outputWasOpen ? openMs
                       : closedMs)
        .push_back(h.firstSoundMs);
    // Only the first sound is split by kind, where noPointer wins over firstOfRun and that over
    // outputWasOpen; these are pooled.
    joinsMs.insert(joinsMs.end(), h.joinsMs.begin(), h.joinsMs.end());
    dropoutsMs.insert(dropoutsMs.end(), h.dropoutsMs.begin(), h.dropoutsMs.end());
    clipErrorsMs.insert(clipErrorsMs.end(), h.clipErrorsMs.begin(), h.clipErrorsMs.end());
    soundSeconds += h.soundSeconds;
}

} // namespace nirpbench
