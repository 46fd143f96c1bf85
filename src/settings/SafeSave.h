#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Replacing a small file so that nothing is lost on the way: the bytes go to a temporary file beside the one they
// replace, written without a buffer and each write checked, synced, and only then renamed over the old file; the
// folder is synced after the rename. Any failure removes the temporary file and leaves the old one whole.
//
// A link is followed when it leads to a regular file: the file it leads to is replaced and the link stays. A path
// that is, or leads to, anything but a regular file (a named pipe, a device, a socket, a folder) is refused and
// left as it is; it is never opened.

struct SafeSaveOutcome
{
    bool ok = false;
    QString why; // on failure, the reason in the system's words ("No space left on device")
};

SafeSaveOutcome saveFileSafely(const QString &path, const QByteArray &bytes);
// The same for a path in the file system's own bytes, which need not be UTF-8.
SafeSaveOutcome saveFileSafely(const QByteArray &localPath, const QByteArray &bytes);

// The temporary files are named "." + the file's name + this + six ASCII letters or digits, in the folder of the
// file they replace: ".nirp01.ini.nirp-save-Ab3xY9".
inline constexpr char SaveTempInfix[] = ".nirp-save-";

// Whether `entry` (a bare file name) is a temporary file of a save of the file named `name`.
bool isSaveTempName(const QByteArray &entry, const QByteArray &name);

// Removes what saves of `path` that were killed between writing and renaming left behind: in the folder of `path`,
// and in that of the file it leads to when it is a link, the regular files (not links) whose names have exactly
// the form above and that were last written more than a second before `startedAt`. Nothing else is touched.
// Returns how many files were removed.
int removeSaveLeftovers(const QString &path, const QDateTime &startedAt);
