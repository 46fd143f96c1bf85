#pragma once

// Stalls of every core, as a busy virtual machine's host makes them.
#include "Util.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <thread>
#include <vector>

namespace nirpbench {

// A machine that stalls: every `periodMs`, a real-time busy loop takes every core for `stallMs`, as a busy
// virtual machine's host takes its virtual CPUs away now and then. Nothing below the loops' priority runs
// meanwhile: not the clock, not the sound server, not paplay. A stream survives a stall only with more sound
// buffered with the server than the stall lasts.
class Stalls
{
public:
    ~Stalls() { stop(); }
    // False where real-time scheduling is not allowed.
    bool start(int stallMs, int periodMs)
    {
        m_stop = false;
        const int cores = std::max(1, int(std::thread::hardware_concurrency()));
        const Ns first = monotonicNs() + Ns(periodMs) * 1000000;
        std::atomic<int> refused{0};
        std::atomic<int> ready{0};
        for (int cpu = 0; cpu < cores; ++cpu) {
            m_threads.emplace_back([=, this, &refused, &ready] {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                pthread_setaffinity_np(pthread_self(), sizeof one, &one);
                sched_param rt{};
                rt.sched_priority = 50; // above sound servers' and SDL's real-time threads
                if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &rt) != 0)
                    ++refused;
                ++ready;
                for (Ns next = first; !m_stop; next += Ns(periodMs) * 1000000) {
                    const timespec at{time_t(next / 1000000000), long(next % 1000000000)};
                    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
                    const Ns until = next + Ns(stallMs) * 1000000;
                    while (monotonicNs() < until) {
                    }
                }
            });
        }
        while (ready < cores)
            sleepMs(10);
        if (refused > 0) {
            stop();
            return false;
        }
        return true;
    }
    void stop()
    {
        m_stop = true;
        for (std::thread &t : m_threads)
            t.join();
        m_threads.clear();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

} // namespace nirpbench
