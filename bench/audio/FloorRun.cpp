/*
 * Plays a short tone through a bare libpulse stream and reads off the recording how many
 * milliseconds pass from the write to the first audible frame. Each run opens a stream, measures
 * it fresh, then once more after it has drained, and frees it. If a stream cannot be opened, the
 * figures gathered so far are returned.
 */
#include "FloorRun.h"

#include <cmath>
#include <numbers>

namespace nirpbench {

FloorFigures measureFloor(const Recorder &rec, int runs)
{
    FloorFigures fig;
    const pa_sample_spec spec{PA_SAMPLE_S16LE, 48000, 2};
    std::vector<qint16> tone(48000 / 5 * 2);
    for (size_t i = 0; i < tone.size() / 2; ++i)
        tone[2 * i] = tone[2 * i + 1] = qint16(8000 * std::sin(2 * std::numbers::pi * 1000 * double(i) / 48000));
    // The 400 ms let the recorder get past the quarter second that is searched from the write on.
    // NaN stands for a tone that was not heard in that window.
    const auto heardAfter = [&](Ns written) {
        sleepMs(400);
        const qint64 f0 = rec.frameAt(written);
        const std::vector<quint16> lv = rec.levels(f0, f0 + RecordRate / 4);
        for (size_t i = 0; i < lv.size(); ++i)
            if (lv[i] > SilentLevel)
                return double(rec.timeOfFrame(f0 + qint64(i)) - written) / 1e6;
        return std::nan("");
    };
    for (int r = 0; r < runs; ++r) {
        pa_buffer_attr attr;
        attr.maxlength = attr.prebuf = attr.minreq = quint32(-1);
        attr.tlength = attr.fragsize = 1024 * 4;
        int err = 0;
        pa_simple *pa =
            pa_simple_new(nullptr, "bench_audio", PA_STREAM_PLAYBACK, nullptr, "floor", &spec, nullptr, &attr, &err);
        if (pa == nullptr)
            return fig;
        // First on the new stream, then on the same stream once it has run empty.
        for (std::vector<double> *into : {&fig.freshMs, &fig.drainedMs}) {
            if (into == &fig.drainedMs)
                sleepMs(300);
            const Ns t = monotonicNs();
            pa_simple_write(pa, tone.data(), tone.size() * sizeof(qint16), &err);
            pa_simple_drain(pa, &err);
            into->push_back(heardAfter(t));
        }
        pa_simple_free(pa);
    }
    return fig;
}

} // namespace nirpbench
