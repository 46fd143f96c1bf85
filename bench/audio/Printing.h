#pragma once

// The table of figures, the clock beside paplay.
#include "ClockRun.h"
#include "PaplayRun.h"

namespace nirpbench {

void printFigures(const char *condition, const ClipSet &set, double afterSeconds, const ClockFigures &c,
                  const PaplayFigures &p);

} // namespace nirpbench
