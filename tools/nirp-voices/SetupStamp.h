#pragma once

// The record a complete `nirp-voices setup` leaves in the clock's working folder, so that the next start can tell,
// from a few hundred stat() calls and without starting nirp-voices, that nothing the check looked at has changed.
// Plain C++ and POSIX only: nirp-prepare reads it on every start of the clock and must start in about half a
// millisecond, where a program linked with Qt, SDL or the speech engines takes several.
//
// The stamp lists each file the check depends on with its identity as lstat() gives it (device, inode, type and
// permissions, size, modification and change times to the nanosecond; for a link, also those of what it leads
// to), the files that must merely exist, and the identity of the nirp-voices program that made it. A clip deleted,
// rewritten in place (even to the same size, even with its old modification time put back), replaced by another
// file or a link, a folder or manifest changed, or another nirp-voices, each shows as a different line.

#include <optional>
#include <string>
#include <vector>

namespace voices {

// In the working folder, beside nirp01.ini: one file read per start, rather than one per language folder.
inline constexpr char SetupStampName[] = ".nirp-voices.stamp";

// How long every file listed must have been left alone for a stamp to be written. A change just after the check
// could get the very same times: file times come from a coarse clock (a few milliseconds), and some file systems
// keep whole seconds or even two (FAT).
inline constexpr int SetupStampQuietMs = 3000;

struct StampEntry
{
    std::string path;           // relative to the working folder, or absolute
    bool existenceOnly = false; // only whether something (even a dangling link) lies there matters
};

// The stamp's text for `entries` as they are now (in the working folder `dir`, a path in the file system's own
// bytes), and for the program file `tool` (followed through links). Nothing when the stamp cannot vouch for them:
// a file was changed less than SetupStampQuietMs ago, a path cannot be written on one line, or a file cannot be
// looked at.
std::optional<std::string> takeSetupStamp(const std::string &dir, const std::string &tool,
                                          const std::vector<StampEntry> &entries);

// Whether the stamp in `dir` is whole and every file it lists, and `tool`, is as it was when the stamp was taken.
// False on any doubt: no stamp, an unreadable or damaged one, another format, any difference.
bool setupStampHolds(const std::string &dir, const std::string &tool);

} // namespace voices
