#pragma once

// The real clock started as a child process in a folder of its own, at a wall-clock time of the test's
// choosing (libfaketime, Debian package libfaketime), with SDL's disk driver recording what it plays: for
// tests and benchmarks of how the whole program behaves in a state it reaches only at a given time (an
// announcement due, the alarm, the birthday notice).

#include <QByteArray>
#include <QProcess>
#include <QString>

// The preload library that fakes the wall clock, or an empty string when it is not installed.
QString fakeTimeLibrary();

// A working folder for the clock: nirp01.ini with `settings`, and an English voice in which every clip is one
// and the same steady tone of `clipSeconds` (8 kHz, so that a clip of minutes stays small; the files are hard
// links of one). False when a file cannot be written.
bool writeClockFolder(const QString &folder, const QByteArray &settings, int clipSeconds);

// Settings for such a folder: English current, announcements every hour from 0 to 23, the alarm as given.
QByteArray clockSettings(bool alarmOn, const QString &alarmTime);

// Starts `program` in `folder` with the wall clock set to `fakeStart` ("2027-05-17 10:59:58", UTC, running
// on from there), the offscreen platform and SDL's disk driver writing to `recording`. The monotonic clock
// stays real, so timers run as they would. `more` adds variables, or sets others (another SDL_AUDIODRIVER).
void startFakedClock(QProcess &process, const QString &program, const QString &folder, const QString &fakeStart,
                     const QString &recording, const QProcessEnvironment &more = {});
