#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The clip device in the shape of the multimedia control the clock drives: Notify, Wait and FileName are
// plain properties, Command takes "OPEN", "PLAY", "STOP" or "CLOSE", and Mode() reads 526 while a clip plays.
// Unknown commands are ignored. No operation reports an error: a clip that cannot be opened or played simply
// never reads as playing.
class ClipDevice : public QObject
{
    Q_OBJECT
public:
    // Mode numbers of the multimedia interface (MCI_MODE_*).
    static constexpr int ModeNotReady = 524;
    static constexpr int ModeStopped = 525;
    static constexpr int ModePlaying = 526;

    explicit ClipDevice(QObject *parent = nullptr) : QObject(parent) {}
    ~ClipDevice() override = default;

    virtual void setNotify(bool on) { m_notify = on; }
    bool notify() const { return m_notify; }
    // Stored only: the clock always sets it False and relies on nothing from it.
    virtual void setWait(bool on) { m_wait = on; }
    bool wait() const { return m_wait; }
    // Takes effect at the next "OPEN". A clip path keeps its backslash here.
    virtual void setFileName(const QString &path) { m_fileName = path; }
    QString fileName() const { return m_fileName; }

    // The four commands, typed; setCommand's text is "OPEN", "PLAY", "STOP" or "CLOSE" exactly.
    enum class Command
    {
        Open,
        Play,
        Stop,
        Close
    };
    static std::optional<Command> commandFromText(QStringView text)
    {
        if (text == u"OPEN")
            return Command::Open;
        if (text == u"PLAY")
            return Command::Play;
        if (text == u"STOP")
            return Command::Stop;
        if (text == u"CLOSE")
            return Command::Close;
        return std::nullopt;
    }

    virtual void setCommand(const QString &command) = 0;
    // Reading the mode changes nothing.
    virtual int Mode() const = 0;

    // The clip paths an announcement is about to play through this device, in order (paths as given to
    // setFileName). A device may open its output and load them ahead so that the first clip starts sooner
    // and the joins gain nothing; it must still play exactly what OPEN and PLAY ask for. Ignoring it is
    // always correct.
    virtual void prefetch(const QStringList &clipPaths) { Q_UNUSED(clipPaths); }

    // An announcement of these clips (as prefetch() will be given them) is due at the wall-clock time `at`, a
    // second or so from now. A device may prepare them and open its output now, and place the first clip's
    // sound so that it reaches the loudspeaker at `at`; the announcement's prefetch() of the same clips then
    // finds them placed, and OPEN and PLAY play them as always. A prefetch() of other clips, or none by shortly
    // after `at`, drops the plan. Ignoring it is always correct.
    virtual void expectAt(const QDateTime &at, const QStringList &clipPaths)
    {
        Q_UNUSED(at);
        Q_UNUSED(clipPaths);
    }

    // An announcement may come soon: the pointer has come to the window, a key was pressed in it, or one is
    // due within seconds. A device may get ready for it (load what it plays through) so that the first clip
    // is not late. Cheap to call again; ignoring it is always correct.
    virtual void expectSoon() {}

    // Optional knowledge for the caller's wait; -1 when the device cannot tell.
    // clipLengthMs: time from "PLAY" until the clip should have ended (its own length plus anything queued
    // ahead of it). remainingMs: what is left of it now.
    virtual qint64 clipLengthMs() const { return -1; }
    virtual qint64 remainingMs() const { return -1; }

Q_SIGNALS:
    // The control's one device event; the argument is not used by the clock. PlayWav never raises it.
    void Done(int notifyCode);

private:
    bool m_notify = false;
    bool m_wait = false;
    QString m_fileName;
};
