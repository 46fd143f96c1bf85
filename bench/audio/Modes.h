#pragma once

// bench_audio's other modes than the table of figures: the stress run, the freezes, the faults, the big clips,
// the stroke.
#include "Clips.h"
#include "Options.h"
#include "Recorder.h"
#include "SoundServer.h"

#include <QString>

#include <vector>

namespace nirpbench {

// N announcements under load by several clocks at once, each with a short idle release; counts crashes and
// hangs and keeps their logs in keepDir.
int runStress(const Options &o, const std::vector<ClipSet> &folders, const QString &keepDir);
// The sound server stops answering right after a sink change, while the clock is quiet (or its output open).
int runFreeze(const Options &o, const ClipSet &set, SoundServer &pulse);
// The server hangs or ends and comes back, before a press or during an announcement.
int runFaults(const Options &o, const ClipSet &set, SoundServer &server);
// Resident memory (idle, while speaking, peak) and the first sound with 30 s clips of 96 kHz 24-bit stereo,
// beside the speech clips' folder and paplay of the same clip.
int runBigClips(const Options &o, const Recorder &rec, const ClipSet &speech, const QString &tmp);
// With "1min" and the real time: how far from its minute's boundary each announcement's first sample reaches
// the sink, beside paplay started at a boundary.
int runStroke(const Options &o, const ClipSet &set, const Recorder &rec);
// The alarm set a minute ahead, N times: how far from its whole second each ringing announcement's first sample
// reaches the sink. Its clips are made in a folder under root; with --set speech, `speech`'s, whose
// announcements outlast the period: how each follows the one before.
int runRinging(const Options &o, const Recorder &rec, const QString &root, const ClipSet &speech);

} // namespace nirpbench
