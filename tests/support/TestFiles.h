#pragma once

// Small file helpers the tests share.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The whole file, or nothing when it cannot be read.
QByteArray readFile(const QString &path);

// Writes the bytes over whatever was there, making missing parent folders first; `executable` adds the
// owner's execute bit. False when any step fails.
bool writeFile(const QString &path, const QByteArray &bytes, bool executable = false);

// A character device for tests that save through a link to one. Where the process may make device nodes (root),
// a node like /dev/null made inside `folder`, so that a save that wrongly replaces it harms nothing outside the
// test; elsewhere /dev/null itself, which an unprivileged process cannot replace. Empty when neither is there.
QString scratchDevice(const QString &folder);

// Starts `program` with `args` and the environment `env`, plus the variable `name` set to `value` byte for byte
// (a QProcessEnvironment holds decoded names, which a value that is not UTF-8 does not survive).
void startWithRawVariable(QProcess &process, const QString &program, const QStringList &args,
                          const QProcessEnvironment &env, const char *name, const QByteArray &value);
