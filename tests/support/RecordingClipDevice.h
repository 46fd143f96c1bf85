#pragma once

#include "ClipDevice.h"

#include <QElapsedTimer>
#include <QStringList>

#include <functional>

// A clip device for tests: no sound, every operation written to `log`, and every clip that was opened and
// then played appended to `played`, in order. A clip "plays" for `clipMs` milliseconds of real time (0 by
// default: it ends at once).
class RecordingClipDevice final : public ClipDevice
{
public:
    // "Notify=True", "Wait=False", "FileName=<path>", "OPEN", "PLAY", "STOP", "CLOSE", in call order.
    QStringList log;
    QStringList played;
    // Clips whose OPEN failed because `available` refused them.
    QStringList skipped;
    // Each list of clips announced through prefetch(), in call order; nothing else comes of it.
    QList<QStringList> prefetched;
    // Which paths can be opened; all of them when empty.
    std::function<bool(const QString &path)> available;
    // Called at each successful PLAY, e.g. to look at the window while a clip plays.
    std::function<void(const QString &path)> onPlay;
    qint64 clipMs = 0;
    // The device hangs: Mode() keeps reading 526 after PLAY until STOP, while still claiming clipMs.
    bool stalled = false;
    // The clip plays this many times slower than its length says, making headway all along: an output that
    // falls behind on a machine that stalls.
    int slowdown = 1;
    // Clips stopped while they still played.
    QStringList cut;
    mutable int modeReads = 0;

    using ClipDevice::ClipDevice;

    void setNotify(bool on) override
    {
        log.append(on ? QStringLiteral("Notify=True") : QStringLiteral("Notify=False"));
        ClipDevice::setNotify(on);
    }
    void setWait(bool on) override
    {
        log.append(on ? QStringLiteral("Wait=True") : QStringLiteral("Wait=False"));
        ClipDevice::setWait(on);
    }
    void setFileName(const QString &path) override
    {
        log.append(QStringLiteral("FileName=") + path);
        ClipDevice::setFileName(path);
    }
    void prefetch(const QStringList &clipPaths) override { prefetched.append(clipPaths); }
    // How often expectSoon() was called; nothing else comes of it.
    int expected = 0;
    void expectSoon() override { ++expected; }
    // Each expectAt(), in call order: the moment and the clips; nothing else comes of it.
    QList<std::pair<QDateTime, QStringList>> plans;
    void expectAt(const QDateTime &at, const QStringList &clipPaths) override { plans.append({at, clipPaths}); }
    void setCommand(const QString &command) override
    {
        log.append(command);
        if (command == QLatin1String("OPEN")) {
            m_open = !available || available(fileName());
            if (!m_open)
                skipped.append(fileName());
            m_playing = false;
        } else if (command == QLatin1String("PLAY")) {
            if (!m_open)
                return;
            played.append(fileName());
            m_playing = true;
            m_clock.start();
            if (onPlay)
                onPlay(fileName());
        } else if (command == QLatin1String("STOP")) {
            if (Mode() == ModePlaying)
                cut.append(fileName());
            m_playing = false;
        } else if (command == QLatin1String("CLOSE")) {
            m_playing = false;
            m_open = false;
        }
    }
    int Mode() const override
    {
        ++modeReads;
        if (m_playing && (stalled || playedMs() < clipMs))
            return ModePlaying;
        return m_open ? ModeStopped : ModeNotReady;
    }
    qint64 clipLengthMs() const override { return m_open ? clipMs : -1; }
    qint64 remainingMs() const override
    {
        if (!m_playing)
            return 0;
        return stalled ? clipMs : qMax<qint64>(0, clipMs - playedMs());
    }

    // Raises the device event, as the real control would on its own.
    void raiseDone(int notifyCode = 1) { Q_EMIT Done(notifyCode); }

private:
    qint64 playedMs() const { return m_clock.elapsed() / qMax(1, slowdown); }
    bool m_open = false;
    bool m_playing = false;
    QElapsedTimer m_clock;
};
