#pragma once

#include <QString>

class MessageBoxes;
class QLockFile;

// One clock per working folder: the running clock holds a lock file there.
inline constexpr char16_t FolderLockName[] = u".nirp.lock";

// How old a lock file that names no owner must be before it is taken for a leftover of a crashed start.
inline constexpr int UnnamedLockGraceMs = 2000;

// Takes `lock` for this process. A lock left by a clock that no longer runs is taken over. When another
// clock holds it, the user is told so in an information box and the answer is false: this clock is to end.
// A folder where no lock can be made (read-only) does not keep the clock from running.
bool claimWorkingFolder(QLockFile &lock, MessageBoxes &boxes);
