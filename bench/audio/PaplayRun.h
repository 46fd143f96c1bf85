#pragma once

// The same clips spoken by paplay, one after another, as a shell script would.
#include "Clips.h"
#include "Options.h"
#include "Recorder.h"
#include "Tally.h"

#include <QString>

namespace nirpbench {

struct PaplayFigures
{
    Tally tally;
    QString failure;
};

PaplayFigures measurePaplay(const Options &o, const Recorder &rec, const ClipSet &set);

} // namespace nirpbench
