#pragma once

#include <functional>

class QObject;

// SIGTERM, SIGINT and SIGHUP (a `kill`, Ctrl+C in the terminal, the session ending) end the clock the way
// File ▸ End does instead of killing it on the spot: the folder lock is released and nothing is half-done.
//
// Catches the three signals from now on. Call first thing in main, before anything that may take time: a
// signal that comes before the event loop runs is kept for it. The handler stops every clip at once
// (stopAllClips(), PlayWav.h), so that an announcement hands the thread back within a step of its wait.
void catchEndSignals();

// The end signal that came, 0 while none has. Safe to call anywhere.
int endSignal();

// Runs `end` on the user-interface thread when events are next handled after an end signal (also for one that
// came before this call), in any event loop, a modal box's included. Catches the signals if that is not done
// yet. Call once, after the application object exists; `end` lives as long as `context`.
void endOnTerminationSignals(QObject *context, std::function<void()> end);

// After a program has let go of what it holds: ends the process with the status a death by the end signal
// gives (for a shell, 128 + the signal's number), as the default action of that signal would have. Returns
// when no end signal came.
void dieOfEndSignal();
