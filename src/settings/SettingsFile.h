#pragma once

#include "SettingsHost.h"

#include <QByteArray>
#include <QString>

// The settings file "nirp01.ini": entries of a key line (beginning with "*") and a value line. Reading replays
// each entry on the host; writing takes every value from the host.

inline constexpr char16_t SettingsFileName[] = u"nirp01.ini";

// The reader's bounds, so that a damaged or hostile file can neither exhaust memory nor stall start-up.
// Bytes past MaxSettingsFileBytes are not read; a value line is cut after MaxSettingsLineChars characters (the
// rest up to its line end is dropped and does not become a line of its own). A key line's match key and tail
// are always taken from the whole line.
inline constexpr qint64 MaxSettingsFileBytes = 4 * 1024 * 1024;
inline constexpr qsizetype MaxSettingsLineChars = 32 * 1024;

// Reads the file at `path` and applies every entry in file order. A missing, unreadable or non-regular file
// applies nothing.
void LoadSettings(SettingsReplay &host, const QString &path = QString::fromUtf16(SettingsFileName));
// Start-up's reading of the working folder's settings file: the temporary files of saves that were killed
// before their rename are removed first, then the file is read into `host`. The file system stamps them with the
// system's real time, whatever clock the program is given, so "before this start" is the real time now.
void loadSettingsAtStart(SettingsReplay &host);

// The reader's loop over file contents already in memory (at most MaxSettingsFileBytes of it is looked at).
// Lines end at CR LF, a lone LF or a lone CR; the text is UTF-8 (a leading byte-order mark is skipped, invalid
// bytes become U+FFFD). A key line is any line whose first character is "*"; the line after it is its value,
// taken whole. A key line with no line after it is dropped.
void applySettingsBytes(SettingsReplay &host, const QByteArray &bytes);

// Applies one entry. `key` is the match key (first seven characters of the key line), `tail` the key line's
// last two characters. Unknown keys and unrecognised values do nothing.
void ApplySetting(SettingsReplay &host, const QString &key, const QString &value, const QString &tail);

// The complete file for the host's current state: 37 entries, 74 lines, each ended by CR LF, UTF-8.
QByteArray settingsFileBytes(const SettingsValues &host);

struct SaveResult
{
    bool ok = false;
    QString reason; // empty on success; otherwise a sentence for the user that names the file
};

// Replaces the file at `path` with `bytes` through saveFileSafely(): a full disk, a link to anything but a regular
// file or a path that is no regular file fail with a reason, and on any failure the old file stays whole.
SaveResult saveSettingsFile(const QString &path, const QByteArray &bytes);

// settingsFileBytes() written with saveSettingsFile(): the "Save Setting" operation. Named as the pair of
// LoadSettings, the form-style name the start-up calls.
SaveResult SaveSettings(const SettingsValues &host, const QString &path = QString::fromUtf16(SettingsFileName));
