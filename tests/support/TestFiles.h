#pragma once

// Small file helpers the tests share.

#include <QByteArray>
#include <QString>

// The whole file, or nothing when it cannot be read.
QByteArray readFile(const QString &path);

// Writes the bytes over whatever was there, making missing parent folders first; `executable` adds the
// owner's execute bit. False when any step fails.
bool writeFile(const QString &path, const QByteArray &bytes, bool executable = false);
