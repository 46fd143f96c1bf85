#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

struct NirpState;

// The random language choice: r in [0, 1) scaled by (n - 1.5) and rounded half to even, over a list of n
// entries whose last entry is "Random" itself. For n >= 2 the result is 0..n-2, index 0 with half the weight
// of the others; for n = 1 it is 0. n <= 0 gives -1: there is nothing to pick and the caller keeps its
// LangFolder. An r outside [0, 1) is not expected; the result is still kept inside 0..max(0, n-2).
int randomPickIndex(int n, double r);

// The entry of languages at randomPickIndex(languages.size(), r), or nullopt for an empty list.
std::optional<QString> randomPick(const QStringList &languages, double r);

// HourText, MinTens and MinOnes cut from state.TimeText by position.
void cutTimeText(NirpState &state);

// The paths the alarm-time announcement and the hour voice tests put into WavPath1..3 before the grammar
// runs: folder\[hh]h.wav, folder\[t]0.wav, folder\0[n]m.wav.
std::array<QString, 3> presetClipPaths(const NirpState &state);
void fillPresetSlots(NirpState &state);

// The minute voice tests put the marker text "TEST" into all three slots instead.
void fillTestSlots(NirpState &state);
