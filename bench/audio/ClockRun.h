#pragma once

// The clock's figures on one clip set: wakeups, CPU and the sound of its announcements.
#include "Clips.h"
#include "Options.h"
#include "Recorder.h"
#include "Tally.h"

#include <QString>

#include <cmath>
#include <vector>

namespace nirpbench {

// Seconds after the last clip at which the timeline of wakeups is cut.
inline constexpr double AfterSteps[] = {0, 0.5, 1, 1.5, 2, 3, 5, 10, 30, 60, 120};

struct ClockFigures
{
    Tally tally;
    double idleWakeups = std::nan(""), idleInvoluntary = std::nan(""), idleCpuPerSecond = 0;
    double afterFirstWakeups = std::nan(""), afterRestWakeups = std::nan(""), cpuPerAnnouncement = std::nan("");
    std::vector<double> afterTimeline; // wakeups a second over AfterSteps
    int soundLoadedUntouched = 0;      // clocks the pointer never came to that had SDL loaded before the press
    QString failure;
};

ClockFigures measureClock(const Options &o, const Recorder &rec, const ClipSet &set);

} // namespace nirpbench
