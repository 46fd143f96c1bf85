#pragma once

// The programs bench_audio starts: its helpers, and the environment of the clocks.
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

namespace nirpbench {

// Whether the process has a library of that name mapped.
bool mapsLibrary(qint64 pid, const QByteArray &name);
// A helper program built beside bench_audio.
QString helperPath(const char *name);
// SDL's driver for the clocks (--driver: pulseaudio, pipewire, or default, which leaves SDL to pick).
void setClockDriver(const QString &driver);
QProcessEnvironment clockEnvironment();

} // namespace nirpbench
