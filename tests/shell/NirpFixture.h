#pragma once

// A main window wired to test doubles, started in a working folder of its own.

#include "MockClock.h"
#include "RecordingClipDevice.h"
#include "ScriptedFileDialog.h"
#include "ScriptedMessageBoxes.h"
#include "ScriptedRandom.h"
#include "Startup.h"
#include "frmNirp.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

// Lines of a settings file, each ended by CR LF.
inline QByteArray iniLines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += l.toUtf8() + "\r\n";
    return out;
}

// One enabled language slot of a settings file: its 4-letter tag, its type and its folder.
struct SlotOn
{
    QString tag;
    QString type;
    QString folder;
};

// A settings file that only enables the given slots and names the current language by its key.
inline QByteArray languageSettings(const QList<SlotOn> &slots, const QString &languageKey)
{
    QStringList lines;
    for (const SlotOn &s : slots)
        lines << QStringLiteral("*") + s.tag + QStringLiteral("oN") + s.type << s.folder;
    lines << QStringLiteral("*Language") << languageKey;
    return iniLines(lines);
}

// Programer, Japanese and English enabled with their own types; "Random" is the fourth line of the combo.
inline const QList<SlotOn> threeLanguages{{QStringLiteral("Prog"), QStringLiteral("Ja"), QStringLiteral("Programer")},
                                          {QStringLiteral("Japa"), QStringLiteral("Ja"), QStringLiteral("Japanese")},
                                          {QStringLiteral("Engl"), QStringLiteral("En"), QStringLiteral("English")}};

// Clip paths in one folder: "Voice", {"07h.wav"} -> {"Voice\\07h.wav"}.
inline QStringList in(const QString &folder, const QStringList &names)
{
    QStringList out;
    for (const QString &n : names)
        out << folder + u'\\' + n;
    return out;
}

struct NirpFixture
{
    QTemporaryDir work;
    QString previousDir = QDir::currentPath();
    MockClock clock{QDateTime(QDate(2026, 10, 21), QTime(7, 5, 30, 0))};
    ScriptedRandom random;
    ScriptedMessageBoxes boxes;
    ScriptedFileDialog files;
    RecordingClipDevice device;
    std::unique_ptr<frmNirp> w;

    NirpFixture() { QDir::setCurrent(work.path()); }
    ~NirpFixture()
    {
        w.reset();
        QDir::setCurrent(previousDir);
    }

    // Writes nirp01.ini into the working folder; lines are joined with CR LF.
    void writeSettings(const QByteArray &bytes)
    {
        QFile f(work.filePath(QStringLiteral("nirp01.ini")));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }

    frmNirp &create()
    {
        w = std::make_unique<frmNirp>(NirpServices{&clock, &random, &boxes, &files, &device});
        return *w;
    }

    // Started up as the clock is, without its tick: ticks are driven by hand.
    frmNirp &start()
    {
        w = loadWindow(NirpServices{&clock, &random, &boxes, &files, &device});
        return *w;
    }

    frmNirp &startWith(const QByteArray &settings)
    {
        writeSettings(settings);
        return start();
    }

    // One tick at the given moment of the mock clock.
    void tickAt(const QTime &t)
    {
        clock.set(t);
        w->Timer2_Timer();
    }

    // One tick that does its work even when the second equals the last one seen (LastSecond starts at 0).
    void freshTickAt(const QTime &t)
    {
        w->state().LastSecond = -1;
        tickAt(t);
    }

    // Paths that cannot name a clip fail to open, as on the real device: the empty text and "TEST".
    void onlyClipPathsOpen()
    {
        device.available = [](const QString &path) { return !path.isEmpty() && path != QStringLiteral("TEST"); };
    }

    // Lets the event loop run until it has waited for new events a few times, as it does between a user's
    // presses: what was posted or queued meanwhile has been delivered.
    static void idle()
    {
        for (int i = 0; i < 3; ++i) {
            QEventLoop loop;
            QTimer::singleShot(1, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }

    // The clips played since the last call.
    QStringList takePlayed()
    {
        QStringList out = device.played;
        device.played.clear();
        return out;
    }
};
