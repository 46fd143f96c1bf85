#pragma once

// The figures of many announcements, by kind.
#include "Hearing.h"

#include <vector>

namespace nirpbench {

// Announcements heard, sorted by kind: the first of a run, one no pointer came before, from a closed and
// from an open output.
struct Tally
{
    std::vector<double> firstMs, noPointerMs, closedMs, openMs, joinsMs, dropoutsMs, clipErrorsMs, announceCpu,
        announceSwitches;
    double soundSeconds = 0;
    int announcements = 0, silentAnnouncements = 0;
    void add(const Heard &h);
};

} // namespace nirpbench
