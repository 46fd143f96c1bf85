/*
 * Stateless helpers for timing, statistics, child processes and printing, in which NaN marks a
 * missing figure: median, maxOf and statusMiB return it, and num prints a dash.
 */
#include "Util.h"

#include <QFile>

#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <thread>

namespace nirpbench {

void sleepMs(double ms)
{
    std::this_thread::sleep_for(std::chrono::microseconds(qint64(ms * 1000)));
}

// Sorts its own copy, so the caller's order stays; 4, 1, 3, 2 gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> v)
{
    if (v.empty())
        return std::nan("");
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double maxOf(const std::vector<double> &v)
{
    return v.empty() ? std::nan("") : *std::max_element(v.begin(), v.end());
}

void endWithParent(QProcess &p)
{
    // Runs in the child before exec, so it must be set before start(); the signal comes when the
    // thread that started the child ends.
    p.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

void endProcess(QProcess &p, int graceMs)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(graceMs)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

QByteArray num(double v, int decimals)
{
    return std::isnan(v) ? QByteArray("-") : QByteArray::number(v, 'f', decimals);
}

QByteArray dist(const std::vector<double> &v, int decimals)
{
    if (v.empty())
        return "-";
    return num(median(v), decimals) + " / " + num(maxOf(v), decimals) +
           " (n=" + QByteArray::number(qsizetype(v.size())) + ")";
}

double statusMiB(qint64 pid, const QByteArray &field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return std::nan("");
    for (const QByteArray &line : f.readAll().split('\n')) {
        // The colon keeps longer names that begin with field from matching; "VmRSS: 20480 kB"
        // gives 20480 / 1024 = 20.
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024;
    }
    return std::nan("");
}

} // namespace nirpbench
