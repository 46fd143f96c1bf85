#pragma once

// Recording the sink's monitor.
#include "Clips.h"
#include "Util.h"

#include <QString>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace nirpbench {

// Records the null sink's monitor at 48 kHz in 2 ms fragments. Each frame keeps its loudness (the larger of
// its two channels); each fragment read is stamped with the CLOCK_MONOTONIC time its last frame left the
// sink (the read's time less the latency the server reports).
class Recorder
{
public:
    ~Recorder() { stop(); }

    bool start(QString &error)
    {
        const pa_sample_spec spec{PA_SAMPLE_S16LE, RecordRate, 2};
        pa_buffer_attr attr;
        attr.maxlength = RecordRate * 4 * 8;
        attr.fragsize = RecordRate * 4 / 500;
        attr.tlength = attr.prebuf = attr.minreq = quint32(-1);
        int err = 0;
        m_pa = pa_simple_new(nullptr, "bench_audio", PA_STREAM_RECORD, "nirpbench.monitor", "sink monitor", &spec,
                             nullptr, &attr, &err);
        if (m_pa == nullptr) {
            error = QString::fromLocal8Bit(pa_strerror(err));
            return false;
        }
        m_thread = std::thread([this] { loop(); });
        return true;
    }

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_pa != nullptr)
            pa_simple_free(m_pa);
        m_pa = nullptr;
    }

    // The frame that left the sink at time t (extrapolated past the last fragment).
    qint64 frameAt(Ns t) const
    {
        std::lock_guard lock(m_mutex);
        if (m_anchors.empty())
            return 0;
        auto it = std::lower_bound(m_anchors.begin(), m_anchors.end(), t,
                                   [](const Anchor &a, Ns value) { return a.time < value; });
        if (it == m_anchors.end())
            --it;
        return it->frame + qint64(std::llround(double(t - it->time) * RecordRate / 1e9));
    }

    // When frame f left the sink: the median over the nearby fragments' stamps, each carried to f.
    Ns timeOfFrame(qint64 f) const
    {
        std::lock_guard lock(m_mutex);
        if (m_anchors.empty())
            return 0;
        auto it = std::lower_bound(m_anchors.begin(), m_anchors.end(), f,
                                   [](const Anchor &a, qint64 value) { return a.frame < value; });
        const qsizetype at = it - m_anchors.begin();
        const qsizetype from = std::max<qsizetype>(0, at - 25), to = std::min<qsizetype>(m_anchors.size(), at + 25);
        std::vector<double> t;
        for (qsizetype i = from; i < to; ++i)
            t.push_back(double(m_anchors[size_t(i)].time) - double(m_anchors[size_t(i)].frame - f) * 1e9 / RecordRate);
        return Ns(median(t));
    }

    // Loudness of frames [from, to), waiting (up to 3 s) until they have been recorded.
    std::vector<quint16> levels(qint64 from, qint64 to) const
    {
        for (int i = 0; i < 300; ++i) {
            {
                std::lock_guard lock(m_mutex);
                if (qint64(m_levels.size()) >= to || m_stop)
                    break;
            }
            sleepMs(10);
        }
        std::lock_guard lock(m_mutex);
        from = std::clamp<qint64>(from, 0, qint64(m_levels.size()));
        to = std::clamp<qint64>(to, from, qint64(m_levels.size()));
        return {m_levels.begin() + from, m_levels.begin() + to};
    }

    // How far the fragments' stamps stray from their neighbours' (1st and 99th percentile, ms): the
    // uncertainty of every time this program reads off the recording.
    std::pair<double, double> stampSpreadMs() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<double> offsets, dev;
        for (const Anchor &a : m_anchors)
            offsets.push_back(double(a.time) - double(a.frame) * 1e9 / RecordRate);
        for (size_t i = 0; i < offsets.size(); i += 5) {
            const size_t from = i >= 100 ? i - 100 : 0, to = std::min(offsets.size(), i + 100);
            dev.push_back((offsets[i] - median({offsets.begin() + qsizetype(from), offsets.begin() + qsizetype(to)})) /
                          1e6);
        }
        if (dev.empty())
            return {0, 0};
        std::sort(dev.begin(), dev.end());
        return {dev[dev.size() / 100], dev[dev.size() * 99 / 100]};
    }

private:
    struct Anchor
    {
        qint64 frame; // the fragment's last frame
        Ns time;
    };

    void loop()
    {
        constexpr int Frames = RecordRate / 500;
        std::vector<qint16> buf(Frames * 2);
        while (!m_stop) {
            int err = 0;
            if (pa_simple_read(m_pa, buf.data(), buf.size() * sizeof(qint16), &err) < 0)
                break;
            const Ns t = monotonicNs();
            const pa_usec_t latency = pa_simple_get_latency(m_pa, &err);
            std::lock_guard lock(m_mutex);
            for (int i = 0; i < Frames; ++i)
                m_levels.push_back(
                    quint16(std::max(std::abs(int(buf[size_t(2 * i)])), std::abs(int(buf[size_t(2 * i + 1)])))));
            m_anchors.push_back({qint64(m_levels.size()) - 1, t - Ns(latency) * 1000});
        }
    }

    pa_simple *m_pa = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    mutable std::mutex m_mutex;
    std::vector<quint16> m_levels;
    std::vector<Anchor> m_anchors;
};

} // namespace nirpbench
