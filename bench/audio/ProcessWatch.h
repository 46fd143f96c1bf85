/*
 * Samples a process's counters from /proc on a thread of its own and answers questions about a
 * moment or a span from the stored series. start() begins a new series, sampleOnce() appends to
 * it, and at() and between() may read it while sampling goes on, as the mutex guards the samples.
 * The thread counts have no lock: they belong to the sampler while it runs.
 */
#pragma once

// Watching a process.
#include "Util.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace nirpbench {

using namespace Qt::StringLiterals;

// Every 100 ms: the context switches of all threads of a process (a thread that ended keeps its last count)
// and its CPU time (utime + stime, which the kernel keeps for ended threads too).
class ProcessWatch
{
public:
    struct Sample
    {
        Ns time;
        double voluntary, involuntary, cpuSeconds;
    };

    ~ProcessWatch() { stop(); }

    void start(qint64 pid)
    {
        // Ends a sampler still running before its pid, samples and thread counts are replaced,
        // since these are changed here without the lock.
        stop();
        m_pid = pid;
        m_stop = false;
        m_samples.clear();
        m_threads.clear();
        m_thread = std::thread([this] {
            while (!m_stop) {
                sampleOnce();
                sleepMs(100);
            }
        });
    }

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    // Values at time t, interpolated between the samples around it.
    Sample at(Ns t) const
    {
        std::lock_guard lock(m_mutex);
        if (m_samples.empty())
            return {t, 0, 0, 0};
        // Finds the first sample not older than t. Outside the series the nearest end is returned
        // with its own time, so the figures stop growing once the process is gone.
        auto it = std::lower_bound(m_samples.begin(), m_samples.end(), t,
                                   [](const Sample &s, Ns value) { return s.time < value; });
        if (it == m_samples.begin())
            return *it;
        if (it == m_samples.end())
            return m_samples.back();
        const Sample &b = *it, &a = *(it - 1);
        // w runs from 0 at a to 1 at b: with samples at 100 and 200 ms, t = 125 ms gives 0.25, and
        // counts of 40 and 80 give 50. The minimum of 1 ns avoids a division by zero.
        const double w = double(t - a.time) / double(std::max<Ns>(1, b.time - a.time));
        return {t, a.voluntary + w * (b.voluntary - a.voluntary), a.involuntary + w * (b.involuntary - a.involuntary),
                a.cpuSeconds + w * (b.cpuSeconds - a.cpuSeconds)};
    }

    // Voluntary and involuntary switches a second, and CPU seconds, over [t0, t1].
    Sample between(Ns t0, Ns t1) const
    {
        const Sample a = at(t0), b = at(t1);
        // t1 must lie after t0, as the rates divide by the span. In the result, time holds that
        // span rather than a moment.
        const double s = double(t1 - t0) / 1e9;
        return {t1 - t0, (b.voluntary - a.voluntary) / s, (b.involuntary - a.involuntary) / s,
                b.cpuSeconds - a.cpuSeconds};
    }

private:
    static bool readCounts(const QString &file, qint64 &vol, qint64 &invol)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> lines = f.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                vol = line.mid(24).trimmed().toLongLong();
            else if (line.startsWith("nonvoluntary_ctxt_switches:"))
                invol = line.mid(27).trimmed().toLongLong();
        }
        return true;
    }

    void sampleOnce()
    {
        const QString base = u"/proc/"_s + QString::number(m_pid);
        const QStringList tids = QDir(base + u"/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &tid : tids) {
            qint64 vol = 0, invol = 0;
            // A thread can end between the listing and this read; its entry then stays as it was,
            // so the sum does not drop.
            if (readCounts(base + u"/task/"_s + tid + u"/status"_s, vol, invol))
                m_threads[tid.toLongLong()] = {vol, invol};
        }
        double cpu = 0;
        QFile stat(base + u"/stat"_s);
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray s = stat.readAll();
            // The program name in parentheses may itself hold spaces or brackets, so fields are
            // counted from after the last one: index 0 is the state, 11 and 12 are utime and stime
            // in clock ticks.
            const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 13)
                cpu = double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
        }
        if (tids.isEmpty())
            return; // gone
        double vol = 0, invol = 0;
        for (const auto &[tid, counts] : m_threads) {
            vol += double(counts.first);
            invol += double(counts.second);
        }
        std::lock_guard lock(m_mutex);
        m_samples.push_back({monotonicNs(), vol, invol, cpu});
    }

    qint64 m_pid = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop = true;
    mutable std::mutex m_mutex;
    std::vector<Sample> m_samples;
    std::map<qint64, std::pair<qint64, qint64>> m_threads;
};

} // namespace nirpbench
