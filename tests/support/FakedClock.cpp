/*
 * Prepares a folder with settings and a voice, then launches a program in it under a preloaded
 * library that shifts the wall clock. The folder must be written before the start, since it serves
 * as the child's working directory and HOME. The child's environment is built from nothing, so
 * display, sound, time zone and session bus do not depend on the host.
 */
#include "FakedClock.h"

#include "ClipNames.h"
#include "TestFiles.h"
#include "TestWav.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <unistd.h>

using namespace Qt::StringLiterals;

QString fakeTimeLibrary()
{
    // Debian installs it under the multiarch folder of the library path.
    const QDir lib(u"/usr/lib"_s);
    for (const QString &arch : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString candidate = lib.filePath(arch + u"/faketime/libfaketime.so.1"_s);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    const QString plain = u"/usr/lib/faketime/libfaketime.so.1"_s;
    return QFileInfo::exists(plain) ? plain : QString();
}

bool writeClockFolder(const QString &folder, const QByteArray &settings, int clipSeconds)
{
    constexpr int Rate = 8000;
    if (!writeFile(folder + u"/nirp01.ini"_s, settings))
        return false;
    const QString tone = folder + u"/tone.wav"_s;
    // At 8000 samples a second, 60 seconds make 480,000 samples of two bytes each. The constant
    // value 4000 keeps the level steady, and the qsizetype cast keeps the product out of int.
    if (!writeFile(tone, monoPcm16Wav(QList<qint16>(qsizetype(Rate) * clipSeconds, qint16(4000)), Rate)))
        return false;
    const QString voice = folder + u"/English"_s;
    if (!QDir().mkpath(voice))
        return false;
    for (const QString &name : requiredClips(u"En"_s)) {
        // A hard link cannot replace an existing name, so a second call on the same folder returns
        // false here.
        if (::link(QFile::encodeName(tone).constData(), QFile::encodeName(voice + u'/' + name).constData()) != 0)
            return false;
    }
    return true;
}

QByteArray clockSettings(bool alarmOn, const QString &alarmTime)
{
    // Each key stands on a line of its own with its value on the next, and lines end in CR LF.
    return "*TimeAStart\r\n0\r\n*TimeAEnd\r\n23\r\n*TimeInterval\r\n1hour\r\n*EngloNEn\r\nEnglish\r\n"
           "*Language\r\nEnglish\r\n*AlrmoN\r\n" +
           QByteArray(alarmOn ? "oN" : "oFF") + "\r\n*AlmTim\r\n" + alarmTime.toLatin1() + "\r\n";
}

void startFakedClock(QProcess &process, const QString &program, const QString &folder, const QString &fakeStart,
                     const QString &recording)
{
    QProcessEnvironment env;
    env.insert(u"PATH"_s, u"/usr/bin:/bin"_s);
    env.insert(u"HOME"_s, folder);
    env.insert(u"LANG"_s, u"C.UTF-8"_s);
    env.insert(u"TZ"_s, u"UTC"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"SDL_AUDIODRIVER"_s, u"disk"_s);
    env.insert(u"SDL_DISKAUDIOFILE"_s, recording);
    env.insert(u"LD_PRELOAD"_s, fakeTimeLibrary());
    // A sanitizer build's options go on to the clock; its runtime, loaded with the program, comes after the
    // preloaded library, which it accepts when told to.
    const QProcessEnvironment outer = QProcessEnvironment::systemEnvironment();
    // The extra option goes last because a later setting overrides an earlier one.
    if (outer.contains(u"ASAN_OPTIONS"_s))
        env.insert(u"ASAN_OPTIONS"_s, outer.value(u"ASAN_OPTIONS"_s) + u":verify_asan_link_order=0"_s);
    if (outer.contains(u"UBSAN_OPTIONS"_s))
        env.insert(u"UBSAN_OPTIONS"_s, outer.value(u"UBSAN_OPTIONS"_s));
    // The "@" makes the faked time run on from the start value; without it the clock would stand
    // still.
    env.insert(u"FAKETIME"_s, u'@' + fakeStart);
    env.insert(u"FAKETIME_DONT_FAKE_MONOTONIC"_s, u"1"_s);
    // A private, unreachable session bus: nothing of the host's session is touched.
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + folder + u"/no-bus"_s);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Returns without waiting, so the caller has to wait for the start and notice a failure.
    process.start(program, {});
}
