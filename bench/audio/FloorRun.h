#pragma once

// The floor of the audio path, without the clock.
#include "Recorder.h"

#include <vector>

namespace nirpbench {

// The floor of the audio path itself: a libpulse stream opened here, the way SDL opens one (a target length
// of one 1024-frame buffer, latency adjusted), and a tone written to it at once, or after it has run empty
// for a while. The time is from the write to the tone's first sample on the monitor.
struct FloorFigures
{
    std::vector<double> freshMs, drainedMs;
};

FloorFigures measureFloor(const Recorder &rec, int runs);

} // namespace nirpbench
