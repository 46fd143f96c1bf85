#pragma once

// Small helpers of bench_audio: time (CLOCK_MONOTONIC, as the helper programs stamp it), statistics,
// child processes, their memory and the printing of figures.
#include "MonotonicClock.h"

#include <QByteArray>
#include <QProcess>

#include <vector>

namespace nirpbench {

using Ns = qint64;

void sleepMs(double ms);
double median(std::vector<double> v);
double maxOf(const std::vector<double> &v);

// Children that outlive this program (killed, or ended by timeout) would keep a sound server or a CPU load
// running: each long-lived child gets SIGTERM when this program ends.
void endWithParent(QProcess &p);
// Asks a process to end (SIGTERM), and kills it if it has not after graceMs.
void endProcess(QProcess &p, int graceMs);

// A field of /proc/PID/status in MiB (VmRSS, VmHWM); NaN once the process has gone.
double statusMiB(qint64 pid, const QByteArray &field);

// A figure with `decimals` ("-" for NaN), and a distribution as "median / max (n=N)".
QByteArray num(double v, int decimals = 1);
QByteArray dist(const std::vector<double> &v, int decimals = 1);

} // namespace nirpbench
