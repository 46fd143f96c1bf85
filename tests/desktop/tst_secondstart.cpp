// A later start in the folder of a running clock, with the real programs: a second clock brings the first
// forward and ends at once, with no box; nirp-say has the running clock speak instead of speaking itself; a
// socket left by a clock that crashed is no obstacle; and the clock that ends leaves no socket behind.

#include "ClipNames.h"
#include "RunningClock.h"
#include "TestFiles.h"
#include "TestWav.h"
#include "Xvfb.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A folder with English voice clips and settings that make English current.
bool prepareFolder(const QString &dir)
{
    for (const QString &name : requiredClips(u"En"_s))
        if (!writeFile(dir + u"/English/"_s + name, monoPcm16Wav(QList<qint16>(2400, 3000), 48000)))
            return false;
    return writeFile(dir + u"/nirp01.ini"_s, "*EngloNEn\r\nEnglish\r\n*Language\r\nEnglish\r\n");
}

// Whether a recording of SDL's disk driver holds the clips' level (not only silence).
bool hasSound(const QString &recording)
{
    QFile f(recording);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray raw = f.readAll();
    for (qsizetype i = 0; i + 1 < raw.size(); i += 2)
        if (qAbs(qint16(quint8(raw[i]) | (quint8(raw[i + 1]) << 8))) > 1000)
            return true;
    return false;
}

QProcessEnvironment environment(const QString &recording)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"SDL_AUDIODRIVER"_s, u"disk"_s);
    env.insert(u"SDL_DISKAUDIOFILE"_s, recording);
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"disabled:"_s);
    return env;
}

struct Started
{
    int exitCode = -1;
    QByteArray output;
};

Started run(const QString &program, const QString &dir, const QString &recording)
{
    QProcess p;
    p.setProcessEnvironment(environment(recording));
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, {});
    // A box would keep it waiting for an answer that never comes.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll()};
}

} // namespace

class TestSecondStart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void noClockNoAnswer();
    void laterStarts();
};

void TestSecondStart::noClockNoAnswer()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QVERIFY(!askRunningClock(ClockRequest::Show));
    // A socket file nobody listens on: a clock that crashed.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, ClockSocketName);
    QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    const QString socket = dir.filePath(QString::fromLatin1(ClockSocketName));
    QVERIFY(QFileInfo::exists(socket));
    QVERIFY(!askRunningClock(ClockRequest::Say));
    // The next clock listens in its place, and takes its socket with it.
    {
        ClockListener listener;
        QVERIFY(listener.listen());
        QVERIFY(QFileInfo::exists(socket));
    }
    QVERIFY(!QFileInfo::exists(socket));
    QDir::setCurrent(previous);
}

void TestSecondStart::laterStarts()
{
    QTemporaryDir dir;
    QVERIFY(prepareFolder(dir.path()));
    const QString clockRecording = dir.filePath(u"clock.raw"_s);
    QProcess clock;
    clock.setProcessEnvironment(environment(clockRecording));
    clock.setWorkingDirectory(dir.path());
    clock.setProcessChannelMode(QProcess::ForwardedChannels);
    clock.start(QString::fromUtf8(NIRP_CLOCK_PATH), {});
    QVERIFY(clock.waitForStarted(10000));
    const auto endClock = killAtScopeEnd(clock);
    const QString socket = dir.filePath(QString::fromLatin1(ClockSocketName));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 30000);

    // A second clock: no box, exit 0, and the first runs on.
    const Started second = run(QString::fromUtf8(NIRP_CLOCK_PATH), dir.path(), dir.filePath(u"second.raw"_s));
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(second.output, QByteArray());
    QCOMPARE(clock.state(), QProcess::Running);

    // nirp-say: the running clock speaks, nirp-say itself opens no output.
    QVERIFY(!QFileInfo::exists(clockRecording));
    const QString sayRecording = dir.filePath(u"say.raw"_s);
    const Started say = run(QString::fromUtf8(NIRP_SAY_PATH), dir.path(), sayRecording);
    QCOMPARE(say.exitCode, 0);
    QTRY_VERIFY_WITH_TIMEOUT(hasSound(clockRecording), 30000);
    QVERIFY(!QFileInfo::exists(sayRecording));

    // Ended, the clock takes its socket with it.
    clock.terminate();
    QVERIFY(clock.waitForFinished(30000));
    QCOMPARE(clock.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(socket));

    // With no clock, nirp-say speaks by itself as ever.
    const Started alone = run(QString::fromUtf8(NIRP_SAY_PATH), dir.path(), sayRecording);
    QCOMPARE(alone.exitCode, 0);
    QVERIFY2(hasSound(sayRecording), alone.output.constData());
}

QTEST_GUILESS_MAIN(TestSecondStart)
#include "tst_secondstart.moc"
