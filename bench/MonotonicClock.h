#pragma once

// The one clock of bench_audio and its helper programs: CLOCK_MONOTONIC, which the helpers stamp their events
// with and bench_audio its recording.

#include <QtGlobal>

#include <ctime>

namespace nirpbench {

inline qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace nirpbench
