#pragma once

// A main window wired to test doubles, started in a working folder of its own.

#include "ClipRecordingDevice.h"
#include "Clock.h"
#include "FileDialog.h"
#include "MessageBoxes.h"
#include "RandomSource.h"
#include "frmNirp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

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

    frmNirp &start()
    {
        create();
        w->Form_Load();
        w->Timer2->stop(); // ticks are driven by hand
        return *w;
    }

    // One tick at the given moment of the mock clock.
    void tickAt(const QTime &t)
    {
        clock.set(t);
        w->Timer2_Timer();
    }
};
