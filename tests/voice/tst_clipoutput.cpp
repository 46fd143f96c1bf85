// The clip device's output: kept open between announcements and released after, none at all, and a sound
// server that does not answer, fails or stops in the middle of a clip.
#include "DiskOutput.h"
#include "PlayWav.h"
#include "SdlClipDevice.h"
#include "TestFiles.h"
#include "TestWav.h"

#include <QFileInfo>
#include <QTest>

#include <SDL_audio.h>
#include <SDL_log.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// SDL's opener, held at the door until let through: a sound server that does not answer, then does.
class HeldOpener final : public SdlClipDevice::Opener
{
public:
    SdlClipDevice::Opened open(OutputQueue &queue) override
    {
        ++opens;
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_through; });
        lock.unlock();
        return SdlClipDevice::sdlOpener()->open(queue);
    }
    void close(std::uint32_t id) override { SdlClipDevice::sdlOpener()->close(id); }
    void letThrough()
    {
        {
            std::lock_guard lock(m_mutex);
            m_through = true;
        }
        m_wake.notify_all();
    }
    std::atomic<int> opens = 0;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_through = false;
};

// SDL's opener, whose close takes longer than SDL's own, as SDL's sleeps and thread switches stretch it on a
// loaded machine: the server answers all along.
class SlowClosingOpener final : public SdlClipDevice::Opener
{
public:
    SdlClipDevice::Opened open(OutputQueue &queue) override { return SdlClipDevice::sdlOpener()->open(queue); }
    void close(std::uint32_t id) override
    {
        SdlClipDevice::sdlOpener()->close(id);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
};

// SDL's opener, whose output's audio thread the test can hold (SDL's lock of the output), as a sound server
// that stops answering in the middle of a clip holds it.
class LockableOpener final : public SdlClipDevice::Opener
{
public:
    SdlClipDevice::Opened open(OutputQueue &queue) override
    {
        SdlClipDevice::Opened opened = SdlClipDevice::sdlOpener()->open(queue);
        id = opened.id;
        return opened;
    }
    void close(std::uint32_t output) override { SdlClipDevice::sdlOpener()->close(output); }
    void hold(bool held)
    {
        if (held)
            SDL_LockAudioDevice(SDL_AudioDeviceID(id.load()));
        else
            SDL_UnlockAudioDevice(SDL_AudioDeviceID(id.load()));
    }
    std::atomic<std::uint32_t> id = 0;
};
} // namespace

class TestClipOutput : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void outputOutlivesTheClip();
    void openOutputWaitsInSilence();
    void dummyDriverKeepsTime();
    void noSoundDevice();
    void announcementsShareTheOutput();
    void announcementDuringTheReleaseSpeaks();
    void openingAheadIsTheAnnouncements();
    void hungServerDropsAnnouncements();
    void failedOutputIsTriedAfresh_data();
    void failedOutputIsTriedAfresh();
    void stalledOutputDropsItsSound();
};

void TestClipOutput::initTestCase()
{
    // The disk driver announces itself loudly on every open.
    SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
}

void TestClipOutput::outputOutlivesTheClip()
{
    DiskOutput out;
    const QString a = out.clip(u"a.wav"_s, toneWav({440, 30}));
    const QString b = out.clip(u"b.wav"_s, toneWav({660, 100}));
    out.device->setIdleReleaseMs(100);
    PlayWav(*out.device, a);
    QVERIFY(out.device->outputOpen());
    QVERIFY(out.device->outputFormat().rate > 0);
    QTRY_VERIFY(!out.device->outputOpen());
    // SDL's audio goes with it (stopped on the device's audio thread), and both come back on demand.
    QTRY_VERIFY(!out.device->audioStarted());
    PlayWav(*out.device, b);
    QVERIFY(out.device->audioStarted());
    QVERIFY(out.device->outputOpen());
    QCOMPARE(toneSequence(out.read(), {440, 660}), QList<double>{660});
}

void TestClipOutput::openOutputWaitsInSilence()
{
    // Between two announcements the open output hands the driver nothing: the disk driver's file stops
    // growing, and the second tone follows the first with no more silence than the first clip's own last
    // buffer, however long the wait between them.
    DiskOutput out;
    const QString a = out.clip(u"a.wav"_s, toneWav({440, 60}));
    const QString b = out.clip(u"b.wav"_s, toneWav({660, 60}));
    const QString rawPath = out.dir() + u"/out.raw"_s;
    PlayWav(*out.device, a);
    QTest::qWait(150); // the tail and the padded last buffer reach the driver
    const qint64 before = QFileInfo(rawPath).size();
    QTest::qWait(400);
    const qint64 waited = QFileInfo(rawPath).size() - before;
    const SdlClipDevice::OutputFormat fmt = out.device->outputFormat();
    const qint64 buffer = qint64(SdlClipDevice::OutputBufferFrames) * fmt.frameBytes();
    QVERIFY2(waited <= buffer, qPrintable(u"%1 bytes written while waiting"_s.arg(waited)));
    QVERIFY(out.device->outputOpen());
    PlayWav(*out.device, b);
    const Recording r = out.read();
    QCOMPARE(toneSequence(r, {440, 660}), (QList<double>{440, 660}));
    const auto spans = soundSpans(r.mono);
    QVERIFY(spans.size() >= 2);
    const qsizetype gap = spans.back().first - spans.front().second;
    QVERIFY2(gap <= 2 * SdlClipDevice::OutputBufferFrames, qPrintable(u"%1 frames of silence"_s.arg(gap)));
}

