#pragma once

#include <QString>

class ClipDevice;

// How much longer than the clip's own length PlayWav waits for a device that keeps reading "playing".
inline constexpr int PlayWavStallMarginMs = 500;
// The longest wait for a device that cannot tell the clip's length.
inline constexpr int PlayWavUnknownLengthMs = 60000;

// Plays one clip to its end: Notify True, FileName, "OPEN", "PLAY", wait while Mode() reads 526, "STOP",
// "CLOSE". Blocks the calling thread without handling any event and without spinning; a clip that cannot be
// opened or played returns at once. The wait never outlasts the clip's length plus PlayWavStallMarginMs.
void PlayWav(ClipDevice &device, const QString &path);
