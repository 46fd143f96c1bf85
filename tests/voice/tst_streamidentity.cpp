// What a sound server learns about the clock's stream: its application name, id and icon, and no media role,
// so that the sound settings give the clock a volume of its own instead of tying it to the role's (an "event"
// stream follows the system sounds' slider). Checked on a PulseAudio server of the test's own with a null
// sink, and on a PipeWire server with its PulseAudio service where the host has PipeWire's packages.

#include "PlayWav.h"
#include "SdlClipDevice.h"
#include "TestFiles.h"
#include "TestWav.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

namespace {

// The properties of every stream playing into the server, as `pactl list sink-inputs` prints them.
QList<QMap<QString, QString>> sinkInputProperties()
{
    QProcess p;
    p.start(u"pactl"_s, {u"list"_s, u"sink-inputs"_s});
    p.waitForFinished(10000);
    QList<QMap<QString, QString>> inputs;
    bool inProperties = false;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(u"Sink Input #"_s)) {
            inputs.append(QMap<QString, QString>());
            inProperties = false;
        } else if (line.trimmed() == u"Properties:"_s) {
            inProperties = true;
        } else if (inProperties && !inputs.isEmpty() && line.contains(u" = "_s)) {
            const qsizetype eq = line.indexOf(u" = "_s);
            QString value = line.mid(eq + 3).trimmed();
            if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
                value = value.mid(1, value.size() - 2);
            inputs.back().insert(line.left(eq).trimmed(), value);
        } else if (!line.startsWith(u"\t\t"_s)) {
            inProperties = false;
        }
    }
    return inputs;
}

bool serverAnswers()
{
    QProcess info;
    info.start(u"pactl"_s, {u"info"_s});
    return info.waitForFinished(2000) && info.exitCode() == 0;
}

// One sound server of the test's own: its runtime folder, its processes, and PULSE_SERVER pointing at it.
class SoundServer
{
public:
    explicit SoundServer(const QString &dir) : m_dir(dir) {}
    ~SoundServer()
    {
        for (QProcess *p : m_processes) {
            p->terminate();
            if (!p->waitForFinished(3000)) {
                p->kill();
                p->waitForFinished(3000);
            }
            delete p;
        }
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_RUNTIME_DIR"_s, m_dir);
        env.insert(u"HOME"_s, m_dir);
        env.insert(u"XDG_CONFIG_HOME"_s, m_dir + u"/config"_s);
        env.insert(u"XDG_STATE_HOME"_s, m_dir + u"/state"_s);
        env.insert(u"PULSE_RUNTIME_PATH"_s, m_dir + u"/pulse"_s);
        env.remove(u"PULSE_SERVER"_s);
        env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
        return env;
    }

    void start(const QString &program, const QStringList &args, const QProcessEnvironment &env)
    {
        auto *p = new QProcess;
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->setStandardOutputFile(m_dir + u"/"_s + program + u".log"_s);
        // The server goes when the test goes, whatever ends it.
        p->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        p->start(program, args);
        m_processes.append(p);
    }

    // Points this process's libpulse at the server and waits for it to answer.
    bool connect(const QString &socket)
    {
        qputenv("PULSE_SERVER", QByteArray("unix:") + QFile::encodeName(socket));
        for (int i = 0; i < 200; ++i) {
            if (serverAnswers())
                return true;
            QTest::qWait(50);
        }
        return false;
    }

private:
    QString m_dir;
    QList<QProcess *> m_processes;
};

} // namespace

class TestStreamIdentity : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void streamProperties_data();
    void streamProperties();

private:
    QTemporaryDir m_clips;
    QString m_clip;
};

void TestStreamIdentity::initTestCase()
{
    QVERIFY(m_clips.isValid());
    m_clip = m_clips.filePath(u"tone.wav"_s);
    writeFile(m_clip, toneWav({440, 200, 48000}));
}

void TestStreamIdentity::streamProperties_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QByteArray>("driver");
    QTest::newRow("PulseAudio") << u"pulseaudio"_s << QByteArray("pulseaudio");
    QTest::newRow("PipeWire, through its PulseAudio service") << u"pipewire"_s << QByteArray("pulseaudio");
    QTest::newRow("PipeWire, SDL's PipeWire backend") << u"pipewire"_s << QByteArray("pipewire");
}

