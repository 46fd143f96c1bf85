#pragma once

// Small file helpers the tests share.

#include <QByteArray>
#include <QString>

// The whole file, or nothing when it cannot be read.
QByteArray readFile(const QString &path);

// Writes the bytes over whatever was there, making missing parent folders first; `executable` adds the
// owner's execute bit. False when any step fails.
bool writeFile(const QString &path, const QByteArray &bytes, bool executable = false);

// A character device for tests that save through a link to one. Where the process may make device nodes (root),
// a node like /dev/null made inside `folder`, so that a save that wrongly replaces it harms nothing outside the
// test; elsewhere /dev/null itself, which an unprivileged process cannot replace. Empty when neither is there.
QString scratchDevice(const QString &folder);
