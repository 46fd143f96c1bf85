#pragma once

#include <QString>

class ClipDevice;

// How much longer than the clip's own length PlayWav waits for a device that keeps reading "playing" without
// making headway (its remainingMs() not going down).
inline constexpr int PlayWavStallMarginMs = 500;
// The longest wait for a device that cannot tell the clip's length.
inline constexpr int PlayWavUnknownLengthMs = 60000;

// Plays one clip to its end: Notify True, FileName, "OPEN", "PLAY", wait while Mode() reads 526, "STOP",
// "CLOSE". Blocks the calling thread without handling any event and without spinning; a clip that cannot be
// opened or played returns at once. Past the clip's length plus PlayWavStallMarginMs the wait ends once the
// device has made no headway for PlayWavStallMarginMs: an output that fell behind (the machine stalled under
// it) still plays its clip to the end, one that hangs is given up on. The wait never outlasts twice the clip's
// length plus the margin, and ends within PlayWavMaxStepMs once the clips are stopped for good (below).
void PlayWav(ClipDevice &device, const QString &path);

// The longest sleep between two readings of the mode.
inline constexpr int PlayWavMaxStepMs = 100;

// The program is ending (an end signal came): the clip that plays is stopped, and every later PlayWav returns
// at once without opening its clip, so that an announcement hands the thread back within PlayWavMaxStepMs.
// Async-signal-safe (a store into a lock-free atomic), so a signal handler may call it.
void stopAllClips(bool stop = true) noexcept;
bool allClipsStopped() noexcept;
