// The real clock ends on SIGTERM, SIGINT and SIGHUP as File > End does (normally, the folder lock released,
// the settings file left as it was) in every state it can be in: idle, in the middle of a clip minutes long,
// with the alarm ringing, with the birthday notice up during start-up. The states come at a faked wall-clock
// time (libfaketime); skipped without it.
#include "FakedClock.h"
#include "TestFiles.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Far longer than the guard below: a clip that played out would fail the test, not just slow it.
constexpr int ClipSeconds = 300;
// What SDL's disk driver records a second (48 kHz, two channels, 16 bits).
constexpr qint64 RecordedBytesPerSecond = 48000 * 2 * 2;

enum class Reach
{
    Started, // the folder lock is taken: start-up is under way, or done
    Sound,   // the recording has begun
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
    QTest::addColumn<Reach>("reach");
    QTest::addColumn<int>("signal");

    QTest::newRow("idle, SIGTERM") << u"2027-05-17 10:30:10"_s << false << Reach::Started << SIGTERM;
    QTest::newRow("idle, SIGINT") << u"2027-05-17 10:30:10"_s << false << Reach::Started << SIGINT;
    // 11:00:00 is announced two seconds after the start.
    QTest::newRow("speaking, SIGTERM") << u"2027-05-17 10:59:58"_s << false << Reach::Sound << SIGTERM;
    QTest::newRow("speaking, SIGINT") << u"2027-05-17 10:59:58"_s << false << Reach::Sound << SIGINT;
    QTest::newRow("speaking, SIGHUP") << u"2027-05-17 10:59:58"_s << false << Reach::Sound << SIGHUP;
    QTest::newRow("alarm ringing, SIGTERM") << u"2027-05-17 07:29:58"_s << true << Reach::Sound << SIGTERM;
    // January 23: the notice is a modal box shown by start-up, before the event loop runs.
    QTest::newRow("birthday notice, SIGTERM") << u"2027-01-23 10:30:10"_s << false << Reach::Started << SIGTERM;
    QTest::newRow("birthday notice, SIGHUP") << u"2027-01-23 10:30:10"_s << false << Reach::Started << SIGHUP;
}

void TestEndSignals::endsAsEndDoes()
{
    QFETCH(QString, fakeStart);
    QFETCH(bool, alarm);
    QFETCH(Reach, reach);
    QFETCH(int, signal);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray settings = clockSettings(alarm, u"07:30"_s);
    QVERIFY(writeClockFolder(folder.path(), settings, ClipSeconds));
    const QString lock = folder.path() + u"/.nirp.lock"_s;
    const QString recording = folder.path() + u"/out.raw"_s;

    QProcess clock;
    startFakedClock(clock, QString::fromUtf8(NIRP_CLOCK_PATH), folder.path(), fakeStart, recording);
    QVERIFY(clock.waitForStarted(10000));
    if (reach == Reach::Sound) {
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(recording).size() > 0, 30000);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lock), 30000);
        // Past the lock, into the event loop or the box.
        QTest::qWait(300);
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
        QVERIFY(QFileInfo(recording).size() < ClipSeconds / 2 * RecordedBytesPerSecond);
}

QTEST_GUILESS_MAIN(TestEndSignals)
#include "tst_endsignals.moc"
