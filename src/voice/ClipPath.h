#pragma once

#include <QString>

// Clip paths are built as folder + "\" + name, relative to the working folder, and keep the backslash
// everywhere in the program. Only the device, where it opens the file, turns them into host paths.

// The clip path with every backslash turned into the host separator "/"; nothing else changes.
QString hostPathOf(const QString &clipPath);

// The host file to open for a clip path: hostPathOf(clipPath) when that exists; otherwise, because voice
// folders are often made on systems whose file names ignore letter case, the one existing file whose path
// matches it letter case aside (the first in name order when several do); otherwise hostPathOf(clipPath).
QString resolveClipFile(const QString &clipPath);
