#pragma once

// bench_audio's options.
#include <QString>
#include <QStringList>

#include <optional>

namespace nirpbench {

using namespace Qt::StringLiterals;

// What to measure, and how long.
struct Options
{
    int presses = 4;
    double idleSeconds = 10;
    double afterSeconds = 60;
    bool load = true;
    bool unloaded = true;
    QString set;          // one clip set only (its name), or all
    int startupRuns = 15; // the bare clock alone varies by a third from run to run on a busy machine
    int stress = 0;
    int freezes = 0;
    bool freezeOpen = false;
    int stallMs = 0;         // with load: every core also taken for this long
    int stallEveryMs = 1000; // every this long
    int releaseMs = 150;
    int clocks = 4;
    bool gdb = true;
    QStringList servers{u"pulseaudio"_s};
    QString driver = u"pulseaudio"_s;
    bool faults = false;
    bool bigClips = false;
    int holdS = 12;
    int strokes = 0;    // announcements on the stroke, one a minute
    bool alarm = false; // ... or ringings of the alarm, one a minute
};

// The options of the command line; nothing after a usage error (which has been printed).
std::optional<Options> parseOptions(const QStringList &arguments);

} // namespace nirpbench
