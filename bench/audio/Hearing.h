#pragma once

// Reading an announcement off the recording: its first sound, the silence added at its joins, its dropouts.
#include "Clips.h"
#include "Recorder.h"
#include "Util.h"

#include <cmath>
#include <vector>

namespace nirpbench {

// Pause between the end of one announcement and the next press; how long after the last announcement's
// handler returned its sound is still looked for.
inline constexpr int PauseMs = 800;
inline constexpr int LastWindowMs = 2000;
// Announcements made after the output has been released, and how long the clock is left quiet before each.
inline constexpr int QuietPresses = 3;
inline constexpr int QuietMs = 1000;
// A clip's sound may come out this much shorter than it was made (resampling trims its edges).
inline constexpr double ClipEndToleranceMs = 5;

struct Heard
{
    bool outputWasOpen = false;
    bool firstOfRun = false; // the clock's first announcement: it also starts SDL's audio
    bool noPointer = false;  // ... in a clock the pointer never came to: it also loads SDL
    Ns lastSoundNs = 0;
    double firstSoundMs = std::nan(""); // press to first sound
    std::vector<double> joinsMs;        // silence added at each join
    std::vector<double> dropoutsMs;     // silences inside a clip's sound
    std::vector<double> dropoutsAtMs;   // where they begin, from their clip's first sound
    std::vector<double> clipErrorsMs;   // each clip's sound, heard less made
    double soundSeconds = 0;
    int clips = 0;
};

// The announcement heard from `press` to `until`, made of clips of that shape.
Heard hear(const Recorder &rec, Ns press, Ns until, const ClipShape &shape);

} // namespace nirpbench
