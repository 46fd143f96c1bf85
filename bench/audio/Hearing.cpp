#include "Hearing.h"

namespace nirpbench {

Heard hear(const Recorder &rec, Ns press, Ns until, const ClipShape &shape)
{
    Heard h;
    const qint64 f0 = rec.frameAt(press), f1 = rec.frameAt(until);
    const std::vector<quint16> lv = rec.levels(f0, f1);
    struct Span
    {
        qint64 begin, end;
    };
    std::vector<Span> spans;
    qint64 quiet = MinSilenceFrames;
    for (qint64 i = 0; i < qint64(lv.size()); ++i) {
        if (lv[size_t(i)] > SilentLevel) {
            if (quiet >= MinSilenceFrames || spans.empty())
                spans.push_back({i, i + 1});
            else
                spans.back().end = i + 1;
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    if (spans.empty())
        return h;
    h.firstSoundMs = double(rec.timeOfFrame(f0 + spans.front().begin) - press) / 1e6;
    h.lastSoundNs = rec.timeOfFrame(f0 + spans.back().end);
    const double ownGapMs = shape.trailMs + shape.leadMs;
    qint64 clipBegin = spans.front().begin;
    for (size_t i = 0; i < spans.size(); ++i) {
        const bool last = i + 1 == spans.size();
        const double gapMs = last ? 0 : 1000.0 * double(spans[i + 1].begin - spans[i].end) / RecordRate;
        // A dropout delays the rest of the clip rather than losing it, so a clip has ended only once as much
        // sound as it holds has been heard since it began; a silence before that is a dropout, however long,
        // and so is one near its end that is shorter than half the silence the two clips hold.
        const double heardSoFarMs = 1000.0 * double(spans[i].end - clipBegin) / RecordRate;
        if (!last && (heardSoFarMs < shape.soundMs - ClipEndToleranceMs || gapMs < ownGapMs / 2)) {
            h.dropoutsMs.push_back(gapMs);
            h.dropoutsAtMs.push_back(1000.0 * double(spans[i].end - clipBegin) / RecordRate);
            continue;
        }
        const double heardMs = 1000.0 * double(spans[i].end - clipBegin) / RecordRate;
        h.clipErrorsMs.push_back(heardMs - shape.soundMs);
        h.soundSeconds += heardMs / 1000;
        ++h.clips;
        if (!last) {
            h.joinsMs.push_back(gapMs - ownGapMs);
            clipBegin = spans[i + 1].begin;
        }
    }
    return h;
}

} // namespace nirpbench
