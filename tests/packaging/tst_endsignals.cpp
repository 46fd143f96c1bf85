// The real clock ends on SIGTERM, SIGINT and SIGHUP as File > End does (normally, the folder lock released,
// the settings file left as it was) in every state it can be in: idle, just after an announcement (its output
// still open), in the middle of a clip minutes long, with the alarm ringing, with the birthday notice up during
// start-up, and while its sound server does not answer. The states come at a faked wall-clock time
// (libfaketime); skipped without it.
#include "FakedClock.h"
#include "TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Far longer than the guard below: a clip that played out would fail the test, not just slow it.
constexpr int LongClipSeconds = 300;
// What SDL's disk driver records a second (48 kHz, two channels, 16 bits).
constexpr qint64 RecordedBytesPerSecond = 48000 * 2 * 2;

enum class Reach
{
    Started,      // the folder lock is taken: start-up is under way, or done
    Sound,        // the recording has begun
    SoundStopped, // the recording has begun and stopped growing: the announcement is over, its output still open
    ServerHangs,  // the clock has connected to a sound server that never answers, to open its output
};

// A PulseAudio server that takes connections and never answers them: SDL's audio start waits for it (libpulse
// gives up after 30 s).
class SilentServer
{
public:
    explicit SilentServer(const QString &path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (size_t(name.size()) >= sizeof address.sun_path)
            return;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd >= 0 &&
            (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(m_fd, 8) != 0)) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~SilentServer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool listening() const { return m_fd >= 0; }
    // A client has connected (and waits for an answer that never comes).
    bool connected() const
    {
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    }

private:
    int m_fd = -1;
};

} // namespace

class TestEndSignals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void endsAsEndDoes_data();
    void endsAsEndDoes();
};

void TestEndSignals::initTestCase()
{
    if (fakeTimeLibrary().isEmpty())
        QSKIP("needs libfaketime");
}

void TestEndSignals::endsAsEndDoes_data()
{
    QTest::addColumn<QString>("fakeStart");
    QTest::addColumn<bool>("alarm");
    QTest::addColumn<int>("clipSeconds");
    QTest::addColumn<Reach>("reach");
    QTest::addColumn<int>("signal");

    const int longClip = LongClipSeconds;
    QTest::newRow("idle, SIGTERM") << u"2027-05-17 10:30:10"_s << false << longClip << Reach::Started << SIGTERM;
    QTest::newRow("idle, SIGINT") << u"2027-05-17 10:30:10"_s << false << longClip << Reach::Started << SIGINT;
    // 11:00:00 is announced two seconds after the start.
    QTest::newRow("speaking, SIGTERM") << u"2027-05-17 10:59:58"_s << false << longClip << Reach::Sound << SIGTERM;
    QTest::newRow("speaking, SIGINT") << u"2027-05-17 10:59:58"_s << false << longClip << Reach::Sound << SIGINT;
    QTest::newRow("speaking, SIGHUP") << u"2027-05-17 10:59:58"_s << false << longClip << Reach::Sound << SIGHUP;
    // The output stays open 1.5 s after the last clip: the process ends with it open.
    QTest::newRow("just spoke, SIGTERM") << u"2027-05-17 10:59:58"_s << false << 1 << Reach::SoundStopped << SIGTERM;
    QTest::newRow("alarm ringing, SIGTERM") << u"2027-05-17 07:29:58"_s << true << longClip << Reach::Sound << SIGTERM;
    // January 23: the notice is a modal box shown by start-up, before the event loop runs.
    QTest::newRow("birthday notice, SIGTERM")
        << u"2027-01-23 10:30:10"_s << false << longClip << Reach::Started << SIGTERM;
    QTest::newRow("birthday notice, SIGHUP")
        << u"2027-01-23 10:30:10"_s << false << longClip << Reach::Started << SIGHUP;
    // The audio thread is left waiting for the server, and the process ends around it.
    QTest::newRow("server hangs, SIGTERM")
        << u"2027-05-17 10:59:58"_s << false << longClip << Reach::ServerHangs << SIGTERM;
}

void TestEndSignals::endsAsEndDoes()
{
    QFETCH(QString, fakeStart);
    QFETCH(bool, alarm);
    QFETCH(int, clipSeconds);
    QFETCH(Reach, reach);
    QFETCH(int, signal);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray settings = clockSettings(alarm, u"07:30"_s);
    QVERIFY(writeClockFolder(folder.path(), settings, clipSeconds));
    const QString lock = folder.path() + u"/.nirp.lock"_s;
    const QString recording = folder.path() + u"/out.raw"_s;

    QProcessEnvironment sound;
    const QString serverPath = folder.path() + u"/server"_s;
    SilentServer server(serverPath);
    if (reach == Reach::ServerHangs) {
        QVERIFY(server.listening());
        sound.insert(u"SDL_AUDIODRIVER"_s, u"pulseaudio"_s);
        sound.insert(u"PULSE_SERVER"_s, u"unix:"_s + serverPath);
    }
    QProcess clock;
    startFakedClock(clock, QString::fromUtf8(NIRP_CLOCK_PATH), folder.path(), fakeStart, recording, sound);
    QVERIFY(clock.waitForStarted(10000));
    switch (reach) {
    case Reach::Sound:
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(recording).size() > 0, 30000);
        break;
    case Reach::SoundStopped: {
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(recording).size() > 0, 30000);
        // SDL's disk driver writes a buffer (85 ms) at a time; while the open output has nothing to play,
        // nothing.
        qint64 size = -1;
        for (int i = 0; i < 100 && QFileInfo(recording).size() != size; ++i) {
            size = QFileInfo(recording).size();
            QTest::qWait(300);
        }
        break;
    }
    case Reach::ServerHangs:
        QTRY_VERIFY_WITH_TIMEOUT(server.connected(), 30000);
        // The announcement gives up on the output and the window goes on; the opening still waits.
        QTest::qWait(300);
        break;
    case Reach::Started:
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lock), 30000);
        // Past the lock, into the event loop or the box.
        QTest::qWait(300);
        break;
    }
    QCOMPARE(clock.state(), QProcess::Running);

    QCOMPARE(::kill(pid_t(clock.processId()), signal), 0);
    // A guard only: a clock that waited for its clip would take minutes.
    QVERIFY2(clock.waitForFinished(60000), "still running after the signal");
    QCOMPARE(clock.exitStatus(), QProcess::NormalExit);
    QCOMPARE(clock.exitCode(), 0);
    QVERIFY2(!QFileInfo::exists(lock), "the folder lock was left behind");
    QCOMPARE(readFile(folder.path() + u"/nirp01.ini"_s), settings);
    // The clip was cut, not played to its end.
    if (reach == Reach::Sound)
        QVERIFY(QFileInfo(recording).size() < clipSeconds / 2 * RecordedBytesPerSecond);
}

QTEST_GUILESS_MAIN(TestEndSignals)
#include "tst_endsignals.moc"