void TestClipOutput::dummyDriverKeepsTime()
{
    // The driver other tests run with: it consumes the queue at the audio rate, as a sound card would.
    QTemporaryDir dir;
    const QString a = dir.filePath(u"a.wav"_s);
    QVERIFY(writeFile(a, toneWav({440, TailMs + 200})));
    qputenv("SDL_AUDIODRIVER", "dummy");
    SdlClipDevice device;
    const qint64 ms = timed([&] { PlayWav(device, a); });
    qputenv("SDL_AUDIODRIVER", "disk");
    QVERIFY(device.outputOpen());
    QVERIFY2(ms >= 150, qPrintable(u"returned after %1 ms"_s.arg(ms)));
}

void TestClipOutput::noSoundDevice()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(u"a.wav"_s);
    QVERIFY(writeFile(a, toneWav({440, 500})));
    qputenv("SDL_AUDIODRIVER", "nirp-no-such-driver");
    SdlClipDevice device;
    bool everPlaying = false;
    for (int i = 0; i < 3; ++i) {
        device.setFileName(a);
        device.setCommand(u"OPEN"_s);
        device.setCommand(u"PLAY"_s);
        everPlaying = everPlaying || device.Mode() == ClipDevice::ModePlaying || device.clipLengthMs() != 0;
        device.setCommand(u"STOP"_s);
        device.setCommand(u"CLOSE"_s);
        PlayWav(device, a);
    }
    qputenv("SDL_AUDIODRIVER", "disk");
    QVERIFY(!everPlaying);
    QVERIFY(!device.outputOpen());
}

void TestClipOutput::announcementsShareTheOutput()
{
    DiskOutput out;
    const QString a = out.clip(u"a.wav"_s, toneWav({440, 60}));
    SdlClipDevice &device = *out.device;
    QCOMPARE(device.outputOpenings(), 0);
    for (int i = 0; i < 3; ++i) {
        device.prefetch({a, a});
        PlayWav(device, a);
        PlayWav(device, a);
    }
    // One output for all of them while they follow each other within the release time...
    QCOMPARE(device.outputOpenings(), 1);
    // ...released when none follows, and opened again by the next.
    device.setIdleReleaseMs(50);
    PlayWav(device, a);
    QTRY_VERIFY(!device.outputOpen());
    PlayWav(device, a);
    QCOMPARE(device.outputOpenings(), 2);
}

void TestClipOutput::announcementDuringTheReleaseSpeaks()
{
    // A press just as the idle release begins meets the close of the output under way: the close waits for no
    // server (SDL's output ends its wait for the device, a buffer's time on the disk driver, and sleeps while two
    // buffers drain), so the announcement waits for it and is spoken, not dropped as if the server had hung,
    // also when a loaded machine stretches the close.
    DiskOutput out(std::make_shared<SlowClosingOpener>());
    SdlClipDevice &device = *out.device;
    device.setOpenWaitMs(SdlClipDevice::OpenWaitMs);
    const QString a = out.clip(u"a.wav"_s, toneWav({440, 60}));
    const QString b = out.clip(u"b.wav"_s, toneWav({660, 200}));
    device.setIdleReleaseMs(50);
    device.prefetch({a});
    PlayWav(device, a);
    QTRY_VERIFY(!device.outputOpen());
    device.prefetch({b});
    PlayWav(device, b);
    QCOMPARE(device.outputOpenings(), 2);
    // The disk driver writes each output's file afresh: this one's sound is the second announcement's.
    QCOMPARE(toneSequence(out.read(), {440, 660}), QList<double>{660});
}

void TestClipOutput::openingAheadIsTheAnnouncements()
{
    auto opener = std::make_shared<HeldOpener>();
    DiskOutput out(opener);
    // The opening goes on while the caller does: the server has not answered yet.
    out.device->openOutputSoon();
    QVERIFY(out.device->opening());
    QTRY_COMPARE(opener->opens.load(), 1);
    out.device->openOutputSoon();
    opener->letThrough();
    // The announcement takes that opening, and its clip plays.
    const QString a = out.clip(u"a.wav"_s, toneWav({440, 200}));
    out.device->prefetch({a});
    PlayWav(*out.device, a);
    QCOMPARE(opener->opens.load(), 1);
    QCOMPARE(out.device->outputOpenings(), 1);
    QCOMPARE(toneSequence(out.read(), {440, 660}), QList<double>{440});
}