void TestStreamIdentity::streamProperties()
{
    QFETCH(QString, server);
    QFETCH(QByteArray, driver);
    if (QStandardPaths::findExecutable(server).isEmpty())
        QSKIP("the sound server is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir(dir.path()).mkpath(u"pulse"_s);
    SoundServer sound(dir.path());
    const QString socket = dir.path() + u"/pulse/native"_s;
    if (server == u"pulseaudio"_s) {
        sound.start(u"pulseaudio"_s,
                    {u"-n"_s, u"--daemonize=no"_s, u"--exit-idle-time=-1"_s, u"--system=false"_s, u"--disallow-exit"_s,
                     u"--use-pid-file=no"_s, u"--log-target=stderr"_s, u"-L"_s,
                     u"module-null-sink sink_name=nirptest rate=48000 channels=2"_s, u"-L"_s,
                     u"module-native-protocol-unix auth-anonymous=1 socket="_s + socket, u"-L"_s,
                     u"module-stream-restore"_s},
                    sound.environment());
    } else {
        if (QStandardPaths::findExecutable(u"pipewire-pulse"_s).isEmpty())
            QSKIP("pipewire-pulse is not installed");
        QProcessEnvironment env = sound.environment();
        env.insert(u"PIPEWIRE_RUNTIME_DIR"_s, dir.path());
        // WirePlumber, which links the streams to the sink, wants a session bus: a private one.
        const QString bus = dir.path() + u"/bus"_s;
        sound.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--address=unix:path="_s + bus}, env);
        for (int i = 0; i < 200 && !QFile::exists(bus); ++i)
            QTest::qWait(50);
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + bus);
        sound.start(u"pipewire"_s, {}, env);
        for (int i = 0; i < 200 && !QFile::exists(dir.path() + u"/pipewire-0"_s); ++i)
            QTest::qWait(50);
        sound.start(u"wireplumber"_s, {}, env);
        sound.start(u"pipewire-pulse"_s, {}, env);
        for (int i = 0; i < 200 && !QFile::exists(socket); ++i)
            QTest::qWait(50);
        qputenv("PIPEWIRE_RUNTIME_DIR", QFile::encodeName(dir.path()));
    }
    QVERIFY2(sound.connect(socket), "the sound server did not answer");
    if (server == u"pipewire"_s) {
        // A null sink to play into: PipeWire's server has no device here.
        QProcess load;
        load.start(u"pactl"_s, {u"load-module"_s, u"module-null-sink"_s, u"sink_name=nirptest"_s});
        QVERIFY(load.waitForFinished(10000) && load.exitCode() == 0);
        QProcess def;
        def.start(u"pactl"_s, {u"set-default-sink"_s, u"nirptest"_s});
        QVERIFY(def.waitForFinished(10000));
    }

    qputenv("SDL_AUDIODRIVER", driver);
    SdlClipDevice device;
    // Kept open after the clip, so that the stream can be read at leisure.
    device.setIdleReleaseMs(600000);
    PlayWav(device, m_clip);
    QVERIFY2(device.outputOpen(), "SDL opened no output on the server");

    QList<QMap<QString, QString>> inputs;
    for (int i = 0; i < 100 && inputs.isEmpty(); ++i) {
        inputs = sinkInputProperties();
        if (inputs.isEmpty())
            QTest::qWait(50);
    }
    QCOMPARE(inputs.size(), 1);
    const QMap<QString, QString> &props = inputs.front();
    QCOMPARE(props.value(u"application.name"_s), u"Nirp"_s);
    QCOMPARE(props.value(u"application.id"_s), u"io.github.nirp.Nirp"_s);
    QCOMPARE(props.value(u"application.icon_name"_s), u"nirp"_s);
    QVERIFY2(!props.contains(u"media.role"_s), qPrintable(u"media.role = "_s + props.value(u"media.role"_s)));
    if (server == u"pulseaudio"_s) {
        // The volume the server keeps for the stream is the application's own.
        QCOMPARE(props.value(u"module-stream-restore.id"_s), u"sink-input-by-application-id:io.github.nirp.Nirp"_s);
    } else {
        // A volume set in the sound settings is kept by WirePlumber under the application's id.
        QProcess list;
        list.start(u"pactl"_s, {u"list"_s, u"short"_s, u"sink-inputs"_s});
        QVERIFY(list.waitForFinished(10000));
        const QString index = QString::fromUtf8(list.readAllStandardOutput()).section(u'\t', 0, 0).trimmed();
        QProcess volume;
        volume.start(u"pactl"_s, {u"set-sink-input-volume"_s, index, u"40%"_s});
        QVERIFY(volume.waitForFinished(10000) && volume.exitCode() == 0);
        const QString state = dir.path() + u"/state/wireplumber/restore-stream"_s;
        const auto kept = [&state] {
            QFile f(state);
            return f.open(QIODevice::ReadOnly) &&
                   f.readAll().contains("\nOutput/Audio:application.id:io.github.nirp.Nirp:channelVolumes=");
        };
        QTRY_VERIFY_WITH_TIMEOUT(kept(), 20000);
    }
    device.releaseOutput();
    qunsetenv("PULSE_SERVER");
}

QTEST_GUILESS_MAIN(TestStreamIdentity)
#include "tst_streamidentity.moc"
