#pragma once

// The format the clock asks its sound output for, and that nirp-voices writes its clips in, so that a clip it
// made plays without resampling. Apart from the device so that nirp-voices need not include the player.
inline constexpr int ClipOutputRate = 48000;
inline constexpr int ClipOutputChannels = 2;
