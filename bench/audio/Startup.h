#pragma once

// Start-up to the first painted window, and resident memory, beside a bare Qt clock.
#include "Clips.h"
#include "Options.h"

namespace nirpbench {

void measureStartup(const Options &o, const ClipSet &set);

} // namespace nirpbench
