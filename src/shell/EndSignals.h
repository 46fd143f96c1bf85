#pragma once

#include <functional>

class QObject;

// SIGTERM, SIGINT and SIGHUP (a `kill`, Ctrl+C in the terminal, the session ending) end the clock the way
// File ▸ End does, through `end`, run on the user-interface thread, instead of killing it on the spot: the
// folder lock is released and nothing is half-done. Call once, after the application object exists; `end`
// lives as long as `context` and runs when events are next handled.
void endOnTerminationSignals(QObject *context, std::function<void()> end);