void TestClipOutput::hungServerDropsAnnouncements()
{
    auto opener = std::make_shared<HeldOpener>();
    DiskOutput out(opener);
    const QString a = out.clip(u"a.wav"_s, toneWav({440, 100}));
    const QString b = out.clip(u"b.wav"_s, toneWav({660, 100}));
    SdlClipDevice &device = *out.device;
    device.setOpenWaitMs(20);
    QStringList log;
    voiceLog = &log;
    const QtMessageHandler previous = qInstallMessageHandler(collectVoiceLog);
    // The opening does not come back: the announcement returns without its clips ever reading as playing.
    device.prefetch({a, a});
    for (int clip = 0; clip < 2; ++clip) {
        playsNothing(device, a);
    }
    QVERIFY(device.opening());
    // A second announcement meanwhile is dropped too, and starts no second opening.
    device.prefetch({a});
    PlayWav(device, a);
    PlayWav(device, a); // a clip nobody announced
    qInstallMessageHandler(previous);
    voiceLog = nullptr;
    QCOMPARE(opener->opens.load(), 1);
    QVERIFY(!device.outputOpen());
    QVERIFY2(log.join(u'\n').contains(u"the sound server has not answered"_s), qPrintable(log.join(u'\n')));
    // Once the server answers, the output that opened late is kept for the next announcement, which plays.
    opener->letThrough();
    QTRY_VERIFY(device.outputOpen());
    QVERIFY(!device.opening());
    device.prefetch({b});
    PlayWav(device, b);
    QCOMPARE(opener->opens.load(), 1);
    QCOMPARE(device.outputOpenings(), 1);
    QCOMPARE(toneSequence(out.read(), {440, 660}), QList<double>{660});
}

void TestClipOutput::failedOutputIsTriedAfresh_data()
{
    // After an output that failed to open, SDL's audio is not kept: the next announcement starts it again, on
    // the driver there is then, as after a sound server that was gone for a moment.
    QTest::addColumn<QByteArray>("driver");
    QTest::newRow("the same driver, working again") << QByteArray("disk");
    QTest::newRow("the preferred driver back") << QByteArray("dummy");
}

void TestClipOutput::failedOutputIsTriedAfresh()
{
    QFETCH(QByteArray, driver);
    DiskOutput out;
    const QString a = out.clip(u"a.wav"_s, toneWav({440, 100}));
    const QString b = out.clip(u"b.wav"_s, toneWav({660, 100}));
    SdlClipDevice &device = *out.device;
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(out.dir() + u"/no-such-folder/out.raw"_s));
    device.prefetch({a});
    PlayWav(device, a);
    QVERIFY(!device.outputOpen());
    QVERIFY(!device.audioStarted());
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(out.dir() + u"/out.raw"_s));
    qputenv("SDL_AUDIODRIVER", driver);
    device.prefetch({b});
    QVERIFY(device.outputOpen());
    QCOMPARE(device.outputDriver(), driver);
    PlayWav(device, b);
    const Recording r = out.read();
    qputenv("SDL_AUDIODRIVER", "disk");
    if (driver == "disk")
        QCOMPARE(toneSequence(r, {440, 660}), QList<double>{660});
}

void TestClipOutput::stalledOutputDropsItsSound()
{
    auto opener = std::make_shared<LockableOpener>();
    DiskOutput out(opener);
    const QString a = out.clip(u"a.wav"_s, toneWav({440, 150}));
    const QString held = out.clip(u"held.wav"_s, toneWav({550, 2000}));
    const QString b = out.clip(u"b.wav"_s, toneWav({660, 150}));
    const QString c = out.clip(u"c.wav"_s, toneWav({770, 150}));
    SdlClipDevice &device = *out.device;
    device.prefetch({a});
    PlayWav(device, a);
    QVERIFY(device.outputOpen());
    const SdlClipDevice::OutputFormat format = device.outputFormat();
    // The output's thread is held from here: the clip that follows is never taken. It reads as ended, and the
    // announcement's next clip finds the output stalled: the output is let go, and its close and the new
    // opening wait behind the held thread, so that clip is dropped.
    device.setStalledOutputMs(100);
    device.setOpenWaitMs(20);
    QStringList log;
    voiceLog = &log;
    const QtMessageHandler previous = qInstallMessageHandler(collectVoiceLog);
    opener->hold(true);
    device.prefetch({held, b});
    PlayWav(device, held);
    PlayWav(device, b);
    qInstallMessageHandler(previous);
    voiceLog = nullptr;
    QVERIFY(!device.outputOpen());
    QVERIFY2(log.join(u'\n').contains(u"the sound output has taken nothing for"_s), qPrintable(log.join(u'\n')));
    // Let go, the held thread plays nothing of what was queued; the late output (into a file of its own)
    // plays the next announcement.
    const QString second = out.dir() + u"/second.raw"_s;
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(second));
    opener->hold(false);
    QTRY_VERIFY(device.outputOpen());
    device.setStalledOutputMs(30000);
    device.prefetch({c});
    PlayWav(device, c);
    QCOMPARE(device.outputOpenings(), 2);
    const QList<double> tones{440, 550, 660, 770};
    QCOMPARE(toneSequence(out.read(second), tones), QList<double>{770});
    QCOMPARE(toneSequence(DiskOutput::recordingOf(out.dir() + u"/out.raw"_s, format), tones), QList<double>{440});
}

QTEST_GUILESS_MAIN(TestClipOutput)
#include "tst_clipoutput.moc"
