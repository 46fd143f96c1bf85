#pragma once

// The sound server bench_audio measures on, started by itself.
#include "Util.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <cstdlib>

namespace nirpbench {

using namespace Qt::StringLiterals;

// A PulseAudio server, or PipeWire with WirePlumber and pipewire-pulse (as Debian 12's desktop runs them, with
// a private D-Bus for WirePlumber), of this program's own: a private runtime folder, a null sink "nirpbench"
// as the default sink. Everything this program starts from then on talks to that server only.
class SoundServer
{
public:
    enum class Kind
    {
        PulseAudio,
        PipeWire
    };
    SoundServer(Kind kind, const QString &dir) : m_kind(kind), m_dir(dir) {}
    ~SoundServer() { stop(); }

    Kind kind() const { return m_kind; }
    const char *name() const { return m_kind == Kind::PulseAudio ? "PulseAudio" : "PipeWire"; }

    bool start(QString &error)
    {
        QDir().mkpath(m_dir + u"/pulse"_s);
        QFile::setPermissions(m_dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_RUNTIME_DIR"_s, m_dir);
        env.insert(u"PULSE_RUNTIME_PATH"_s, m_dir + u"/pulse"_s);
        env.insert(u"PIPEWIRE_RUNTIME_DIR"_s, m_dir);
        env.insert(u"HOME"_s, m_dir);
        env.insert(u"XDG_CONFIG_HOME"_s, m_dir + u"/config"_s);
        env.insert(u"XDG_STATE_HOME"_s, m_dir + u"/state"_s);
        env.remove(u"PULSE_SERVER"_s);
        const QString socket = m_dir + u"/pulse/native"_s;
        if (m_kind == Kind::PulseAudio) {
            if (!launch(m_pulse, u"pulseaudio"_s,
                        {u"-n"_s, u"--daemonize=no"_s, u"--exit-idle-time=-1"_s, u"--system=false"_s,
                         u"--disallow-exit"_s, u"--use-pid-file=no"_s, u"--log-target=stderr"_s, u"-L"_s,
                         u"module-null-sink sink_name=nirpbench rate=48000 channels=2 format=s16le"_s, u"-L"_s,
                         u"module-native-protocol-unix auth-anonymous=1 socket="_s + socket},
                        env, error))
                return false;
        } else {
            const QString bus = u"unix:path="_s + m_dir + u"/bus"_s;
            if (!launch(m_dbus, u"dbus-daemon"_s,
                        {u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--address="_s + bus}, env, error))
                return false;
            env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus);
            if (!waitForFile(m_dir + u"/bus"_s) || !launch(m_pipewire, u"pipewire"_s, {}, env, error) ||
                !waitForFile(m_dir + u"/pipewire-0"_s) || !launch(m_wireplumber, u"wireplumber"_s, {}, env, error) ||
                !launch(m_pulse, u"pipewire-pulse"_s, {}, env, error)) {
                if (error.isEmpty())
                    error = u"PipeWire did not start; see the logs in "_s + m_dir;
                return false;
            }
            // SDL's own PipeWire driver finds the server through these.
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir));
            qputenv("PIPEWIRE_RUNTIME_DIR", QFile::encodeName(m_dir));
        }
        qputenv("PULSE_SERVER", QByteArray("unix:") + QFile::encodeName(socket));
        for (int i = 0; i < 100; ++i) {
            if (pactl({u"info"_s}))
                return m_kind == Kind::PulseAudio || addNullSink(error);
            if (m_pulse.state() != QProcess::Running)
                break;
            sleepMs(50);
        }
        error = QString::fromLatin1(name()) + u" did not answer; see the logs in "_s + m_dir;
        return false;
    }

    void stop()
    {
        for (QProcess *p : {&m_pulse, &m_wireplumber, &m_pipewire, &m_dbus})
            endProcess(*p, 3000);
    }
    // The server SDL's PulseAudio driver talks to (pulseaudio, or pipewire-pulse).
    qint64 pid() const { return m_pulse.processId(); }
    // The server SDL's PipeWire driver talks to (pipewire; pulseaudio on PulseAudio).
    qint64 corePid() const { return m_kind == Kind::PipeWire ? m_pipewire.processId() : m_pulse.processId(); }

    // Whether any stream plays into the sink now, i.e. whether the clock's output is open.
    static bool outputOpen()
    {
        QProcess p;
        p.start(u"pactl"_s, {u"list"_s, u"short"_s, u"sink-inputs"_s});
        p.waitForFinished(5000);
        return !p.readAllStandardOutput().trimmed().isEmpty();
    }

private:
    bool launch(QProcess &p, const QString &program, const QStringList &args, const QProcessEnvironment &env,
                QString &error)
    {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setStandardOutputFile(m_dir + u'/' + program + u".log"_s);
        endWithParent(p);
        p.start(program, args);
        if (p.waitForStarted(5000))
            return true;
        error = program + u" did not start"_s;
        return false;
    }

    static bool waitForFile(const QString &path)
    {
        for (int i = 0; i < 100 && !QFile::exists(path); ++i)
            sleepMs(20);
        return QFile::exists(path);
    }

    static bool pactl(const QStringList &args)
    {
        QProcess p;
        p.start(u"pactl"_s, args);
        return p.waitForFinished(2000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    bool addNullSink(QString &error)
    {
        if (pactl({u"load-module"_s, u"module-null-sink"_s, u"sink_name=nirpbench"_s, u"rate=48000"_s, u"channels=2"_s,
                   u"format=s16le"_s}) &&
            pactl({u"set-default-sink"_s, u"nirpbench"_s}))
            return true;
        error = u"pipewire-pulse took no null sink"_s;
        return false;
    }

    Kind m_kind;
    QString m_dir;
    QProcess m_pulse, m_wireplumber, m_pipewire, m_dbus;
};

} // namespace nirpbench
