/*
 * Turns the command line into an Options value in three stages: the options are declared, the line
 * is parsed, then the values are converted and brought into their ranges. Numbers out of range are
 * corrected without a message, while unknown words for the clip set, server or driver, stray
 * arguments and an alarm without a stroke count end in the help text and no result. Defaults come
 * from the initialisers in Options, so the ones quoted in the help texts have to be kept in step
 * by hand.
 */
#include "Options.h"

#include "Clips.h"

#include <QCommandLineParser>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace nirpbench {

std::optional<Options> parseOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"The clock's sound on a sound server of its own, beside paplay; or, with --stress, --freeze or --faults, "
        "the clock through the server's faults."_s);
    parser.addHelpOption();
    // Registers an option that takes a value and hands it back, so that the later isSet() and
    // value() calls use the object instead of repeating its name.
    const auto valued = [&](const QString &name, const QString &value, const QString &help) {
        QCommandLineOption option(name, help, value);
        parser.addOption(option);
        return option;
    };
    const auto flag = [&](const QString &name, const QString &help) {
        QCommandLineOption option(name, help);
        parser.addOption(option);
        return option;
    };
    const QCommandLineOption presses = valued(u"presses"_s, u"N"_s, u"announcements a clock makes (4, at least 2)"_s);
    const QCommandLineOption idle = valued(u"idle"_s, u"S"_s, u"seconds the idle clock is watched (10)"_s);
    const QCommandLineOption after = valued(u"after"_s, u"S"_s, u"seconds watched after the last clip (60)"_s);
    const QCommandLineOption noLoad = flag(u"no-load"_s, u"measure without load only"_s);
    const QCommandLineOption onlyLoad = flag(u"only-load"_s, u"measure under load only"_s);
    const QCommandLineOption set = valued(u"set"_s, u"speech|large"_s, u"one clip set only"_s);
    const QCommandLineOption stall =
        valued(u"stall"_s, u"MS"_s, u"under load, every core is also taken for MS once a second"_s);
    const QCommandLineOption stallEvery = valued(u"stall-every"_s, u"MS"_s, u"... every MS instead"_s);
    const QCommandLineOption startupRuns = valued(u"startup-runs"_s, u"N"_s, u"start-up runs (15)"_s);
    const QCommandLineOption stress = valued(u"stress"_s, u"N"_s, u"N announcements under load by several clocks"_s);
    const QCommandLineOption clocks = valued(u"clocks"_s, u"K"_s, u"clocks at once for --stress (4)"_s);
    const QCommandLineOption release = valued(u"release"_s, u"MS"_s, u"their output's idle release (150)"_s);
    const QCommandLineOption noGdb = flag(u"no-gdb"_s, u"--stress without gdb"_s);
    const QCommandLineOption freeze = valued(u"freeze"_s, u"N"_s, u"N freezes of the server after a sink change"_s);
    const QCommandLineOption open = flag(u"open"_s, u"--freeze with the clock's output open"_s);
    const QCommandLineOption faults = flag(u"faults"_s, u"the server hangs, or ends and comes back"_s);
    const QCommandLineOption bigClips =
        flag(u"big-clips"_s, u"resident memory and the first sound with 30 s clips of 96 kHz 24-bit stereo"_s);
    const QCommandLineOption hold = valued(u"hold"_s, u"S"_s, u"seconds a hung server stays stopped (12)"_s);
    const QCommandLineOption server = valued(u"server"_s, u"pulseaudio|pipewire|both"_s, u"the sound server"_s);
    const QCommandLineOption driver =
        valued(u"driver"_s, u"pulseaudio|pipewire|default"_s, u"the clock's SDL_AUDIODRIVER (pulseaudio)"_s);
    const QCommandLineOption stroke = valued(
        u"stroke"_s, u"N"_s, u"N announcements on the minute's stroke (\"1min\", the real time), beside paplay"_s);
    const QCommandLineOption alarm =
        flag(u"alarm"_s, u"--stroke N: N ringings of the alarm, each set a minute ahead, instead of the interval"_s);
    // parse() only reports an error, where process() would exit the program, so errors and --help
    // are dealt with here. Errors go to stderr, requested help to stdout; the caller gets nullopt
    // in both cases.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n%s", qPrintable(parser.errorText()), qPrintable(parser.helpText()));
        return std::nullopt;
    }
    if (parser.isSet(u"help"_s)) {
        std::printf("%s", qPrintable(parser.helpText()));
        return std::nullopt;
    }
    Options o;
    // The type of the fallback decides the type of the result: with an int, 2.7 becomes 2. Text
    // that is no number reads as 0, which the limits below then raise to the smallest value
    // allowed.
    const auto number = [&](const QCommandLineOption &option, auto fallback) {
        return parser.isSet(option) ? decltype(fallback)(parser.value(option).toDouble()) : fallback;
    };
    o.presses = std::max(2, number(presses, o.presses));
    o.idleSeconds = std::max(1.0, number(idle, o.idleSeconds));
    o.afterSeconds = std::max(3.0, number(after, o.afterSeconds));
    o.startupRuns = std::max(1, number(startupRuns, o.startupRuns));
    // 0 means that the mode was not asked for, so a given count is raised to at least 1: --stress
    // 0 still makes one announcement. The same holds for the freezes and the strokes.
    o.stress = parser.isSet(stress) ? std::max(1, number(stress, 0)) : 0;
    o.freezes = parser.isSet(freeze) ? std::max(1, number(freeze, 0)) : 0;
    o.clocks = std::max(1, number(clocks, o.clocks));
    o.releaseMs = std::max(1, number(release, o.releaseMs));
    o.load = !parser.isSet(noLoad);
    o.unloaded = !parser.isSet(onlyLoad);
    o.freezeOpen = parser.isSet(open);
    o.stallMs = parser.isSet(stall) ? std::clamp(number(stall, 0), 1, 500) : 0;
    // The period's own range comes first, then the one the stall sets: with --stall 300
    // --stall-every 400 the period passes here as 400 and is then raised to 600.
    o.stallEveryMs = parser.isSet(stallEvery) ? std::clamp(number(stallEvery, 0), 20, 60000) : o.stallEveryMs;
    // A machine that runs at least half the time.
    o.stallEveryMs = std::max(o.stallEveryMs, 2 * o.stallMs);
    o.gdb = !parser.isSet(noGdb);
    o.faults = parser.isSet(faults);
    o.bigClips = parser.isSet(bigClips);
    o.holdS = std::max(1, number(hold, o.holdS));
    o.strokes = parser.isSet(stroke) ? std::max(1, number(stroke, 0)) : 0;
    o.alarm = parser.isSet(alarm);
    // Gathers the reasons to refuse the line, so that the checks below can add to it and the help
    // text is printed once. --alarm only changes what --stroke counts, hence it needs a count.
    bool usage = !parser.positionalArguments().isEmpty() || (o.alarm && o.strokes == 0);
    if (parser.isSet(set)) {
        o.set = parser.value(set);
        usage = usage || std::none_of(std::begin(ClipFormats), std::end(ClipFormats),
                                      [&](const ClipFormat &f) { return o.set == QLatin1StringView(f.name); });
    }
    if (parser.isSet(server)) {
        const QString value = parser.value(server);
        // The value is stored before it is checked; a wrong one goes no further, as a usage error
        // discards the whole of o.
        o.servers = value == u"both"_s ? QStringList{u"pulseaudio"_s, u"pipewire"_s} : QStringList{value};
        usage = usage || (value != u"both"_s && value != u"pulseaudio"_s && value != u"pipewire"_s);
    }
    if (parser.isSet(driver)) {
        o.driver = parser.value(driver);
        usage = usage || (o.driver != u"pulseaudio"_s && o.driver != u"pipewire"_s && o.driver != u"default"_s);
    }
    if (usage) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return std::nullopt;
    }
    return o;
}

} // namespace nirpbench
