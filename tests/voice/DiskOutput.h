#pragma once

// What the clip device tests share: an SDL output recording to a disk file of the test's own, and the reading
// back of what it recorded (the stretches of sound, and the tones heard in them).

#include "PlayWav.h"
#include "SdlClipDevice.h"
#include "TestFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

// ---- reading back what the disk driver recorded ----

struct Recording
{
    QList<qint16> mono; // first channel
    int rate = 0;
};

// A run of at least this many near-zero samples counts as silence; a tone only touches zero for a sample.
inline constexpr int SilentRun = 4;
inline constexpr int SilentLevel = 16;

// Start and end (exclusive) of each stretch of sound.
inline QList<std::pair<qsizetype, qsizetype>> soundSpans(const QList<qint16> &s)
{
    const auto quiet = [&](qsizetype i) { return std::abs(int(s[i])) <= SilentLevel; };
    QList<std::pair<qsizetype, qsizetype>> spans;
    const qsizetype n = s.size();
    qsizetype start = -1;
    for (qsizetype i = 0; i < n;) {
        if (quiet(i)) {
            qsizetype j = i;
            while (j < n && quiet(j))
                ++j;
            if (j - i >= SilentRun) {
                if (start >= 0)
                    spans.append({start, i});
                start = -1;
            } else if (start < 0) {
                start = i;
            }
            i = j;
        } else {
            if (start < 0)
                start = i;
            ++i;
        }
    }
    if (start >= 0)
        spans.append({start, n});
    return spans;
}

// Rising crossings through a band around zero, per second, over [from, to).
inline double frequencyOf(const QList<qint16> &s, qsizetype from, qsizetype to, int rate)
{
    const int band = 2000;
    int crossings = 0;
    bool low = s[from] < 0;
    for (qsizetype i = from; i < to; ++i) {
        if (low && s[i] > band) {
            ++crossings;
            low = false;
        } else if (!low && s[i] < -band) {
            low = true;
        }
    }
    return crossings * double(rate) / double(to - from);
}

// The tone heard in each 20 ms window of the sound, nearest of `expected`; one-window blips (windows that
// straddle two clips) dropped, repeats merged.
inline QList<double> toneSequence(const Recording &r, const QList<double> &expected)
{
    QList<double> labels;
    const int window = r.rate / 50;
    const int hop = r.rate / 100;
    for (const auto &[a, b] : soundSpans(r.mono)) {
        for (qsizetype w = a; w + window <= b; w += hop) {
            const double f = frequencyOf(r.mono, w, w + window, r.rate);
            double best = expected.front();
            for (double e : expected)
                if (std::abs(e - f) < std::abs(best - f))
                    best = e;
            labels.append(best);
        }
    }
    QList<double> runs;
    QList<int> lengths;
    for (double l : labels) {
        if (!runs.isEmpty() && runs.back() == l) {
            ++lengths.back();
        } else {
            runs.append(l);
            lengths.append(1);
        }
    }
    QList<double> out;
    for (qsizetype i = 0; i < runs.size(); ++i)
        if (lengths[i] > 1 && (out.isEmpty() || out.back() != runs[i]))
            out.append(runs[i]);
    return out;
}

// A clip reads as playing while more than this much of it is still queued; a clip that must be seen playing, or
// waited for, is longer (by another TailMs where SDL may take a buffer of it before the test looks).
inline constexpr int TailMs = SdlClipDevice::TailFrames * 1000 / SdlClipDevice::OutputRate;

// An SDL device writing to a disk file of the test's own; read() closes the output and returns what it got.
class DiskOutput
{
public:
    explicit DiskOutput(std::shared_ptr<SdlClipDevice::Opener> opener = SdlClipDevice::sdlOpener())
        : m_path(m_dir.filePath(u"out.raw"_s))
    {
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(m_path));
        device = std::make_unique<SdlClipDevice>(std::move(opener));
        // A loaded test machine may take its time to open a file or to write it; only the tests of a server
        // that does not answer wait less.
        device->setOpenWaitMs(30000);
        device->setStalledOutputMs(30000);
    }
    QString dir() const { return m_dir.path(); }
    QString clip(const QString &name, const QByteArray &bytes) const
    {
        writeFile(m_dir.filePath(name), bytes);
        return m_dir.filePath(name);
    }
    // The file of the output (or of the one given: SDL_DISKAUDIOFILE changed for a later output).
    Recording read(const QString &path = {})
    {
        const SdlClipDevice::OutputFormat fmt = device->outputFormat();
        device.reset();
        return recordingOf(path.isEmpty() ? m_path : path, fmt);
    }
    static Recording recordingOf(const QString &path, const SdlClipDevice::OutputFormat &fmt)
    {
        Recording r;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || fmt.channels <= 0)
            return r;
        const QByteArray raw = f.readAll();
        const qsizetype frames = raw.size() / fmt.frameBytes();
        r.rate = fmt.rate;
        r.mono.resize(frames);
        for (qsizetype i = 0; i < frames; ++i)
            std::memcpy(&r.mono[i], raw.constData() + i * fmt.frameBytes(), 2);
        return r;
    }
    std::unique_ptr<SdlClipDevice> device;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// Steps through a clip as PlayWav does, and checks that it never reads as playing and claims no length.
inline void playsNothing(SdlClipDevice &device, const QString &path)
{
    device.setFileName(path);
    device.setCommand(u"OPEN"_s);
    device.setCommand(u"PLAY"_s);
    QCOMPARE(device.Mode(), ClipDevice::ModeNotReady);
    QCOMPARE(device.clipLengthMs(), 0);
    device.setCommand(u"STOP"_s);
    device.setCommand(u"CLOSE"_s);
}

inline qint64 timed(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.elapsed();
}

// The messages of the nirp.voice category, while a test points this at its list and installs collectVoiceLog
// as the message handler.
inline QStringList *voiceLog = nullptr;
inline void collectVoiceLog(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (voiceLog && QByteArrayView(context.category) == "nirp.voice")
        voiceLog->append(message);
}
