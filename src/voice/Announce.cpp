/*
 * Picks a language at random and fills the three clip slots of NirpState. Run cutTimeText() after
 * TimeText changes and before fillPresetSlots(), which reads the cut pieces, not TimeText.
 */
#include "Announce.h"

#include "Grammars.h"
#include "NirpState.h"
#include "TimeText.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

int randomPickIndex(int n, double r)
{
    if (n <= 0)
        return -1;
    // nearbyint in the default rounding mode rounds halves to the even neighbour.
    const double x = std::nearbyint(r * (double(n) - 1.5));
    // For n = 1 a bare n - 2 would put the upper bound below 0, which std::clamp does not allow.
    // For n = 5, r = 0.5 gives 1.75, rounded to index 2.
    const double last = double(std::max(0, n - 2));
    return int(std::clamp(x, 0.0, last));
}

std::optional<QString> randomPick(const QStringList &languages, double r)
{
    const int i = randomPickIndex(int(languages.size()), r);
    if (i < 0)
        return std::nullopt;
    return languages.at(i);
}

void cutTimeText(NirpState &state)
{
    state.HourText = hourTextOf(state.TimeText);
    state.MinTens = minTensOf(state.TimeText);
    state.MinOnes = minOnesOf(state.TimeText);
}

std::array<QString, 3> presetClipPaths(const NirpState &state)
{
    // Pieces "07", "3" and "5" give 07h.wav, 30.wav and 05m.wav.
    return {clipPath(state.LangFolder, state.HourText + u"h.wav"_s),
            clipPath(state.LangFolder, state.MinTens + u"0.wav"_s),
            clipPath(state.LangFolder, u"0"_s + state.MinOnes + u"m.wav"_s)};
}

void fillPresetSlots(NirpState &state)
{
    const auto paths = presetClipPaths(state);
    state.WavPath1 = paths[0];
    state.WavPath2 = paths[1];
    state.WavPath3 = paths[2];
}

// Reads nothing from the state, so it needs no cutTimeText() first.
void fillTestSlots(NirpState &state)
{
    state.WavPath1 = TestMarker;
    state.WavPath2 = TestMarker;
    state.WavPath3 = TestMarker;
}
